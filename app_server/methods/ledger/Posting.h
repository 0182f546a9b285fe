#pragma once
// One posting at work: its document number, the header values every movement row repeats, and the
// line operations built on Ledger.h (an issue out of a warehouse, a receipt into one). The sale,
// purchase, stock, terminal and repair postings all write their rows through these; the frame a
// posting method runs in, and the reading of the client's packets, are methods/PostingFrame.h.
// A terminal sale issues its sold lines together (p.issueAll(lines, {MoveKind::Sale, "POS销售"}, w, q));
// a line taken back goes alone: latestReturnableSale + reviveLatestLot + stockIn into the revived
// lot's warehouse and p.write of a sale row with negative sl; its PartyHead carries the tenders and points.
#include "Ledger.h"

namespace srv::ledger {

using tp::MoveKind;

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

// Refuses a line whose quantity is not above 0 ("商品[name]的数量必须大于0！"), and one whose
// discount rate is not (requireRates, also for lines whose quantity may be negative).
void requirePositive(const std::vector<DocLine>& lines, GoodsCache& goods);
void requireRates(const std::vector<DocLine>& lines, GoodsCache& goods);
// Refuses a serial number that stands on two lines ("下列串号重复输入：" + ch).
void requireDistinctSerials(const std::vector<DocLine>& lines);

// Where a serial unit received comes from.
enum class Arrival {
    Back, // a unit the shop has had: a return, a transfer, a loan coming back, a count
    New,  // a unit new to the shop (a purchase, a gain): refused also while on loan
};

// The header values a posting repeats on every row, and its running totals.
class Posting {
public:
    explicit Posting(Database& db);
    // With Sys_Setup.Fkc already read by the caller, or asked for by it (read when first needed).
    Posting(Database& db, bool allowNegative);
    Posting(Database& db, std::function<bool()> allowNegativeLater);

    Database& db;
    GoodsCache goods;
    // Sys_Setup.Fkc. Asked for when the posting begins and read with the first answer it waits for
    // after that (Database::execLater): on a database server not a round trip of its own.
    bool allowNegative();

    QString id;           // document number
    QString dateTime;     // normalised header rq
    QString dwId, dwName; // party on the rows
    QString user, handler, settlement, invoiceNo, chain;
    QString wNameKcdb;    // transfers: the receiving warehouse on both rows
    // A number taken with the changes: called by the booking as it sends its first change, it
    // sends the counter's step and gives what reads it, which sets id (and the scope's number);
    // the rows booked before are then given that number.
    std::function<std::function<void()>()> lateNumber;
    tp::Currency xsCb;    // Σ sl × cb of the kind-4 and kind-5 rows written

    // A movement row with the header values and the line's own values (goods barcode, unit).
    Movement rowFor(const DocLine& l, const RowKind& kind, const QString& w) const;

    struct Written {
        qint64 autoId = 0;
        tp::Currency cb;
        double kcSl = 0;
    };

    // An outgoing line (sale, purchase return, transfer out, loss, loan, repair issue): the serial
    // unit's lot in w is taken (refused when not in stock there), or the quantity lots are lowered;
    // Stock goes down (refused when short unless Fkc; not at all with ShortStock::Book). Row: sl = −q
    // (a sale: +q), T_SL = `tsl`, cb = Part_CB before the issue (non-stock goods: 0, no stock), dj and
    // dzl from the line.
    Written issue(const DocLine& l, const RowKind& kind, const QString& w, double tsl, ShortStock shortStock = ShortStock::Refuse);
    // The same for many lines out of one warehouse, with the result of issuing them one by one in
    // their order (the same rows, refusals and stock), booked together through BulkBooking.h.
    // `tsl` holds each line's T_SL.
    std::vector<Written> issueAll(const std::vector<DocLine>& lines, const RowKind& kind, const QString& w,
                                  const std::vector<double>& tsl, ShortStock shortStock = ShortStock::Refuse);

    // An incoming line (opening, receipt, sales return, transfer in, gain, loan return) of q at unit
    // cost c: Stock goes up (moving average), the row is a new lot (T_SL 1 for a unit, min(q, max(0,
    // Part_SL after)) for a quantity; non-stock goods: no stock, T_SL 0, cb 0). sl = +q (a sales
    // return: −q). A serial unit already in stock anywhere is refused "串号[ch]已经在库存中，不能重复入库！";
    // an Arrival::New unit also when it is on loan, and its returnable sale rows are closed.
    Written receive(const DocLine& l, const RowKind& kind, const QString& w, tp::Currency c, Arrival arrival);

    // Inserts a prepared row, keeping xsCb and Stock.xssl for sales and sales returns and filling tcje.
    qint64 write(Movement m, const Goods& g);

private:
    std::optional<bool> m_allowNegative;
    std::function<bool()> m_setup; // the Fkc asked for, until read
};

} // namespace srv::ledger
