#pragma once
// Small helpers for the list, search and report methods: statements built from fixed SQL pieces with
// every client value bound, and packets made from their results with the schema's field types.
#include "app_server/db/Database.h"
#include "protocol/DataPacket.h"
#include "protocol/MovementKinds.h"
#include <QStringList>
#include <QVariantList>
#include <vector>

namespace srv::uncalled {

// The in-stock kinds: a row of one of them with T_SL > 0 is a lot still in its warehouse.
inline const QString& kInStockKinds = tp::inStockKindList();

// A statement under construction: its text and its positional bindings.
struct Sql {
    QString text;
    QVariantList binds;

    Sql() = default;
    explicit Sql(const QString& t) : text(t) {}
    Sql& add(const QString& t) { text += t; return *this; }
    Sql& add(const QString& t, const QVariantList& b) { text += t; binds += b; return *this; }
};

// The type of a computed result column (aliases the schema does not know).
struct Hint {
    const char* name;
    tp::FieldType type;
    int size = 0;
};
inline Hint money(const char* n) { return {n, tp::FieldType::Currency}; }
inline Hint qty(const char* n) { return {n, tp::FieldType::Float}; }
inline Hint whole(const char* n) { return {n, tp::FieldType::Integer}; }
inline Hint text(const char* n, int size = 50) { return {n, tp::FieldType::String, size}; }

// '' and the "all" captions of the clients' boxes mean "no condition".
bool isAll(const QString& value);

// "%text%" for LIKE … ESCAPE '\', lower case, with %, _ and \ of the text taken literally.
QString containsPattern(const QString& text);

// " and (lower(c1) like ? escape '\' or …)" when the trimmed text is not empty.
void addContains(Sql& s, const QStringList& columns, const QString& text);
// " and substr(column,1,10) >= ? / <= ?" for the given ends (first ten characters of each); an end
// that is given but no machine date is refused ("查询日期[…]不正确！").
void addPeriod(Sql& s, const QString& column, const QString& rq1, const QString& rq2);
// " and column = ?" unless the value means all.
void addEquals(Sql& s, const QString& column, const QString& value);
// " and column in (?, …)" when the list is not empty.
void addIn(Sql& s, const QString& column, const QStringList& values);
// " limit n" when n > 0, else nothing.
QString limitClause(int n);

// The code of a tree node and of every node below it (Part_Class, Customer_Type, Provide_Type);
// empty when the code means the whole tree ('' or the root "00000001").
QStringList subtreeCodes(Database& db, const QString& table, const QString& code);

// Runs the statement and gives its rows as a packet. A result column takes its spelling and type
// from the first of: the hints, the named tables (in order), any schema column of that name, its
// values.
tp::DataPacket fetch(Database& db, const Sql& s, const std::vector<const char*>& tables, const std::vector<Hint>& hints = {});

// Appends the rows of `from` (same fields) to `to`.
void appendRows(tp::DataPacket& to, const tp::DataPacket& from);

} // namespace srv::uncalled

namespace srv {
class MethodRegistry;
// The period and criteria queries of the family (uncalled_queries.cpp).
void registerUncalledQueries(MethodRegistry& r);
} // namespace srv
