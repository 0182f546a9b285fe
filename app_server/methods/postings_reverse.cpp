// Reverse posting and deletion of posted sales, sales returns, purchase receipts and purchase
// returns: every effect is undone and the document comes back as a temporary document under its
// own number (open after a reverse posting, a closed record after a deletion).
#include "PostingFrame.h"
#include <QSet>
#include <QSqlQuery>
#include <cmath>

namespace srv {

using namespace ledger;

namespace {

struct Line {
    qint64 autoId = 0;
    int zt = 0;
    QString pid, ch, ys, pz, bz, w, unit, barcode;
    tp::Currency dj, cb;
    // sl keeps its stored sign. tsl is what is left of it: the stock remaining of an incoming row
    // or, on a sale, the quantity that can still be returned.
    double dzl = 1, sl = 0, tsl = 0, kcSl = 0;
    QVariant preCb;
};

struct Head {
    QString party, partyName, w, date, handler, settlement, bz, sm, thId;
    tp::Currency due;
    bool returned = false; // th_zt / TH_Zt
};

// Loads the document's stock rows oldest first. reverse() relies on that order to undo them
// backwards, and on this copy to write the temporary document once the rows are deleted.
std::vector<Line> linesOf(Database& db, const QString& id)
{
    QSqlQuery q = db.exec(QStringLiteral("select Auto_ID, zt, P_ID, ch, ys, pz, bz, W_Name, T_P_Unit, T_P_Tm, dj, cb, dzl, sl, T_SL, KC_sl, Pre_CB "
                                         "from StockChange where id = ? order by Auto_ID"),
                          {id});
    std::vector<Line> out;
    while (q.next()) {
        Line l;
        l.autoId = q.value(0).toLongLong();
        l.zt = q.value(1).toInt();
        l.pid = q.value(2).toString();
        l.ch = q.value(3).toString();
        l.ys = q.value(4).toString();
        l.pz = q.value(5).toString();
        l.bz = q.value(6).toString();
        l.w = q.value(7).toString();
        l.unit = q.value(8).toString();
        l.barcode = q.value(9).toString();
        l.dj = moneyOf(q.value(10));
        l.cb = moneyOf(q.value(11));
        l.dzl = q.value(12).toDouble();
        l.sl = q.value(13).toDouble();
        l.tsl = q.value(14).toDouble();
        l.kcSl = q.value(15).toDouble();
        l.preCb = q.value(16); // null on rows written before it was kept
        out.push_back(l);
    }
    return out;
}

// The checks on the document's later history come first; then stock, returnability, prices and
// money are undone, and the temporary document is written from the copies in head and lines.
// deletion changes just the SaveZT mark, the remark and the log entry.
tp::Value reverse(Call& c, Side side, bool deletion)
{
    const bool sales = side == Side::Customer;
    Database& db = c.db();
    const Row r = headerRow(c.packet("v1"));
    const QString id = r.text("id");
    const int djZt = int(r.integer("Dj_zt"));
    const bool sheet = djZt == int(HeadKind::Sheet), returnSheet = djZt == int(HeadKind::Return);
    const QString user = r.text("u_name"), reason = r.text("bz");
    const QString table = sales ? QStringLiteral("PJ_CK") : QStringLiteral("PJ_RK");
    const QString alloc = sales ? QStringLiteral("KhFk") : QStringLiteral("GhsFk");

    // the head as the query list showed it
    Head head;
    {
        QSqlQuery q = db.exec(sales ? QStringLiteral("select C_id, C_Name, W_Name, Date_Time, Personnel_Name, Settlement, bz, sm, TH_ID, YS_je, th_zt "
                                                     "from PJ_CK where id = ? and Dj_zt = ?")
                                    : QStringLiteral("select Provide_id, Provide_Name, W_Name, Date_Time, Personnel_Name, Settlement, bz, sm, TH_ID, "
                                                     "YF_je, TH_Zt from PJ_RK where id = ? and Dj_zt = ?"),
                              {id, djZt});
        // The kind comes from the client and is part of the condition, so a document whose kind no
        // longer matches is not found. Kinds other than sheet and return, such as payments, are
        // refused even when found.
        if (!q.next() || (!sheet && !returnSheet)) refuse(QStringLiteral("单据已经变化，请重新查询！"));
        head.party = q.value(0).toString();
        head.partyName = q.value(1).toString();
        head.w = q.value(2).toString();
        head.date = q.value(3).toString();
        head.handler = q.value(4).toString();
        head.settlement = q.value(5).toString();
        head.bz = q.value(6).toString();
        head.sm = q.value(7).toString();
        head.thId = q.value(8).toString();
        head.due = moneyOf(q.value(9));
        head.returned = q.value(10).toInt() != 0;
    }
    if (head.w != r.text("W_Name") || head.due != r.money("YF_je")) refuse(QStringLiteral("单据已经变化，请重新查询！"));
    if (sales && (id.startsWith(QLatin1String("HH")) || id.startsWith(QLatin1String("LS")) || head.sm == QStringLiteral("借货转销售")))
        refuse(QStringLiteral("该单据不能反结账（删除），请用退货处理！"));

    const std::vector<Line> lines = linesOf(db, id);
    // Each side has one kind that took stock out and one that brought it in: for sales the sale
    // and the sales return, for purchases the purchase return and the receipt.
    const int outKind = tp::zt(sales ? MoveKind::Sale : MoveKind::PurchaseReturn);
    const int inKind = tp::zt(sales ? MoveKind::SalesReturn : MoveKind::Receipt);
    if (sheet && head.returned) refuse(QStringLiteral("该单据已经做过退货，不能反结账！"));
    // The head's flag alone does not settle this: a return that names no sale still lowers T_SL on
    // the sale's rows. 5 sold with T_SL 3 means 2 came back.
    if (sales && sheet)
        for (const Line& l : lines)
            if (l.zt == tp::zt(MoveKind::Sale) && l.tsl + kEps < l.sl) refuse(QStringLiteral("该单据已经做过退货，不能反结账！"));
    for (const Line& l : lines) {
        // An incoming row must be untouched: 10 received with T_SL 7 means 3 have moved on. Serial
        // goods are also blocked by a later row of the same number, whatever its kind.
        const bool lotUsed = l.zt == inKind && l.tsl + kEps < std::fabs(l.sl);
        const bool laterRow = !l.ch.isEmpty() &&
            db.scalar(QStringLiteral("select count(*) from StockChange where ch = ? and Auto_ID > ?"), {l.ch, l.autoId}).toInt() > 0;
        if (lotUsed || laterRow) refuse(QStringLiteral("该单据的商品已经发生后续业务，不能反结账！"));
    }
    // Two cases block: money from another document was allocated to this one, or this one's money
    // went to another. Its own allocation, with both ids equal, passes and is deleted below; a
    // prepayment deduction passes because step 3 hands it back.
    const bool paidLater = db.scalar(QStringLiteral("select count(*) from %1 where (FkTo_ID = ? and Fk_ID <> ? and Settlement <> ?) "
                                                    "or (Fk_ID = ? and FkTo_ID <> ?)")
                                         .arg(alloc),
                                     {id, id, QStringLiteral("预付款扣除"), id, id})
                               .toInt() > 0;
    if (paidLater) refuse(QStringLiteral("该单据已有收付款记录，不能反结账！"));
    if (!sales &&
        db.scalar(QStringLiteral("select count(*) from ghsjb where ch <> '' and ch in (select ch from StockChange where id = ? and ch <> '')"), {id})
                .toInt() > 0)
        refuse(QStringLiteral("该单据的商品已做过价保，不能反结账！"));

    // 1. stock, newest row first
    GoodsCache goods(db);
    const bool allowNegative = negativeStockAllowed(db);
    // Each undo works on the stock as its row left it, so when the same goods appear on several
    // lines the last change has to go first.
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        const Line& l = *it;
        const Goods& g = goods.get(l.pid);
        const double q = std::fabs(l.sl);
        // The stored sign turns the count the right way: a row of 3 takes 3 off the sold quantity,
        // a row of -2 adds 2.
        if (sales && !g.nonStock) addSold(db, l.pid, l.w, -l.sl);
        // Goods without stock keep their row here; the delete by document id after step 2 removes
        // it.
        if (g.nonStock) continue;
        if (l.zt == outKind) {
            // The level is read before stockIn because refilling the lots needs the quantity on
            // both sides of the change. The goods come back at the cost stored in the row.
            const double before = stockLevel(db, l.pid, l.w).qty;
            const double after = stockIn(db, l.pid, l.w, q, l.cb);
            if (!l.ch.isEmpty()) reviveSerialLot(db, l.ch, l.w, l.autoId);
            else refillQuantityLots(db, l.pid, l.w, q, before, after);
        } else if (l.zt == inKind) {
            const ReceiptTrace trace{l.autoId, l.kcSl, l.preCb};
            stockUndoIn(db, g, l.w, q, l.cb, ShortStock::Refuse, allowNegative, &trace);
        }
        // the row goes now, so the next line of the same goods sees this one's stock
        db.exec(QStringLiteral("delete from StockChange where Auto_ID = ?"), {l.autoId});
    }
    // 2. returnability given back by an undone sales return
    if (sales && returnSheet) {
        for (const Line& l : lines) {
            if (l.zt != tp::zt(MoveKind::SalesReturn)) continue;
            if (!l.ch.isEmpty()) {
                // A serial number sold to this party and then returned has T_SL 0 on its sale row.
                // The latest such row before the return is made returnable again; if none is
                // found, nothing changes.
                const QVariant sale = db.scalar(QStringLiteral("select Auto_ID from StockChange where ch = ? and zt = 4 and T_SL = 0 and DW_ID = ? "
                                                               "and Auto_ID < ? order by Auto_ID desc limit 1"),
                                                {l.ch, head.party, l.autoId});
                if (sale.isValid()) db.exec(QStringLiteral("update StockChange set T_SL = sl where Auto_ID = ?"), {sale});
                continue;
            }
            QString cond = QStringLiteral("zt = 4 and ch = '' and P_ID = ? and DW_ID = ? and T_SL < sl and Auto_ID < ?");
            QVariantList b{l.pid, head.party, l.autoId};
            if (!head.thId.isEmpty()) {
                cond += QStringLiteral(" and id = ?");
                b << head.thId;
            }
            QSqlQuery q = db.exec(QStringLiteral("select Auto_ID, sl, T_SL from StockChange where %1 order by Auto_ID desc").arg(cond), b);
            std::vector<std::pair<qint64, double>> upd;
            // The returned quantity is spread over the party's earlier sales, newest first, each
            // filled no higher than its sl. Giving back 5: a sale of 4 with T_SL 1 has room for 3
            // and goes to 4; the next, of 10 with T_SL 6, takes the other 2 and goes to 8.
            double left = std::fabs(l.sl);
            while (left > kEps && q.next()) {
                const double room = q.value(1).toDouble() - q.value(2).toDouble();
                const double add = std::min(room, left);
                upd.emplace_back(q.value(0).toLongLong(), q.value(2).toDouble() + add);
                left -= add;
            }
            q.finish();
            for (const auto& [aid, v] : upd) db.exec(QStringLiteral("update StockChange set T_SL = ? where Auto_ID = ?"), {v, aid});
        }
    }
    db.exec(QStringLiteral("delete from StockChange where id = ?"), {id});
    if (!head.thId.isEmpty()) {
        const QString flag = sales ? QStringLiteral("th_zt") : QStringLiteral("TH_Zt");
        // The returned document's flag is cleared once no other return refers to it. This
        // document's head is still in the table at this point, hence the x.id <> ? that leaves it
        // out of the search.
        db.exec(QStringLiteral("update %1 set %2 = 0 where id = ? and not exists (select 1 from %1 x where x.TH_ID = ? and x.id <> ?)")
                    .arg(table, flag),
                {head.thId, head.thId, id});
    }
    if (!sales) {
        // the last purchase price falls back to the latest remaining receipt
        QSet<QString> pids;
        for (const Line& l : lines) pids.insert(l.pid);
        for (const QString& pid : pids) {
            // The document's own rows are already deleted, so the search cannot find them. Goods
            // with no receipt left keep the price they have.
            const QVariant dj = db.scalar(QStringLiteral("select dj from StockChange where P_ID = ? and zt = 2 order by Auto_ID desc limit 1"), {pid});
            if (dj.isValid()) db.exec(QStringLiteral("update PartBasic set Lately_PurchasePrice = ? where P_ID = ?"), {bindMoney(moneyOf(dj)), pid});
        }
    }

    // 3. money: the prepayment it drew goes back to its credit heads
    {
        // Has to run before the allocations are deleted, since those rows say which credit head
        // gave how much. deletePayment accepts a prepayment again once its yfk_je is back to zero.
        QSqlQuery q = db.exec(QStringLiteral("select Fk_ID, Fk_je from %1 where FkTo_ID = ? and Fk_ID <> ? and Settlement = ?").arg(alloc),
                              {id, id, QStringLiteral("预付款扣除")});
        std::vector<std::pair<QString, tp::Currency>> back;
        while (q.next()) back.emplace_back(q.value(0).toString(), moneyOf(q.value(1)));
        q.finish();
        for (const auto& [credit, je] : back)
            db.exec(QStringLiteral("update %1 set yfk_je = yfk_je + ? where id = ?").arg(table), {bindMoney(je), credit});
    }
    db.exec(QStringLiteral("delete from %1 where FkTo_ID = ? or Fk_ID = ?").arg(alloc), {id, id});
    db.exec(QStringLiteral("delete from %1 where id = ?").arg(table), {id});

    // 4. back as a temporary document under the same number
    const MoveKind tempKind = sales ? (sheet ? MoveKind::Sale : MoveKind::SalesReturn) : (sheet ? MoveKind::Receipt : MoveKind::PurchaseReturn);
    const QString made = clock::now();
    const QString remark = deletion ? QStringLiteral("已删除：") + reason : head.bz;
    // Header values repeat on each row. Quantities are written positive, so a return row of -2
    // becomes 2, and the document a return was made against is kept in DD_ID.
    for (const Line& l : lines) {
        db.exec(QStringLiteral("insert into TempSheet (id, zt, SaveZT, Provide_id, Provide_Name, W_Name, W_Name1, Date_Time, Personnel_Name, "
                               "Settlement, U_Name, Chain_ID, JhRQ, Temp_DateTime, yfje, dj_bz, InvoiceNO, P_ID, dj, sl, dzl, bz, ch, ys, pz, "
                               "T_P_Unit, T_P_Tm, Useful_Life, DD_ID) values (?, ?, ?, ?, ?, ?, '', ?, ?, ?, ?, '', '', ?, 0, ?, '', ?, ?, ?, ?, "
                               "?, ?, ?, ?, ?, ?, '', ?)"),
                {id, tp::zt(tempKind), deletion ? 1 : 0, head.party, head.partyName, head.w, head.date, head.handler, head.settlement, user,
                 made, remark, l.pid, bindMoney(l.dj), std::fabs(l.sl), l.dzl, l.bz, l.ch, l.ys, l.pz, l.unit, l.barcode, head.thId});
    }
    if (deletion) useLog(db, user, QStringLiteral("删除单据:[%1];原因:%2").arg(id, reason));
    c.setMessage(QString());
    return qint32(0);
}

tp::Value updateFjzCkd(Call& c) { return reverse(c, Side::Customer, false); }
tp::Value updateDeleteCkd(Call& c) { return reverse(c, Side::Customer, true); }
tp::Value updateFjzRkd(Call& c) { return reverse(c, Side::Supplier, false); }
tp::Value updateDeleteRkd(Call& c) { return reverse(c, Side::Supplier, true); }

} // namespace

void registerReversePostings(MethodRegistry& r)
{
    // Tx::Write puts the many statements of reverse() in one transaction: stockUndoIn can still
    // refuse for short stock after earlier rows have been undone, and the document must then stay
    // posted as it was.
    r.add("Update_Fjz_Ckd", updateFjzCkd, Tx::Write);
    r.add("Update_Delete_Ckd", updateDeleteCkd, Tx::Write);
    r.add("Update_Fjz_Rkd", updateFjzRkd, Tx::Write);
    r.add("Update_Delete_Rkd", updateDeleteRkd, Tx::Write);
}

} // namespace srv
