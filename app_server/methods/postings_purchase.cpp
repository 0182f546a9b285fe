// Purchase postings: receipt, purchase return, price protection.
#include "postings_common.h"
#include "PostingFrame.h"
#include "money_common.h"
#include <QSet>
#include <QSqlQuery>

namespace srv {

using namespace ledger;

namespace {

// ---------------------------------------------------------------- receipt

void receipt(PostingScope& ps, bool& clashed)
{
    Database& db = ps.db;
    const Row& h = ps.header;
    Posting p(db);
    // its reads go with the goods' read below
    PartyHeader party(p, ps, QStringLiteral("RK"), Side::Supplier);
    std::vector<DocLine> lines = checkedLines(ps.call.packet("v1"), p.goods);
    requireDue(h, checkedAmounts(ps.call.packet("v1"), lines, p.goods));
    const QString w = h.text("ckmc");
    BulkBooking book(p);
    book.prepare(lines, w, false);
    // every serial number already on file, in one answer
    QStringList clash;
    for (const DocLine& l : lines)
        if (l.serial() && (book.inStock(l.ch) || book.onLoan(l.ch))) clash << l.ch;
    if (!clash.isEmpty()) {
        clashed = true;
        refuse(clash.join(u','), 1);
    }

    party.take();
    ps.retire({MoveKind::Receipt, MoveKind::PurchaseOrder});
    QHash<QString, tp::Currency> price; // each goods' last price on the receipt
    QStringList priced;
    for (const DocLine& l : lines) {
        book.receive(l, MoveKind::Receipt, w, l.dj, Arrival::New);
        if (!price.contains(l.pid)) priced << l.pid;
        price[l.pid] = l.dj;
    }
    book.flush();
    inBatches(db, QStringLiteral("with v(p, d) as (values %1) update PartBasic set Lately_PurchasePrice = v.d from v where PartBasic.P_ID = v.p"),
              QStringLiteral("(?, ?)"), 2, size_t(priced.size()),
              [&](size_t i, QVariantList& b) { b << priced[qsizetype(i)] << bindMoney(price.value(priced[qsizetype(i)])); });
    PartyHead s = headOf(p, h, Side::Supplier, HeadKind::Sheet, QStringLiteral("采购进货"));
    s.yfkJe = h.money("yfk");
    deductPrepayment(db, Side::Supplier, p.dwId, p.id, s.yfkJe, p.dateTime);
    insertHead(db, s);
    ownAllocation(p.db, s);
}

// The receipt form reads every status but −1 and 1 as posted: any other refusal answers −1.
tp::Value saveCgjh(Call& c)
{
    bool clashed = false;
    try {
        return runPosting(c, "v2", [&clashed](PostingScope& ps) { receipt(ps, clashed); });
    } catch (const Call::Refusal& r) {
        if (clashed) throw;
        refuse(r.message, -1);
    }
}

// ---------------------------------------------------------------- purchase return

void saveCgth(PostingScope& ps)
{
    Database& db = ps.db;
    const Row& h = ps.header;
    Posting p(db);
    std::vector<DocLine> lines = checkedLines(ps.call.packet("v1"), p.goods);
    requireDue(h, checkedAmounts(ps.call.packet("v1"), lines, p.goods));
    requireNoNegativeArrears(h);
    const QString thId = h.text("TH_ID");
    takePartyHeader(p, ps, QStringLiteral("CT"), Side::Supplier);
    ps.retire({MoveKind::PurchaseReturn});

    if (!thId.isEmpty()) {
        // against one receipt: only its goods, and no more than it brought in less what went back
        const bool receipt = db.scalar(QStringLiteral("select count(*) from PJ_RK where id = ? and Dj_zt = 1 and Provide_id = ?"),
                                       {thId, p.dwId}).toInt() > 0;
        if (!receipt) refuse(QStringLiteral("入库单[%1]不是该供货商的入库单！").arg(thId));
        QHash<QString, double> want;
        QStringList goods; // in line order
        for (const DocLine& l : lines) {
            if (!want.contains(l.pid)) goods << l.pid;
            want[l.pid] += l.sl;
        }
        QHash<QString, double> in, back;
        {
            QSqlQuery q = db.exec(QStringLiteral("select P_ID, sum(sl) from StockChange where id = ? and zt = 2 group by P_ID"), {thId});
            while (q.next()) in[q.value(0).toString()] = q.value(1).toDouble();
        }
        {
            QSqlQuery q = db.exec(QStringLiteral("select P_ID, sum(-sl) from StockChange where zt = 3 and id in "
                                                 "(select id from PJ_RK where TH_ID = ? and Dj_zt = 2) group by P_ID"),
                                  {thId});
            while (q.next()) back[q.value(0).toString()] = q.value(1).toDouble();
        }
        for (const QString& pid : std::as_const(goods)) {
            const Goods& g = p.goods.get(pid);
            const double got = in.value(pid);
            if (got <= kEps) refuse(QStringLiteral("商品[%1]不是入库单[%2]的商品！").arg(g.name, thId));
            if (want.value(pid) > got - back.value(pid) + kEps) refuse(QStringLiteral("商品[%1]的退货数量大于入库数量！").arg(g.name));
        }
    }

    const QString w = h.text("ckmc");
    BulkBooking book(p);
    book.prepare(lines, w, true);
    for (const DocLine& l : lines) book.issue(l, MoveKind::PurchaseReturn, w, 0);
    book.flush();
    PartyHead s = headOf(p, h, Side::Supplier, HeadKind::Return, QStringLiteral("采购退货"));
    s.thId = thId;
    insertHead(db, s);
    ownAllocation(p.db, s);
    if (!thId.isEmpty()) db.exec(QStringLiteral("update PJ_RK set TH_Zt = 1 where id = ? and Dj_zt = 1"), {thId});
}

// ---------------------------------------------------------------- price protection

void updateGhsJb(PostingScope& ps)
{
    Database& db = ps.db;
    const Row& h = ps.header;
    const tp::DataPacket& lp = ps.call.packet("v2");
    const QString sup = h.text("Ghs_id");
    const tp::Currency due = h.money("yfje"), paid = h.money("sfje");
    const bool money = h.integer("fkzt") == 1;
    const QString fkfs = h.text("fkfs");
    if (!partyExists(db, Side::Supplier, sup)) refuse(QStringLiteral("供货商[%1]不存在！").arg(sup));
    if (paid > due) refuse(QStringLiteral("实付金额不能大于应付金额！"));
    if (money && fkfs.isEmpty()) refuse(QStringLiteral("请选择付款方式！"));
    if (money && !settlementExists(db, fkfs)) refuse(QStringLiteral("付款方式[%1]不存在！").arg(fkfs));
    if (lp.rowCount() == 0) refuse(QStringLiteral("请选择要价保的商品！"));

    // Each unit: in stock and bought from this supplier, its lot named by Auto_ID, kind and serial
    // number. A kind-8 (transferred) or kind-16 (back from a loan, whose party is a customer) lot
    // qualifies only through a receipt row of this supplier for the unit. The purchase price is the
    // lot's own (the cost of a transferred lot), never the client's, and the amount due is the sum
    // of the differences to the adjusted prices.
    struct Unit {
        QString pid, ys, ch, bz;
        tp::Currency dj, dj1;
    };
    std::vector<Unit> units;
    tp::Currency sum;
    QSet<QString> seen;
    for (int r = 0; r < lp.rowCount(); ++r) {
        const Row l(lp, r);
        const QString ch = l.text("ch");
        std::optional<Lot> lot = movementRow(db, l.integer("Auto_ID"));
        bool ok = lot && !ch.isEmpty() && lot->ch == ch && lot->zt == l.integer("zt") && lot->tsl > 0 && tp::isInStockKind(lot->zt) &&
                  lot->pid == l.text("spid") && !seen.contains(ch);
        if (ok && (lot->zt == 8 || lot->zt == 16)) {
            ok = db.scalar(QStringLiteral("select count(*) from StockChange where ch = ? and P_ID = ? and zt = 2 and DW_ID = ?"),
                           {ch, lot->pid, sup}).toInt() > 0;
        } else if (ok) {
            ok = lot->dwId == sup;
        }
        if (!ok) refuse(QStringLiteral("串号[%1]不是从该供货商购进的在库商品，不能价保！").arg(ch));
        seen.insert(ch);
        Unit u{lot->pid, l.text("ys"), ch, l.text("bz"), lot->zt == 8 ? lot->cb : lot->dj, l.money("dj1")};
        sum += u.dj - u.dj1;
        units.push_back(u);
    }
    if (due != sum) refuse(QStringLiteral("应付金额[%1]与商品的进价差额[%2]不符，请重新选择商品！").arg(due.toString(2), sum.toString(2)));

    const QString id = ps.number(QStringLiteral("JB"));
    const QString t = clock::now();
    for (const Unit& u : units) {
        db.exec(QStringLiteral("insert into ghsjb (djid, rq, dw_id, dw_name, ygmc, yfje, sfje, fkfs, bz, u_name, zfzt, p_id, ys, ch, dj, dj1, spbz) "
                               "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {id, t, sup, h.text("Ghs_Name"), h.text("ygmc"), bindMoney(due), bindMoney(paid), fkfs, h.text("bz"),
                 h.text("U_Name"), money ? 1 : 2, u.pid, u.ys, u.ch, bindMoney(u.dj), bindMoney(u.dj1), u.bz});
    }
    PartyHead s;
    s.side = Side::Supplier;
    s.id = id;
    s.djZt = HeadKind::Payment;
    s.dateTime = t;
    s.partyId = sup;
    s.partyName = h.text("Ghs_Name");
    s.handler = h.text("ygmc");
    s.bz = h.text("bz");
    s.user = h.text("U_Name");
    s.chain = mm::branchIdOf(db, s.user); // the packet carries no branch: the operator's
    s.sm = QStringLiteral("供货商价保");
    if (money) {
        // the supplier pays the difference: money into the account, no balance change
        s.settlement = fkfs;
        s.paid = -paid;
    } else {
        // credited to the shop's prepayment with the supplier
        s.paidJe = paid;
    }
    insertHead(db, s);
}

} // namespace

void registerPurchasePostings(MethodRegistry& r)
{
    r.add("Save_cgjh", saveCgjh, Tx::Write);
    r.add("Save_cgth", posting("v2", saveCgth), Tx::Write);
    r.add("Update_GhsJb", posting("v1", updateGhsJb, Answer::MessageOnly), Tx::Write);
}

} // namespace srv
