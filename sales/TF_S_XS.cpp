/*
 * Backs the wholesale sale form and the sales helpers it shares with the return and exchange
 * forms. saleConfig gives the document frame its names and captions, and the overrides add the
 * checks, the server call, the SMS and the printing. The amounts in amounts() feed the credit
 * test, the SMS and the printout alike, so they must be settled before any of these run. An order
 * picked in OpenOrder goes through loadOrder, which records XSDD_ID for the header of the posting.
 */
#include "TF_S_XS.h"

#include "TF_S_DD.h"
#include "TF_bdzk.h"

#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/widgets/DecimalEdit.h"
#include "client_shell/documents/DocumentPrint.h"
#include "client_shell/F_Excel_IN.h"
#include "client_shell/F_SelectSPck.h"
#include "client_shell/documents/OrderForm.h"
#include "client_shell/U_Print.h"
#include "client_shell/U_Public_Session.h"
#include "client_shell/U_SMS.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"
#include "server_access/U_Public_Net.h"
#include "server_access/pCCU.h"
#include "protocol/MovementKinds.h"
#include "server_access/ServerCall.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>

namespace sales {

// Reaching the limit counts as exceeding it: with a limit of 1000, a balance of 800 and arrears of
// 200, 1000 > 1000 is false, so option 0 asks and option 1 refuses. Arrears of 199.99 would still
// pass.
CreditVerdict creditVerdict(double limit, bool inDebt, tp::Currency balance, tp::Currency arrears, int setupXyed)
{
    if (limit == 0 || !inDebt) return CreditVerdict::Pass;
    if (tp::Currency::fromDouble(limit) > balance + arrears) return CreditVerdict::Pass;
    switch (setupXyed) {
    case 0: return CreditVerdict::Ask;
    case 1: return CreditVerdict::Refuse;
    default: return CreditVerdict::Pass;
    }
}

QString limitText(double limit) { return QString::number(limit, 'g', 15); }

bool checkCredit(TDocumentForm& form)
{
    const QString limit = limitText(form.C_Xyed);
    switch (creditVerdict(form.C_Xyed, !form.prepaidCustomer(), form.shownBalance(), form.amounts().arrears(), U_Public::Setup_Xyed)) {
    case CreditVerdict::Pass: return true;
    case CreditVerdict::Ask:
        return tp::Msg::Question(QStringLiteral("欠款金额已经达到该客户的信用额度[") + limit + QStringLiteral("]元，是否确定继续?"));
    case CreditVerdict::Refuse:
        tp::Msg::Info(QStringLiteral("欠款金额已经达到该客户的信用额度[") + limit + QStringLiteral("]元，该单据不能保存。"));
        return false;
    }
    // Reached only if a value outside the enum comes back; the posting is then held rather than
    // let through.
    return false;
}

bool confirmNegativeArrears(TDocumentForm& form)
{
    // The comparison is strict, so a fully paid sale with zero arrears goes on without a question.
    if (form.amounts().arrears() < tp::Currency())
        return tp::Msg::Question(QStringLiteral("欠款金额为负数，系统将自动保存成预付款，是否确定继续?"));
    return true;
}

namespace {
// The closing blank matters, because the callers append the rest of the statement directly. The
// text is read as Latin-1, so it must not hold Chinese characters.
const char* const kUnitColumns = "select a.P_ID as p_id, b.P_Name as p_name, b.P_Unit as T_P_Unit, a.ch, a.ys, a.pz, b.Kc_SP, "
                                 "b.P_Gn as p_gn, b.P_RetailPrice, b.P_TradePrice1, b.P_TradePrice2, b.P_TradePrice3, 0 as dj, "
                                 "1 as sl, 1 as dzl, ' ' as bz from StockChange a join PartBasic b on a.P_ID = b.P_ID ";
}

// A serial sold more than once gives several rows; the descending Auto_ID puts the highest one
// first.
QString soldUnitQuery(const QString& serial)
{
    return QString::fromLatin1(kUnitColumns) +
           QStringLiteral("where a.zt = 4 and a.T_SL > 0 and a.ch = %1 order by a.Auto_ID desc").arg(U_Public::QuotedStr(serial));
}

QString inStockUnitQuery(const QString& fragment, const QString& warehouse)
{
    using namespace U_Public;
    return QString::fromLatin1(kUnitColumns) + tp::inStockUnitsMatching(LikeStr(fragment) + LikeEscape, QuotedStr(warehouse));
}

void prepareReturnPicker(TF_SelectSPck& picker, const QString& customerName)
{
    // kcmc is emptied before Query runs at the end; clearing it afterwards would come too late for
    // that query.
    picker.kcmc.clear();
    QString title = QStringLiteral("选择商品");
    if (!customerName.isEmpty()) title += QStringLiteral(" 客户：") + customerName;
    picker.setWindowTitle(title);
    // The stock column is found by its caption, not its field name, so a changed caption would
    // leave it visible.
    for (DBGridEh* g : {picker.DBGridEh1, picker.DBGridEh2})
        for (const QString& f : g->columnFields())
            if (g->columnTitle(f) == QStringLiteral("库存数量")) g->setColumnVisible(f, false);
    picker.Query();
}

} // namespace sales

namespace {

// Settings not assigned here keep the defaults of DocumentConfig; returnConfig shows which of them
// a return switches.
DocumentConfig saleConfig()
{
    DocumentConfig c;
    c.formName = QStringLiteral("F_S_XS");
    c.caption = QStringLiteral("商品销售");
    c.kind = tp::doc::DocKind::Sale;
    c.lines = QStringLiteral("CDS_XS");
    c.header = QStringLiteral("CDS_XS_DJ");
    c.tempHeader = QStringLiteral("CDS_XS_DD");
    c.warehouseLabel = QStringLiteral("出货仓库：");
    c.warehouseMissing = QStringLiteral("请选择出货仓库！");
    c.amountLabels = {QStringLiteral("应收金额："), QStringLiteral("实收金额："), QStringLiteral("优惠金额："), QStringLiteral("欠款金额：")};
    c.promptLabels = {QStringLiteral("本单应收金额："), QStringLiteral("本单实收金额："), QStringLiteral("本单优惠金额："),
                      QStringLiteral("本单欠款金额：")};
    c.closingQuestion = QStringLiteral("有商品正在销售是否确认要退出?");
    c.linkCommand = QStringLiteral("打开销售订单");
    return c;
}

} // namespace

TF_S_XS::TF_S_XS(QWidget* parent) : TDocumentForm(saleConfig(), parent)
{
    finishOpening();
}

bool TF_S_XS::formChecks() { return sales::confirmNegativeArrears(*this); }

bool TF_S_XS::CheckXyed() { return sales::checkCredit(*this); }

int TF_S_XS::postDocument(TServerMethods1Client& server, QString& djid, const tp::OleVariant& lines, const tp::OleVariant& header)
{
    return U_Public::Send(server, &TServerMethods1Client::Save_PfXs, djid, lines, header);
}

// The message is built from the form's boxes, not from the posted number, so this must run before
// the boxes are emptied.
void TF_S_XS::afterPosting(const QString& djid)
{
    Q_UNUSED(djid);
    Send_KhSms();
}

void TF_S_XS::printPosted(const QString& djid) { U_Print::Print_Xsck_Cx(djid, false); }

void TF_S_XS::Send_KhSms()
{
    if (!U_Public::khxf_sms) return;
    Thyxx_SMS r;
    r.hymc = r.khmc = AdvEdit_khmc->text();
    r.lxdh = AdvEdit_lxdh->text();
    r.ysje = amounts().due();
    r.ssje = amounts().paid();
    r.yhje = amounts().discount();
    r.qkje = amounts().arrears();
    r.SMS_nr = U_Public::khxf_nr;
    r.Sms_lx = QStringLiteral("客户消费");
    r.Send_zt = true;
    U_SMS::SMS_Send_ts(r);
}

void TF_S_XS::Load_PrintData(U_Record::TPrintck& r) const
{
    tp::doc::fillPrintHeader(*this, r);
    // An open document has no number to print yet; clearing follows fillPrintHeader so that
    // nothing it wrote there survives.
    r.djid.clear();
    auto& a = const_cast<TF_S_XS*>(this)->amounts();
    r.yfk = a.deducted();
    // A shown balance of 500, arrears of 200 and a deduction of 50 print as 750.
    r.khqk = tp::doc::balanceLine(DocumentConfig::Party::Customer, shownBalance() + a.arrears() + a.deducted());
}

void TF_S_XS::printOpenDocument()
{
    U_Record::TPrintck r;
    Load_PrintData(r);
    U_Print::Print_Xsck(r, lines(), true);
}

QString TF_S_XS::serialQuery(const QString& text) const { return sales::inStockUnitQuery(text, AdvComboBox_ck->currentText()); }

// An empty result means the dialog was cancelled, which keeps it apart from any rate the user
// could enter.
std::optional<double> TF_S_XS::askDocumentDiscount()
{
    TF_bdzk dlg(this);
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    return dlg.rate();
}

void TF_S_XS::OpenOrder()
{
    if (!U_Public::CheckRight(tp::Rights::SaleOrderImport)) return;
    TF_S_DD chooser(this);
    chooser.setChooser();
    if (chooser.exec() != QDialog::Accepted) return;
    const QString chosen = chooser.XSDD_ID();
    // The chooser can be accepted without an order, so an empty number leaves the sale untouched.
    if (!chosen.isEmpty()) loadOrder(chosen);
}

bool TF_S_XS::loadOrder(const QString& orderId)
{
    // XSDD_ID changes only after a successful load, so a failed one does not link the sale to an
    // order whose lines it lacks.
    if (!loadOrderInto(*this, orderId, 44)) return false;
    XSDD_ID = orderId;
    return true;
}

void TF_S_XS::ImportExcel()
{
    if (AdvComboBox_ck->currentIndex() < 0) {
        tp::Msg::Info(QStringLiteral("请选择出货仓库！"));
        AdvComboBox_ck->setFocus();
        return;
    }
    if (!lines().IsEmpty() && !tp::Msg::Question(QStringLiteral("当前销售单中已有商品，是否导入到该销售单中?"))) return;
    TF_Excel_IN dlg(this);
    dlg.Tag = 3;
    // The dialog gets a pointer to this form's own lines; exec blocks until it closes, so the
    // pointer stays valid throughout.
    dlg.CDS = &lines();
    dlg.exec();
}
