/*
 * Sets up the shared document form as a purchase receipt and supplies the steps that differ from
 * other documents. The constructor hands the base class a finished configuration; after that the
 * form works through the overrides for checking, posting, printing and picking goods. Lines come
 * from the goods picker, from a purchase order or from an Excel import, and they share the one
 * dataset returned by lines(). CGDD_ID is the link to the order: loadOrder sets it, the header
 * carries it when the receipt is saved, and clearLinks empties it.
 */
#include "TF_P_Purchase.h"

#include "TF_p_DD.h"

#include "client_shell/widgets/DecimalEdit.h"
#include "client_shell/documents/DocumentPrint.h"
#include "client_shell/F_Excel_IN.h"
#include "client_shell/F_Report.h"
#include "client_shell/F_SelectSP.h"
#include "client_shell/documents/OrderForm.h"
#include "client_shell/U_Print.h"
#include "client_shell/U_Public_Session.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"
#include "server_access/U_Public_Net.h"
#include "server_access/pCCU.h"
#include "server_access/ServerCall.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QDialog>
#include <QLineEdit>
#include <QToolButton>

namespace {

// Evaluated as an argument of the base constructor, before any member of TF_P_Purchase exists, so
// it must stay a free function that uses constants only.
DocumentConfig receiptConfig()
{
    DocumentConfig c;
    c.formName = QStringLiteral("F_P_Purchase");
    c.caption = QStringLiteral("商品入库单");
    c.kind = tp::doc::DocKind::Purchase;
    c.party = DocumentConfig::Party::Supplier;
    c.rightsGroup = 2;
    c.lines = QStringLiteral("CDS_RK");
    c.header = QStringLiteral("CDS_RK_DJ");
    c.tempHeader = QStringLiteral("CDS_RK_DD");
    c.warehouseLabel = QStringLiteral("入库仓库：");
    c.warehouseMissing = QStringLiteral("请选择出货仓库！");
    // The four labels stand in the order payable, paid, discount, arrears, and promptLabels below
    // repeats that order; change both lists together.
    c.amountLabels = {QStringLiteral("应付金额："), QStringLiteral("实付金额："), QStringLiteral("优惠金额："), QStringLiteral("欠款金额：")};
    c.promptLabels = {QStringLiteral("本单应付金额："), QStringLiteral("本单实付金额："), QStringLiteral("本单优惠金额："),
                      QStringLiteral("本单欠款金额：")};
    c.closingQuestion = QStringLiteral("有商品正在入库是否确认要退出?");
    c.linkCommand = QStringLiteral("打开采购订单");
    c.importInMenu = true;
    c.priceRight = 2;
    c.postRight = 8;
    c.tempRight = 9;
    c.dateRight = 26;
    c.repaymentDate = false;
    c.pickerNeedsWarehouse = false;
    c.lockWarehouse = false;
    c.handlerDialogTrimmed = false;
    c.serialLabel.clear();
    c.documentDiscount = false;
    c.discountColumn = false;
    c.priceButton = false;
    c.editSerial = true;
    c.copyLineAmount = true;
    c.serialRuleOnAppend = true;
    c.columns = {QStringLiteral("P_ID"), QStringLiteral("P_Name"), QStringLiteral("T_P_Unit"), QStringLiteral("ch"), QStringLiteral("ys"),
                 QStringLiteral("dj"),   QStringLiteral("sl"),     QStringLiteral("zje"),      QStringLiteral("pz"), QStringLiteral("bz"),
                 QStringLiteral("xg"),   QStringLiteral("sc")};
    c.postingPrefix = U_Public::ServerPrefix;
    c.settlementCreditBox = QStringLiteral("CheckBox1");
    return c;
}

} // namespace

TF_P_Purchase::TF_P_Purchase(QWidget* parent) : TDocumentForm(receiptConfig(), parent)
{
    AdvEdit_khmc->setToolTip(QStringLiteral("可以输入供货商编号、名称或名称简拼查询"));
    SpeedButton_kh->setToolTip(QStringLiteral("查找供货商"));
    finishOpening();
}

// Zero or positive arrears pass without a question. Negative arrears, such as -20, ask whether the
// excess may be kept as a prepayment, and the user's answer becomes the result of the check.
bool TF_P_Purchase::formChecks()
{
    if (amounts().arrears() < tp::Currency())
        return tp::Msg::Question(QStringLiteral("欠款金额为负数，系统将自动保存成预付款，是否确定继续?"));
    return true;
}

// The returned status is judged by postedStatus, where only -1 and 1 are refusals. djid goes in by
// reference, beside the line and header packets.
int TF_P_Purchase::postDocument(TServerMethods1Client& server, QString& djid, const tp::OleVariant& lines, const tp::OleVariant& header)
{
    return U_Public::Send(server, &TServerMethods1Client::Save_cgjh, djid, lines, header);
}

// Status 1 means that serial numbers of the receipt already exist in the database, so the prefix
// introduces their list. The other refusal, -1, gets the general server prefix.
QString TF_P_Purchase::refusalPrefix(int status) const
{
    return status == 1 ? QStringLiteral("以下串号数据库中已经存在：") : U_Public::ServerPrefix;
}

void TF_P_Purchase::printPosted(const QString& djid) { U_Print::Print_Cgjh_Cx(djid, false); }

void TF_P_Purchase::Load_PrintData(U_Record::TPrintrk& r) const
{
    tp::doc::fillPrintHeader(*this, r);
    // The cast is needed because this method is const; only values are read through the reference,
    // and that must stay so.
    auto& a = const_cast<TF_P_Purchase*>(this)->amounts();
    r.yfk = a.deducted();
    // the supplier's balance after this receipt
    tp::Currency t = shownBalance();
    // Both parts raise the balance: arrears are new debt, and a deducted prepayment is credit used
    // up. With 500 shown, 200 in arrears and 50 deducted, the printed balance is 750.
    if (!a.arrears().isZero()) t += a.arrears();
    if (!a.deducted().isZero()) t += a.deducted();
    r.ghsqk = tp::doc::balanceLine(DocumentConfig::Party::Supplier, t);
}

// Prints from the form's present contents and lines, whereas printPosted needs only a document
// number.
void TF_P_Purchase::printOpenDocument()
{
    U_Record::TPrintrk r;
    Load_PrintData(r);
    U_Print::Print_Cgjh(r, lines(), true);
}

TGoodsPicker* TF_P_Purchase::makePicker()
{
    auto* picker = new TF_SelectSP(this);
    picker->Tag = 0;
    picker->DJid.clear();
    picker->DW_ID = GhsID;
    picker->dw_name = AdvEdit_khmc->text();
    QString title = picker->windowTitle();
    if (!AdvEdit_khmc->text().isEmpty()) title += QStringLiteral("(供货商：") + AdvEdit_khmc->text() + u')';
    picker->setWindowTitle(title);
    // Without the price right the picker still opens, but its purchase price column cannot be
    // edited.
    if (!hasRight(config().priceRight)) picker->setLineColumnReadOnly(QStringLiteral("dj"), true);
    return picker;
}

void TF_P_Purchase::documentSettings() { TReportDesigner::editTemplate(QStringLiteral("report"), U_Public::CgjhReportName, this); }

void TF_P_Purchase::OpenOrder()
{
    if (!checkRight(14)) return;
    TF_p_DD chooser(this);
    chooser.setChooser();
    // Cancelling, or accepting without an order number, leaves the receipt as it is.
    if (chooser.exec() != QDialog::Accepted) return;
    const QString chosen = chooser.CGDD_ID();
    if (!chosen.isEmpty()) loadOrder(chosen);
}

bool TF_P_Purchase::loadOrder(const QString& orderId)
{
    // The order number is stored only after the load succeeded, so a failed load does not link the
    // receipt to that order.
    if (!loadOrderInto(*this, orderId, 22)) return false;
    CGDD_ID = orderId;
    return true;
}

void TF_P_Purchase::ImportExcel()
{
    if (!lines().IsEmpty() && !tp::Msg::Question(QStringLiteral("有商品正在入库是否要导入Excel文件?"))) return;
    TF_Excel_IN dlg(this);
    dlg.Tag = 1; // purchase mode: a line without a price takes the goods' last purchase price
    // The dialog gets a pointer to the form's own lines, not a copy, so the rows it changes are
    // the ones that will be posted.
    dlg.CDS = &lines();
    dlg.exec();
}
