/*
 * Moves a repair order from state to state with guarded updates of its row in Wxjl. The where
 * clause of a step names the order, its route and the state it must be in, so a late or repeated
 * request matches no row instead of moving the order twice. Repair point orders go 0, 1, 2, 3 and
 * shop orders 0, 4, 5, 6, 3. Most steps have a forward statement, a Change that rewrites values in
 * the same state, and a Cancel that goes back and clears them. Estimate lines live in Wxxmjl under
 * the same guards; the master data and an SMS template come last.
 */
#include "StatementsRepair.h"

namespace tp::Statements::repair {

namespace R = tp::Rights;
using K = Kind;

// Routes: 0, 1 the repair point's (in and out of warranty), 2 in the shop. States: 0 registered,
// 1 sent, 2 back, 3 settled, 4 estimated, 5 dispatched, 6 completed.

const Statement intakeDelete{
    .name = "repair.intakeDelete",
    .shape = "delete from Wxjl where Wxjl_ID = ? and Wxjl_Khwxzt = 0",
    .fields = {{.column = "Wxjl.Wxjl_ID", .kind = K::Text, .caption = "维修单号"}},
    .right = {.anyOf = {R::RepairIntake}},
};

// sent to a repair point (返厂), one order or a batch

const Statement send{
    .name = "repair.send",
    .shape = "update Wxjl set Wxjl_Khwxzt = 1, Wxjl_Fc_Fcrq = ?, Wxjl_Fc_Wxdmc = ?, Wxjl_Fc_Wxdlxr = ?, Wxjl_Fc_Wxdlxdh = ?, Wxjl_Fc_Wxdlxdz = ?, Wxjl_Fc_jbr = ?, Wxjl_Fc_bz = ?"
             " where Wxjl_ID = ? and Wxjl_Wxzt in (0, 1) and Wxjl_Khwxzt = 0",
    .fields = {{.column = "Wxjl.Wxjl_Fc_Fcrq", .kind = K::Date, .caption = "返厂时间"},
               {.column = "Wxjl.Wxjl_Fc_Wxdmc", .kind = K::Text, .mustExist = "Wxd.Wxd_Mc", .caption = "维修点名称"},
               {.column = "Wxjl.Wxjl_Fc_Wxdlxr", .kind = K::Text, .caption = "联系人"},
               {.column = "Wxjl.Wxjl_Fc_Wxdlxdh", .kind = K::Text, .caption = "联系电话"},
               {.column = "Wxjl.Wxjl_Fc_Wxdlxdz", .kind = K::Text, .caption = "联系地址"},
               {.column = "Wxjl.Wxjl_Fc_jbr", .kind = K::Text, .caption = "经办人"},
               {.column = "Wxjl.Wxjl_Fc_bz", .kind = K::Text, .caption = "备注"},
               {.column = "Wxjl.Wxjl_ID", .kind = K::Text, .caption = "维修单号"}},
    .right = {.anyOf = {R::RepairToFactory}},
};

// Differs from send only in its guard: the order must already be in state 1, and writing 1 again
// leaves it there. Once the order is back (state 2) this matches nothing, so the sending details
// are fixed until returnedCancel. The repair point must exist under the given name, but its
// contact details are copied into the order as plain text.
const Statement sendChange{
    .name = "repair.sendChange",
    .shape = "update Wxjl set Wxjl_Khwxzt = 1, Wxjl_Fc_Fcrq = ?, Wxjl_Fc_Wxdmc = ?, Wxjl_Fc_Wxdlxr = ?, Wxjl_Fc_Wxdlxdh = ?, Wxjl_Fc_Wxdlxdz = ?, Wxjl_Fc_jbr = ?, Wxjl_Fc_bz = ?"
             " where Wxjl_ID = ? and Wxjl_Wxzt in (0, 1) and Wxjl_Khwxzt = 1",
    .fields = {{.column = "Wxjl.Wxjl_Fc_Fcrq", .kind = K::Date, .caption = "返厂时间"},
               {.column = "Wxjl.Wxjl_Fc_Wxdmc", .kind = K::Text, .mustExist = "Wxd.Wxd_Mc", .caption = "维修点名称"},
               {.column = "Wxjl.Wxjl_Fc_Wxdlxr", .kind = K::Text, .caption = "联系人"},
               {.column = "Wxjl.Wxjl_Fc_Wxdlxdh", .kind = K::Text, .caption = "联系电话"},
               {.column = "Wxjl.Wxjl_Fc_Wxdlxdz", .kind = K::Text, .caption = "联系地址"},
               {.column = "Wxjl.Wxjl_Fc_jbr", .kind = K::Text, .caption = "经办人"},
               {.column = "Wxjl.Wxjl_Fc_bz", .kind = K::Text, .caption = "备注"},
               {.column = "Wxjl.Wxjl_ID", .kind = K::Text, .caption = "维修单号"}},
    .right = {.anyOf = {R::RepairToFactory}},
};

// Takes the order back to registered and empties the seven columns that send fills. The empty
// values are written in the shape, so the id is the only slot. An order in state 2 has to go
// through returnedCancel first, otherwise its return details would remain on an order that was
// never sent.
const Statement sendCancel{
    .name = "repair.sendCancel",
    .shape = "update Wxjl set Wxjl_Khwxzt = 0, Wxjl_Fc_Fcrq = '', Wxjl_Fc_Wxdmc = '', Wxjl_Fc_Wxdlxr = '', Wxjl_Fc_Wxdlxdh = '', Wxjl_Fc_Wxdlxdz = '', Wxjl_Fc_jbr = '', Wxjl_Fc_bz = ''"
             " where Wxjl_ID = ? and Wxjl_Wxzt in (0, 1) and Wxjl_Khwxzt = 1",
    .fields = {{.column = "Wxjl.Wxjl_ID", .kind = K::Text, .caption = "维修单号"}},
    .right = {.anyOf = {R::RepairToFactory}},
};

// back from the repair point (送厂返回)

const Statement returned{
    .name = "repair.returned",
    .shape = "update Wxjl set Wxjl_Khwxzt = 2, Wxjl_Fh_Fhrq = ?, Wxjl_Fh_jbr = ?, Wxjl_Fh_je = ?, Wxjl_Fh_cb = ?, Wxjl_Fh_wxcs = ?, Wxjl_Fh_ch = ?"
             " where Wxjl_ID = ? and Wxjl_Wxzt in (0, 1) and Wxjl_Khwxzt = 1",
    .fields = {{.column = "Wxjl.Wxjl_Fh_Fhrq", .kind = K::Date, .caption = "返回时间"},
               {.column = "Wxjl.Wxjl_Fh_jbr", .kind = K::Text, .caption = "经办人"},
               {.column = "Wxjl.Wxjl_Fh_je", .kind = K::Money, .caption = "维修金额"},
               {.column = "Wxjl.Wxjl_Fh_cb", .kind = K::Money, .caption = "维修成本"},
               {.column = "Wxjl.Wxjl_Fh_wxcs", .kind = K::Text, .caption = "维修措施"},
               {.column = "Wxjl.Wxjl_Fh_ch", .kind = K::Text, .caption = "新串号"},
               {.column = "Wxjl.Wxjl_ID", .kind = K::Text, .caption = "维修单号"}},
    .right = {.anyOf = {R::RepairFromFactory}},
};

// Corrects the return details while the order waits for pickup. An order of route 1 in state 2
// matches; the same order in state 3 does not, so the cost and charge cannot change under a
// finished settlement. pickupCancel opens them again.
const Statement returnedChange{
    .name = "repair.returnedChange",
    .shape = "update Wxjl set Wxjl_Khwxzt = 2, Wxjl_Fh_Fhrq = ?, Wxjl_Fh_jbr = ?, Wxjl_Fh_je = ?, Wxjl_Fh_cb = ?, Wxjl_Fh_wxcs = ?, Wxjl_Fh_ch = ?"
             " where Wxjl_ID = ? and Wxjl_Wxzt in (0, 1) and Wxjl_Khwxzt = 2",
    .fields = {{.column = "Wxjl.Wxjl_Fh_Fhrq", .kind = K::Date, .caption = "返回时间"},
               {.column = "Wxjl.Wxjl_Fh_jbr", .kind = K::Text, .caption = "经办人"},
               {.column = "Wxjl.Wxjl_Fh_je", .kind = K::Money, .caption = "维修金额"},
               {.column = "Wxjl.Wxjl_Fh_cb", .kind = K::Money, .caption = "维修成本"},
               {.column = "Wxjl.Wxjl_Fh_wxcs", .kind = K::Text, .caption = "维修措施"},
               {.column = "Wxjl.Wxjl_Fh_ch", .kind = K::Text, .caption = "新串号"},
               {.column = "Wxjl.Wxjl_ID", .kind = K::Text, .caption = "维修单号"}},
    .right = {.anyOf = {R::RepairFromFactory}},
};

// Goes back to state 1 and leaves the sending columns alone, so the order still shows where it was
// sent and can be returned again. Texts and the date become empty strings while the two amounts
// become 0, keeping them usable as numbers. Wxjl_Fh_bz is cleared too, although returned does not
// fill it.
const Statement returnedCancel{
    .name = "repair.returnedCancel",
    .shape = "update Wxjl set Wxjl_Khwxzt = 1, Wxjl_Fh_Fhrq = '', Wxjl_Fh_jbr = '', Wxjl_Fh_wxcs = '', Wxjl_Fh_ch = '', Wxjl_Fh_bz = '', Wxjl_Fh_je = 0, Wxjl_Fh_cb = 0"
             " where Wxjl_ID = ? and Wxjl_Wxzt in (0, 1) and Wxjl_Khwxzt = 2",
    .fields = {{.column = "Wxjl.Wxjl_ID", .kind = K::Text, .caption = "维修单号"}},
    .right = {.anyOf = {R::RepairFromFactory}},
};

// the in-shop estimate (维修估价); its lines below, which keep an item or goods deleted since (the
// dispatch's parts issue checks the goods it takes)

const Statement estimate{
    .name = "repair.estimate",
    .shape = "update Wxjl set Wxjl_Khwxzt = 4, Wxjl_Gj_Gjrq = ?, Wxjl_Gj_Gjjbr = ?, Wxjl_Gj_bz = ?, Wxjl_Gj_Wxxm = ?, Wxjl_Gj_Cb = ?, Wxjl_Gj_Je = ?"
             " where Wxjl_ID = ? and Wxjl_Wxzt in (2) and Wxjl_Khwxzt = 0",
    .fields = {{.column = "Wxjl.Wxjl_Gj_Gjrq", .kind = K::Date, .caption = "估价日期"},
               {.column = "Wxjl.Wxjl_Gj_Gjjbr", .kind = K::Text, .caption = "经办人"},
               {.column = "Wxjl.Wxjl_Gj_bz", .kind = K::Text, .caption = "备注"},
               {.column = "Wxjl.Wxjl_Gj_Wxxm", .kind = K::Text, .caption = "维修项目"},
               {.column = "Wxjl.Wxjl_Gj_Cb", .kind = K::Money, .caption = "维修成本"},
               {.column = "Wxjl.Wxjl_Gj_Je", .kind = K::Money, .caption = "维修金额"},
               {.column = "Wxjl.Wxjl_ID", .kind = K::Text, .caption = "维修单号"}},
    .right = {.anyOf = {R::RepairEstimate}},
};

// Rewrites the totals and notes of an estimate already made, in state 4. Its lines are separate
// rows and need the statements ending in Change, which expect the same state. After dispatch the
// order is in state 5 and the estimate can no longer be altered here.
const Statement estimateChange{
    .name = "repair.estimateChange",
    .shape = "update Wxjl set Wxjl_Khwxzt = 4, Wxjl_Gj_Gjrq = ?, Wxjl_Gj_Gjjbr = ?, Wxjl_Gj_bz = ?, Wxjl_Gj_Wxxm = ?, Wxjl_Gj_Cb = ?, Wxjl_Gj_Je = ?"
             " where Wxjl_ID = ? and Wxjl_Wxzt in (2) and Wxjl_Khwxzt = 4",
    .fields = {{.column = "Wxjl.Wxjl_Gj_Gjrq", .kind = K::Date, .caption = "估价日期"},
               {.column = "Wxjl.Wxjl_Gj_Gjjbr", .kind = K::Text, .caption = "经办人"},
               {.column = "Wxjl.Wxjl_Gj_bz", .kind = K::Text, .caption = "备注"},
               {.column = "Wxjl.Wxjl_Gj_Wxxm", .kind = K::Text, .caption = "维修项目"},
               {.column = "Wxjl.Wxjl_Gj_Cb", .kind = K::Money, .caption = "维修成本"},
               {.column = "Wxjl.Wxjl_Gj_Je", .kind = K::Money, .caption = "维修金额"},
               {.column = "Wxjl.Wxjl_ID", .kind = K::Text, .caption = "维修单号"}},
    .right = {.anyOf = {R::RepairEstimate}},
};

// Resets the order's own estimate columns but does not touch the rows in Wxxmjl. To remove those
// as well, run estimateLinesClearChange before this, while the state is still 4, or
// estimateLinesClear after it, when the state is 0. Each matches nothing at the other moment.
const Statement estimateCancel{
    .name = "repair.estimateCancel",
    .shape = "update Wxjl set Wxjl_Khwxzt = 0, Wxjl_Gj_Gjrq = '', Wxjl_Gj_Gjjbr = '', Wxjl_Gj_bz = '', Wxjl_Gj_Wxxm = '', Wxjl_Gj_Cb = 0, Wxjl_Gj_Je = 0"
             " where Wxjl_ID = ? and Wxjl_Wxzt in (2) and Wxjl_Khwxzt = 4",
    .fields = {{.column = "Wxjl.Wxjl_ID", .kind = K::Text, .caption = "维修单号"}},
    .right = {.anyOf = {R::RepairEstimate}},
};

// The lines do not carry the order's route and state, so these are checked through the subselect
// on Wxjl. That is also why the slot names Wxjl.Wxjl_ID although rows of Wxxmjl are deleted. For a
// first estimate, clear and insert the lines before running estimate: it moves the order to 4, and
// then this guard of 0 fails.
const Statement estimateLinesClear{
    .name = "repair.estimateLinesClear",
    .shape = "delete from Wxxmjl where Wxjl_ID in (select Wxjl_ID from Wxjl where Wxjl_ID = ? and Wxjl_Wxzt = 2 and Wxjl_Khwxzt = 0)",
    .fields = {{.column = "Wxjl.Wxjl_ID", .kind = K::Text, .caption = "维修单号"}},
    .right = {.anyOf = {R::RepairEstimate}},
};

// The insert takes its row from a select on Wxjl, so when the order is missing or in the wrong
// state the select is empty and no line is written. The 0 in Wxjl_zt marks a repair item, as
// against 1 for a part; quantity, warehouse and serial number are fixed to 0 and empty. The order
// id is the last slot although it is the first column, because its question mark stands in the
// where clause.
const Statement estimateItemLine{
    .name = "repair.estimateItemLine",
    .shape = "insert into Wxxmjl (Wxjl_ID, Wxjl_zt, Wxxmjl_ID, Wxxmjl_Mc, Wxxmjl_Cb, Wxxmjl_Je, Wxxmjl_Bz, Wxjl_sl, Wxjl_Ckmc, Wxjl_Ch) "
             "select Wxjl_ID, 0, ?, ?, ?, ?, ?, 0, '', '' from Wxjl where Wxjl_ID = ? and Wxjl_Wxzt = 2 and Wxjl_Khwxzt = 0",
    .fields = {{.column = "Wxxmjl.Wxxmjl_ID", .kind = K::Text, .caption = "编号"},
               {.column = "Wxxmjl.Wxxmjl_Mc", .kind = K::Text, .caption = "名称"},
               {.column = "Wxxmjl.Wxxmjl_Cb", .kind = K::Money, .caption = "成本"},
               {.column = "Wxxmjl.Wxxmjl_Je", .kind = K::Money, .caption = "金额"},
               {.column = "Wxxmjl.Wxxmjl_Bz", .kind = K::Text, .caption = "备注"},
               {.column = "Wxjl.Wxjl_ID", .kind = K::Text, .caption = "维修单号"}},
    .right = {.anyOf = {R::RepairEstimate}},
};

// Writes a part with 1 in Wxjl_zt, under the same guard as the item line. The cost is a fixed 0 in
// the shape and has no slot, so the third value sent is the amount and not the cost. After it come
// the remark, quantity, warehouse, serial number and finally the order id, eight slots in all.
const Statement estimatePartLine{
    .name = "repair.estimatePartLine",
    .shape = "insert into Wxxmjl (Wxjl_ID, Wxjl_zt, Wxxmjl_ID, Wxxmjl_Mc, Wxxmjl_Cb, Wxxmjl_Je, Wxxmjl_Bz, Wxjl_sl, Wxjl_Ckmc, Wxjl_Ch) "
             "select Wxjl_ID, 1, ?, ?, 0, ?, ?, ?, ?, ? from Wxjl where Wxjl_ID = ? and Wxjl_Wxzt = 2 and Wxjl_Khwxzt = 0",
    .fields = {{.column = "Wxxmjl.Wxxmjl_ID", .kind = K::Text, .caption = "编号"},
               {.column = "Wxxmjl.Wxxmjl_Mc", .kind = K::Text, .caption = "名称"},
               {.column = "Wxxmjl.Wxxmjl_Je", .kind = K::Money, .caption = "金额"},
               {.column = "Wxxmjl.Wxxmjl_Bz", .kind = K::Text, .caption = "备注"},
               {.column = "Wxxmjl.Wxjl_sl", .kind = K::Quantity, .caption = "数量"},
               {.column = "Wxxmjl.Wxjl_Ckmc", .kind = K::Text, .caption = "仓库"},
               {.column = "Wxxmjl.Wxjl_Ch", .kind = K::Text, .caption = "串号"},
               {.column = "Wxjl.Wxjl_ID", .kind = K::Text, .caption = "维修单号"}},
    .right = {.anyOf = {R::RepairEstimate}},
};

// Empties the lines of an estimate that is already saved, so its guard is state 4 where
// estimateLinesClear has 0. Run it before inserting the new lines, or it would delete them too.
// estimateChange leaves the state at 4, so it may come before or after the lines.
const Statement estimateLinesClearChange{
    .name = "repair.estimateLinesClearChange",
    .shape = "delete from Wxxmjl where Wxjl_ID in (select Wxjl_ID from Wxjl where Wxjl_ID = ? and Wxjl_Wxzt = 2 and Wxjl_Khwxzt = 4)",
    .fields = {{.column = "Wxjl.Wxjl_ID", .kind = K::Text, .caption = "维修单号"}},
    .right = {.anyOf = {R::RepairEstimate}},
};

// The item line for a saved estimate. estimateItemLine would insert nothing here, since it looks
// for state 0 and the order is in 4. A line is added, never replaced, so the old ones must have
// been cleared first or the same item appears twice.
const Statement estimateItemLineChange{
    .name = "repair.estimateItemLineChange",
    .shape = "insert into Wxxmjl (Wxjl_ID, Wxjl_zt, Wxxmjl_ID, Wxxmjl_Mc, Wxxmjl_Cb, Wxxmjl_Je, Wxxmjl_Bz, Wxjl_sl, Wxjl_Ckmc, Wxjl_Ch) "
             "select Wxjl_ID, 0, ?, ?, ?, ?, ?, 0, '', '' from Wxjl where Wxjl_ID = ? and Wxjl_Wxzt = 2 and Wxjl_Khwxzt = 4",
    .fields = {{.column = "Wxxmjl.Wxxmjl_ID", .kind = K::Text, .caption = "编号"},
               {.column = "Wxxmjl.Wxxmjl_Mc", .kind = K::Text, .caption = "名称"},
               {.column = "Wxxmjl.Wxxmjl_Cb", .kind = K::Money, .caption = "成本"},
               {.column = "Wxxmjl.Wxxmjl_Je", .kind = K::Money, .caption = "金额"},
               {.column = "Wxxmjl.Wxxmjl_Bz", .kind = K::Text, .caption = "备注"},
               {.column = "Wxjl.Wxjl_ID", .kind = K::Text, .caption = "维修单号"}},
    .right = {.anyOf = {R::RepairEstimate}},
};

// The part line for a saved estimate, with the same slots as estimatePartLine. For an order in
// state 4 and a quantity of 2 it adds one row with Wxjl_zt 1, cost 0 and Wxjl_sl 2. If the columns
// of one of the two shapes change, the other has to follow, or lines would differ by when they
// were entered.
const Statement estimatePartLineChange{
    .name = "repair.estimatePartLineChange",
    .shape = "insert into Wxxmjl (Wxjl_ID, Wxjl_zt, Wxxmjl_ID, Wxxmjl_Mc, Wxxmjl_Cb, Wxxmjl_Je, Wxxmjl_Bz, Wxjl_sl, Wxjl_Ckmc, Wxjl_Ch) "
             "select Wxjl_ID, 1, ?, ?, 0, ?, ?, ?, ?, ? from Wxjl where Wxjl_ID = ? and Wxjl_Wxzt = 2 and Wxjl_Khwxzt = 4",
    .fields = {{.column = "Wxxmjl.Wxxmjl_ID", .kind = K::Text, .caption = "编号"},
               {.column = "Wxxmjl.Wxxmjl_Mc", .kind = K::Text, .caption = "名称"},
               {.column = "Wxxmjl.Wxxmjl_Je", .kind = K::Money, .caption = "金额"},
               {.column = "Wxxmjl.Wxxmjl_Bz", .kind = K::Text, .caption = "备注"},
               {.column = "Wxxmjl.Wxjl_sl", .kind = K::Quantity, .caption = "数量"},
               {.column = "Wxxmjl.Wxjl_Ckmc", .kind = K::Text, .caption = "仓库"},
               {.column = "Wxxmjl.Wxjl_Ch", .kind = K::Text, .caption = "串号"},
               {.column = "Wxjl.Wxjl_ID", .kind = K::Text, .caption = "维修单号"}},
    .right = {.anyOf = {R::RepairEstimate}},
};

// the dispatch (维修派工): the server moves the order with its parts issue, the form then writes
// its values; the cancel clears them after the server has undone the issue

const Statement dispatch{
    .name = "repair.dispatch",
    .shape = "update Wxjl set Wxjl_Khwxzt = 5, Wxjl_Pg_rq = ?, Wxjl_Pg_Yg = ?, Wxjl_Pg_bz = ?"
             " where Wxjl_ID = ? and Wxjl_Wxzt in (2) and Wxjl_Khwxzt = 5",
    .fields = {{.column = "Wxjl.Wxjl_Pg_rq", .kind = K::Date, .caption = "派工日期"},
               {.column = "Wxjl.Wxjl_Pg_Yg", .kind = K::Text, .caption = "维修员工"},
               {.column = "Wxjl.Wxjl_Pg_bz", .kind = K::Text, .caption = "备注"},
               {.column = "Wxjl.Wxjl_ID", .kind = K::Text, .caption = "维修单号"}},
    .right = {.anyOf = {R::RepairDispatch}},
};

// Guard and new value are both 4, so this does not move the order: it must already be back in
// state 4 when the statement runs. Sent while the order is still in 5 it matches nothing and the
// dispatch values stay. In the same way dispatch expects the order to be in 5 already. The
// estimate columns are kept, so the order can be changed or dispatched again.
const Statement dispatchCancel{
    .name = "repair.dispatchCancel",
    .shape = "update Wxjl set Wxjl_Khwxzt = 4, Wxjl_Pg_rq = '', Wxjl_Pg_Yg = '', Wxjl_Pg_bz = ''"
             " where Wxjl_ID = ? and Wxjl_Wxzt in (2) and Wxjl_Khwxzt = 4",
    .fields = {{.column = "Wxjl.Wxjl_ID", .kind = K::Text, .caption = "维修单号"}},
    .right = {.anyOf = {R::RepairDispatch}},
};

// the completion (维修完成)

const Statement completion{
    .name = "repair.completion",
    .shape = "update Wxjl set Wxjl_Khwxzt = 6, Wxjl_Wg_Wgrq = ?, Wxjl_Wg_Wgjbr = ?, Wxjl_Wg_bz = ?, Wxjl_Wg_cb = ?, Wxjl_Wg_je = ?"
             " where Wxjl_ID = ? and Wxjl_Wxzt in (2) and Wxjl_Khwxzt = 5",
    .fields = {{.column = "Wxjl.Wxjl_Wg_Wgrq", .kind = K::Date, .caption = "完成日期"},
               {.column = "Wxjl.Wxjl_Wg_Wgjbr", .kind = K::Text, .caption = "经办人"},
               {.column = "Wxjl.Wxjl_Wg_bz", .kind = K::Text, .caption = "备注"},
               {.column = "Wxjl.Wxjl_Wg_cb", .kind = K::Money, .caption = "维修成本"},
               {.column = "Wxjl.Wxjl_Wg_je", .kind = K::Money, .caption = "维修金额"},
               {.column = "Wxjl.Wxjl_ID", .kind = K::Text, .caption = "维修单号"}},
    .right = {.anyOf = {R::RepairDone}},
};

// Corrects the completion of an order in state 6, including its cost and charge. When shopPickup
// has moved the order to 3 this matches nothing; shopPickupCancel has to come first.
const Statement completionChange{
    .name = "repair.completionChange",
    .shape = "update Wxjl set Wxjl_Khwxzt = 6, Wxjl_Wg_Wgrq = ?, Wxjl_Wg_Wgjbr = ?, Wxjl_Wg_bz = ?, Wxjl_Wg_cb = ?, Wxjl_Wg_je = ?"
             " where Wxjl_ID = ? and Wxjl_Wxzt in (2) and Wxjl_Khwxzt = 6",
    .fields = {{.column = "Wxjl.Wxjl_Wg_Wgrq", .kind = K::Date, .caption = "完成日期"},
               {.column = "Wxjl.Wxjl_Wg_Wgjbr", .kind = K::Text, .caption = "经办人"},
               {.column = "Wxjl.Wxjl_Wg_bz", .kind = K::Text, .caption = "备注"},
               {.column = "Wxjl.Wxjl_Wg_cb", .kind = K::Money, .caption = "维修成本"},
               {.column = "Wxjl.Wxjl_Wg_je", .kind = K::Money, .caption = "维修金额"},
               {.column = "Wxjl.Wxjl_ID", .kind = K::Text, .caption = "维修单号"}},
    .right = {.anyOf = {R::RepairDone}},
};

// Goes back one step to dispatched, not to estimated, so the technician and the dispatch date
// remain and completion can run again. Going back to 4 here would skip the undoing of the parts
// issue that belongs to cancelling a dispatch.
const Statement completionCancel{
    .name = "repair.completionCancel",
    .shape = "update Wxjl set Wxjl_Khwxzt = 5, Wxjl_Wg_Wgrq = '', Wxjl_Wg_Wgjbr = '', Wxjl_Wg_bz = '', Wxjl_Wg_cb = 0, Wxjl_Wg_je = 0"
             " where Wxjl_ID = ? and Wxjl_Wxzt in (2) and Wxjl_Khwxzt = 6",
    .fields = {{.column = "Wxjl.Wxjl_ID", .kind = K::Text, .caption = "维修单号"}},
    .right = {.anyOf = {R::RepairDone}},
};

// the pickup and settlement (取机结算) of an order back from a repair point

const Statement pickup{
    .name = "repair.pickup",
    .shape = "update Wxjl set Wxjl_Khwxzt = 3, Wxjl_Qj_Qjrq = ?, Wxjl_Qj_jbr = ?, Wxjl_Qj_je = ?, Wxjl_Qj_Fkfs = ?, Wxjl_Qj_bz = ?"
             " where Wxjl_ID = ? and Wxjl_Wxzt in (0, 1) and Wxjl_Khwxzt = 2",
    .fields = {{.column = "Wxjl.Wxjl_Qj_Qjrq", .kind = K::Date, .caption = "取机日期"},
               {.column = "Wxjl.Wxjl_Qj_jbr", .kind = K::Text, .caption = "经办人"},
               {.column = "Wxjl.Wxjl_Qj_je", .kind = K::Money, .caption = "结算金额"},
               {.column = "Wxjl.Wxjl_Qj_Fkfs", .kind = K::Text, .caption = "付款方式"},
               {.column = "Wxjl.Wxjl_Qj_bz", .kind = K::Text, .caption = "备注"},
               {.column = "Wxjl.Wxjl_ID", .kind = K::Text, .caption = "维修单号"}},
    .right = {.anyOf = {R::RepairPickup}},
    .serverRule = kPickupAccountRule,
};

// State 3 is the end of both routes, so here the route test does real work: without it this
// statement could rewrite the settlement of a shop order and leave its commission at the old
// value. The amount and payment method may change, so it carries the same account rule as pickup.
const Statement pickupChange{
    .name = "repair.pickupChange",
    .shape = "update Wxjl set Wxjl_Khwxzt = 3, Wxjl_Qj_Qjrq = ?, Wxjl_Qj_jbr = ?, Wxjl_Qj_je = ?, Wxjl_Qj_Fkfs = ?, Wxjl_Qj_bz = ?"
             " where Wxjl_ID = ? and Wxjl_Wxzt in (0, 1) and Wxjl_Khwxzt = 3",
    .fields = {{.column = "Wxjl.Wxjl_Qj_Qjrq", .kind = K::Date, .caption = "取机日期"},
               {.column = "Wxjl.Wxjl_Qj_jbr", .kind = K::Text, .caption = "经办人"},
               {.column = "Wxjl.Wxjl_Qj_je", .kind = K::Money, .caption = "结算金额"},
               {.column = "Wxjl.Wxjl_Qj_Fkfs", .kind = K::Text, .caption = "付款方式"},
               {.column = "Wxjl.Wxjl_Qj_bz", .kind = K::Text, .caption = "备注"},
               {.column = "Wxjl.Wxjl_ID", .kind = K::Text, .caption = "维修单号"}},
    .right = {.anyOf = {R::RepairPickup}},
    .serverRule = kPickupAccountRule,
};

// Returns the order to state 2, the last one before settlement on the repair point routes. Shop
// orders settle from 6 and need shopPickupCancel; the route test keeps the two apart. Emptying the
// payment method also means this order no longer counts as a use of it in settlementRefs().
const Statement pickupCancel{
    .name = "repair.pickupCancel",
    .shape = "update Wxjl set Wxjl_Khwxzt = 2, Wxjl_Qj_Qjrq = '', Wxjl_Qj_jbr = '', Wxjl_Qj_Fkfs = '', Wxjl_Qj_bz = '', Wxjl_Qj_je = 0"
             " where Wxjl_ID = ? and Wxjl_Wxzt in (0, 1) and Wxjl_Khwxzt = 3",
    .fields = {{.column = "Wxjl.Wxjl_ID", .kind = K::Text, .caption = "维修单号"}},
    .right = {.anyOf = {R::RepairPickup}},
};

// the same of an in-shop order, with the technician's commission

const Statement shopPickup{
    .name = "repair.shopPickup",
    .shape = "update Wxjl set Wxjl_Khwxzt = 3, Wxjl_Qj_Qjrq = ?, Wxjl_Qj_jbr = ?, Wxjl_Qj_je = ?, Wxjl_Qj_Fkfs = ?, Wxjl_Qj_bz = ?, Wxjl_Qj_Ygtc = ?"
             " where Wxjl_ID = ? and Wxjl_Wxzt in (2) and Wxjl_Khwxzt = 6",
    .fields = {{.column = "Wxjl.Wxjl_Qj_Qjrq", .kind = K::Date, .caption = "取机日期"},
               {.column = "Wxjl.Wxjl_Qj_jbr", .kind = K::Text, .caption = "经办人"},
               {.column = "Wxjl.Wxjl_Qj_je", .kind = K::Money, .caption = "结算金额"},
               {.column = "Wxjl.Wxjl_Qj_Fkfs", .kind = K::Text, .caption = "付款方式"},
               {.column = "Wxjl.Wxjl_Qj_bz", .kind = K::Text, .caption = "备注"},
               {.column = "Wxjl.Wxjl_Qj_Ygtc", .kind = K::Money, .caption = "员工提成"},
               {.column = "Wxjl.Wxjl_ID", .kind = K::Text, .caption = "维修单号"}},
    .right = {.anyOf = {R::RepairPickup}},
    .serverRule = kPickupAccountRule,
};

// Covers the shop route only and rewrites the commission with the rest, so the sender must pass it
// even when only the date changes. It is the sixth slot, just before the order id. Left out of the
// fields, the id would land in the commission's place.
const Statement shopPickupChange{
    .name = "repair.shopPickupChange",
    .shape = "update Wxjl set Wxjl_Khwxzt = 3, Wxjl_Qj_Qjrq = ?, Wxjl_Qj_jbr = ?, Wxjl_Qj_je = ?, Wxjl_Qj_Fkfs = ?, Wxjl_Qj_bz = ?, Wxjl_Qj_Ygtc = ?"
             " where Wxjl_ID = ? and Wxjl_Wxzt in (2) and Wxjl_Khwxzt = 3",
    .fields = {{.column = "Wxjl.Wxjl_Qj_Qjrq", .kind = K::Date, .caption = "取机日期"},
               {.column = "Wxjl.Wxjl_Qj_jbr", .kind = K::Text, .caption = "经办人"},
               {.column = "Wxjl.Wxjl_Qj_je", .kind = K::Money, .caption = "结算金额"},
               {.column = "Wxjl.Wxjl_Qj_Fkfs", .kind = K::Text, .caption = "付款方式"},
               {.column = "Wxjl.Wxjl_Qj_bz", .kind = K::Text, .caption = "备注"},
               {.column = "Wxjl.Wxjl_Qj_Ygtc", .kind = K::Money, .caption = "员工提成"},
               {.column = "Wxjl.Wxjl_ID", .kind = K::Text, .caption = "维修单号"}},
    .right = {.anyOf = {R::RepairPickup}},
    .serverRule = kPickupAccountRule,
};

// Puts a settled shop order back to completed and sets both the settlement amount and the
// commission to 0. To take such an order all the way back, the states run 3, 6, 5, 4, 0: this,
// completionCancel, the server's undoing of the parts issue followed by dispatchCancel, then
// estimateCancel. None of them can be skipped, since each guard expects the state left by the one
// before.
const Statement shopPickupCancel{
    .name = "repair.shopPickupCancel",
    .shape = "update Wxjl set Wxjl_Khwxzt = 6, Wxjl_Qj_Qjrq = '', Wxjl_Qj_jbr = '', Wxjl_Qj_Fkfs = '', Wxjl_Qj_bz = '', Wxjl_Qj_je = 0, Wxjl_Qj_Ygtc = 0"
             " where Wxjl_ID = ? and Wxjl_Wxzt in (2) and Wxjl_Khwxzt = 3",
    .fields = {{.column = "Wxjl.Wxjl_ID", .kind = K::Text, .caption = "维修单号"}},
    .right = {.anyOf = {R::RepairPickup}},
};

// ---- masters ------------------------------------------------------------------------------------

const Statement itemSwitch{
    .name = "repair.itemSwitch",
    .shape = "update Wxxm set Wxxm_zt = ? where Wxxm_ID = ?",
    .fields = {{.column = "Wxxm.Wxxm_zt", .kind = K::Flag, .caption = "是否禁用"}, {.column = "Wxxm.Wxxm_ID", .kind = K::Text, .caption = "维修项目编号"}},
    .right = {.anyOf = {R::RepairItems, R::RepairEstimate}},
};

// Removes the item from the list only. Estimate lines keep their own copy of its number, name and
// amounts, so earlier estimates stay readable. itemSwitch is the milder way: it changes the item's
// flag and keeps the row. Either of the two rights is enough, as for the switch.
const Statement itemDelete{
    .name = "repair.itemDelete",
    .shape = "delete from Wxxm where Wxxm_ID = ?",
    .fields = {{.column = "Wxxm.Wxxm_ID", .kind = K::Text, .caption = "维修项目编号"}},
    .right = {.anyOf = {R::RepairItems, R::RepairEstimate}},
};

// The caller supplies the number of the repair point; the table is not asked to make one. The
// right to send orders is enough to add a point, because send accepts only a name found in Wxd and
// a new point may be needed at that moment. Changing or deleting a point takes RepairPoints.
const Statement pointAdd{
    .name = "repair.pointAdd",
    .shape = "insert into Wxd (Wxd_ID, Wxd_Mc, Wxd_Mcjm, Wxd_Lxr, Wxd_Lxdh, Wxd_Lxdz, Wxd_bz) values (?, ?, ?, ?, ?, ?, ?)",
    .fields = {{.column = "Wxd.Wxd_ID", .kind = K::Text, .caption = "维修点编号"},
               {.column = "Wxd.Wxd_Mc", .kind = K::Text, .caption = "维修点名称"},
               {.column = "Wxd.Wxd_Mcjm", .kind = K::Text, .caption = "名称简码"},
               {.column = "Wxd.Wxd_Lxr", .kind = K::Text, .caption = "维修联系人"},
               {.column = "Wxd.Wxd_Lxdh", .kind = K::Text, .caption = "联系电话"},
               {.column = "Wxd.Wxd_Lxdz", .kind = K::Text, .caption = "维修点地址"},
               {.column = "Wxd.Wxd_bz", .kind = K::Text, .caption = "备注信息"}},
    .right = {.anyOf = {R::RepairPoints, R::RepairToFactory}},
};

// The number comes last and only selects the row, so it cannot be changed here. Orders store the
// point's name and contact details as text, so a rename does not reach those already sent. If such
// an order is then edited with sendChange, the old name no longer passes the check against Wxd and
// a current one must be chosen.
const Statement pointChange{
    .name = "repair.pointChange",
    .shape = "update Wxd set Wxd_Mc = ?, Wxd_Mcjm = ?, Wxd_Lxr = ?, Wxd_Lxdh = ?, Wxd_Lxdz = ?, Wxd_bz = ? where Wxd_ID = ?",
    .fields = {{.column = "Wxd.Wxd_Mc", .kind = K::Text, .caption = "维修点名称"},
               {.column = "Wxd.Wxd_Mcjm", .kind = K::Text, .caption = "名称简码"},
               {.column = "Wxd.Wxd_Lxr", .kind = K::Text, .caption = "维修联系人"},
               {.column = "Wxd.Wxd_Lxdh", .kind = K::Text, .caption = "联系电话"},
               {.column = "Wxd.Wxd_Lxdz", .kind = K::Text, .caption = "维修点地址"},
               {.column = "Wxd.Wxd_bz", .kind = K::Text, .caption = "备注信息"},
               {.column = "Wxd.Wxd_ID", .kind = K::Text, .caption = "维修点编号"}},
    .right = {.anyOf = {R::RepairPoints}},
};

// Orders that were sent to this point keep its name and contact details, because send copied them.
// As after a rename, a later sendChange on such an order needs a name that is still in Wxd.
const Statement pointDelete{
    .name = "repair.pointDelete",
    .shape = "delete from Wxd where Wxd_ID = ?",
    .fields = {{.column = "Wxd.Wxd_ID", .kind = K::Text, .caption = "维修点编号"}},
    .right = {.anyOf = {R::RepairPoints}},
};

// Switch and text travel in one statement, unlike the reminder pairs of the members forms. Turning
// the message off must therefore send the current text along, or the template is overwritten.
// There is no where clause, as SMS_SYS is used as one record of settings, and only the two khwx
// columns are touched.
const Statement smsTemplate{
    .name = "repair.smsTemplate",
    .shape = "update SMS_SYS set khwx = ?, khwx_nr = ?",
    .fields = {{.column = "SMS_SYS.khwx", .kind = K::Flag, .caption = "维修好后发送短信"}, {.column = "SMS_SYS.khwx_nr", .kind = K::Text, .caption = "短信内容"}},
    .right = {.anyOf = {R::RepairFromFactory, R::RepairDone}},
};

// Lists the addresses of the constants above, which live as long as the program. A new statement
// has to be added here as well, including both versions where a step has one for the first entry
// and one for the change.
QList<const Statement*> all()
{
    return {&intakeDelete, &send, &sendChange, &sendCancel, &returned, &returnedChange, &returnedCancel, &estimate, &estimateChange,
            &estimateCancel, &estimateLinesClear, &estimateItemLine, &estimatePartLine, &estimateLinesClearChange,
            &estimateItemLineChange, &estimatePartLineChange, &dispatch, &dispatchCancel, &completion, &completionChange,
            &completionCancel, &pickup, &pickupChange, &pickupCancel, &shopPickup, &shopPickupChange, &shopPickupCancel,
            &itemSwitch, &itemDelete, &pointAdd, &pointChange, &pointDelete, &smsTemplate};
}

} // namespace tp::Statements::repair
