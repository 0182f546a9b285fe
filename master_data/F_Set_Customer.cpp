/*
 * Gives the shared TMasterList its customer content: a Setup record describes the query and its
 * fields, and the constructor adds columns, commands and a context menu before finishSetup() ends
 * the construction. Adding and changing share runDialog(), which opens TF_Set_CustomerAdd, loads
 * the current row into it for a change, and hands it to showStored() once it has closed. The
 * protected overrides serve the base class: one supplies an extra query condition, the others send
 * deletions and type changes to the server and return what Send() reports.
 */
#include "F_Set_Customer.h"

#include "F_InputCustomer.h"
#include "F_Set_CustomerAdd.h"
#include "MoneyEdit.h"

#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/widgets/DecimalEdit.h"
#include "client_shell/F_SeTtitle.h"
#include "client_shell/printing/GridExport.h"
#include "client_shell/widgets/PickerSupport.h"
#include "client_shell/U_Public_Session.h"
#include "server_access/ClientDataSet.h"
#include "server_access/ServerCall.h"
#include "server_access/U_Public_Net.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>

namespace {

// The field names given here must match columns that baseQuery selects; NoteName, the type's
// caption, comes from the joined Customer_Type and not from the customer row.
TMasterList::Setup customerSetup()
{
    TMasterList::Setup s;
    s.form = QStringLiteral("F_Set_Customer");
    s.caption = QStringLiteral("客户信息");
    s.dataSet = QStringLiteral("CDS_Kh");
    s.kind = CategoryTreeEditor::Kind::Customer;
    // The left join keeps customers whose type has no match in Customer_Type; their NoteName is
    // null. The case turns the stored price level into its caption: mrsj 2 becomes 批发价格2, and a
    // value outside 0 to 4 gives a null mrsjbz. The text ends in a where clause, so fragments that
    // begin with " and " can follow it.
    s.baseQuery = QStringLiteral(
        "select NoteName,C_ID,C_Name,C_NameShort,C_Type,C_Linkman,C_Tel,C_Address,C_ZT,C_Stop,C_Money, C_Birthday,C_BZ,"
        "Customer_Qcje,xszk,C_Personnel_Name,mr,mrsj,C_Xyed,  case mrsj when 0 then '零售价' when 1 then '批发价格1' when 2 "
        "then '批发价格2' when 3 then '批发价格3' when 4 then '最近售价' end as mrsjbz from CustomerBasic left join "
        "Customer_Type on CustomerBasic.C_Type=Customer_Type.Child_Num where c_id<>''");
    s.searchColumns = {QStringLiteral("C_ID"), QStringLiteral("C_Name"), QStringLiteral("C_NameShort"), QStringLiteral("C_Tel")};
    s.searchLabel = QStringLiteral("客户编号或名称：");
    s.disabledCaption = QStringLiteral("显示禁用客户");
    s.disabledCondition = QStringLiteral(" and C_Stop=0");
    s.typeColumn = QStringLiteral("C_Type");
    s.codeField = QStringLiteral("C_ID");
    s.typeCodeField = QStringLiteral("C_Type");
    s.typeCaptionField = QStringLiteral("NoteName");
    s.itemWord = QStringLiteral("客户");
    s.status = QStringLiteral("  F2-添加 F3-修改 F4-删除 F5-导出 F6-打印 Esc-退出");
    return s;
}

} // namespace

TF_Set_Customer::TF_Set_Customer(QWidget* parent) : TMasterList(customerSetup(), parent)
{
    const struct {
        const char* field;
        const char* title;
        int width;
    } cols[] = {{"C_ID", "客户编号", 90},       {"C_Name", "客户名称", 160},        {"NoteName", "客户类型", 90},
                {"C_Linkman", "联系人", 70},    {"xszk", "销售折扣", 70},           {"C_Tel", "联系电话", 100},
                {"C_Personnel_Name", "业务员", 70}, {"C_Address", "联系地址", 160}, {"C_Xyed", "信用额度", 80},
                {"mrsjbz", "默认售价", 80},     {"mr", "默认客户", 60},             {"C_Stop", "是否禁用", 60},
                {"C_BZ", "备注", 120}};
    for (const auto& c : cols) DBGridEh1->addColumn(QString::fromLatin1(c.field), QString::fromUtf8(c.title), c.width);
    DBGridEh1->setColumnKind(QStringLiteral("C_Xyed"), ColumnKind::Money);
    DBGridEh1->setFooter(QStringLiteral("C_ID"), FooterValueType::StaticText, QStringLiteral("记录数："));
    DBGridEh1->setFooter(QStringLiteral("C_Name"), FooterValueType::Count);

    // Creates one command: the button is stored in the member passed by reference, and the same
    // action serves the click and the key, so the two cannot drift apart. A key of 0 means no
    // shortcut, as for the import. Without a focus policy of NoFocus a click would take the
    // keyboard focus away from the grid.
    auto command = [this](QPushButton*& b, const char* name, const char* text, int key, std::function<void()> action) {
        b = Picker::button(this, name, QString::fromUtf8(text));
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QPushButton::clicked, this, action);
        toolBar()->addWidget(b);
        if (key) bindKey(key, action);
    };
    command(Button_New, "Button_New", "添加", Qt::Key_F2, [this] { AddCustomer(); });
    command(Button_Change, "Button_Change", "修改", Qt::Key_F3, [this] { ChangeCustomer(); });
    command(Button_Del, "Button_Del", "删除", Qt::Key_F4, [this] { DeleteMarked(); });
    command(Button_Export, "Button_Export", "导出", Qt::Key_F5, [this] { U_Public::SaveExcel(DBGridEh1); });
    command(Button_Print, "Button_Print", "打印", Qt::Key_F6, [this] { U_Public::PrintGrid(DBGridEh1, windowTitle()); });
    command(Button_Import, "Button_Import", "导入", 0, [this] { ImportCustomers(); });
    command(Button_Exit, "Button_Exit", "退出", Qt::Key_Escape, [this] { close(); });
    toolBar()->addStretch(1);
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, [this] { ChangeCustomer(); });

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addAction(QStringLiteral("添加客户"), this, &TF_Set_Customer::AddCustomer);
    PopupMenu1->addAction(QStringLiteral("修改客户"), this, &TF_Set_Customer::ChangeCustomer);
    PopupMenu1->addAction(QStringLiteral("删除客户"), this, &TMasterList::DeleteMarked);
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(QStringLiteral("导    出"), this, [this] { U_Public::SaveExcel(DBGridEh1); });
    PopupMenu1->addAction(QStringLiteral("打    印"), this, [this] { U_Public::PrintGrid(DBGridEh1, windowTitle()); });
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(QStringLiteral("设置显示列"), this, [this] { U_Public::SeTtitle(DBGridEh1); });
    // For a scroll area such as the grid the requested position is in viewport coordinates, so it
    // is mapped through viewport(); mapping through the grid itself would shift the menu by the
    // header and frame.
    DBGridEh1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGridEh1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu1->popup(DBGridEh1->viewport()->mapToGlobal(pos)); });
    // Comes last, when the columns, buttons and keys exist.
    finishSetup();
}

// Returns a fragment for the end of the where clause, hence the leading " and ". Both the option
// and a default handler are needed; otherwise the result is empty and the list is not narrowed.
// The name passes through QuotedStr because it becomes part of the SQL text.
QString TF_Set_Customer::lastConditions() const
{
    // the operator sees only the customers of the default handler, when there is one
    if (U_Public::Setup_Mrkh && !U_Public::Ht_Myyg.isEmpty())
        return QStringLiteral(" and C_Personnel_Name=") + U_Public::QuotedStr(U_Public::Ht_Myyg);
    return {};
}

// The shared boxes are filled by fillForChange from the named fields; the boxes that only
// customers have are set one by one after it. The dataset must be on a row, which runDialog()
// checks beforehand.
void TF_Set_Customer::fillDialog(TF_Set_CustomerAdd& dlg) const
{
    const tp::ClientDataSet& d = *dataSet();
    dlg.fillForChange(d, {"C_ID", "C_Name", "C_Linkman", "C_Tel", "C_Address", "C_BZ", "C_Type", "Customer_Qcje", "C_Stop"});
    dlg.AdvEdit8->setValue(d.FieldByName(QStringLiteral("xszk")).AsFloat());
    dlg.selectPersonnel(d.FieldByName(QStringLiteral("C_Personnel_Name")).AsString());
    // The stored level is used directly as the index in the price level box. A value outside the
    // list, such as 7 with five entries, falls back to 0, the retail price.
    const int level = d.FieldByName(QStringLiteral("mrsj")).AsInteger();
    dlg.AdvComboBox2->setCurrentIndex(level >= 0 && level < dlg.AdvComboBox2->count() ? level : 0);
    // Two fixed decimals, so a limit of 1500 appears as 1500.00.
    dlg.AdvEdit9->setText(QString::number(d.FieldByName(QStringLiteral("C_Xyed")).AsFloat(), 'f', 2));
}

// A change needs an open dataset with a row and otherwise does nothing; adding works on an empty
// list too. The type tree is copied before the row's C_Type is filled in. The result of exec() is
// not tested: showStored() gets the dialog however it was closed.
void TF_Set_Customer::runDialog(bool change)
{
    if (change && (!dataSet()->Active() || dataSet()->IsEmpty())) return;
    TF_Set_CustomerAdd dlg(this);
    U_Public::CopyTreeView(RzTreeView1, dlg.typeTree());
    if (change) fillDialog(dlg);
    dlg.exec();
    showStored(dlg);
}

void TF_Set_Customer::AddCustomer() { runDialog(false); }
void TF_Set_Customer::ChangeCustomer() { runDialog(true); }

void TF_Set_Customer::ImportCustomers()
{
    // the list is not queried again: the operator asks for the new rows
    TF_InputCustomer d(this);
    d.exec();
}

int TF_Set_Customer::deleteOne(TServerMethods1Client& s, const QString& code)
{
    return U_Public::Send(s, &TServerMethods1Client::Delete_KHxx, code);
}

// All the codes travel in one packet, so a multiple deletion is a single server call.
int TF_Set_Customer::deleteMany(TServerMethods1Client& s, const QStringList& codes)
{
    return U_Public::Send(s, &TServerMethods1Client::Delete_Khxx_Pl, codeListPacket(QStringLiteral("c_id"), codes));
}

// The target type goes as its own argument beside the packet, since one call moves all the given
// customers to the same type.
int TF_Set_Customer::moveToType(TServerMethods1Client& s, const QString& typeCode, const QStringList& codes)
{
    return U_Public::Send(s, &TServerMethods1Client::Update_Khxx_lb, typeCode, codeListPacket(QStringLiteral("C_ID"), codes));
}
