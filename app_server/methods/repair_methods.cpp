// Repair orders: intake, repair items, and the parts issue of a dispatch with its undo.
#include "app_server/Call.h"
#include "PostingFrame.h"
#include "protocol/PYIndexUnit.h"
#include "retail_repair.h"
#include <QSqlQuery>

namespace srv {

namespace {

using namespace ledger;

// Intake data can be edited only in state 0. A dispatch moves an order from 4 to 5, and its undo
// moves it from 5 back to 4.
constexpr int kRegistered = 0;
constexpr int kEstimated = 4;
constexpr int kDispatched = 5;

// The repair state of an order; refuses an unknown order.
int orderState(Database& db, const QString& id)
{
    // An invalid value is taken as no such order, so state 0 is not confused with a missing row.
    const QVariant v = db.scalar(QStringLiteral("select Wxjl_Khwxzt from Wxjl where Wxjl_ID = ?"), {id});
    if (!v.isValid()) refuse(QStringLiteral("维修单[%1]不存在！").arg(id));
    return v.toInt();
}

// ---------------------------------------------------------------- intake

struct IntakeColumn {
    // The name is spliced into the SQL text, so it must be a fixed column name from the table
    // below; only the values are bound.
    const char* name;
    bool integer;
};
// The intake columns the packet carries (operator and branch apart: they stay those of the intake).
const IntakeColumn kIntake[] = {
    {"Wxjl_Khmc", false}, {"Wxjl_Lxr", false},  {"Wxjl_Lxdh", false}, {"Wxjl_Lxdz", false}, {"Wxjl_Ch", false},
    {"Wxjl_Ys", false},   {"Wxjl_Xsrq", false}, {"Wxjl_Bxzt", true},  {"Wxjl_Spmc", false}, {"Wxjl_Pz", false},
    {"Wxjl_Spbz", false}, {"Wxjl_djrq", false}, {"Wxjl_Wxzt", true},  {"Wxjl_jbr", false},  {"Wxjl_Gzsm", false},
    {"Wxjl_Wxbz", false},
};

// The customer name alone is trimmed. Wrapping the name in QByteArray compares the characters; two
// plain char pointers would compare addresses.
QVariant intakeValue(const Row& p, const IntakeColumn& col)
{
    if (col.integer) return p.integer(col.name);
    const QString s = p.text(col.name);
    return QByteArray(col.name) == "Wxjl_Khmc" ? s.trimmed() : s;
}

// The flag zt chooses between a new order, which gets a fresh WX number, and a change to one still
// in state 0.
tp::Value updateWxjldj(Call& c)
{
    Database& db = c.db();
    const Row p = headerRow(c.packet("v0"));
    QString id;
    if (p.flag("zt")) {
        // a new order in state 0; every stage column keeps its default ('' and 0)
        id = nextNumber(db, QStringLiteral("WX"));
        // cols and vals run in parallel: a column added to one needs its value at the same
        // position in the other.
        QStringList cols{QStringLiteral("Wxjl_ID"), QStringLiteral("U_Name"), QStringLiteral("Chain_ID"),
                         QStringLiteral("Wxjl_jrrq"), QStringLiteral("Wxjl_Khwxzt")};
        QVariantList vals{id, p.text("U_Name"), p.text("Chain_ID"), clock::now(), kRegistered};
        for (const IntakeColumn& col : kIntake) {
            cols << QLatin1String(col.name);
            vals << intakeValue(p, col);
        }
        QStringList marks;
        // One mark per column, so the statement follows kIntake when that table grows.
        for (int i = 0; i < cols.size(); ++i) marks << QStringLiteral("?");
        db.exec(QStringLiteral("insert into Wxjl (%1) values (%2)").arg(cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                vals);
    } else {
        id = p.text("Wxjl_ID");
        // This early check also refuses an unknown order, even when the packet carries no column
        // to change.
        if (orderState(db, id) != kRegistered) refuse(QStringLiteral("维修单[%1]已经进入后续维修环节，不能修改登记信息！").arg(id));
        QStringList sets;
        QVariantList vals;
        for (const IntakeColumn& col : kIntake) {
            // A column missing from the packet keeps its stored value instead of being blanked.
            if (!p.has(col.name)) continue;
            sets << QLatin1String(col.name) + QStringLiteral(" = ?");
            vals << intakeValue(p, col);
        }
        // With nothing to set, the statement would have an empty set list and fail. The id is
        // appended last because its mark stands in the where clause.
        if (!sets.isEmpty()) {
            vals << id;
            // the state is checked again by the statement itself
            QSqlQuery u = db.exec(QStringLiteral("update Wxjl set %1 where Wxjl_ID = ? and Wxjl_Khwxzt = 0").arg(sets.join(QStringLiteral(", "))),
                                  vals);
            // No row changed means the order left state 0 after it was read above, so the edit is
            // refused rather than reported as saved.
            if (u.numRowsAffected() != 1) refuse(QStringLiteral("维修单[%1]已经进入后续维修环节，不能修改登记信息！").arg(id));
        }
    }
    // the form keeps the answer as the order number: it is not a message
    c.setMessage(id);
    return qint32(0);
}

// ---------------------------------------------------------------- repair items

tp::Value updateWxxm(Call& c)
{
    Database& db = c.db();
    const Row p = headerRow(c.packet("v0"));
    // Trimming comes before the empty check and the lookup, so an id of blanks is refused and " A1
    // " finds the item A1.
    const QString id = p.text("Wxxm_ID").trimmed();
    const QString name = p.text("Wxxm_Mc").trimmed();
    if (id.isEmpty()) refuse(QStringLiteral("维修编号不能为空，请重新输入！"));
    if (name.isEmpty()) refuse(QStringLiteral("维修名称不能为空，请重新输入！"));
    const bool exists = db.scalar(QStringLiteral("select count(*) from Wxxm where Wxxm_ID = ?"), {id}).toInt() > 0;
    // Both statements bind these seven values in this order: the insert puts the id before them,
    // the update after them. The index of the name is computed again at each save, so it follows a
    // rename.
    const QVariantList values{name,
                              PYIndexUnit::GetStrPYIndex(name),
                              bindMoney(p.money("Wxxm_Cb")),
                              bindMoney(p.money("Wxxm_dj")),
                              p.text("Wxxm_yg"),
                              bindMoney(p.money("Wxxm_tc")),
                              p.text("Wxxm_bz").trimmed()};
    if (p.flag("zt")) {
        if (exists) refuse(QStringLiteral("维修编号[%1]已经存在，请重新输入！").arg(id));
        // a new item is in use; the packet leaves the disabled flag empty
        QVariantList vals{id};
        // Appending a list to a list joins their elements, giving eight values for the eight
        // marks; the ninth column is the literal 0.
        vals << values;
        db.exec(QStringLiteral("insert into Wxxm (Wxxm_ID, Wxxm_Mc, Wxxm_Mcjm, Wxxm_Cb, Wxxm_dj, Wxxm_yg, Wxxm_tc, Wxxm_bz, Wxxm_zt) "
                               "values (?, ?, ?, ?, ?, ?, ?, ?, 0)"),
                vals);
    } else {
        if (!exists) refuse(QStringLiteral("维修项目[%1]不存在！").arg(id));
        QVariantList vals = values;
        vals << id;
        // Wxxm_zt is left out, so editing an item does not change whether it is disabled.
        db.exec(QStringLiteral("update Wxxm set Wxxm_Mc = ?, Wxxm_Mcjm = ?, Wxxm_Cb = ?, Wxxm_dj = ?, Wxxm_yg = ?, Wxxm_tc = ?, "
                               "Wxxm_bz = ? where Wxxm_ID = ?"),
                vals);
    }
    c.setMessage(QString());
    return qint32(0);
}

// ---------------------------------------------------------------- parts issue

void updateWxPj(PostingScope& ps)
{
    Database& db = ps.db;
    const Row& h = ps.header;
    const QString order = h.text("Wxjl_ID");
    const int state = orderState(db, order);
    // a second issue for the same order (two workstations, a repeated dispatch) is never booked
    if (db.scalar(QStringLiteral("select count(*) from StockChange where id = ? and zt = 17"), {order}).toInt() > 0)
        refuse(QStringLiteral("该维修单已经派工出库！"));
    // Only state 4 may be dispatched. This also stops an order in state 5 that has no kind 17 rows
    // for the check above to find.
    if (state != kEstimated) refuse(QStringLiteral("维修单[%1]不是已估价待派工的状态，不能派工出库！").arg(order));

    Posting p(db);
    const tp::DataPacket& packet = ps.call.packet("v_Spxx");
    std::vector<DocLine> lines = checkedLines(packet, p.goods);
    // a part is priced as a sale's line is
    requirePriceAndRate(lines, p.goods);
    // The movement rows are booked under the repair order's own number, which is how the check
    // above and undoDispatch find them again.
    p.id = order;
    ps.adopt(order);
    p.dateTime = normaliseDate(h.text("rq"));
    p.dwName = h.text("ghs_name");
    p.user = h.text("u_name");
    p.handler = h.text("ygmc");
    p.chain = h.text("Chain_ID");
    const QString headerWarehouse = h.text("ckmc");
    for (const DocLine& l : lines) {
        // l.row leads back to the packet row, because the warehouse is read from there. A line's
        // own warehouse wins over the header's, so one order can draw parts from several.
        QString w = Row(packet, l.row).text("ckmc");
        if (w.isEmpty()) w = headerWarehouse;
        p.issue(l, tp::MoveKind::RepairIssue, w, 0);
    }
    db.exec(QStringLiteral("update Wxjl set Wxjl_Khwxzt = ? where Wxjl_ID = ?"), {kDispatched, order});
}

// Reverses a dispatch from its own movement rows: each part returns to the warehouse it left at
// its recorded cost, its row is deleted, and the order goes back to state 4.
void undoDispatch(PostingScope& s)
{
    Database& db = s.db;
    const QString order = s.header.text("Wxjl_ID");
    s.adopt(order);
    if (orderState(db, order) != kDispatched) refuse(QStringLiteral("维修单[%1]不是已派工的状态，不能取消派工出库！").arg(order));

    struct Issued {
        qint64 autoId;
        QString pid, w, ch;
        double q;
        tp::Currency cb;
    };
    // The rows are collected first because the loop below deletes from the table being read.
    // Newest first undoes the issues in reverse order.
    std::vector<Issued> rows;
    {
        QSqlQuery q = db.exec(QStringLiteral("select Auto_ID, P_ID, W_Name, ch, sl, cb from StockChange where id = ? and zt = 17 "
                                             "order by Auto_ID desc"),
                              {order});
        // The sign of sl is turned: a row with sl -2 gives q 2, the quantity to put back.
        while (q.next())
            rows.push_back({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                            -q.value(4).toDouble(), moneyOf(q.value(5))});
    }
    GoodsCache goods(db);
    for (const Issued& r : rows) {
        const Goods* g = goods.find(r.pid);
        // Goods that are unknown or not kept in stock have nothing to return; only their movement
        // row goes.
        if (g && !g->nonStock) {
            if (!r.ch.isEmpty()) {
                // the unit goes back onto the lot it left; a unit received again meanwhile cannot
                if (inStockLot(db, r.ch)) refuse(QStringLiteral("串号[%1]已经在库存中，不能取消派工出库！").arg(r.ch));
                reviveSerialLot(db, r.ch, r.w, r.autoId);
                // Checks that the revived lot really stands in the warehouse of the issue before
                // the stock level is raised.
                if (!inStockLot(db, r.ch, r.w)) refuse(QStringLiteral("串号[%1]的入库记录已经不存在，不能取消派工出库！").arg(r.ch));
                stockIn(db, r.pid, r.w, r.q, r.cb);
            } else {
                const double after = stockIn(db, r.pid, r.w, r.q, r.cb);
                // The lots get the level before and after the return: with 3 in stock and 2 coming
                // back, after is 5 and the call passes 2, 3 and 5.
                refillQuantityLots(db, r.pid, r.w, r.q, after - r.q, after);
            }
        }
        // Deleted only after the lot is revived, which needs this row's number. Once the rows are
        // gone, the check in updateWxPj lets the order be dispatched again.
        db.exec(QStringLiteral("delete from StockChange where Auto_ID = ?"), {r.autoId});
    }
    db.exec(QStringLiteral("update Wxjl set Wxjl_Khwxzt = ? where Wxjl_ID = ?"), {kEstimated, order});
}

// The undo of a dispatch, under its posting key as a posting: sent again after a lost answer it is
// answered 0 and done once.
tp::Value deleteWxPj(Call& c)
{
    // The call brings plain parameters, while runPosting works from a header packet, so a one-row
    // header is built with the order number and the posting key.
    tp::DataPacket head;
    head.fields = {{QStringLiteral("Wxjl_ID"), tp::FieldType::String, 20}, {QStringLiteral("Client_Key"), tp::FieldType::String, 64}};
    head.appendRow({c.str("Wxjl_ID"), c.str("Client_Key")});
    return runPosting(c, head, undoDispatch, Answer::MessageOnly);
}

} // namespace

void registerRepairMethods(MethodRegistry& r)
{
    r.add("Update_Wxjldj", updateWxjldj, Tx::Write);
    r.add("Update_Wxxm", updateWxxm, Tx::Write);
    r.add("Update_WxPj", posting("v_Dj", updateWxPj), Tx::Write);
    r.add("Delete_WxPj", deleteWxPj, Tx::Write);
}

} // namespace srv
