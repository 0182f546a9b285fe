#pragma once
// The write statements of the master forms: units, goods (disabling, batch prices), the lists kept
// in Sys_Setup, the parameters, settlement methods, employees, branches, gift rules and the log.
#include "Statements.h"

namespace tp::Statements::master {

// Every statement declared here, for the catalogue.
QList<const Statement*> all();

extern const Statement unitAdd, unitRename, unitDelete;
extern const Statement goodsDisableEmpty;
extern const Statement setupColours, setupConfigurations, setupFunctions, setupFaults, setupMeasures;
extern const Statement parametersSave;
extern const Statement settlementDelete;
extern const Statement employeeDelete, employeeFlipStop;
extern const Statement branchDelete;
extern const Statement giftRuleState;
extern const Statement logClear;

// The batch price change: the nine prices of a goods, in the form's order.
inline constexpr int kPrices = 9;
extern const char* const kPriceColumns[kPrices];
enum class PriceOp { Times, Plus, Minus };
// "price <- another price times, plus or minus a value", for a list of goods.
const Statement& priceFrom(int target, int source, PriceOp op);
// "price <- an amount" for one goods (an amount worked out from its average cost).
const Statement& priceSet(int target);

// Where the other tables store a branch, settlement method or employee: (table, column) pairs of
// the id or the name. A record named anywhere there is in use and is not deleted (the forms ask
// first, the server refuses).
struct Reference {
    const char* table;
    const char* column;
};
const QList<Reference>& branchIdRefs();
const QList<Reference>& branchNameRefs();
const QList<Reference>& settlementRefs();
const QList<Reference>& employeeRefs();
// The head office's branch id: never deleted.
inline constexpr const char* kHeadOffice = "01";

} // namespace tp::Statements::master
