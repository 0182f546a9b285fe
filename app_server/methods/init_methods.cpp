// System initialisation in its four modes. Each runs in the call's one write transaction.
//   1 clears every business record and the stock, keeping the master data (balances to zero);
//   2 clears everything but the operator admin, then puts back the fixed rows of a new account set;
//   3 clears every business record but carries the stock, the parties' and members' balances and
//     the account balances forward as opening rows (open loans stay as they are);
//   4 does the same for the records of one period, refused while a record outside the period is
//     tied to one inside it (a payment allocation, a return against a document).
#include "app_server/Call.h"
#include "app_server/db/Schema.h"
#include "ledger/Ledger.h"
#include "protocol/Calendar.h"
#include "app_server/db/Caches.h"
#include "app_server/db/Summaries.h"
#include <optional>
#include "money_common.h"
#include <QDate>
#include <QHash>
#include <QMap>
#include <tuple>

namespace srv {

namespace {

using namespace mm;

// Indexed directly by the mode number, so entry 0 is only a filler and the 1 to 4 check in
// updateInitialization has to come before the lookup. The text goes into the log entry.
const char* const kCaptions[] = {"", "清除所有信息，只保留基本信息", "清除所有信息，只保留admin用户",
                                 "清除所有营业数据，保留库存数据", "清除指定时间段的营业数据"};

const QString kOpening = QStringLiteral("期初建账");

// Business records and logs, emptied by mode 1.
const char* const kBusinessTables[] = {"StockChange", "Stock",      "PJ_CK",    "PJ_RK",      "KhFk",
                                       "GhsFk",       "Fy_Sr_jl",   "Xj_Yh_jl", "M_Money",    "M_Integral",
                                       "TempSheet",   "TempSheet_Retired",      "StockPD",    "ghsjb",
                                       "CB_Change",   "chbg",       "Wxjl",     "Wxxmjl",     "SMS_Record",
                                       "Sys_PostKey", "UseLog",     "Czy_Login", "Part_Money_mx"};

// The rows a mode-3 or mode-4 initialisation takes away: all of them, or those of a period
// (compared on the first ten characters of the row's date).
struct Scope {
    // A default Scope{} therefore means mode 3; from and to are then empty and b() hands out no
    // values for them.
    bool all = true;
    QString from, to;
    // The condition carries two placeholders for a period and none for all rows, so each use in a
    // statement needs one count in b(). For in("rq") a row dated 2024-03-31 18:20:00 is compared
    // as 2024-03-31, which keeps the whole last day inside the period.
    QString in(const QString& column) const
    {
        return all ? QStringLiteral("1=1") : QStringLiteral("substr(%1,1,10) between ? and ?").arg(column);
    }
    QString out(const QString& column) const { return QStringLiteral("not (%1)").arg(in(column)); }
    // Pass the number of in() and out() conditions in the finished SQL, counting a subquery again
    // for each time it is pasted in. b(2) gives from, to, from, to; with all set the list is
    // empty, matching the 1=1 text.
    QVariantList b(int times = 1) const
    {
        QVariantList r;
        if (!all)
            for (int i = 0; i < times; ++i) r << from << to;
        return r;
    }
};

// Movement rows taken away: repair issues go with their repair order; open loans stay.
QString movesIn(const Scope& s)
{
    if (s.all) return QStringLiteral("not (zt=15 and T_SL>0)");
    // A zt=17 row whose id is found in Wxjl is judged by the date of that order, not by its own,
    // so both go or stay together. A zt=17 row without such an order falls back to its own
    // Date_Time. The result reads Wxjl, so it has to be used before Wxjl rows are deleted.
    return QStringLiteral("((zt<>17 or id not in (select Wxjl_ID from Wxjl)) and %1"
                          " or zt=17 and id in (select Wxjl_ID from Wxjl where %2)) and not (zt=15 and T_SL>0)")
        .arg(s.in(QStringLiteral("Date_Time")), s.in(QStringLiteral("Wxjl_djrq")));
}
// Two ranges, one for Date_Time and one for Wxjl_djrq. They hold the same values, so their order
// in the statement does not matter.
QVariantList movesBinds(const Scope& s) { return s.b(2); }

// Signed stock effect of a movement row (loan-to-sale moves no stock).
const QString kEffect = tp::stockEffectSql();
// A lot is a stock-in row with something left to draw on. The condition has no placeholders and
// can be joined to others without changing the binds.
const QString kLot = QStringLiteral("zt in (%1) and T_SL>0").arg(tp::inStockKindList());
const QString kStockGoods = QStringLiteral("P_ID not in (select P_ID from PartBasic where Kc_SP<>0)");

// One serial-numbered unit still in stock. It keeps its own price dj, whereas the quantity row is
// written at the average cost.
struct SerialLot {
    QString ch, ys, pz;
    tp::Currency dj;
};
// What is written back for one goods in one warehouse: a row of quantity 1 for each serial unit
// and at most one quantity row for the rest. sl and tsl are separate because the net movement and
// the quantity still open in lots can differ.
struct CarryStock {
    double sl = 0;   // quantity row: signed quantity
    double tsl = 0;  // quantity row: what is left in stock of it
    QList<SerialLot> serials;
};
using PairKey = QPair<QString, QString>; // goods, warehouse

// Called for the customer side and the supplier side before anything is deleted. It looks for one
// tied pair and names both documents in the refusal, so the operator can choose another period.
void refuseCrossing(Database& db, const Scope& s, const char* heads, const char* allocations)
{
    const QString del = QStringLiteral("select id from %1 where %2").arg(QLatin1String(heads), s.in(QStringLiteral("Date_Time")));
    const QString kept = QStringLiteral("select id from %1 where %2").arg(QLatin1String(heads), s.out(QStringLiteral("Date_Time")));
    // Both directions are tested, as either end of the allocation may be the one that is deleted.
    // The two subqueries are each pasted in twice, which makes four date ranges and hence b(4).
    QSqlQuery q = db.exec(QStringLiteral("select FkTo_ID, Fk_ID from %1 where (FkTo_ID in (%2) and Fk_ID in (%3))"
                                         " or (Fk_ID in (%2) and FkTo_ID in (%3)) limit 1")
                              .arg(QLatin1String(allocations), del, kept),
                          s.b(4));
    if (q.next())
        refuse(QStringLiteral("单据[%1]与单据[%2]的收付款关系跨越了该时间段，不能清除！").arg(q.value(0).toString(), q.value(1).toString()));
    // Looks for a return that would stay while the document it refers to goes. One range belongs
    // to the out() condition and one to the pasted subquery.
    QSqlQuery t = db.exec(QStringLiteral("select id, TH_ID from %1 where %2 and TH_ID<>'' and TH_ID in (%3) limit 1")
                              .arg(QLatin1String(heads), s.out(QStringLiteral("Date_Time")), del),
                          s.b(2));
    if (t.next())
        refuse(QStringLiteral("退货单[%1]退的是该时间段内的单据[%2]，不能清除！").arg(t.value(0).toString(), t.value(1).toString()));
}

// Runs after the old movements are deleted, or the delete would take these rows too. The Date_Time
// column gets the opening date passed in, while jrrq records when the row was really entered.
void writeCarriedStock(Database& db, const QMap<PairKey, CarryStock>& carry, const QString& when, const QString& user)
{
    if (carry.isEmpty()) return;
    // All carried rows share this one document number; an empty carry has returned above and uses
    // none.
    const QString id = ledger::nextNumber(db, QStringLiteral("JZ"));
    const QString sql = QStringLiteral(
        "insert into StockChange (id, zt, ztsm, P_ID, dj, sl, dzl, cb, T_SL, Unit_SL, KC_sl, ch, ys, pz, W_Name,"
        " Date_Time, jrrq, U_Name, T_P_Unit, T_P_Tm) values (?,1,?,?,?,?,1,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    for (auto it = carry.begin(); it != carry.end(); ++it) {
        const QString& pid = it.key().first;
        const QString& ware = it.key().second;
        // clearBusiness has not written Part_SL or Part_CB up to here, so these are the figures
        // from before the clearing. They supply KC_sl and the cost of each row; without a Stock
        // row the quantity stays 0 and the opening rows are still written.
        QSqlQuery st = db.exec(QStringLiteral("select Part_SL, Part_CB from Stock where P_ID=? and W_Name=?"), {pid, ware});
        double stock = 0;
        tp::Currency cost;
        if (st.next()) {
            stock = st.value(0).toDouble();
            cost = moneyOf(st.value(1));
        }
        QSqlQuery g = db.exec(QStringLiteral("select P_Unit, P_Tm from PartBasic where P_ID=?"), {pid});
        QString unit, barcode;
        if (g.next()) {
            unit = g.value(0).toString();
            barcode = g.value(1).toString();
        }
        for (const SerialLot& u : it->serials)
            db.exec(sql, {id, kOpening, pid, bindMoney(u.dj), 1.0, bindMoney(cost), 1.0, 1.0, stock, u.ch, u.ys, u.pz, ware,
                          when, clock::now(), user, unit, barcode});
        // Either figure alone is reason enough for a row. If 5 were received in the period and 5
        // sold out of an older lot, sl is 0 but tsl is 5, and without the row those 5 could no
        // longer be drawn on. A negative sl with tsl 0 is written as well, to keep the sum right.
        if (it->sl != 0 || it->tsl > 0)
            db.exec(sql, {id, kOpening, pid, bindMoney(cost), it->sl, bindMoney(cost), it->tsl, it->sl, stock, QString(),
                          QString(), QString(), ware, when, clock::now(), user, unit, barcode});
    }
}

// Turns each carried balance into a document head with Dj_zt 3 that holds the whole amount in
// YS_je or YF_je. A negative balance is written with its sign, and each party gets a number of its
// own.
void writeOpeningHeads(Database& db, const QHash<QString, tp::Currency>& customers,
                       const QHash<QString, tp::Currency>& suppliers, const QString& when, const QString& user)
{
    for (auto it = customers.begin(); it != customers.end(); ++it) {
        // A party whose amounts cancel out within the period needs no head, so no number is used
        // for it.
        if (it->isZero()) continue;
        const QString name = db.scalar(QStringLiteral("select C_Name from CustomerBasic where C_ID=?"), {it.key()}).toString();
        db.exec(QStringLiteral("insert into PJ_CK (id, Dj_zt, Date_Time, C_id, C_Name, YS_je, sm, U_Name, ck_jrrq)"
                               " values (?,3,?,?,?,?,?,?,?)"),
                {ledger::nextNumber(db, QStringLiteral("QC")), when, it.key(), name, bindMoney(*it), kOpening, user, clock::now()});
    }
    for (auto it = suppliers.begin(); it != suppliers.end(); ++it) {
        if (it->isZero()) continue;
        const QString name =
            db.scalar(QStringLiteral("select Provide_Name from ProvideBasic where Provide_id=?"), {it.key()}).toString();
        db.exec(QStringLiteral("insert into PJ_RK (id, Dj_zt, Date_Time, Provide_id, Provide_Name, YF_je, sm, u_name, rk_jrrq)"
                               " values (?,3,?,?,?,?,?,?,?)"),
                {ledger::nextNumber(db, QStringLiteral("QC")), when, it.key(), name, bindMoney(*it), kOpening, user, clock::now()});
    }
}

// A balance of 150 becomes M_M_Money 0 and M_Yh_Money 150. Mode 4 sums both columns, so a later
// clearing of this period finds the same 150 again.
void writeMemberOpenings(Database& db, const QHash<QString, tp::Currency>& money, const QHash<QString, qint64>& points,
                         const QString& when, const QString& user)
{
    for (auto it = money.begin(); it != money.end(); ++it) {
        if (it->isZero()) continue;
        // stored value only, no money: the account balances are carried separately
        db.exec(QStringLiteral("insert into M_Money (id, M_ID, M_M_Money, M_Yh_Money, M_DataTime, Settlement, M_M_bz, U_Name,"
                               " Chain_ID, dqje) values (?,?,0,?,?,'',?,?,'',0)"),
                {ledger::nextNumber(db, QStringLiteral("CZ")), it.key(), bindMoney(*it), when, QStringLiteral("期初储值"), user});
    }
    for (auto it = points.begin(); it != points.end(); ++it) {
        if (*it == 0) continue;
        db.exec(QStringLiteral("insert into M_Integral (M_ID, Date_Time, Integral, U_Name, Integral_bz) values (?,?,?,?,?)"),
                {it.key(), when, *it, user, QStringLiteral("期初积分")});
    }
}

// Computes each account's balance from its records, not from a stored figure. clearBusiness needs
// it before the deletes, to see afterwards how much went with them.
QHash<QString, tp::Currency> balancesBefore(Database& db)
{
    QHash<QString, tp::Currency> r;
    QSqlQuery q = db.exec(QStringLiteral("select Settlement from Settlement"));
    QStringList names;
    while (q.next()) names << q.value(0).toString();
    // The names are collected first, so the list query has been read to its end before fromHistory
    // is called for each account.
    for (const QString& n : names) r.insert(n, moneyOf(Caches::fromHistory(db, "Settlement", "dqje", {n})));
    return r;
}

// Modes 3 and 4.
void clearBusiness(Database& db, const Scope& s, const QString& user)
{
    // Only a period can cut a tie in two; when everything goes there is nothing left on the other
    // side.
    if (!s.all) {
        refuseCrossing(db, s, "PJ_CK", "KhFk");
        refuseCrossing(db, s, "PJ_RK", "GhsFk");
    }
    // For a period the opening rows are stamped at the last second of its last day: after the
    // day's other records, before those of the next day. They lie inside the period, so clearing
    // it again picks them up and carries them forward once more.
    const QString when = s.all ? clock::now() : s.to + QStringLiteral(" 23:59:59");
    const QString moves = movesIn(s);

    // ---- what is carried forward
    QMap<PairKey, CarryStock> stock;
    {
        // Reads only units whose rows are about to be deleted. It has to come before the
        // quantities below, which subtract these units because they get rows of their own.
        QSqlQuery q = db.exec(QStringLiteral("select P_ID, W_Name, ch, ys, pz, dj from StockChange where (%1) and ch<>'' and %2 and %3")
                                  .arg(moves, kLot, kStockGoods),
                              movesBinds(s));
        while (q.next())
            stock[{q.value(0).toString(), q.value(1).toString()}].serials.append(
                {q.value(2).toString(), q.value(3).toString(), q.value(4).toString(), moneyOf(q.value(5))});
    }
    QHash<QString, tp::Currency> customers, suppliers, memberMoney;
    QHash<QString, qint64> memberPoints;
    if (s.all) {
        // the balances as they stand
        QSqlQuery q = db.exec(QStringLiteral("select P_ID, W_Name, Part_SL from Stock where %1").arg(kStockGoods));
        while (q.next()) {
            CarryStock& c = stock[{q.value(0).toString(), q.value(1).toString()}];
            const double partSl = q.value(2).toDouble();
            // Open loan rows are not deleted, so their quantity must not be in the opening row
            // too. With Part_SL 10, open loans summing to -2 and 3 serial units, sl is 10 + 2 - 3
            // = 9, and 9 + 3 - 2 gives 10 again.
            const double lent = db.scalar(QStringLiteral("select coalesce(sum(sl),0) from StockChange where zt=15 and T_SL>0"
                                                         " and P_ID=? and W_Name=?"),
                                          {q.value(0), q.value(1)})
                                    .toDouble();
            const double serials = c.serials.size();
            c.sl = partSl - lent - serials;
            // The inner qMax counts negative stock as nothing to draw on, the outer one covers
            // more serial units than stock. Part_SL 10 with 3 units leaves 7; Part_SL -4 leaves 0
            // while sl still carries the -4.
            c.tsl = qMax(0.0, qMax(partSl, 0.0) - serials);
        }
        // The same read for three master tables, each filling its own map through the pointer.
        // Zero balances are left out by the query.
        for (auto [table, key, col, map] :
             {std::tuple{"CustomerBasic", "C_ID", "C_Money", &customers}, std::tuple{"ProvideBasic", "Provide_id", "Provide_Money", &suppliers},
              std::tuple{"Member", "M_ID", "M_Money", &memberMoney}}) {
            QSqlQuery m = db.exec(QStringLiteral("select %1, %2 from %3 where %2<>0").arg(QLatin1String(key), QLatin1String(col), QLatin1String(table)));
            while (m.next()) map->insert(m.value(0).toString(), moneyOf(m.value(1)));
        }
        QSqlQuery m = db.exec(QStringLiteral("select M_ID, M_Integral from Member where M_Integral<>0"));
        while (m.next()) memberPoints.insert(m.value(0).toString(), m.value(1).toLongLong());
    } else {
        // the net effect of the period's records
        QSqlQuery q = db.exec(QStringLiteral("select P_ID, W_Name, sum(%1), sum(case when ch='' and %2 then T_SL else 0 end),"
                                             " sum(case when ch<>'' and %2 then 1 else 0 end) from StockChange"
                                             " where (%3) and %4 group by P_ID, W_Name")
                                  .arg(kEffect, kLot, moves, kStockGoods),
                              movesBinds(s));
        // The serial lots are in the signed sum but are written as separate rows, so they come off
        // here. With 8 loose pieces and 2 units received and 3 pieces sold, the sum is 7 and sl is
        // 5; the 2 unit rows bring it back to 7.
        while (q.next()) {
            CarryStock& c = stock[{q.value(0).toString(), q.value(1).toString()}];
            c.sl = q.value(2).toDouble() - q.value(4).toDouble();
            c.tsl = q.value(3).toDouble();
        }
        // Sums what the period's documents left owing. C_id can hold a member's number as well, as
        // the query on sales below shows, so only ids found in CustomerBasic get an opening head.
        QSqlQuery ck = db.exec(QStringLiteral("select C_id, sum(YS_je-SS_je-YH_je-yfk_je) from PJ_CK where %1"
                                              " and C_id in (select C_ID from CustomerBasic) group by C_id")
                                   .arg(s.in(QStringLiteral("Date_Time"))),
                               s.b());
        while (ck.next()) customers.insert(ck.value(0).toString(), moneyOf(ck.value(1)));
        QSqlQuery rk = db.exec(QStringLiteral("select Provide_id, sum(YF_je-SF_je-YH_je-yfk_je) from PJ_RK where %1"
                                              " and Provide_id in (select Provide_id from ProvideBasic) group by Provide_id")
                                   .arg(s.in(QStringLiteral("Date_Time"))),
                               s.b());
        while (rk.next()) suppliers.insert(rk.value(0).toString(), moneyOf(rk.value(1)));
        const QString members = QStringLiteral(" in (select M_ID from Member)");
        // Member balances are built in steps with += and -=, since top-ups and sales both change
        // them. Top-ups of 200 plus 20 and a sale with FK_Czk 50 carry 170 forward.
        QSqlQuery mm = db.exec(QStringLiteral("select M_ID, sum(M_M_Money+M_Yh_Money) from M_Money where %1 and M_ID%2 group by M_ID")
                                   .arg(s.in(QStringLiteral("M_DataTime")), members),
                               s.b());
        while (mm.next()) memberMoney[mm.value(0).toString()] += moneyOf(mm.value(1));
        QSqlQuery mi = db.exec(QStringLiteral("select M_ID, sum(Integral) from M_Integral where %1 and M_ID%2 group by M_ID")
                                   .arg(s.in(QStringLiteral("Date_Time")), members),
                               s.b());
        while (mi.next()) memberPoints[mi.value(0).toString()] += mi.value(1).toLongLong();
        QSqlQuery sale = db.exec(QStringLiteral("select C_id, sum(FK_Czk), sum(jf-xf_jf) from PJ_CK where %1 and C_id%2 group by C_id")
                                     .arg(s.in(QStringLiteral("Date_Time")), members),
                                 s.b());
        while (sale.next()) {
            memberMoney[sale.value(0).toString()] -= moneyOf(sale.value(1));
            memberPoints[sale.value(0).toString()] += sale.value(2).toLongLong();
        }
    }
    // Must stay above the deletes: the comparison at the end needs the balances with all records
    // still in place.
    const QHash<QString, tp::Currency> before = balancesBefore(db);

    // ---- away with the records (allocations and tied rows before their heads)
    const QString docsCK = QStringLiteral("select id from PJ_CK where %1").arg(s.in(QStringLiteral("Date_Time")));
    const QString docsRK = QStringLiteral("select id from PJ_RK where %1").arg(s.in(QStringLiteral("Date_Time")));
    // The subqueries read the heads, so this has to run while the heads exist. Testing both
    // columns also removes an allocation of which only one end is a document in scope.
    db.exec(QStringLiteral("delete from KhFk where FkTo_ID in (%1) or Fk_ID in (%1)").arg(docsCK), s.b(2));
    db.exec(QStringLiteral("delete from GhsFk where FkTo_ID in (%1) or Fk_ID in (%1)").arg(docsRK), s.b(2));
    // Rows of the deleted documents go whatever their own date. Rows that belong to no PJ_RK
    // document go by rq, and a row of a document that stays is kept even if rq lies in the period.
    db.exec(QStringLiteral("delete from ghsjb where djid in (%1) or (%2 and djid not in (select id from PJ_RK))")
                .arg(docsRK, s.in(QStringLiteral("rq"))),
            s.b(2));
    // Comes before Wxjl is emptied, because for a period the condition looks up the repair orders
    // there.
    db.exec(QStringLiteral("delete from StockChange where ") + moves, movesBinds(s));
    db.exec(QStringLiteral("delete from Wxxmjl where Wxjl_ID in (select Wxjl_ID from Wxjl where %1)").arg(s.in(QStringLiteral("Wxjl_djrq"))), s.b());
    // Each table with the column that dates its rows. Wxjl is used by the two deletes above, so it
    // may only be cleared after them.
    const struct { const char* table; const char* date; } dated[] = {
        {"PJ_CK", "Date_Time"}, {"PJ_RK", "Date_Time"},   {"Fy_Sr_jl", "rq"},       {"Xj_Yh_jl", "rq"},
        {"M_Money", "M_DataTime"}, {"M_Integral", "Date_Time"}, {"TempSheet", "Date_Time"}, {"StockPD", "Date_Time"},
        {"CB_Change", "Date_Time"}, {"chbg", "rq"},       {"SMS_Record", "Date_Time"}, {"Wxjl", "Wxjl_djrq"}};
    for (const auto& d : dated)
        db.exec(QStringLiteral("delete from %1 where %2").arg(QLatin1String(d.table), s.in(QLatin1String(d.date))), s.b());
    // retirements and posting keys of documents that are gone
    const QString docs = QStringLiteral("select id from PJ_CK union select id from PJ_RK union select id from StockChange"
                                        " union select PD_ID from StockPD union select djid from ghsjb union select Wxjl_ID from Wxjl");
    // The list is built from what the deletes have left, so it is correct only at this point. It
    // has no date condition and takes no binds.
    db.exec(QStringLiteral("delete from TempSheet_Retired where Gz_ID not in (%1)").arg(docs));
    db.exec(QStringLiteral("delete from Sys_PostKey where djid not in (%1)").arg(docs));

    // ---- the opening rows
    writeCarriedStock(db, stock, when, user);
    writeOpeningHeads(db, customers, suppliers, when, user);
    writeMemberOpenings(db, memberMoney, memberPoints, when, user);
    // With all records gone, the current balance becomes the opening one. For a period the stored
    // opening amounts stay, as the records before and after it do.
    if (s.all) {
        db.exec(QStringLiteral("update CustomerBasic set Customer_Qcje=C_Money"));
        db.exec(QStringLiteral("update ProvideBasic set Provide_Qcje=Provide_Money"));
    }
    // Counted again from the zt 4 and 5 rows that remain. In mode 3 none do, so coalesce turns the
    // missing sum into 0.
    db.exec(QStringLiteral("update Stock set xssl=coalesce((select sum(sl) from StockChange where StockChange.P_ID=Stock.P_ID"
                           " and StockChange.W_Name=Stock.W_Name and zt in (4,5)),0)"));
    // each account keeps its balance: what left with the records moves into its opening balance
    for (auto it = before.begin(); it != before.end(); ++it) {
        // Comes last so that the second reading sees the final records, opening rows included. An
        // account at 350 before and 100 now gets 250 added to S_Money and stands at 350 again.
        const tp::Currency gone = *it - moneyOf(Caches::fromHistory(db, "Settlement", "dqje", {it.key()}));
        if (!gone.isZero())
            db.exec(QStringLiteral("update Settlement set S_Money=coalesce(S_Money,0)+? where Settlement=?"),
                    {bindMoney(gone), it.key()});
    }
}

// Mode 1 carries nothing forward, so no opening rows are written. The opening columns are zeroed
// together with the balances, since an amount left there would outlive the records it came from.
void clearAllBusiness(Database& db)
{
    for (const char* t : kBusinessTables) db.exec(QStringLiteral("delete from ") + QLatin1String(t));
    db.exec(QStringLiteral("update CustomerBasic set C_Money=0, Customer_Qcje=0"));
    db.exec(QStringLiteral("update ProvideBasic set Provide_Money=0, Provide_Qcje=0"));
    db.exec(QStringLiteral("update Member set M_Money=0, M_Integral=0, M_Consume=0, End_Rq=''"));
}

// Walks the schema's own table list, so a table added there is emptied here without further
// change. The seed statements come after the loop, which would otherwise delete their rows again.
void clearEverything(Database& db)
{
    for (const TableDef& t : schemaTables()) {
        const QString name = QLatin1String(t.name);
        if (name == u"Sys_Version" || name == u"Sys_DjNo") continue; // numbers stay unique
        if (name == u"Users") db.exec(QStringLiteral("delete from Users where U_Name<>'admin'"));
        else db.exec(QStringLiteral("delete from ") + name);
    }
    for (const QString& stmt : seedSql(db.kind())) db.exec(stmt);
}

tp::Value updateInitialization(Call& c)
{
    Database& db = c.db();
    // Taken from the login, not from the packet, and kept in a variable, as mode 2 deletes every
    // user but admin before the log entry is written.
    const QString op = c.loggedInOperator();
    if (op.isEmpty()) refuse(QStringLiteral("请先登录！"));
    const qint32 zt = c.integer("zt");
    if (zt < 1 || zt > 4) refuse(QStringLiteral("初始化方式[%1]不正确！").arg(zt));
    QString what = QString::fromUtf8(kCaptions[zt]);
    // history is rewritten wholesale: the caches are made from what is left afterwards
    std::optional<Caches::Hold> hold;
    // An optional, so that the hold can be ended midway by reset() while a refusal that leaves
    // early still releases it.
    hold.emplace(db);
    Summaries::Suspended sums(db);
    switch (zt) {
    case 1: clearAllBusiness(db); break;
    case 2: clearEverything(db); break;
    case 3: clearBusiness(db, Scope{}, op); break;
    case 4: {
        Scope s;
        s.all = false;
        s.from = c.str("rq1").trimmed();
        s.to = c.str("rq2").trimmed();
        // Parsed only for the comparison of the two dates; the SQL uses the trimmed strings
        // themselves.
        const QDate a = QDate::fromString(s.from, QStringLiteral("yyyy-MM-dd")), b = QDate::fromString(s.to, QStringLiteral("yyyy-MM-dd"));
        // the rows are cut by their first ten characters: a short form would miss them
        if (s.from.size() != 10 || s.to.size() != 10 || !Calendar::IsMachineDate(s.from) || !Calendar::IsMachineDate(s.to))
            refuse(QStringLiteral("营业时间不正确，请重新选择！"));
        if (a > b) refuse(QStringLiteral("开始日期不能大于截止日期，请重新选择！"));
        clearBusiness(db, s, op);
        what += QStringLiteral("[%1至%2]").arg(s.from, s.to);
        break;
    }
    }
    // The order matters: the hold and the suspended summaries end first, then the caches are
    // rebuilt from the final rows. The log entry is written last because modes 1 and 2 empty the
    // log tables.
    hold.reset();
    sums.finish();
    Caches::rebuild(db, /*write=*/true);
    writeLog(db, op, QStringLiteral("系统初始化:") + what);
    c.setMessage(QString());
    return qint32(0);
}

} // namespace

// Tx::Write supplies the transaction the steps above rely on; none of them begins or commits one
// itself.
void registerInitMethods(MethodRegistry& r) { r.add("Update_Initialization", updateInitialization, Tx::Write); }

} // namespace srv
