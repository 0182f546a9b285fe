/*
 * Handles an exchange as one document with two line lists: list 0 holds goods coming back into the
 * first warehouse, list 1 goods going out of the second. The difference between the two totals
 * becomes the amount due, and which total is larger decides whether money is received or refunded.
 * refreshDue keeps the amount row in step with both lists, and posting and printing read the same
 * lists again. Common document behaviour comes from TDocumentForm, with the settings in
 * exchangeConfig switching off what an exchange does not use.
 */
#include "TF_S_HH.h"

#include "TF_S_XS.h"

#include "client_shell/documents/DocumentPrint.h"
#include "client_shell/F_SelectSPck.h"
#include "client_shell/U_Print.h"
#include "client_shell/U_Public_Session.h"
#include "server_access/ClientDataSet.h"
#include "server_access/U_Public_Net.h"
#include "server_access/pCCU.h"
#include "server_access/ServerCall.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

using tp::Currency;

namespace {

// The order of the pairs matters: the first list, tab and warehouse are the return side, the
// second ones the issue side, and the rest of the class relies on list indexes 0 and 1 in that
// sense.
DocumentConfig exchangeConfig()
{
    DocumentConfig c;
    c.formName = QStringLiteral("F_S_HH");
    c.caption = QStringLiteral("销售换货");
    c.kind = tp::doc::DocKind::Exchange;
    c.lines = QStringLiteral("CDS_XSTH");
    c.secondLines = QStringLiteral("CDS_XS");
    c.header = QStringLiteral("CDS_HH_DJ");
    c.tempHeader = QStringLiteral("CDS_HH_DD"); // never sent: an exchange has no temporary save
    c.listTabs = {QStringLiteral("选择要退回的商品"), QStringLiteral("选择要换出的商品")};
    c.warehouseLabel = QStringLiteral("退回仓库：");
    c.warehouseMissing = QStringLiteral("请选择退回仓库！");
    c.warehouseKey = QStringLiteral("AdvComboBox_ck_t");
    c.secondWarehouseLabel = QStringLiteral("换出仓库：");
    c.secondWarehouseMissing = QStringLiteral("请选择换出仓库！");
    c.secondWarehouseKey = QStringLiteral("AdvComboBox_ck_s");
    c.amountLabels = {QStringLiteral("应收金额："), QStringLiteral("实收金额："), QStringLiteral("优惠金额："), QStringLiteral("欠款金额：")};
    c.closingQuestion = QStringLiteral("有商品正在换货是否确认要退出?");
    c.priceRight = 14; // "销售换货时修改单价": the grids' price columns and the pickers
    c.repaymentDate = false;
    c.prepayment = false;
    c.import = false;
    c.lockWarehouse = false;
    c.temporarySave = false;
    c.customerPricing = false;
    c.documentDiscount = false;
    c.invoice = false;
    c.emptyGridAdds = false;
    c.serialKeepsText = true;
    return c;
}

Currency footerSum(const tp::ClientDataSet& ds)
{
    // A data set that is not open counts as zero, so totals can be asked for before any line
    // exists.
    return ds.Active() ? tp::doc::roundHalfEven4(ds.Sum(QStringLiteral("zje")).toDouble()) : Currency();
}

} // namespace

TF_S_HH::TF_S_HH(QWidget* parent) : TDocumentForm(exchangeConfig(), parent)
{
    // the two totals lead the amount row; the amount due itself stays hidden
    AdvEdit_thze = new QLineEdit(this);
    AdvEdit_thze->setObjectName(QStringLiteral("AdvEdit_thze"));
    AdvEdit_hcze = new QLineEdit(this);
    AdvEdit_hcze->setObjectName(QStringLiteral("AdvEdit_hcze"));
    for (QLineEdit* e : {AdvEdit_thze, AdvEdit_hcze}) {
        e->setReadOnly(true);
        e->setText(Currency().toString(2));
    }
    // Positions 0 to 3 put each label directly before its box and both pairs ahead of the widgets
    // the base class already placed in the row.
    QHBoxLayout* row = amountRow();
    row->insertWidget(0, new QLabel(QStringLiteral("退回总额："), this));
    row->insertWidget(1, AdvEdit_thze);
    row->insertWidget(2, new QLabel(QStringLiteral("换出总额："), this));
    row->insertWidget(3, AdvEdit_hcze);
    tp::doc::AmountsRow& amounts = *amountsRow();
    amounts.Label_ys->hide();
    amounts.AdvEdit_ys->hide();
    // no prepayment is deducted in an exchange: the box shows, disabled
    amounts.CheckBox_yfk->setVisible(true);
    amounts.AdvEdit_yfk->setVisible(true);
    amounts.enablePrepayment(false);
    AdvEdit_ch->setToolTip(QStringLiteral("可以快速使用条码输入"));
    AdvEdit_ch2->setToolTip(QStringLiteral("可以快速使用条码输入"));
    SpeedButton_print->setText(QStringLiteral("打印"));
    // each list's pop-up: the column chooser, the line commands and saving
    const QStringList kept = {QStringLiteral("设置显示列"), QStringLiteral("添加商品"), QStringLiteral("修改商品"),
                              QStringLiteral("删除商品"), QStringLiteral("保    存")};
    // Commands are matched by their caption, so one whose text is changed in the base menu
    // disappears here until this list is changed too.
    for (QAction* a : PopupMenu1->actions())
        if (!kept.contains(a->text())) a->setVisible(false);
    finishOpening();
    setCurrentList(0);
    refreshDue();
}

Currency TF_S_HH::returnedTotal() const { return footerSum(lines(0)); }
Currency TF_S_HH::issuedTotal() const { return footerSum(lines(1)); }

// Due is the absolute difference. With 120 back and 200 out, 80 is to be received; with 200 back
// and 120 out, the same 80 is to be refunded and the caption changes to 实退金额. Equal totals give 0
// under 实收金额.
void TF_S_HH::refreshDue()
{
    if (!AdvEdit_thze) return; // still being made
    const Currency back = returnedTotal(), out = issuedTotal();
    AdvEdit_thze->setText(back.toString(2));
    AdvEdit_hcze->setText(out.toString(2));
    const Currency due = out >= back ? out - back : back - out;
    const bool credit = creditSettlement();
    // a credit method keeps the caption as it was
    if (!credit) amountsRow()->Label_ss->setText(out < back ? QStringLiteral("实退金额：") : QStringLiteral("实收金额："));
    amounts().setDue(due);
    // A credit settlement starts with nothing paid; otherwise the full difference is filled in as
    // paid, 80 in the example above.
    amounts().setPaid(credit ? Currency() : due);
}

void TF_S_HH::nextSheetExtra()
{
    AdvEdit_ch->clear();
    AdvEdit_ch2->clear();
    refreshDue();
}

bool TF_S_HH::formChecks() { return sales::confirmNegativeArrears(*this); }

bool TF_S_HH::CheckXyed() { return sales::checkCredit(*this); }

void TF_S_HH::addLinks(tp::doc::DocHeader& h) const
{
    h.issueWarehouse = AdvComboBox_ck2->currentText();
    // Equal totals also set the flag; the amount due is then zero.
    h.refund = returnedTotal() >= issuedTotal();
}

int TF_S_HH::postDocument(TServerMethods1Client& server, QString& djid, const tp::OleVariant& lines, const tp::OleVariant& header)
{
    // the header first, then the returned lines (`lines`, the first list), then the issued lines
    return U_Public::Send(server, &TServerMethods1Client::Update_Xshh, djid, header, lines, this->lines(1).Data());
}

// A posted exchange prints from its number alone, without Load_PrintData; only the open sheet uses
// that record.
void TF_S_HH::printPosted(const QString& djid) { U_Print::Print_Xsck_Cx(djid, false); }

// The common header is filled first and then corrected for an exchange, so these assignments must
// stay after fillPrintHeader.
void TF_S_HH::Load_PrintData(U_Record::TPrintck& r) const
{
    tp::doc::fillPrintHeader(*this, r);
    r.djid.clear();
    // The form's main warehouse box is the return side, so the general warehouse name is replaced
    // by the issuing one and the return warehouse goes to ckmc_t.
    r.ckmc = r.ckmc_s = AdvComboBox_ck2->currentText();
    r.ckmc_t = AdvComboBox_ck->currentText();
    r.hh_tje = returnedTotal();
    r.hh_sje = issuedTotal();
    r.yfk = Currency();
    // 1 marks money going back to the customer: 200 back and 120 out gives 1, while equal totals
    // give 0.
    r.hhfkzt = issuedTotal() < returnedTotal() ? 1 : 0;
    r.fph.clear();
    // The printed balance includes this sheet: a shown balance of 300 with 50 of arrears here
    // prints as 350.
    r.khqk = tp::doc::balanceLine(DocumentConfig::Party::Customer, shownBalance() + const_cast<TF_S_HH*>(this)->amounts().arrears());
}

void TF_S_HH::printOpenDocument()
{
    if (lines(1).IsEmpty()) return; // an exchange prints with goods issued only
    U_Record::TPrintck r;
    Load_PrintData(r);
    U_Print::Print_Xshh(r, lines(0), lines(1), true);
}

QString TF_S_HH::serialQuery(const QString& text) const
{
    // taken back: a sold unit in any warehouse; issued: a unit in stock in the issue warehouse
    return currentList() == 0 ? sales::soldUnitQuery(text) : sales::inStockUnitQuery(text, AdvComboBox_ck2->currentText());
}

void TF_S_HH::preparePicker(TF_SelectSPck& picker)
{
    // Only the return list gets a specially prepared picker, which is given the customer's name;
    // for the issue list it stays as passed in.
    if (currentList() == 0) sales::prepareReturnPicker(picker, AdvEdit_khmc->text());
}

void TF_S_HH::keyPressEvent(QKeyEvent* event)
{
    // F8, F9 and F10 have no binding here
    if (event->modifiers() == Qt::NoModifier && (event->key() == Qt::Key_F8 || event->key() == Qt::Key_F9 || event->key() == Qt::Key_F10)) {
        // Ignoring the event lets Qt offer it to the parent widget, and returning at once keeps
        // the base class from acting on the key. Combinations with a modifier still go to the base
        // class.
        event->ignore();
        return;
    }
    TDocumentForm::keyPressEvent(event);
}
