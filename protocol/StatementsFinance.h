#pragma once
// The write statements of the finance forms: the deletes of the expense and income lists, of
// their names and of the manual cash and bank entries, and the business report's phone list.
#include "Statements.h"

namespace tp::Statements::finance {

// the names (Fy_Sr), each kind under the items of the record dialog that opens their list: id
extern const Statement expenseNameDelete;
extern const Statement incomeNameDelete;
// the records (Fy_Sr_jl), each kind under its own delete item: id
extern const Statement expenseDelete;
extern const Statement incomeDelete;
// a deposit, withdrawal or transfer entered by hand (CR…, ZZ…), both halves: T_ID
extern const Statement cashEntryDelete;
// the phones the business report is sent to: the text
extern const Statement reportPhones;

// A name is deleted only while no money record carries it.
inline constexpr const char* kNameUnusedRule = "finance.nameUnused";

// Every statement declared here, for the catalogue.
QList<const Statement*> all();

} // namespace tp::Statements::finance
