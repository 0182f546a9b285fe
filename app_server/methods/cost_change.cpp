// The average cost of one goods in one warehouse set by hand (stock overview, "调整均价").
#include "app_server/Call.h"
#include "PostingFrame.h"
#include "retail_repair.h"

namespace srv {

namespace {

using namespace ledger;

tp::Value updateChangeCB(Call& c)
{
    Database& db = c.db();
    const Row p = headerRow(c.packet("v1"));
    const QString pid = p.text("p_id");
    const QString w = p.text("W_Name");
    const tp::Currency cost = p.money("cb");
    // the stored figures, not the packet's y_cb and sl: the list may be stale
    const StockLevel before = stockLevel(db, pid, w);
    if (!before.exists) refuse(QStringLiteral("商品[%1]在仓库[%2]中没有库存记录，不能调整均价！").arg(pid, w));

    db.exec(QStringLiteral("update Stock set Part_CB = ? where P_ID = ? and W_Name = ?"), {bindMoney(cost), pid, w});
    // the operating statement books (y_cb − h_cb) × sl as the gain or loss of the change
    db.exec(QStringLiteral("insert into CB_Change (p_id, W_Name, U_Name, y_cb, h_cb, sl, Date_Time) values (?, ?, ?, ?, ?, ?, ?)"),
            {pid, w, p.text("U_Name"), bindMoney(before.cost), bindMoney(cost), before.qty, clock::now()});
    c.setMessage(QString());
    return qint32(0);
}

} // namespace

void registerCostChangeMethods(MethodRegistry& r) { r.add("Update_ChangeCB", updateChangeCB, Tx::Write); }

} // namespace srv
