// Members, member types, top-ups, points changes and card changes.
#include "app_server/Call.h"
#include "app_server/PasswordHash.h"
#include "app_server/db/Caches.h"
#include "app_server/db/Schema.h"
#include "PostingFrame.h"
#include "ledger/Ledger.h"
#include "money_common.h"
#include "protocol/InputLimits.h"
#include "short_code.h"
#include <QSet>

namespace srv {

namespace {

using namespace mm;

// The value to bind for a member column the packet carries.
QVariant columnValue(const ColumnDef& col, const tp::DataPacket& p, int row)
{
    // Cells are read by the column's schema type, so the insert and the update of a member bind a
    // column in the same way. A flag is bound as 1 or 0, money goes through bindMoney, and a type
    // without a case of its own is read as text.
    const QByteArray name(col.name);
    switch (col.type) {
    case ColType::Integer: return integer(p, row, name.constData());
    case ColType::Money: return bindMoney(money(p, row, name.constData()));
    case ColType::Float: return number(p, row, name.constData());
    case ColType::Flag: return flag(p, row, name.constData()) ? 1 : 0;
    default: return text(p, row, name.constData());
    }
}

// A consumption password as stored: a salted hash, '' for none; a value that already is a hash is
// kept. The change dialog, which never reads the hash, sends PasswordHash::kept() to keep it.
QString storedPassword(const QString& sent)
{
    // An empty entry returns before make is reached, so no hash is made for a member without a
    // password. The isHash test has to stay ahead of make as well, or a value that is already
    // hashed would be hashed a second time.
    if (sent.isEmpty()) return QString();
    if (PasswordHash::isHash(sent)) return sent;
    return PasswordHash::make(sent);
}

// The part of a member that the checks below need, read in one query. found separates a missing
// member from one whose balance and points are both 0; the other fields carry stored values only
// when it is true.
struct MemberRow {
    bool found = false;
    tp::Currency money;
    qint64 points = 0;
    bool disabled = false;
};

// Leaves the decision to the caller: an unknown number gives the defaults with found false instead
// of a refusal, which lets the creation of a member and the card change test that a number is
// still free. Any nonzero M_State counts as disabled.
MemberRow memberOf(Database& db, const QString& mid)
{
    MemberRow m;
    QSqlQuery q = db.exec(QStringLiteral("select M_Money, M_Integral, M_State from Member where M_ID=?"), {mid});
    if (q.next()) {
        m.found = true;
        m.money = moneyOf(q.value(0));
        m.points = q.value(1).toLongLong();
        m.disabled = q.value(2).toInt() != 0;
    }
    return m;
}

// For callers that can't go on without the member. A missing one is refused here, so the row that
// comes back has found true and needs no further test.
MemberRow needMember(Database& db, const QString& mid)
{
    MemberRow m = memberOf(db, mid);
    if (!m.found) refuse(QStringLiteral("会员[%1]不存在！").arg(mid));
    return m;
}

// A member who still holds stored value or points keeps the record: the balance would be lost.
void needDeletable(Database& db, const QString& mid)
{
    // An unknown number is refused as missing and so isn't mistaken for an empty card. Both tests
    // below are for nonzero, not for above 0: a negative balance or negative points keep the
    // record too.
    const MemberRow m = needMember(db, mid);
    if (!m.money.isZero())
        refuse(QStringLiteral("会员[%1]卡内还有余额%2元，不能删除！").arg(mid, m.money.toString(2)));
    if (m.points != 0) refuse(QStringLiteral("会员[%1]还有积分%2分，不能删除！").arg(mid).arg(m.points));
}

// ---- member record ---------------------------------------------------------------------------------

tp::Value getAutohyid(Call& c)
{
    // Proposes a number and stores nothing, so two calls before the next insert give the same one;
    // updateHyxx then refuses the second member saved under it. When MemberID in Sys_Setup is 0 or
    // not set, the answer is an empty hy_id.
    Database& db = c.db();
    QString id;
    if (db.scalar(QStringLiteral("select MemberID from Sys_Setup")).toInt() != 0) {
        // the largest all-digit number plus one, as wide as it is
        qint64 best = 0;
        int width = 6;
        QSqlQuery q = db.exec(QStringLiteral("select M_ID from Member"));
        while (q.next()) {
            const QString s = q.value(0).toString();
            // A number of 18 digits fits a qint64, whose largest value has 19, so neither
            // toLongLong nor best + 1 can overflow. Longer numbers take no part in the search.
            if (s.isEmpty() || s.size() > 18) continue;
            bool digits = true;
            // A number such as A00123 is passed over as a whole; its digits are not picked out.
            for (QChar ch : s)
                if (ch < u'0' || ch > u'9') { digits = false; break; }
            if (!digits) continue;
            const qint64 n = s.toLongLong();
            // Of two equal values the wider spelling wins, whatever order the rows come in. With
            // 000123 and 0000123 on file the width ends at 7 and the proposal is 0000124. The
            // width starts at 6 and never drops below it, so 99 is followed by 000100.
            if (n > best || (n == best && s.size() > width)) {
                best = n;
                width = qMax(6, int(s.size()));
            }
        }
        // The width pads with zeros and never cuts: 999999 at width 6 is followed by 1000000. With
        // no usable number on file the result is 000001.
        id = QStringLiteral("%1").arg(best + 1, width, 10, QLatin1Char('0'));
    }
    c.set("hy_id", id);
    c.setMessage(QString());
    return qint32(0);
}

// Creates the member when zt is 0 and changes an existing one otherwise. Both ways walk the Member
// table definition, write the ordinary columns the packet carries and pick out by name those the
// method controls itself. A creation also books the opening balance and points as history rows.
// The short code is filled last, when the row already holds its name.
tp::Value updateHyxx(Call& c)
{
    const tp::DataPacket& p = c.packet("hyxx");
    needRecord(p, QStringLiteral("会员资料"));
    const int zt = c.integer("zt");
    Database& db = c.db();
    const QString mid = text(p, 0, "M_ID").trimmed();
    if (mid.isEmpty()) refuse(QStringLiteral("会员编号不能为空！"));
    const TableDef& table = *findTable(QLatin1String("Member"));
    // The type is optional, so an empty M_Type passes. A name that is given must exist, because
    // members refer to their type by name and not by id.
    if (const QString type = text(p, 0, "M_Type").trimmed();
        !type.isEmpty() && !db.scalar(QStringLiteral("select 1 from Member_Type where M_T_Name=?"), {type}).isValid())
        refuse(QStringLiteral("会员类型[%1]不存在！").arg(type));

    if (zt == 0) {
        if (memberOf(db, mid).found) refuse(QStringLiteral("会员编号[%1]已经存在！").arg(mid));
        const tp::Currency opening = entryAmount(p, 0, "M_Money", QStringLiteral("卡内金额"));
        const qint64 points = integer(p, 0, "M_Integral");
        if (opening < tp::Currency()) refuse(QStringLiteral("卡内金额不能小于0！"));
        if (points < 0) refuse(QStringLiteral("会员积分不能小于0！"));
        if (points > tp::kLargestEntryUnits) refuse(QStringLiteral("积分过大，请重新输入！"));
        const tp::Currency paid = entryAmount(p, 0, "ssje", QStringLiteral("实收金额"));
        QString account = text(p, 0, "fkfs");
        // An account is required only when money was received. Without a payment a known name is
        // still replaced by its stored spelling, and an unknown one stays as it was sent.
        if (!paid.isZero()) {
            if (account.isEmpty()) refuse(QStringLiteral("请先选择收款账户！"));
            account = settlementName(db, account);
            if (account.isEmpty()) refuse(QStringLiteral("收款账户[%1]不存在！").arg(text(p, 0, "fkfs")));
        } else if (const QString known = settlementName(db, account); !known.isEmpty()) {
            account = known;
        }

        QStringList cols;
        QVariantList vals;
        // cols and vals grow in step, because the placeholders are matched by position. Columns
        // that are not carried are not named in the insert and take the defaults of the table;
        // M_ID, M_Pass, M_Money and M_Integral are bound whether carried or not.
        for (const ColumnDef& col : table.columns) {
            const QString name = QLatin1String(col.name);
            QVariant v;
            if (name == u"M_ID") v = mid;
            else if (name == u"M_Pass") v = storedPassword(text(p, 0, "M_Pass"));
            // the opening value and points arrive with their history rows below (the cache triggers)
            else if (name == u"M_Money" || name == u"M_Integral") v = 0;
            else if (name == u"SrSMS_ZT") continue;
            else if (carried(p, 0, col.name)) v = columnValue(col, p, 0);
            else continue;
            cols << name;
            vals << v;
        }
        QStringList marks;
        for (int i = 0; i < cols.size(); ++i) marks << QStringLiteral("?");
        db.exec(QStringLiteral("insert into Member (%1) values (%2)").arg(cols.join(u','), marks.join(u',')), vals);

        const QString user = text(p, 0, "u_name");
        if (!opening.isZero()) {
            // the opening stored value is a top-up: what was received is money, the rest a bonus
            const QString id = ledger::nextNumber(db, QStringLiteral("CZ"));
            // With an opening value of 100 and 80 received, the row holds 80 as money and 20 as
            // bonus, which add up to the opening value again. dqje goes in as 0, since the account
            // balance that includes this payment can only be read after the insert.
            db.exec(QStringLiteral("insert into M_Money (id, M_ID, M_M_Money, M_Yh_Money, M_DataTime, Settlement, M_M_bz,"
                                   " U_Name, Chain_ID, dqje) values (?,?,?,?,?,?,?,?,?,0)"),
                    {id, mid, bindMoney(paid), bindMoney(opening - paid), clock::now(), account,
                     QStringLiteral("开卡储值"), user, text(p, 0, "Chain_ID")});
            // Without a payment the account has not moved, so dqje keeps its 0.
            if (!paid.isZero()) {
                const tp::Currency bal = ledger::settlementBalance(db, account);
                db.exec(QStringLiteral("update M_Money set dqje=? where id=?"), {bindMoney(bal), id});
            }
        }
        // The member row was inserted with 0 points, so this history row is what brings the
        // opening points in. Writing them in both places would count them twice.
        if (points != 0)
            db.exec(QStringLiteral("insert into M_Integral (M_ID, Date_Time, Integral, U_Name, Integral_bz) values (?,?,?,?,?)"),
                    {mid, clock::now(), points, user, QStringLiteral("期初积分")});
    } else {
        // M_ID is looked up here and never written. A new number goes through updateHyhk, which
        // moves the history along with the member.
        if (!memberOf(db, mid).found) refuse(QStringLiteral("会员[%1]不存在！").arg(mid));
        // balances, spend total, the branch that added the member and the last purchase stay
        static const QSet<QString> kept = {QStringLiteral("M_ID"), QStringLiteral("M_Integral"), QStringLiteral("M_Money"),
                                           QStringLiteral("M_Consume"), QStringLiteral("End_Rq"), QStringLiteral("Chain_ID"),
                                           QStringLiteral("SrSMS_ZT")};
        QStringList sets;
        QVariantList vals;
        for (const ColumnDef& col : table.columns) {
            const QString name = QLatin1String(col.name);
            // A column the packet does not carry keeps its stored value, so a caller may send just
            // the fields it wants to change.
            if (kept.contains(name) || !carried(p, 0, col.name)) continue;
            if (name == u"M_Pass" && text(p, 0, "M_Pass") == PasswordHash::kept()) continue; // the change dialog's stand-in
            // A blank short code does not overwrite the one on file.
            if (name == u"M_NameShort" && text(p, 0, col.name).trimmed().isEmpty()) continue;
            sets << name + QStringLiteral("=?");
            vals << (name == u"M_Pass" ? QVariant(storedPassword(text(p, 0, "M_Pass"))) : columnValue(col, p, 0));
        }
        // A packet with nothing to change is no error. The statement is skipped, because an update
        // with an empty set list is not valid SQL; mid is appended last to match the where clause.
        if (!sets.isEmpty()) {
            vals << mid;
            db.exec(QStringLiteral("update Member set %1 where M_ID=?").arg(sets.join(u',')), vals);
        }
    }
    fillShortCode(db, "Member", "M_ID", mid, "M_Name", "M_NameShort");
    c.setMessage(QString());
    return qint32(0);
}

// The check has to run before the delete, as the balance and points it looks at are read from the
// very row that goes.
tp::Value deleteHyxx(Call& c)
{
    Database& db = c.db();
    const QString mid = c.str("hy_id");
    needDeletable(db, mid);
    db.exec(QStringLiteral("delete from Member where M_ID=?"), {mid});
    c.setMessage(QString());
    return qint32(0);
}

tp::Value deleteHyxxPl(Call& c)
{
    Database& db = c.db();
    const tp::DataPacket& p = c.packet("C_id_List");
    // An empty list passes and deletes nothing, so the column is asked for only when there is a
    // row to read it from.
    if (p.rowCount() > 0 && p.indexOf(QStringLiteral("M_ID")) < 0) refuse(QStringLiteral("会员编号列表缺少M_ID字段！"));
    // all or nothing: the first unknown number refuses the whole list
    for (int r = 0; r < p.rowCount(); ++r) {
        // A number listed twice is refused on its second turn, because its row is gone by then and
        // needMember no longer finds it.
        const QString mid = text(p, r, "M_ID");
        needDeletable(db, mid);
        db.exec(QStringLiteral("delete from Member where M_ID=?"), {mid});
    }
    c.setMessage(QString());
    return qint32(0);
}

// ---- member types ----------------------------------------------------------------------------------

tp::Value updateHylx(Call& c)
{
    const tp::DataPacket& p = c.packet("hylx");
    needRecord(p, QStringLiteral("会员类型"));
    Database& db = c.db();
    const QString name = text(p, 0, "M_T_Name").trimmed();
    if (name.isEmpty()) refuse(QStringLiteral("会员类型不能为空！"));
    const int zt = c.integer("zt");
    // A change leaves its own row out of the duplicate test below, so a type can be saved under
    // its unchanged name. A new type has no row to leave out and uses 0.
    const qint64 id = zt == 0 ? 0 : integer(p, 0, "id");
    if (zt != 0 && !db.scalar(QStringLiteral("select id from Member_Type where id=?"), {id}).isValid())
        refuse(QStringLiteral("该会员类型已经不存在，请重新查询！"));
    if (db.scalar(QStringLiteral("select id from Member_Type where M_T_Name=? and id<>?"), {name, id}).isValid())
        refuse(QStringLiteral("会员类型[%1]已经存在！").arg(name));

    if (zt == 0) {
        db.exec(QStringLiteral("insert into Member_Type (M_T_Name, Dzl, M_T_Jf, sx, xx, sjbz) values (?,?,?,?,?,?)"),
                {name, number(p, 0, "Dzl", 1), number(p, 0, "M_T_Jf"), number(p, 0, "sx"), number(p, 0, "xx"),
                 text(p, 0, "sjbz")});
    } else {
        // Read before the update overwrites it: the members and goods rates still carry the old
        // name and can be found only by it.
        const QString old = db.scalar(QStringLiteral("select M_T_Name from Member_Type where id=?"), {id}).toString();
        QStringList sets{QStringLiteral("M_T_Name=?")};
        QVariantList vals{name};
        // Each name goes into sets together with its value into vals, which keeps the positions
        // matched. The id follows last, for the where clause.
        for (const char* f : {"Dzl", "M_T_Jf", "sx", "xx"})
            if (carried(p, 0, f)) { sets << QLatin1String(f) + QStringLiteral("=?"); vals << number(p, 0, f); }
        if (carried(p, 0, "sjbz")) { sets << QStringLiteral("sjbz=?"); vals << text(p, 0, "sjbz"); }
        vals << id;
        db.exec(QStringLiteral("update Member_Type set %1 where id=?").arg(sets.join(u',')), vals);
        if (old != name) {
            // members and goods rates refer to the type by name
            db.exec(QStringLiteral("update Member set M_Type=? where M_Type=?"), {name, old});
            // Rates left under the new name are cleared before the old ones are renamed, so the
            // two sets can't mix. In the reverse order the delete would remove the rates just
            // moved.
            db.exec(QStringLiteral("delete from Member_dzl where hylx=?"), {name});
            db.exec(QStringLiteral("update Member_dzl set hylx=? where hylx=?"), {name, old});
        }
    }
    c.setMessage(QString());
    return qint32(0);
}

tp::Value deleteHylx(Call& c)
{
    Database& db = c.db();
    bool ok = false;
    // An lx_id that is not a whole number leaves ok false and is not looked up; it gets the same
    // answer as a type that is no longer there.
    const qint64 id = c.str("lx_id").trimmed().toLongLong(&ok);
    const QVariant name = ok ? db.scalar(QStringLiteral("select M_T_Name from Member_Type where id=?"), {id}) : QVariant();
    if (!name.isValid()) refuse(QStringLiteral("该会员类型已经不存在，请重新查询！"));
    // Usage is counted by name, the link that Member holds. The rates are deleted by the same name
    // further down, so it has to be fetched before the type row goes.
    if (db.scalar(QStringLiteral("select count(*) from Member where M_Type=?"), {name}).toInt() > 0)
        refuse(QStringLiteral("会员类型[%1]已经有会员使用，不能删除！").arg(name.toString()));
    db.exec(QStringLiteral("delete from Member_dzl where hylx=?"), {name});
    db.exec(QStringLiteral("delete from Member_Type where id=?"), {id});
    c.setMessage(QString());
    return qint32(0);
}

// ---- top-up, points, card change -------------------------------------------------------------------

tp::Value hyxxHycz(Call& c)
{
    // Books a top-up, or a deduction when the amounts are below 0, as one M_Money row. The
    // member's own balance is not updated here: it follows from the inserted row through the cache
    // triggers.
    const tp::DataPacket& p = c.packet("v1");
    needRecord(p, QStringLiteral("交费资料"));
    // a top-up sent again under its Client_Key (its answer was lost) is answered as the first time
    // and booked once
    return ledger::runPosting(c, "v1", [&p](ledger::PostingScope& s) {
        Database& db = s.db;
        const QString mid = text(p, 0, "m_id");
        const MemberRow m = needMember(db, mid);
        if (m.disabled) refuse(QStringLiteral("会员[%1]已经禁用，不能交费！").arg(mid));
        const QString sent = text(p, 0, "fkfs");
        if (sent.isEmpty()) refuse(QStringLiteral("请先选择收款账户！"));
        const QString account = settlementName(db, sent);
        if (account.isEmpty()) refuse(QStringLiteral("收款账户[%1]不存在！").arg(sent));
        // the bonus comes as the dialog computed it from the tiers (the user may change it)
        const tp::Currency paid = entryAmount(p, 0, "ssje", QStringLiteral("实收金额")), bonus = entryAmount(p, 0, "yhje", QStringLiteral("赠送金额"));
        // a bonus goes with what is paid: more on a top-up, less on a deduction, never the other way
        if (paid >= tp::Currency() ? bonus < tp::Currency() : bonus > tp::Currency())
            refuse(QStringLiteral("赠送金额%1元与实收金额%2元正负相反，不能保存！").arg(bonus.toString(2), paid.toString(2)));
        // Payment and bonus both move the balance. With 50 on the card, -40 paid and -10 bonus
        // leave exactly 0 and pass; a bonus of -11 would leave -1 and is refused, with the
        // deduction shown as a positive 51.
        const tp::Currency after = m.money + paid + bonus;
        if (after < tp::Currency())
            refuse(QStringLiteral("会员卡内余额%1元，冲减%2元后将小于0，不能保存！").arg(m.money.toString(2), (-(paid + bonus)).toString(2)));

        // Taken after the checks, so a refused top-up ends before it draws a number.
        const QString id = s.number(QStringLiteral("CZ"));
        db.exec(QStringLiteral("insert into M_Money (id, M_ID, M_M_Money, M_Yh_Money, M_DataTime, Settlement, M_M_bz, U_Name,"
                               " Chain_ID, dqje) values (?,?,?,?,?,?,?,?,?,0)"),
                {id, mid, bindMoney(paid), bindMoney(bonus), clock::now(), account, text(p, 0, "bz"), text(p, 0, "u_name"),
                 text(p, 0, "Chain_ID")});
        // Read after the insert so that it includes this payment. The bonus is not in it, since an
        // account counts only M_M_Money.
        const tp::Currency bal = ledger::settlementBalance(db, account);
        db.exec(QStringLiteral("update M_Money set dqje=? where id=?"), {bindMoney(bal), id});
    });
}

// Books a signed change as one M_Integral row. As with a top-up, the member's own figure is left
// to the cache triggers.
tp::Value updateHyjfBd(Call& c)
{
    const tp::DataPacket& p = c.packet("v1");
    needRecord(p, QStringLiteral("积分变动资料"));
    // a change sent again under its Client_Key (its answer was lost) is answered as the first time
    // and booked once
    return ledger::runPosting(
        c, "v1",
        [&p](ledger::PostingScope& s) {
            Database& db = s.db;
            const QString mid = text(p, 0, "M_id");
            const MemberRow m = needMember(db, mid);
            const qint64 change = integer(p, 0, "M_Integral");
            // Bounded on both sides before the sum below, so an extreme entry is refused and not
            // added to the points.
            if (change > tp::kLargestEntryUnits || change < -tp::kLargestEntryUnits) refuse(QStringLiteral("积分过大，请重新输入！"));
            // With 30 points a change of -30 passes and leaves 0, while -31 is refused and shown
            // as 31.
            if (m.points + change < 0)
                refuse(QStringLiteral("会员积分%1分，减少%2分后将小于0，不能保存！").arg(m.points).arg(-change));
            db.exec(QStringLiteral("insert into M_Integral (M_ID, Date_Time, Integral, U_Name, Integral_bz) values (?,?,?,?,?)"),
                    {mid, clock::now(), change, text(p, 0, "U_Name"), text(p, 0, "Integral_bz")});
            // the change has no number of its own: its key is kept under one from the counter
            s.number(QStringLiteral("JF"));
        },
        ledger::Answer::MessageOnly);
}

tp::Value deleteHyJfJe(Call& c)
{
    Database& db = c.db();
    // The two switches are independent, and each acts on the whole Member table. A member with 120
    // points gets a history row of -120; members at 0 are left out, as their row would change
    // nothing.
    if (c.boolean("jf")) {
        // the points history keeps summing to the points
        db.exec(QStringLiteral("insert into M_Integral (M_ID, Date_Time, Integral, U_Name, Integral_bz)"
                               " select M_ID, ?, -M_Integral, ?, ? from Member where M_Integral<>0"),
                {clock::now(), QStringLiteral("admin"), QStringLiteral("积分清零")});
    }
    // Unlike the points, the spend total is set to 0 directly and gets no history row here. The
    // stored value on the cards is not touched by either switch.
    if (c.boolean("je")) db.exec(QStringLiteral("update Member set M_Consume=0"));
    c.setMessage(QString());
    return qint32(0);
}

// Gives a member a new number by renaming it in the member row and then in each table that refers
// to it. A further table that stores the member's number needs its own statement here, or its rows
// would stay with the old card.
tp::Value updateHyhk(Call& c)
{
    Database& db = c.db();
    const QString newId = c.str("x_hykh").trimmed(), oldId = c.str("j_hykh");
    if (newId.isEmpty()) refuse(QStringLiteral("更换的新卡号不能为空！"));
    // Both ends are checked before anything is written. If the new number were already in use, the
    // histories of two members would run together under it and could not be told apart again.
    if (!memberOf(db, oldId).found) refuse(QStringLiteral("原卡号[%1]不存在！").arg(oldId));
    if (memberOf(db, newId).found) refuse(QStringLiteral("新卡号[%1]已经存在！").arg(newId));
    // One pair serves all the updates: the new number for the set clause, the old one for the
    // where clause.
    const QVariantList b{newId, oldId};
    // the card's history moves with it: its balances stay as they are
    const Caches::Hold hold(db);
    db.exec(QStringLiteral("update Member set M_ID=? where M_ID=?"), b);
    db.exec(QStringLiteral("update M_Money set M_ID=? where M_ID=?"), b);
    db.exec(QStringLiteral("update M_Integral set M_ID=? where M_ID=?"), b);
    // terminal sales and held sales of the member
    db.exec(QStringLiteral("update PJ_CK set C_id=? where C_id=? and substr(id,1,2)='LS'"), b);
    // The LS prefix of the document number limits the change to those sales. Other documents whose
    // DW_ID happens to equal the old card number keep theirs.
    db.exec(QStringLiteral("update StockChange set DW_ID=? where DW_ID=? and substr(id,1,2)='LS'"), b);
    db.exec(QStringLiteral("update TempSheet set Provide_id=? where Provide_id=? and zt=41"), b);
    writeLog(db, c.str("u_name"), QStringLiteral("会员换卡:[%1]→[%2];%3").arg(oldId, newId, c.str("bz")));
    c.setMessage(QString());
    return qint32(0);
}

} // namespace

// The number proposal is the one call here that only selects, so it alone is registered with
// Tx::Read.
void registerMemberMethods(MethodRegistry& r)
{
    r.add("Get_Autohyid", getAutohyid, Tx::Read);
    r.add("Update_hyxx", updateHyxx, Tx::Write);
    r.add("Delete_hyxx", deleteHyxx, Tx::Write);
    r.add("Delete_Hyxx_Pl", deleteHyxxPl, Tx::Write);
    r.add("Update_hylx", updateHylx, Tx::Write);
    r.add("Delete_hylx", deleteHylx, Tx::Write);
    r.add("hyxx_hycz", hyxxHycz, Tx::Write);
    r.add("Update_Hyjf_BD", updateHyjfBd, Tx::Write);
    r.add("Delete_Hy_jf_je", deleteHyJfJe, Tx::Write);
    r.add("Update_Hyhk", updateHyhk, Tx::Write);
}

} // namespace srv
