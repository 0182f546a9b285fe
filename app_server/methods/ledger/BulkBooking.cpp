#include "BulkBooking.h"
#include "app_server/db/Caches.h"
#include "protocol/Exception.h"
#include "protocol/MovementKinds.h"
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

namespace srv::ledger {

namespace {

constexpr int kValuesPerStatement = 8000; // a statement of a few hundred rows, well inside both engines' limits

QVariantList rowOf(const QSqlQuery& q)
{
    QVariantList row;
    for (int c = 0, n = q.record().count(); c < n; ++c) row << q.value(c);
    return row;
}

// Runs `sql` for the keys, a few thousand at a time, its %1 a list of keys ("?, ?, …") bound
// between the `lead` and the `trail` values, and hands each answer row to `each`.
void selectIn(Database& db, const QString& sql, const QVariantList& lead, const QStringList& keys,
              const std::function<void(const QVariantList&)>& each, const QVariantList& trail = {})
{
    if (keys.isEmpty()) return;
    const int per = kValuesPerStatement - int(lead.size() + trail.size());
    for (qsizetype from = 0; from < keys.size(); from += per) {
        const qsizetype n = std::min<qsizetype>(per, keys.size() - from);
        QVariantList binds = lead;
        for (qsizetype i = 0; i < n; ++i) binds << keys[from + i];
        binds << trail;
        QSqlQuery q = db.exec(sql.arg(QStringList(n, QStringLiteral("?")).join(u',')), binds);
        while (q.next()) each(rowOf(q));
    }
}

// The stock it keeps moves by the stored sl (−q out, +q in): sales and sales returns move it the
// other way and keep xssl besides.
void requireSignedAsStored(int zt)
{
    const tp::MoveKindInfo* k = tp::moveKind(zt);
    if (!k || k->stockSign <= 0) throw tp::Exception(QStringLiteral("BulkBooking cannot book kind %1").arg(zt));
}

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

UnitLots takeUnits(Database& db, const QString& w, const QStringList& chs)
{
    UnitLots out;
    out.reserve(chs.size());
    // the condition re-checks each lot, so of two postings of one unit only one takes it
    selectIn(db,
             QStringLiteral("update StockChange set T_SL = 0 where ch in (%1) and W_Name = ? and T_SL > 0 and zt + 0 in (%2) "
                            "returning Auto_ID, ch, P_ID")
                 .arg(QStringLiteral("%1"), tp::inStockKindList()),
             {}, chs, [&](const QVariantList& r) { out.insert(r[1].toString(), UnitLot{r[0].toLongLong(), r[2].toString()}); }, {w});
    return out;
}

BulkBooking::BulkBooking(Posting& p, QString warehouse) : m_p(p), m_db(p.db), m_w(std::move(warehouse)) {}

BulkBooking::Level& BulkBooking::level(const QString& pid) { return m_levels[pid]; }

void BulkBooking::loadLevels(const std::vector<DocLine>& lines)
{
    QStringList missing;
    QSet<QString> seen;
    for (const DocLine& l : lines) {
        if (m_levels.contains(l.pid) || seen.contains(l.pid) || m_p.goods.get(l.pid).nonStock) continue;
        seen.insert(l.pid);
        missing << l.pid;
    }
    const QHash<QString, StockLevel> found = stockLevels(m_db, missing, m_w);
    for (const QString& pid : missing) {
        Level& s = m_levels[pid];
        const auto it = found.constFind(pid);
        if (it == found.cend()) continue;
        s.exists = true;
        s.qty = it->qty;
        s.cost = it->cost;
    }
}

void BulkBooking::issue(const std::vector<DocLine>& lines, int zt, const QString& ztsm, const UnitLots* taken)
{
    requireSignedAsStored(zt);
    loadLevels(lines);
    UnitLots own;
    QStringList quantityGoods;
    {
        QStringList chs;
        QSet<QString> q;
        for (const DocLine& l : lines) {
            if (m_p.goods.get(l.pid).nonStock) continue;
            if (l.serial()) chs << l.ch;
            else if (!q.contains(l.pid)) {
                q.insert(l.pid);
                quantityGoods << l.pid;
            }
        }
        if (!taken) {
            own = takeUnits(m_db, m_w, chs);
            taken = &own;
        }
    }

    // the open quantity lots of those goods, oldest first
    struct OpenLot {
        qint64 autoId;
        double left;
    };
    QHash<QString, std::vector<OpenLot>> lots;
    QHash<QString, size_t> next; // first lot of the goods not yet used up
    selectIn(m_db,
             QStringLiteral("select Auto_ID, P_ID, T_SL from StockChange where P_ID in (%1) and W_Name = ? and ch = '' and T_SL > 0 "
                            "and zt + 0 in (%2) order by Auto_ID")
                 .arg(QStringLiteral("%1"), tp::inStockKindList()),
             {}, quantityGoods, [&](const QVariantList& r) { lots[r[1].toString()].push_back({r[0].toLongLong(), r[2].toDouble()}); },
             {m_w});
    std::vector<std::pair<qint64, double>> lotWrites; // Auto_ID, T_SL after, in the order they change
    QSet<QString> used;

    std::vector<Movement> rows;
    rows.reserve(lines.size());
    for (const DocLine& l : lines) {
        const Goods& g = m_p.goods.get(l.pid);
        Movement m = m_p.rowFor(l, zt, ztsm, m_w);
        m.sl = -l.sl;
        m.tsl = 0;
        if (!g.nonStock) {
            if (l.serial()) {
                // the lot was taken for this line, not for another line or goods
                const auto it = taken->constFind(l.ch);
                if (it == taken->cend() || it->pid != l.pid || used.contains(l.ch))
                    refuse(QStringLiteral("串号[%1]不在仓库[%2]的库存中！").arg(l.ch, m_w));
                used.insert(l.ch);
            } else if (l.sl > kEps) {
                std::vector<OpenLot>& open = lots[l.pid];
                size_t& at = next[l.pid];
                double need = l.sl;
                while (need > kEps && at < open.size()) {
                    OpenLot& lot = open[at];
                    const double take = std::min(lot.left, need);
                    lot.left -= take;
                    need -= take;
                    lotWrites.emplace_back(lot.autoId, lot.left);
                    if (!(lot.left > 0)) ++at;
                }
            }
            Level& s = level(l.pid);
            const tp::Currency cost = s.exists ? s.cost : g.lastPurchasePrice;
            if (!s.exists) s.exists = s.create = true;
            s.cost = cost;
            s.qty -= l.sl;
            m.cb = cost;
            m.kcSl = s.qty;
        }
        if (m.unit.isEmpty()) m.unit = g.unit;
        m.barcode = g.barcode;
        rows.push_back(std::move(m));
    }

    inBatches(m_db, QStringLiteral("with v(a, t) as (values %1) update StockChange set T_SL = v.t from v where StockChange.Auto_ID = v.a"),
              QStringLiteral("(?, ?)"), 2, lotWrites.size(), [&](size_t i, QVariantList& b) {
                  b << lotWrites[i].first << lotWrites[i].second;
              });
    write(rows);
}

void BulkBooking::receive(const std::vector<DocLine>& lines, int zt, const QString& ztsm, const CostOf& cost)
{
    requireSignedAsStored(zt);
    loadLevels(lines);
    std::vector<Movement> rows;
    rows.reserve(lines.size());
    for (const DocLine& l : lines) {
        const Goods& g = m_p.goods.get(l.pid);
        Movement m = m_p.rowFor(l, zt, ztsm, m_w);
        m.sl = l.sl;
        if (!g.nonStock) {
            if (l.serial()) throw tp::Exception(QStringLiteral("BulkBooking receives quantity lines only"));
            Level& s = level(l.pid);
            StockLevel before;
            before.exists = s.exists;
            before.qty = s.qty;
            before.cost = s.cost;
            const tp::Currency c = cost(l, before);
            m.preCb = s.exists ? QVariant(bindMoney(s.cost)) : QVariant();
            s.cost = s.exists ? averageAfterReceipt(s.qty, s.cost, l.sl, c) : c;
            if (!s.exists) s.exists = s.create = true;
            s.qty += l.sl;
            m.cb = c;
            m.kcSl = s.qty;
            m.tsl = newLotQty(false, l.sl, s.qty);
        }
        if (m.unit.isEmpty()) m.unit = g.unit;
        m.barcode = g.barcode;
        rows.push_back(std::move(m));
    }
    write(rows);
}

void BulkBooking::write(const std::vector<Movement>& rows)
{
    // the Stock rows first, so that the triggers add the rows' quantities to them
    std::vector<std::pair<QString, tp::Currency>> created;
    for (auto it = m_levels.begin(); it != m_levels.end(); ++it)
        if (it->create) {
            created.emplace_back(it.key(), it->cost);
            it->create = false;
        }
    std::sort(created.begin(), created.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // a row made by an issue keeps the cost it was made with until the averages below
    inBatches(m_db, QStringLiteral("insert into Stock (P_ID, W_Name, Part_SL, Part_CB, xssl) values %1"), QStringLiteral("(?, ?, 0, ?, 0)"), 3,
              created.size(), [&](size_t i, QVariantList& b) { b << created[i].first << m_w << bindMoney(created[i].second); });

    {
        // Part_SL is set below to what the triggers would sum up row by row (the same additions in
        // the same order): row triggers cost more than the rows themselves on PostgreSQL
        const Caches::Hold hold(m_db);
        insertMovements(m_db, rows);
    }

    // the quantity and average of every goods booked, as its last line left them
    QStringList touched;
    QSet<QString> seen;
    for (const Movement& m : rows)
        if (m_levels.contains(m.pid) && !seen.contains(m.pid)) {
            seen.insert(m.pid);
            touched << m.pid;
        }
    inBatches(m_db,
              QStringLiteral("with v(p, w, q, c) as (values %1) update Stock set Part_SL = v.q, Part_CB = v.c from v "
                             "where Stock.P_ID = v.p and Stock.W_Name = v.w"),
              QStringLiteral("(?, ?, ?, ?)"), 4, size_t(touched.size()), [&](size_t i, QVariantList& b) {
                  const Level& s = m_levels[touched[i]];
                  b << touched[i] << m_w << s.qty << bindMoney(s.cost);
              });
}

} // namespace srv::ledger
