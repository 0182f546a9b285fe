#include "TF_FK.h"

#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/F_SelectGhs.h"
#include "client_shell/U_Print.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"
#include "server_access/U_Public_Net.h"

namespace purchasing {

namespace {

tp::accounts::Side makeSupplierSide()
{
    tp::accounts::Side s;
    s.supplier = true;
    s.partyTable = QStringLiteral("ProvideBasic");
    s.partyId = QStringLiteral("Provide_id");
    s.partyName = QStringLiteral("Provide_Name");
    s.partyLinkman = QStringLiteral("Provide_Linkman");
    s.partyTel = QStringLiteral("Provide_Tel");
    s.partyType = QStringLiteral("P_Type");
    s.head = QStringLiteral("PJ_RK");
    s.headParty = QStringLiteral("Provide_id");
    s.headPartyName = QStringLiteral("Provide_Name");
    s.due = QStringLiteral("YF_je");
    s.paid = QStringLiteral("SF_je");
    s.entryDate = QStringLiteral("rk_jrrq");
    s.alloc = QStringLiteral("GhsFk");
    s.allocYh = QStringLiteral("YH_JE");
    s.payCol = QStringLiteral("sf");
    s.saleKind = 2;
    s.returnKind = 3;

    s.dialogForm = QStringLiteral("F_FK_FKD");
    s.dialogCaption = QStringLiteral("付款单");
    s.headerPartyId = QStringLiteral("Ghs_id");
    s.headerPartyName = QStringLiteral("Ghs_Name");
    s.partyLabel = QStringLiteral("供货商名称：");
    s.partyHint = QStringLiteral("可以输入供货商编号、名称或名称简拼查询");
    s.findCaption = QStringLiteral("查找供货商");
    s.dueLabel = QStringLiteral("应付金额：");
    s.paidLabel = QStringLiteral("实付金额：");
    s.owedLabel = QStringLiteral("我方欠款：");
    s.prepaidLabel = QStringLiteral("我方预付：");
    s.gridCaption = QStringLiteral("对该供货商有欠款的单据，在表格中选中要还款的单据并录入还款金额");
    s.prepayCaption = QStringLiteral("该付款为供货商的预付款");
    s.dateLabel = QStringLiteral("付款日期：");
    s.designCaption = QStringLiteral("设计付款单");
    s.templateFile = QStringLiteral("fkd.tpr");
    s.noParty = QStringLiteral("请选择供货商！");
    s.noRows = QStringLiteral("请选择要付款的单据！");
    s.confirmFirst = QStringLiteral("请确认保存本次付款，保存后单据将不能修改？");
    s.confirmPaid = QStringLiteral("付款金额：");
    s.confirmDiscountUnit = QStringLiteral("元");
    s.dateRightGroup = 2; // the item that also opens the supplier price protection
    s.dateRightItem = 23;
    s.settlementSide = 0;
    s.enterInHandlerMoves = false;
    s.pick = [](QWidget* parent) {
        tp::BusyCursor busy;
        TF_SelectGhs picker(parent);
        picker.Query();
        busy.restore();
        if (picker.exec() != QDialog::Accepted || picker.dataSet()->IsEmpty()) return QString();
        return picker.dataSet()->FieldByName(QStringLiteral("Provide_ID")).AsString();
    };
    s.post = &TServerMethods1Client::Update_Ghszw;
    s.print = [](const tp::accounts::PaymentPrint& p) {
        U_Record::TPrint_Ghsfkd r;
        r.bz = p.bz;
        r.fkje = p.amount;
        r.ghsmc = p.party;
        r.ygmc = p.handler;
        r.fkfs = p.settlement;
        r.u_name = p.user;
        r.rq = p.date;
        U_Print::Print_Ghsfkd(r);
    };

    s.windowForm = QStringLiteral("f_fk");
    s.windowCaption = QStringLiteral("付款账务");
    s.procedureForm = QStringLiteral("TF_FK_Procedure");
    s.procedureCaption = QStringLiteral("付款过程");
    s.procedureListTitle = QStringLiteral("付款过程记录");
    s.partyEditName = QStringLiteral("AdvEditBtn_ghs");
    s.windowPartyLabel = QStringLiteral("供货商名称：");
    s.windowPartyHint = QStringLiteral("可以输入供货商编号、名称、简码查询");
    s.partyMembers = false;
    s.typeBox = false;
    s.allIgnoresHandler = true;
    s.ledgerArrearsBox = false;
    s.historyOnPayments = false;
    s.exchangePrefix.clear();
    s.linesDiscount = false;
    s.payRightGroup = 2;
    s.payRightItem = 7;
    s.payCaption = QStringLiteral("付款");
    s.historyCaption = QStringLiteral("付款过程");
    s.deleteCaption = QStringLiteral("删除付款单");
    s.drillLedgerCaption = QStringLiteral("查看应收账明细");
    s.drillPaymentsCaption = QStringLiteral("查看付款单明细");
    s.deleteNotPayment = QStringLiteral("非付款单不能删除，请选择付款单！");
    s.deleteQuestion = QStringLiteral("确定要删除该付款单吗？");
    s.allNote = QStringLiteral("显示所有账务是统计出供货商所有的应付、实付、优惠、欠款金额，与查询条件中的日期、经办人无关。"
                               "应付余额=欠款金额-我方预付+预付款扣除。");
    s.tabCaptions = {QStringLiteral("应付款统计"), QStringLiteral("应付实付款明细账"), QStringLiteral("付款单明细"), QStringLiteral("应付款对账")};
    s.dataSets = {QStringLiteral("CDS_YFKTJ"), QStringLiteral("CDS_Yfsfmx"), QStringLiteral("CDS_Fkd"),
                  QStringLiteral("CDS_Yfkdz"), QStringLiteral("CDS_YFKTJ_Mx"), QStringLiteral("CDS_Yfsfmx_mx")};
    s.partyDocumentsTitle = QStringLiteral("供货商帐务明细");
    s.linesTitle = QStringLiteral("该单据商品明细");
    s.filterSale = QStringLiteral("进货单");
    s.filterReturn = QStringLiteral("退货单");
    s.filterPayment = QStringLiteral("付款单");
    s.deletePayment = &TServerMethods1Client::Delete_Fkd;
    s.view = [](int kind, const QString& id) {
        if (kind == 3) U_Print::Print_Ghsfkd_Cx(id);
        else if (kind == 2) U_Print::Print_Cgth_Cx(id, true);
        else U_Print::Print_Cgjh_Cx(id, true);
    };
    return s;
}

} // namespace

const tp::accounts::Side& supplierSide()
{
    static const tp::accounts::Side s = makeSupplierSide();
    return s;
}

} // namespace purchasing

TF_FK_FKD::TF_FK_FKD(QWidget* parent) : TPaymentDialog(purchasing::supplierSide(), parent) {}

TF_FK::TF_FK(QWidget* parent) : TAccountsWindow(purchasing::supplierSide(), parent)
{
    CDS_YFKTJ = dataSet(TabParties);
    CDS_YFKTJ_Mx = detailDataSet(TabParties);
    CDS_Yfsfmx = dataSet(TabLedger);
    CDS_Yfsfmx_mx = detailDataSet(TabLedger);
    CDS_Fkd = dataSet(TabPayments);
    CDS_Yfkdz = dataSet(TabReconcile);

    using F = FooterValueType;
    using K = ColumnKind;
    grid(TabParties)->setColumns({
        {"Provide_id", "供货商编号", 0, F::StaticText, "记录数："}, {"Provide_Name", "供货商名称", 0, F::Count},
        {"YF", "应付金额", 0, F::Sum, {}, K::Money}, {"SF", "实付金额", 0, F::Sum, {}, K::Money},
        {"YH", "优惠金额", 0, F::Sum, {}, K::Money}, {"yfk", "预付款扣除", 0, F::Sum, {}, K::Money},
        {"je", "应付余额", 0, F::Sum, {}, K::Money}});
    const QList<GridColumn> docs = {
        {"id", "单据号", 0, F::StaticText, "记录数："}, {"Date_Time", "日期", 0, F::Count}, {"sm", "单据说明"}, {"Personnel_Name", "经办人"},
        {"YF_je", "应付金额", 0, F::Sum, {}, K::Money}, {"SF_je", "实付金额", 0, F::Sum, {}, K::Money},
        {"YH_je", "优惠金额", 0, F::Sum, {}, K::Money}, {"yfk_je", "预付款扣除", 0, F::Sum, {}, K::Money},
        {"qk", "欠款金额", 0, F::Sum, {}, K::Money}, {"yf", "我方预付", 0, F::Sum, {}, K::Money}, {"bz", "备注"}};
    detailGrid(TabParties)->setColumns(docs);
    grid(TabLedger)->setColumns({
        {"id", "单据号", 0, F::StaticText, "记录数："}, {"Date_Time", "单据日期", 0, F::Count}, {"sm", "单据说明"}, {"Personnel_Name", "经办人"},
        {"YF_je", "应付金额", 0, F::Sum, {}, K::Money}, {"SF_je", "实付金额", 0, F::Sum, {}, K::Money},
        {"YH_je", "优惠金额", 0, F::Sum, {}, K::Money}, {"yfk_je", "预付款扣除", 0, F::Sum, {}, K::Money},
        {"qk", "欠款金额", 0, F::Sum, {}, K::Money}, {"yf", "我方预付", 0, F::Sum, {}, K::Money}, {"rk_jrrq", "制单日期"}, {"bz", "备注"}});
    detailGrid(TabLedger)->setColumns({
        {"id", "单据号", 0, F::StaticText, "记录数："}, {"Date_Time", "日期", 0, F::Count}, {"W_Name", "仓库名称"}, {"P_ID", "商品编码"},
        {"P_Name", "商品名称"}, {"T_P_Unit", "单位"}, {"Dj", "进价", 0, F::None, {}, K::Money}, {"sl", "进货数量", 0, F::Sum},
        {"zje", "总金额", 0, F::Sum, {}, K::Money}, {"ch", "串号"}, {"ys", "颜色"}, {"pz", "配置"}});
    grid(TabPayments)->setColumns({
        {"ID", "单据号", 0, F::StaticText, "记录数："}, {"Date_Time", "单据日期", 0, F::Count}, {"Provide_Name", "供货商名称"},
        {"Personnel_Name", "经办人"}, {"sf", "付款金额", 0, F::Sum, {}, K::Money}, {"yh", "优惠金额", 0, F::Sum, {}, K::Money},
        {"Settlement", "付款方式"}, {"sm", "备注说明"}, {"rk_jrrq", "制单日期"}});
    grid(TabReconcile)->setColumns({
        {"id", "单据号", 0, F::StaticText, "记录数："}, {"Date_Time", "单据日期", 0, F::Count}, {"DW_Name", "供货商名称"}, {"Ztsm", "单据类型"},
        {"P_ID", "商品编码"}, {"P_Name", "商品名称"}, {"T_P_Unit", "单位"}, {"ch", "串号"}, {"Dj", "进价", 0, F::None, {}, K::Money},
        {"sl", "进货数量", 0, F::Sum}, {"zje", "总金额", 0, F::Sum, {}, K::Money}, {"jrrq", "制单日期"}, {"ys", "颜色"}, {"pz", "配置"}});
    grid(TabReconcile)->setColumnVisible(QStringLiteral("ys"), false);
    grid(TabReconcile)->setColumnVisible(QStringLiteral("pz"), false);

    finishSetup();
}
