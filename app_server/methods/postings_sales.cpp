// Sales postings: wholesale sale, sales return, exchange, goods loan, loan return, loan-to-sale.
#include "postings_common.h"
#include "PostingFrame.h"
#include <QSet>
#include <QSqlQuery>
#include <cmath>

namespace srv {

using namespace ledger;

namespace {

// Returned lines: each takes back what the customer bought (the unit's returnable sale row, or the
// quantity of the customer's sale rows of the goods, newest first) and is booked into its warehouse
// at the cost of those sale rows. `thId` restricts the match to one sale (or exchange), and more
// than that sale left returnable is refused; without it, a quantity beyond the customer's earlier
// sales comes back at the goods' current average cost in the warehouse. The sale rows of all the
// lines are read at once and matched line by line in memory.
class Returns {
public:
    Returns(Posting& p, BulkBooking& book, const std::vector<DocLine>& lines, const QString& thId) : m_p(p), m_book(book), m_thId(thId)
    {
        m_cond = QStringLiteral("zt + 0 = 4 and DW_ID = ?");
        m_binds = {p.dwId};
        if (!thId.isEmpty()) {
            m_cond += QStringLiteral(" and id = ?");
            m_binds << thId;
        }
        QVariantList units, goods;
        QSet<QString> seen;
        for (const DocLine& l : lines) {
            if (l.serial()) units << l.ch;
            else if (!seen.contains(l.pid)) {
                seen.insert(l.pid);
                goods << l.pid;
            }
        }
        read(QStringLiteral("ch"), units, QString());
        // the goods through the open quantity rows' index (its condition word for word)
        read(QStringLiteral("P_ID"), goods, QStringLiteral(" and ") + QLatin1String(openQuantityRows()));
    }

    void line(const DocLine& l, const QString& w, const QString& ztsm)
    {
        const Goods& g = m_p.goods.get(l.pid);
        tp::Currency cost;
        if (l.serial()) {
            SaleRow* sale = nullptr;
            for (SaleRow& r : m_byUnit[l.ch])
                if (r.left > 0) {
                    sale = &r;
                    break;
                }
            if (!sale) {
                QVariantList b = m_binds;
                b.prepend(l.ch);
                const bool sold = m_p.db.scalar(QStringLiteral("select count(*) from StockChange where ch = ? and %1").arg(m_cond), b).toInt() > 0;
                if (sold) refuse(QStringLiteral("串号[%1]已经退货，不能重复退货！").arg(l.ch));
                if (!m_thId.isEmpty()) refuse(QStringLiteral("串号[%1]不是销售单[%2]的商品，不能退货！").arg(l.ch, m_thId));
                refuse(QStringLiteral("串号[%1]不是该客户购买的商品，不能退货！").arg(l.ch));
            }
            cost = moneyOf(sale->cb);
            if (sale->pid != l.pid) refuse(QStringLiteral("串号[%1]不是商品[%2]，不能退货！").arg(l.ch, g.name));
            sale->left = 0;
            m_book.take(sale->autoId, QStringLiteral("串号[%1]已经退货，不能重复退货！").arg(l.ch));
        } else {
            double need = l.sl, costSum = 0;
            for (SaleRow& r : m_byGoods[l.pid]) {
                if (!(need > kEps)) break;
                if (!(r.left > 0)) continue;
                const double take = std::min(r.left, need);
                r.left -= take;
                costSum += take * r.cb.toDouble();
                need -= take;
                m_book.setTsl(r.autoId, r.left);
            }
            if (need > kEps) {
                if (!m_thId.isEmpty()) refuse(QStringLiteral("商品[%1]的退货数量大于销售数量！").arg(g.name));
                const StockLevel s = m_book.level(l.pid, w);
                costSum += need * (s.exists ? s.cost : g.lastPurchasePrice).toDouble();
            }
            cost = tp::Currency::fromDouble(costSum / l.sl);
        }
        m_book.receive(l, {MoveKind::SalesReturn, ztsm}, w, cost, Arrival::Back);
    }

private:
    struct SaleRow {
        qint64 autoId = 0;
        QString pid;
        QVariant cb;
        double left = 0;
    };
    // The returnable sale rows of these units or goods, each one's newest first.
    void read(const QString& column, const QVariantList& keys, const QString& more)
    {
        const bool units = column == QLatin1String("ch");
        for (qsizetype from = 0; from < keys.size(); from += 2048) {
            QVariantList binds = m_binds;
            const QString in = inList(keys.mid(from, 2048), binds);
            // zt + 0: the units by their serial numbers and the goods by their open rows, not every
            // sale of the customer
            QSqlQuery q = m_p.db.exec(QStringLiteral("select Auto_ID, ch, P_ID, T_SL, cb from StockChange where %1 and T_SL > 0 and %2 in (%3)%4 "
                                                     "order by Auto_ID desc")
                                          .arg(m_cond, column, in, more),
                                      binds);
            while (q.next()) {
                SaleRow r;
                r.autoId = q.value(0).toLongLong();
                r.pid = q.value(2).toString();
                r.left = q.value(3).toDouble();
                r.cb = q.value(4);
                (units ? m_byUnit[q.value(1).toString()] : m_byGoods[r.pid]).push_back(std::move(r));
            }
        }
    }

    Posting& m_p;
    BulkBooking& m_book;
    QString m_thId, m_cond;
    QVariantList m_binds;
    QHash<QString, std::vector<SaleRow>> m_byUnit, m_byGoods;
};

// ---------------------------------------------------------------- wholesale sale

void savePfXs(PostingScope& ps)
{
    Database& db = ps.db;
    const Row& h = ps.header;
    Posting p(db);
    // every read the sale needs goes with the key's check, in one round trip
    PartyHeader party(p, ps, QStringLiteral("CK"), Side::Customer);
    std::vector<DocLine> lines = readLines(ps.call.packet("v1"));
    const QString w = h.text("ckmc");
    BulkBooking book(p);
    // the warehouse's stock is this sale's from its reads to its commit; the other warehouses'
    // sales go on meanwhile
    db.lockLater(QStringLiteral("stock:") + w);
    book.ask(lines, w, true);
    if (ps.resent()) return;
    checkLines(lines, p.goods);
    requireDue(h, checkedAmounts(ps.call.packet("v1"), lines, p.goods));
    party.take();
    ps.retire({MoveKind::Sale, MoveKind::SalesOrder});

    // the changes go together, their answers read before the commit
    for (const DocLine& l : lines) book.issue(l, MoveKind::Sale, w, l.sl);
    book.send();

    PartyHead s = headOf(p, h, Side::Customer, HeadKind::Sheet, QStringLiteral("销售出库"));
    s.yfkJe = h.money("yfk");
    s.hkDate = h.text("HK_Date_Time");
    deductPrepayment(db, Side::Customer, p.dwId, p.id, s.yfkJe, p.dateTime);
    insertHead(db, s);
    ownAllocation(p.db, s);
}

// ---------------------------------------------------------------- sales return

void saveXsTh(PostingScope& ps)
{
    Database& db = ps.db;
    const Row& h = ps.header;
    Posting p(db);
    std::vector<DocLine> lines = checkedLines(ps.call.packet("v1"), p.goods);
    requireDue(h, checkedAmounts(ps.call.packet("v1"), lines, p.goods));
    requireNoNegativeArrears(h);
    const QString oldId = h.text("old_id");
    QString thId = h.text("TH_ID");
    // a temporary return reopened from the register keeps the sale it is against in DD_ID
    if (thId.isEmpty() && !oldId.isEmpty()) thId = tempDdId(db, oldId, MoveKind::SalesReturn);
    takePartyHeader(p, ps, QStringLiteral("XT"), Side::Customer);
    ps.retire({MoveKind::SalesReturn});

    const QString w = h.text("ckmc");
    BulkBooking book(p);
    book.prepare(lines, w, false);
    Returns returns(p, book, lines, thId);
    for (const DocLine& l : lines) returns.line(l, w, QStringLiteral("销售退货"));
    book.flush();

    PartyHead s = headOf(p, h, Side::Customer, HeadKind::Return, QStringLiteral("销售退货"));
    s.thId = thId;
    insertHead(db, s);
    ownAllocation(p.db, s);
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
    // an exchange may take nothing back or give nothing out, not both; its due is what goes out
    // less what comes back (negative: money back to the customer)
    std::vector<DocLine> both = back;
    both.insert(both.end(), out.begin(), out.end());
    requireLines(both);
    requirePriceAndRate(both, p.goods);
    requireDue(h, checkedLineAmounts(ps.call.packet("v3"), out, p.goods) - checkedLineAmounts(ps.call.packet("v2"), back, p.goods));
    takePartyHeader(p, ps, QStringLiteral("HH"), Side::Customer);

    // taken back first, so a unit returned and issued again from the same warehouse works
    const QString wBack = h.text("ckmc_t"), wOut = h.text("ckmc_s");
    BulkBooking book(p);
    book.prepare(back, wBack, false);
    book.prepare(out, wOut, true);
    Returns returns(p, book, back, QString());
    for (const DocLine& l : back) returns.line(l, wBack, QStringLiteral("换货退回"));
    for (const DocLine& l : out) book.issue(l, {MoveKind::Sale, QStringLiteral("换货换出")}, wOut, l.sl);
    book.flush();

    PartyHead s = headOf(p, h, Side::Customer, HeadKind::Sheet, QStringLiteral("销售换货"));
    insertHead(db, s);
    ownAllocation(p.db, s);
}

// ---------------------------------------------------------------- loans

void updateKhjh(PostingScope& ps)
{
    Database& db = ps.db;
    const Row& h = ps.header;
    Posting p(db);
    std::vector<DocLine> lines = checkedLines(ps.call.packet("v1"), p.goods);
    checkedAmounts(ps.call.packet("v1"), lines, p.goods);
    takePartyHeader(p, ps, QStringLiteral("JH"), Side::Customer);
    p.settlement.clear();
    p.invoiceNo = h.text("bz");

    const QString w = h.text("ckmc");
    BulkBooking book(p);
    book.prepare(lines, w, true);
    for (const DocLine& l : lines) book.issue(l, MoveKind::Loan, w, l.sl);
    book.flush();
}

// The customer's open loan lines that return or loan-to-sale lines name in `bh`, read at once; each
// line lowers its loan line's T_SL by its quantity (on condition when written, so two postings
// cannot end the same loan twice).
class Loans {
public:
    Loans(Posting& p, BulkBooking& book, const std::vector<DocLine>& lines, bool sale) : m_p(p), m_book(book), m_sale(sale)
    {
        std::vector<qint64> ids;
        for (const DocLine& l : lines) ids.push_back(l.bh);
        m_rows = movementRows(p.db, ids);
    }

    // The loan line of l, refused when it is not the customer's open loan of that goods and unit or
    // holds less than l's quantity.
    Lot end(const DocLine& l)
    {
        const Goods& g = m_p.goods.get(l.pid);
        const auto it = m_rows.find(l.bh);
        if (it == m_rows.end() || it->zt != 15 || it->dwId != m_p.dwId || it->pid != l.pid || it->ch != l.ch || it->tsl <= kEps)
            refuse(QStringLiteral("借货记录[%1]不是该客户未还的借货（商品[%2]%3）！")
                       .arg(l.bh)
                       .arg(g.name, l.ch.isEmpty() ? QString() : QStringLiteral("，串号[%1]").arg(l.ch)));
        const QString tooMuch = (m_sale ? QStringLiteral("商品[%1]的销售数量大于借出数量！") : QStringLiteral("商品[%1]的还货数量大于借出数量！")).arg(g.name);
        if (l.sl > it->tsl + kEps) refuse(tooMuch);
        const Lot loan = *it;
        it->tsl -= l.sl;
        m_book.lower(l.bh, l.sl, tooMuch);
        return loan;
    }

    // The warehouses the loans were lent from, each with its lines, for BulkBooking::prepare.
    QHash<QString, std::vector<DocLine>> byWarehouse(const std::vector<DocLine>& lines) const
    {
        QHash<QString, std::vector<DocLine>> out;
        for (const DocLine& l : lines)
            if (const auto it = m_rows.constFind(l.bh); it != m_rows.cend()) out[it->wName].push_back(l);
        return out;
    }

private:
    Posting& m_p;
    BulkBooking& m_book;
    bool m_sale;
    QHash<qint64, Lot> m_rows;
};

void updateKhhh(PostingScope& ps)
{
    Database& db = ps.db;
    const Row& h = ps.header;
    Posting p(db);
    std::vector<DocLine> lines = checkedLines(ps.call.packet("v1"), p.goods);
    // the lines go back at their loans' prices: what the packet says of them is not booked
    requireLines(lines);
    requirePriceAndRate(lines, p.goods);
    takePartyHeader(p, ps, QStringLiteral("HR"), Side::Customer);
    p.settlement.clear();
    p.invoiceNo = h.text("bz");

    BulkBooking book(p);
    Loans loans(p, book, lines, false);
    const QHash<QString, std::vector<DocLine>> from = loans.byWarehouse(lines);
    for (auto it = from.cbegin(); it != from.cend(); ++it) book.prepare(*it, it.key(), false);
    for (DocLine l : lines) {
        const Lot loan = loans.end(l);
        // back into the warehouse it was lent from, at the loan's price and cost
        l.dj = loan.dj;
        book.receive(l, MoveKind::LoanReturn, loan.wName, loan.cb, Arrival::Back);
    }
    book.flush();
}

void saveJzXs(PostingScope& ps)
{
    Database& db = ps.db;
    const Row& h = ps.header;
    Posting p(db);
    std::vector<DocLine> lines = checkedLines(ps.call.packet("v1"), p.goods);
    requireDue(h, checkedAmounts(ps.call.packet("v1"), lines, p.goods));
    takePartyHeader(p, ps, QStringLiteral("CK"), Side::Customer);

    BulkBooking book(p);
    Loans loans(p, book, lines, true);
    const QHash<QString, std::vector<DocLine>> from = loans.byWarehouse(lines);
    for (auto it = from.cbegin(); it != from.cend(); ++it) book.prepare(*it, it.key(), false);
    for (const DocLine& l : lines) {
        const Lot loan = loans.end(l);
        const Goods& g = p.goods.get(l.pid);
        // the goods left the warehouse with the loan: a sale row without stock effect
        Movement m = p.rowFor(l, {MoveKind::Sale, tp::loanToSaleText()}, loan.wName);
        m.sl = l.sl;
        m.tsl = l.sl;
        m.cb = loan.cb;
        m.kcSl = g.nonStock ? 0 : book.level(l.pid, loan.wName).qty;
        book.add(m, g);
    }
    book.flush();

    PartyHead s = headOf(p, h, Side::Customer, HeadKind::Sheet, QStringLiteral("借货转销售"));
    insertHead(db, s);
    ownAllocation(p.db, s);
}

} // namespace

void registerSalesPostings(MethodRegistry& r)
{
    r.add("Save_PfXs", posting("v2", savePfXs, Answer::Number, Reads::Ahead), Tx::WriteRows);
    r.add("Save_XsTh", posting("v2", saveXsTh), Tx::Write);
    r.add("Update_Xshh", posting("v1", updateXshh), Tx::Write);
    r.add("Update_Khjh", posting("v2", updateKhjh), Tx::Write);
    r.add("Update_Khhh", posting("v2", updateKhhh), Tx::Write);
    r.add("Save_JzXs", posting("v2", saveJzXs), Tx::Write);
}

} // namespace srv
