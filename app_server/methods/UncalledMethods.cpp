// Methods that neither program calls: lists, searches, duplicate checks, the default parties,
// order and employee deletion, terminal settings, the top-up bonus and the goods pictures. The
// period and criteria queries are in uncalled_queries.cpp. The server-side print requests
// (Print_*) and the mobile printer's document data (BluetoothPrint_*) are not served: the
// dispatcher answers them with "服务器未提供该功能".
#include "app_server/Call.h"
#include "app_server/db/QueryRunner.h"
#include "app_server/db/Schema.h"
#include "protocol/Exception.h"
#include "uncalled_sql.h"

namespace srv {

namespace {

using namespace uncalled;

tp::Value ok(Call& c)
{
    c.setMessage(QString());
    return qint32(0);
}

tp::Value answerRows(Call& c, const char* var, tp::DataPacket p)
{
    c.set(var, tp::OleVariant(std::move(p)));
    return ok(c);
}

// The columns of a table but one, as a select list (passwords and their hashes never travel).
QString columnsWithout(const char* table, const char* left, const QString& prefix = QString())
{
    QStringList cols;
    if (const TableDef* t = findTable(QLatin1String(table)))
        for (const ColumnDef& col : t->columns)
            if (qstricmp(col.name, left) != 0) cols << prefix + QLatin1String(col.name);
    return cols.join(QStringLiteral(", "));
}

// ---------------------------------------------------------------- lists

tp::Value fixedList(Call& c, const QString& sql) { return answerRows(c, "v1", QueryRunner::select(c.db(), sql)); }

tp::Value getSettlement(Call& c) { return fixedList(c, QStringLiteral("select * from Settlement order by Settlement")); }
tp::Value selectMrghs(Call& c) { return fixedList(c, QStringLiteral("select * from ProvideBasic where mr<>0 order by Provide_id")); }
tp::Value selectMrkh(Call& c) { return fixedList(c, QStringLiteral("select * from CustomerBasic where mr<>0 order by C_ID")); }
tp::Value selectCkxx(Call& c) { return fixedList(c, QStringLiteral("select * from WareBasic order by id")); }
tp::Value getSplx(Call& c) { return fixedList(c, QStringLiteral("select * from Part_Class order by id")); }
tp::Value getKhlx(Call& c) { return fixedList(c, QStringLiteral("select * from Customer_Type order by id")); }
tp::Value getHylx(Call& c) { return fixedList(c, QStringLiteral("select * from Member_Type order by id")); }

// Operators, without their password column.
tp::Value operators(Call& c)
{
    return fixedList(c, QStringLiteral("select %1 from Users order by id").arg(columnsWithout("Users", "U_Pass")));
}

tp::Value selectYsxx(Call& c)
{
    c.set("ys", c.db().scalar(QStringLiteral("select p_ys from Sys_Setup")).toString());
    return ok(c);
}

// ---------------------------------------------------------------- searches

// Update_Sl: at most that many rows (0 or less: all), so that a small screen can ask for a page.
int rowLimit(Call& c) { return c.has("Update_Sl") ? c.integer("Update_Sl") : 0; }

const QStringList kGoodsText{QStringLiteral("PartBasic.P_ID"), QStringLiteral("PartBasic.P_Name"),
                             QStringLiteral("PartBasic.P_NameShort"), QStringLiteral("PartBasic.P_Type"),
                             QStringLiteral("PartBasic.P_Tm")};

tp::Value getSpxx(Call& c)
{
    Database& db = c.db();
    Sql s(QStringLiteral("select PartBasic.*, Part_Class.NoteName as cx from PartBasic"
                         " left join Part_Class on Part_Class.Child_Num=PartBasic.P_Specifications where 1=1"));
    if (!c.boolean("jy")) s.add(QStringLiteral(" and PartBasic.P_StopUse=0"));
    addContains(s, kGoodsText, c.str("str"));
    addIn(s, QStringLiteral("PartBasic.P_Specifications"), subtreeCodes(db, QStringLiteral("Part_Class"), c.str("splx")));
    s.add(QStringLiteral(" order by PartBasic.P_ID") + limitClause(rowLimit(c)));
    return answerRows(c, "v1", fetch(db, s, {"PartBasic"}, {text("cx")}));
}

// zt 0: goods for a sale, which the warehouse can issue (in stock, non-stock goods, or any goods
// while stock may go negative); otherwise goods for a return, whatever their stock. Part_SL and
// Part_CB are the goods' stock and average cost in ckmc (all warehouses when ckmc is empty).
tp::Value getSpxxXSorTH(Call& c)
{
    Database& db = c.db();
    Sql s(QStringLiteral("select PartBasic.*, Part_Class.NoteName as cx, coalesce(k.kcsl,0) as Part_SL,"
                         " case when coalesce(k.kcsl,0)<>0 then k.kcje/k.kcsl else 0 end as Part_CB"
                         " from PartBasic left join Part_Class on Part_Class.Child_Num=PartBasic.P_Specifications"
                         " left join (select P_ID as kc_id, sum(Part_SL) as kcsl, sum(Part_SL*Part_CB) as kcje from Stock where 1=1"));
    addEquals(s, QStringLiteral("W_Name"), c.str("ckmc"));
    s.add(QStringLiteral(" group by P_ID) k on k.kc_id=PartBasic.P_ID where PartBasic.P_StopUse=0"));
    const bool sale = c.integer("zt") == 0;
    if (sale && db.scalar(QStringLiteral("select Fkc from Sys_Setup")).toInt() == 0)
        s.add(QStringLiteral(" and (PartBasic.Kc_SP<>0 or coalesce(k.kcsl,0)>0)"));
    addContains(s, kGoodsText, c.str("str"));
    s.add(QStringLiteral(" order by PartBasic.P_ID") + limitClause(rowLimit(c)));
    return answerRows(c, "v1", fetch(db, s, {"PartBasic", "Stock"}, {text("cx")}));
}

// splx: a customer type code; the type and every type below it.
tp::Value getKhxx(Call& c)
{
    Database& db = c.db();
    Sql s(QStringLiteral("select CustomerBasic.*, Customer_Type.NoteName from CustomerBasic"
                         " left join Customer_Type on Customer_Type.Child_Num=CustomerBasic.C_Type where 1=1"));
    if (!c.boolean("jy")) s.add(QStringLiteral(" and CustomerBasic.C_Stop=0"));
    addContains(s, {QStringLiteral("CustomerBasic.C_ID"), QStringLiteral("CustomerBasic.C_Name"),
                    QStringLiteral("CustomerBasic.C_NameShort"), QStringLiteral("CustomerBasic.C_Tel")},
                c.str("str"));
    addIn(s, QStringLiteral("CustomerBasic.C_Type"), subtreeCodes(db, QStringLiteral("Customer_Type"), c.str("splx")));
    s.add(QStringLiteral(" order by CustomerBasic.C_ID") + limitClause(rowLimit(c)));
    return answerRows(c, "v1", fetch(db, s, {"CustomerBasic", "Customer_Type"}));
}

// hylx: a member type name (members refer to their type by name). The consumption password's
// verifier stays on the server.
tp::Value getHyxx(Call& c)
{
    Database& db = c.db();
    Sql s(QStringLiteral("select %1 from Member where 1=1").arg(columnsWithout("Member", "M_Pass")));
    if (!c.boolean("jy")) s.add(QStringLiteral(" and M_State=0"));
    addContains(s, {QStringLiteral("M_ID"), QStringLiteral("M_Name"), QStringLiteral("M_NameShort"), QStringLiteral("M_Tel")},
                c.str("str"));
    addEquals(s, QStringLiteral("M_Type"), c.str("hylx"));
    s.add(QStringLiteral(" order by M_ID") + limitClause(rowLimit(c)));
    return answerRows(c, "v1", fetch(db, s, {"Member"}));
}

tp::Value getGhsxx(Call& c)
{
    Database& db = c.db();
    Sql s(QStringLiteral("select ProvideBasic.*, Provide_Type.NoteName from ProvideBasic"
                         " left join Provide_Type on Provide_Type.Child_Num=ProvideBasic.P_Type where 1=1"));
    if (!c.boolean("jy")) s.add(QStringLiteral(" and ProvideBasic.Provide_Stop=0"));
    addContains(s, {QStringLiteral("ProvideBasic.Provide_id"), QStringLiteral("ProvideBasic.Provide_Name"),
                    QStringLiteral("ProvideBasic.Provide_NameShort"), QStringLiteral("ProvideBasic.Provide_Tel")},
                c.str("str"));
    s.add(QStringLiteral(" order by ProvideBasic.Provide_id"));
    return answerRows(c, "v1", fetch(db, s, {"ProvideBasic", "Provide_Type"}));
}

tp::Value getygxxSearch(Call& c)
{
    Database& db = c.db();
    Sql s(QStringLiteral("select * from PersonnelBasic where 1=1"));
    if (!c.boolean("jy")) s.add(QStringLiteral(" and Personnel_Stop=0"));
    addContains(s, {QStringLiteral("Personnel_id"), QStringLiteral("Personnel_Name"), QStringLiteral("Personnel_NameShort")},
                c.str("str"));
    s.add(QStringLiteral(" order by Personnel_id"));
    return answerRows(c, "v1", fetch(db, s, {"PersonnelBasic"}));
}

// Active employees; zt 0 with "软件中只显示本店员工" on: only those of the operator's branch.
tp::Value getYgxxByMode(Call& c)
{
    Database& db = c.db();
    Sql s(QStringLiteral("select * from PersonnelBasic where Personnel_Stop=0"));
    if (c.integer("zt") == 0 && db.scalar(QStringLiteral("select Setup_ygxx from Sys_Setup")).toInt() != 0) {
        const QString op = c.loggedInOperator();
        if (!op.isEmpty())
            s.add(QStringLiteral(" and Chain_Name=?"),
                  {db.scalar(QStringLiteral("select Chain_Name from Users where U_Name=?"), {op}).toString()});
    }
    s.add(QStringLiteral(" order by Personnel_id"));
    return answerRows(c, "v1", fetch(db, s, {"PersonnelBasic"}));
}

// ---------------------------------------------------------------- duplicate checks

// Status 0 when the code is free; a refusal naming the record that holds it otherwise.
tp::Value codeFree(Call& c, const char* arg, const char* table, const char* key, const char* name, const QString& caption)
{
    const QString code = c.str(arg).trimmed();
    if (code.isEmpty()) refuse(QStringLiteral("%1不能为空！").arg(caption));
    QSqlQuery q = c.db().exec(QStringLiteral("select %1, %2 from %3 where %1=?").arg(QLatin1String(key), QLatin1String(name), QLatin1String(table)),
                              {code});
    if (q.next()) refuse(QStringLiteral("%1[%2]已经存在（%3）！").arg(caption, code, q.value(1).toString()));
    return ok(c);
}

tp::Value getSpIDcf(Call& c) { return codeFree(c, "p_id", "PartBasic", "P_ID", "P_Name", QStringLiteral("商品编码")); }
tp::Value getKhIDcf(Call& c) { return codeFree(c, "C_id", "CustomerBasic", "C_ID", "C_Name", QStringLiteral("客户编号")); }
tp::Value getGhsIDcf(Call& c) { return codeFree(c, "P_id", "ProvideBasic", "Provide_id", "Provide_Name", QStringLiteral("供货商编号")); }
tp::Value getYgIDcf(Call& c) { return codeFree(c, "yg_id", "PersonnelBasic", "Personnel_id", "Personnel_Name", QStringLiteral("员工编号")); }
tp::Value getHyIDcf(Call& c) { return codeFree(c, "hy_id", "Member", "M_ID", "M_Name", QStringLiteral("会员编号")); }

// A barcode is taken when another goods has it as its barcode or as its auxiliary unit's barcode.
// Goods without a barcode never clash.
tp::Value getSptmcf(Call& c)
{
    const QString tm = c.str("P_tm").trimmed();
    if (tm.isEmpty()) return ok(c);
    QSqlQuery q = c.db().exec(QStringLiteral("select P_ID, P_Name from PartBasic where (P_Tm=? or P_Tm1=?) and P_ID<>? order by P_ID limit 1"),
                              {tm, tm, c.str("p_id").trimmed()});
    if (q.next())
        refuse(QStringLiteral("条码[%1]已经被商品[%2]%3使用！").arg(tm, q.value(0).toString(), q.value(1).toString()));
    return ok(c);
}

// ---------------------------------------------------------------- writes

// Makes the party the only default one.
tp::Value makeDefault(Call& c, const char* arg, const char* table, const char* key, const QString& caption)
{
    Database& db = c.db();
    const QString id = c.str(arg).trimmed();
    if (db.scalar(QStringLiteral("select count(*) from %1 where %2=?").arg(QLatin1String(table), QLatin1String(key)), {id}).toInt() == 0)
        refuse(QStringLiteral("%1[%2]不存在！").arg(caption, id));
    db.exec(QStringLiteral("update %1 set mr=0 where mr<>0 and %2<>?").arg(QLatin1String(table), QLatin1String(key)), {id});
    db.exec(QStringLiteral("update %1 set mr=1 where %2=?").arg(QLatin1String(table), QLatin1String(key)), {id});
    return ok(c);
}

tp::Value getMrKh(Call& c) { return makeDefault(c, "C_ID", "CustomerBasic", "C_ID", QStringLiteral("客户")); }
tp::Value getMrGhs(Call& c) { return makeDefault(c, "P_ID", "ProvideBasic", "Provide_id", QStringLiteral("供货商")); }

// Deletes an order that is still open; a received or sold order stays on file.
tp::Value deleteOrder(Call& c, int kind, const QString& caption, const QString& retiredText)
{
    Database& db = c.db();
    const QString id = c.str("id").trimmed();
    const int rows = db.scalar(QStringLiteral("select count(*) from TempSheet where id=? and zt=%1").arg(kind), {id}).toInt();
    const int retired = db.scalar(QStringLiteral("select count(*) from TempSheet_Retired where id=? and zt=%1").arg(kind), {id}).toInt();
    if (rows == 0 && retired == 0) refuse(QStringLiteral("%1[%2]不存在！").arg(caption, id));
    if (retired > 0) refuse(retiredText);
    const int open = db.scalar(QStringLiteral("select count(*) from TempSheet where id=? and zt=%1 and SaveZT=0").arg(kind), {id}).toInt();
    if (open != rows) refuse(retiredText);
    db.exec(QStringLiteral("delete from TempSheet where id=? and zt=%1 and SaveZT=0").arg(kind), {id});
    return ok(c);
}

tp::Value deleteCgdd(Call& c) { return deleteOrder(c, 22, QStringLiteral("采购订单"), QStringLiteral("该订单已经入库，不能删除！")); }
tp::Value deleteXsdd(Call& c) { return deleteOrder(c, 44, QStringLiteral("销售订单"), QStringLiteral("该订单已经销售，不能删除！")); }

tp::Value jyKhxx(Call& c)
{
    Database& db = c.db();
    const QString id = c.str("c_id").trimmed();
    QSqlQuery q = db.exec(QStringLiteral("update CustomerBasic set C_Stop=case when C_Stop<>0 then 0 else 1 end where C_ID=?"), {id});
    if (q.numRowsAffected() == 0) refuse(QStringLiteral("客户[%1]不存在！").arg(id));
    return ok(c);
}

// An employee named by a movement row stays: the documents show the handler by name.
tp::Value deleteYgxx(Call& c)
{
    Database& db = c.db();
    const QString id = c.str("yg_id").trimmed();
    const QVariant found = db.scalar(QStringLiteral("select Personnel_Name from PersonnelBasic where Personnel_id=?"), {id});
    if (!found.isValid()) refuse(QStringLiteral("员工[%1]不存在！").arg(id));
    const QString name = found.toString();
    if (!name.isEmpty() && db.scalar(QStringLiteral("select count(*) from StockChange where Personnel_Name=?"), {name}).toInt() > 0)
        refuse(QStringLiteral("员工[%1]已经发生过业务，不能删除！").arg(name));
    db.exec(QStringLiteral("delete from Personnel_Tc where Personnel_id=?"), {id});
    db.exec(QStringLiteral("delete from PersonnelBasic where Personnel_id=?"), {id});
    return ok(c);
}

// ---------------------------------------------------------------- settings and bonus

// xfjf: the points that pay one yuan (the points scheme's jfxf); POSws, POSws_zt: the checkout's
// rounding digits and mode.
tp::Value getSetUp(Call& c)
{
    Database& db = c.db();
    c.set("xfjf", qint32(db.scalar(QStringLiteral("select jfxf from Member_JF")).toInt()));
    QSqlQuery q = db.exec(QStringLiteral("select POSws, POSws_zt from Sys_Setup"));
    if (q.next()) {
        c.set("POSws", qint32(q.value(0).toInt()));
        c.set("POSws_zt", q.value(1).toInt() != 0);
    } else {
        c.set("POSws", qint32(2));
        c.set("POSws_zt", false);
    }
    return ok(c);
}

// The largest bonus of the tiers whose threshold is not above the amount paid; 0 when none applies.
tp::Value getHyyhje(Call& c)
{
    const QVariant v = c.db().scalar(QStringLiteral("select max(yhje) from hyczyh where czje <= ?"), {bindMoney(c.currency("czje"))});
    c.set("yhje", v.isNull() ? tp::Currency() : moneyOf(v));
    return ok(c);
}

// ---------------------------------------------------------------- goods pictures (table Part_Image)

void needGoods(Database& db, const QString& id)
{
    if (db.scalar(QStringLiteral("select count(*) from PartBasic where P_ID=?"), {id}).toInt() == 0)
        refuse(QStringLiteral("商品[%1]不存在！").arg(id));
}

tp::Value clearImage(Call& c)
{
    c.db().exec(QStringLiteral("delete from Part_Image where p_id=?"), {c.str("p_id").trimmed()});
    return ok(c);
}

// The picture comes as a byte array, or as a packet whose first picture field holds it.
tp::Value updateImage(Call& c)
{
    Database& db = c.db();
    const QString id = c.str("p_id").trimmed();
    needGoods(db, id);
    const tp::OleVariant& v = c.ole("v1");
    QByteArray bytes;
    if (v.isBytes()) {
        bytes = v.bytes();
    } else if (v.isPacket() && v.packet().rowCount() > 0) {
        const tp::DataPacket& p = v.packet();
        for (int i = 0; i < p.fieldCount() && bytes.isEmpty(); ++i)
            if (p.fields[i].type == tp::FieldType::Blob) bytes = p.cell(0, i).toByteArray();
    }
    if (bytes.isEmpty()) refuse(QStringLiteral("没有图片数据！"));
    db.exec(QStringLiteral("delete from Part_Image where p_id=?"), {id});
    db.exec(QStringLiteral("insert into Part_Image (p_id, P_Image) values (?, ?)"), {id, bytes});
    return ok(c);
}

// v1: the picture as a byte array; unassigned when the goods has none.
tp::Value readImage(Call& c)
{
    const QVariant v = c.db().scalar(QStringLiteral("select P_Image from Part_Image where p_id=?"), {c.str("p_id").trimmed()});
    const QByteArray bytes = v.toByteArray();
    c.set("v1", bytes.isEmpty() ? tp::OleVariant() : tp::OleVariant::fromBytes(bytes));
    return ok(c);
}

} // namespace

const QStringList& notServedMethods()
{
    static const QStringList names{
        QStringLiteral("Print_Cgdd"), QStringLiteral("Print_Cgjh"), QStringLiteral("Print_Cgth"), QStringLiteral("Print_Hycz"),
        QStringLiteral("Print_Kcbs"), QStringLiteral("Print_Kcby"), QStringLiteral("Print_Kcdb"), QStringLiteral("Print_Kcpd"),
        QStringLiteral("Print_Lsxs"), QStringLiteral("Print_Pfxs"), QStringLiteral("Print_Xsdd"), QStringLiteral("Print_Xsth"),
        QStringLiteral("BluetoothPrint_Cgdd"), QStringLiteral("BluetoothPrint_Cgjh"), QStringLiteral("BluetoothPrint_Cgth"),
        QStringLiteral("BluetoothPrint_Hycz"), QStringLiteral("BluetoothPrint_Hyxs"), QStringLiteral("BluetoothPrint_KcDB"),
        QStringLiteral("BluetoothPrint_Kcbs"), QStringLiteral("BluetoothPrint_Kcby"), QStringLiteral("BluetoothPrint_Kcpd"),
        QStringLiteral("BluetoothPrint_Pfxs"), QStringLiteral("BluetoothPrint_Xsdd"), QStringLiteral("BluetoothPrint_Xsth"),
    };
    return names;
}

void registerUncalledMethods(MethodRegistry& r)
{
    r.add("Get_Settlement", getSettlement, Tx::Read);
    r.add("Select_Mrghs", selectMrghs, Tx::Read);
    r.add("Select_Mrkh", selectMrkh, Tx::Read);
    r.add("Select_ckxx", selectCkxx, Tx::Read);
    r.add("Select_Czyxx", operators, Tx::Read);
    r.add("Get_Use", operators, Tx::Read);
    r.add("Get_Splx", getSplx, Tx::Read);
    r.add("Get_khlx", getKhlx, Tx::Read);
    r.add("Get_hylx", getHylx, Tx::Read);
    r.add("Select_Ysxx", selectYsxx, Tx::Read);

    r.add("Get_Spxx", getSpxx, Tx::Read);
    r.add("Get_Khxx", getKhxx, Tx::Read);
    r.add("Get_hyxx", getHyxx, Tx::Read);
    r.add("Get_ghsxx", getGhsxx, Tx::Read);
    r.add("Getygxx", getygxxSearch, Tx::Read);
    r.add("Get_ygxx", getYgxxByMode, Tx::Read);
    r.add("Get_Spxx_XSorTH", getSpxxXSorTH, Tx::Read);

    r.add("Get_sptmcf", getSptmcf, Tx::Read);
    r.add("Get_spIDcf", getSpIDcf, Tx::Read);
    r.add("Get_KhIDcf", getKhIDcf, Tx::Read);
    r.add("Get_GhsIDcf", getGhsIDcf, Tx::Read);
    r.add("Get_ygIDcf", getYgIDcf, Tx::Read);
    r.add("Get_hyIDcf", getHyIDcf, Tx::Read);

    r.add("Get_mrKh", getMrKh, Tx::Write);
    r.add("Get_mrGhs", getMrGhs, Tx::Write);
    r.add("Delete_cgdd", deleteCgdd, Tx::Write);
    r.add("Delete_xsdd", deleteXsdd, Tx::Write);
    r.add("jy_Khxx", jyKhxx, Tx::Write);
    r.add("Delete_ygxx", deleteYgxx, Tx::Write);

    r.add("Get_SetUp", getSetUp, Tx::Read);
    r.add("Get_Hyyhje", getHyyhje, Tx::Read);

    r.add("Clear_Image", clearImage, Tx::Write);
    r.add("Update_Image", updateImage, Tx::Write);
    r.add("Read_Image", readImage, Tx::Read);

    registerUncalledQueries(r);
}

} // namespace srv
