#include "BulkBooking.h"
#include "app_server/db/Caches.h"
#include "app_server/db/Summaries.h"
#include "protocol/Exception.h"
#include "protocol/MovementKinds.h"
#include <QSqlQuery>
#include <algorithm>
#include <optional>

namespace srv::ledger {

namespace {

constexpr int kValuesPerStatement = 8000; // a statement of a few hundred rows, well inside both engines' limits


// What a row does to Stock.Part_SL of its goods and warehouse, as the cache trigger adds it.
double stockEffect(const Movement& m)
{
    if (m.zt == tp::zt(tp::MoveKind::Sale) && m.ztsm == tp::loanToSaleText()) return 0;
    const tp::MoveKindInfo* k = tp::moveKind(m.zt);
    if (!k || k->stockSign == 0) return 0;
    return k->stockSign > 0 ? m.sl : -m.sl;
}

QString notInStock(const QString& ch, const QString& w) { return QStringLiteral("串号[%1]不在仓库[%2]的库存中！").arg(ch, w); }

} // namespace

void inBatches(Database& db, const QString& sql, const QString& tuple, int valuesPerRow, size_t count,
               const std::function<void(size_t, QVariantList&)>& bind, const std::function<void(size_t, size_t, int)>& changed)
{
    if (count == 0) return;
    QVariantList binds;
    const size_t per = size_t(std::max(1, kValuesPerStatement / std::max(1, valuesPerRow)));
    for (size_t from = 0; from < count; from += per) {
        const size_t n = std::min(per, count - from);
        binds.clear();
        binds.reserve(qsizetype(n) * valuesPerRow);
        for (size_t i = from; i < from + n; ++i) bind(i, binds);
        QSqlQuery q = db.exec(sql.arg(QStringList(qsizetype(n), tuple).join(u',')), binds);
        if (changed) changed(from, n, q.numRowsAffected());
    }
}

BulkBooking::BulkBooking(Posting& p) : m_p(p), m_db(p.db) {}

// ---------------------------------------------------------------- reads

void BulkBooking::prepare(const std::vector<DocLine>& lines, const QString& w, bool issuing)
{
    ask(lines, w, issuing);
    arrive();
}

// The stock levels, open quantity lots and units of `lines` (those `take` takes) not read yet,
// each once.
BulkBooking::Unread BulkBooking::unread(const std::vector<DocLine>& lines, const QString& w, bool issuing,
                                        const std::function<bool(const DocLine&)>& take) const
{
    Unread out;
    QSet<QString> seen, seenLots, seenUnits;
    for (const DocLine& l : lines) {
        if (!take(l)) continue;
        const QString k = key(l.pid, w);
        if (!seen.contains(k) && !m_levels.value(k).loaded) out.levels << l.pid;
        seen.insert(k);
        if (l.serial()) {
            if (!m_unitsLoaded.contains(l.ch) && !seenUnits.contains(l.ch)) out.units << l.ch;
            seenUnits.insert(l.ch);
        } else if (issuing && !seenLots.contains(k) && !m_qtyLots.value(k).loaded) {
            out.lots << l.pid;
            seenLots.insert(k);
        }
    }
    return out;
}

void BulkBooking::ask(const std::vector<DocLine>& lines, const QString& w, bool issuing)
{
    arrive(); // what was asked before is in first
    // what the lines may need, whatever their goods turn out to be: the goods go with these reads
    QStringList pids;
    for (const DocLine& l : lines) pids << l.pid;
    const Unread asked = unread(lines, w, issuing, [](const DocLine&) { return true; });
    const QStringList &levelsAsked = asked.levels, &lotsAsked = asked.lots, &unitsAsked = asked.units;
    m_p.goods.prefetchLater(pids);
    std::vector<std::function<QSqlQuery()>> lotReads;
    // the open lots' index serves this (its condition repeated word for word)
    for (qsizetype from = 0; from < lotsAsked.size(); from += 4096) {
        QVariantList binds{w};
        const QStringList part = lotsAsked.mid(from, 4096);
        const QString in = inList(QVariantList(part.begin(), part.end()), binds);
        lotReads.push_back(m_db.execLater(QStringLiteral("select Auto_ID, P_ID, T_SL from StockChange where W_Name = ? and P_ID in (%1) "
                                                         "and %2 order by Auto_ID")
                                              .arg(in, QLatin1String(openQuantityLots())),
                                          binds));
    }
    std::function<QHash<QString, std::vector<Lot>>()> unitReads;
    if (!unitsAsked.isEmpty()) unitReads = inStockLotsLater(m_db, unitsAsked);
    std::vector<std::function<QSqlQuery()>> loanReads;
    if (!issuing)
        for (qsizetype from = 0; from < unitsAsked.size(); from += 4096) {
            QVariantList binds;
            const QStringList part = unitsAsked.mid(from, 4096);
            const QString in = inList(QVariantList(part.begin(), part.end()), binds);
            loanReads.push_back(
                m_db.execLater(QStringLiteral("select distinct ch from StockChange where ch in (%1) and zt + 0 = 15 and T_SL > 0").arg(in), binds));
        }
    std::function<QHash<QString, StockLevel>()> levelReads;
    if (!levelsAsked.isEmpty()) levelReads = stockLevelsLater(m_db, levelsAsked, w);

    m_arrival = [this, lines, w, issuing, lotReads = std::move(lotReads), unitReads = std::move(unitReads),
                 loanReads = std::move(loanReads), levelReads = std::move(levelReads)] {
        // every answer is read; what is kept is what the lines of stock goods need
        const QHash<QString, StockLevel> found = levelReads ? levelReads() : QHash<QString, StockLevel>();
        QHash<QString, std::vector<LotRef>> open;
        for (const auto& read : lotReads) {
            QSqlQuery q = read();
            while (q.next()) {
                LotRef r;
                r.autoId = q.value(0).toLongLong();
                r.pid = q.value(1).toString();
                r.w = w;
                r.left = q.value(2).toDouble();
                open[r.pid].push_back(std::move(r));
            }
        }
        QHash<QString, std::vector<Lot>> unitLotsFound;
        if (unitReads) unitLotsFound = unitReads();
        QSet<QString> lent;
        for (const auto& read : loanReads) {
            QSqlQuery q = read();
            while (q.next()) lent.insert(q.value(0).toString());
        }
        const Unread kept = unread(lines, w, issuing, [this](const DocLine& l) {
            const Goods* g = m_p.goods.find(l.pid); // an unknown one is refused when its line comes
            return g && !g->nonStock;
        });
        const QStringList &levels = kept.levels, &lots = kept.lots, &units = kept.units;
        for (const QString& pid : std::as_const(levels)) {
            Level& s = m_levels[key(pid, w)];
            s.loaded = true;
            const auto it = found.constFind(pid);
            if (it == found.cend()) continue;
            s.exists = true;
            s.qty = it->qty;
            s.cost = it->cost;
        }
        for (const QString& pid : std::as_const(lots)) {
            QtyLots& x = m_qtyLots[key(pid, w)];
            std::vector<LotRef> got = open.take(pid);
            x.lots.insert(x.lots.begin(), got.begin(), got.end());
            x.loaded = true;
        }
        loadUnits(units, [&] { return unitLotsFound; });
        if (!issuing)
            for (const QString& ch : std::as_const(units)) m_loans.insert(ch, lent.contains(ch));
    };
}

void BulkBooking::arrive()
{
    if (m_arrival) std::exchange(m_arrival, {})();
}

void BulkBooking::loadUnits(const QStringList& chs, const std::function<QHash<QString, std::vector<Lot>>()>& sent)
{
    if (chs.isEmpty()) return;
    const QHash<QString, std::vector<Lot>> found = sent ? sent() : inStockLots(m_db, chs);
    for (const QString& ch : chs) {
        if (m_unitsLoaded.contains(ch)) continue;
        m_unitsLoaded.insert(ch);
        std::vector<LotRef> db;
        for (const Lot& l : found.value(ch)) {
            LotRef r;
            r.autoId = l.autoId;
            r.pid = l.pid;
            r.w = l.wName;
            r.left = l.tsl;
            db.push_back(std::move(r));
        }
        std::vector<LotRef>& x = m_units[ch];
        x.insert(x.begin(), db.begin(), db.end());
    }
}

BulkBooking::Level& BulkBooking::loadedLevel(const QString& pid, const QString& w)
{
    Level& s = m_levels[key(pid, w)];
    if (!s.loaded) {
        const StockLevel x = stockLevel(m_db, pid, w);
        s.loaded = true;
        s.exists = x.exists;
        s.qty = x.qty;
        s.cost = x.cost;
    }
    return s;
}

BulkBooking::Level& BulkBooking::levelOf(const QString& pid, const QString& w)
{
    Level& s = loadedLevel(pid, w);
    if (!s.touched) {
        s.touched = true;
        m_levelOrder.push_back(key(pid, w));
    }
    return s;
}

BulkBooking::QtyLots& BulkBooking::qtyLotsOf(const QString& pid, const QString& w)
{
    QtyLots& x = m_qtyLots[key(pid, w)];
    if (!x.loaded) {
        std::vector<LotRef> db;
        QSqlQuery q = m_db.exec(QStringLiteral("select Auto_ID, T_SL from StockChange where P_ID = ? and W_Name = ? and %1 order by Auto_ID")
                                    .arg(QLatin1String(openQuantityLots())),
                                {pid, w});
        while (q.next()) {
            LotRef r;
            r.autoId = q.value(0).toLongLong();
            r.pid = pid;
            r.w = w;
            r.left = q.value(1).toDouble();
            db.push_back(std::move(r));
        }
        x.lots.insert(x.lots.begin(), db.begin(), db.end());
        x.loaded = true;
    }
    return x;
}

std::vector<BulkBooking::LotRef>& BulkBooking::unitLots(const QString& ch)
{
    if (!m_unitsLoaded.contains(ch)) loadUnits({ch});
    return m_units[ch];
}

StockLevel BulkBooking::level(const QString& pid, const QString& w)
{
    arrive();
    const Level& s = loadedLevel(pid, w);
    StockLevel out;
    out.exists = s.exists;
    out.qty = s.qty;
    out.cost = s.cost;
    return out;
}

bool BulkBooking::inStock(const QString& ch)
{
    arrive();
    for (const LotRef& r : unitLots(ch))
        if (r.left > 0) return true;
    return false;
}

bool BulkBooking::onLoan(const QString& ch)
{
    arrive();
    if (m_pendingLoans > 0)
        for (const Movement& m : m_rows)
            if (m.zt == tp::zt(tp::MoveKind::Loan) && m.ch == ch && m.tsl > 0) return true;
    auto it = m_loans.find(ch);
    if (it == m_loans.end())
        it = m_loans.insert(ch, m_db.scalar(QStringLiteral("select 1 from StockChange where ch = ? and zt = 15 and T_SL > 0 limit 1"), {ch}).isValid());
    return *it;
}

// ---------------------------------------------------------------- lines

void BulkBooking::setLeft(LotRef& lot, double left)
{
    lot.left = left;
    if (lot.row >= 0) m_rows[size_t(lot.row)].tsl = left;
    else m_changes.push_back({Change::Set, lot.autoId, left, QString()});
}

Posting::Written BulkBooking::issue(const DocLine& l, const RowKind& kind, const QString& w, double tsl, ShortStock shortStock)
{
    arrive();
    const Goods& g = m_p.goods.get(l.pid);
    Movement m = m_p.rowFor(l, kind, w);
    m.sl = kind.kind == tp::MoveKind::Sale ? l.sl : -l.sl;
    const bool guard = shortStock == ShortStock::Refuse;
    m.tsl = tsl;
    if (!g.nonStock) {
        if (l.serial()) {
            // the unit's first open lot in w, and of this goods
            LotRef* lot = nullptr;
            for (LotRef& r : unitLots(l.ch))
                if (r.left > 0 && r.w == w) {
                    lot = &r;
                    break;
                }
            if (!lot || lot->pid != l.pid) refuse(notInStock(l.ch, w), 1);
            lot->left = 0;
            if (lot->row >= 0) m_rows[size_t(lot->row)].tsl = 0;
            else m_changes.push_back({Change::Take, lot->autoId, 0, notInStock(l.ch, w)});
        }
        Level& s = levelOf(l.pid, w);
        if (!l.serial() && guard && !m_p.allowNegative() && s.qty + kEps < l.sl) refuseShortStock(g);
        if (!l.serial() && l.sl > kEps) {
            QtyLots& x = qtyLotsOf(l.pid, w);
            double need = l.sl;
            while (need > kEps && x.next < x.lots.size()) {
                LotRef& lot = x.lots[x.next];
                if (!(lot.left > 0)) {
                    ++x.next;
                    continue;
                }
                const double take = std::min(lot.left, need);
                need -= take;
                setLeft(lot, lot.left - take);
                if (!(lot.left > 0)) ++x.next;
            }
        }
        m.cb = s.exists ? s.cost : g.lastPurchasePrice;
        if (!s.exists) {
            s.exists = s.create = true;
            s.cost = m.cb;
        }
        s.qty -= l.sl;
        m.kcSl = s.qty;
    }
    return book(std::move(m), g);
}

Posting::Written BulkBooking::receive(const DocLine& l, const RowKind& kind, const QString& w, tp::Currency c, Arrival arrival)
{
    arrive();
    const Goods& g = m_p.goods.get(l.pid);
    Movement m = m_p.rowFor(l, kind, w);
    m.sl = kind.kind == tp::MoveKind::SalesReturn ? -l.sl : l.sl;
    const bool newUnit = arrival == Arrival::New;
    if (!g.nonStock) {
        if (l.serial()) {
            if (inStock(l.ch) || (newUnit && onLoan(l.ch))) refuse(QStringLiteral("串号[%1]已经在库存中，不能重复入库！").arg(l.ch), 1);
            if (newUnit) {
                m_closedSales << l.ch;
                if (m_pendingSales > 0)
                    for (Movement& r : m_rows)
                        if (r.zt == tp::zt(tp::MoveKind::Sale) && r.ch == l.ch && r.tsl > 0) r.tsl = 0;
            }
        }
        Level& s = levelOf(l.pid, w);
        m.preCb = s.exists ? QVariant(bindMoney(s.cost)) : QVariant();
        s.cost = s.exists ? averageAfterReceipt(s.qty, s.cost, l.sl, c) : c;
        if (!s.exists) s.exists = s.create = true;
        s.qty += l.sl;
        m.cb = c;
        m.kcSl = s.qty;
        m.tsl = newLotQty(l.serial(), l.sl, s.qty);
    }
    return book(std::move(m), g);
}

Posting::Written BulkBooking::add(Movement m, const Goods& g)
{
    arrive();
    if (!g.nonStock) {
        const double e = stockEffect(m);
        if (e != 0) {
            Level& s = levelOf(m.pid, m.wName);
            if (!s.exists) s.exists = s.create = true;
            s.qty += e;
        }
    }
    return book(std::move(m), g);
}

Posting::Written BulkBooking::book(Movement m, const Goods& g)
{
    if (m_sent) throw tp::Exception(QStringLiteral("a booking sent takes no more lines"));
    if (m.unit.isEmpty()) m.unit = g.unit;
    m.barcode = g.barcode;
    if (m.zt == tp::zt(tp::MoveKind::Sale) || m.zt == tp::zt(tp::MoveKind::SalesReturn)) {
        m.tcje = commission(g, m.sl, m.dj, m.dzl, m.cb);
        m_p.xsCb += m.cb * m.sl;
        if (!g.nonStock) {
            Level& s = levelOf(m.pid, m.wName);
            // a sale of goods without a stock row makes one (xssl alone)
            if (!s.exists) s.exists = s.create = true;
            s.sold += m.sl;
        }
    }
    if (m.zt == tp::zt(tp::MoveKind::Sale)) ++m_pendingSales;
    if (m.zt == tp::zt(tp::MoveKind::Loan)) ++m_pendingLoans;
    // a row that is a lot can be drawn on by the lines after it
    if (tp::isInStockKind(m.zt) && m.tsl > 0) {
        LotRef r;
        r.row = int(m_rows.size());
        r.pid = m.pid;
        r.w = m.wName;
        r.left = m.tsl;
        // the database's lots, read when first needed, go ahead of this one
        if (!m.ch.isEmpty()) m_units[m.ch].push_back(r);
        else m_qtyLots[key(m.pid, m.wName)].lots.push_back(r);
    }
    Posting::Written out;
    out.cb = m.cb;
    out.kcSl = m.kcSl;
    m_rows.push_back(std::move(m));
    return out;
}

void BulkBooking::take(qint64 autoId, const QString& refusal) { changed({Change::Take, autoId, 0, refusal}); }
void BulkBooking::lower(qint64 autoId, double q, const QString& refusal) { changed({Change::Lower, autoId, q, refusal}); }
void BulkBooking::setTsl(qint64 autoId, double tsl) { changed({Change::Set, autoId, tsl, QString()}); }

void BulkBooking::changed(Change c)
{
    if (m_sent) throw tp::Exception(QStringLiteral("a booking sent takes no more changes"));
    m_changes.push_back(std::move(c));
}

// ---------------------------------------------------------------- writes

std::vector<qint64> BulkBooking::flush() { return write(true); }

void BulkBooking::send() { write(false); }

std::vector<qint64> BulkBooking::write(bool wait)
{
    arrive();
    if (m_sent) throw tp::Exception(QStringLiteral("a booking is sent once"));
    // the number taken now goes with the first changes; read once they are answered
    std::function<void()> numbered;
    if (m_p.lateNumber) numbered = std::exchange(m_p.lateNumber, {})();
    // Where the posting locks its rows, the stock triggers add the rows' quantities: a hold would
    // be an update of the one row every posting holds until its commit.
    const bool triggered = m_db.locksRows();
    // 1. rows of the database: taken and lowered on condition (of two postings only one gets a
    // unit or a loan's quantity), then set. Which rows were taken is read with the next answer
    // waited for and checked before anything else is (send: before the transaction commits); at
    // once when a new lot of a unit follows, which a unit still in stock would refuse in words of
    // its own.
    struct Taken {
        std::vector<std::pair<qint64, QString>> takes;
        std::vector<std::function<QSqlQuery()>> reads;
    };
    const auto owed = std::make_shared<Taken>();
    std::vector<std::pair<qint64, QString>>& takes = owed->takes;
    std::vector<std::function<QSqlQuery()>>& taken = owed->reads;
    const auto checkTaken = [owed] {
        if (owed->reads.empty()) return;
        QSet<qint64> changed;
        for (const auto& read : owed->reads) {
            QSqlQuery u = read();
            while (u.next()) changed.insert(u.value(0).toLongLong());
        }
        owed->reads.clear();
        for (const auto& [autoId, refusal] : owed->takes)
            if (!changed.remove(autoId)) refuse(refusal, 1);
    };
    {
        std::vector<const Change*> lowers;
        QHash<qint64, double> set, lowered;
        std::vector<qint64> setOrder, lowerOrder;
        for (const Change& c : m_changes) {
            if (c.kind == Change::Take) takes.emplace_back(c.autoId, c.refusal);
            else if (c.kind == Change::Lower) {
                if (!lowered.contains(c.autoId)) lowerOrder.push_back(c.autoId);
                lowered[c.autoId] += c.value;
                lowers.push_back(&c);
            } else {
                if (!set.contains(c.autoId)) setOrder.push_back(c.autoId);
                set[c.autoId] = c.value; // the last value a row is given
            }
        }
        for (size_t from = 0; from < takes.size(); from += 4096) {
            QVariantList ids, binds;
            for (size_t i = from; i < std::min(takes.size(), from + 4096); ++i) ids << takes[i].first;
            const QString in = inList(ids, binds);
            taken.push_back(
                m_db.execLater(QStringLiteral("update StockChange set T_SL = 0 where T_SL > 0 and Auto_ID in (%1) returning Auto_ID").arg(in), binds));
        }
        if (std::any_of(m_rows.begin(), m_rows.end(), [](const Movement& m) { return !m.ch.isEmpty() && tp::isInStockKind(m.zt) && m.tsl > 0; }))
            checkTaken();
        if (!lowerOrder.empty()) {
            QSet<qint64> changed;
            const size_t per = 2048;
            for (size_t from = 0; from < lowerOrder.size(); from += per) {
                const size_t n = std::min(per, lowerOrder.size() - from);
                QVariantList binds;
                for (size_t i = from; i < from + n; ++i) binds << lowerOrder[i] << lowered.value(lowerOrder[i]);
                QSqlQuery u = m_db.exec(QStringLiteral("with v(a, q) as (values %1) update StockChange set T_SL = T_SL - v.q from v "
                                                       "where StockChange.Auto_ID = v.a and StockChange.T_SL + 0.000000001 >= v.q "
                                                       "returning StockChange.Auto_ID")
                                            .arg(QStringList(qsizetype(n), QStringLiteral("(?, ?)")).join(u',')),
                                        binds);
                while (u.next()) changed.insert(u.value(0).toLongLong());
            }
            checkTaken();
            for (const Change* c : lowers)
                if (!changed.contains(c->autoId)) refuse(c->refusal, 1);
        }
        inBatches(m_db, QStringLiteral("with v(a, t) as (values %1) update StockChange set T_SL = v.t from v where StockChange.Auto_ID = v.a"),
                  QStringLiteral("(?, ?)"), 2, setOrder.size(), [&](size_t i, QVariantList& b) { b << setOrder[i] << set.value(setOrder[i]); });
        m_changes.clear();
    }
    // 2. units owned again: no longer returnable as sales (zt + 0 here and for the loans above keeps
    // SQLite without statistics on the serial number index)
    if (!m_closedSales.isEmpty()) {
        for (qsizetype from = 0; from < m_closedSales.size(); from += 4096) {
            QVariantList binds;
            const QStringList part = m_closedSales.mid(from, 4096);
            const QString in = inList(QVariantList(part.begin(), part.end()), binds);
            m_db.exec(QStringLiteral("update StockChange set T_SL = 0 where ch in (%1) and zt + 0 = 4 and T_SL > 0").arg(in), binds);
        }
        m_closedSales.clear();
    }
    // 3. the Stock rows first made by these lines, so that the rows below have their rows
    std::vector<QString> created;
    for (const QString& k : m_levelOrder)
        if (m_levels[k].create) created.push_back(k);
    inBatches(m_db, QStringLiteral("insert into Stock (P_ID, W_Name, Part_SL, Part_CB, xssl) values %1"), QStringLiteral("(?, ?, 0, 0, 0)"), 2,
              created.size(), [&](size_t i, QVariantList& b) {
                  const qsizetype cut = created[i].indexOf(QChar(0x1f));
                  b << created[i].left(cut) << created[i].mid(cut + 1);
              });
    // 5. quantity, average and sold quantity of every goods and warehouse booked, as its last line
    // left them (the quantity the triggers add where they run)
    const auto writeLevels = [&] {
        inBatches(m_db,
                  triggered ? QStringLiteral("with v(p, w, c, s) as (values %1) update Stock set Part_CB = v.c, xssl = xssl + v.s from v "
                                             "where Stock.P_ID = v.p and Stock.W_Name = v.w")
                            : QStringLiteral("with v(p, w, q, c, s) as (values %1) update Stock set Part_SL = v.q, Part_CB = v.c, xssl = xssl + v.s from v "
                                             "where Stock.P_ID = v.p and Stock.W_Name = v.w"),
                  triggered ? QStringLiteral("(?, ?, ?, ?)") : QStringLiteral("(?, ?, ?, ?, ?)"), triggered ? 4 : 5, m_levelOrder.size(),
                  [&](size_t i, QVariantList& b) {
                      const QString& k = m_levelOrder[i];
                      const Level& s = m_levels[k];
                      const qsizetype cut = k.indexOf(QChar(0x1f));
                      b << k.left(cut) << k.mid(cut + 1);
                      if (!triggered) b << s.qty;
                      b << bindMoney(s.cost) << s.sold;
                  });
    };
    // A number taken late is read with the answers to the changes above, the units taken checked
    // with it, and the rows that carry it go after: the counter's row is then held from there to
    // the commit, which goes with the rows, only.
    if (numbered) {
        writeLevels();
        numbered();
        checkTaken();
        for (Movement& m : m_rows) m.id = m_p.id;
    }
    // 4. the rows, Part_SL set below to what the row triggers would sum up row by row; their
    // report summaries summed here, a statement a summary, the summaries' triggers held for them
    // (where an amount would not sum exactly so, the triggers add the rows)
    Summaries::Added sums(m_db.kind());
    const bool summed = std::all_of(m_rows.begin(), m_rows.end(), [&](const Movement& m) {
        return sums.add({m.dateTime, m.wName, m.chain, m.pid, m.unit, m.dwId, m.dwName, m.handler, m.user, m.zt, m.sl, m.dzl, m.dj, m.cb});
    });
    std::function<std::vector<qint64>()> idsOwed;
    {
        std::optional<Summaries::Held> held;
        if (summed && !sums.empty()) held.emplace(m_db);
        if (triggered) idsOwed = insertMovementsLater(m_db, m_rows);
        else {
            const Caches::Hold hold(m_db);
            idsOwed = insertMovementsLater(m_db, m_rows);
        }
    }
    if (summed)
        for (const auto& [sql, binds] : sums.statements()) m_db.execLater(sql, binds);
    std::vector<qint64> ids;
    if (wait) {
        ids = idsOwed();
        checkTaken();
    }
    if (!numbered) writeLevels();
    if (!wait) {
        // read with the rest of the posting's changes, before it commits (a failed one fails the
        // commit anyway, and the units were checked above where the number came late); the
        // booking ends here
        if (!numbered)
            m_db.checkBeforeCommit([idsOwed = std::move(idsOwed), checkTaken] {
                idsOwed();
                checkTaken();
            });
        m_sent = true;
        m_changes.clear();
        m_rows.clear();
        return {};
    }

    // what the database now holds
    for (const QString& k : m_levelOrder) {
        Level& s = m_levels[k];
        s.create = s.touched = false;
        s.sold = 0;
    }
    m_levelOrder.clear();
    const auto settle = [&](std::vector<LotRef>& lots) {
        for (LotRef& r : lots)
            if (r.row >= 0) {
                r.autoId = ids[size_t(r.row)];
                r.row = -1;
            }
    };
    for (auto it = m_units.begin(); it != m_units.end(); ++it) settle(*it);
    for (auto it = m_qtyLots.begin(); it != m_qtyLots.end(); ++it) settle(it->lots);
    m_rows.clear();
    m_pendingSales = m_pendingLoans = 0;
    return ids;
}

} // namespace srv::ledger
