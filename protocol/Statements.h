#pragma once
// The catalogue of the programs' own write statements (Exe_SQL). Every statement the back office
// and the terminal send is declared once here: its shape, a typed slot for each value, the rights
// item of the form that sends it and the rules its values must pass. The clients build their
// statements only from these declarations (render); the server runs a client's statement only when
// its text matches one (match), the operator holds its item and its values pass, and then runs the
// declaration's own shape with the values bound, never the text it was sent.
//
// The declarations live in one file per area (StatementsMembers.h, ...); catalogue() lists them all.
#include "Rights.h"
#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <limits>

namespace tp::Statements {

// What a slot takes; the kind is the first rule its value passes.
enum class Kind : quint8 {
    Text,     // a quoted text: no NUL, at most its column's size
    Integer,  // a whole number: a key, a code, a count
    Flag,     // 0 or 1
    Money,    // an amount: at most four decimals, within the largest entry (InputLimits.h)
    Quantity, // a quantity: at most the decimals the quantity columns keep
    Number,   // any other number (a rate, a points factor): its bounds in min and max
    Date,     // a quoted machine date (yyyy-MM-dd) within the dates a shop uses
    DateTime, // the same, optionally with a time (yyyy-MM-dd HH:mm[:ss])
};

struct Slot {
    // "Table.Column" the value is stored in or compared with: its text size, its name in messages
    const char* column = nullptr;
    Kind kind = Kind::Text;
    // numbers: the bounds (by default not below 0; Money and Quantity also within the largest entry)
    double min = 0;
    double max = std::numeric_limits<double>::infinity();
    bool nullOk = false;
    // "Table.Column": a row holding the value must exist (checked by the server)
    const char* mustExist = nullptr;
    // the value is a list "(v, v, ...)" of at most kLongestList values of the kind, for an IN list
    bool list = false;
    // a date that is no document's (a birthday): any real date from 1900-01-01 on, not only the
    // dates a shop's documents use
    bool anyDate = false;
    // what the user calls the value ("单位名称"), for the refusals; without it they say "输入的值"
    const char* caption = nullptr;
};

inline constexpr int kLongestList = 1000;

// Who may send it: an operator holding any item of anyOf; or, with anyOf empty, every operator
// logged in, `open` saying why in one line. A statement names one or the other.
struct Right {
    QList<Rights::Item> anyOf;
    const char* open = nullptr;
};

struct Statement {
    // unique, "area.what": "units.add"
    const char* name = nullptr;
    // the SQL with a `?` for each slot, in slot order: "insert into P_Unit(P_Unit) values(?)"
    const char* shape = nullptr;
    QList<Slot> fields; // the slots, in the order of the shape's `?`
    Right right;
    // a rule over several values or the database beyond mustExist, by name: the server implements
    // it (app_server) and refuses to start when a named rule has none
    const char* serverRule = nullptr;
};

// Every declared write statement, in area order.
const QList<const Statement*>& catalogue();
// The one of that name; null when none.
const Statement* find(const QString& name);

// The text a client sends: the shape with each value written as a literal of its slot's kind (a
// text quoted with its quotes doubled, a number in the C locale, a date as its text, null as null,
// a list in parentheses). Throws std::invalid_argument when the values do not fit the slots.
QString render(const Statement& s, const QList<QVariant>& values);

// The declaration a sent text matches and the values it carries (texts as QString, numbers as
// qint64 or double, lists as QVariantList); statement null when none matches. Outside the literals
// the text is compared token by token, without regard to case or spacing; each `?` takes exactly
// one literal of its slot's kind (a number may carry a leading minus). A comment, a second
// statement or any other token makes it match nothing.
struct Match {
    const Statement* statement = nullptr;
    QList<QVariant> values;
};
Match match(const QString& sql);
Match match(const QString& sql, const QList<const Statement*>& among);

// The rules a value passes without the database: its kind, no NUL, its bounds (a whole number also
// within 32 bits, an amount or quantity within the largest entry either way), its decimals (at most
// four), a date within 2000-01-01 .. a year after `today`. Empty when it passes, else the message a
// user reads. The text size needs the column's size, which the server knows: `textSize` characters
// (0: not checked).
QString checkValue(const Slot& slot, const QVariant& value, const QDate& today, int textSize = 0);

} // namespace tp::Statements
