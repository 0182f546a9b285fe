#pragma once
// The bookkeeping every posting shares: reading client packets, document numbers, posting keys,
// movement rows, serial lots, stock quantity and moving-average cost, party and account balances,
// allocations, prepayment deductions and the retirement of temporary documents.
//
// Every function runs on the caller's open write transaction (the dispatcher's) and never commits.
// Refusals go through srv::refuse (the whole posting is rolled back); database errors raise
// tp::Exception. Money is tp::Currency (four decimals); quantities are doubles, stored as sent.
#include "app_server/db/Database.h"
#include "app_server/methods/Clock.h"
#include "protocol/Currency.h"
#include "protocol/DataPacket.h"
#include "protocol/MovementKinds.h"
#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QString>
#include <optional>
#include <vector>

namespace srv {
// Refuses the call the posting runs in (defined with the call: rolled back, the client gets the
// status and message). The ledger's refusals answer status 1.
[[noreturn]] void refuse(const QString& message, int status);
} // namespace srv

namespace srv::ledger {

// The server's time is srv::clock; client packets are read in methods/ (PostingFrame.h).

// Quantities are doubles: a difference below this is none.
constexpr double kEps = 1e-9;

// ---------------------------------------------------------------- values

// A header date made fit for movement rows and heads: "yyyy-mm-dd hh:mm:ss" is kept,
// "yyyy-mm-dd hh:mm" gets ":00", a date alone gets the server's current time, an empty text becomes
// clock::now(). Anything else, or a day outside the days a shop uses, is refused (requireShopDate).
QString normaliseDate(const QString& rq);

// ---------------------------------------------------------------- numbers and keys

// "prefix + server date yyyymmdd + sequence" (four digits, wider after 9999), counted per prefix
// and day in Sys_DjNo inside the caller's transaction.
QString nextNumber(Database& db, const QString& prefix);
// The numbers that n calls of nextNumber in a row hand out, in three statements while the counter
// has not lost track.
QStringList nextNumbers(Database& db, const QString& prefix, int n);
// The same with the counter's step sent now and the number taken by the function given back (once):
// on a database server the step goes in the round trip of the next answer waited for.
std::function<QString()> nextNumberLater(Database& db, const QString& prefix);

// Posting keys (header field Client_Key): the number a key was first posted under, '' when the key
// is empty or not posted yet.
QString postedNumber(Database& db, const QString& clientKey);
// The same asked for now and read by the function given back (Database::execLater).
std::function<QString()> postedNumberLater(Database& db, const QString& clientKey);
// Records the key with the number of this posting; nothing for an empty key.
void recordPostingKey(Database& db, const QString& clientKey, const QString& djid);

// ---------------------------------------------------------------- master data

struct Goods {
    QString pid, name, unit, barcode;
    bool nonStock = false;            // PartBasic.Kc_SP <> 0: no stock, no lots, cost 0
    int tc = 0;                       // commission mode 0..3
    tp::Currency tcMoney;             // amount (mode 1) or percentage (modes 2, 3)
    tp::Currency lastPurchasePrice;   // Lately_PurchasePrice
    // what a member earns on it at the till
    bool fixedPoints = false;         // P_jf_zt: fixed points instead of points by amount
    qint64 points = 0;                // P_jf: the fixed points a unit
    tp::Currency categoryRate;        // Part_Class.jf of its category (P_Specifications): yuan a point
};

// Goods records read once per posting.
class GoodsCache {
public:
    explicit GoodsCache(Database& db) : m_db(db) {}
    // Refuses "商品[pid]不存在！" for an unknown code.
    const Goods& get(const QString& pid);
    const Goods* find(const QString& pid); // nullptr when unknown
    // Reads the records of all these codes not read yet in one statement.
    void prefetch(const QStringList& pids);
    // The same statement sent now (Database::execLater), its rows taken in when a record is next
    // asked for.
    void prefetchLater(const QStringList& pids);

private:
    static Goods fromRow(const QSqlQuery& q);
    void takeSent();
    Database& m_db;
    QHash<QString, std::optional<Goods>> m_cache;
    std::function<QSqlQuery()> m_sent;
    QSet<QString> m_sentFor;
};

// "?, ?, …" for the values of an IN list, which are appended to `binds`. The list is padded to one of
// a few lengths by repeating its last value, so that lists of about the same length run one
// prepared statement. An empty list gives "null" (matches nothing).
QString inList(const QVariantList& values, QVariantList& binds);
// "(?), (?), …" for the same values as rows of a VALUES list (column1), padded alike; "(null)" for
// none. A check of many values inside a write transaction probes its table row by row from these
// (`exists (… where col = v.column1)`): an IN list of many parameters, planned once for any values,
// is read by its statistics and scans the table while they lag behind a bulk write.
QString valuesList(const QVariantList& values, QVariantList& binds);

// Sys_Setup.Fkc ("库存为零时允许出库").
bool negativeStockAllowed(Database& db);
// The same asked for now, its one row read by the function given back (Database::execLater).
std::function<QSqlQuery()> negativeStockAllowedLater(Database& db);
bool warehouseExists(Database& db, const QString& w);
bool settlementExists(Database& db, const QString& name);
// The default supplier (ProvideBasic.mr <> 0), '' when none.
QString defaultSupplier(Database& db);

// Commission of a sale or return row by the goods' own setting (tcje): 1 Tc_Money × sl;
// 2 Tc_Money/100 × dj × dzl × sl; 3 Tc_Money/100 × (dj × dzl − cb) × sl; 0 and gift lines (dzl 0) 0.
tp::Currency commission(const Goods& g, double sl, tp::Currency dj, double dzl, tp::Currency cb);

// ---------------------------------------------------------------- stock (Stock)

struct StockLevel {
    bool exists = false;
    double qty = 0;        // Part_SL
    tp::Currency cost;     // Part_CB
};
StockLevel stockLevel(Database& db, const QString& pid, const QString& w);
// The levels of many goods in w, a few thousand goods a statement; goods without a row are left out.
QHash<QString, StockLevel> stockLevels(Database& db, const QStringList& pids, const QString& w);
// The same read sent now and read by the function given back (Database::execLater).
std::function<QHash<QString, StockLevel>()> stockLevelsLater(Database& db, const QStringList& pids, const QString& w);
// Refuses "[P_Name]库存数量小于出库数量。".
[[noreturn]] void refuseShortStock(const Goods& g);

// Part_SL is a cache of the movement rows (db/Caches.h): these functions read it, write Part_CB
// only and give the Part_SL that holds once the caller has written (or deleted) the line's row,
// which it does before the next line of the same goods and warehouse.
//
// Receipt of q at unit cost c (kinds 1, 2, 5, 8, 10, 16, terminal negative line, undone issues):
// Part_SL += q; Part_CB := moving average while the old Part_SL > 0, else c. Creates the row.
// Returns Part_SL after; `costBefore` (when given) gets Part_CB before, null when there was no row.
double stockIn(Database& db, const QString& pid, const QString& w, double q, tp::Currency c, QVariant* costBefore = nullptr);
// The moving average after a receipt of q at c into qty at cost.
tp::Currency averageAfterReceipt(double qty, tp::Currency cost, double q, tp::Currency c);

// How an issue meets a warehouse that holds less than it takes.
enum class ShortStock {
    Refuse, // refused unless Sys_Setup.Fkc allows negative stock
    Book,   // booked whatever the stock holds (stocktaking: the count is the stock)
};

struct IssueResult {
    tp::Currency cost; // Part_CB before the issue: the row's cb
    double after = 0;  // Part_SL after
};
// Issue of q (kinds 3, 4, 7, 9, 15, 17): Part_SL −= q, Part_CB unchanged. With ShortStock::Refuse the issue is
// refused "[P_Name]库存数量小于出库数量。" when the warehouse holds less than q and Sys_Setup.Fkc is off
// (pass `allowNegative` = negativeStockAllowed(db)). A missing row is created with Part_SL −q and
// Part_CB = the goods' last purchase price.
IssueResult stockOut(Database& db, const Goods& g, const QString& w, double q, ShortStock shortStock, bool allowNegative);

// What a receipt row recorded of the stock it entered: Part_SL after it (KC_sl) and Part_CB before
// it (Pre_CB; null on rows written before it was kept).
struct ReceiptTrace {
    qint64 autoId = 0;
    double kcSl = 0;
    QVariant preCb;
};
// Undo of a receipt of q at cost c: Part_SL −= q; Part_CB := (Part_SL × Part_CB − q × c) / (Part_SL − q)
// while Part_SL − q > 0, else unchanged. When `trace` shows that nothing has touched the stock
// since that receipt (it is the goods' latest row in w, Part_SL is its KC_sl and Part_CB the average
// it made), Part_CB goes back to its Pre_CB exactly: the rounded average alone cannot be undone
// exactly. Refused like stockOut (ShortStock::Refuse) when the stock would go below zero with Fkc off.
// Returns Part_SL after.
double stockUndoIn(Database& db, const Goods& g, const QString& w, double q, tp::Currency c, ShortStock shortStock, bool allowNegative,
                   const ReceiptTrace* trace = nullptr);

// Stock.xssl += sl (net sold: Σ sl of kinds 4 and 5); creates the row when missing.
void addSold(Database& db, const QString& pid, const QString& w, double sl);
// The same for many goods of one warehouse in one statement (rows that exist; others are made).
void addSold(Database& db, const QHash<QString, double>& slByGoods, const QString& w);

// ---------------------------------------------------------------- movement rows (StockChange)

// One StockChange row: every column of the movement ledger. Compare_ZW '', wx_zt 0, Useful_Life ''
// and Unit_SL = sl are written by insertMovement; jrrq is the server's time.
struct Movement {
    QString id;              // document number
    int zt = 0;
    QString ztsm;
    QString pid;
    tp::Currency dj;
    double sl = 0;           // signed as the kind wants it
    double dzl = 1;
    tp::Currency cb;
    double tsl = 0;          // T_SL of the new row
    double kcSl = 0;         // KC_sl: Part_SL of W_Name after this row
    QString ch, ys, pz, bz;
    QString wName, wNameKcdb;
    QString dwId, dwName;
    QString dateTime;        // normalised header date
    QString user, handler, settlement, invoiceNo, chain;
    QString unit, barcode;   // T_P_Unit, T_P_Tm
    tp::Currency tcje;
    bool sptj = false;
    QVariant preCb;          // receipts: Part_CB of W_Name before the row (Pre_CB); null otherwise
};
// The kind a posting writes a movement row of, and its ztsm: the kind's own text (tp::moveKind)
// unless the posting names another ({MoveKind::Loss, "盘点报损"}).
struct RowKind {
    RowKind(tp::MoveKind k) : kind(k), ztsm(tp::moveKindText(k)) {}
    RowKind(tp::MoveKind k, const QString& text) : kind(k), ztsm(text) {}
    tp::MoveKind kind;
    QString ztsm;
};

// Inserts the row and answers its Auto_ID.
qint64 insertMovement(Database& db, const Movement& m);
// Inserts the rows in their order, several to a statement, and answers their Auto_IDs in that order.
std::vector<qint64> insertMovements(Database& db, const std::vector<Movement>& rows);
// The same rows sent now, their Auto_IDs read by the function given back (Database::execLater).
std::function<std::vector<qint64>()> insertMovementsLater(Database& db, const std::vector<Movement>& rows);

// ---------------------------------------------------------------- serial units and lots

struct Lot {
    qint64 autoId = 0;
    int zt = 0;
    QString id, pid, wName, dwId, ch, ys, pz;
    tp::Currency dj, cb;
    double sl = 0, tsl = 0;
};

// The unit's in-stock row (ch, zt in-stock kind, T_SL > 0), anywhere or in warehouse w.
std::optional<Lot> inStockLot(Database& db, const QString& ch);
std::optional<Lot> inStockLot(Database& db, const QString& ch, const QString& w);
// The in-stock rows of all these units, anywhere or in warehouse w, a few thousand units a
// statement, by serial number, each unit's rows in Auto_ID order. The one set-wise reader of units.
QHash<QString, std::vector<Lot>> inStockLots(Database& db, const QStringList& chs);
// The same read sent now and read by the function given back (Database::execLater).
std::function<QHash<QString, std::vector<Lot>>()> inStockLotsLater(Database& db, const QStringList& chs);
QHash<QString, std::vector<Lot>> inStockLots(Database& db, const QStringList& chs, const QString& w);
// A kind-15 row of the unit with T_SL > 0.
bool onLoan(Database& db, const QString& ch);
// The movement row with that Auto_ID.
std::optional<Lot> movementRow(Database& db, qint64 autoId);
// The movement rows with these Auto_IDs (those that exist), a few thousand a statement.
QHash<qint64, Lot> movementRows(Database& db, const std::vector<qint64>& autoIds);

// Outgoing serial line: the unit's lot in w (of goods `pid` when given) gets T_SL 0 by a conditional
// update (exactly one row must change). Refused "串号[ch]不在仓库[w]的库存中！" otherwise (also when a
// second workstation took it first). Answers the lot as it was.
Lot takeSerialLot(Database& db, const QString& ch, const QString& w, const QString& pid = QString());
// The same without refusing: nullopt when the unit is not in stock in w.
std::optional<Lot> tryTakeSerialLot(Database& db, const QString& ch, const QString& w, const QString& pid = QString());

// Incoming new unit (kinds 1, 2, 10): true when the serial number is in stock anywhere or on loan.
bool serialOnFile(Database& db, const QString& ch);
// Once the shop owns the unit again it is no longer returnable as a sale: T_SL 0 on its kind-4 rows.
void closeReturnableSales(Database& db, const QString& ch);

// Outgoing quantity line: lowers the lots of the goods in w (ch '', in-stock kind, T_SL > 0), oldest
// Auto_ID first, by q in total; what cannot be matched is left unmatched.
void consumeQuantityLots(Database& db, const QString& pid, const QString& w, double q);
// Undone issue of q: refills the quantity lots of the goods in w newest first, each up to its own
// quantity, by min(q, max(0, after) − max(0, before)) so that Σ T_SL stays max(Part_SL, 0).
void refillQuantityLots(Database& db, const QString& pid, const QString& w, double q, double before, double after);
// Undone serial issue: the latest lot of the unit in w below `beforeAutoId` with T_SL 0 gets T_SL 1.
void reviveSerialLot(Database& db, const QString& ch, const QString& w, qint64 beforeAutoId);
// Terminal line taken back: the latest lot of the unit in any warehouse below `beforeAutoId` (the sale
// row) with T_SL 0 gets T_SL 1; answers it (its W_Name is where the unit re-enters), nullopt when none.
std::optional<Lot> reviveLatestLot(Database& db, const QString& ch, qint64 beforeAutoId);
// The unit's latest returnable sale row (kind 4, T_SL > 0), of party `dwId` when not empty.
std::optional<Lot> latestReturnableSale(Database& db, const QString& ch, const QString& dwId = QString());
// T_SL of a new lot: 1 for a serial unit; for a quantity lot min(q, max(0, Part_SL after)).
double newLotQty(bool serial, double q, double partSlAfter);

// ---------------------------------------------------------------- parties, accounts, allocations

enum class Side { Customer, Supplier };

// What a head is (Dj_zt of PJ_CK / PJ_RK, and the zt of the allocations made against it).
enum class HeadKind : int {
    Sheet = 1,   // a sale or a purchase receipt
    Return = 2,  // its return
    Payment = 3, // a payment, a prepayment, an opening balance
};

// The balances as stored. They are caches the triggers keep (db/Caches.h): C_Money is
// Σ (YS_je − SS_je − YH_je − yfk_je) of the customer's PJ_CK heads, Provide_Money the same of the
// supplier's PJ_RK heads; 0 for an unknown party.
tp::Currency partyBalance(Database& db, Side s, const QString& id);
bool partyExists(Database& db, Side s, const QString& id);

// Settlement.dqje: S_Money + Xj_Yh_jl.je − pj_rk.SF + pj_ck.SS − expenses (Fy_Sr_jl.zt 0) +
// incomes (zt 1) + M_Money.M_M_Money + settled repairs, over all dates (a cache kept by the
// triggers). 0 for an empty or unknown name.
tp::Currency settlementBalance(Database& db, const QString& name);

// One KhFk / GhsFk row (Date_Time of the paying document, fk_jrrq the server's time).
void insertAllocation(Database& db, Side s, const QString& toId, const QString& fkId, const QString& dateTime,
                      tp::Currency fk, tp::Currency yh, const QString& settlement, HeadKind zt);

// Takes `amount` (> 0) of prepayment from the party's credit heads (arrears < 0), oldest Date_Time
// first: yfk_je −= t on each and one allocation row (FkTo_ID = newDocId, Fk_ID = the credit head,
// Settlement "预付款扣除", zt = its Dj_zt). Refused "扣除的预付款大于预付款余额！" when the credit is short.
void deductPrepayment(Database& db, Side s, const QString& partyId, const QString& newDocId, tp::Currency amount,
                      const QString& dateTime);

// ---------------------------------------------------------------- document heads

// A document head of either side: a PJ_CK row for Side::Customer, a PJ_RK row for Side::Supplier. The
// two tables keep the same figures under their own names (noted customer / supplier below); the cost
// of sales, the repayment date, the terminal's tenders and points exist on sales heads only.
struct PartyHead {
    Side side = Side::Customer;
    QString id;
    HeadKind djZt = HeadKind::Sheet;
    QString dateTime;
    QString partyId, partyName;   // C_id, C_Name / Provide_id, Provide_Name
    QString wName, handler, settlement, bz, user, chain, invoiceNo;
    tp::Currency dueJe;           // YS_je / YF_je: what the document owes
    tp::Currency paidJe, yhJe;    // SS_je / SF_je, YH_je: paid and discounted against it
    tp::Currency yfkJe;           // prepayment drawn
    tp::Currency paid, yh;        // SS / SF, YH: the money through the settlement method, the discount
    QString sm, thId;
    // sales heads only
    tp::Currency xsCb;
    QString hkDate;
    tp::Currency fkXj, fkCzk, fkXyk, fkDjq, fkJf, fkZfb, fkWx, fkQt1, fkQt2;
    QString zfbWxId;
    qint64 jf = 0, xfJf = 0;
};
// Inserts the head into its side's table; its dqje is the account's balance right after the row.
void insertHead(Database& db, const PartyHead& h);

// ---------------------------------------------------------------- temporary documents

// Retirement of the temporary document, order, held sale or waiting transfer named in `oldId` by
// the posting `newId`:
// - its rows of the kinds in `kinds` with SaveZT 0 (and 2 when `rejectedToo`) get SaveZT 1, or are
//   deleted when `deleteRows` (held sales); one TempSheet_Retired row is written; a retired receipt
//   or sale also retires the order named in its DD_ID the same way;
// - when nothing was retired and old_id is already retired or its rows are in another state:
//   refused "单据[old_id]已经过账，不能重复过账！";
// - when old_id exists nowhere (or is empty): nothing, false.
// Answers whether something was retired.
struct Retirement {
    bool rejectedToo = false; // a transfer rejected (SaveZT 2) is retired as well
    bool deleteRows = false;  // the rows go (held sales) instead of being marked
};
bool retireTemp(Database& db, const QString& oldId, const std::vector<tp::MoveKind>& kinds, const QString& newId,
                Retirement how = {});
bool isRetired(Database& db, const QString& id);
// The DD_ID of a temporary document of kind `zt` ('' when none).
QString tempDdId(Database& db, const QString& id, tp::MoveKind kind);

// One UseLog row with the server's time.
void useLog(Database& db, const QString& user, const QString& content);

} // namespace srv::ledger
