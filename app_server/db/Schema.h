#pragma once
// The account-set schema, written once as a catalogue of tables, columns (neutral types), keys and
// indexes; the DDL of each engine is made from it.
#include "protocol/DataPacket.h"

#include <QLatin1String>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <vector>

namespace srv {

enum class ColType { Text, Memo, Integer, Identity, Money, Float, Flag, Date, DateTime, Blob };

// defaultSql: nullptr takes the type's default ('' for texts and date texts, 0 for numbers and
// flags, none for identities and blobs); "NULL" asks for no default at all; anything else is the
// literal SQL of the default.
struct ColumnDef {
    const char* name;
    ColType type;
    int size = 0; // text length as the packets carry it (storage never limits it)
    const char* defaultSql = nullptr;
};

struct IndexDef {
    const char* name;
    std::vector<const char*> columns;
    bool unique = false;
    const char* where = nullptr; // partial index condition, the same SQL in both engines
};

// An identity column is always the whole primary key (SQLite allows AUTOINCREMENT only there);
// a table's natural key then is a unique index.
struct TableDef {
    const char* name;
    std::vector<ColumnDef> columns;
    std::vector<const char*> primaryKey;
    std::vector<IndexDef> indexes;
};

enum class Engine { SQLite, PostgreSQL };

int schemaVersion(); // 15; version 1 was the foundation's subset (tablesOfVersion1)
const std::vector<TableDef>& schemaTables();
// The tables only the server writes (versions, posting keys, number counters, retired documents,
// logins, the cache pause); the generic statement never changes them.
const QStringList& serverOwnTables();
// "table.column" (lower case) of the password columns, hidden from the generic query and statement
// before and after login (GenericRules), and the generic statement never writes Users: a password
// is verified and changed only by the server's methods, which keep its hash.
const QStringList& passwordColumns();
// The refusal of a generic statement that would change Users.
QString usersRefusal();
// The refusal of a generic statement that would change one of serverOwnTables().
QString serverTableRefusal(const QString& table);
// The serial units in stock (tp::inStockUnitTest): the condition of their indexes (by number, and by
// warehouse and number, which the serial look-up by a typed fragment reads); a query that repeats it
// reads through them.
const char* inStockUnits();
// The quantity rows still open (quantity lots, sale rows still returnable, open loans), in the
// form the postings' reads repeat so that the partial index over them serves those reads on both
// engines: "ch || '' = '' AND T_SL > 0" (ch || '' keeps the planners off the serial number index,
// where '' is every quantity row).
const char* openQuantityRows();
// The open quantity lots among them (the in-stock kinds, tp::inStockKindTest), in the form of their
// own partial index: what a posting that takes stock reads, without the returnable sale rows.
const char* openQuantityLots();
// Indexes earlier versions made that this one no longer keeps: an upgrade drops them.
const std::vector<const char*>& retiredIndexes();
std::vector<const char*> tablesOfVersion1();

const TableDef* findTable(QStringView name);                         // case-insensitive
const ColumnDef* findColumn(const TableDef& table, QStringView name); // case-insensitive
inline const TableDef* findTable(QLatin1String name) { return findTable(QStringView(QString(name))); }
inline const ColumnDef* findColumn(const TableDef& table, QLatin1String name)
{
    return findColumn(table, QStringView(QString(name)));
}

// A column of that name (case-insensitive) anywhere in the catalogue, used to give result columns
// back their schema spelling and packet type. Answered only when every column of that name maps to
// the same packet type: the spelling of the first table in catalogue order that has it (master data
// come first, so "p_id" gives PartBasic's "P_ID" and "u_name" Users' "U_Name"), the largest text
// size among them. nullptr when unknown or when the types disagree (e.g. "id": identity in one
// table, text in another; "zt": integer, text and flag).
const ColumnDef* findAnyColumn(QStringView name);

tp::FieldType packetType(const ColumnDef& column);
int packetSize(const ColumnDef& column); // the size for a packet field: text length, else 0

// The engine's column type and default clause.
QString columnTypeSql(const ColumnDef& column, Engine engine);
QString columnDefaultSql(const ColumnDef& column); // e.g. "''", "0", "1"; empty for none

// CREATE TABLE, then the table's indexes (createIndexSql).
QStringList createTableSql(const TableDef& table, Engine engine);
// CREATE [UNIQUE] INDEX IF NOT EXISTS for every index of the table; an upgrade runs them again
// after it has added missing columns.
QStringList createIndexSql(const TableDef& table, Engine engine);
// ALTER TABLE … ADD COLUMN with the column's type and default (existing rows take the default).
// A key column is added as a plain column; an identity column cannot be added on SQLite (empty).
QString addColumnSql(const TableDef& table, const ColumnDef& column, Engine engine);

// The fixed rows a new account set needs. Each statement inserts only what is missing, so it can
// also run after an upgrade has created new tables. The operator admin is not among them.
QStringList seedSql(Engine engine);

// The settlement methods the terminal's tenders book to besides cash ("支付宝", "微信", "扫呗",
// "其它2"), each inserted when missing: part of seedSql, and run by every upgrade, so an account
// set made before them gets them too.
QStringList tenderSettlementSql();

// A text as an SQL string literal.
QString sqlString(const QString& s);

} // namespace srv
