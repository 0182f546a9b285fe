/*
 * Declares the write statements of the master forms as constant data: a name, an SQL shape with
 * question marks, one field per question mark in the same order, the rights that allow it and
 * sometimes a named server rule. Most are plain constants; the batch price statements are
 * generated, since a column name cannot be sent as a value, and are reached through priceFrom()
 * and priceSet(). all() puts both kinds into one list. The reference lists at the end name the
 * columns where other tables keep a branch, settlement method or employee.
 */
#include "StatementsMaster.h"
#include <deque>
#include <vector>

namespace tp::Statements::master {

namespace R = tp::Rights;

namespace {
// Used as the lower bound together with .max = 1, so such a slot takes -1, 0 and 1. With a lower
// bound of 0 a ticked box would be refused.
constexpr double kAnyFlag = -1; // the parameters' check boxes store a ticked box as -1
// the units' list is the goods dialog's, opened when adding or changing a goods
const Right kGoodsDialog{{R::GoodsAdd, R::GoodsChange}};
const char* const kOpenList = "the main menu's list editors (colours, configurations, functions) open under no item";
} // namespace

// Adding and renaming carry the "master.named" rule because both write a new name; the delete only
// looks one up and goes without it.
const Statement unitAdd{"units.add", "insert into P_Unit(P_Unit) values(?)", {{.column = "P_Unit.P_Unit", .caption = "单位"}}, kGoodsDialog, "master.named"};
// Both slots name the same column, so their order matters: the new name comes first, the old one
// second. Only the old name carries mustExist, as the new one need not be in the table yet.
const Statement unitRename{"units.rename", "update P_Unit set P_Unit=? where P_Unit=?",
                           {{.column = "P_Unit.P_Unit", .caption = "单位"}, {.column = "P_Unit.P_Unit", .mustExist = "P_Unit.P_Unit", .caption = "单位"}},
                           kGoodsDialog, "master.named"};
const Statement unitDelete{"units.delete", "delete from P_Unit where P_Unit=?", {{.column = "P_Unit.P_Unit", .caption = "单位"}}, kGoodsDialog};

// the goods list's menu command, which runs under the list's own item
const Statement goodsDisableEmpty{"goods.disableEmpty",
                                  "update PartBasic set P_StopUse=1 where p_id in (select p_id from ( select p_id, sum(part_sl) as sl from stock "
                                  "group by p_id) as t where sl=0 )",
                                  {},
                                  {{R::GoodsView}}};

// The setup statements have no where clause and write to all rows of Sys_Setup, which works
// because that table is used as a single record of settings. Each replaces the whole text of its
// column, so the sender must pass the full list and not just an added entry. An empty rights list
// goes with a reason in the second member.
const Statement setupColours{"setup.colours", "update Sys_Setup set P_Ys=?", {{.column = "Sys_Setup.P_Ys", .caption = "手机颜色"}}, {{}, kOpenList}};
const Statement setupConfigurations{"setup.configurations", "update Sys_Setup set p_pz=?", {{.column = "Sys_Setup.p_pz", .caption = "手机配置"}},
                                    {{}, kOpenList}};
const Statement setupFunctions{"setup.functions", "update Sys_Setup set p_gn=?", {{.column = "Sys_Setup.p_gn", .caption = "手机功能"}}, {{}, kOpenList}};
const Statement setupFaults{"setup.faults", "update Sys_Setup set P_Gzsm=?", {{.column = "Sys_Setup.P_Gzsm", .caption = "故障说明"}}, {{R::RepairIntake}}};
const Statement setupMeasures{"setup.measures", "update Sys_Setup set P_Wxcs=?", {{.column = "Sys_Setup.P_Wxcs", .caption = "维修措施"}},
                              {{R::RepairFromFactory}}};

// Slots are matched by position, 18 in the shape and 18 fields. SPidws is a constant in the shape
// and takes no slot, so the eighth value is MemberID although it is the ninth assignment. Giving
// SPidws a question mark would shift all later values by one unless a field is added at the same
// place. xjyh is checked against another table: it must name an existing settlement method.
const Statement parametersSave{
    "parameters.save",
    "update Sys_Setup set PurchasePrice_TS=?, P_MinimumPrice_TS=?, Fkc=?, CK_TS=?, SelectMH=?, POSws=?, SPid=?, SPidws=5, MemberID=?, SMS_TX=?, "
    "POSws_zt=?, xjyh=?, Setup_ygxx=?, Setup_Kcdb=?, Setup_Kcdb_Cbj=?, Setup_Mrkh=?, Setup_Xyed=?, Setup_JhdPrint=?, Setup_XsdPrint=?",
    {{.column = "Sys_Setup.PurchasePrice_TS", .kind = Kind::Money, .caption = "进价提示金额"},
     {.column = "Sys_Setup.P_MinimumPrice_TS", .kind = Kind::Integer, .min = kAnyFlag, .max = 1},
     {.column = "Sys_Setup.Fkc", .kind = Kind::Integer, .min = kAnyFlag, .max = 1},
     {.column = "Sys_Setup.CK_TS", .kind = Kind::Integer, .min = kAnyFlag, .max = 1},
     {.column = "Sys_Setup.SelectMH", .kind = Kind::Integer, .min = kAnyFlag, .max = 1},
     {.column = "Sys_Setup.POSws", .kind = Kind::Integer, .max = 2, .caption = "前台金额位数"},
     {.column = "Sys_Setup.SPid", .kind = Kind::Integer, .min = kAnyFlag, .max = 1},
     {.column = "Sys_Setup.MemberID", .kind = Kind::Integer, .min = kAnyFlag, .max = 1},
     {.column = "Sys_Setup.SMS_TX", .kind = Kind::Integer, .min = kAnyFlag, .max = 1},
     {.column = "Sys_Setup.POSws_zt", .kind = Kind::Integer, .min = kAnyFlag, .max = 1},
     {.column = "Sys_Setup.xjyh", .mustExist = "Settlement.Settlement", .caption = "信用卡存入账户"},
     {.column = "Sys_Setup.Setup_ygxx", .kind = Kind::Integer, .min = kAnyFlag, .max = 1},
     {.column = "Sys_Setup.Setup_Kcdb", .kind = Kind::Integer, .min = kAnyFlag, .max = 1},
     {.column = "Sys_Setup.Setup_Kcdb_Cbj", .kind = Kind::Integer, .min = kAnyFlag, .max = 1},
     {.column = "Sys_Setup.Setup_Mrkh", .kind = Kind::Integer, .min = kAnyFlag, .max = 1},
     {.column = "Sys_Setup.Setup_Xyed", .kind = Kind::Integer, .max = 1},
     {.column = "Sys_Setup.Setup_JhdPrint", .kind = Kind::Integer, .max = 1},
     {.column = "Sys_Setup.Setup_XsdPrint", .kind = Kind::Integer, .max = 1}},
    {{R::Parameters}}};

// The rule "settlements.unused" goes with settlementRefs(), which lists the columns where a method
// may still be named.
const Statement settlementDelete{"settlements.delete", "delete from Settlement where Settlement=?",
                                 {{.column = "Settlement.Settlement", .caption = "付款方式"}}, {{R::Settlements}}, "settlements.unused"};

// The slot is the employee's id, while employeeRefs() lists columns that hold names, so a use
// check has to find the name belonging to the id before the row is gone.
const Statement employeeDelete{"employees.delete", "delete from PersonnelBasic where Personnel_id=?",
                               {{.column = "PersonnelBasic.Personnel_id", .caption = "员工编号"}}, {{R::Employees}}, "employees.unused"};
// The database works out the new state from the stored one: 0 becomes 1, and anything else, null
// included, becomes 0. Sending it twice therefore puts the employee back where they were, so it
// must not be repeated blindly after a lost answer.
const Statement employeeFlipStop{"employees.flipStop",
                                 "update PersonnelBasic set Personnel_Stop=case when Personnel_Stop=0 then 1 else 0 end where Personnel_id=?",
                                 {{.column = "PersonnelBasic.Personnel_id", .mustExist = "PersonnelBasic.Personnel_id", .caption = "员工编号"}},
                                 {{R::Employees}}};

// Other tables refer to a branch by id or by name, so both branchIdRefs() and branchNameRefs()
// matter here, besides the head office's fixed id.
const Statement branchDelete{"branches.delete", "delete from Chain where Chain_id=?", {{.column = "Chain.Chain_ID", .caption = "分店编号"}},
                             {{R::Branches}}, "branches.deletable"};

// The wanted state is sent, not flipped as in employeeFlipStop, so repeating the statement gives
// the same result.
const Statement giftRuleState{"promotions.giftRuleState", "update cxfa set zt=? where id=?",
                              {{.column = "cxfa.zt", .kind = Kind::Flag}, {.column = "cxfa.id", .kind = Kind::Integer, .mustExist = "cxfa.id"}},
                              {{R::Promotions}}};

// Without a where clause or slots this empties the whole table.
const Statement logClear{"log.clear", "delete from UseLog", {}, {{R::LogDelete}}};

// The position in this array is the price number that priceFrom() and priceSet() take; for example
// 6 is P_RetailPrice. Reordering it changes what callers' numbers mean, and the count must stay
// equal to kPrices.
const char* const kPriceColumns[kPrices] = {"P_PurchasePrice1", "P_PurchasePrice2", "P_PurchasePrice3", "P_TradePrice1", "P_TradePrice2",
                                            "P_TradePrice3",    "P_RetailPrice",    "P_MinimumPrice",   "P_Member_Price"};

namespace {

// One declaration per price, source and operation (the column names cannot be values): made once.
struct PriceStatements {
    // Owns the bytes for as long as the statements exist. Entries are only added, never changed or
    // removed, because either could leave a pointer in a statement dangling.
    std::deque<QByteArray> texts; // the names, shapes and columns the declarations point into
    std::vector<Statement> from;  // [target][source][op]
    std::vector<Statement> set;   // [target]
    // The stored QByteArray shares the buffer of the temporary passed in and keeps it alive after
    // the temporary is gone, so the returned pointer stays good.
    const char* keep(const QByteArray& b) { return texts.emplace_back(b).constData(); }
    // The nesting of target, source and operation fixes each statement's position, which
    // priceFrom() computes again. Changing the loops means changing that formula too.
    PriceStatements()
    {
        // The order must follow PriceOp, whose value is used as the index: Times is 0, Plus 1,
        // Minus 2.
        static const char* const ops[] = {"*", "+", "-"};
        static const char* const opNames[] = {"times", "plus", "minus"};
        // Room for 9 * 9 * 3 = 243 statements.
        from.reserve(kPrices * kPrices * 3);
        for (int t = 0; t < kPrices; ++t) {
            const QByteArray target(kPriceColumns[t]);
            // The source may be the target itself, which raises or lowers a price from its own
            // value. With target and source 6 and operation 0 the shape is "update PartBasic set
            // P_RetailPrice=P_RetailPrice*? where P_ID in ?". The first slot is the factor or
            // amount, the second a list of goods ids.
            for (int s = 0; s < kPrices; ++s)
                for (int o = 0; o < 3; ++o)
                    from.push_back({keep("goods.price." + target + "." + opNames[o] + "." + kPriceColumns[s]),
                                    keep("update PartBasic set " + target + "=" + kPriceColumns[s] + ops[o] + "? where P_ID in ?"),
                                    {{.column = keep("PartBasic." + target), .kind = Kind::Number, .caption = "调价幅度"},
                                     {.column = "PartBasic.P_ID", .list = true, .caption = "商品编码"}},
                                    {{R::GoodsBatchPrice}},
                                    "goods.batchPrice"});
            // The name has no operation part, so "goods.price.P_RetailPrice" cannot clash with a
            // name such as "goods.price.P_RetailPrice.times.P_TradePrice1".
            set.push_back({keep("goods.price." + target),
                           keep("update PartBasic set " + target + "=? where P_ID=?"),
                           {{.column = keep("PartBasic." + target), .kind = Kind::Money, .caption = "价格"},
                            {.column = "PartBasic.P_ID", .mustExist = "PartBasic.P_ID", .caption = "商品编码"}},
                           {{R::GoodsBatchPrice}}});
        }
    }
};

// Built on first use and constant afterwards, so the vectors never grow again and pointers to
// their elements stay valid.
const PriceStatements& prices()
{
    static const PriceStatements p;
    return p;
}

} // namespace

// For target 6, source 4 and Plus the index is (6 * 9 + 4) * 3 + 1 = 175. Both numbers must be 0
// to 8: at() throws only past the end of the whole vector, so source 9 with target 0 would give
// the statement of target 1, source 0.
const Statement& priceFrom(int target, int source, PriceOp op) { return prices().from.at(size_t((target * kPrices + source) * 3 + int(op))); }
const Statement& priceSet(int target) { return prices().set.at(size_t(target)); }

// The loops must bind by reference, since the address of a copy would be dead after each turn. The
// result holds 16 constants, 243 derived prices and 9 set prices.
QList<const Statement*> all()
{
    QList<const Statement*> l{&unitAdd,      &unitRename,    &unitDelete,     &goodsDisableEmpty, &setupColours,     &setupConfigurations,
                              &setupFunctions, &setupFaults, &setupMeasures,  &parametersSave,    &settlementDelete, &employeeDelete,
                              &employeeFlipStop, &branchDelete, &giftRuleState, &logClear};
    for (const Statement& s : prices().from) l << &s;
    for (const Statement& s : prices().set) l << &s;
    return l;
}

// A table that stores the branch id in a new column needs an entry here, or a branch used only
// there looks unused.
const QList<Reference>& branchIdRefs()
{
    static const QList<Reference> r{{"Users", "Chain_ID"}, {"StockChange", "Chain_ID"}, {"TempSheet", "Chain_ID"}, {"PJ_CK", "Chain_ID"},
                                    {"PJ_RK", "Chain_ID"}, {"StockPD", "Chain_ID"},     {"Member", "Chain_ID"},    {"M_Money", "Chain_ID"},
                                    {"Wxjl", "Chain_ID"}};
    return r;
}

// These tables keep the branch's name instead of its id, so they are compared with a different
// value from the one used for branchIdRefs().
const QList<Reference>& branchNameRefs()
{
    static const QList<Reference> r{{"PersonnelBasic", "Chain_Name"}, {"Fy_Sr_jl", "Chain_name"}, {"Xj_Yh_jl", "Chain_name"}};
    return r;
}

// The column is not called Settlement everywhere. Wxjl_Qj_Fkfs is filled by the repair pickup
// statements and emptied by their cancels, which ends that order's use of the method.
const QList<Reference>& settlementRefs()
{
    static const QList<Reference> r{{"StockChange", "Settlement"}, {"TempSheet", "Settlement"}, {"PJ_CK", "Settlement"},
                                    {"PJ_RK", "Settlement"},       {"KhFk", "Settlement"},      {"GhsFk", "Settlement"},
                                    {"Fy_Sr_jl", "Settlement"},    {"M_Money", "Settlement"},   {"Xj_Yh_jl", "mc"},
                                    {"Wxjl", "Wxjl_Qj_Fkfs"},      {"ghsjb", "fkfs"}};
    return r;
}

// A table may appear several times, Wxjl for instance once for each step of a repair that records
// a person, so a check has to go through the pairs and not the tables.
const QList<Reference>& employeeRefs()
{
    static const QList<Reference> r{{"StockChange", "Personnel_Name"}, {"TempSheet", "Personnel_Name"}, {"PJ_CK", "Personnel_Name"},
                                    {"PJ_RK", "Personnel_Name"},       {"StockPD", "Personnel_Name"},   {"Fy_Sr_jl", "Personnel_Name"},
                                    {"Xj_Yh_jl", "Personnel_Name"},    {"CustomerBasic", "C_Personnel_Name"},
                                    {"Users", "Ht_Myyg"},              {"Users", "mryg"},               {"Users", "Mobile_Myyg"},
                                    {"ghsjb", "ygmc"},                 {"Wxjl", "Wxjl_jbr"},            {"Wxjl", "Wxjl_Fc_jbr"},
                                    {"Wxjl", "Wxjl_Fh_jbr"},           {"Wxjl", "Wxjl_Gj_Gjjbr"},       {"Wxjl", "Wxjl_Pg_Yg"},
                                    {"Wxjl", "Wxjl_Wg_Wgjbr"},         {"Wxjl", "Wxjl_Qj_jbr"},         {"Wxxm", "Wxxm_yg"}};
    return r;
}

} // namespace tp::Statements::master
