// Employees and their commission settings. Documents name an employee by name, so the name is
// unique and a rename follows into every row that carries it.
#include "master_common.h"
#include "short_code.h"

namespace srv::master {

namespace {

// Gathers the places a rename has to reach: columns called Personnel_Name come from the catalogue,
// differently named ones from the list below. The name in PersonnelBasic itself is written by
// updateYgxx.
std::vector<NameRef> employeeNameRefs()
{
    std::vector<NameRef> refs = catalogueColumns({QStringLiteral("Personnel_Name")}, {QStringLiteral("PersonnelBasic")});
    // No search by column name finds these. A new column that holds an employee's name under
    // another name must be added here, or it keeps the old name after a rename.
    const NameRef more[] = {
        {"CustomerBasic", "C_Personnel_Name"}, {"Users", "Ht_Myyg"},        {"Users", "mryg"},
        {"Users", "Mobile_Myyg"},              {"ghsjb", "ygmc"},           {"Wxjl", "Wxjl_jbr"},
        {"Wxjl", "Wxjl_Fc_jbr"},               {"Wxjl", "Wxjl_Fh_jbr"},     {"Wxjl", "Wxjl_Gj_Gjjbr"},
        {"Wxjl", "Wxjl_Pg_Yg"},                {"Wxjl", "Wxjl_Wg_Wgjbr"},   {"Wxjl", "Wxjl_Qj_jbr"},
        {"Wxxm", "Wxxm_yg"},
    };
    for (const NameRef& r : more) refs.push_back(r);
    return refs;
}

tp::Value getAutoYgid(Call& c)
{
    c.set("YG_id", nextCode(c.db(), "PersonnelBasic", "Personnel_id", 5));
    c.setMessage(QString());
    return qint32(0);
}

// Creates an employee when zt is 0 and otherwise changes one. The name gets special care because
// documents refer to it: it is checked for uniqueness in both cases, and a change is carried into
// the other tables.
tp::Value updateYgxx(Call& c)
{
    Database& db = c.db();
    const tp::DataPacket& p = c.packet("ygxx");
    needRecord(p, QStringLiteral("员工"));
    const int zt = c.integer("zt");
    const QString id = trimmed(p, 0, "Personnel_id");
    const QString name = trimmed(p, 0, "Personnel_Name");
    QSqlQuery cur = db.exec(QStringLiteral("select Personnel_Name from PersonnelBasic where Personnel_id=?"), {id});
    // Besides answering whether the id exists, next() moves the query onto the row from which
    // oldName is read. An empty id never counts as known.
    const bool known = !id.isEmpty() && cur.next();
    if (const QString no = codeRefusal(QStringLiteral("员工"), id, known, zt); !no.isEmpty()) refuse(no);
    const QString oldName = known ? cur.value(0).toString() : QString();

    Values v("PersonnelBasic");
    if (zt == 0) {
        if (name.isEmpty()) refuse(QStringLiteral("员工姓名不能为空！"));
        if (exists(db, QStringLiteral("select 1 from PersonnelBasic where Personnel_Name=?"), {name}))
            refuse(QStringLiteral("员工姓名已经存在：%1").arg(name));
        // Id and name are left out of the copy and set from the trimmed values, the same ones the
        // checks above used.
        v.fromPacket(p, 0, {QStringLiteral("personnel_id"), QStringLiteral("personnel_name")});
        v.set("Personnel_id", id);
        v.set("Personnel_Name", name);
        v.insert(db);
    } else {
        // the commission is set by its own dialog; these the employee dialog sends empty
        v.fromPacket(p, 0,
                     {QStringLiteral("personnel_id"), QStringLiteral("personnel_name"), QStringLiteral("personnel_tc"),
                      QStringLiteral("personnel_tc_je"), QStringLiteral("personnel_repair"), QStringLiteral("personnel_group")},
                     {QStringLiteral("personnel_nameshort")});
        // A blank name in a change means that the name stays; it neither clears the stored name
        // nor is refused.
        const bool renamed = !name.isEmpty() && name != oldName;
        if (renamed) {
            // The employee's own row is excluded, so only another person with that name blocks the
            // rename.
            if (exists(db, QStringLiteral("select 1 from PersonnelBasic where Personnel_Name=? and Personnel_id<>?"), {name, id}))
                refuse(QStringLiteral("员工姓名已经存在：%1").arg(name));
            v.set("Personnel_Name", name);
        }
        v.update(db, QStringLiteral("Personnel_id=?"), {id});
        // Needs the old name as it was before the update, which is why oldName is read at the
        // start. A failure here must undo the new name too, hence the Tx::Write registration.
        if (renamed) renameEverywhere(db, employeeNameRefs(), oldName, name);
    }
    fillShortCode(db, "PersonnelBasic", "Personnel_id", id, "Personnel_Name", "Personnel_NameShort");
    c.setMessage(QString());
    return qint32(0);
}

// Sets how an employee's commission is worked out. Personnel_Tc in PersonnelBasic holds the mode,
// and the table of the same name holds the tiers for the modes that use them.
tp::Value updateYgxxTc(Call& c)
{
    Database& db = c.db();
    const tp::DataPacket& h = c.packet("v0");
    const tp::DataPacket& tiers = c.packet("v1");
    needRecord(h, QStringLiteral("员工提成"));
    const QString id = trimmed(h, 0, "Personnel_id");
    QSqlQuery cur = db.exec(QStringLiteral("select Personnel_Name from PersonnelBasic where Personnel_id=?"), {id});
    if (!cur.next()) refuse(QStringLiteral("员工不存在：%1").arg(id));
    const QString name = cur.value(0).toString();
    const qint64 mode = integer(h, 0, "zt");
    if (mode < 0 || mode > 4) refuse(QStringLiteral("提成方式不正确：%1").arg(mode));
    // Only mode 3 keeps an amount; the other modes store zero, so a figure left over in the dialog
    // is not saved.
    const tp::Currency percent = mode == 3 ? money(h, 0, "Personnel_Tc_Je") : tp::Currency();
    db.exec(QStringLiteral("update PersonnelBasic set Personnel_Tc=?, Personnel_Tc_Je=? where Personnel_id=?"),
            {mode, bindMoney(percent), id});
    // the tiers of the chosen kind replace all earlier ones; the reloads filter on Tc_zt
    db.exec(QStringLiteral("delete from Personnel_Tc where Personnel_id=?"), {id});
    if (mode == 2 || mode == 4) {
        // Mode 2 stores its tiers with Tc_zt 0 and mode 4 with 1. Modes 0, 1 and 3 end with no
        // tiers, since the old ones are already deleted.
        const int kind = mode == 2 ? 0 : 1;
        for (int r = 0; r < tiers.rowCount(); ++r)
            db.exec(QStringLiteral("insert into Personnel_Tc (Personnel_id, Personnel_Name, Tc_SX, Tc_XX, Tc_zt, Tc_JE, Tc_bz) "
                                   "values (?,?,?,?,?,?,?)"),
                    {id, name, bindMoney(money(tiers, r, "Tc_SX")), bindMoney(money(tiers, r, "Tc_XX")), kind,
                     bindMoney(money(tiers, r, "Tc_JE")), text(tiers, r, "Tc_bz")});
    }
    c.setMessage(QString());
    return qint32(0);
}

} // namespace

void registerStaff(MethodRegistry& r)
{
    r.add("Get_AutoYgid", getAutoYgid, Tx::Read);
    r.add("Update_ygxx", updateYgxx, Tx::Write);
    r.add("Update_ygxx_tc", updateYgxxTc, Tx::Write);
}

} // namespace srv::master
