/*
 * Checks document lines and books them one at a time or as a batch: a line becomes a movement row
 * built from the posting's header fields, its stock and lots are changed, and the row is then
 * written with the cost and stock level that change gave. The header fields must therefore be set
 * before the first line is booked. Sales and sales returns also add up in the posting's cost of
 * sales.
 */
#include "Posting.h"
#include "BulkBooking.h"
#include "protocol/LineRules.h"
#include <QSet>

namespace srv::ledger {

void requirePositive(const std::vector<DocLine>& lines, GoodsCache& goods)
{
    for (const DocLine& l : lines) {
        const Goods& g = goods.get(l.pid);
        // Written as a negated comparison so that a NaN quantity is refused along with zero and
        // negative ones.
        if (!(l.sl > 0)) refuse(tp::quantityRefusal(g.name), 1);
    }
    requireRates(lines, goods);
}

void requireRates(const std::vector<DocLine>& lines, GoodsCache& goods)
{
    for (const DocLine& l : lines)
        if (!(l.dzl > 0)) refuse(QStringLiteral("商品[%1]的折扣率必须大于0！").arg(goods.get(l.pid).name), 1);
}

void requireDistinctSerials(const std::vector<DocLine>& lines)
{
    QSet<QString> seen;
    for (const DocLine& l : lines) {
        // Quantity lines may repeat; only serial numbers must be distinct within the document.
        if (!l.serial()) continue;
        if (seen.contains(l.ch)) refuse(QStringLiteral("下列串号重复输入：%1").arg(l.ch), 1);
        seen.insert(l.ch);
    }
}

// The setting is asked for here but read only when allowNegative() first needs it; no row counts
// as not allowed.
Posting::Posting(Database& d)
    : db(d), goods(d), m_setup([sent = negativeStockAllowedLater(d)] {
          QSqlQuery q = sent();
          return q.next() && q.value(0).toInt() != 0;
      })
{
}
Posting::Posting(Database& d, bool negativeAllowed) : db(d), goods(d), m_allowNegative(negativeAllowed) {}
Posting::Posting(Database& d, std::function<bool()> allowNegativeLater) : db(d), goods(d), m_setup(std::move(allowNegativeLater)) {}

bool Posting::allowNegative()
{
    // The exchange empties m_setup as it is called, so the pending answer is read once and then
    // served from m_allowNegative.
    if (!m_allowNegative) m_allowNegative = std::exchange(m_setup, {})();
    return *m_allowNegative;
}

// Leaves quantity, lot quantity, cost and stock level at their defaults for the caller to fill in.
Movement Posting::rowFor(const DocLine& l, const RowKind& kind, const QString& w) const
{
    Movement m;
    m.id = id;
    m.zt = tp::zt(kind.kind);
    m.ztsm = kind.ztsm;
    m.pid = l.pid;
    m.dj = l.dj;
    m.dzl = l.dzl;
    m.ch = l.ch;
    m.ys = l.ys;
    m.pz = l.pz;
    m.bz = l.bz;
    m.wName = w;
    m.wNameKcdb = wNameKcdb;
    m.dwId = dwId;
    m.dwName = dwName;
    m.dateTime = dateTime;
    m.user = user;
    m.handler = handler;
    m.settlement = settlement;
    m.invoiceNo = invoiceNo;
    m.chain = chain;
    m.unit = l.unit;
    m.sptj = l.sptj;
    return m;
}

qint64 Posting::write(Movement m, const Goods& g)
{
    if (m.unit.isEmpty()) m.unit = g.unit;
    m.barcode = g.barcode;
    if (m.zt == tp::zt(tp::MoveKind::Sale) || m.zt == tp::zt(tp::MoveKind::SalesReturn)) {
        m.tcje = commission(g, m.sl, m.dj, m.dzl, m.cb);
        // The signed quantity makes returns subtract: a sale of 3 at cost 5 adds 15, a return of 1
        // at cost 5 takes 5 off.
        xsCb += m.cb * m.sl;
        if (!g.nonStock) addSold(db, m.pid, m.wName, m.sl);
    }
    return insertMovement(db, m);
}

Posting::Written Posting::issue(const DocLine& l, const RowKind& kind, const QString& w, double tsl, ShortStock shortStock)
{
    const Goods& g = goods.get(l.pid);
    Movement m = rowFor(l, kind, w);
    m.sl = kind.kind == tp::MoveKind::Sale ? l.sl : -l.sl;
    m.tsl = tsl;
    if (!g.nonStock) {
        IssueResult r;
        if (l.serial()) {
            // Refuses unless the unit is in stock in w, so the stock step below books without
            // asking for the negative stock setting.
            takeSerialLot(db, l.ch, w, l.pid);
            r = stockOut(db, g, w, l.sl, ShortStock::Book, true);
        } else {
            r = stockOut(db, g, w, l.sl, shortStock, allowNegative());
            consumeQuantityLots(db, l.pid, w, l.sl);
        }
        m.cb = r.cost;
        m.kcSl = r.after;
    }
    Written out;
    out.cb = m.cb;
    out.kcSl = m.kcSl;
    out.autoId = write(m, g);
    return out;
}

std::vector<Posting::Written> Posting::issueAll(const std::vector<DocLine>& lines, const RowKind& kind, const QString& w,
                                                const std::vector<double>& tsl, ShortStock shortStock)
{
    BulkBooking book(*this);
    book.prepare(lines, w, true);
    std::vector<Written> out;
    out.reserve(lines.size());
    // Row ids are unknown until the flush, which gives them in line order; tsl needs an entry for
    // each line.
    for (size_t i = 0; i < lines.size(); ++i) out.push_back(book.issue(lines[i], kind, w, tsl[i], shortStock));
    const std::vector<qint64> ids = book.flush();
    for (size_t i = 0; i < out.size(); ++i) out[i].autoId = ids[i];
    return out;
}

Posting::Written Posting::receive(const DocLine& l, const RowKind& kind, const QString& w, tp::Currency c, Arrival arrival)
{
    const Goods& g = goods.get(l.pid);
    Movement m = rowFor(l, kind, w);
    m.sl = kind.kind == tp::MoveKind::SalesReturn ? -l.sl : l.sl;
    const bool newUnit = arrival == Arrival::New;
    if (!g.nonStock) {
        if (l.serial()) {
            // A unit on loan blocks only a new arrival; one in stock in any warehouse blocks both.
            if (inStockLot(db, l.ch) || (newUnit && onLoan(db, l.ch)))
                refuse(QStringLiteral("串号[%1]已经在库存中，不能重复入库！").arg(l.ch), 1);
            if (newUnit) closeReturnableSales(db, l.ch);
        }
        // With -2 in stock, receiving 5 leaves 3, so a quantity lot opens with 3, not 5.
        const double after = stockIn(db, l.pid, w, l.sl, c, &m.preCb);
        m.cb = c;
        m.kcSl = after;
        m.tsl = newLotQty(l.serial(), l.sl, after);
    }
    Written out;
    out.cb = m.cb;
    out.kcSl = m.kcSl;
    out.autoId = write(m, g);
    return out;
}

} // namespace srv::ledger
