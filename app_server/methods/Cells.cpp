/*
 * Turns packet cells into texts, numbers, flags and money in three layers. A field name is looked
 * up to a column, cellAt() fetches the cell, and a converter such as textOf() or numberOf() reads
 * the value by its stored type. Money and whole numbers pass numberCell() in between, which throws
 * on a cell of the wrong kind, while the other readers fall back to a default. The by-name
 * functions and Row are thin fronts over these layers, so a rule changed in a converter changes
 * for both.
 */
#include "Cells.h"
#include "protocol/Exception.h"
#include <cmath>

namespace srv {

namespace clock {
// Local time, read anew at each call; the other three are derived from it.
QDateTime current() { return QDateTime::currentDateTime(); }
QDate date() { return current().date(); }
QString now() { return current().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }
QString today() { return date().toString(QStringLiteral("yyyy-MM-dd")); }
} // namespace clock

QString shortAmount(tp::Currency c)
{
    // Four decimals, then the zeros go, then a bare point: "500.0000" becomes "500." and then
    // "500". The point stops the loop, so the zeros of 500 itself stay. A "-0.0000" would end as
    // "-0", hence the last test.
    QString s = c.toString(4);
    while (s.endsWith(u'0')) s.chop(1);
    if (s.endsWith(u'.')) s.chop(1);
    if (s == QLatin1String("-0")) s = QStringLiteral("0");
    return s;
}

namespace cells {

QString badCell(const QString& field, const QString& shown) { return QStringLiteral("字段[%1]的值不正确：%2").arg(field, shown); }

namespace {

bool isCurrency(const QVariant& v) { return v.metaType() == QMetaType::fromType<tp::Currency>(); }
// An invalid value comes from a missing field or row, a null one from an empty cell; both count as
// not carried.
bool absent(const QVariant& v) { return !v.isValid() || v.isNull(); }

QVariant cellOf(const tp::DataPacket& p, int row, const char* name) { return cellAt(p, row, field(p, name)); }

// Money is read from a number only: a text or a flag in its place is refused naming its field
// (the layouts declare no amount as either). A whole number is never rounded from a fraction.
const QVariant& numberCell(const tp::DataPacket& p, Field f, const QVariant& v, bool whole)
{
    // Leaving here also keeps p.fields[f.col] below from a column of -1, as a missing field reads
    // as absent.
    if (absent(v)) return v;
    const int id = v.metaType().id();
    bool fits = true;
    // A flag is refused in both modes; with whole false, text is the only other kind refused, and
    // fractions pass.
    if (!whole || id == QMetaType::Bool) fits = id != QMetaType::QString && id != QMetaType::Bool;
    else if (isCurrency(v)) fits = v.value<tp::Currency>().rounded(0) == v.value<tp::Currency>();
    else if (id == QMetaType::Double || id == QMetaType::Float || id == QMetaType::QString) {
        // NaN as the default tells a text that is no number from a real 0. For a double, 3.0
        // passes and 3.5 is refused, since trunc gives 3.
        const double d = numberOf(v, std::nan(""));
        // a text that is no number ('abc') would read as the default; a blank one reads as not carried
        if (id == QMetaType::QString) fits = v.toString().trimmed().isEmpty() || (std::isfinite(d) && std::trunc(d) == d);
        else fits = !std::isfinite(d) || std::trunc(d) == d;
    }
    if (!fits) throw tp::Exception(badCell(p.fields[f.col].name, textOf(v)));
    return v;
}

// A number beyond the range of money is refused naming its field.
std::optional<tp::Currency> moneyOfField(const tp::DataPacket& p, int row, Field f)
{
    const QVariant& v = numberCell(p, f, cellAt(p, row, f), false);
    try {
        return moneyIfAny(v);
    } catch (const tp::Exception& e) {
        throw tp::Exception(QStringLiteral("field %1: %2").arg(p.fields[f.col].name, e.message()));
    }
}

qint64 integerOfField(const tp::DataPacket& p, int row, Field f, qint64 dflt) { return integerOf(numberCell(p, f, cellAt(p, row, f), true), dflt); }

} // namespace

Field field(const tp::DataPacket& p, const char* name) { return Field{p.indexOf(QLatin1String(name))}; }

// A Field is good only for the packet it was looked up in: the column is checked for -1 but not
// against the packet's width.
QVariant cellAt(const tp::DataPacket& p, int row, Field f)
{
    if (f.col < 0 || row < 0 || row >= p.rowCount()) return {};
    return p.cell(row, f.col);
}

QString textOf(const QVariant& v)
{
    if (absent(v)) return QStringLiteral("");
    if (isCurrency(v)) return shortAmount(v.value<tp::Currency>());
    // QVariant itself would give "true" or "false".
    if (v.metaType().id() == QMetaType::Bool) return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    return v.toString();
}

double numberOf(const QVariant& v, double dflt)
{
    if (absent(v)) return dflt;
    if (isCurrency(v)) return v.value<tp::Currency>().toDouble();
    const int id = v.metaType().id();
    if (id == QMetaType::Bool) return v.toBool() ? 1 : 0;
    bool ok = false;
    // Text is read with a decimal point whatever the locale: " 12.5 " gives 12.5, while "12,5",
    // "abc" and a blank give the default.
    const double d = id == QMetaType::QString ? v.toString().trimmed().toDouble(&ok) : v.toDouble(&ok);
    return ok ? d : dflt;
}

qint64 integerOf(const QVariant& v, qint64 dflt)
{
    if (absent(v)) return dflt;
    const int id = v.metaType().id();
    // Taken directly, because a double holds whole numbers exactly only up to 2^53.
    if (id == QMetaType::LongLong || id == QMetaType::Int || id == QMetaType::UInt) return v.toLongLong();
    const double d = numberOf(v, std::nan(""));
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3. A blank or unreadable text
    // arrives as NaN and gives the default.
    return std::isfinite(d) ? qint64(std::llround(d)) : dflt;
}

bool flagOf(const QVariant& v)
{
    if (absent(v)) return false;
    if (isCurrency(v)) return !v.value<tp::Currency>().isZero();
    const int id = v.metaType().id();
    if (id == QMetaType::Bool) return v.toBool();
    if (id == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
    }
    // Other texts count by their number: "2" is true, while "0", "false" and "abc" are false.
    return numberOf(v, 0) != 0;
}

std::optional<tp::Currency> moneyIfAny(const QVariant& v)
{
    if (absent(v)) return std::nullopt;
    if (isCurrency(v)) return v.value<tp::Currency>();
    const int id = v.metaType().id();
    // Parsed from the text itself, with no double in between to bring in a binary error.
    if (id == QMetaType::QString) return tp::Currency::parse(v.toString());
    // Reached only by direct callers; the packet readers refuse a flag earlier, in numberCell().
    if (id == QMetaType::Bool) return tp::Currency::fromInt(v.toBool() ? 1 : 0);
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok) return std::nullopt;
    return tp::Currency::fromDouble(d);
}

bool carried(const tp::DataPacket& p, int row, const char* field) { return !absent(cellOf(p, row, field)); }
QString text(const tp::DataPacket& p, int row, const char* field) { return textOf(cellOf(p, row, field)); }
QString trimmed(const tp::DataPacket& p, int row, const char* field) { return text(p, row, field).trimmed(); }
bool flag(const tp::DataPacket& p, int row, const char* field) { return flagOf(cellOf(p, row, field)); }
qint64 integer(const tp::DataPacket& p, int row, const char* name, qint64 dflt) { return integerOfField(p, row, field(p, name), dflt); }
// Skips numberCell(), so a text "12" reads as 12 here where money() throws.
double number(const tp::DataPacket& p, int row, const char* field, double dflt) { return numberOf(cellOf(p, row, field), dflt); }
tp::Currency money(const tp::DataPacket& p, int row, const char* name) { return moneyOfField(p, row, field(p, name)).value_or(tp::Currency()); }
// Keeps nullopt where money() gives 0, for callers that must tell an amount not sent from a zero.
std::optional<tp::Currency> moneyIfCarried(const tp::DataPacket& p, int row, const char* name) { return moneyOfField(p, row, field(p, name)); }

tp::Currency entryAmount(const tp::DataPacket& p, int row, const char* name, const QString& caption)
{
    const Field f = field(p, name);
    // Tested before value_or() below, which would turn the empty cell into 0. A packet without the
    // field passes and gives 0.
    if (f.col >= 0 && absent(cellAt(p, row, f))) throw tp::Exception(badCell(p.fields[f.col].name, QStringLiteral("空")));
    const tp::Currency c = moneyOfField(p, row, f).value_or(tp::Currency());
    if (!tp::entryFits(c)) throw tp::Exception(caption + QStringLiteral("过大，请重新输入！"));
    return c;
}

} // namespace cells

// Row keeps a pointer to the packet, not a copy, so the packet must outlive it.
bool Row::has(const char* field) const { return cells::field(*m_p, field).col >= 0; }
// The overloads taking a Field are defined here because absent(), moneyOfField() and
// integerOfField() are visible only in this source file.
bool Row::isNull(cells::Field f) const { return cells::absent(cells::cellAt(*m_p, m_row, f)); }
QString Row::text(cells::Field f) const { return cells::textOf(cells::cellAt(*m_p, m_row, f)); }
double Row::number(cells::Field f, double def) const { return cells::numberOf(cells::cellAt(*m_p, m_row, f), def); }
tp::Currency Row::money(cells::Field f) const { return cells::moneyOfField(*m_p, m_row, f).value_or(tp::Currency()); }
qint64 Row::integer(cells::Field f, qint64 def) const { return cells::integerOfField(*m_p, m_row, f, def); }

} // namespace srv
