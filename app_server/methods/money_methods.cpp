// Expense and income names and records, deposits, withdrawals and account transfers.
#include "app_server/Call.h"
#include "PostingFrame.h"
#include "money_common.h"
#include "protocol/Exception.h"

namespace srv {

namespace {

using namespace mm;

// These serve as labels in messages and as the values stored in Fy_Sr.zt. The records in Fy_Sr_jl
// hold 1 for income and 0 for expense instead, so a query that goes from one table to the other
// has to translate.
const QString kExpense = QStringLiteral("费用");
const QString kIncome = QStringLiteral("收入");

// Gives back the stored name, so an account sent cut to 20 characters is booked under its full
// one. Callers must write the returned name and not the sent one, because balances are summed by
// exact name. An empty name is refused too.
QString needAccount(Database& db, const QString& sent, const QString& caption)
{
    const QString name = settlementName(db, sent);
    if (name.isEmpty()) refuse(QStringLiteral("%1[%2]不存在！").arg(caption, sent));
    return name;
}

// ---- expense and income names ----------------------------------------------------------------------

tp::Value updateMoneyFyZcMc(Call& c)
{
    Database& db = c.db();
    const QString name = c.str("mc").trimmed(), kind = c.str("zt");
    const qint32 id = c.integer("id");
    if (kind != kExpense && kind != kIncome) refuse(QStringLiteral("名称类别[%1]不正确！").arg(kind));
    if (name.isEmpty()) refuse(kind + QStringLiteral("名称不能为空！"));
    // The kind is part of the test, so one name may stand both as an expense and as an income. An
    // edited entry leaves itself out by its id and can be saved under its unchanged name.
    if (db.scalar(QStringLiteral("select id from Fy_Sr where mc=? and zt=? and id<>?"), {name, kind, id}).isValid())
        refuse(QStringLiteral("%1名称[%2]已经存在！").arg(kind, name));
    if (id == 0) {
        db.exec(QStringLiteral("insert into Fy_Sr (mc, bz, zt) values (?,?,?)"), {name, c.str("bz"), kind});
    } else {
        // The old name and kind have to be read before the update below overwrites them, as the
        // records can be found only by these.
        QSqlQuery q = db.exec(QStringLiteral("select mc, zt from Fy_Sr where id=?"), {id});
        if (!q.next()) refuse(QStringLiteral("该名称已经不存在，请重新查询！"));
        const QString oldName = q.value(0).toString(), oldKind = q.value(1).toString();
        db.exec(QStringLiteral("update Fy_Sr set mc=?, bz=?, zt=? where id=?"), {name, c.str("bz"), kind, id});
        // the records carry the name; only those of the name's own kind
        if (oldName != name)
            db.exec(QStringLiteral("update Fy_Sr_jl set mc=? where mc=? and zt=?"),
                    {name, oldName, oldKind == kIncome ? 1 : 0});
    }
    c.setMessage(QString());
    return qint32(0);
}

// ---- expense and income records --------------------------------------------------------------------

tp::Value updateMoneyFyZc(Call& c)
{
    // Books one expense or income record, a new one when add is 0 and a changed one otherwise. The
    // order of steps matters: the row is written first, then the account balance is read, then
    // that balance is stamped on the row, so dqje includes the record itself.
    const tp::DataPacket& p = c.packet("v1");
    needRecord(p, QStringLiteral("费用资料"));
    // a record sent again under its Client_Key (its answer was lost) is answered as the first time
    // and written once
    return ledger::runPosting(
        c, "v1",
        [&p](ledger::PostingScope& s) {
            // the account statements find a record by the day it names
            ledger::requireShopDate(text(p, 0, "rq"), QStringLiteral("单据日期"));
            Database& db = s.db;
            const qint64 zt = integer(p, 0, "zt");
            if (zt != 0 && zt != 1) refuse(QStringLiteral("费用类别[%1]不正确！").arg(zt));
            const QString kind = zt == 0 ? kExpense : kIncome;
            const QString name = text(p, 0, "mc");
            // The name must exist under the record's own kind: an expense can't be booked under a
            // name that is known only as income.
            if (!db.scalar(QStringLiteral("select id from Fy_Sr where mc=? and zt=?"), {name, kind}).isValid())
                refuse(QStringLiteral("%1名称[%2]不存在！").arg(kind, name));
            const QString account = needAccount(db, text(p, 0, "Settlement"), QStringLiteral("结算方式"));
            // The values stand in the column order of both statements below, which match them by
            // position. The insert appends the entry time and the update the id, so a new field
            // has to go into the same place in both.
            const QVariantList fields{name, bindMoney(entryAmount(p, 0, "je", QStringLiteral("金额"))), text(p, 0, "rq"), text(p, 0, "Personnel_Name"),
                                      account, text(p, 0, "bz"), zt, text(p, 0, "U_Name"), text(p, 0, "Chain_name")};

            qint64 id = 0;
            QString oldAccount;
            if (integer(p, 0, "add") == 0) {
                QVariantList b = fields;
                b << clock::now();
                // returning id hands back the key the database gave the row, which the balance
                // stamp and adopt below both need.
                QSqlQuery q = db.exec(QStringLiteral("insert into Fy_Sr_jl (mc, je, rq, Personnel_Name, Settlement, bz, zt, U_Name,"
                                                     " Chain_name, jrrq, dqje) values (?,?,?,?,?,?,?,?,?,?,0) returning id"),
                                      b);
                if (!q.next()) throw tp::Exception(QStringLiteral("费用记录没有得到编号"));
                id = q.value(0).toLongLong();
            } else {
                id = integer(p, 0, "id");
                QSqlQuery q = db.exec(QStringLiteral("select Settlement from Fy_Sr_jl where id=?"), {id});
                // The select also proves that the record exists; an update that matches no row
                // would pass without an error.
                if (!q.next()) refuse(QStringLiteral("该记录已经不存在，请重新查询！"));
                oldAccount = q.value(0).toString();
                QVariantList b = fields;
                // jrrq is not among the updated columns, so a changed record keeps the time it was
                // first entered.
                b << id;
                db.exec(QStringLiteral("update Fy_Sr_jl set mc=?, je=?, rq=?, Personnel_Name=?, Settlement=?, bz=?, zt=?, U_Name=?,"
                                       " Chain_name=? where id=?"),
                        b);
            }
            const tp::Currency bal = ledger::settlementBalance(db, account);
            db.exec(QStringLiteral("update Fy_Sr_jl set dqje=? where id=?"), {bindMoney(bal), id});
            // The record has an id of its own, so that is handed to the posting and no number is
            // drawn from the counter.
            s.adopt(QString::number(id));
        },
        ledger::Answer::MessageOnly);
}

// ---- deposits and withdrawals ----------------------------------------------------------------------

tp::Value updateMoneyXjYh(Call& c)
{
    // Books a deposit (je above 0) or a withdrawal (je below 0). An empty t_id makes a new entry
    // under a fresh CR number, and a given one changes that entry in place.
    const tp::DataPacket& p = c.packet("v1");
    needRecord(p, QStringLiteral("出入款资料"));
    // an entry sent again under its Client_Key (its answer was lost) is answered as the first time
    // and written once
    return ledger::runPosting(
        c, "v1",
        [&p](ledger::PostingScope& s) {
            // the account statements find a record by the day it names
            ledger::requireShopDate(text(p, 0, "rq"), QStringLiteral("单据日期"));
            Database& db = s.db;
            const QString account = needAccount(db, text(p, 0, "mc"), QStringLiteral("账户"));
            const tp::Currency je = entryAmount(p, 0, "je", QStringLiteral("金额"));
            QString tid = text(p, 0, "t_id").trimmed();
            // Starts with the values both statements share, in their column order. The insert adds
            // branch, entry time and number, the update just the number for its where clause, so a
            // changed entry keeps its branch and entry time.
            QVariantList b{account, bindMoney(je), text(p, 0, "rq"), text(p, 0, "Personnel_Name"), text(p, 0, "sm"),
                           text(p, 0, "bz"), text(p, 0, "U_Name")};
            QString oldAccount;
            if (tid.isEmpty()) {
                tid = ledger::nextNumber(db, QStringLiteral("CR"));
                QString chain = text(p, 0, "Chain_name");
                // A packet without a branch takes the operator's; for an operator not found in
                // Users it stays empty.
                if (chain.isEmpty()) chain = branchNameOf(db, text(p, 0, "U_Name"));
                b << chain << clock::now() << tid;
                db.exec(QStringLiteral("insert into Xj_Yh_jl (mc, je, rq, Personnel_Name, sm, bz, U_Name, Chain_name, jrrq, T_ID, dqje)"
                                       " values (?,?,?,?,?,?,?,?,?,?,0)"),
                        b);
            } else {
                // Transfers lie in the same table under ZZ numbers. Changing one through this
                // method would touch a single account's amount and break the balance between its
                // two halves.
                if (!tid.startsWith(QLatin1String("CR"))) refuse(QStringLiteral("只能修改出款、入款的记录，[%1]不能修改！").arg(tid));
                QSqlQuery q = db.exec(QStringLiteral("select mc, je from Xj_Yh_jl where T_ID=?"), {tid});
                int n = 0;
                tp::Currency stored;
                while (q.next()) {
                    oldAccount = q.value(0).toString();
                    stored = moneyOf(q.value(1));
                    ++n;
                }
                // The rows were counted to the end, so a number that occurs more than once is
                // refused just like one that is gone.
                if (n != 1) refuse(QStringLiteral("出入款记录[%1]已经不存在，请重新查询！").arg(tid));
                // the amount the form saw must still be the one on file
                if (carried(p, 0, "t_je") && money(p, 0, "t_je") != stored)
                    refuse(QStringLiteral("出入款记录[%1]已经变化，请重新查询！").arg(tid));
                b << tid;
                db.exec(QStringLiteral("update Xj_Yh_jl set mc=?, je=?, rq=?, Personnel_Name=?, sm=?, bz=?, U_Name=? where T_ID=?"), b);
            }
            // Read after the write, so the balance stamped on the entry already includes it.
            const tp::Currency bal = ledger::settlementBalance(db, account);
            db.exec(QStringLiteral("update Xj_Yh_jl set dqje=? where T_ID=?"), {bindMoney(bal), tid});
            s.adopt(tid);
        },
        ledger::Answer::MessageOnly);
}

// ---- account transfers -----------------------------------------------------------------------------

tp::Value updateMoneyXjYhZz(Call& c)
{
    // A transfer is two rows under one ZZ number, one for each account, with amounts that add up
    // to 0. A change deletes both rows and writes them anew, so new and changed transfers go
    // through the same inserts.
    const tp::DataPacket& p = c.packet("v1");
    needRecord(p, QStringLiteral("转账资料"));
    return ledger::runPosting(
        c, "v1",
        [&p](ledger::PostingScope& s) {
            // the account statements find a record by the day it names
            ledger::requireShopDate(text(p, 0, "rq"), QStringLiteral("单据日期"));
            Database& db = s.db;
            const QString out = needAccount(db, text(p, 0, "mc_c"), QStringLiteral("出款账户"));
            const QString in = needAccount(db, text(p, 0, "mc_r"), QStringLiteral("入款账户"));
            // Compared after both names are resolved, so a cut name and its full form count as one
            // account. The stamping at the end relies on the two being different, because it finds
            // each half by number and account.
            if (out == in) refuse(QStringLiteral("出款账户与入款账户不能相同！"));
            // The outgoing amount comes negative: -200 with 200 passes, 200 with 200 fails the sum
            // test, and 200 with -200 passes the sum but fails the last test. Zero on both sides
            // fails there too.
            const tp::Currency jeOut = entryAmount(p, 0, "je_c", QStringLiteral("转出金额")), jeIn = entryAmount(p, 0, "je_r", QStringLiteral("转入金额"));
            if (!(jeOut + jeIn).isZero()) refuse(QStringLiteral("转出金额与转入金额不符！"));
            // the money leaves the first account (je_c below 0) for the second
            if (!(jeIn > tp::Currency())) refuse(QStringLiteral("转账金额必须大于0！"));

            QString tid = text(p, 0, "t_id").trimmed();
            // The current time holds for a new transfer. For a changed one the loop below replaces
            // it with the jrrq on file, so the first entry time survives the delete.
            QString entered = clock::now();
            QStringList touched{out, in};
            if (tid.isEmpty()) {
                tid = ledger::nextNumber(db, QStringLiteral("ZZ"));
            } else {
                if (!tid.startsWith(QLatin1String("ZZ"))) refuse(QStringLiteral("只能修改转账的记录，[%1]不能修改！").arg(tid));
                QSqlQuery q = db.exec(QStringLiteral("select mc, jrrq from Xj_Yh_jl where T_ID=?"), {tid});
                int n = 0;
                while (q.next()) {
                    touched << q.value(0).toString();
                    entered = q.value(1).toString();
                    ++n;
                }
                // Checked before the delete, so a number that does not have exactly two halves is
                // refused with its rows still in place.
                if (n != 2) refuse(QStringLiteral("转账记录[%1]已经不存在，请重新查询！").arg(tid));
                db.exec(QStringLiteral("delete from Xj_Yh_jl where T_ID=?"), {tid});
            }
            QString chain = text(p, 0, "Chain_name");
            if (chain.isEmpty()) chain = branchNameOf(db, text(p, 0, "U_Name"));
            const QString sql = QStringLiteral("insert into Xj_Yh_jl (T_ID, mc, je, rq, jrrq, Personnel_Name, sm, bz, U_Name,"
                                               " Chain_name, dqje) values (?,?,?,?,?,?,?,?,?,?,0)");
            const struct { QString account; tp::Currency je; QString sm; } halves[] = {
                {out, jeOut, out + QStringLiteral("转出")}, {in, jeIn, in + QStringLiteral("转入")}};
            for (const auto& h : halves)
                db.exec(sql, {tid, h.account, bindMoney(h.je), text(p, 0, "rq"), entered, text(p, 0, "Personnel_Name"), h.sm,
                              text(p, 0, "bz"), text(p, 0, "U_Name"), chain});
            // A second pass, so that both halves are on file before either is stamped. The balance
            // is copied from Settlement.dqje as it stands at that point and is not summed up here.
            for (const auto& h : halves)
                db.exec(QStringLiteral("update Xj_Yh_jl set dqje=(select dqje from Settlement where Settlement=?) where T_ID=? and mc=?"),
                        {h.account, tid, h.account});
            s.adopt(tid);
        },
        ledger::Answer::MessageOnly);
}

} // namespace

// Each of these calls writes, hence Tx::Write throughout. The three that book records run through
// ledger::runPosting, while the one for names does its work directly.
void registerMoneyMethods(MethodRegistry& r)
{
    r.add("Update_Money_FyZc_Mc", updateMoneyFyZcMc, Tx::Write);
    r.add("Update_Money_FyZc", updateMoneyFyZc, Tx::Write);
    r.add("Update_Money_XjYh", updateMoneyXjYh, Tx::Write);
    r.add("Update_Money_XjYh_zz", updateMoneyXjYhZz, Tx::Write);
}

} // namespace srv
