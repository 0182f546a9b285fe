#include "StatementsTill.h"

namespace tp::Statements::till {

namespace R = tp::Rights;
using K = Kind;

// both are the sale window's, which every operator logged in at the till works
const Statement heldSaleDelete{
    .name = "till.heldSaleDelete",
    .shape = "delete from TempSheet where id=? and zt=41",
    .fields = {{.column = "TempSheet.id", .kind = K::Text, .caption = "挂单号"}},
    .right = {.anyOf = {R::TillLogin}},
};

const Statement lineRemarks{
    .name = "till.lineRemarks",
    .shape = "update Sys_Setup set POSbz=?",
    .fields = {{.column = "Sys_Setup.POSbz", .kind = K::Text, .caption = "备注"}},
    .right = {.anyOf = {R::TillLogin}},
};

QList<const Statement*> all() { return {&heldSaleDelete, &lineRemarks}; }

} // namespace tp::Statements::till
