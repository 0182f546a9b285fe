#include "TF_Wx_Scfh.h"

#include "TF_Wx_Fcfh.h"

TF_Wx_Scfh::TF_Wx_Scfh(QWidget* parent) : TRepairList(listSetup(QStringLiteral("F_Wx_Scfh"), QStringLiteral("送厂返回")), parent)
{
    repair::Scope s;
    s.routes = repair::PointRoutes;
    s.states = {{repair::Back, QStringLiteral("送厂已返回")}, {repair::Sent, QStringLiteral("已返厂未返回")}};
    s.filter = {{QStringLiteral("送厂未返回"), repair::Sent}, {QStringLiteral("已返回"), repair::Back}};
    s.stageColumns = repair::SendGroup.all() + repair::ReturnGroup.all();
    s.filterDropDown = true;
    s.filterLabel = QStringLiteral("返厂状态：");
    AdvComboBox_Wxd = addPointFilter(s);
    repair::Stage r;
    r.from = repair::Sent;
    r.to = repair::Back;
    r.dialog = repair::dialogOf<TF_Wx_Fcfh>();
    r.moveRefusal = QStringLiteral("已经返回的记录不能再做返回了！");
    r.modifyRefusal = QStringLiteral("送厂未返回的记录不能修改！");
    r.cancelRefusal = QStringLiteral("送厂未返回的记录不能返回取消！");
    r.cancelQuestion = QStringLiteral("是否确定要取消返回记录吗?");
    r.cleared = repair::ReturnGroup;
    using F = FooterValueType;
    using K = ColumnKind;
    addStage(windowTitle(), QStringLiteral("DBGridEh1"), QStringLiteral("CDS_Wx"), s, r, QStringLiteral("送厂(维修点)返回信息|返回状态"),
             {{"Wxjl_Fh_Fhrq", "送厂(维修点)返回信息|返回时间"}, {"Wxjl_Fh_jbr", "送厂(维修点)返回信息|经办人"},
              {"Wxjl_Fh_cb", "送厂(维修点)返回信息|维修成本", 0, F::None, {}, K::Money},
              {"Wxjl_Fh_je", "送厂(维修点)返回信息|维修金额", 0, F::None, {}, K::Money},
              {"Wxjl_Fh_ch", "送厂(维修点)返回信息|更换新串号"}, {"Wxjl_Fh_wxcs", "送厂(维修点)返回信息|维修措施"}});
    repair::Commands c;
    c.move = QStringLiteral("送厂返回");
    c.cancel = QStringLiteral("返回取消");
    c.smsState = repair::Back;
    addStageCommands(c);
    finishSetup();
}
