#pragma once
// The kinds of a movement row (StockChange.zt), declared once for client and server: what each
// kind is called, whether it brings goods into a warehouse or takes them out, how its stored
// quantity moves the warehouse's stock, and whether its rows are lots (what "in stock" means).
#include <QString>
#include <initializer_list>
#include <vector>

namespace tp {

enum class MoveKind : int {
    Opening = 1,
    Receipt = 2,
    PurchaseReturn = 3,
    Sale = 4,
    SalesReturn = 5,
    TransferOut = 7,
    TransferIn = 8,
    Loss = 9,
    Gain = 10,
    Loan = 15,
    LoanReturn = 16,
    RepairIssue = 17,
    // kinds of temporary documents only (TempSheet.zt), never of a movement row
    PurchaseOrder = 22,
    HeldSale = 41,
    SalesOrder = 44,
    WaitingTransfer = 78,
};

constexpr int zt(MoveKind k) { return int(k); }

enum class Flow { In, Out, None };

struct MoveKindInfo {
    int zt;
    const char* text; // the ztsm a posting of the kind writes ('' for kinds no method writes)
    Flow flow;        // into or out of the row's warehouse, as the stock reports count it
    int stockSign;    // Stock.Part_SL moves by stockSign × the stored sl (0: not at all)
    bool inStock;     // a row with T_SL > 0 is a lot: a serial unit of it is in stock
};

// Kinds 1 to 17 in order (6 and 11-14 are written by no method; they are read as the reports do).
const std::vector<MoveKindInfo>& moveKinds();
// nullptr for a code outside 1..17.
const MoveKindInfo* moveKind(int zt);
bool isInStockKind(int zt);
// The ztsm a posting of a movement kind writes (its text above).
QString moveKindText(MoveKind k);
// The in-stock kinds as SQL list text: "1,2,5,8,10,12,16".
const QString& inStockKindList();
// That a movement row (a table name or alias; '' for none) is a serial unit in stock, as an SQL
// test: "ch <> '' and T_SL > 0 and (zt + 0 = 1 or zt + 0 = 2 or …)". The in-stock units' partial
// index is made with it, and a query meant to read through it says it in the same words: SQLite
// uses a partial index only for a query whose condition holds the index's, word for word. It checks
// that condition on every row written, where an IN list of the kinds costs it a temporary table
// each time; + 0 keeps the planners from taking the kinds for a look-up on the (zt, DW_ID) index,
// which reads every receipt of the shop.
QString inStockUnitTest(const QString& row = QString());
// Its kinds' part alone, "(zt + 0 = 1 or zt + 0 = 2 or …)", for the quantity lots' index.
QString inStockKindTest(const QString& row = QString());
// What a serial box asks of the movement rows `a`: the units in stock in a warehouse whose number
// matches a LIKE pattern, oldest lot first, as "where … order by +a.Auto_ID". The units' index
// serves it (its condition in the same words); ordering by the bare row number would have SQLite
// walk the whole history in that order instead. `pattern` and `warehouse` are SQL text already
// quoted (a LIKE pattern with its escape clause, a string literal).
QString inStockUnitsMatching(const QString& pattern, const QString& warehouse);
// The kinds of one flow as SQL list text, leaving out those in `except`.
QString kindList(Flow flow, std::initializer_list<MoveKind> except = {});
// The ztsm of a loan turned into a sale: a kind-4 row that moves no stock.
inline const QString& loanToSaleText()
{
    static const QString t = QStringLiteral("借货转销售");
    return t;
}
// The signed stock effect of the movement row `row` (a table name or alias; '' for none) as an SQL
// expression over its zt, ztsm and sl.
QString stockEffectSql(const QString& row = QString());

} // namespace tp
