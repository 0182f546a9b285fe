#pragma once
// The write statements of the repair forms. A stage's move, its change and its cancel are one
// statement each, with the order's routes and the states in the shape: an item moves orders only
// from and to the states of its own stage, and writes only its own stage's columns. A move's values
// are the stage's columns in slot order, then the order's Wxjl_ID; a cancel's the Wxjl_ID alone.
#include "Statements.h"

namespace tp::Statements::repair {

// the intake (维修登记): a registered order deleted
extern const Statement intakeDelete;
extern const Statement send, sendChange, sendCancel;
extern const Statement returned, returnedChange, returnedCancel;
extern const Statement estimate, estimateChange, estimateCancel;
// the estimate's lines, replaced while the order is registered (a move) or estimated (a change):
// clear: the order's id; an item line: Wxxm_ID, name, cost, amount, remark, the order's id; a part
// line: P_ID, name, price, remark, quantity, warehouse, serial, the order's id
extern const Statement estimateLinesClear, estimateItemLine, estimatePartLine;
extern const Statement estimateLinesClearChange, estimateItemLineChange, estimatePartLineChange;
extern const Statement dispatch, dispatchCancel;
extern const Statement completion, completionChange, completionCancel;
extern const Statement pickup, pickupChange, pickupCancel;
extern const Statement shopPickup, shopPickupChange, shopPickupCancel;// the repair items (维修项目), also in the estimate's item picker: Wxxm_zt, Wxxm_ID; Wxxm_ID
extern const Statement itemSwitch, itemDelete;
// the repair points (维修点设置), added also from the send dialog: Wxd_ID, Wxd_Mc, Wxd_Mcjm, Wxd_Lxr,
// Wxd_Lxdh, Wxd_Lxdz, Wxd_bz; the change the same with Wxd_ID last; the delete Wxd_ID
extern const Statement pointAdd, pointChange, pointDelete;
// the customer SMS once repaired (khwx, khwx_nr), set from the return and the completion dialogs
extern const Statement smsTemplate;

// A settlement with an amount names an account that exists; one of 0 may name none.
inline constexpr const char* kPickupAccountRule = "repair.pickupAccount";

// Every statement declared here, for the catalogue.
QList<const Statement*> all();

} // namespace tp::Statements::repair
