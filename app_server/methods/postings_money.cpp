// Customer and supplier payments (with their allocation over open documents) and their deletion.
#include "PostingFrame.h"
#include "money_common.h"
#include <QSqlQuery>

namespace srv {

using namespace ledger;

namespace {

// The names that differ between the two sides.
struct Names {
    Side side;
    const char* head;      // PJ_CK / PJ_RK
    const char* party;     // C_id / Provide_id
    const char* arrears;   // the arrears expression of a head
    const char* paidCol;   // SS_je / SF_je
    const char* alloc;     // KhFk / GhsFk
    const char* allocYh;   // Yh_je / YH_JE
    const char* hPartyId;  // header field of the party
    const char* hPartyName;
    QString prefix, smPay, smPre, who;
};

const Names& namesOf(Side s)
{
    // Arrears are the amount due less money paid, discount and prepayment drawn: 1000 due, 300
    // paid, 50 discount and 150 drawn leave 500. A return holds negative figures, so its arrears
    // come out negative.
    static const Names cust{Side::Customer, "PJ_CK", "C_id", "(YS_je - SS_je - YH_je - yfk_je)", "SS_je", "KhFk", "Yh_je",
                            "kh_id", "kh_Name", QStringLiteral("SK"), QStringLiteral("客户收款"), QStringLiteral("客户预付款"),
                            QStringLiteral("客户")};
    static const Names sup{Side::Supplier, "PJ_RK", "Provide_id", "(YF_je - SF_je - YH_je - yfk_je)", "SF_je", "GhsFk", "YH_JE",
                           "Ghs_id", "Ghs_Name", QStringLiteral("FK"), QStringLiteral("我方付款"), QStringLiteral("我方预付款"),
                           QStringLiteral("供货商")};
    return s == Side::Customer ? cust : sup;
}

// Books either a prepayment, which touches no other document, or a payment spread over the ticked
// rows of v2, whose documents are updated one by one before the totals are compared. A refusal can
// therefore come after updates have run, and it takes the Tx::Write transaction the method is
// registered with to undo them.
void payment(PostingScope& ps, Side side)
{
    const Names& n = namesOf(side);
    Database& db = ps.db;
    const Row& h = ps.header;
    const tp::DataPacket& ap = ps.call.packet("v2");
    const QString party = h.text(n.hPartyId);
    const QString fkfs = h.text("fkfs");
    const tp::Currency fkje = h.money("fkje"), yhje = h.money("yhje");
    const bool prepay = h.flag("Yfk");
    // what the payment dialog's boxes take
    if (!tp::entryFits(fkje)) refuse(QStringLiteral("%1金额过大，请重新输入！").arg(side == Side::Customer ? QStringLiteral("收款") : QStringLiteral("付款")));
    if (!tp::entryFits(yhje)) refuse(QStringLiteral("优惠金额过大，请重新输入！"));
    if (!partyExists(db, side, party)) refuse(QStringLiteral("%1[%2]不存在！").arg(n.who, party));
    if (fkfs.isEmpty()) refuse(QStringLiteral("请选择付款方式！"));
    if (!settlementExists(db, fkfs)) refuse(QStringLiteral("付款方式[%1]不存在！").arg(fkfs));

    const QString id = ps.number(n.prefix);
    const QString date = normaliseDate(h.text("rq"));
    const QString user = h.text("U_Name");
    if (prepay) {
        // tied to no document: the ticked rows are not looked at
        if (fkje <= tp::Currency()) refuse(QStringLiteral("预付金额必须大于0！"));
    } else {
        tp::Currency sumPaid, sumDisc;
        for (int r = 0; r < ap.rowCount(); ++r) {
            const Row a(ap, r);
            if (!a.flag("fk_zt")) continue;
            const QString doc = a.text("id");
            const tp::Currency hk = a.money("hkje"), yh = a.money("yhje");
            if (!tp::entryFits(hk) || !tp::entryFits(yh)) refuse(QStringLiteral("单据号[%1]的还款金额过大，请重新输入！").arg(a.text("id")));
            // The party is part of the condition, so a document of someone else is refused like a
            // missing one. Kinds 1 and 2 are sheets and returns; of kind 3, which payments share,
            // just the opening balance can be paid off.
            QSqlQuery q = db.exec(QStringLiteral("select %1 from %2 where id = ? and %3 = ? and (Dj_zt in (1, 2) or (Dj_zt = 3 and sm = ?))")
                                      .arg(QLatin1String(n.arrears), QLatin1String(n.head), QLatin1String(n.party)),
                                  {doc, party, QStringLiteral("期初建账")});
            if (!q.next()) refuse(QStringLiteral("单据号[%1]不是该%2的欠款单据！").arg(doc, n.who));
            // Arrears are read afresh for each row, after the updates of earlier rows. A document
            // ticked twice with 60 against 100 owed passes once, then meets 40 and is refused.
            const tp::Currency owed = moneyOf(q.value(0));
            q.finish();
            const tp::Currency s = hk + yh;
            // Money and discount together must lie between zero and the arrears, whichever sign
            // those have: with 200 owed, 0 to 200 fits; with -200 on a return, -200 to 0 fits and
            // 50 is refused.
            const bool fits = owed >= tp::Currency() ? (s >= tp::Currency() && s <= owed) : (s <= tp::Currency() && s >= owed);
            if (!fits) refuse(QStringLiteral("单据号[%1]的还款金额大于欠款金额，请重新输入！").arg(doc));
            db.exec(QStringLiteral("update %1 set %2 = %2 + ?, YH_je = YH_je + ? where id = ?").arg(QLatin1String(n.head), QLatin1String(n.paidCol)),
                    {bindMoney(hk), bindMoney(yh), doc});
            insertAllocation(db, side, doc, id, date, hk, yh, fkfs, HeadKind::Payment);
            sumPaid += hk;
            sumDisc += yh;
        }
        // The header totals may differ from the row sums by one raw unit of Currency, the smallest
        // step it can hold; two units are refused.
        const tp::Currency tol = tp::Currency::fromRaw(1);
        if ((sumPaid - fkje > tol || fkje - sumPaid > tol) || (sumDisc - yhje > tol || yhje - sumDisc > tol))
            refuse(QStringLiteral("%1金额与所选单据的还款金额合计不符！").arg(side == Side::Customer ? QStringLiteral("收款") : QStringLiteral("付款")));
    }

    const QString sm = prepay ? n.smPre : n.smPay;
    PartyHead s;
    s.side = side;
    s.id = id;
    s.djZt = HeadKind::Payment;
    s.dateTime = date;
    s.partyId = party;
    s.partyName = h.text(n.hPartyName);
    s.handler = h.text("ygmc");
    s.settlement = fkfs;
    s.bz = h.text("bz");
    s.user = user;
    s.chain = mm::branchIdOf(db, user);
    s.paid = fkje;
    // An ordinary payment's money already sits on the documents it settled, so the head carries it
    // in paid alone. A prepayment has no such document and keeps the amount on its own head as
    // credit; a discount entered with it is not recorded.
    s.paidJe = prepay ? fkje : tp::Currency();
    s.yh = prepay ? tp::Currency() : yhje;
    s.sm = sm;
    insertHead(db, s);
}

void updateKhzw(PostingScope& ps) { payment(ps, Side::Customer); }
void updateGhszw(PostingScope& ps) { payment(ps, Side::Supplier); }

// Takes a payment back by reading its allocation rows, subtracting each from the document it went
// to, then deleting the rows and the head. The checks on kind and use come before the first write.
tp::Value deletePayment(Call& c, Side side)
{
    const Names& n = namesOf(side);
    Database& db = c.db();
    const QString id = c.str("id");
    QSqlQuery q = db.exec(QStringLiteral("select Dj_zt, sm, %1, yfk_je, Settlement, %2 from %3 where id = ?")
                              .arg(QLatin1String(n.party), side == Side::Customer ? QStringLiteral("SS") : QStringLiteral("SF"),
                                   QLatin1String(n.head)),
                          {id});
    const QString what = side == Side::Customer ? QStringLiteral("收款单") : QStringLiteral("付款单");
    if (!q.next()) refuse(QStringLiteral("%1[%2]不存在！").arg(what, id));
    const int djZt = q.value(0).toInt();
    const QString sm = q.value(1).toString(), party = q.value(2).toString(), settlement = q.value(4).toString();
    const tp::Currency drawn = moneyOf(q.value(3));
    const tp::Currency amount = moneyOf(q.value(5));
    q.finish();
    // Opening balances are stored under kind 3 too, so the text in sm tells them from payments.
    // The next check also turns away other kind 3 heads, such as a supplier price protection.
    if (djZt == 3 && sm == QStringLiteral("期初建账")) refuse(QStringLiteral("期初建账的单据不能删除！"));
    if (djZt != 3 || (sm != n.smPay && sm != n.smPre)) refuse(QStringLiteral("只能删除%1！").arg(what));
    // a prepayment a later document has drawn on stays
    if (!drawn.isZero()) refuse(QStringLiteral("该预付款已经被扣除，不能删除！"));

    QSqlQuery a = db.exec(QStringLiteral("select FkTo_ID, Fk_je, %1 from %2 where Fk_ID = ?").arg(QLatin1String(n.allocYh), QLatin1String(n.alloc)), {id});
    // The rows are copied out and the query finished before the updates start. payment() writes no
    // allocation rows for a prepayment, so the loop below then has nothing to subtract.
    std::vector<std::tuple<QString, tp::Currency, tp::Currency>> rows;
    while (a.next()) rows.emplace_back(a.value(0).toString(), moneyOf(a.value(1)), moneyOf(a.value(2)));
    a.finish();
    for (const auto& [to, fk, yh] : rows)
        db.exec(QStringLiteral("update %1 set %2 = %2 - ?, YH_je = YH_je - ? where id = ?").arg(QLatin1String(n.head), QLatin1String(n.paidCol)),
                {bindMoney(fk), bindMoney(yh), to});
    db.exec(QStringLiteral("delete from %1 where Fk_ID = ?").arg(QLatin1String(n.alloc)), {id});
    db.exec(QStringLiteral("delete from %1 where id = ?").arg(QLatin1String(n.head)), {id});
    useLog(db, c.str("U_Name"), QStringLiteral("删除%1:[%2];[金额%3元]").arg(what, id, shortAmount(amount)));
    c.setMessage(QString());
    return qint32(0);
}

tp::Value deleteSkd(Call& c) { return deletePayment(c, Side::Customer); }
tp::Value deleteFkd(Call& c) { return deletePayment(c, Side::Supplier); }

} // namespace

void registerPaymentPostings(MethodRegistry& r)
{
    // v1 is the header packet; payment() fetches the rows from v2 itself. The two deletions take
    // plain parameters and are registered without the posting() frame.
    r.add("Update_Khzw", posting("v1", updateKhzw, Answer::MessageOnly), Tx::Write);
    r.add("Update_Ghszw", posting("v1", updateGhszw, Answer::MessageOnly), Tx::Write);
    r.add("Delete_Skd", deleteSkd, Tx::Write);
    r.add("Delete_Fkd", deleteFkd, Tx::Write);
}

} // namespace srv
