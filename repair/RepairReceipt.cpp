/*
 * Turns a list row into receipt values, maps them to the variable names of the templates and hands
 * the map to the report engine. The row is read through a callback, so the caller decides where
 * the columns come from. A pickup receipt starts from the intake map and adds or replaces entries,
 * which lets both receipts share one set of intake names.
 */
#include "RepairReceipt.h"

#include "RepairOrder.h"

#include "client_shell/printing/ReportPreview.h"

namespace repair {

IntakeValues intakeOf(const std::function<QString(const char* column)>& row)
{
    IntakeValues v;
    v.id = row("Wxjl_ID");
    v.khmc = row("Wxjl_Khmc");
    v.lxr = row("Wxjl_Lxr");
    v.lxdh = row("Wxjl_Lxdh");
    v.lxdz = row("Wxjl_Lxdz");
    v.ch = row("Wxjl_Ch");
    v.ys = row("Wxjl_Ys");
    v.xsrq = row("Wxjl_Xsrq");
    // An empty or non-numeric text converts to 0, the code captioned "在保".
    v.bxzt = row("Wxjl_Bxzt").toInt();
    v.spmc = row("Wxjl_Spmc");
    v.pz = row("Wxjl_Pz");
    v.spbz = row("Wxjl_Spbz");
    v.djrq = row("Wxjl_djrq");
    v.wxzt = row("Wxjl_Wxzt").toInt();
    v.jbr = row("Wxjl_jbr");
    v.gzsm = row("Wxjl_Gzsm");
    v.wxbz = row("Wxjl_Wxbz");
    return v;
}

// The two codes are printed as captions and the other values go in as the row gave them. A
// template finds a value by these exact names, so renaming a key here leaves its place in the
// template unfilled.
QMap<QString, QString> intakeVariables(const IntakeValues& v)
{
    QMap<QString, QString> m{{"维修单号", v.id},          {"客户名称", v.khmc},  {"联系人", v.lxr},
                             {"联系电话", v.lxdh},        {"联系地址", v.lxdz},  {"手机串号", v.ch},
                             {"配件序列号", v.ch},        {"颜色", v.ys},        {"购买日期", v.xsrq},
                             {"保修状态", warrantyCaption(v.bxzt)}, {"手机品牌", v.spmc}, {"配件品牌", v.spmc},
                             {"配置", v.pz},              {"其它信息", v.spbz},  {"登记日期", v.djrq},
                             {"维修状态", routeCaption(v.wxzt)}, {"经办人", v.jbr}, {"故障说明", v.gzsm},
                             {"备注信息", v.wxbz}};
    return m;
}

QMap<QString, QString> pickupVariables(const IntakeValues& v, const PickupValues& p)
{
    // The intake map has to come first: insert() replaces an existing key, and "备注信息" below relies
    // on that.
    QMap<QString, QString> m = intakeVariables(v);
    m.insert("新串号", p.newSerial);
    m.insert("新序列号", p.newSerial);
    // the repair-point route has no technician: printed empty
    m.insert("维修员工", p.inShop ? p.technician : QString());
    m.insert("取机日期", p.qjrq);
    m.insert("结算经办人", p.qjjbr);
    // Amounts arrive as text and are not formatted here, so the caller settles their decimals.
    m.insert("维修金额", p.amount);
    m.insert("付款方式", p.fkfs);
    m.insert("客户实付金额", p.paid);
    m.insert("维修措施", p.measure);
    // the pickup remark, not the intake's
    m.insert("备注信息", p.remark);
    return m;
}

namespace {

// The receipts fill variables only and pass no line data, so a template for them cannot repeat
// rows.
bool run(const QString& file, const QMap<QString, QString>& vars, bool preview)
{
    tp::report::ReportData d;
    d.variables = vars;
    return tp::report::run(QStringLiteral("report"), file, d, preview);
}

} // namespace

bool printIntake(const IntakeValues& v, bool preview) { return run(QStringLiteral("Wxdj.tpr"), intakeVariables(v), preview); }

bool printPickup(const IntakeValues& v, const PickupValues& p, bool preview)
{
    return run(QStringLiteral("Wxjs1.tpr"), pickupVariables(v, p), preview);
}

} // namespace repair
