#include "master_common.h"
#include "protocol/Exception.h"
#include <QDateTime>
#include <cmath>

namespace srv::master {

QString now() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }
QString today() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }

// ---- packet cells -------------------------------------------------------------------------------

static QVariant cellOf(const tp::DataPacket& p, int row, const char* field)
{
    return p.value(row, QLatin1String(field));
}

bool carried(const tp::DataPacket& p, int row, const char* field)
{
    const QVariant v = cellOf(p, row, field);
    return v.isValid() && !v.isNull();
}

static QString cellText(const QVariant& v)
{
    if (!v.isValid() || v.isNull()) return QString();
    if (v.metaType().id() == qMetaTypeId<tp::Currency>()) return v.value<tp::Currency>().toString(4);
    return v.toString();
}

QString text(const tp::DataPacket& p, int row, const char* field) { return cellText(cellOf(p, row, field)); }
QString trimmed(const tp::DataPacket& p, int row, const char* field) { return text(p, row, field).trimmed(); }

static double cellNumber(const QVariant& v, double dflt)
{
    if (!v.isValid() || v.isNull()) return dflt;
    const int id = v.metaType().id();
    if (id == qMetaTypeId<tp::Currency>()) return v.value<tp::Currency>().toDouble();
    if (id == QMetaType::Bool) return v.toBool() ? 1 : 0;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? d : dflt;
}

bool flag(const tp::DataPacket& p, int row, const char* field) { return cellNumber(cellOf(p, row, field), 0) != 0; }

qint64 integer(const tp::DataPacket& p, int row, const char* field, qint64 dflt)
{
    const QVariant v = cellOf(p, row, field);
    if (!v.isValid() || v.isNull()) return dflt;
    return qint64(std::llround(cellNumber(v, double(dflt))));
}

double number(const tp::DataPacket& p, int row, const char* field, double dflt) { return cellNumber(cellOf(p, row, field), dflt); }

static std::optional<tp::Currency> cellMoney(const QVariant& v)
{
    if (!v.isValid() || v.isNull()) return std::nullopt;
    const int id = v.metaType().id();
    if (id == qMetaTypeId<tp::Currency>()) return v.value<tp::Currency>();
    if (id == QMetaType::QString) {
        if (v.toString().trimmed().isEmpty()) return std::nullopt;
        return tp::Currency::parse(v.toString());
    }
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok) return std::nullopt;
    return tp::Currency::fromDouble(d);
}

tp::Currency money(const tp::DataPacket& p, int row, const char* field) { return cellMoney(cellOf(p, row, field)).value_or(tp::Currency()); }
std::optional<tp::Currency> moneyIfCarried(const tp::DataPacket& p, int row, const char* field) { return cellMoney(cellOf(p, row, field)); }

void needRecord(const tp::DataPacket& p, const QString& what)
{
    if (p.rowCount() < 1) refuse(QStringLiteral("%1数据为空！").arg(what));
}

tp::Currency moneyOf(const QVariant& v)
{
    if (!v.isValid() || v.isNull()) return {};
    return tp::Currency::fromDouble(v.toDouble());
}

QVariant bindValue(const ColumnDef& col, const QVariant& cell)
{
    if (!cell.isValid() || cell.isNull()) return {};
    const int id = cell.metaType().id();
    switch (col.type) {
    case ColType::Text:
    case ColType::Memo:
    case ColType::Date:
    case ColType::DateTime:
        if (id == QMetaType::Bool) return cell.toBool() ? QStringLiteral("1") : QStringLiteral("0");
        return cellText(cell);
    case ColType::Integer: {
        if (id == QMetaType::QString && cell.toString().trimmed().isEmpty()) return qint64(0);
        bool ok = true;
        double d = id == qMetaTypeId<tp::Currency>() ? cell.value<tp::Currency>().toDouble()
                   : id == QMetaType::Bool         ? (cell.toBool() ? 1 : 0)
                                                    : cell.toDouble(&ok);
        if (!ok) return {};
        return qint64(std::llround(d));
    }
    case ColType::Money: {
        if (id == QMetaType::QString && cell.toString().trimmed().isEmpty()) return 0.0;
        const auto m = cellMoney(cell);
        if (!m) return {};
        return m->toDouble();
    }
    case ColType::Float: {
        if (id == QMetaType::QString && cell.toString().trimmed().isEmpty()) return 0.0;
        bool ok = true;
        double d = id == qMetaTypeId<tp::Currency>() ? cell.value<tp::Currency>().toDouble()
                   : id == QMetaType::Bool         ? (cell.toBool() ? 1 : 0)
                                                    : cell.toDouble(&ok);
        if (!ok) return {};
        return d;
    }
    case ColType::Flag: {
        if (id == QMetaType::QString) {
            const QString s = cell.toString().trimmed().toLower();
            return (s.isEmpty() || s == u"0" || s == u"false") ? 0 : 1;
        }
        return cellNumber(cell, 0) != 0 ? 1 : 0;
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
        if (!col || col->type == ColType::Identity) continue;
        const QString key = QString::fromLatin1(col->name).toLower();
        if (skip.contains(key)) continue;
        const QVariant& cell = p.cell(row, f);
        if (!cell.isValid() || cell.isNull()) continue; // not sent: the stored value stays
        if (keepIfBlank.contains(key) && cellText(cell).trimmed().isEmpty()) continue;
        const QVariant v = bindValue(*col, cell);
        if (!v.isValid()) refuse(QStringLiteral("字段[%1]的值不正确：%2").arg(p.fields[f].name, cellText(cell)));
        set(col->name, v);
    }
}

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
    binds << whereBinds;
    db.exec(QStringLiteral("update %1 set %2 where %3").arg(QLatin1String(m_table->name), sets.join(QStringLiteral(", ")), where), binds);
}

// ---- codes and names ----------------------------------------------------------------------------

bool exists(Database& db, const QString& sql, const QVariantList& binds)
{
    QSqlQuery q = db.exec(sql, binds);
    return q.next();
}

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
        for (const ColumnDef& c : t.columns)
            if (columns.contains(QLatin1String(c.name), Qt::CaseInsensitive)) out.push_back({t.name, c.name, nullptr});
    }
    return out;
}

void renameEverywhere(Database& db, const std::vector<NameRef>& refs, const QString& oldValue, const QString& newValue)
{
    for (const NameRef& r : refs) {
        QString sql = QStringLiteral("update %1 set %2=? where %2=?").arg(QLatin1String(r.table), QLatin1String(r.column));
        if (r.condition) sql += QStringLiteral(" and (%1)").arg(QLatin1String(r.condition));
        db.exec(sql, {newValue, oldValue});
    }
}

QString nextDocumentNumber(Database& db, const QString& prefix)
{
    const QString rq = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    const QVariant last = db.scalar(QStringLiteral("select xh from Sys_DjNo where qz=? and rq=?"), {prefix, rq});
    qint64 n = 1;
    if (last.isValid() && !last.isNull()) {
        n = last.toLongLong() + 1;
        db.exec(QStringLiteral("update Sys_DjNo set xh=? where qz=? and rq=?"), {n, prefix, rq});
    } else {
        db.exec(QStringLiteral("insert into Sys_DjNo (qz, rq, xh) values (?,?,?)"), {prefix, rq, n});
    }
    return prefix + rq + QString::number(n).rightJustified(4, u'0');
}

QString branchOf(Database& db, const QString& user)
{
    const QVariant v = db.scalar(QStringLiteral("select Chain_ID from Users where U_Name=?"), {user});
    return v.isValid() ? v.toString() : QString();
}

// ---- stock -----------------------------------------------------------------------------------------

StockLevel stockOf(Database& db, const QString& pid, const QString& ware)
{
    StockLevel s;
    QSqlQuery q = db.exec(QStringLiteral("select Part_SL, Part_CB from Stock where P_ID=? and W_Name=?"), {pid, ware});
    if (q.next()) {
        s.exists = true;
        s.sl = q.value(0).toDouble();
        s.cb = moneyOf(q.value(1));
    }
    return s;
}

static void storeStock(Database& db, const QString& pid, const QString& ware, const StockLevel& before, const StockLevel& after)
{
    if (before.exists)
        db.exec(QStringLiteral("update Stock set Part_SL=?, Part_CB=? where P_ID=? and W_Name=?"), {after.sl, after.cb.toDouble(), pid, ware});
    else
        db.exec(QStringLiteral("insert into Stock (P_ID, W_Name, Part_SL, Part_CB, xssl) values (?,?,?,?,0)"), {pid, ware, after.sl, after.cb.toDouble()});
}

StockLevel stockReceive(Database& db, const QString& pid, const QString& ware, double q, tp::Currency c)
{
    const StockLevel before = stockOf(db, pid, ware);
    StockLevel after = before;
    after.exists = true;
    if (before.sl > 0 && before.sl + q != 0)
        after.cb = tp::Currency::fromDouble((before.sl * before.cb.toDouble() + q * c.toDouble()) / (before.sl + q));
    else
        after.cb = c;
    after.sl = before.sl + q;
    storeStock(db, pid, ware, before, after);
    return after;
}

StockLevel stockUndoReceive(Database& db, const QString& pid, const QString& ware, double q, tp::Currency c)
{
    const StockLevel before = stockOf(db, pid, ware);
    StockLevel after = before;
    after.exists = true;
    if (before.sl - q > 0)
        after.cb = tp::Currency::fromDouble((before.sl * before.cb.toDouble() - q * c.toDouble()) / (before.sl - q));
    after.sl = before.sl - q;
    storeStock(db, pid, ware, before, after);
    return after;
}

void bookOpeningStock(Database& db, const OpeningStock& o)
{
    QSqlQuery g = db.exec(QStringLiteral("select Kc_SP, P_Unit, P_Tm from PartBasic where P_ID=?"), {o.pid});
    if (!g.next()) refuse(QStringLiteral("商品不存在：%1").arg(o.pid));
    if (g.value(0).toInt() != 0) refuse(QStringLiteral("不计库存的商品不能期初建账：%1").arg(o.pid));
    const QString unit = o.unit.isEmpty() ? g.value(1).toString() : o.unit;
    const QString barcode = g.value(2).toString();
    if (o.ware.isEmpty()) refuse(QStringLiteral("请先选择期初建账的仓库！"));
    if (!exists(db, QStringLiteral("select 1 from WareBasic where W_Name=?"), {o.ware}))
        refuse(QStringLiteral("仓库不存在：%1").arg(o.ware));
    if (exists(db, QStringLiteral("select 1 from StockChange where P_ID=? and W_Name=? and zt<>1"), {o.pid, o.ware}))
        refuse(QStringLiteral("该商品已经发生过业务，不能期初建帐！"));
    if (o.units.isEmpty() && o.quantity < 0) refuse(QStringLiteral("期初数量不能小于0！"));

    // The new units: each serial number once.
    QSet<QString> seen;
    for (const OpeningUnit& u : o.units) {
        if (u.ch.isEmpty()) refuse(QStringLiteral("串号不能为空！"));
        if (seen.contains(u.ch)) refuse(QStringLiteral("串号重复：%1").arg(u.ch));
        seen.insert(u.ch);
    }

    // What was entered before goes, its stock effect undone.
    QSqlQuery old = db.exec(QStringLiteral("select Auto_ID, sl, cb, ch, T_SL from StockChange where P_ID=? and W_Name=? and zt=1 order by Auto_ID"),
                            {o.pid, o.ware});
    struct OldRow { qint64 id; double sl; tp::Currency cb; };
    QList<OldRow> oldRows;
    while (old.next()) {
        const QString ch = old.value(3).toString();
        if (!ch.isEmpty() && old.value(4).toDouble() <= 0)
            refuse(QStringLiteral("期初串号[%1]已经不在库存中，不能重新建账！").arg(ch));
        oldRows.append({old.value(0).toLongLong(), old.value(1).toDouble(), moneyOf(old.value(2))});
    }
    for (const OldRow& r : oldRows) {
        stockUndoReceive(db, o.pid, o.ware, r.sl, r.cb);
        db.exec(QStringLiteral("delete from StockChange where Auto_ID=?"), {r.id});
    }

    // A serial number may enter only when it is neither in stock anywhere nor on loan.
    QStringList clashes;
    for (const OpeningUnit& u : o.units)
        if (exists(db, QStringLiteral("select 1 from StockChange where ch=? and T_SL>0 and zt in (1,2,5,8,10,12,15,16)"), {u.ch}))
            clashes << u.ch;
    if (!clashes.isEmpty()) refuse(QStringLiteral("以下串号已经在库存中：%1").arg(clashes.join(u',')));

    if (o.units.isEmpty() && o.quantity == 0) return;

    const QString number = nextDocumentNumber(db, QStringLiteral("JZ"));
    const QString stamp = now();
    auto writeRow = [&](double q, tp::Currency c, const QString& ch, const QString& ys, const QString& pz) {
        const StockLevel after = stockReceive(db, o.pid, o.ware, q, c);
        const double lot = ch.isEmpty() ? std::min(q, std::max(0.0, after.sl)) : 1.0;
        Values v("StockChange");
        v.set("id", number);
        v.set("zt", 1);
        v.set("ztsm", QStringLiteral("期初建账"));
        v.set("P_ID", o.pid);
        v.set("dj", c.toDouble());
        v.set("sl", q);
        v.set("dzl", 1.0);
        v.set("cb", c.toDouble());
        v.set("T_SL", lot);
        v.set("Unit_SL", q);
        v.set("KC_sl", after.sl);
        v.set("ch", ch);
        v.set("ys", ys);
        v.set("pz", pz);
        v.set("W_Name", o.ware);
        v.set("Date_Time", stamp);
        v.set("jrrq", stamp);
        v.set("U_Name", o.user);
        v.set("Chain_ID", o.chain);
        v.set("T_P_Unit", unit);
        v.set("T_P_Tm", barcode);
        v.insert(db);
    };
    if (o.units.isEmpty()) {
        writeRow(o.quantity, o.cost, QString(), QString(), QString());
        return;
    }
    for (const OpeningUnit& u : o.units) {
        // once the shop owns the unit again it can no longer be returned as a sale
        db.exec(QStringLiteral("update StockChange set T_SL=0 where ch=? and zt=4 and T_SL>0"), {u.ch});
        writeRow(1.0, u.dj, u.ch, u.ys, u.pz);
    }
}

} // namespace srv::master
