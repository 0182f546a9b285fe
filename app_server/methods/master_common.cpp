/*
 * Turns client packets into typed column values and SQL for the master records, and books opening
 * stock through the ledger. A record travels from packet cell through bindValue into Values, which
 * matches columns against the schema and then writes one insert or update. The code helpers return
 * a refusal text or raise it, so one rule serves both single records and batches. Opening stock
 * has two roads: one replaces what was entered before, the other books many new goods in a few
 * statements. No function here opens a transaction, so work done before a late refusal is undone
 * only by the caller's rollback.
 */
#include "master_common.h"
#include "ledger/Ledger.h"
#include "ledger/BulkBooking.h"
#include "app_server/db/Caches.h"
#include "protocol/Exception.h"
#include <QDateTime>
#include <cmath>

namespace srv::master {

// ---- packet cells -------------------------------------------------------------------------------

void needRecord(const tp::DataPacket& p, const QString& what)
{
    if (p.rowCount() < 1) refuse(QStringLiteral("%1数据为空！").arg(what));
}

// An invalid result has two causes: the cell was null, or its content does not fit the column
// type. The caller has to tell them apart, as fromPacket does by dropping null cells first.
QVariant bindValue(const ColumnDef& col, const QVariant& cell)
{
    if (!cell.isValid() || cell.isNull()) return {};
    const int id = cell.metaType().id();
    // Blank text in a number column counts as 0, not as an unreadable value, so clearing a box on
    // a form stores zero.
    const bool blank = id == QMetaType::QString && cell.toString().trimmed().isEmpty();
    // NaN is passed as the fallback so that an unreadable number can be told from a real 0.
    const double bad = std::nan("");
    switch (col.type) {
    case ColType::Text:
    case ColType::Memo:
    case ColType::Date:
    case ColType::DateTime:
        return cells::textOf(cell);
    case ColType::Integer: {
        if (blank) return qint64(0);
        const double d = cells::numberOf(cell, bad);
        if (std::isnan(d)) return {};
        // Halves round away from zero: 2.5 is stored as 3 and -2.5 as -3.
        return qint64(std::llround(d));
    }
    case ColType::Money: {
        if (blank) return bindMoney({});
        const auto m = cells::moneyIfAny(cell);
        if (!m) return {};
        return bindMoney(*m);
    }
    case ColType::Float: {
        if (blank) return 0.0;
        const double d = cells::numberOf(cell, bad);
        if (std::isnan(d)) return {};
        return d;
    }
    case ColType::Flag: {
        // Text is judged by its spelling, not its value: " 0 ", "FALSE" and blank give 0, and
        // other text gives 1. A flag column therefore never yields an invalid value for a cell
        // that was sent.
        if (id == QMetaType::QString) {
            const QString s = cell.toString().trimmed().toLower();
            return (s.isEmpty() || s == u"0" || s == u"false") ? 0 : 1;
        }
        return cells::numberOf(cell, 0) != 0 ? 1 : 0;
    }
    case ColType::Blob:
        if (id == QMetaType::QByteArray) return cell;
        return {};
    case ColType::Identity: return {};
    }
    return {};
}

// ---- records applied by name --------------------------------------------------------------------

Values::Values(const char* table) : m_table(findTable(QLatin1String(table)))
{
    if (!m_table) throw tp::Exception(QStringLiteral("unknown table %1").arg(QLatin1String(table)));
}

// The position found here serves both m_cols and m_vals, which run in parallel; whatever adds or
// removes an entry must do so in both.
int Values::indexOf(const char* column) const
{
    for (int i = 0; i < m_cols.size(); ++i)
        if (m_cols[i].compare(QLatin1String(column), Qt::CaseInsensitive) == 0) return i;
    return -1;
}

void Values::fromPacket(const tp::DataPacket& p, int row, const QSet<QString>& skip, const QSet<QString>& keepIfBlank)
{
    for (int f = 0; f < p.fieldCount(); ++f) {
        const ColumnDef* col = findColumn(*m_table, QStringView(p.fields[f].name));
        // Fields the table has no column for are passed over silently, so a packet may carry
        // display columns. The identity column is left out because the database assigns it.
        if (!col || col->type == ColType::Identity) continue;
        const QString key = QString::fromLatin1(col->name).toLower();
        if (skip.contains(key)) continue;
        const QVariant& cell = p.cell(row, f);
        if (!cell.isValid() || cell.isNull()) continue; // not sent: the stored value stays
        if (keepIfBlank.contains(key) && cells::textOf(cell).trimmed().isEmpty()) continue;
        const QVariant v = bindValue(*col, cell);
        // Null cells were skipped above, so an invalid value here can only mean content the column
        // cannot take.
        if (!v.isValid()) refuse(cells::badCell(p.fields[f].name, cells::textOf(cell)));
        set(col->name, v);
    }
}

// The name is stored in schema spelling when the schema knows it, otherwise as the caller wrote
// it. Setting a column twice keeps its position and the later value wins, so a value set after
// fromPacket overrides the packet's.
void Values::set(const char* column, const QVariant& v)
{
    const int i = indexOf(column);
    const ColumnDef* col = findColumn(*m_table, QLatin1String(column));
    const QString name = col ? QString::fromLatin1(col->name) : QString::fromLatin1(column);
    if (i >= 0) m_vals[i] = v;
    else { m_cols << name; m_vals << v; }
}

void Values::remove(const char* column)
{
    const int i = indexOf(column);
    if (i >= 0) { m_cols.removeAt(i); m_vals.removeAt(i); }
}

bool Values::has(const char* column) const { return indexOf(column) >= 0; }
QVariant Values::get(const char* column) const { const int i = indexOf(column); return i >= 0 ? m_vals[i] : QVariant(); }

void Values::insert(Database& db) const
{
    QStringList marks;
    for (int i = 0; i < m_cols.size(); ++i) marks << QStringLiteral("?");
    db.exec(QStringLiteral("insert into %1 (%2) values (%3)")
                .arg(QLatin1String(m_table->name), m_cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
            m_vals);
}

void Values::update(Database& db, const QString& where, const QVariantList& whereBinds) const
{
    if (m_cols.isEmpty()) return;
    QStringList sets;
    for (const QString& c : m_cols) sets << c + QStringLiteral("=?");
    QVariantList binds = m_vals;
    // The placeholders of the set list come before those of the where clause, so the bindings must
    // follow in that order.
    binds << whereBinds;
    db.exec(QStringLiteral("update %1 set %2 where %3").arg(QLatin1String(m_table->name), sets.join(QStringLiteral(", ")), where), binds);
}

// ---- codes and names ----------------------------------------------------------------------------

QStringList codeList(const tp::DataPacket& p, const char* field)
{
    // a list without its key column would otherwise do nothing and answer success
    if (p.rowCount() > 0 && p.indexOf(QLatin1String(field)) < 0)
        refuse(QStringLiteral("编号列表缺少%1字段！").arg(QLatin1String(field)));
    QStringList out;
    for (int r = 0; r < p.rowCount(); ++r) {
        const QString code = trimmed(p, r, field);
        if (!code.isEmpty() && !out.contains(code)) out << code;
    }
    return out;
}

bool exists(Database& db, const QString& sql, const QVariantList& binds)
{
    QSqlQuery q = db.exec(sql, binds);
    return q.next();
}

// A blank code is reported first, whatever zt is. After that, zt 0 with a code on file and zt 1
// with a code not on file are refused, and so is any other zt.
QString codeRefusal(const QString& what, const QString& code, bool onFile, int zt, const QString& blank)
{
    if (code.isEmpty()) return blank.isEmpty() ? QStringLiteral("%1编号不能为空！").arg(what) : blank;
    if (zt == 0 && onFile) return QStringLiteral("%1编号已经存在：%2").arg(what, code);
    if (zt == 1 && !onFile) return QStringLiteral("%1不存在：%2").arg(what, code);
    if (zt != 0 && zt != 1) return QStringLiteral("参数zt不正确：%1").arg(zt);
    return {};
}

bool goodsExists(Database& db, const QString& pid)
{
    return exists(db, QStringLiteral("select 1 from PartBasic where P_ID=?"), {pid});
}

QString goodsCodeRefusal(const QString& pid, bool onFile, int zt)
{
    return codeRefusal(QStringLiteral("商品"), pid, onFile, zt, QStringLiteral("商品编码不能为空！"));
}

void needGoods(Database& db, const QString& pid)
{
    // A blank code is refused without a query.
    if (const QString no = goodsCodeRefusal(pid, !pid.isEmpty() && goodsExists(db, pid), 1); !no.isEmpty()) refuse(no);
}

// With width 4 and the codes 0007, 12345 and A001 on file, only 0007 counts and the result is
// 0008. Every code in the column is read for this.
QString nextCode(Database& db, const char* table, const char* column, int width)
{
    QSqlQuery q = db.exec(QStringLiteral("select %1 from %2").arg(QLatin1String(column), QLatin1String(table)));
    QSet<QString> taken;
    qint64 maxValue = 0;
    while (q.next()) {
        const QString code = q.value(0).toString().trimmed();
        taken.insert(code);
        // only codes of the numbering's own form count: typed codes (barcodes, phone numbers) do not
        if (code.size() != width) continue;
        bool digits = true;
        for (QChar ch : code)
            if (ch < u'0' || ch > u'9') { digits = false; break; }
        if (digits) maxValue = std::max(maxValue, code.toLongLong());
    }
    // The check against taken codes matters once the width is used up. After 9999 at width 4 the
    // next code is 10000, which has five digits and is not counted as a maximum later; the
    // following call starts at 10000 again, finds it taken and gives 10001.
    for (qint64 n = maxValue + 1;; ++n) {
        const QString code = QString::number(n).rightJustified(width, u'0');
        if (!taken.contains(code)) return code;
    }
}

std::vector<NameRef> catalogueColumns(const QStringList& columns, const QStringList& except)
{
    std::vector<NameRef> out;
    for (const TableDef& t : schemaTables()) {
        if (except.contains(QLatin1String(t.name), Qt::CaseInsensitive)) continue;
        // The condition stays null, so a rename through these entries reaches every row holding
        // the old value.
        for (const ColumnDef& c : t.columns)
            if (columns.contains(QLatin1String(c.name), Qt::CaseInsensitive)) out.push_back({t.name, c.name, nullptr});
    }
    return out;
}

void renameEverywhere(Database& db, const std::vector<NameRef>& refs, const QString& oldValue, const QString& newValue)
{
    // a key renamed in a cache and its history alike leaves every sum as it was
    const Caches::Hold hold(db);
    for (const NameRef& r : refs) {
        QString sql = QStringLiteral("update %1 set %2=? where %2=?").arg(QLatin1String(r.table), QLatin1String(r.column));
        // The parentheses keep an "or" inside the condition from widening the update beyond rows
        // that hold the old value.
        if (r.condition) sql += QStringLiteral(" and (%1)").arg(QLatin1String(r.condition));
        db.exec(sql, {newValue, oldValue});
    }
}

// ---- promotions ------------------------------------------------------------------------------------

std::optional<tp::PromotionRow> promotionOf(Database& db, const QString& pid)
{
    QSqlQuery q = db.exec(QStringLiteral("select dzl, sptj, tjje, hytjje, rq_zt, rq1, rq2, rq3, zsz_zt from Part_Money where p_id=?"), {pid});
    if (!q.next()) return std::nullopt;
    tp::PromotionRow pr;
    pr.dzl = q.value(0).isNull() ? 1.0 : q.value(0).toDouble();
    pr.sptj = q.value(1).toInt() != 0;
    pr.tjje = moneyOf(q.value(2));
    pr.hytjje = moneyOf(q.value(3));
    pr.rqZt = q.value(4).toInt();
    pr.rq1 = q.value(5).toString();
    pr.rq2 = q.value(6).toString();
    pr.rq3 = q.value(7).toString();
    pr.zszZt = q.value(8).toInt();
    return pr;
}

// ---- stock -----------------------------------------------------------------------------------------

namespace {

// The head of an opening movement row of the goods under `number`.
ledger::Movement openingRow(const OpeningStock& o, const ledger::Goods& g, const QString& number)
{
    ledger::Movement m;
    m.id = number;
    m.zt = tp::zt(tp::MoveKind::Opening);
    m.ztsm = tp::moveKindText(tp::MoveKind::Opening);
    m.pid = o.pid;
    m.wName = o.ware;
    m.dateTime = clock::now();
    m.user = o.user;
    m.chain = o.chain;
    m.unit = o.unit.isEmpty() ? g.unit : o.unit;
    m.barcode = g.barcode;
    return m;
}

} // namespace

// The order matters: a blank warehouse also counts as not on file, so it is tested first to get
// its own message. The quantity is looked at only when no units are listed.
QString openingRefusal(const OpeningStock& o, const OpeningFacts& f)
{
    if (!f.goodsOnFile) return QStringLiteral("商品不存在：%1").arg(o.pid);
    if (f.keepsNoStock) return QStringLiteral("不计库存的商品不能期初建账：%1").arg(o.pid);
    if (o.ware.isEmpty()) return QStringLiteral("请先选择期初建账的仓库！");
    if (!f.wareOnFile) return QStringLiteral("仓库不存在：%1").arg(o.ware);
    if (f.movedInWare) return QStringLiteral("该商品已经发生过业务，不能期初建帐！");
    if (o.units.isEmpty() && o.quantity < 0) return QStringLiteral("期初数量不能小于0！");
    // the new units: each serial number once
    QSet<QString> seen;
    for (const OpeningUnit& u : o.units) {
        if (u.ch.isEmpty()) return QStringLiteral("串号不能为空！");
        if (seen.contains(u.ch)) return QStringLiteral("串号重复：%1").arg(u.ch);
        seen.insert(u.ch);
    }
    return {};
}

// Works in three stages: check the request, take back the earlier opening of these goods in this
// warehouse, then book the new one. Entering the same opening again therefore replaces it and does
// not add to it.
void bookOpeningStock(Database& db, const OpeningStock& o)
{
    ledger::GoodsCache goods(db);
    const ledger::Goods* g = goods.find(o.pid);
    OpeningFacts f;
    f.goodsOnFile = g != nullptr;
    f.keepsNoStock = g && g->nonStock;
    f.wareOnFile = !o.ware.isEmpty() && ledger::warehouseExists(db, o.ware);
    // Opening rows (zt 1) are left out of the question, otherwise an opening could never be
    // corrected once entered.
    f.movedInWare = f.wareOnFile && exists(db, QStringLiteral("select 1 from StockChange where P_ID=? and W_Name=? and zt<>1"), {o.pid, o.ware});
    if (const QString no = openingRefusal(o, f); !no.isEmpty()) refuse(no);

    // What was entered before goes, its stock effect undone.
    QSqlQuery old = db.exec(QStringLiteral("select Auto_ID, sl, cb, ch, T_SL from StockChange where P_ID=? and W_Name=? and zt=1 order by Auto_ID"),
                            {o.pid, o.ware});
    struct OldRow { qint64 id; double sl; tp::Currency cb; };
    QList<OldRow> oldRows;
    while (old.next()) {
        const QString ch = old.value(3).toString();
        // A serial row with nothing left in its lot means the unit has gone, so its opening can no
        // longer be taken back. All old rows are read and tested before the first one is undone.
        if (!ch.isEmpty() && old.value(4).toDouble() <= 0)
            refuse(QStringLiteral("期初串号[%1]已经不在库存中，不能重新建账！").arg(ch));
        oldRows.append({old.value(0).toLongLong(), old.value(1).toDouble(), moneyOf(old.value(2))});
    }
    old.finish();
    for (const OldRow& r : oldRows) {
        // Each old row is undone with its own quantity and cost, before the row itself is deleted.
        // ShortStock::Book keeps this step from being refused for short stock.
        ledger::stockUndoIn(db, *g, o.ware, r.sl, r.cb, ledger::ShortStock::Book, true);
        db.exec(QStringLiteral("delete from StockChange where Auto_ID=?"), {r.id});
    }

    // A serial number may enter only when it is neither in stock anywhere nor on loan.
    QStringList clashes;
    // This has to come after the old rows are deleted; a unit listed again from the earlier
    // opening would otherwise clash with itself.
    for (const OpeningUnit& u : o.units)
        if (ledger::serialOnFile(db, u.ch)) clashes << u.ch;
    if (!clashes.isEmpty()) refuse(QStringLiteral("以下串号已经在库存中：%1").arg(clashes.join(u',')));

    // A quantity of 0 without units clears the earlier opening and writes nothing new, so no
    // document number is used up.
    if (o.units.isEmpty() && o.quantity == 0) return;

    // One number covers the whole opening; ten serial units give ten rows under the same number.
    ledger::Movement m = openingRow(o, *g, ledger::nextNumber(db, QStringLiteral("JZ")));
    // Stock is raised first because the row records the quantity after it, and the lot size is
    // worked out from that figure too. The movement m is reused between calls, so every value that
    // differs by unit must be assigned here, including the empty serial fields of quantity goods.
    auto writeRow = [&](double q, tp::Currency c, const OpeningUnit* u) {
        const double after = ledger::stockIn(db, o.pid, o.ware, q, c);
        m.dj = c;
        m.cb = c;
        m.sl = q;
        m.kcSl = after;
        m.tsl = ledger::newLotQty(u != nullptr, q, after);
        m.ch = u ? u->ch : QString();
        m.ys = u ? u->ys : QString();
        m.pz = u ? u->pz : QString();
        ledger::insertMovement(db, m);
    };
    if (o.units.isEmpty()) {
        writeRow(o.quantity, o.cost, nullptr);
        return;
    }
    for (const OpeningUnit& u : o.units) {
        // Closes the unit's earlier sales before it enters again, so that they can no longer be
        // taken as the sale to return it against.
        ledger::closeReturnableSales(db, u.ch);
        // Each unit counts as 1 at its own price; the cost and quantity of the opening itself are
        // not used for serial goods.
        writeRow(1.0, u.dj, &u);
    }
}

// Does not call openingRefusal and does not look at units, so callers must have checked each entry
// and may pass quantity goods only.
void bookNewGoodsOpenings(Database& db, const std::vector<OpeningStock>& all)
{
    if (all.empty()) return;
    ledger::GoodsCache goods(db);
    QStringList pids;
    for (const OpeningStock& o : all) pids << o.pid;
    goods.prefetch(pids);
    // Each opening gets its own number, matched by position: numbers[i] belongs to all[i].
    const QStringList numbers = ledger::nextNumbers(db, QStringLiteral("JZ"), int(all.size()));
    // no Stock row yet: each is made at cost, its quantity comes with its movement row
    ledger::inBatches(db, QStringLiteral("insert into Stock (P_ID, W_Name, Part_SL, Part_CB, xssl) values %1"), QStringLiteral("(?, ?, 0, ?, 0)"),
                      3, all.size(), [&](size_t i, QVariantList& b) { b << all[i].pid << all[i].ware << bindMoney(all[i].cost); });
    std::vector<ledger::Movement> rows;
    rows.reserve(all.size());
    for (size_t i = 0; i < all.size(); ++i) {
        const OpeningStock& o = all[i];
        const ledger::Goods* g = goods.find(o.pid);
        if (!g) refuse(QStringLiteral("商品不存在：%1").arg(o.pid));
        ledger::Movement m = openingRow(o, *g, numbers[qsizetype(i)]);
        m.dj = o.cost;
        m.cb = o.cost;
        m.sl = o.quantity;
        // The goods had no stock before, so the quantity after the movement equals the quantity
        // entered: an opening of 10 records 10 in both fields. This is why the running balance
        // needs no stockIn call here.
        m.kcSl = o.quantity;
        m.tsl = ledger::newLotQty(false, o.quantity, o.quantity);
        rows.push_back(std::move(m));
    }
    ledger::insertMovements(db, rows);
}

} // namespace srv::master
