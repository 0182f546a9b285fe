#include "TF_SK.h"

#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/F_SelectKh.h"
#include "client_shell/U_Print.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"
#include "server_access/U_Public_Net.h"

namespace sales {

namespace {

tp::accounts::Side makeCustomerSide()
{
    tp::accounts::Side s;
    s.supplier = false;
    s.partyTable = QStringLiteral("CustomerBasic");
    s.partyId = QStringLiteral("C_ID");
    s.partyName = QStringLiteral("C_Name");
    s.partyLinkman = QStringLiteral("C_Linkman");
    s.partyTel = QStringLiteral("C_Tel");
    s.partyType = QStringLiteral("C_Type");
    s.head = QStringLiteral("PJ_CK");
    s.headParty = QStringLiteral("C_id");
    s.headPartyName = QStringLiteral("C_Name");
    s.due = QStringLiteral("YS_je");
    s.paid = QStringLiteral("SS_je");
    s.entryDate = QStringLiteral("ck_jrrq");
    s.alloc = QStringLiteral("KhFk");
    s.allocYh = QStringLiteral("Yh_je");
    s.payCol = QStringLiteral("ss");
    s.saleKind = 4;
    s.returnKind = 5;

    s.dialogForm = QStringLiteral("F_SK_SKD");
    s.dialogCaption = QStringLiteral("收款单");
    s.headerPartyId = QStringLiteral("kh_id");
    s.headerPartyName = QStringLiteral("kh_Name");
    s.partyLabel = QStringLiteral("客户名称：");
    s.partyHint = QStringLiteral("可以输入客户编号、名称或名称简拼查询");
    s.findCaption = QStringLiteral("查找客户");
    s.dueLabel = QStringLiteral("应收金额：");
    s.paidLabel = QStringLiteral("实收金额：");
    s.owedLabel = QStringLiteral("客户欠款：");
    s.prepaidLabel = QStringLiteral("客户预付：");
    s.gridCaption = QStringLiteral("对该客户有欠款的单据，在表格中选中要还款的单据并录入还款金额");
    s.prepayCaption = QStringLiteral("该付款为客户的预付款");
    s.dateLabel = QStringLiteral("收款日期：");
    s.designCaption = QStringLiteral("设计收款单");
    s.templateFile = QStringLiteral("skd.tpr");
    s.noParty = QStringLiteral("请选择客户！");
    s.noRows = QStringLiteral("请选择要收款的单据！");
    s.confirmFirst = QStringLiteral("请确认保存本次收款，保存后单据将不能修改？");
    s.confirmPaid = QStringLiteral("收款金额：");
    s.confirmDiscountUnit = QString();
    s.dateRightGroup = 3;
    s.dateRightItem = 32;
    s.settlementSide = 1;
    s.enterInHandlerMoves = true;
    s.pick = [](QWidget* parent) {
        tp::BusyCursor busy;
        TF_SelectKh picker(parent);
        picker.Query();
        busy.restore();
        if (picker.exec() != QDialog::Accepted || picker.dataSet()->IsEmpty()) return QString();
        return picker.dataSet()->FieldByName(QStringLiteral("C_ID")).AsString();
    };
    s.post = &TServerMethods1Client::Update_Khzw;
    s.print = [](const tp::accounts::PaymentPrint& p) {
        U_Record::TPrint_Khskd r;
        r.bz = p.bz;
        r.Skje = p.amount;
        r.khmc = p.party;
        r.ygmc = p.handler;
        r.fkfs = p.settlement;
        r.u_name = p.user;
        r.rq = p.date;
        U_Print::Print_Khskd(r);
    };

    s.windowForm = QStringLiteral("F_SK");
    s.windowCaption = QStringLiteral("收款账务");
    s.procedureForm = QStringLiteral("TF_SK_Procedure");
    s.procedureCaption = QStringLiteral("收款过程");
    s.partyEditName = QStringLiteral("AdvEditBtn1");
    s.windowPartyLabel = QStringLiteral("客户名称：");
    s.windowPartyHint = QStringLiteral("可以输入客户编号、名称、简码查询");
    s.partyMembers = true;
    s.typeBox = true;
    s.allIgnoresHandler = false;
    s.ledgerArrearsBox = true;
    s.historyOnPayments = true;
    s.exchangePrefix = QStringLiteral("HH");
    s.linesDiscount = true;
    s.payRightGroup = 3;
    s.payRightItem = 7;
    s.payCaption = QStringLiteral("收款");
    s.historyCaption = QStringLiteral("收款过程");
    s.deleteCaption = QStringLiteral("删除收款单");
    s.drillLedgerCaption = QStringLiteral("查看应收实收明细");
    s.drillPaymentsCaption = QStringLiteral("查看应收单明细");
    s.deleteNotPayment = QStringLiteral("非收款单不能删除，请选择收款单！");
    s.deleteQuestion = QStringLiteral("确定要删除该收款单吗？");
    s.allNote = QStringLiteral("显示所有账务是统计出客户所有的应收、实收、优惠、欠款金额，与查询条件中的日期无关。"
                               "应收余额=欠款金额-客户预付+预付款扣除。");
    s.arrearsNote = QStringLiteral("显示所有欠款单据是统计出所有的有欠款的单据，与查询条件中的日期无关。");
    s.tabCaptions = {QStringLiteral("应收款统计"), QStringLiteral("应收实收明细账"), QStringLiteral("应收单明细"), QStringLiteral("应收款对账")};
    s.dataSets = {QStringLiteral("CDS_YSKTJ"), QStringLiteral("CDS_YSKMX"), QStringLiteral("CDS_YSD"),
                  QStringLiteral("CDS_YSKDZ"), QStringLiteral("CDS_YSKTJ_mx"), QStringLiteral("CDS_YSKMX_mx")};
    s.filterSale = QStringLiteral("销售单");
    s.filterReturn = QStringLiteral("退货单");
    s.filterPayment = QStringLiteral("收款单");
    s.allPartiesCheck = QStringLiteral("显示所有欠款客户");
    s.deletePayment = &TServerMethods1Client::Delete_Skd;
    s.view = [](int kind, const QString& id) {
        if (kind == 3) U_Print::Print_Khskd_Cx(id);
        else if (kind == 2) U_Print::Print_Xsth_Cx(id, true);
        else if (id.startsWith(QLatin1String("HH"))) U_Print::Print_ByPrefix(id);
        else U_Print::Print_Xsck_Cx(id, true);
    };
    return s;
}

} // namespace

const tp::accounts::Side& customerSide()
{
    static const tp::accounts::Side s = makeCustomerSide();
    return s;
}

} // namespace sales

TF_SK_SKD::TF_SK_SKD(QWidget* parent) : TPaymentDialog(sales::customerSide(), parent) {}

TF_SK::TF_SK(QWidget* parent) : TAccountsWindow(sales::customerSide(), parent)
{
    CDS_YSKTJ = dataSet(TabParties);
    CDS_YSKTJ_mx = detailDataSet(TabParties);
    CDS_YSKMX = dataSet(TabLedger);
    CDS_YSKMX_mx = detailDataSet(TabLedger);
    CDS_YSD = dataSet(TabPayments);
    CDS_YSKDZ = dataSet(TabReconcile);

    using F = FooterValueType;
    using K = ColumnKind;
    grid(TabParties)->setColumns({
        {"C_id", "客户编号", 0, F::StaticText, "记录数："}, {"C_Name", "客户名称", 0, F::Count}, {"YS", "应收金额", 0, F::Sum, {}, K::Money},
        {"SS", "实收金额", 0, F::Sum, {}, K::Money}, {"YH", "优惠金额", 0, F::Sum, {}, K::Money},
        {"yfk", "预付款扣除", 0, F::Sum, {}, K::Money}, {"je", "应收余额", 0, F::Sum, {}, K::Money}});
    const QList<GridColumn> docs = {
        {"id", "单据号", 0, F::StaticText, "记录数："}, {"Date_Time", "单据日期", 0, F::Count}, {"sm", "单据说明"}, {"Personnel_Name", "经办人"},
        {"YS_je", "应收金额", 0, F::Sum, {}, K::Money}, {"SS_je", "实收金额", 0, F::Sum, {}, K::Money},
        {"YH_je", "优惠金额", 0, F::Sum, {}, K::Money}, {"yfk_je", "预付款扣除", 0, F::Sum, {}, K::Money},
        {"qk", "欠款金额", 0, F::Sum, {}, K::Money}, {"yf", "客户预付", 0, F::Sum, {}, K::Money}, {"HK_Date_Time", "还款日期"},
        {"ck_jrrq", "制单日期"}, {"bz", "备注"}};
    detailGrid(TabParties)->setColumns(docs);
    grid(TabLedger)->setColumns(docs);
    detailGrid(TabLedger)->setColumns({
        {"id", "单据号", 0, F::StaticText, "记录数："}, {"Date_Time", "日期", 0, F::Count}, {"W_Name", "仓库名称"}, {"P_ID", "商品编码"},
        {"P_Name", "商品名称"}, {"T_P_Unit", "单位"}, {"Dj", "单价", 0, F::None, {}, K::Money}, {"dzl", "折扣率"},
        {"sl", "销售数量", 0, F::Sum}, {"zje", "总金额", 0, F::Sum, {}, K::Money}, {"ch", "串号"}, {"ys", "颜色"}, {"pz", "配置"}});
    grid(TabPayments)->setColumns({
        {"ID", "单据号", 0, F::StaticText, "记录数："}, {"Date_Time", "单据日期", 0, F::Count}, {"C_Name", "客户名称"},
        {"Personnel_Name", "经办人"}, {"ss", "付款金额", 0, F::Sum, {}, K::Money}, {"yh", "优惠金额", 0, F::Sum, {}, K::Money},
        {"Settlement", "付款方式"}, {"sm", "单据说明"}, {"ck_jrrq", "制单日期"}});
    grid(TabReconcile)->setColumns({
        {"id", "单据号", 0, F::StaticText, "记录数："}, {"Date_Time", "单据日期", 0, F::Count}, {"DW_Name", "客户名称"}, {"Ztsm", "单据类型"},
        {"P_ID", "商品编码"}, {"P_Name", "商品名称"}, {"T_P_Unit", "单位"}, {"Dj", "单价", 0, F::None, {}, K::Money}, {"dzl", "折扣率"},
        {"ch", "串号"}, {"sl", "销售数量", 0, F::Sum}, {"zje", "总金额", 0, F::Sum, {}, K::Money}, {"ys", "颜色"}, {"pz", "配置"},
        {"jrrq", "制单日期"}});
    grid(TabReconcile)->setColumnVisible(QStringLiteral("ys"), false);
    grid(TabReconcile)->setColumnVisible(QStringLiteral("pz"), false);

    finishSetup();
}
