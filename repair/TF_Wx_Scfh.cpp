/*
 * Sets up the list of orders that are out at a repair point or back from it, and leaves the
 * running of it to TRepairList. A Scope says which orders and columns are loaded, and a Stage
 * describes the step from Sent to Back with its dialog, its texts and its cancel statement. The
 * stage is added before its commands, and finishSetup() closes the setup.
 */
#include "TF_Wx_Scfh.h"

#include "TF_Wx_Fcfh.h"

#include "protocol/StatementsRepair.h"

TF_Wx_Scfh::TF_Wx_Scfh(QWidget* parent) : TRepairList(listSetup(QStringLiteral("F_Wx_Scfh"), QStringLiteral("送厂返回")), parent)
{
    using namespace repair;
    // The send columns are loaded along with the return columns, so a row carries both halves of
    // its trip.
    Scope scope{.routes = PointRoutes,
                .states = {{Back, QStringLiteral("送厂已返回")}, {Sent, QStringLiteral("已返厂未返回")}},
                .filter = {{QStringLiteral("送厂未返回"), Sent}, {QStringLiteral("已返回"), Back}},
                .filterDropDown = true,
                .filterLabel = QStringLiteral("返厂状态："),
                .stageColumns = SendGroup.all() + ReturnGroup.all()};
    AdvComboBox_Wxd = addPointFilter(scope);
    // An order in Back gets the move refusal, one still in Sent the modify or cancel refusal.
    const Stage back{.from = Sent,
                     .to = Back,
                     .dialog = dialogOf<TF_Wx_Fcfh>(),
                     .moveRefusal = QStringLiteral("已经返回的记录不能再做返回了！"),
                     .modifyRefusal = QStringLiteral("送厂未返回的记录不能修改！"),
                     .cancelRefusal = QStringLiteral("送厂未返回的记录不能返回取消！"),
                     .cancelQuestion = QStringLiteral("是否确定要取消返回记录吗?"),
                     .cleared = ReturnGroup,
                     .cancelBy = &tp::Statements::repair::returnedCancel};
    using F = FooterValueType;
    using K = ColumnKind;
    addStage(windowTitle(), QStringLiteral("DBGridEh1"), QStringLiteral("CDS_Wx"), scope, back, QStringLiteral("送厂(维修点)返回信息|返回状态"),
             {{"Wxjl_Fh_Fhrq", "送厂(维修点)返回信息|返回时间"}, {"Wxjl_Fh_jbr", "送厂(维修点)返回信息|经办人"},
              {"Wxjl_Fh_cb", "送厂(维修点)返回信息|维修成本", 0, F::None, {}, K::Money},
              {"Wxjl_Fh_je", "送厂(维修点)返回信息|维修金额", 0, F::None, {}, K::Money},
              {"Wxjl_Fh_ch", "送厂(维修点)返回信息|更换新串号"}, {"Wxjl_Fh_wxcs", "送厂(维修点)返回信息|维修措施"}});
    addStageCommands({.move = QStringLiteral("送厂返回"), .cancel = QStringLiteral("返回取消"), .smsState = Back});
    finishSetup();
}
