#pragma once
// What the sales reports share beyond the purchase side's statement parts: the kind box of sales and
// returns, the names shown for a movement without party or handler, and the signed fold of sales.
#include "client_shell/queries/QueryForm.h"
#include "client_shell/queries/SummarySql.h"

#include <QHash>
#include <QString>

namespace tp {
class ClientDataSet;
}

namespace reports {

// Movement kinds of the sales side as a "单据类型：" box chooses them: item 0 sales and returns,
// item n kind n + 3; over the kind column `column`.
QString salesKindFilter(int item, const QString& column = QStringLiteral("StockChange.zt"));

// The summary rows (client_shell/queries/SummarySql.h) serve the summaries where the criteria allow.
using summaries::Level;
using summaries::readSummaries;
using summaries::summaryMoney;
using summaries::summaryRows;
// The party name of a movement as the sales reports show it: "无卡会员" for a walk-in sale.
QString partyShown(const QString& column);
// The handler as the sales reports show it: "无经办人" for a movement without one.
QString handlerShown(const QString& column);
inline constexpr char kNoHandler[] = "无经办人";

// The signed fold of the sales summaries by category, party and employee: source fields sl, je, cb
// and lr carry their sign (returns negative), so the net sums simply add while the return columns
// take the sizes: kind 4 adds to xssl/xsje, kind 5 subtracts from thsl/thje.
TQueryForm::FoldRule signedSalesRule(const QString& key, const QString& targetKey);

} // namespace reports

namespace reports {

// One commission tier of an employee: sales from sx to xx (both included), je the percentage (mode
// 2) or the fixed amount (mode 4), bz its description.
struct CommissionTier {
    double sx = 0, xx = 0, je = 0;
    QString bz;
};
struct Commission {
    QString tcms; // the mode's text
    double tcje = 0;
    QString bz;
};
// The commission of an employee by mode (0–4, any other as 0): sales amount and profit of the
// period, the profit percentage of mode 3, the goods commissions of mode 1, the employee's tiers in
// the order they are tried. Money to four decimals, ties to even.
Commission commission(int mode, double sales, double profit, double profitPercent, double goodsCommission,
                      const QList<CommissionTier>& tiers);
// A result cell as a number (money cells too).
double cellNumber(const QVariant& v);
// The rows of a grouped result by a text column, for looking one group up.
QHash<QString, int> rowsBy(tp::ClientDataSet& ds, const QString& field);

// A money amount to four decimals, a tie to the even ten-thousandth.
double roundMoneyEven(double v);

} // namespace reports

namespace reports {
// The turnover of a slow mover: sold ÷ taken in × 100 with at most two decimals, trailing zeros
// dropped, and "%"; "0%" when nothing was taken in.
QString turnoverRate(double sold, double takenIn);
} // namespace reports
