#pragma once
// The one way every method reads a client's packet cells, and the server's clock.
//
// A cell is carried when its field exists (names are case-insensitive) and the cell is not null.
// A cell not carried reads as the default: '' for texts, 0 (or the given default) for numbers,
// false for flags. Money is read exactly from a number cell (never a text or a flag);
// a money cell read as text is the amount as the shop sees it: "500", "12.5", never "500.0000".
#include "app_server/db/Database.h"
#include "app_server/methods/Clock.h"
#include "protocol/Currency.h"
#include "protocol/DataPacket.h"
#include "protocol/InputLimits.h"
#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

namespace srv {

// Shortest decimal form of an amount: 500, 500.5, -0.25.
QString shortAmount(tp::Currency c);

namespace cells {

// The refusal of a cell that does not hold what its reader reads: "字段[name]的值不正确：text".
QString badCell(const QString& field, const QString& shown);

// What one cell value reads as (the rules above).
QString textOf(const QVariant& v);
double numberOf(const QVariant& v, double dflt = 0);
qint64 integerOf(const QVariant& v, qint64 dflt = 0);
bool flagOf(const QVariant& v); // true, or a number other than 0 ("true" as text too)
// Money of a carried cell; nullopt when not carried, blank or not a number.
std::optional<tp::Currency> moneyIfAny(const QVariant& v);

// A field of one packet looked up once, for reading it row after row: it reads as by its name.
struct Field {
    int col = -1; // -1: the packet has no such field
};
Field field(const tp::DataPacket& p, const char* name);
// The cell of a field looked up (null when the field or the row is not there).
QVariant cellAt(const tp::DataPacket& p, int row, Field f);

// The money readers refuse a text or flag cell, and integer a fraction, a flag or a text that is
// not a number, with badCell: no layout declares an amount as text or a flag, nor a whole number
// (a count of points, a code) with decimals or as a flag.
bool carried(const tp::DataPacket& p, int row, const char* field);
QString text(const tp::DataPacket& p, int row, const char* field);
QString trimmed(const tp::DataPacket& p, int row, const char* field);
bool flag(const tp::DataPacket& p, int row, const char* field);
qint64 integer(const tp::DataPacket& p, int row, const char* field, qint64 dflt = 0);
double number(const tp::DataPacket& p, int row, const char* field, double dflt = 0);
tp::Currency money(const tp::DataPacket& p, int row, const char* field); // 0 when not carried or bad
std::optional<tp::Currency> moneyIfCarried(const tp::DataPacket& p, int row, const char* field);
// An amount a money box takes: a null cell of a field the packet has is refused with badCell (the
// forms always fill their amounts), one past tp::entryFits "<caption>过大，请重新输入！".
tp::Currency entryAmount(const tp::DataPacket& p, int row, const char* field, const QString& caption);

} // namespace cells

// One row of a client packet, read by field name with the rules above.
class Row {
public:
    Row(const tp::DataPacket& p, int row) : m_p(&p), m_row(row) {}
    bool has(const char* field) const; // the field exists, carried or not
    bool isNull(const char* field) const { return !cells::carried(*m_p, m_row, field); }
    QString text(const char* field) const { return cells::text(*m_p, m_row, field); }
    double number(const char* field, double def = 0) const { return cells::number(*m_p, m_row, field, def); }
    tp::Currency money(const char* field) const { return cells::money(*m_p, m_row, field); }
    qint64 integer(const char* field, qint64 def = 0) const { return cells::integer(*m_p, m_row, field, def); }
    bool flag(const char* field) const { return cells::flag(*m_p, m_row, field); }
    int index() const { return m_row; }
    // The same by a field looked up once (cells::field) for many rows of the packet.
    bool has(cells::Field f) const { return f.col >= 0; }
    bool isNull(cells::Field f) const;
    QString text(cells::Field f) const;
    double number(cells::Field f, double def = 0) const;
    tp::Currency money(cells::Field f) const;
    qint64 integer(cells::Field f, qint64 def = 0) const;

private:
    const tp::DataPacket* m_p;
    int m_row;
};

} // namespace srv
