#pragma once
// Shared pieces of the master-data methods: record packets applied by name, unique codes, renames
// carried through every table, opening stock. Document numbers and stock come from ledger/Ledger.h.
#include "app_server/Call.h"
#include "app_server/db/Database.h"
#include "app_server/db/Schema.h"
#include "app_server/methods/Cells.h"
#include "protocol/DataPacket.h"
#include "protocol/Pricing.h"
#include <QSet>
#include <QStringList>
#include <optional>
#include <vector>

namespace srv::master {

// Packet cells are read the one way of Cells.h.
using cells::carried;
using cells::flag;
using cells::integer;
using cells::money;
using cells::moneyIfCarried;
using cells::number;
using cells::text;
using cells::trimmed;

// The one record of a record packet; refuses an empty packet.
void needRecord(const tp::DataPacket& p, const QString& what);

// A value converted to what a column of that type is bound with; invalid when it cannot be.
QVariant bindValue(const ColumnDef& col, const QVariant& cell);

// ---- records applied by name --------------------------------------------------------------------

// Column values to write into one table, in schema spelling.
class Values {
public:
    explicit Values(const char* table);
    const TableDef& table() const { return *m_table; }
    // Takes every column of the table that the packet row carries, except the ones listed
    // (lower case) in `skip`. A carried text in `keepIfBlank` that is blank is skipped too.
    void fromPacket(const tp::DataPacket& p, int row, const QSet<QString>& skip = {},
                    const QSet<QString>& keepIfBlank = {});
    void set(const char* column, const QVariant& v); // replaces or adds
    void remove(const char* column);
    bool has(const char* column) const;
    QVariant get(const char* column) const;
    bool isEmpty() const { return m_cols.isEmpty(); }

    void insert(Database& db) const;
    // Updates the rows matching `where` (SQL with ? bindings); nothing when no column is set.
    void update(Database& db, const QString& where, const QVariantList& whereBinds) const;

private:
    int indexOf(const char* column) const;
    const TableDef* m_table;
    QStringList m_cols;
    QVariantList m_vals;
};

// ---- codes and names ----------------------------------------------------------------------------

bool exists(Database& db, const QString& sql, const QVariantList& binds);
// The refusal of a record code about to be added (zt 0) or changed (zt 1), given whether a record
// holds it; empty when the record may be written. `what` names the record (商品, 客户 ...);
// `blank` replaces the message for a blank code.
QString codeRefusal(const QString& what, const QString& code, bool onFile, int zt, const QString& blank = {});
bool goodsExists(Database& db, const QString& pid);
// codeRefusal for goods.
QString goodsCodeRefusal(const QString& pid, bool onFile, int zt);
// Refuses a blank code or one no goods holds.
void needGoods(Database& db, const QString& pid);
// The distinct codes of one field over the packet's rows, trimmed, blanks left out, in order.
QStringList codeList(const tp::DataPacket& p, const char* field);
// The next free code of a table: the largest code of `width` digits plus one, with leading zeros,
// never one already on file.
QString nextCode(Database& db, const char* table, const char* column, int width);

// A (table, column) pair that stores a name or code, with an optional extra condition.
struct NameRef {
    const char* table;
    const char* column;
    const char* condition = nullptr;
};
// Every column of the catalogue whose name (case-insensitive) is one of `columns`, except in the
// tables listed in `except`.
std::vector<NameRef> catalogueColumns(const QStringList& columns, const QStringList& except = {});
// Replaces oldValue by newValue in every listed column.
void renameEverywhere(Database& db, const std::vector<NameRef>& refs, const QString& oldValue, const QString& newValue);

// ---- promotions -----------------------------------------------------------------------------------

// The goods' promotion row (Part_Money) as the shared pricing rule reads it; none when it has none.
std::optional<tp::PromotionRow> promotionOf(Database& db, const QString& pid);

// ---- parties ---------------------------------------------------------------------------------------

enum class Party { Customer, Supplier };
// Whether a call of the party's record method (Update_Khxx, Update_Ghsxx) sets a non-zero opening
// balance on a new party or changes the one of a party on file: the work of the opening balances'
// right. The rights table asks it before the call is run.
bool changesOpeningBalance(Call& c, Party party);

// ---- stock -----------------------------------------------------------------------------------------

// One unit or quantity of an opening stock.
struct OpeningUnit {
    QString ch, ys, pz;
    tp::Currency dj;
};
struct OpeningStock {
    QString pid, ware, unit, chain, user;
    double quantity = 0;      // quantity goods; serial goods count their units
    tp::Currency cost;        // unit cost of quantity goods
    QList<OpeningUnit> units; // serial units; empty for quantity goods
};
// What the refusals of an opening stock ask of the account set, read before they are checked (a
// batch reads them for all its rows at once).
struct OpeningFacts {
    bool goodsOnFile = false;
    bool keepsNoStock = false; // the goods keeps no stock (Kc_SP)
    bool wareOnFile = false;
    bool movedInWare = false; // the goods has movements other than its opening in that warehouse
};
// The first refusal of an opening stock, in the order they are checked; empty when it may be
// booked. The one list of them for every road that books an opening.
QString openingRefusal(const OpeningStock& o, const OpeningFacts& f);
// Replaces the opening stock (movement kind 1) of one goods in one warehouse; stock, cost, lots and
// numbers go through the ledger like every other receipt.
void bookOpeningStock(Database& db, const OpeningStock& o);
// The same for goods written in this transaction, with no stock or movement rows yet, each with a
// quantity above 0 in an existing warehouse: the rows bookOpeningStock writes for each in turn, a
// few statements for all.
void bookNewGoodsOpenings(Database& db, const std::vector<OpeningStock>& all);

// Registration of each family.
void registerGoods(MethodRegistry& r);
void registerPromotions(MethodRegistry& r);
void registerParties(MethodRegistry& r);
void registerStaff(MethodRegistry& r);
void registerOrganisation(MethodRegistry& r);

} // namespace srv::master
