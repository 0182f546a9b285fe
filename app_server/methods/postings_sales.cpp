// Sales postings: wholesale sale, sales return, exchange, goods loan, loan return, loan-to-sale.
#include "postings_common.h"
#include <QSqlQuery>
#include <cmath>

namespace srv {

using namespace ledger;

namespace {

// A returned line: takes back what the customer bought (the unit's returnable sale row, or the
// quantity of the customer's sale rows of the goods, newest first) and books it into `w` at the
// cost of those sale rows. `thId` restricts the match to one sale (or exchange), and more than that
// sale left returnable is refused; without it, a quantity beyond the customer's earlier sales comes
// back at the goods' current average cost in `w`.
void returnLine(Posting& p, const DocLine& l, const QString& w, const QString& thId, const QString& ztsm)
{
    const Goods& g = p.goods.get(l.pid);
    const QString party = p.dwId;
    QString cond = QStringLiteral("zt = 4 and DW_ID = ?");
    QVariantList binds{party};
    if (!thId.isEmpty()) {
        cond += QStringLiteral(" and id = ?");
        binds << thId;
    }
    tp::Currency cost;
    if (l.serial()) {
        QVariantList b = binds;
        b.prepend(l.ch);
        QSqlQuery q = p.db.exec(QStringLiteral("select Auto_ID, cb, P_ID from StockChange where ch = ? and %1 and T_SL > 0 "
                                               "order by Auto_ID desc limit 1")
                                    .arg(cond),
                                b);
        if (!q.next()) {
            q.finish();
            const bool sold = p.db.scalar(QStringLiteral("select count(*) from StockChange where ch = ? and %1").arg(cond), b).toInt() > 0;
            if (sold) refuse(QStringLiteral("串号[%1]已经退货，不能重复退货！").arg(l.ch));
            if (!thId.isEmpty()) refuse(QStringLiteral("串号[%1]不是销售单[%2]的商品，不能退货！").arg(l.ch, thId));
            refuse(QStringLiteral("串号[%1]不是该客户购买的商品，不能退货！").arg(l.ch));
        }
        const qint64 sale = q.value(0).toLongLong();
        cost = moneyOf(q.value(1));
        if (q.value(2).toString() != l.pid) refuse(QStringLiteral("串号[%1]不是商品[%2]，不能退货！").arg(l.ch, g.name));
        q.finish();
        QSqlQuery u = p.db.exec(QStringLiteral("update StockChange set T_SL = 0 where Auto_ID = ? and T_SL > 0"), {sale});
        if (u.numRowsAffected() != 1) refuse(QStringLiteral("串号[%1]已经退货，不能重复退货！").arg(l.ch));
    } else {
        QVariantList b = binds;
        b.prepend(l.pid);
        QSqlQuery q = p.db.exec(QStringLiteral("select Auto_ID, T_SL, cb from StockChange where P_ID = ? and ch = '' and %1 "
                                               "and T_SL > 0 order by Auto_ID desc")
                                    .arg(cond),
                                b);
        struct Take { qint64 id; double left; };
        std::vector<Take> takes;
        double need = l.sl, costSum = 0;
        while (need > kEps && q.next()) {
            const double t = q.value(1).toDouble();
            const double take = std::min(t, need);
            takes.push_back({q.value(0).toLongLong(), t - take});
            costSum += take * q.value(2).toDouble();
            need -= take;
        }
        q.finish();
        if (need > kEps) {
            if (!thId.isEmpty()) refuse(QStringLiteral("商品[%1]的退货数量大于销售数量！").arg(g.name));
            const StockLevel s = stockLevel(p.db, l.pid, w);
            costSum += need * (s.exists ? s.cost : g.lastPurchasePrice).toDouble();
        }
        for (const Take& t : takes) p.db.exec(QStringLiteral("update StockChange set T_SL = ? where Auto_ID = ?"), {t.left, t.id});
        cost = tp::Currency::fromDouble(costSum / l.sl);
    }
    p.receive(l, 5, ztsm, w, cost, false);
}

// ---------------------------------------------------------------- wholesale sale

void savePfXs(PostingScope& ps)
{
    Database& db = ps.db;
    const Row& h = ps.header;
    Posting p(db);
    std::vector<DocLine> lines = checkedLines(ps.call.packet("v1"), p.goods);
    takePartyHeader(p, ps, QStringLiteral("CK"), Side::Customer);
    ps.retire({4, 44});

    const QString w = h.text("ckmc");
    std::vector<double> tsl;
    for (const DocLine& l : lines) tsl.push_back(l.sl);
    p.issueAll(lines, 4, QStringLiteral("商品销售"), w, tsl);

    PartyHead s = headOf(p, h, Side::Customer, 1, QStringLiteral("销售出库"), 1);
    s.yfkJe = h.money("yfk");
    s.hkDate = h.text("HK_Date_Time");
    deductPrepayment(db, Side::Customer, p.dwId, p.id, s.yfkJe, p.dateTime);
    insertHead(db, s);
    ownAllocation(p.db, s, 1);
}

// ---------------------------------------------------------------- sales return

void saveXsTh(PostingScope& ps)
{
    Database& db = ps.db;
    const Row& h = ps.header;
    Posting p(db);
    std::vector<DocLine> lines = checkedLines(ps.call.packet("v1"), p.goods);
    const QString oldId = h.text("old_id");
    QString thId = h.text("TH_ID");
    // a temporary return reopened from the register keeps the sale it is against in DD_ID
    if (thId.isEmpty() && !oldId.isEmpty()) thId = tempDdId(db, oldId, 5);
    takePartyHeader(p, ps, QStringLiteral("XT"), Side::Customer);
    ps.retire({5});

    const QString w = h.text("ckmc");
    for (const DocLine& l : lines) returnLine(p, l, w, thId, QStringLiteral("销售退货"));

    PartyHead s = headOf(p, h, Side::Customer, 2, QStringLiteral("销售退货"), -1);
    s.thId = thId;
    insertHead(db, s);
    ownAllocation(p.db, s, 2);
    if (!thId.isEmpty()) db.exec(QStringLiteral("update PJ_CK set th_zt = 1 where id = ? and Dj_zt = 1"), {thId});
}

// ---------------------------------------------------------------- exchange

void updateXshh(PostingScope& ps)
{
    Database& db = ps.db;
    const Row& h = ps.header;
    Posting p(db);
    std::vector<DocLine> back = readLines(ps.call.packet("v2"));
    std::vector<DocLine> out = readLines(ps.call.packet("v3"));
    requirePositive(back, p.goods);
    requirePositive(out, p.goods);
    requireDistinctSerials(back);
    requireDistinctSerials(out);
    takePartyHeader(p, ps, QStringLiteral("HH"), Side::Customer);

    // taken back first, so a unit returned and issued again from the same warehouse works
    const QString wBack = h.text("ckmc_t"), wOut = h.text("ckmc_s");
    for (const DocLine& l : back) returnLine(p, l, wBack, QString(), QStringLiteral("换货退回"));
    for (const DocLine& l : out) p.issue(l, 4, QStringLiteral("换货换出"), wOut, l.sl);

    PartyHead s = headOf(p, h, Side::Customer, 1, QStringLiteral("销售换货"), 1);
    insertHead(db, s);
    ownAllocation(p.db, s, 1);
}

// ---------------------------------------------------------------- loans

void updateKhjh(PostingScope& ps)
{
    Database& db = ps.db;
    const Row& h = ps.header;
    Posting p(db);
    std::vector<DocLine> lines = checkedLines(ps.call.packet("v1"), p.goods);
    takePartyHeader(p, ps, QStringLiteral("JH"), Side::Customer);
    p.settlement.clear();
    p.invoiceNo = h.text("bz");

    const QString w = h.text("ckmc");
    for (const DocLine& l : lines) p.issue(l, 15, QStringLiteral("客户借货"), w, l.sl);
}

// The customer's open loan line a return or loan-to-sale line names in `bh`; its T_SL is lowered by
// the line's quantity (conditionally, so two postings cannot end the same loan twice).
Lot endLoan(Posting& p, const DocLine& l, bool sale)
{
    const Goods& g = p.goods.get(l.pid);
    std::optional<Lot> loan = movementRow(p.db, l.bh);
    if (!loan || loan->zt != 15 || loan->dwId != p.dwId || loan->pid != l.pid || loan->ch != l.ch || loan->tsl <= kEps)
        refuse(QStringLiteral("借货记录[%1]不是该客户未还的借货（商品[%2]%3）！")
                   .arg(l.bh)
                   .arg(g.name, l.ch.isEmpty() ? QString() : QStringLiteral("，串号[%1]").arg(l.ch)));
    const QString tooMuch = sale ? QStringLiteral("商品[%1]的销售数量大于借出数量！") : QStringLiteral("商品[%1]的还货数量大于借出数量！");
    if (l.sl > loan->tsl + kEps) refuse(tooMuch.arg(g.name));
    QSqlQuery u = p.db.exec(QStringLiteral("update StockChange set T_SL = T_SL - ? where Auto_ID = ? and T_SL + 0.000000001 >= ?"),
                            {l.sl, l.bh, l.sl});
    if (u.numRowsAffected() != 1) refuse(tooMuch.arg(g.name));
    return *loan;
}

void updateKhhh(PostingScope& ps)
{
    Database& db = ps.db;
    const Row& h = ps.header;
    Posting p(db);
    std::vector<DocLine> lines = checkedLines(ps.call.packet("v1"), p.goods);
    takePartyHeader(p, ps, QStringLiteral("HR"), Side::Customer);
    p.settlement.clear();
    p.invoiceNo = h.text("bz");

    for (DocLine l : lines) {
        const Lot loan = endLoan(p, l, false);
        // back into the warehouse it was lent from, at the loan's price and cost
        l.dj = loan.dj;
        p.receive(l, 16, QStringLiteral("客户还货"), loan.wName, loan.cb, false);
    }
}

void saveJzXs(PostingScope& ps)
{
    Database& db = ps.db;
    const Row& h = ps.header;
    Posting p(db);
    std::vector<DocLine> lines = checkedLines(ps.call.packet("v1"), p.goods);
    takePartyHeader(p, ps, QStringLiteral("CK"), Side::Customer);

    for (const DocLine& l : lines) {
        const Lot loan = endLoan(p, l, true);
        const Goods& g = p.goods.get(l.pid);
        // the goods left the warehouse with the loan: a sale row without stock effect
        Movement m = p.rowFor(l, 4, tp::loanToSaleText(), loan.wName);
        m.sl = l.sl;
        m.tsl = l.sl;
        m.cb = loan.cb;
        m.kcSl = g.nonStock ? 0 : stockLevel(db, l.pid, loan.wName).qty;
        p.write(m, g);
    }

    PartyHead s = headOf(p, h, Side::Customer, 1, QStringLiteral("借货转销售"), 1);
    insertHead(db, s);
    ownAllocation(p.db, s, 1);
}

} // namespace

void registerSalesPostings(MethodRegistry& r)
{
    r.add("Save_PfXs", posting("v2", savePfXs), Tx::Write);
    r.add("Save_XsTh", posting("v2", saveXsTh), Tx::Write);
    r.add("Update_Xshh", posting("v1", updateXshh), Tx::Write);
    r.add("Update_Khjh", posting("v2", updateKhjh), Tx::Write);
    r.add("Update_Khhh", posting("v2", updateKhhh), Tx::Write);
    r.add("Save_JzXs", posting("v2", saveJzXs), Tx::Write);
}

} // namespace srv
