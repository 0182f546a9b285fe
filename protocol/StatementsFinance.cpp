/*
 * Declares the finance deletes and the report's phone text as constant data: a shape, its slots
 * and the rights items that allow it. all() hands their addresses to the catalogue, through which
 * they are rendered and matched. Expense and income share a table and differ by a constant in the
 * shape, so each pair has to stay two statements with separate rights.
 */
#include "StatementsFinance.h"

namespace tp::Statements::finance {

namespace R = tp::Rights;
using K = Kind;

// the kind is in the shape, so that one kind's item never reaches the other kind's rows

const Statement expenseNameDelete{
    .name = "finance.expenseNameDelete",
    .shape = "delete from Fy_Sr where id=? and zt='费用'",
    .fields = {{.column = "Fy_Sr.id", .kind = K::Integer, .caption = "名称"}},
    .right = {.anyOf = {R::ExpenseAdd, R::ExpenseChange}},
    .serverRule = kNameUnusedRule,
};

// With the id of an expense name this deletes nothing, as both conditions must hold.
const Statement incomeNameDelete{
    .name = "finance.incomeNameDelete",
    .shape = "delete from Fy_Sr where id=? and zt='收入'",
    .fields = {{.column = "Fy_Sr.id", .kind = K::Integer, .caption = "名称"}},
    .right = {.anyOf = {R::IncomeAdd, R::IncomeChange}},
    .serverRule = kNameUnusedRule,
};

// The records mark their kind by number, 0 here and 1 for income, where the names use a text.
const Statement expenseDelete{
    .name = "finance.expenseDelete",
    .shape = "delete from Fy_Sr_jl where id=? and zt=0",
    .fields = {{.column = "Fy_Sr_jl.id", .kind = K::Integer, .caption = "记录"}},
    .right = {.anyOf = {R::ExpenseDelete}},
};

const Statement incomeDelete{
    .name = "finance.incomeDelete",
    .shape = "delete from Fy_Sr_jl where id=? and zt=1",
    .fields = {{.column = "Fy_Sr_jl.id", .kind = K::Integer, .caption = "记录"}},
    .right = {.anyOf = {R::IncomeDelete}},
};

// only the entries made by hand: a posting's own cash line is never deleted here
const Statement cashEntryDelete{
    .name = "finance.cashEntryDelete",
    .shape = "delete from Xj_Yh_jl where T_ID=? and (T_ID like 'CR%' or T_ID like 'ZZ%')",
    .fields = {{.column = "Xj_Yh_jl.T_ID", .kind = K::Text, .caption = "单据号"}},
    .right = {.anyOf = {R::CashEntryDelete}},
};

// Without a where clause the text goes into each row of Sys_Setup. The slot takes no null, so
// clearing it means sending an empty text.
const Statement reportPhones{
    .name = "finance.reportPhones",
    .shape = "update Sys_Setup set Tel=?",
    .fields = {{.column = "Sys_Setup.tel", .kind = K::Text, .caption = "手机号码"}},
    .right = {.anyOf = {R::BusinessReport}},
};

// A statement missing from this list is neither found by name nor matched.
QList<const Statement*> all() { return {&expenseNameDelete, &incomeNameDelete, &expenseDelete, &incomeDelete, &cashEntryDelete, &reportPhones}; }

} // namespace tp::Statements::finance
