#pragma once
// The write statements of the inventory forms.
#include "Statements.h"

namespace tp::Statements::inventory {

// The unit dialog of the serial stock and the stock overview: colour, configuration and price of
// one unit in stock or of every unit in stock of a goods; the transferred-in variants also set the
// cost of what came in by transfer.
extern const Statement unitEditOne;                 // ys, pz, dj, Auto_ID
extern const Statement unitEditOneTransferred;      // ys, pz, dj, cb, Auto_ID
extern const Statement unitEditAllOfGoods;          // ys, pz, dj, P_ID
extern const Statement unitEditAllOfGoodsTransferred; // ys, pz, dj, cb, P_ID
// The stock overview's "禁用该商品".
extern const Statement goodsDisable; // P_ID
// The stock alarm's limits of one goods.
extern const Statement stockUpperSet; // P_StockUp, P_ID
extern const Statement stockLowerSet; // P_StockDown, P_ID
// The serial change: its history row, the replacement, the history row's deletion, and the
// history row taken back when the replacement was refused.
extern const Statement serialChangeRecord; // rq, P_ID, ch1, ch2, ys, u_name, bz, dj_bz
extern const Statement serialChangeApply;  // new, old
extern const Statement serialChangeDelete; // id
extern const Statement serialChangeUndo;   // rq, ch1, ch2, u_name
// A stocktaking sheet saved and not posted, deleted.
extern const Statement stocktakeDeleteSaved; // PD_ID
// A waiting transfer handed back by its approver.
extern const Statement transferReject; // reason, id

// Every statement declared here, for the catalogue.
QList<const Statement*> all();

} // namespace tp::Statements::inventory
