/*
 * Fits the shared document form to goods that go back to a supplier. One configuration record sets
 * rights, labels and switches, and the overrides add the check before saving, the posting call,
 * the printing, the serial number query and the goods picker. A sheet can also be filled from a
 * posted receipt: OpenReceipt lets the operator choose one and loadReceipt copies it in. The
 * receipt's id then stays in TH_ID, from where addLinks puts it into the header.
 */
#include "TF_P_TH.h"

#include "TF_P_Purchase.h"

#include "client_shell/documents/DocumentPrint.h"
#include "client_shell/widgets/DecimalEdit.h"
#include "client_shell/F_SelectSP1.h"
#include "client_shell/FormNames.h"
#include "client_shell/FormRegistry.h"
#include "client_shell/U_Print.h"
#include "client_shell/U_Public_Session.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"
#include "server_access/U_Public_Net.h"
#include "server_access/pCCU.h"
#include "protocol/MovementKinds.h"
#include "server_access/ServerCall.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <memory>

namespace {

DocumentConfig returnConfig()
{
    DocumentConfig c;
    c.formName = QStringLiteral("F_P_TH");
    c.caption = QStringLiteral("商品退货");
    c.kind = tp::doc::DocKind::PurchaseReturn;
    c.party = DocumentConfig::Party::Supplier;
    c.rightsGroup = 2;
    c.lines = QStringLiteral("CDS_TH");
    c.header = QStringLiteral("CDS_TH_DJ");
    c.tempHeader = QStringLiteral("CDS_TH_DD");
    c.warehouseLabel = QStringLiteral("退货仓库：");
    c.warehouseMissing = QStringLiteral("请选择出货仓库！");
    c.amountLabels = {QStringLiteral("本单应收金额："), QStringLiteral("本单实收金额："), QStringLiteral("本单优惠金额："),
                      QStringLiteral("本单欠款金额：")};
    // Has to follow the assignment of amountLabels, since it copies the list as it stands at this
    // moment.
    c.promptLabels = c.amountLabels;
    c.closingQuestion = QStringLiteral("有商品正在退货是否确认要退出?");
    c.linkCommand = QStringLiteral("打开入库单");
    // makePicker reads this number back through config() to decide whether the picker's price
    // column may be edited.
    c.priceRight = 4;
    c.postRight = 10;
    c.tempRight = 11;
    c.dateRight = 26;
    c.repaymentDate = false;
    c.prepayment = false;
    c.import = false;
    c.nextSheetHandler = false;
    c.handlerDialogTrimmed = false;
    c.serialLabel = QStringLiteral("退货串号(F2)：");
    c.documentDiscount = false;
    c.discountColumn = false;
    c.priceButton = false;
    c.copyLineAmount = true;
    c.postingPrefix = U_Public::ServerPrefix;
    c.settlementCreditBox = QStringLiteral("CheckBox1");
    return c;
}

} // namespace

TF_P_TH::TF_P_TH(QWidget* parent) : TDocumentForm(returnConfig(), parent)
{
    // Called here and not from the base constructor, because virtual calls reach the overrides of
    // this class only once the base part is finished.
    finishOpening();
    // OpenReceipt makes its window under the same registry name, so the two must change together.
    FormRegistry::bindEnabled(N_link, QString(tp::forms::TF_P_RKTH));
}

bool TF_P_TH::formChecks()
{
    // Arrears of exactly 0 pass, -0.01 is refused. After the message the focus moves to AdvEdit_ss
    // so that the amount can be corrected at once.
    if (amounts().arrears() >= tp::Currency()) return true;
    tp::Msg::Info(QStringLiteral("欠款金额不能为负数，请调整后再保存！"));
    amountsRow()->AdvEdit_ss->setFocus();
    return false;
}

int TF_P_TH::postDocument(TServerMethods1Client& server, QString& djid, const tp::OleVariant& lines, const tp::OleVariant& header)
{
    // djid is a reference: the server call hands the new document number back through it.
    return U_Public::Send(server, &TServerMethods1Client::Save_cgth, djid, lines, header);
}

void TF_P_TH::printPosted(const QString& djid) { U_Print::Print_Cgth_Cx(djid, false); }

void TF_P_TH::Load_PrintData(U_Record::TPrintrk& r) const
{
    tp::doc::fillPrintHeader(*this, r);
    // Comes after fillPrintHeader so that zero stands here whatever the shared filling put in;
    // this form is configured without prepayment.
    r.yfk = tp::Currency();
    // the supplier's balance before this return, as the box shows it
    r.ghsqk = Label_qk->text() + AdvEdit_qk->text();
}

void TF_P_TH::printOpenDocument()
{
    U_Record::TPrintrk r;
    Load_PrintData(r);
    U_Print::Print_Cgth(r, lines(), true);
}

// Finds a unit by its serial number and returns it as a ready line. The quantity is fixed at 1, so
// zje is simply dj: a unit at 1500 gives a line of 1500. The warehouse is read from the box at
// each call.
QString TF_P_TH::serialQuery(const QString& text) const
{
    using namespace U_Public;
    // the unit in stock in the return's warehouse, at its own movement price
    return QStringLiteral("select a.P_ID as p_id, b.P_Name as p_name, b.P_Unit as T_P_Unit, a.ch, a.ys, a.pz, b.Kc_SP, b.P_Gn as p_gn, "
                          "a.dj, 1 as sl, 1 as dzl, a.dj as zje, '' as bz "
                          "from StockChange a join PartBasic b on a.P_ID = b.P_ID ") +
           tp::inStockUnitsMatching(LikeStr(text) + LikeEscape, QuotedStr(AdvComboBox_ck->currentText()));
}

// Relies on the column name dj in serialQuery; rename both or neither.
double TF_P_TH::serialPrice(const tp::ClientDataSet& row) { return row.FieldByName(QStringLiteral("dj")).AsFloat(); }

TGoodsPicker* TF_P_TH::makePicker()
{
    auto* picker = new TF_SelectSP1(this);
    picker->Tag = 0;
    picker->kcmc = AdvComboBox_ck->currentText();
    picker->dw_id = GhsID;
    picker->dw_name = AdvEdit_khmc->text();
    QString title = QStringLiteral("选择商品 当前仓库(") + picker->kcmc + u')';
    if (!AdvEdit_khmc->text().isEmpty()) title += QStringLiteral("(供货商：") + AdvEdit_khmc->text() + u')';
    picker->setWindowTitle(title);
    // the goods this supplier delivered
    picker->PageControl1->setTabVisible(1, true);
    if (!hasRight(config().priceRight)) picker->setLineColumnReadOnly(QStringLiteral("dj"), true);
    return picker;
}

void TF_P_TH::OpenReceipt()
{
    // The pointer owns the window until the function ends, so ds, a child of the dialog, is still
    // alive when its id is read.
    std::unique_ptr<QWidget> w(FormRegistry::make(tp::forms::TF_P_RKTH));
    auto* d = qobject_cast<QDialog*>(w.get());
    if (!d) return;
    // Must be set before exec(), as the dialog runs until it is closed.
    d->setProperty("TH_ZT", 1);
    if (d->exec() != QDialog::Accepted) return;
    auto* ds = d->findChild<tp::ClientDataSet*>(QStringLiteral("CDS_Rkd"));
    if (!ds || ds->IsEmpty()) return;
    loadReceipt(ds->FieldByName(QStringLiteral("id")).AsString());
}

bool TF_P_TH::loadReceipt(const QString& receiptId)
{
    using U_Public::QuotedStr;
    tp::ClientDataSet head, rows;
    // Both queries run before the form is touched, so a failed query or a receipt not found with
    // Dj_zt = 1 leaves the sheet as it was.
    if (!U_Public::Select_SQL(QStringLiteral("select Provide_id, Date_Time, W_Name, Personnel_Name, Settlement, bz from PJ_RK where id = %1 "
                                             "and Dj_zt = 1")
                                  .arg(QuotedStr(receiptId)),
                              head) ||
        head.IsEmpty())
        return false;
    if (!U_Public::Select_SQL(QStringLiteral("select a.P_ID as p_id, b.P_Name as p_name, a.sl, a.dj, a.dj * a.sl as zje, a.bz, a.T_P_Unit, "
                                             "a.ch, a.ys, a.pz, b.P_Gn as p_gn, b.Kc_SP from StockChange a join PartBasic b on "
                                             "a.P_ID = b.P_ID where a.id = %1 and a.zt = 2 and a.sl <> 0 order by a.Auto_ID")
                                  .arg(QuotedStr(receiptId)),
                              rows))
        return false;
    head.First();
    auto s = [&head](const char* f) { return head.FieldByName(QString::fromLatin1(f)).AsString(); };
    // GhsID is another name for the base's KhID, so this already changes the form's party.
    GhsID = s("Provide_id");
    SelectGhs(GhsID);
    setDocumentDate(s("Date_Time"));
    selectWarehouse(s("W_Name"));
    selectHandler(s("Personnel_Name"));
    selectSettlement(s("Settlement"));
    AdvEdit_bz->setText(s("bz"));
    // The receipt replaces the lines on the sheet; without this its rows would be added to them.
    emptyLines();
    lines().DisableControls();
    for (rows.First(); !rows.Eof(); rows.Next()) Update_CDS(rows);
    lines().EnableControls();
    // Set only when the whole receipt is in, so an early return keeps the former link.
    TH_ID = receiptId;
    return true;
}
