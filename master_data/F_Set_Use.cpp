/*
 * Manages the operators: a list with add, change, delete and authorize, and the dialog that edits
 * one operator with its password, access flags, warehouses and branch. The dialog loads the
 * warehouses and branches while it is constructed, so the list opens it under a wait cursor and
 * fills in the current operator afterwards. UsesID and Uses_name, left empty for a new operator,
 * decide whether Save adds or changes. After a dialog has stored something, the list is loaded
 * again and the cursor is put back on the operator concerned. If operators change their own
 * record, the running session takes over the new name and warehouses.
 */
#include "F_Set_Use.h"
#include "client_shell/widgets/PickerSupport.h"

#include "F_Chain.h"
#include "F_Set_Use_qx.h"
#include "MasterCommon.h"
#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/MainStatus.h"
#include "client_shell/U_Public_Session.h"
#include "protocol/Rights.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"
#include "server_access/ServerCall.h"
#include "server_access/U_Public_Net.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QStyle>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace U_Public;

namespace {

// Keeps the warehouse list's cells half its width, so that it always shows two columns.
class UseWareColumns : public QObject {
public:
    // The filter is a child of the list and is deleted with it, so its creator keeps no pointer
    // and m_list stays valid as long as the filter lives.
    explicit UseWareColumns(QListWidget* list) : QObject(list), m_list(list) {}
    // Recomputes the cell size at each resize of the viewport and returns false, so the viewport
    // still handles the event itself.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize && watched == m_list->viewport()) {
            const int row = m_list->fontMetrics().height() + 6;
            // the list keeps room for its scroll bar and frame when it wraps
            const int room = m_list->viewport()->width() - m_list->style()->pixelMetric(QStyle::PM_ScrollBarExtent) - 6;
            // With a viewport 320 wide and a scroll bar of 16, room is 320 - 16 - 6 = 298 and a
            // cell is 149 wide, so two fit in a row. The lower limit of 1 keeps the width positive
            // while the list is still very narrow.
            m_list->setGridSize(QSize(qMax(1, room / 2), row));
        }
        return false;
    }

private:
    QListWidget* m_list;
};

} // namespace

// Builds the form for a new operator and loads the warehouses and branches from the server. Change
// relies on both being there when the constructor returns, since it then ticks and selects entries
// in them.
TF_Set_UseAdd::TF_Set_UseAdd(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Set_UseAdd"));
    setWindowTitle(QStringLiteral("添加操作员"));
    setModal(true);
    auto* box = new QGroupBox(QStringLiteral("操作员信息"), this);
    auto edit = [box](const char* name, bool masked) {
        auto* e = new QLineEdit(box);
        e->setObjectName(QString::fromLatin1(name));
        if (masked) e->setEchoMode(QLineEdit::Password);
        return e;
    };
    AdvEdit1 = edit("AdvEdit1", false);
    AdvEdit2 = edit("AdvEdit2", true);
    AdvEdit3 = edit("AdvEdit3", true);
    auto check = [box](const char* name, const QString& text) {
        auto* c = new QCheckBox(text, box);
        c->setObjectName(QString::fromLatin1(name));
        return c;
    };
    CheckBox1 = check("CheckBox1", QStringLiteral("后台操作权限"));
    // The default for a new operator; Change replaces it with the stored flag.
    CheckBox1->setChecked(true);
    CheckBox2 = check("CheckBox2", QStringLiteral("前台操作权限"));
    CheckBox4 = check("CheckBox4", QStringLiteral("手机端操作权限"));
    CheckListBox1 = new QListWidget(box);
    CheckListBox1->setObjectName(QStringLiteral("CheckListBox1"));
    // two columns: each item half the list's width, left to right, then the next row
    CheckListBox1->setFlow(QListView::LeftToRight);
    CheckListBox1->setWrapping(true);
    CheckListBox1->setResizeMode(QListView::Adjust);
    // The filter goes on the viewport, not on the list, because the viewport is the area the items
    // are laid out in and the one the filter compares with.
    CheckListBox1->viewport()->installEventFilter(new UseWareColumns(CheckListBox1));
    // a click on a warehouse's name ticks it as a click on its box does (a press on the box is the
    // box's own and reaches no pressed signal; the box ticks itself)
    connect(CheckListBox1, &QListWidget::itemPressed, this, [this](QListWidgetItem* it) {
        // Remembers the item and its state at the press, so that the click can tell whether the
        // box has changed in between.
        m_pressed = it;
        m_pressedState = it->checkState();
    });
    connect(CheckListBox1, &QListWidget::itemClicked, this, [this](QListWidgetItem* it) {
        // Press and click on the name of an unticked warehouse: the state is the same at both, so
        // it is toggled to ticked. A click on the box either has no remembered press or finds the
        // state already changed, and is left alone; toggling again would undo it.
        const bool onName = it == m_pressed && it->checkState() == m_pressedState;
        // Cleared after each click so that an old press cannot be matched with a later click.
        m_pressed = nullptr;
        if (onName) it->setCheckState(it->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    });
    ComboBox1 = new QComboBox(box);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    SpeedButton1 = new QToolButton(box);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("+"));
    connect(SpeedButton1, &QToolButton::clicked, this, &TF_Set_UseAdd::AddBranch);
    BitBtn1 = Picker::button(this, "BitBtn1", QStringLiteral("保存(F5)"));
    BitBtn2 = Picker::button(this, "BitBtn2", QStringLiteral("退出(Esc)"));
    connect(BitBtn1, &QPushButton::clicked, this, &TF_Set_UseAdd::Save);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(AdvEdit1, &QLineEdit::returnPressed, this, [this] { AdvEdit2->setFocus(); });
    connect(AdvEdit2, &QLineEdit::returnPressed, this, [this] { AdvEdit3->setFocus(); });
    connect(AdvEdit3, &QLineEdit::returnPressed, this, [this] { ComboBox1->setFocus(); });
    ComboBox1->installEventFilter(this);

    auto* g = new QGridLayout(box);
    g->addWidget(new QLabel(QStringLiteral("操作员姓名："), box), 0, 0);
    g->addWidget(AdvEdit1, 0, 1, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("操作员密码："), box), 1, 0);
    g->addWidget(AdvEdit2, 1, 1, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("请确认密码："), box), 2, 0);
    g->addWidget(AdvEdit3, 2, 1, 1, 2);
    auto* flags = new QHBoxLayout;
    flags->addWidget(CheckBox1);
    flags->addWidget(CheckBox2);
    flags->addWidget(CheckBox4);
    g->addLayout(flags, 3, 0, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("选择该操作员可操作的仓库"), box), 4, 0, 1, 3);
    g->addWidget(CheckListBox1, 5, 0, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("所属分店："), box), 6, 0);
    g->addWidget(ComboBox1, 6, 1);
    g->addWidget(SpeedButton1, 6, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* v = new QVBoxLayout(this);
    v->addWidget(box);
    v->addLayout(buttons);
    resize(420, 460);

    tp::ClientDataSet ware, chain;
    if (Select_SQL(QStringLiteral("select W_Name from WareBasic order by id"), ware))
        for (const QString& w : md::ColumnTexts(ware, QStringLiteral("W_Name"))) {
            auto* it = new QListWidgetItem(w, CheckListBox1);
            // An item shows a box only once it has a check state, so the state is set explicitly
            // even though it is unticked.
            it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
            it->setCheckState(Qt::Unchecked);
        }
    // stopped branches too: an operator may still belong to one
    if (Select_SQL(QStringLiteral("select Chain_Name,Chain_ID from Chain order by Chain_ID"), chain)) {
        // The names in the combo box and Chain_ID_List run in parallel: the same index must mean
        // the same branch, because Save looks up the ID by the current index. Both come from the
        // same rows in the same order.
        ComboBox1->addItems(md::ColumnTexts(chain, QStringLiteral("Chain_Name")));
        Chain_ID_List = md::ColumnTexts(chain, QStringLiteral("Chain_ID"));
    }
    // Without branches the index is -1, which Save refuses.
    ComboBox1->setCurrentIndex(ComboBox1->count() > 0 ? 0 : -1);
}

// F5 saves from anywhere in the dialog. Enter saves when the branch box has the focus, as the last
// stop of the Enter order; other keys keep their usual dialog meaning, Esc included.
void TF_Set_UseAdd::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F5) {
        Save();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && focusWidget() == ComboBox1) {
        Save();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Returns the ticked names in list order. Save sends them to the server and may also put them into
// the session.
QStringList TF_Set_UseAdd::tickedWarehouses() const
{
    QStringList out;
    for (int i = 0; i < CheckListBox1->count(); ++i)
        if (CheckListBox1->item(i)->checkState() == Qt::Checked) out << CheckListBox1->item(i)->text();
    return out;
}

// Compares the whole text, case included. A name that is not in the list ticks nothing.
void TF_Set_UseAdd::tickWarehouse(const QString& name)
{
    for (int i = 0; i < CheckListBox1->count(); ++i)
        if (CheckListBox1->item(i)->text() == name) CheckListBox1->item(i)->setCheckState(Qt::Checked);
}

// The branch dialog has stored the branch by the time it is accepted. Name and ID are then
// appended together, which keeps the two parallel lists in step, and the new last entry is
// selected: with three branches before, it gets index 3 in both.
void TF_Set_UseAdd::AddBranch()
{
    TF_ChainAdd d(this);
    d.CheckBox3->hide();
    if (d.exec() != QDialog::Accepted) return;
    ComboBox1->addItem(d.AdvEdit2->text().trimmed());
    Chain_ID_List.append(d.AdvEdit1->text().trimmed());
    ComboBox1->setCurrentIndex(ComboBox1->count() - 1);
}

// Checks the entries one after the other and stops at the first that fails, then sends the
// operator and its warehouses in one call. The dialog is accepted only if that call succeeds.
void TF_Set_UseAdd::Save()
{
    const QString name = AdvEdit1->text().trimmed();
    // Returns nothing, which is what lets the checks below show the message, set the focus and
    // leave Save in a single return statement.
    auto refuse = [](const QString& message, QWidget* focus) {
        tp::Msg::Info(message);
        focus->setFocus();
    };
    if (name.isEmpty()) return refuse(QStringLiteral("操作员名称不能为空！"), AdvEdit1);
    // passwords as typed: the login sends them so
    if (AdvEdit2->text() != AdvEdit3->text()) return refuse(QStringLiteral("两次输入的密码不相同，请重新输入！"), AdvEdit2);
    const int branch = ComboBox1->currentIndex();
    // Covers an empty branch box (-1) as well as an index with no matching ID, so the lookup in
    // Chain_ID_List further down stays in range.
    if (branch < 0 || branch >= Chain_ID_List.size()) return refuse(QStringLiteral("请选择所属分店！"), ComboBox1);
    if (!CheckBox1->isChecked() && !CheckBox2->isChecked() && !CheckBox4->isChecked())
        return refuse(QStringLiteral("请选择操作权限！"), AdvEdit2);
    const QStringList wares = tickedWarehouses();
    if (wares.isEmpty()) return refuse(QStringLiteral("请选择可操作的仓库！"), CheckListBox1);

    // Change sets UsesID from the current row, while an addition leaves it empty. This one flag
    // decides the id, the old name, zt and how an empty password is taken.
    const bool editing = !UsesID.isEmpty();
    // a change with empty boxes keeps the stored password
    const QVariant pass = editing && AdvEdit2->text().isEmpty() ? QVariant() : QVariant(AdvEdit2->text());
    // For an addition id and Old_U_Name go out empty with zt 0; for a change they carry the stored
    // id and the name before editing with zt 1, so a rename still names the old record. The branch
    // goes as ID and as name, both from the same index.
    md::RecordPacket head;
    head.text(QStringLiteral("id"), 20, editing ? UsesID : QString())
        .text(QStringLiteral("U_Name"), 20, name)
        .text(QStringLiteral("U_Pass"), 100, pass)
        .boolean(QStringLiteral("U_Ht"), CheckBox1->isChecked())
        .boolean(QStringLiteral("U_Qt"), CheckBox2->isChecked())
        .boolean(QStringLiteral("U_Mobile"), CheckBox4->isChecked())
        .text(QStringLiteral("Old_U_Name"), 50, editing ? Uses_name : QString())
        .integer(QStringLiteral("zt"), editing ? 1 : 0)
        .text(QStringLiteral("Chain_ID"), 20, Chain_ID_List.at(branch))
        .text(QStringLiteral("Chain_name"), 100, ComboBox1->currentText());
    // One row per ticked warehouse, so two ticks give two rows. There is at least one, since an
    // empty selection was refused above.
    tp::DataPacket w;
    w.fields.append({QStringLiteral("W_Name"), tp::FieldType::String, 50});
    for (const QString& x : wares) w.appendRow({x});
    if (!ServerCall(U_Public::ServerPrefix, [&](TServerMethods1Client& s) {
            return U_Public::Send(s, &TServerMethods1Client::Update_User, head.data(), tp::OleVariant(w));
        }))
        return;
    // the operator edited itself: its session follows
    if (!Uses_name.isEmpty() && U_Name == Uses_name) {
        // The test above compares the session with the name before editing, so a rename is
        // recognized: an operator "a" who becomes "b" still matches as "a", and only then is
        // U_Name set to "b". The main window is told after that, so it shows the new name.
        Ware_Name = wares;
        U_Name = name;
        MainStatus::showOperator(U_Name);
    }
    accept();
}

// Binds the grid to its data set before anything is loaded and runs the first query at the end,
// when columns, buttons and layout are in place.
TF_Set_Use::TF_Set_Use(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Set_Use"));
    setWindowTitle(QStringLiteral("操作员设置"));
    setModal(true);
    CDS_User = new tp::ClientDataSet(QStringLiteral("CDS_User"), this);
    DBGridEh1 = new DBGridEh(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setTag(0);
    DBGridEh1->setDataSet(CDS_User);
    DBGridEh1->addColumn(QStringLiteral("U_Name"), QStringLiteral("操作员名称"), 140);
    DBGridEh1->addColumn(QStringLiteral("U_Ht"), QStringLiteral("后台权限"), 70);
    DBGridEh1->addColumn(QStringLiteral("U_Qt"), QStringLiteral("前台权限"), 70);
    DBGridEh1->addColumn(QStringLiteral("U_Mobile"), QStringLiteral("手机端权限"), 80);
    DBGridEh1->setFooter(QStringLiteral("U_Name"), FooterValueType::StaticText, QStringLiteral("记录数："));
    SetDBGrid(this);
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, &TF_Set_Use::Change);
    BitBtn1 = md::ListButton(this, "BitBtn1", QStringLiteral("添加"));
    BitBtn2 = md::ListButton(this, "BitBtn2", QStringLiteral("修改"));
    BitBtn3 = md::ListButton(this, "BitBtn3", QStringLiteral("删除"));
    BitBtn4 = md::ListButton(this, "BitBtn4", QStringLiteral("授权"));
    BitBtn5 = md::ListButton(this, "BitBtn5", QStringLiteral("退出"));
    connect(BitBtn1, &QPushButton::clicked, this, &TF_Set_Use::Add);
    connect(BitBtn2, &QPushButton::clicked, this, &TF_Set_Use::Change);
    connect(BitBtn3, &QPushButton::clicked, this, &TF_Set_Use::Delete);
    connect(BitBtn4, &QPushButton::clicked, this, &TF_Set_Use::Authorize);
    connect(BitBtn5, &QPushButton::clicked, this, &QDialog::reject);
    StatusBar1 = new QLabel(QStringLiteral("  F2-添加 F3-修改 F4-删除 F5-授权 Esc-退出"), this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    auto* bar = new QHBoxLayout;
    for (QPushButton* b : {BitBtn1, BitBtn2, BitBtn3, BitBtn4, BitBtn5}) bar->addWidget(b);
    bar->addStretch();
    auto* v = new QVBoxLayout(this);
    v->addLayout(bar);
    v->addWidget(DBGridEh1, 1);
    v->addWidget(StatusBar1);
    resize(460, 420);
    Query();
}

// F5 means authorize here but save in the operator dialog; the two do not clash, because that
// dialog is modal. Esc falls through to QDialog, which closes the list.
void TF_Set_Use::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_F2: Add(); return;
    case Qt::Key_F3: Change(); return;
    case Qt::Key_F4: Delete(); return;
    case Qt::Key_F5: Authorize(); return;
    default: QDialog::keyPressEvent(event);
    }
}

bool TF_Set_Use::hasRow() const { return md::HasRow(*CDS_User); }

// Replaces the whole list and goes to the first row, so callers that want to stay on an operator
// have to look it up again afterwards.
void TF_Set_Use::Query()
{
    tp::BusyCursor busy;
    // UserColumns has to supply id and Chain_Name besides the columns shown, because Change and
    // Authorize read them by name.
    if (Select_SQL(QStringLiteral("select ") + md::UserColumns() + QStringLiteral(" from Users order by id"), *CDS_User) && !CDS_User->IsEmpty())
        CDS_User->First();
}

void TF_Set_Use::Add()
{
    // Covers the construction of the dialog, which queries warehouses and branches; it is lifted
    // before exec so that the user does not work under a wait cursor.
    tp::BusyCursor busy;
    TF_Set_UseAdd d(this);
    busy.restore();
    if (d.exec() != QDialog::Accepted) return;
    // the new operator by its name, whatever order the server lists
    Query();
    if (CDS_User->Active()) CDS_User->Locate(QStringLiteral("U_Name"), d.AdvEdit1->text().trimmed());
}

// Opens the dialog with the values of the current row. Setting UsesID and Uses_name is what turns
// its Save into a change, so both must be set before exec.
void TF_Set_Use::Change()
{
    if (!hasRow()) return;
    tp::BusyCursor busy;
    TF_Set_UseAdd d(this);
    auto f = [this](const char* n) { return CDS_User->FieldByName(QString::fromLatin1(n)); };
    const QString name = f("U_Name").AsString();
    d.AdvEdit1->setText(name);
    // The administrator is recognized by name, here and in Delete, so that name must not be
    // edited.
    if (tp::Rights::isAdmin(name)) d.AdvEdit1->setEnabled(false);
    d.UsesID = f("id").AsString();
    d.Uses_name = name;
    // the password boxes stay empty: the stored password is a hash and is never read back
    d.CheckBox1->setChecked(f("U_Ht").AsBoolean());
    d.CheckBox2->setChecked(f("U_Qt").AsBoolean());
    d.CheckBox4->setChecked(f("U_Mobile").AsBoolean());
    d.setWindowTitle(QStringLiteral("修改操作员"));
    tp::ClientDataSet wares;
    // The assignments are stored by operator name, not by id. The name becomes part of the SQL
    // text and therefore goes through QuotedStr.
    if (Select_SQL(QStringLiteral("select w_name from U_Ware where U_Name=") + QuotedStr(name), wares))
        for (const QString& w : md::ColumnTexts(wares, QStringLiteral("w_name"))) d.tickWarehouse(w);
    md::SelectText(d.ComboBox1, f("Chain_Name").AsString());
    busy.restore();
    if (d.exec() != QDialog::Accepted) return;
    Query();
    // Looked up by id and not by name as in Add, since the name may just have been changed.
    if (CDS_User->Active()) CDS_User->Locate(QStringLiteral("id"), d.UsesID);
}

// The administrator is turned away before the question is asked. The row is removed from the list
// only after the server has deleted the operator, and no new query is needed.
void TF_Set_Use::Delete()
{
    if (!hasRow()) return;
    const QString name = CDS_User->FieldByName(QStringLiteral("U_Name")).AsString();
    if (tp::Rights::isAdmin(name)) {
        tp::Msg::Info(QStringLiteral("admin为系统管理员不能删除！"));
        return;
    }
    if (!tp::Msg::Question(QStringLiteral("是否要删除该操作员?"))) return;
    if (!ServerCall(&TServerMethods1Client::Delete_User, name)) return;
    CDS_User->Delete();
}

void TF_Set_Use::Authorize()
{
    if (!hasRow()) return;
    // Taken before the dialog runs, because Query replaces the rows and moves the cursor to the
    // first one. If Authorize returns false, the list stays as it is.
    const QString id = CDS_User->FieldByName(QStringLiteral("id")).AsString();
    if (!TF_Set_Use_qx::Authorize(*CDS_User, this)) return;
    Query();
    if (CDS_User->Active()) CDS_User->Locate(QStringLiteral("id"), id);
}
