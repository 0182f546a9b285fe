/*
 * Runs the stock loss and stock gain documents as one window class, told apart by a single flag.
 * The constructor turns the flag into a DocumentConfig for the shared TDocumentForm and keeps it
 * in m_loss, which later picks the server call, the print routine and the goods picker. Lines come
 * from a serial number search or from the picker, and addPickedLine completes the picked ones.
 */
#include "StockSheet.h"

#include "client_shell/F_SelectSP.h"
#include "client_shell/F_SelectSP1.h"
#include "client_shell/U_Print.h"
#include "client_shell/U_Public_Helpers.h"
#include "client_shell/U_Public_Session.h"
#include "server_access/ClientDataSet.h"
#include "server_access/U_Public_Net.h"
#include "server_access/pCCU.h"
#include "protocol/MovementKinds.h"
#include "server_access/ServerCall.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>

namespace {

DocumentConfig sheetConfig(bool loss)
{
    DocumentConfig c;
    c.formName = loss ? QStringLiteral("F_Bsd") : QStringLiteral("F_Byd");
    c.caption = loss ? QStringLiteral("商品报损") : QStringLiteral("商品报溢");
    c.kind = loss ? tp::doc::DocKind::Loss : tp::doc::DocKind::Gain;
    c.lines = loss ? QStringLiteral("CDS_BS") : QStringLiteral("CDS_By");
    c.header = loss ? QStringLiteral("CDS_Bs_DJ") : QStringLiteral("CDS_By_DJ");
    c.tempHeader = loss ? QStringLiteral("CDS_Bs_Temp") : QStringLiteral("CDS_By_Temp");
    c.warehouseLabel = loss ? QStringLiteral("报损仓库：") : QStringLiteral("报溢仓库：");
    c.warehouseMissing = loss ? QStringLiteral("请选择报损仓库！") : QStringLiteral("请选择报溢仓库！");
    // Copies the text set just above, so it has to stay after that assignment.
    c.pickerWarehouseMissing = c.warehouseMissing;
    c.closingQuestion = loss ? QStringLiteral("有商品正在进行报损是否确认要退出?") : QStringLiteral("有商品正在进行报溢是否确认要退出?");
    c.rightsGroup = 4;
    c.priceRight = 0; // the price is always editable
    c.dateRight = 18;
    c.repaymentDate = c.prepayment = c.import = false;
    c.party = DocumentConfig::Party::None;
    c.settlement = c.salesCommands = false;
    c.temporarySave = c.documentDiscount = c.invoice = c.customerPricing = false;
    c.discountColumn = c.priceButton = false;
    c.editSerial = true;
    if (!loss) c.serialLabel.clear();
    // Only the loss picker is opened on a warehouse: makePicker passes it the chosen name, while
    // the gain picker gets none.
    c.pickerNeedsWarehouse = loss;
    c.templateFile = loss ? QStringLiteral("bsd.tpr") : QStringLiteral("byd.tpr");
    const QString ch = QStringLiteral("ch"), ys = QStringLiteral("ys");
    // The two sheets differ only in the order of ch and ys: a loss puts ch first, a gain ys.
    c.columns = {QStringLiteral("P_ID"), QStringLiteral("P_Name"), QStringLiteral("T_P_Unit"), loss ? ch : ys, loss ? ys : ch,
                 QStringLiteral("dj"), QStringLiteral("sl"), QStringLiteral("zje"), QStringLiteral("bz"), QStringLiteral("xg"), QStringLiteral("sc")};
    return c;
}

} // namespace

// The base is built before m_loss exists, so sheetConfig is a free function fed from the
// parameter.
TStockSheet::TStockSheet(bool loss, QWidget* parent) : TDocumentForm(sheetConfig(loss), parent), m_loss(loss)
{
    AdvEdit_ch->setToolTip(QStringLiteral("可以快速使用串号输入"));
    // Called here and not from the base constructor, where m_loss would be unset and virtual calls
    // would not yet reach this class.
    finishOpening();
}

int TStockSheet::postDocument(TServerMethods1Client& server, QString& djid, const tp::OleVariant& lines, const tp::OleVariant& header)
{
    using namespace U_Public;
    return m_loss ? U_Public::Send(server, &TServerMethods1Client::Save_KcBs, djid, lines, header)
                  : U_Public::Send(server, &TServerMethods1Client::Save_KcBy, djid, lines, header);
}

// Works from the document number alone, whereas printOpenDocument takes the header and lines from
// the window.
void TStockSheet::printPosted(const QString& djid)
{
    if (m_loss) U_Print::Print_Kcbs_Cx(djid, false);
    else U_Print::Print_Kcby_Cx(djid, false);
}

U_Record::TPrint_Kcbs_by TStockSheet::printRecord() const
{
    U_Record::TPrint_Kcbs_by r;
    r.bz = AdvEdit_bz->text();
    r.ckmc = AdvComboBox_ck->currentText();
    r.ygmc = AdvComboBox_jbr->currentText();
    // The logged-in user, which may differ from the person picked in AdvComboBox_jbr.
    r.u_name = U_Public::U_Name;
    r.rq = DateTimePicker_djrq->date().toString(QStringLiteral("yyyy-MM-dd"));
    return r;
}

void TStockSheet::printOpenDocument()
{
    if (m_loss) U_Print::Print_Kcbs(printRecord(), lines(), true);
    else U_Print::Print_Kcby(printRecord(), lines(), true);
}

// Each row found stands for one unit, so sl and dzl are fixed at 1 and zje equals dj: a unit at 80
// gives a line total of 80. The typed text and the warehouse name become part of the SQL, hence
// LikeStr with LikeEscape and QuotedStr.
QString TStockSheet::serialQuery(const QString& text) const
{
    using namespace U_Public;
    // the unit's own movement price; among several units containing the text the oldest lot comes
    // first (the frame prefers an exact number over all of them)
    return QStringLiteral("select a.P_ID as p_id, b.P_Unit as T_P_Unit, b.P_Name as p_name, a.ch, a.ys, a.pz, a.dj, b.Kc_SP, "
                          "b.P_Gn as p_gn, 1 as sl, 1 as dzl, a.dj as zje, '' as bz from StockChange a join PartBasic b on "
                          "a.P_ID = b.P_ID ") +
           tp::inStockUnitsMatching(LikeStr(text) + LikeEscape, QuotedStr(AdvComboBox_ck->currentText()));
}

// Reads dj, the alias under which serialQuery returns the unit's own price.
double TStockSheet::serialPrice(const tp::ClientDataSet& row) { return row.FieldByName(QStringLiteral("dj")).AsFloat(); }

TGoodsPicker* TStockSheet::makePicker()
{
    if (m_loss) {
        // Parented to this window, so Qt deletes the picker with it at the latest.
        auto* p = new TF_SelectSP1(this);
        p->kcmc = AdvComboBox_ck->currentText();
        p->Tag = 1;
        p->setWindowTitle(QStringLiteral("选择商品 当前仓库(") + p->kcmc + u')');
        return p;
    }
    auto* p = new TF_SelectSP(this);
    p->DW_ID.clear();
    p->Tag = 1;
    p->hideSecondTab();
    return p;
}

void TStockSheet::addPickedLine(tp::ClientDataSet& chosen)
{
    // Has to run first: the edits below go to the current record of lines().
    Update_CDS(chosen);
    tp::ClientDataSet& l = lines();
    l.Edit();
    l.FieldByName(QStringLiteral("dzl")).setAsFloat(1);
    // The total is recomputed from the line's own figures: dj 12.5 and sl 4 give zje 50.
    l.FieldByName(QStringLiteral("zje")).setAsFloat(l.FieldByName(QStringLiteral("dj")).AsFloat() * l.FieldByName(QStringLiteral("sl")).AsFloat());
    if (m_loss) l.FieldByName(QStringLiteral("bz")).setAsString(l.FieldByName(QStringLiteral("bz")).AsString().trimmed());
    // Ends the edit before applySerialRule gets the same dataset, which happens for a gain only.
    l.Post();
    // a new unit typed with its serial number is one unit
    if (!m_loss) tp::doc::applySerialRule(l);
}
