/*
 * Declares the inventory forms' updates, inserts and deletes as constant data, which all() passes
 * to the catalogue. Conditions on state, such as in stock, not posted or still waiting, are part
 * of the shapes, so a row that has moved on since the form was loaded is left alone and the
 * statement changes nothing. The unit edits build their shapes at program start from the shared
 * stock test, and the others are plain literals. The serial change is a sequence: the history row
 * first, then the replacement, and the undo if that is refused.
 */
#include "StatementsInventory.h"
#include "InputLimits.h"
#include "MovementKinds.h"

#include <QByteArray>
#include <deque>

namespace tp::Statements::inventory {

namespace {

using namespace tp::Rights;

// These slots leave nullOk off, so null is refused, while an empty text passes checkValue().
Slot text(const char* column, const char* mustExist = nullptr) { return {.column = column, .kind = Kind::Text, .mustExist = mustExist}; }
Slot price(const char* column) { return {.column = column, .kind = Kind::Money}; }

// A shape made from the shared movement tests, kept for the program's life.
const char* shape(const QString& sql)
{
    // Statement::shape is a bare pointer, so the bytes need an owner that outlives it. The deque
    // keeps each array where it is as more are added, and being static inside the function it
    // exists before the first declaration calls it.
    static std::deque<QByteArray> kept;
    kept.push_back(sql.toUtf8());
    return kept.back().constData();
}

// The unit edits write only units in stock, as the lists show them.
QString unitsInStock() { return tp::inStockUnitTest(QStringLiteral("StockChange")); }
// Has to stand above the declarations: objects of one file are built from top to bottom, and a
// shape below reads this text while being built.
const QString transferredIn = QStringLiteral("zt=8 and T_SL>0");

const Right unitEditRight{.anyOf = {StockColourChange}};

} // namespace

// Auto_ID has to exist, but a unit that exists and is out of stock fails the shape's test, and
// then no row changes.
const Statement unitEditOne{
    .name = "inventory.unitEdit.one",
    .shape = shape(QStringLiteral("update StockChange set ys=?, pz=?, dj=? where Auto_ID=? and ") + unitsInStock()),
    .fields = {text("StockChange.ys"), text("StockChange.pz"), price("StockChange.dj"),
               {.column = "StockChange.Auto_ID", .kind = Kind::Integer, .mustExist = "StockChange.Auto_ID"}},
    .right = unitEditRight,
};
// The cost comes before the key, so the values are ys, pz, dj, cb, Auto_ID. A unit whose zt is not
// 8 keeps its colour and price too, since the condition covers the whole update.
const Statement unitEditOneTransferred{
    .name = "inventory.unitEdit.oneTransferred",
    .shape = shape(QStringLiteral("update StockChange set ys=?, pz=?, dj=?, cb=? where Auto_ID=? and zt=8 and ") + unitsInStock()),
    .fields = {text("StockChange.ys"), text("StockChange.pz"), price("StockChange.dj"), price("StockChange.cb"),
               {.column = "StockChange.Auto_ID", .kind = Kind::Integer, .mustExist = "StockChange.Auto_ID"}},
    .right = unitEditRight,
};
// The key slot names PartBasic although StockChange is updated: the code is checked against the
// goods list, so a goods with no units passes and changes no row.
const Statement unitEditAllOfGoods{
    .name = "inventory.unitEdit.allOfGoods",
    .shape = shape(QStringLiteral("update StockChange set ys=?, pz=?, dj=? where P_ID=? and ") + unitsInStock()),
    .fields = {text("StockChange.ys"), text("StockChange.pz"), price("StockChange.dj"), text("PartBasic.P_ID", "PartBasic.P_ID")},
    .right = unitEditRight,
};
// one statement, so that units and costs change together or not at all
const Statement unitEditAllOfGoodsTransferred{
    .name = "inventory.unitEdit.allOfGoodsTransferred",
    .shape = shape(QStringLiteral("update StockChange set ys=case when %1 then ? else ys end, pz=case when %1 then ? else pz end, "
                                  "dj=case when %1 then ? else dj end, cb=case when %2 then ? else cb end where P_ID=? and ((%1) or (%2))")
                       .arg(unitsInStock(), transferredIn)),
    .fields = {text("StockChange.ys"), text("StockChange.pz"), price("StockChange.dj"), price("StockChange.cb"),
               text("PartBasic.P_ID", "PartBasic.P_ID")},
    .right = unitEditRight,
};

const Statement goodsDisable{
    .name = "inventory.goods.disable",
    .shape = "update PartBasic set P_StopUse=1 where P_ID=?",
    .fields = {text("PartBasic.P_ID", "PartBasic.P_ID")},
    .right = {.anyOf = {StockOverview}},
};

// As an Integer slot it is also held to 32 bits by checkValue(), whichever of the two limits is
// lower. With the default min, 0 passes and -1 or 2.5 is refused.
const Statement stockUpperSet{
    .name = "inventory.stockAlarm.upper",
    .shape = "update PartBasic set P_StockUp=? where P_ID=?",
    .fields = {{.column = "PartBasic.P_StockUp", .kind = Kind::Integer, .max = kLargestEntry}, text("PartBasic.P_ID", "PartBasic.P_ID")},
    .right = {.anyOf = {StockAlarm}},
};
const Statement stockLowerSet{
    .name = "inventory.stockAlarm.lower",
    .shape = "update PartBasic set P_StockDown=? where P_ID=?",
    .fields = {{.column = "PartBasic.P_StockDown", .kind = Kind::Integer, .max = kLargestEntry},
               text("PartBasic.P_ID", "PartBasic.P_ID")},
    .right = {.anyOf = {StockAlarm}},
};

// Nine columns take eight values, because pz is a constant in the shape; the value after ys is
// therefore u_name. ch1 must exist in StockChange, so this row has to be written before
// serialChangeApply renames that serial. ch2 has no such condition.
const Statement serialChangeRecord{
    .name = "inventory.serialChange.record",
    .shape = "insert into chbg (rq, P_ID, ch1, ch2, ys, pz, u_name, bz, dj_bz) values (?, ?, ?, ?, ?, '', ?, ?, ?)",
    .fields = {{.column = "chbg.rq", .kind = Kind::DateTime},
               text("chbg.P_ID", "PartBasic.P_ID"),
               text("chbg.ch1", "StockChange.ch"),
               text("chbg.ch2"),
               text("chbg.ys"),
               text("chbg.u_name"),
               text("chbg.bz"),
               text("chbg.dj_bz")},
    .right = {.anyOf = {SerialChange}},
    .serverRule = "serialChange.record",
};
// The new serial comes first and the old one second, and only the old one must exist. Every
// StockChange row with the old serial is renamed, not just the latest movement.
const Statement serialChangeApply{
    .name = "inventory.serialChange.apply",
    .shape = "update StockChange set ch = ? where ch = ?",
    .fields = {text("StockChange.ch"), text("StockChange.ch", "StockChange.ch")},
    .right = {.anyOf = {SerialChange}},
    .serverRule = "serialChange.apply",
};
// Removes the history row alone; the serial in StockChange stays as it was changed.
const Statement serialChangeDelete{
    .name = "inventory.serialChange.delete",
    .shape = "delete from chbg where id = ?",
    .fields = {{.column = "chbg.id", .kind = Kind::Integer}},
    .right = {.anyOf = {SerialChange}},
};
// Finds the row by what was written into it and not by id, so the four values have to be the ones
// given to serialChangeRecord. A QDateTime is rendered to the second in both, which keeps rq the
// same text.
const Statement serialChangeUndo{
    .name = "inventory.serialChange.undo",
    .shape = "delete from chbg where rq = ? and ch1 = ? and ch2 = ? and u_name = ?",
    .fields = {{.column = "chbg.rq", .kind = Kind::DateTime}, text("chbg.ch1"), text("chbg.ch2"), text("chbg.u_name")},
    .right = {.anyOf = {SerialChange}},
};

// PDZT=0 stands in the shape, so the number of a posted sheet deletes nothing.
const Statement stocktakeDeleteSaved{
    .name = "inventory.stocktake.deleteSaved",
    .shape = "delete from StockPD where PDZT=0 and PD_ID=?",
    .fields = {text("StockPD.PD_ID")},
    .right = {.anyOf = {StocktakeEntry}},
};

// The first value is the reason, stored in InvoiceNO, and the second is the id. SaveZT moves from
// 0 to 2, so rejecting the same transfer again finds no row.
const Statement transferReject{
    .name = "inventory.transfer.reject",
    .shape = "update TempSheet set SaveZT=2,InvoiceNO=? where zt=78 and SaveZT=0 and id=?",
    .fields = {text("TempSheet.InvoiceNO"), text("TempSheet.id")},
    .right = {.anyOf = {TransferApprove}},
};

// A new declaration also needs its address here, or its text will match nothing.
QList<const Statement*> all()
{
    return {&unitEditOne,        &unitEditOneTransferred, &unitEditAllOfGoods, &unitEditAllOfGoodsTransferred,
            &goodsDisable,       &stockUpperSet,          &stockLowerSet,      &serialChangeRecord,
            &serialChangeApply,  &serialChangeDelete,     &serialChangeUndo,   &stocktakeDeleteSaved,
            &transferReject};
}

} // namespace tp::Statements::inventory
