/*
 * Runs the sales return as a configured document frame, borrowing the serial look-up and picker
 * set-up from the sales helpers. A return can be entered freely or filled from an earlier sale:
 * OpenSale lets the user choose one in the sales query, and loadSale copies it in and sets TH_ID.
 * That id travels in the header as returnOf until clearLinks empties it.
 */
#include "TF_S_XSTH.h"

#include "TF_S_XS.h"
#include "TF_S_XS_TH.h"
#include "TF_bdzk.h"

#include "client_shell/documents/DocumentPrint.h"
#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/widgets/DecimalEdit.h"
#include "client_shell/F_SelectSPck.h"
#include "client_shell/FormNames.h"
#include "client_shell/FormRegistry.h"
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
#include <QLineEdit>

namespace {

// A return switches off several things the sale keeps at their defaults, among them the
// prepayment, the repayment date and the import.
DocumentConfig returnConfig()
{
    DocumentConfig c;
    c.formName = QStringLiteral("F_S_XSTH");
    c.caption = QStringLiteral("销售退货");
    c.kind = tp::doc::DocKind::Return;
    c.lines = QStringLiteral("CDS_XSTH");
    c.header = QStringLiteral("CDS_TH_DJ");
    c.tempHeader = QStringLiteral("CDS_TH_DD");
    c.warehouseLabel = QStringLiteral("退货仓库：");
    c.warehouseMissing = QStringLiteral("请选择退货仓库！");
    c.amountLabels = {QStringLiteral("本单应付金额："), QStringLiteral("本单实付金额："), QStringLiteral("本单优惠金额："),
                      QStringLiteral("本单欠款金额：")};
    // The amount captions already name the current document, so the prompts reuse them, whereas
    // the sale needs a second set.
    c.promptLabels = c.amountLabels;
    c.closingQuestion = QStringLiteral("有商品正在退货是否确认要退出?");
    c.linkCommand = QStringLiteral("打开销售单");
    c.priceRight = 4;
    c.postRight = 11;
    c.tempRight = 12;
    c.repaymentDate = false;
    c.prepayment = false;
    c.import = false;
    c.remarkEnterSaves = false;
    // Goes together with preparePicker, which empties the picker's warehouse.
    c.pickerNeedsWarehouse = false;
    c.discountBoxOnEmpty = true;
    c.lockWarehouse = false;
    c.nextSheetHandler = false;
    c.handlerDialogTrimmed = false;
    return c;
}

} // namespace

TF_S_XSTH::TF_S_XSTH(QWidget* parent) : TDocumentForm(returnConfig(), parent)
{
    finishOpening();
    // the chooser of the sale to return against is the sales query's
    FormRegistry::bindEnabled(N_link, QString(tp::forms::TF_S_XS_TH));
}

bool TF_S_XSTH::formChecks()
{
    // Zero passes as well. Otherwise the focus goes to the paid box, the figure the user has to
    // correct.
    if (amounts().arrears() >= tp::Currency()) return true;
    tp::Msg::Info(QStringLiteral("欠款金额不能为负数，请调整后再保存！"));
    amountsRow()->AdvEdit_ss->setFocus();
    return false;
}

int TF_S_XSTH::postDocument(TServerMethods1Client& server, QString& djid, const tp::OleVariant& lines, const tp::OleVariant& header)
{
    return U_Public::Send(server, &TServerMethods1Client::Save_XsTh, djid, lines, header);
}

void TF_S_XSTH::printPosted(const QString& djid) { U_Print::Print_Xsth_Cx(djid, false); }

void TF_S_XSTH::Load_PrintData(U_Record::TPrintck& r) const
{
    tp::doc::fillPrintHeader(*this, r);
    // Returns are configured without a prepayment, so the printed deduction is zero.
    r.yfk = tp::Currency();
    // what the customer owes after the return: the shown balance less what the shop still owes back
    r.khqk = tp::doc::balanceLine(DocumentConfig::Party::Customer, shownBalance() - const_cast<TF_S_XSTH*>(this)->amounts().arrears());
}

void TF_S_XSTH::printOpenDocument()
{
    U_Record::TPrintck r;
    Load_PrintData(r);
    U_Print::Print_Xsth(r, lines(), true);
}

// the sold unit, in whatever warehouse it left from
QString TF_S_XSTH::serialQuery(const QString& text) const { return sales::soldUnitQuery(text); }

// return mode: no warehouse, so the picker offers what the customer bought
void TF_S_XSTH::preparePicker(TF_SelectSPck& picker) { sales::prepareReturnPicker(picker, AdvEdit_khmc->text()); }

// Cancelling gives an empty result rather than a rate, so the caller can tell the two apart.
std::optional<double> TF_S_XSTH::askDocumentDiscount()
{
    TF_bdzk dlg(this);
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    return dlg.rate();
}

void TF_S_XSTH::OpenSale()
{
    TF_S_XS_TH chooser(this);
    chooser.setChooser();
    // Accepting an empty list would leave no row to read the id from, hence the second test.
    if (chooser.exec() != QDialog::Accepted || chooser.CDS_XSTHD->IsEmpty()) return;
    loadSale(chooser.CDS_XSTHD->FieldByName(QStringLiteral("id")).AsString());
}

// Both queries run before the first box is written, so a failed query or an unknown sale returns
// false with the form unchanged.
bool TF_S_XSTH::loadSale(const QString& saleId)
{
    using U_Public::QuotedStr;
    tp::ClientDataSet head, rows;
    if (!U_Public::Select_SQL(QStringLiteral("select C_id, Date_Time, W_Name, Personnel_Name, Settlement, bz from PJ_CK where id = %1 "
                                             "and Dj_zt = 1")
                                  .arg(QuotedStr(saleId)),
                              head) ||
        head.IsEmpty())
        return false;
    // Quantities come in as positive numbers, the way the user enters a return, and rows with
    // quantity zero are left out. Ordering by Auto_ID keeps the sequence of the sale's lines.
    if (!U_Public::Select_SQL(QStringLiteral("select a.P_ID as p_id, b.P_Name as p_name, abs(a.sl) as sl, a.dj, a.dzl, a.bz, a.T_P_Unit, "
                                             "a.ch, a.ys, a.pz, b.P_Gn as p_gn, b.Kc_SP from StockChange a join PartBasic b on "
                                             "a.P_ID = b.P_ID where a.id = %1 and a.zt = 4 and a.sl <> 0 order by a.Auto_ID")
                                  .arg(QuotedStr(saleId)),
                              rows))
        return false;
    head.First();
    auto s = [&head](const char* f) { return head.FieldByName(QString::fromLatin1(f)).AsString(); };
    KhID = s("C_id");
    // The customer is selected first, so the date, warehouse, handler and settlement method of the
    // sale are written last and stand.
    SelectKH(KhID);
    setDocumentDate(s("Date_Time"));
    selectWarehouse(s("W_Name"));
    selectHandler(s("Personnel_Name"));
    selectSettlement(s("Settlement"));
    AdvEdit_bz->setText(s("bz"));
    // Lines already entered are dropped before the sale's are added; without this the return would
    // mix both.
    emptyLines();
    for (rows.First(); !rows.Eof(); rows.Next()) Update_CDS(rows);
    // Set last, so the link to the sale exists only once its lines are in the form.
    TH_ID = saleId;
    return true;
}
