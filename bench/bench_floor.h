#pragma once
// The floor of a posting: the rows it writes, written by a bare transaction on the account set's
// own tables, indexes and triggers, opened as the server opens it (its pragmas, its commit
// settings), with statements prepared once and every row found by its key. Whatever a posting
// costs beyond its floor is the server's own work: reading and checking the document, finding
// the rows, the round trips. The values a floor writes are read before its transaction starts.
//
// The shop both sides post in is made here too, so the postings benchmark and the floor's test
// post the same documents: units SN(n), even n in 仓库1 and odd in 仓库2, of goods BP(n % 100);
// quantity goods BQ0..BQ99 in lots of ten (even ones in 仓库1), the last ten lots of each open; customer K001; members
// M0001..M1000 of type 普通 with stored value and points.
#include "app_server/db/Database.h"
#include "protocol/DataPacket.h"
#include <QHash>
#include <QSet>
#include <functional>
#include <memory>
#include <vector>

namespace floors {

// An account set of `rows` movement rows of history: half serial receipts, four fifths of those
// units sold, a tenth quantity receipts; and `spare` more units in stock for the run to sell.
// `tillSales`: the members' stored value and points, and the quantity lots of 仓库1, last for that
// many member sales more (beyond the first few) on top of that history.
struct Size {
    int rows, serialReceipts, sold, tillSales;
    Size(int n, int spare = 0, int till = 0) : rows(n + spare), serialReceipts(n / 2 + spare), sold(n / 10 * 4), tillSales(till) {}
};

constexpr int kMembers = 1000;
constexpr int kSaleLines = 20;

// Writes the shop in bulk with the cache triggers held: the caller makes every cached balance true
// with Update_Data before posting.
void buildShop(srv::Database& db, const Size& z);

// Units in stock not yet taken, per warehouse, handed out in order (unit numbers of one parity).
class Units {
public:
    explicit Units(const Size& z) : m_next{z.sold + 2, z.sold + 1}, m_end(z.serialReceipts) {}
    // The next n units of 仓库1 (w 0) or 仓库2 (w 1); empty when fewer are left.
    QStringList take(int w, int n);
    int left(int w) const { return (m_end - m_next[w]) / 2 + 1; }
    int next(int w) const { return m_next[w]; }
    void skip(int w, int n) { m_next[w] += 2 * n; }

private:
    int m_next[2];
    int m_end;
};

QString warehouse(int w); // 仓库1, 仓库2

// The lines and header of a 20-line wholesale sale (Save_PfXs) of these units out of warehouse w,
// to K001 at 1500 a unit, a third paid in cash, under posting key `key`.
tp::DataPacket serialSaleLines(const QStringList& units);
tp::DataPacket serialSaleHeader(int w, const QString& key, int lines = kSaleLines);
// The goods and members a till's member sale names: units SN(n) of goods <units>(n % 100), the
// quantity goods <cases>(step × ((3k + q) % count)), members M(1 + 7919k % members) of `digits`
// digits. The default is the shop above; the retail benchmark's shop is another.
struct TillShop {
    QString units = QStringLiteral("BP"), cases = QStringLiteral("BQ");
    int caseCount = 50, caseStep = 2; // the even quantity goods, the ones kept in 仓库1
    int members = kMembers, digits = 4;
    QString unitGoods(const QString& ch) const;
    QString caseGoods(int k, int q) const;
    QString memberOf(int k) const;
};

// The lines and header of a till's member sale (Save_HyXs) in 仓库1: two units at 1999 and one each
// of three quantity goods at 39, paid by cash, stored value, points and a wallet; the member and
// the goods chosen by `k`.
tp::DataPacket memberSaleLines(const QStringList& twoUnits, int k, const TillShop& shop = {});
tp::DataPacket memberSaleHeader(int k, const QString& key, const TillShop& shop = {});

struct Row;

// The floor transactions, on a connection of their own.
class Floor {
public:
    explicit Floor(std::unique_ptr<srv::Database> db);
    ~Floor();
    // The rows the wholesale sale above writes: its number's counter, the movement rows, the units
    // taken by their key, the stock of each goods, the head with its balances (party and
    // settlement, by the triggers), its allocation row and the posting key. Answers the
    // transaction's milliseconds.
    double serialSale(const QStringList& units, int w, const QString& key);
    // The rows the member sale above writes: counter, movement rows, units taken and quantity lots
    // lowered by their key, stock, the head with its balances (member's stored value and points,
    // settlement), the member's spend total and the posting key.
    double memberSale(const QStringList& twoUnits, int k, const QString& key);
    // The processor time of the process over the last transaction, ms (a database server's own not in it).
    double lastCpuMs() const { return m_cpuMs; }

    class Runner;

private:
    std::unique_ptr<srv::Database> m_db;
    std::unique_ptr<Runner> m_run;
    int m_hold = 0;
    double m_cpuMs = 0;
    QString number(const QString& prefix, bool& known);
    // One transaction: begun, the counter of number `id` (its row `counted` already), `body`, the
    // commit; answers its milliseconds.
    double transaction(const QString& id, bool counted, const std::function<void(Runner&)>& body);
    using Sums = std::vector<std::pair<QByteArray, QVariantList>>; // prepared statements and their values
    QHash<QString, QByteArray> m_sums;                             // their names by text
    Sums summaryRows(const std::vector<Row>& rows);
    void writeMovements(Runner& r, const char* statement, const QVariantList& rows, const Sums& sums);
};

// The batch price change the master-data benchmark makes through its window, over the goods of one
// category, as one set-wise statement per formula in the window's row order: 计划进价2 = the
// average cost + 5, 零售价格 = 零售价格 × 110 %, 会员售价 = 零售价格 − 2; in one transaction.
class PriceFloor {
public:
    explicit PriceFloor(std::unique_ptr<srv::Database> db);
    ~PriceFloor();
    // Answers the transaction's milliseconds.
    double change(const QString& category);

private:
    std::unique_ptr<srv::Database> m_db;
    std::unique_ptr<Floor::Runner> m_run;
};

// One row of a goods import sheet, as the import window reads it: code, name, unit, retail price,
// opening quantity and cost.
struct ImportRow {
    QString code, name, unit;
    double retail = 0, quantity = 0, cost = 0;
};

// The rows a batch of the goods import writes (Update_Spxx_Pl): the goods, each with its short
// code, under the root category; for those with a quantity their stock row and opening movement
// in `ware`, numbered by the counter; all in one transaction, as the server writes a batch.
class ImportFloor {
public:
    ImportFloor(std::unique_ptr<srv::Database> db, const QString& ware, const QString& user, const QString& chain);
    ~ImportFloor();
    // Answers the transaction's milliseconds.
    double batch(const QList<ImportRow>& rows);

private:
    std::unique_ptr<srv::Database> m_db;
    std::unique_ptr<Floor::Runner> m_run;
    QString m_ware, m_user, m_chain;
    QSet<int> m_prepared; // the batch sizes whose inserts are prepared: goods counts, opening counts negated
    void prepareFor(int goods, int openings);
};

} // namespace floors
