/*
 * Puts the supplier list on top of the shared list base: a setup record gives the base its query,
 * search columns, type tree fields and wording, and the constructor adds the grid columns and the
 * commands. Adding and changing run through one routine that opens the supplier dialog with a copy
 * of the list's type tree and then hands the dialog to showStored. Deleting and moving between
 * types are overrides that turn a code or a list of codes into one server call and return its
 * result code.
 */
#include "F_Set_Provide.h"

#include "F_Set_ProvideAdd.h"
#include "MoneyEdit.h"

#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/printing/GridExport.h"
#include "client_shell/widgets/PickerSupport.h"
#include "server_access/ClientDataSet.h"
#include "server_access/ServerCall.h"
#include "server_access/U_Public_Net.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace {

// The query ends in a where clause that is already complete, so a condition such as " and
// Provide_Stop=0" can be appended as it stands. The left join keeps suppliers whose type has no
// row in Provide_Type; their NoteName is then null.
TMasterList::Setup providerSetup()
{
    TMasterList::Setup s;
    s.form = QStringLiteral("F_Set_Provide");
    s.caption = QStringLiteral("供货商设置");
    s.dataSet = QStringLiteral("CDS_Ghs");
    s.kind = CategoryTreeEditor::Kind::Supplier;
    s.baseQuery = QStringLiteral(
        "select Provide_id,Provide_Name,Provide_NameShort,Provide_Linkman,Provide_Tel,Provide_Address,Provide_Money,Provide_BZ,"
        "Provide_Stop,Provide_Qcje,mr,p_type,NoteName from ProvideBasic left join Provide_Type on "
        "ProvideBasic.p_Type=Provide_Type.Child_Num where Provide_id<>''");
    s.searchColumns = {QStringLiteral("Provide_id"), QStringLiteral("Provide_Name"), QStringLiteral("Provide_NameShort"),
                       QStringLiteral("Provide_Tel")};
    s.searchLabel = QStringLiteral("供货商编号或名称：");
    s.disabledCaption = QStringLiteral("显示禁用供货商");
    s.disabledCondition = QStringLiteral(" and Provide_Stop=0");
    s.typeColumn = QStringLiteral("P_Type");
    s.codeField = QStringLiteral("Provide_id");
    s.typeCodeField = QStringLiteral("p_type");
    s.typeCaptionField = QStringLiteral("NoteName");
    s.itemWord = QStringLiteral("供货商");
    s.status = QStringLiteral("  F2-添加 F3-修改 F4-删除 F5-导出 F6-打印 Esc-退出");
    return s;
}

} // namespace

TF_Set_Provide::TF_Set_Provide(QWidget* parent) : TMasterList(providerSetup(), parent)
{
    const struct {
        const char* field;
        const char* title;
        int width;
    } cols[] = {{"Provide_id", "供货商编号", 90},   {"Provide_Name", "供货商名称", 180}, {"NoteName", "供货商类型", 100},
                {"Provide_Linkman", "联系人", 80}, {"Provide_Tel", "联系电话", 110},    {"Provide_Address", "联系地址", 180},
                {"mr", "默认供货商", 70},          {"Provide_Stop", "是否禁用", 60},     {"Provide_BZ", "备注", 150}};
    // Field names are plain ASCII, but the titles are Chinese narrow literals and must be decoded
    // as UTF-8 or they show as garbage.
    for (const auto& c : cols) DBGridEh1->addColumn(QString::fromLatin1(c.field), QString::fromUtf8(c.title), c.width);
    DBGridEh1->setFooter(QStringLiteral("Provide_id"), FooterValueType::StaticText, QStringLiteral("记录数："));
    DBGridEh1->setFooter(QStringLiteral("Provide_Name"), FooterValueType::Count);

    // Takes the button member by reference, so one call creates the button, stores it and ties the
    // same action to the click and to the key. NoFocus keeps a click from taking the keyboard
    // focus away from the grid or the search box.
    auto command = [this](QPushButton*& b, const char* name, const char* text, int key, std::function<void()> action) {
        b = Picker::button(this, name, QString::fromUtf8(text));
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QPushButton::clicked, this, action);
        toolBar()->addWidget(b);
        bindKey(key, action);
    };
    command(Button_New, "Button_New", "添加", Qt::Key_F2, [this] { AddSupplier(); });
    command(Button_Change, "Button_Change", "修改", Qt::Key_F3, [this] { ChangeSupplier(); });
    command(Button_Del, "Button_Del", "删除", Qt::Key_F4, [this] { DeleteMarked(); });
    command(Button_Export, "Button_Export", "导出", Qt::Key_F5, [this] { U_Public::SaveExcel(DBGridEh1); });
    command(Button_Print, "Button_Print", "打印", Qt::Key_F6, [this] { U_Public::PrintGrid(DBGridEh1, windowTitle()); });
    command(Button_Exit, "Button_Exit", "退出", Qt::Key_Escape, [this] { close(); });
    toolBar()->addStretch(1);
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, [this] { ChangeSupplier(); });
    finishSetup();
}

// The names must be among the columns of the base query. Provide_NameShort is not passed, because
// the dialog works it out again from the name when it builds its packet.
void TF_Set_Provide::fillDialog(TF_Set_ProvideAdd& dlg) const
{
    dlg.fillForChange(*dataSet(), {"Provide_id", "Provide_Name", "Provide_Linkman", "Provide_Tel", "Provide_Address", "Provide_BZ",
                                   "p_type", "Provide_Qcje", "Provide_Stop"});
}

// A change needs a current row and ends quietly without one, which also covers a double click on
// an empty grid. The type tree is copied before the row is filled in, and showStored is called
// whatever exec returned.
void TF_Set_Provide::runDialog(bool change)
{
    if (change && (!dataSet()->Active() || dataSet()->IsEmpty())) return;
    TF_Set_ProvideAdd dlg(this);
    U_Public::CopyTreeView(RzTreeView1, dlg.typeTree());
    if (change) fillDialog(dlg);
    dlg.exec();
    showStored(dlg);
}

void TF_Set_Provide::AddSupplier() { runDialog(false); }
void TF_Set_Provide::ChangeSupplier() { runDialog(true); }

int TF_Set_Provide::deleteOne(TServerMethods1Client& s, const QString& code)
{
    return U_Public::Send(s, &TServerMethods1Client::Delete_Ghsxx, code);
}

// Sends the codes as one packet keyed by Provide_id, so several suppliers take one call instead of
// one call per code.
int TF_Set_Provide::deleteMany(TServerMethods1Client& s, const QStringList& codes)
{
    return U_Public::Send(s, &TServerMethods1Client::Delete_Ghsxx_Pl, codeListPacket(QStringLiteral("Provide_id"), codes));
}

int TF_Set_Provide::moveToType(TServerMethods1Client& s, const QString& typeCode, const QStringList& codes)
{
    return U_Public::Send(s, &TServerMethods1Client::Update_Ghsxx_lb, typeCode,
                             codeListPacket(QStringLiteral("Provide_id"), codes));
}
