#pragma once
// The face of the ledger a posting method sees: the frame it runs in (its header, its posting key,
// its number and its answer), the reading of the client's packets into ledger lines and their checks,
// and the ledger itself (Posting, BulkBooking, the checks of PostingChecks.h). The ledger knows no
// call; what needs the call stays here.
//
// A posting method is a body run by runPosting (or registered through posting()), which reads the
// header, answers a Client_Key posted before and, after the body, records the key and answers the
// number. The body, in order (see postings_sales.cpp):
//   Posting p(s.db); lines = checkedLines(...); the checks the document's form makes (lines, prices
//   and rates, line amounts and the due, party, warehouse);
//   fill p.dateTime (normaliseDate), p.dwId/dwName, user, handler, settlement, invoiceNo, chain;
//   p.id = s.number(prefix); s.retire(kinds);
//   the lines through a BulkBooking (prepare, then per line issue / receive / add, then flush),
//   or, for a line or two, p.issue(...) / p.receive(...) (or p.rowFor + p.write), each with the
//   movement kind it writes (tp::MoveKind; its ztsm the kind's text unless the body names another);
//   headOf + insertHead (p.xsCb is the cost of sales); ownAllocation.
// (The balances follow the rows: db/Caches.h.)
#include "app_server/Call.h"
#include "app_server/methods/Cells.h"
#include "ledger/BulkBooking.h"
#include "ledger/Posting.h"
#include "ledger/PostingChecks.h"
#include <functional>

namespace srv::ledger {

// The one-row header packet; refuses an empty packet ("单据数据不完整！").
Row headerRow(const tp::DataPacket& p);
// The header packet of a posting: exactly one row ("单据数据不完整！" without, "单据表头只能有一行！"
// with more).
Row singleHeaderRow(const tp::DataPacket& p);

// Where the line packet carries `zje`, each line's amount is dj × sl × dzl to within the last of its
// four decimals (the forms carry the product unrounded or rounded to four decimals); answers the
// sum of the line amounts (the product for a line without one).
double checkedLineAmounts(const tp::DataPacket& p, const std::vector<DocLine>& lines, GoodsCache& goods);
// requireLines, requirePriceAndRate and checkedLineAmounts: the lines of a goods document.
double checkedAmounts(const tp::DataPacket& p, const std::vector<DocLine>& lines, GoodsCache& goods);
// The header's amount due is the sum of its lines' amounts (the forms' footer sum).
void requireDue(const Row& header, double lineSum, const char* field = "yfje");

// A return pays out at most what it owes: due − paid − discount − prepayment is not below 0
// ("欠款金额不能为负数，请调整后再保存！"); the returns' forms refuse it, where a sale keeps it as a
// prepayment.
void requireNoNegativeArrears(const Row& header);

// Reads every row of a line packet. A quantity with more decimals than the system keeps is refused
// (tp::quantityKept); a line with a serial number is one unit: another quantity above 0 is refused
// ("串号[ch]的数量只能为1！").
std::vector<DocLine> readLines(const tp::DataPacket& p);
// readLines, then requirePositive and requireDistinctSerials: the lines of a posting as every
// posting takes them.
std::vector<DocLine> checkedLines(const tp::DataPacket& p, GoodsCache& goods);
// The checks of checkedLines on lines read before (their goods asked for, or read when needed).
void checkLines(const std::vector<DocLine>& lines, GoodsCache& goods);

// The answer of a saved document: djid and an empty message, status 0.
tp::Value posted(Call& c, const QString& djid);

// One posting at its frame: the header it was sent with and the number it is posted under.
class PostingScope {
public:
    // Sends the check of the header's Client_Key (read by resent()).
    PostingScope(Call& c, const tp::DataPacket& headerPacket);
    Call& call;
    Database& db;
    const Row header; // refused "单据数据不完整！" without a row, "单据表头只能有一行！" with more (singleHeaderRow)

    // Takes the next number with `prefix`; the last number taken is the one the posting answers
    // and records its key under.
    QString number(const QString& prefix);
    // Posts under a number the document already has (a repair order), or one asked for ahead of
    // the reads it goes with (nextNumberLater).
    void adopt(const QString& id) { m_id = id; }
    const QString& id() const { return m_id; }
    // Retires the temporary document named in the header's old_id by this posting (retireTemp).
    bool retire(const std::vector<tp::MoveKind>& kinds, Retirement how = {});
    // Whether the header's Client_Key was posted before: then the body returns at once, and the
    // posting answers the first number and keeps nothing. A body that sends its reads ahead
    // (Reads::Ahead) asks it after sending them, before it refuses or writes anything.
    bool resent();
    const QString& firstNumber() { resent(); return m_first; }
    bool keyRead() const { return !m_postedBefore; }

private:
    QString m_id;
    std::function<QString()> m_postedBefore; // the key's check, until read
    QString m_first;
};

// What a posting answers: djid and an empty message, or the empty message alone.
enum class Answer { Number, MessageOnly };
// When the body runs: once the key is known not to be posted (AfterKey), or at once, sending the
// reads it needs with the key's check and asking PostingScope::resent() before it refuses or
// writes anything (Ahead): on a database server one round trip for the key and every read.
enum class Reads { AfterKey, Ahead };
using PostingBody = std::function<void(PostingScope&)>;

// Runs one posting: the header of the call's `headerArg` packet; when its Client_Key was posted
// before, the first number is answered (status 0) and nothing is kept (what a body sending its
// reads ahead had sent is rolled back); otherwise the body writes the document, the key is recorded
// under the scope's number and that number is answered. A refusal in the body rolls the whole
// posting back (the dispatcher's transaction).
tp::Value runPosting(Call& c, const char* headerArg, const PostingBody& body, Answer answer = Answer::Number, Reads reads = Reads::AfterKey);
// The same over a header the method makes of its arguments (a method without a header packet).
tp::Value runPosting(Call& c, const tp::DataPacket& headerPacket, const PostingBody& body, Answer answer = Answer::Number,
                     Reads reads = Reads::AfterKey);
// The same as a method handler for the registry.
Handler posting(const char* headerArg, PostingBody body, Answer answer = Answer::Number, Reads reads = Reads::AfterKey);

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
