#pragma once
// One posting at work: its document number, the header values every movement row repeats, and the
// line operations built on Ledger.h (an issue out of a warehouse, a receipt into one). The sale,
// purchase, stock, terminal and repair postings all write their rows through these.
//
// A posting method is a body run by runPosting (or registered through posting()), which reads the
// header, answers a Client_Key posted before and, after the body, records the key and answers the
// number. The body, in order (see postings_sales.cpp):
//   Posting p(s.db); lines = checkedLines(...); the checks of PostingChecks.h the document's form
//   makes (lines, prices and rates, line amounts and the due, party, warehouse);
//   fill p.dateTime (normaliseDate), p.dwId/dwName, user, handler, settlement, invoiceNo, chain;
//   p.id = s.number(prefix); s.retire(kinds);
//   the lines through a BulkBooking (prepare, then per line issue / receive / add, then flush),
//   or, for a line or two, p.issue(...) / p.receive(...) (or p.rowFor + p.write);
//   headOf + insertHead (p.xsCb is the cost of sales); ownAllocation.
// (The balances follow the rows: db/Caches.h.)
// A terminal sale issues its sold lines together (p.issueAll(lines, 4, "POS销售", w, q)); a line
// taken back goes alone: latestReturnableSale + reviveLatestLot + stockIn into the revived lot's
// warehouse and p.write of a kind-4 row with negative sl; its PartyHead carries the tenders and points.
#include "app_server/Call.h"
#include "Ledger.h"
#include <functional>

namespace srv::ledger {

// A document line as the posting forms send it (document, loan and loan-return line packets).
struct DocLine {
    int row = 0;
    QString pid, ch, ys, pz, bz, unit; // unit: T_P_Unit, else P_Unit ('' when the packet has neither)
    tp::Currency dj;
    double sl = 0;
    double dzl = 1;                    // 1 when the packet sends none
    qint64 bh = 0;                     // loan line (Auto_ID of its kind-15 row)
    bool sptj = false;                 // sold at a special price (the till's lines; sptj of the row)
    bool serial() const { return !ch.isEmpty(); }
};

// Reads every row of a line packet. A line with a serial number counts quantity 1.
std::vector<DocLine> readLines(const tp::DataPacket& p);
// Refuses a line whose quantity is not above 0 ("商品[name]的数量必须大于0！"), and one whose
// discount rate is not (requireRates, also for lines whose quantity may be negative).
void requirePositive(const std::vector<DocLine>& lines, GoodsCache& goods);
void requireRates(const std::vector<DocLine>& lines, GoodsCache& goods);
// Refuses a serial number that stands on two lines ("下列串号重复输入：" + ch).
void requireDistinctSerials(const std::vector<DocLine>& lines);
// readLines, then both checks above: the lines of a posting as every posting takes them.
std::vector<DocLine> checkedLines(const tp::DataPacket& p, GoodsCache& goods);

// The header values a posting repeats on every row, and its running totals.
class Posting {
public:
    explicit Posting(Database& db);
    // With Sys_Setup.Fkc already read by the caller.
    Posting(Database& db, bool allowNegative);

    Database& db;
    GoodsCache goods;
    bool allowNegative;   // Sys_Setup.Fkc

    QString id;           // document number
    QString dateTime;     // normalised header rq
    QString dwId, dwName; // party on the rows
    QString user, handler, settlement, invoiceNo, chain;
    QString wNameKcdb;    // transfers: the receiving warehouse on both rows
    tp::Currency xsCb;    // Σ sl × cb of the kind-4 and kind-5 rows written

    // A movement row with the header values and the line's own values (goods barcode, unit).
    Movement rowFor(const DocLine& l, int zt, const QString& ztsm, const QString& w) const;

    struct Written {
        qint64 autoId = 0;
        tp::Currency cb;
        double kcSl = 0;
    };

    // An outgoing line (kinds 3, 4, 7, 9, 15, 17): the serial unit's lot in w is taken (refused when
    // not in stock there), or the quantity lots are lowered; Stock goes down (refused when short
    // unless Fkc, or when `guard` is false for stocktaking). Row: sl = −q (kind 4: +q), T_SL =
    // `tsl`, cb = Part_CB before the issue (non-stock goods: 0, no stock), dj and dzl from the line.
    Written issue(const DocLine& l, int zt, const QString& ztsm, const QString& w, double tsl, bool guard = true);
    // The same for many lines out of one warehouse, with the result of issuing them one by one in
    // their order (the same rows, refusals and stock), booked together through BulkBooking.h.
    // `tsl` holds each line's T_SL.
    std::vector<Written> issueAll(const std::vector<DocLine>& lines, int zt, const QString& ztsm, const QString& w,
                                  const std::vector<double>& tsl, bool guard = true);

    // An incoming line (kinds 1, 2, 5, 8, 10, 16) of q at unit cost c: Stock goes up (moving average),
    // the row is a new lot (T_SL 1 for a unit, min(q, max(0, Part_SL after)) for a quantity; non-stock
    // goods: no stock, T_SL 0, cb 0). sl = +q (kind 5: −q). A serial unit already in stock anywhere
    // is refused "串号[ch]已经在库存中，不能重复入库！"; a `newUnit` also when it is on loan, and its
    // returnable sale rows are closed.
    Written receive(const DocLine& l, int zt, const QString& ztsm, const QString& w, tp::Currency c, bool newUnit);

    // Inserts a prepared row, keeping xsCb and Stock.xssl for kinds 4 and 5 and filling tcje.
    qint64 write(Movement m, const Goods& g);
};

// The answer of a saved document: djid and an empty message, status 0.
tp::Value posted(Call& c, const QString& djid);

// One posting at its frame: the header it was sent with and the number it is posted under.
class PostingScope {
public:
    PostingScope(Call& c, const tp::DataPacket& headerPacket);
    Call& call;
    Database& db;
    const Row header; // refused "单据数据不完整！" without a row, "单据表头只能有一行！" with more (singleHeaderRow)

    // Takes the next number with `prefix`; the last number taken is the one the posting answers
    // and records its key under.
    QString number(const QString& prefix);
    // Posts under a number the document already has (a repair order).
    void adopt(const QString& id) { m_id = id; }
    const QString& id() const { return m_id; }
    // Retires the temporary document named in the header's old_id by this posting (retireTemp).
    bool retire(const std::vector<int>& kinds, bool rejectedToo = false, bool deleteRows = false);

private:
    QString m_id;
};

// What a posting answers: djid and an empty message, or the empty message alone.
enum class Answer { Number, MessageOnly };
using PostingBody = std::function<void(PostingScope&)>;

// Runs one posting: the header of the call's `headerArg` packet; when its Client_Key was posted
// before, the first number is answered (status 0) and nothing is written; otherwise the body
// writes the document, the key is recorded under the scope's number and that number is answered.
// A refusal in the body rolls the whole posting back (the dispatcher's transaction).
tp::Value runPosting(Call& c, const char* headerArg, const PostingBody& body, Answer answer = Answer::Number);
// The same as a method handler for the registry.
Handler posting(const char* headerArg, PostingBody body, Answer answer = Answer::Number);

} // namespace srv::ledger

namespace srv {
// The families of posting methods (PostingsMethods.cpp registers them all).
void registerSalesPostings(MethodRegistry& r);
void registerPurchasePostings(MethodRegistry& r);
void registerStockPostings(MethodRegistry& r);
void registerTempPostings(MethodRegistry& r);
void registerReversePostings(MethodRegistry& r);
void registerPaymentPostings(MethodRegistry& r);
} // namespace srv
