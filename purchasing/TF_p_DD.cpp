/*
 * Fits the shared order form to buying from suppliers. One OrderSide record describes the entry
 * sheet, the order list and the supplier table behind it, and the overrides add posting, printing,
 * the picker and the step from order to receipt. Entered lines are turned into a packet of their
 * own by orderLines and posted through Save_cgdd. A listed order can be printed again, or passed
 * to shipInto, which loads it into a purchase receipt dialog.
 */
#include "TF_p_DD.h"

#include "TF_P_Purchase.h"

#include "client_shell/documents/DocumentPrint.h"
#include "client_shell/F_SelectSP.h"
#include "client_shell/U_Public_Setup.h"
#include "client_shell/U_Print.h"
#include "client_shell/U_Public_Session.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"
#include "server_access/U_Public_Net.h"
#include "server_access/pCCU.h"
#include "server_access/ServerCall.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace {

OrderSide makeSide()
{
    OrderSide s;
    // A reference, so the settings below land in the record that is returned; a copy would lose
    // them.
    DocumentConfig& c = s.entry;
    c.formName = QStringLiteral("F_p_DD");
    c.caption = QStringLiteral("采购订单");
    c.kind = tp::doc::DocKind::Purchase;
    c.party = DocumentConfig::Party::Supplier;
    c.rightsGroup = 2;
    c.lines = QStringLiteral("CDS_DD");
    c.header = QStringLiteral("CDS_DD_DJ");
    c.tempHeader = QStringLiteral("CDS_DD_Temp");
    c.warehouseLabel = QStringLiteral("仓库：");
    c.dateLabel = QStringLiteral("日期：");
    c.remarkLabel = QStringLiteral("备    注：");
    c.warehouseMissing = QStringLiteral("请选择仓库！");
    // An order has two amounts only, and the other two labels stay empty. Load_PrintData prints
    // the same two, as dhje and ydje.
    c.amountLabels = {QStringLiteral("订货金额："), QStringLiteral("预付订金："), QString(), QString()};
    c.closingQuestion = QStringLiteral("有商品正在订单中是否确认要退出?");
    c.priceRight = 0; // no rights item for the price or the date on this form
    c.dateRight = 0;
    c.saveRight = 0;
    c.repaymentDate = false;
    c.prepayment = false;
    c.import = false;
    c.lockWarehouse = false;
    // makePicker accordingly hands no warehouse to the picker.
    c.pickerNeedsWarehouse = false;
    c.handlerDialogTrimmed = false;
    c.temporarySave = false;
    c.documentDiscount = false;
    c.paidFollowsDue = false;
    c.settlementAlways = false;
    c.duplicateSerials = false;
    c.invoice = false;
    // Goes with serialQuery, which returns an empty string here: order lines are goods with a
    // quantity, not single units.
    c.serialLabel.clear();
    c.discountColumn = false;
    c.copyLineAmount = true;
    c.emptyGridAdds = false; // "修改商品" only with lines
    c.columns = {QStringLiteral("P_ID"), QStringLiteral("P_Name"), QStringLiteral("T_P_Unit"), QStringLiteral("dj"), QStringLiteral("sl"),
                 QStringLiteral("zje"),  QStringLiteral("bz"),     QStringLiteral("xg"),       QStringLiteral("sc")};
    c.postingPrefix = U_Public::ServerPrefix;
    c.settlementCreditBox.clear(); // an order's settlement methods carry no credit flag

    s.entryCaption = QStringLiteral("采购订单");
    s.deliveryFirst = true;
    // The number orders are kept under; it is separate from c.kind, which stays Purchase.
    s.kind = 22;
    s.queryRight = 15;
    s.modifyRight = 13;
    s.shipRights = {14, 1};
    s.textLabel = QStringLiteral("供货商名称或电话：");
    s.receivedCheck = QStringLiteral("显示已入库订单");
    s.shipCaption = QStringLiteral("订单入库");
    s.partyTable = QStringLiteral("ProvideBasic");
    // Key and name carry the table name because PJ_RK has columns called Provide_id and
    // Provide_Name too, and a bare name would be ambiguous in a join.
    s.partyKey = QStringLiteral("ProvideBasic.Provide_id");
    s.partyName = QStringLiteral("ProvideBasic.Provide_Name");
    s.partyShort = QStringLiteral("Provide_NameShort");
    s.partyTel = QStringLiteral("Provide_Tel");
    s.partyLinkman = QStringLiteral("Provide_Linkman");
    s.partyAddress = QStringLiteral("Provide_Address");
    s.partyMoney = QStringLiteral("Provide_Money");
    s.listColumns = {{"id", "单据号"},       {"Date_Time", "单据日期"}, {"Provide_Name", "供货商名称"}, {"W_Name", "收货仓库"},
                     {"Personnel_Name", "经办人"}, {"zsl", "商品总数"}, {"zje", "订货总额"},            {"yfje", "预付金额"},
                     {"SaveZT", "入库状态"}, {"Temp_DateTime", "制单日期"}, {"dj_bz", "备注"},          {"JhRQ", "交货日期"}};
    // The same seven fields, in the same order, as the first seven of c.columns; keep the two
    // lists in step.
    s.lineColumns = {{"P_ID", "商品编码"}, {"P_Name", "商品名称"}, {"T_P_Unit", "单位"}, {"dj", "单价"}, {"sl", "订货数量"},
                     {"zje", "总金额"},   {"bz", "备注"}};
    // Ends in a comma because shipRefused or a similar text completes the sentence.
    s.received = QStringLiteral("该订单已经入库，");
    s.shipRefused = QStringLiteral("不能再入库了！");
    s.chooserModify = QStringLiteral("该模式下不能修改订单！");
    return s;
}

const OrderSide& orderSide()
{
    // Built at the first call and kept until the program ends, so a reference to it stays valid
    // for each form that is given one.
    static const OrderSide s = makeSide();
    return s;
}

} // namespace

TF_p_DD::TF_p_DD(QWidget* parent) : TOrderForm(orderSide(), parent)
{
    AdvEdit_khmc->setToolTip(QStringLiteral("可以输入供货商编号、名称或名称简拼查询"));
    SpeedButton_kh->setToolTip(QStringLiteral("查找供货商"));
    // Left to this constructor so that virtual calls made while opening find the overrides of this
    // class.
    finishOpening();
}

void TF_p_DD::orderLines(tp::ClientDataSet& out) const { tp::doc::buildOrderLines(lines(), out); }

int TF_p_DD::postDocument(TServerMethods1Client& server, QString& djid, const tp::OleVariant&, const tp::OleVariant& header)
{
    // The lines handed in are ignored. The packet is rebuilt from the sheet in the order layout,
    // and being local it must last until Send returns.
    tp::ClientDataSet packet;
    orderLines(packet);
    return U_Public::Send(server, &TServerMethods1Client::Save_cgdd, djid, packet.Data(), header);
}

void TF_p_DD::Load_PrintData(U_Record::TPrintrk& r) const
{
    tp::doc::fillPrintHeader(*this, r);
    // amounts() is not const, hence the cast; the amounts are only read here.
    auto& a = const_cast<TF_p_DD&>(*this).amounts();
    r.djrq = U_Public::DateToStr(DateTimePicker_djrq->date());
    r.dhje = a.due();
    r.ydje = a.paid();
    r.ghsqk = Label_qk->text() + AdvEdit_qk->text();
}

void TF_p_DD::printPosted(const QString& djid)
{
    U_Record::TPrintrk r;
    Load_PrintData(r);
    // Set after Load_PrintData, so the number just posted stands whatever the boxes supplied.
    r.djid = djid;
    U_Print::Print_Cgdd_Cx(r, djid, false);
}

void TF_p_DD::printOpenDocument()
{
    U_Record::TPrintrk r;
    Load_PrintData(r);
    U_Print::Print_Cgdd(r, lines(), true);
}

TGoodsPicker* TF_p_DD::makePicker()
{
    auto* picker = new TF_SelectSP(this);
    picker->Tag = 2; // order mode: one row per goods with a quantity, no serial numbers
    picker->DW_ID = GhsID;
    picker->dw_name = AdvEdit_khmc->text();
    QString title = picker->windowTitle();
    if (!AdvEdit_khmc->text().isEmpty()) title += QStringLiteral("(供货商：") + AdvEdit_khmc->text() + u')';
    picker->setWindowTitle(title);
    return picker;
}

// Puts the delivery date back to today, so the date typed for one order is not carried over to the
// next.
void TF_p_DD::nextSheetExtra() { DateTimePicker_jhrq->setDate(QDate::currentDate()); }

void TF_p_DD::viewListedOrder()
{
    U_Record::TPrintrk r;
    // Takes the record, its number included, from the order list; the entry sheet plays no part.
    Query_cx->printRecord(r);
    U_Print::Print_Cgdd_Cx(r, r.djid, true);
}

bool TF_p_DD::shipInto(const QString& id)
{
    // Lives on the stack with this form as parent. It is destroyed on return, before the parent,
    // so Qt does not delete it a second time.
    TF_P_Purchase receipt(this);
    {
        // The inner block ends the busy cursor before exec(), so the operator does not work in the
        // receipt under a wait cursor.
        tp::BusyCursor busy;
        if (!receipt.loadOrder(id)) return false;
    }
    // True only when the receipt was closed with OK; a cancelled receipt and an order that fails
    // to load both give false.
    return receipt.exec() == QDialog::Accepted;
}
