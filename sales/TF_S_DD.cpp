/*
 * Sets up the customer order form on top of TOrderForm: one settings record describes the entry
 * sheet, the order list and the customer table, and the overrides supply what differs in code.
 * Posting goes to Save_Xsdd, and both prints of the entry sheet start from Load_PrintData, while a
 * listed order prints from the record the query page fills. Shipping loads the chosen order into a
 * sale window and runs it modally.
 */
#include "TF_S_DD.h"

#include "TF_S_XS.h"

#include "client_shell/documents/DocumentPrint.h"
#include "client_shell/F_SelectSPck.h"
#include "client_shell/U_Print.h"
#include "client_shell/U_Public_Session.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"
#include "server_access/U_Public_Net.h"
#include "server_access/pCCU.h"
#include "server_access/ServerCall.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace {

// The nested entry settings drive the sheet being typed, and the outer fields drive the order list
// and its shipping. The entry uses the Sale document kind, while the order itself is kept as kind
// 44.
OrderSide makeSide()
{
    OrderSide s;
    DocumentConfig& c = s.entry;
    c.formName = QStringLiteral("F_S_DD");
    c.caption = QStringLiteral("销售订单");
    c.kind = tp::doc::DocKind::Sale;
    c.lines = QStringLiteral("CDS_DD");
    c.header = QStringLiteral("CDS_DD_DJ");
    c.tempHeader = QStringLiteral("CDS_DD_Temp");
    c.warehouseLabel = QStringLiteral("仓库：");
    c.remarkLabel = QStringLiteral("备    注：");
    c.warehouseMissing = QStringLiteral("请选择仓库！");
    c.amountLabels = {QStringLiteral("订货金额："), QStringLiteral("预付订金："), QString(), QString()};
    c.closingQuestion = QStringLiteral("有商品正在订单中是否确认要退出?");
    c.priceRight = 0;
    c.dateRight = 0;
    c.repaymentDate = false;
    c.prepayment = false;
    c.import = false;
    c.lockWarehouse = false;
    c.saveRight = 15;
    c.temporarySave = false;
    c.documentDiscount = false;
    c.paidFollowsDue = false;
    c.settlementAlways = false;
    c.duplicateSerials = false;
    c.invoice = false;
    c.serialKeepsText = true;
    c.postingPrefix = U_Public::ServerPrefix;
    // These are hidden on the entry sheet; pz still appears in lineColumns below, which is a
    // separate column list.
    c.hiddenColumns = {QStringLiteral("dzl"), QStringLiteral("pz")};

    s.entryCaption = QStringLiteral("销售订单");
    s.kind = 44;
    s.queryRight = 18;
    s.modifyRight = 16;
    s.shipRights = {1};
    s.textLabel = QStringLiteral("客户名称或电话：");
    s.receivedCheck = QStringLiteral("显示已销售过订单");
    s.shipCaption = QStringLiteral("订单出库");
    s.partyTable = QStringLiteral("CustomerBasic");
    s.partyKey = QStringLiteral("CustomerBasic.C_ID");
    s.partyName = QStringLiteral("C_Name");
    s.partyShort = QStringLiteral("C_NameShort");
    s.partyTel = QStringLiteral("C_Tel");
    s.partyLinkman = QStringLiteral("C_Linkman");
    s.partyAddress = QStringLiteral("C_Address");
    s.partyMoney = QStringLiteral("C_Money");
    s.listColumns = {{"id", "单据号"},       {"Date_Time", "单据日期"}, {"C_Name", "客户名称"},        {"W_Name", "出货仓库"},
                     {"Personnel_Name", "经办人"}, {"zsl", "商品总数"}, {"zje", "订货总额"},          {"yfje", "预付金额"},
                     {"SaveZT", "销售状态"}, {"Temp_DateTime", "制单日期"}, {"dj_bz", "备注"},       {"JhRQ", "交货日期"}};
    s.lineColumns = {{"P_ID", "商品编码"}, {"P_Name", "商品名称"}, {"P_Type", "规格"}, {"T_P_Unit", "单位"}, {"P_Brand", "品牌"},
                     {"T_P_Tm", "条码"},   {"dj", "单价"},         {"sl", "数量"},     {"zje", "总金额"},   {"ch", "串号"},
                     {"ys", "颜色"},       {"pz", "配置"},         {"bz", "备注"}};
    s.received = QStringLiteral("该订单已经销售，");
    s.shipRefused = QStringLiteral("不能再销售了！");
    return s;
}

const OrderSide& orderSide()
{
    // Built on the first call and kept until the program ends, so the reference given to the base
    // constructor stays valid for every order window.
    static const OrderSide s = makeSide();
    return s;
}

} // namespace

TF_S_DD::TF_S_DD(QWidget* parent) : TOrderForm(orderSide(), parent)
{
    AdvEdit_ch->setToolTip(QString());
    AdvEdit_khmc->setToolTip(QStringLiteral("可以输入客户编号、名称或名称简拼查询"));
    SpeedButton_info->hide(); // no customer detail on an order
    // Runs in this constructor's body, so any virtual call it makes reaches the overrides of
    // TF_S_DD; during the base constructor it would not.
    finishOpening();
}

int TF_S_DD::postDocument(TServerMethods1Client& server, QString& djid, const tp::OleVariant& lines, const tp::OleVariant& header)
{
    // Save_Xsdd takes the lines before the header, the reverse of the exchange's call. The types
    // of the two are the same, so a swap would compile.
    return U_Public::Send(server, &TServerMethods1Client::Save_Xsdd, djid, lines, header);
}

void TF_S_DD::Load_PrintData(U_Record::TPrintck& r) const
{
    tp::doc::fillPrintHeader(*this, r);
    // amounts() is not const, hence the cast; the row is only read here.
    auto& a = const_cast<TF_S_DD&>(*this).amounts();
    r.dhje = a.due();
    r.ydje = a.paid();
    r.khqk = Label_qk->text() + AdvEdit_qk->text();
}

void TF_S_DD::printPosted(const QString& djid)
{
    U_Record::TPrintck r;
    Load_PrintData(r);
    // Set after Load_PrintData so that filling the header cannot overwrite the posted number.
    r.djid = djid;
    U_Print::Print_Xsdd_Cx(r, djid, false);
}

void TF_S_DD::printOpenDocument()
{
    U_Record::TPrintck r;
    Load_PrintData(r);
    U_Print::Print_Xsdd(r, lines(), true);
}

void TF_S_DD::nextSheetExtra() { AdvEdit_ch->clear(); }

QString TF_S_DD::serialQuery(const QString& text) const { return sales::inStockUnitQuery(text, AdvComboBox_ck->currentText()); }

// the picker offers the customer's price level, never the type discount
void TF_S_DD::preparePicker(TF_SelectSPck& picker) { picker.xszk = 1; }

// an ordered unit is priced at retail; the line editor changes it
double TF_S_DD::serialPrice(const tp::ClientDataSet& row) { return row.FieldByName(QStringLiteral("P_RetailPrice")).AsFloat(); }

void TF_S_DD::viewListedOrder()
{
    U_Record::TPrintck r;
    // Must come first: the number passed to the print below is read from the record this fills.
    Query_cx->printRecord(r);
    U_Print::Print_Xsdd_Cx(r, r.djid, true);
}

bool TF_S_DD::shipInto(const QString& id)
{
    TF_S_XS sale(this);
    {
        // The inner block ends the busy cursor once the order is loaded, before the modal sale
        // window opens.
        tp::BusyCursor busy;
        if (!sale.loadOrder(id)) return false;
    }
    sale.exec();
    // True means the sale window was shown, not that a sale was posted, as the result of exec() is
    // not looked at.
    return true;
}
