// Warehouses, branches, operators and their rights, settlement methods and the company record.
// Warehouses, branches and settlement methods are referred to by name everywhere, so a rename
// follows into every row that carries the name.
#include "app_server/PasswordHash.h"
#include "app_server/Server.h"
#include "master_common.h"
#include "ledger/Ledger.h"
#include "money_common.h"
#include "protocol/Rights.h"

namespace srv::master {

namespace {

// Each handler here takes its arguments from the Call, checks them against the database and stops
// at the first refusal; on success it writes, clears the message and returns 0. In most handlers a
// zt value picks between adding and changing, and an unknown zt is refused. Renames update the
// master row first and then hand the old and new names to renameEverywhere with a list of columns
// that leaves that master table out. Operator changes also reach past the database: sessions and
// the logged-in name kept in memory have to follow a rename, a deletion or a switched-off log-in.
const QString& kAdmin = tp::Rights::Admin;

// ---- warehouses -----------------------------------------------------------------------------------

using ledger::warehouseExists;

// zt 1 adds a warehouse and zt 2 renames one. Both names are trimmed first, so " A " and "A" are
// the same warehouse, and an empty new name is refused before zt is looked at.
tp::Value updateWare(Call& c)
{
    Database& db = c.db();
    const QString name = c.str("Ware_Name").trimmed();
    const QString old = c.str("Ware_Name_Old").trimmed();
    const int zt = c.integer("zt");
    if (name.isEmpty()) refuse(QStringLiteral("仓库名称不能为空！"));
    if (zt == 1) {
        if (warehouseExists(db, name)) refuse(QStringLiteral("仓库名称已经存在：%1").arg(name));
        db.exec(QStringLiteral("insert into WareBasic (W_Name) values (?)"), {name});
        // the operator who adds it may use it at once, also after the next login
        const QString user = c.loggedInOperator();
        // Without a logged-in operator no grant is written. A grant already on file for this pair
        // is kept rather than doubled.
        if (!user.isEmpty() && !exists(db, QStringLiteral("select 1 from U_Ware where U_Name=? and w_name=?"), {user, name}))
            db.exec(QStringLiteral("insert into U_Ware (U_Name, w_name) values (?,?)"), {user, name});
    } else if (zt == 2) {
        if (!warehouseExists(db, old)) refuse(QStringLiteral("仓库不存在：%1").arg(old));
        // An unchanged name succeeds without writing anything; without this test the check below
        // would find the warehouse itself and refuse it as a duplicate.
        if (name != old) {
            if (warehouseExists(db, name)) refuse(QStringLiteral("仓库名称已经存在：%1").arg(name));
            db.exec(QStringLiteral("update WareBasic set W_Name=? where W_Name=?"), {name, old});
            // WareBasic is excluded because its row was renamed just above. The further column
            // names are needed because some tables hold a warehouse under another name, such as
            // w_name_kcdb in StockChange or W_Name1 in TempSheet.
            renameEverywhere(db,
                             catalogueColumns({QStringLiteral("W_Name"), QStringLiteral("W_Name1"), QStringLiteral("w_name_kcdb"),
                                               QStringLiteral("Wxjl_Ckmc")},
                                              {QStringLiteral("WareBasic")}),
                             old, name);
        }
    } else {
        refuse(QStringLiteral("参数zt不正确：%1").arg(zt));
    }
    c.setMessage(QString());
    return qint32(0);
}

// All checks run before the first delete, from current stock through movements and unposted
// documents to the PJ_CK and PJ_RK rows.
tp::Value deleteWare(Call& c)
{
    Database& db = c.db();
    const QString name = c.str("Ware_name").trimmed();
    if (!warehouseExists(db, name)) refuse(QStringLiteral("仓库不存在：%1").arg(name));
    // Only a quantity other than zero blocks the deletion, and a negative one blocks it too. Rows
    // at zero are leftovers and are removed further down.
    if (exists(db, QStringLiteral("select 1 from Stock where W_Name=? and Part_SL<>0"), {name}))
        refuse(QStringLiteral("该仓库还有库存，不能删除：%1").arg(name));
    // A movement can name the warehouse in either of two columns, so the same name is bound twice.
    if (exists(db, QStringLiteral("select 1 from StockChange where W_Name=? or w_name_kcdb=?"), {name, name}))
        refuse(QStringLiteral("该仓库已经发生过业务，不能删除：%1").arg(name));
    if (exists(db, QStringLiteral("select 1 from TempSheet where (W_Name=? or W_Name1=?) and SaveZT in (0,2)"), {name, name}))
        refuse(QStringLiteral("该仓库有未过账的单据，不能删除：%1").arg(name));
    if (exists(db, QStringLiteral("select 1 from PJ_CK where W_Name=?"), {name}) ||
        exists(db, QStringLiteral("select 1 from PJ_RK where W_Name=?"), {name}))
        refuse(QStringLiteral("该仓库已经发生过业务，不能删除：%1").arg(name));
    db.exec(QStringLiteral("delete from Stock where W_Name=?"), {name});
    // Grants are stored by warehouse name. If they stayed, a warehouse added later under the same
    // name would already be open to the operators of this one.
    db.exec(QStringLiteral("delete from U_Ware where w_name=?"), {name});
    db.exec(QStringLiteral("delete from WareBasic where W_Name=?"), {name});
    c.setMessage(QString());
    return qint32(0);
}

// ---- branches -------------------------------------------------------------------------------------

tp::Value updateChain(Call& c)
{
    Database& db = c.db();
    const tp::DataPacket& p = c.packet("v0");
    needRecord(p, QStringLiteral("分店"));
    const QString id = trimmed(p, 0, "Chain_ID");
    const QString name = trimmed(p, 0, "Chain_Name");
    if (id.isEmpty()) refuse(QStringLiteral("分店编号不能为空！"));
    const int zt = int(integer(p, 0, "zt"));
    // One read answers two questions: whether the branch exists, and which name it has now. The
    // old name must be fetched before the update below overwrites it, since the rename needs it.
    QSqlQuery cur = db.exec(QStringLiteral("select Chain_Name from Chain where Chain_ID=?"), {id});
    const bool known = cur.next();
    const QString oldName = known ? cur.value(0).toString() : QString();
    Values v("Chain");
    // The id and the name are left out of the general copy and set by hand from the trimmed texts,
    // so a change can neither move the row to another id nor blank its name.
    v.fromPacket(p, 0, {QStringLiteral("chain_id"), QStringLiteral("chain_name")});
    if (zt == 0) {
        if (name.isEmpty()) refuse(QStringLiteral("分店名称不能为空！"));
        if (known) refuse(QStringLiteral("分店编号已经存在：%1").arg(id));
        if (exists(db, QStringLiteral("select 1 from Chain where Chain_Name=?"), {name}))
            refuse(QStringLiteral("分店名称已经存在：%1").arg(name));
        v.set("Chain_ID", id);
        v.set("Chain_Name", name);
        v.insert(db);
    } else if (zt == 1) {
        if (!known) refuse(QStringLiteral("分店不存在：%1").arg(id));
        // Only a packet that carries a nonzero Chain_Stop is refused; other changes to branch 01
        // go through.
        if (id == u"01" && v.has("Chain_Stop") && v.get("Chain_Stop").toInt() != 0) refuse(QStringLiteral("总店不能停止使用！"));
        // An empty name in a change means that the name stays as it is, while the other fields of
        // the packet are still written.
        const bool renamed = !name.isEmpty() && name != oldName;
        if (renamed) {
            if (exists(db, QStringLiteral("select 1 from Chain where Chain_Name=? and Chain_ID<>?"), {name, id}))
                refuse(QStringLiteral("分店名称已经存在：%1").arg(name));
            v.set("Chain_Name", name);
        }
        v.update(db, QStringLiteral("Chain_ID=?"), {id});
        // The branch's own row got the new name in the update above, so Chain is excluded and only
        // the rows that refer to it are left to follow.
        if (renamed) renameEverywhere(db, catalogueColumns({QStringLiteral("Chain_Name")}, {QStringLiteral("Chain")}), oldName, name);
    } else {
        refuse(QStringLiteral("参数zt不正确：%1").arg(zt));
    }
    c.setMessage(QString());
    return qint32(0);
}

// ---- operators --------------------------------------------------------------------------------------

void replaceWarehouses(Database& db, const QString& user, const tp::DataPacket& wares)
{
    // The packet replaces the whole list, so one without rows leaves the operator no warehouses.
    // An unknown warehouse is refused only after this delete, which therefore counts on the write
    // transaction being rolled back.
    db.exec(QStringLiteral("delete from U_Ware where U_Name=?"), {user});
    QSet<QString> seen;
    for (int r = 0; r < wares.rowCount(); ++r) {
        const QString w = trimmed(wares, r, "W_Name");
        // Blank and repeated names are skipped: "A", "", "A" stores a single row.
        if (w.isEmpty() || seen.contains(w)) continue;
        if (!warehouseExists(db, w)) refuse(QStringLiteral("仓库不存在：%1").arg(w));
        seen.insert(w);
        db.exec(QStringLiteral("insert into U_Ware (U_Name, w_name) values (?,?)"), {user, w});
    }
}

// Every rights string the packet carries is stored in full: an item it leaves out is refused,
// since by the rights rule a position past the end (an empty string too) would grant it.
void fullRights(Values& v)
{
    for (const tp::Rights::Group& g : tp::Rights::catalogue()) {
        const QByteArray col = QByteArray(g.column.data(), g.column.size());
        // A rights column that the packet does not carry is not added here, so a change leaves its
        // stored value alone.
        if (!v.has(col.constData())) continue;
        const QString rights = v.get(col.constData()).toString();
        // For a group of 5 items, "11" is stored as "11000". A string that is already long enough
        // is kept unchanged.
        if (rights.size() < g.size()) v.set(col.constData(), rights + QString(g.size() - rights.size(), u'0'));
    }
}

// zt 0 adds an operator and zt 1 changes one. The Users row is written first, then the sessions
// are brought into line with it, and the warehouse list comes last because it is stored under the
// final name.
tp::Value updateUser(Call& c)
{
    Database& db = c.db();
    const tp::DataPacket& h = c.packet("v0");
    needRecord(h, QStringLiteral("操作员"));
    const QString name = trimmed(h, 0, "U_Name");
    if (name.isEmpty()) refuse(QStringLiteral("操作员名称不能为空！"));
    QString id = trimmed(h, 0, "id");
    // When the packet brings no zt, the id decides: without one the operator is added, with one he
    // is changed.
    const int zt = int(integer(h, 0, "zt", id.isEmpty() ? 0 : 1));
    const QString chain = trimmed(h, 0, "Chain_ID");
    if (!chain.isEmpty() && !exists(db, QStringLiteral("select 1 from Chain where Chain_ID=?"), {chain}))
        refuse(QStringLiteral("分店不存在：%1").arg(chain));
    const QString pass = text(h, 0, "U_Pass");
    // These columns stay out of the general copy, as each needs its own handling; the password
    // above all would otherwise be stored just as it was sent.
    const QSet<QString> own{QStringLiteral("id"), QStringLiteral("u_name"), QStringLiteral("u_pass")};

    Values v("Users");
    v.fromPacket(h, 0, own);
    v.set("U_Name", name);
    fullRights(v);
    QString oldName;
    if (zt == 0) {
        if (exists(db, QStringLiteral("select 1 from Users where U_Name=?"), {name}))
            refuse(QStringLiteral("操作员名称已经存在：%1").arg(name));
        // The id of a new operator is assigned here, and one sent in the packet is not used.
        id = nextCode(db, "Users", "id", 2);
        v.set("id", id);
        v.set("U_Pass", PasswordHash::make(pass));
        // a new operator starts with every item refused until the rights editor grants it
        for (const tp::Rights::Group& g : tp::Rights::catalogue())
            if (!v.has(g.column.data())) v.set(g.column.data(), tp::Rights::none(g));
        v.insert(db);
    } else if (zt == 1) {
        // Without an id the operator is looked up by Old_U_Name, because U_Name may already hold
        // the new name.
        QSqlQuery cur = id.isEmpty()
                            ? db.exec(QStringLiteral("select id, U_Name, U_Pass from Users where U_Name=?"), {trimmed(h, 0, "Old_U_Name")})
                            : db.exec(QStringLiteral("select id, U_Name, U_Pass from Users where id=?"), {id});
        if (!cur.next()) refuse(QStringLiteral("操作员不存在：%1").arg(id.isEmpty() ? trimmed(h, 0, "Old_U_Name") : id));
        // From here on the id comes from the row found, so both ways of looking up lead to the
        // same update key.
        id = cur.value(0).toString();
        oldName = cur.value(1).toString();
        const QString stored = cur.value(2).toString();
        // The admin account is recognised by its name here, in deleteUser and in updateUserQx, so
        // under another name those checks would no longer apply to it.
        if (oldName == kAdmin && name != kAdmin) refuse(QStringLiteral("admin为系统管理员，不能修改名称！"));
        if (name != oldName && exists(db, QStringLiteral("select 1 from Users where U_Name=? and id<>?"), {name, id}))
            refuse(QStringLiteral("操作员名称已经存在：%1").arg(name));
        // only a password typed anew replaces the stored one; what the dialog read back stays
        if (!pass.isEmpty() && pass != stored && !PasswordHash::isHash(pass)) v.set("U_Pass", PasswordHash::make(pass));
        v.update(db, QStringLiteral("id=?"), {id});
        ServerContext& ctx = c.session().context();
        if (name != oldName) {
            // Warehouse grants are keyed by operator name, not id, so they have to be moved along
            // with it.
            db.exec(QStringLiteral("update U_Ware set U_Name=? where U_Name=?"), {name, oldName});
            // the operator renamed itself: its login goes on under the new name; elsewhere the
            // old name no longer logs anyone in
            ClientState& cs = c.session().client();
            {
                // The lock covers only the look-up and replacement in the map; the inner block
                // releases it before endSessions is called.
                QMutexLocker l(&cs.mutex);
                // The logged-in names are kept per account, under the account name in lower case.
                const QString key = c.account().toLower();
                if (cs.loggedIn.value(key) == oldName) cs.loggedIn.insert(key, name);
            }
            ctx.endSessions(c.account(), oldName, ServerContext::Desk::Both, &cs);
        }
        // a log-in switched off ends the operator's sessions of that kind at once
        QSqlQuery now = db.exec(QStringLiteral("select U_Ht, U_Qt from Users where id=?"), {id});
        // The two bits combine into one Desk value: U_Ht 0 with U_Qt 1 ends only back office
        // sessions, both 0 ends both kinds, and both nonzero gives 0 and ends none. A null reads
        // as 0 and so counts as switched off.
        if (now.next()) {
            const int off = (now.value(0).toInt() == 0 ? int(ServerContext::Desk::BackOffice) : 0) |
                            (now.value(1).toInt() == 0 ? int(ServerContext::Desk::Till) : 0);
            if (off) ctx.endSessions(c.account(), name, ServerContext::Desk(off));
        }
    } else {
        refuse(QStringLiteral("参数zt不正确：%1").arg(zt));
    }
    // Without a packet in v1 the warehouse list stays untouched, which differs from an empty
    // packet, which clears it.
    if (c.ole("v1").isPacket()) replaceWarehouses(db, name, c.packet("v1"));
    c.setMessage(QString());
    return qint32(0);
}

// Besides the Users row, the warehouse grants go too; being stored by name, they would otherwise
// pass to a later operator of the same name.
tp::Value deleteUser(Call& c)
{
    Database& db = c.db();
    const QString name = c.str("u_name").trimmed();
    if (name == kAdmin) refuse(QStringLiteral("admin为系统管理员不能删除！"));
    if (!exists(db, QStringLiteral("select 1 from Users where U_Name=?"), {name})) refuse(QStringLiteral("操作员不存在：%1").arg(name));
    db.exec(QStringLiteral("delete from U_Ware where U_Name=?"), {name});
    db.exec(QStringLiteral("delete from Users where U_Name=?"), {name});
    // a deleted operator is out at his next call, wherever he logged in
    c.session().context().endSessions(c.account(), name, ServerContext::Desk::Both);
    c.setMessage(QString());
    return qint32(0);
}

tp::Value updateUserQx(Call& c)
{
    Database& db = c.db();
    const tp::DataPacket& p = c.packet("v0");
    needRecord(p, QStringLiteral("操作员权限"));
    const QString id = trimmed(p, 0, "ID");
    // The name is taken from the stored record and not from the packet, so the admin check below
    // cannot depend on what the caller sent.
    QSqlQuery cur = db.exec(QStringLiteral("select U_Name from Users where id=?"), {id});
    if (!cur.next()) refuse(QStringLiteral("操作员不存在：%1").arg(id));
    if (cur.value(0).toString() == kAdmin) refuse(QStringLiteral("admin为系统管理员，已有所有权限，不能授权了！"));
    // only the rights, default handlers and the discount limit come from this packet
    QSet<QString> others;
    const QSet<QString> mine{QStringLiteral("u_setup"),     QStringLiteral("u_purchase"),  QStringLiteral("u_sale"),
                             QStringLiteral("u_kc"),        QStringLiteral("u_money"),     QStringLiteral("u_other"),
                             QStringLiteral("u_pos"),       QStringLiteral("u_member"),    QStringLiteral("u_wx"),
                             QStringLiteral("mobile_jbxx"), QStringLiteral("mobile_xsgl"), QStringLiteral("mobile_jhgl"),
                             QStringLiteral("mobile_kcgl"), QStringLiteral("mryg"),        QStringLiteral("mobile_myyg"),
                             QStringLiteral("ht_myyg"),     QStringLiteral("yhje")};
    // fromPacket takes the columns to skip, so the list of permitted ones is turned round: each
    // Users column not in mine is skipped. A column added to the table later is thus ignored here
    // until it is listed. Names are compared in lower case, so entries in mine must be written
    // that way.
    for (const ColumnDef& col : findTable(QLatin1String("Users"))->columns) {
        const QString k = QString::fromLatin1(col.name).toLower();
        if (!mine.contains(k)) others.insert(k);
    }
    Values v("Users");
    v.fromPacket(p, 0, others);
    fullRights(v);
    v.update(db, QStringLiteral("id=?"), {id});
    c.setMessage(QString());
    return qint32(0);
}

// ---- settlement methods ---------------------------------------------------------------------------

std::vector<NameRef> settlementRefs()
{
    // The Settlement table is left out because updateSettlement renames its row itself.
    std::vector<NameRef> refs = catalogueColumns({QStringLiteral("Settlement")}, {QStringLiteral("Settlement")});
    // These columns hold a settlement method under a different column name, so the search by name
    // above does not find them. A new column of that kind has to be added here, or a rename would
    // leave the old name in it.
    const NameRef more[] = {{"Xj_Yh_jl", "mc"}, {"Wxjl", "Wxjl_Qj_Fkfs"}, {"ghsjb", "fkfs"}, {"Sys_Setup", "xjyh"}};
    for (const NameRef& r : more) refs.push_back(r);
    return refs;
}

// what the opening amount's box takes (tp::entryFits)
const QString kOpeningTooLarge = QStringLiteral("期初金额过大，请重新输入！");

// zt 1 adds a method and zt 2 changes or renames one. The opening amount is treated apart from the
// other fields because the balance depends on it.
tp::Value updateSettlement(Call& c)
{
    Database& db = c.db();
    const tp::DataPacket& p = c.packet("v0");
    needRecord(p, QStringLiteral("付款方式"));
    const QString name = trimmed(p, 0, "Settlement");
    if (name.isEmpty()) refuse(QStringLiteral("付款方式不能为空！"));
    const int zt = int(integer(p, 0, "zt"));
    auto known = [&](const QString& n) { return exists(db, QStringLiteral("select 1 from Settlement where Settlement=?"), {n}); };
    if (zt == 1) {
        if (known(name)) refuse(QStringLiteral("付款方式已经存在：%1").arg(name));
        const tp::Currency opening = money(p, 0, "S_Money");
        if (!tp::entryFits(opening)) refuse(kOpeningTooLarge);
        // the balance starts from the opening amount by the cache trigger
        db.exec(QStringLiteral("insert into Settlement (Settlement, S_Money, jhqk, xsqk, dqje) values (?,?,?,?,0)"),
                {name, bindMoney(opening), flag(p, 0, "jhqk") ? 1 : 0, flag(p, 0, "xsqk") ? 1 : 0});
    } else if (zt == 2) {
        QString old = trimmed(p, 0, "Old_Settlement");
        // A change without an old name is a change in place: old and new name are then equal and
        // the rename steps are skipped.
        if (old.isEmpty()) old = name;
        QSqlQuery cur = db.exec(QStringLiteral("select S_Money from Settlement where Settlement=?"), {old});
        if (!cur.next()) refuse(QStringLiteral("付款方式不存在：%1").arg(old));
        const tp::Currency stored = moneyOf(cur.value(0));
        if (name != old && known(name)) refuse(QStringLiteral("付款方式已经存在：%1").arg(name));
        // An amount that is absent differs from an amount of zero: absent keeps the stored
        // opening, while 0 sets it to zero.
        const auto opening = moneyIfCarried(p, 0, "S_Money");
        if (opening && !tp::entryFits(*opening)) refuse(kOpeningTooLarge);
        // Once movements use the method, the opening amount may be sent only unchanged: with 100
        // stored, 100 passes and 120 is refused. The look-up uses the old name, since nothing has
        // been renamed yet.
        if (opening && *opening != stored &&
            exists(db, QStringLiteral("select 1 from StockChange where Settlement=?"), {old}))
            refuse(QStringLiteral("该付款方式已经在使用，不能修改期初金额！"));
        Values v("Settlement");
        // The balance dqje is never taken from the packet, as the trigger keeps it; the opening
        // amount gets its own statement below.
        v.fromPacket(p, 0, {QStringLiteral("settlement"), QStringLiteral("s_money"), QStringLiteral("dqje")});
        v.set("Settlement", name);
        // After this the row carries the new name, so the statement that follows must find it by
        // name and no longer by old.
        v.update(db, QStringLiteral("Settlement=?"), {old});
        // the balance moves with its opening amount (the cache trigger)
        if (opening) db.exec(QStringLiteral("update Settlement set S_Money=? where Settlement=?"), {bindMoney(*opening), name});
        if (name != old) renameEverywhere(db, settlementRefs(), old, name);
    } else {
        refuse(QStringLiteral("参数zt不正确：%1").arg(zt));
    }
    c.setMessage(QString());
    return qint32(0);
}

// ---- company ----------------------------------------------------------------------------------------

tp::Value updateCompany(Call& c)
{
    Database& db = c.db();
    const tp::OleVariant& logo = c.ole("v0");
    if (logo.isPacket()) refuse(QStringLiteral("企业标识的图片数据不正确！"));
    // an empty picture clears the logo
    const QVariant image = logo.isBytes() && !logo.bytes().isEmpty() ? QVariant(logo.bytes()) : QVariant(QMetaType(QMetaType::QByteArray));
    // Both statements below bind this one list, so its order must match the column order in each
    // of them, with the picture last.
    const QVariantList values{c.str("C_Name"), c.str("C_Address"), c.str("C_PostalCode"), c.str("C_Fax"), c.str("C_Tel"), c.str("C_Net"), image};
    // The company is kept as a single record: the update needs no where clause, and the insert
    // runs only while the table is empty.
    if (exists(db, QStringLiteral("select 1 from Company"), {}))
        db.exec(QStringLiteral("update Company set C_Name=?, C_Address=?, C_PostalCode=?, C_Fax=?, C_Tel=?, C_Net=?, C_Image=?"), values);
    else
        db.exec(QStringLiteral("insert into Company (C_Name, C_Address, C_PostalCode, C_Fax, C_Tel, C_Net, C_Image) values (?,?,?,?,?,?,?)"), values);
    c.setMessage(QString());
    return qint32(0);
}

} // namespace

// Each handler is registered for a write transaction. Several of them can still refuse after their
// first write, as when an operator's new warehouse list names an unknown one, and rely on it to
// undo the earlier statements.
void registerOrganisation(MethodRegistry& r)
{
    r.add("Update_Ware", updateWare, Tx::Write);
    r.add("Delete_Ware", deleteWare, Tx::Write);
    r.add("Update_Chain", updateChain, Tx::Write);
    r.add("Update_User", updateUser, Tx::Write);
    r.add("Delete_User", deleteUser, Tx::Write);
    r.add("Update_User_qx", updateUserQx, Tx::Write);
    r.add("Update_Settlement", updateSettlement, Tx::Write);
    r.add("Update_Company", updateCompany, Tx::Write);
}

} // namespace srv::master
