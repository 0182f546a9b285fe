/*
 * Keeps the members' points: a docked form lists members and their points history, and a modal
 * dialog adds or takes points for one member. The form's change() hands the current row of CDS_hy
 * to a TF_Integral, which sends the signed difference to the server through m_road; once the
 * dialog is accepted, the form runs its member query again to show the new balance. The history
 * has its own data set, CDS_jf, and merges manual changes with points earned and spent on sales.
 * Neither list is queried by the form's constructor, and change() does nothing until CDS_hy holds
 * rows.
 */
#include "TF_member_hyjf.h"

#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/F_SeTtitle.h"
#include "client_shell/printing/GridExport.h"
#include "client_shell/U_Public_DateMenu.h"
#include "client_shell/U_Public_Lookups.h"
#include "client_shell/U_Public_Session.h"
#include "client_shell/widgets/WidgetHelpers.h"
#include "client_shell/widgets/MoneyEntry.h"
#include "protocol/StatementsMembers.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"
#include "server_access/ServerCall.h"
#include "server_access/U_Public_Net.h"
#include "server_access/pCCU.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using tp::ui::button;
using tp::ui::named;

namespace {

// Must stay the first entry of ComboBox_Type, because queryMembers() recognises it by index 0 and
// not by its text.
const QString kHyjfAllTypes = QStringLiteral("所有类型");

// Year first and zero-padded, so comparing two of these texts gives the same order as comparing
// the dates; historySql() depends on that.
QString hyjfDay(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

} // namespace

// ---------------------------------------------------------------------------------------------

TF_Integral::TF_Integral(Kind kind, QWidget* parent) : QDialog(parent), m_kind(kind)
{
    // One class serves both directions. The kind decides the object name, the captions, the preset
    // column, the sign of the change sent and whether the balance limits the input.
    const bool add = kind == Kind::Add;
    setObjectName(add ? QStringLiteral("F_Integral_Add") : QStringLiteral("F_Integral_Dec"));
    setWindowTitle(add ? QStringLiteral("会员积分增加") : QStringLiteral("会员积分减少"));
    setModal(true);
    m_road.refusalPrefix = U_Public::ServerPrefix;
    // save() does not close the dialog itself. It ends with Accepted only through this callback,
    // and change() refreshes the member list only on that result.
    m_road.afterPosting = [this](const QString&) { accept(); };
    auto* v = new QVBoxLayout(this);

    auto* member = named(new QGroupBox(QStringLiteral("会员信息"), this), "GroupBox1");
    auto* m = new QGridLayout(member);
    Label_ID = named(new QLabel(member), "Label_ID");
    Label_Name = named(new QLabel(member), "Label_Name");
    Label_Consume = named(new QLabel(member), "Label_Consume");
    Label_Points = named(new QLabel(member), "Label_Points");
    m->addWidget(tp::ui::caption(QStringLiteral("会员卡号："), member), 0, 0);
    m->addWidget(Label_ID, 0, 1);
    m->addWidget(tp::ui::caption(QStringLiteral("会员姓名："), member), 0, 2);
    m->addWidget(Label_Name, 0, 3);
    m->addWidget(tp::ui::caption(QStringLiteral("累计消费："), member), 1, 0);
    m->addWidget(Label_Consume, 1, 1);
    m->addWidget(tp::ui::caption(QStringLiteral("当前积分："), member), 1, 2);
    m->addWidget(Label_Points, 1, 3);
    v->addWidget(member);

    auto* points = named(new QGroupBox(QStringLiteral("积分信息"), this), "GroupBox2");
    auto* p = new QGridLayout(points);
    Label_Change = tp::ui::caption(add ? QStringLiteral("积分增加：") : QStringLiteral("积分减少："), points);
    AdvEdit1 = named(new QLineEdit(QStringLiteral("0"), points), "AdvEdit1");
    // Nine digits at most, so the number typed fits an int. The validator still lets the box be
    // emptied while typing; toInt() then gives 0, which refreshTotal() shows as no change and
    // save() does not send.
    AdvEdit1->setValidator(new QIntValidator(0, 999999999, AdvEdit1));
    tp::selectOnEntry(AdvEdit1);
    AdvEdit2 = named(new QLineEdit(points), "AdvEdit2");
    AdvEdit2->setReadOnly(true);
    AdvEdit2->setFocusPolicy(Qt::NoFocus); // the total only follows the points box
    AdvComboBox1 = named(new QComboBox(points), "AdvComboBox1");
    AdvComboBox1->setEditable(true);
    // The same 100 characters as the Integral_bz field that save() fills, so a typed remark fits
    // the field.
    AdvComboBox1->lineEdit()->setMaxLength(100);
    SpeedButton1 = button(points, "SpeedButton1", QStringLiteral("..."));
    SpeedButton1->setToolTip(QStringLiteral("编辑备注信息"));
    p->addWidget(Label_Change, 0, 0);
    p->addWidget(AdvEdit1, 0, 1);
    p->addWidget(tp::ui::caption(QStringLiteral("剩余积分："), points), 0, 2);
    p->addWidget(AdvEdit2, 0, 3);
    p->addWidget(tp::ui::caption(QStringLiteral("积分备注："), points), 1, 0);
    p->addWidget(AdvComboBox1, 1, 1, 1, 2);
    p->addWidget(SpeedButton1, 1, 3);
    v->addWidget(points);

    Panel_Presets = named(new QWidget(this), "Panel_Presets");
    auto* pv = new QVBoxLayout(Panel_Presets);
    Memo1 = named(new QPlainTextEdit(Panel_Presets), "Memo1");
    pv->addWidget(Memo1);
    auto* pb = new QHBoxLayout;
    Btn_PresetSave = button(Panel_Presets, "Btn_PresetSave", QStringLiteral("保存"));
    Btn_PresetExit = button(Panel_Presets, "Btn_PresetExit", QStringLiteral("退出"));
    pb->addWidget(Btn_PresetSave);
    pb->addWidget(Btn_PresetExit);
    pv->addLayout(pb);
    // The preset editor is part of the dialog's own layout and takes no room while hidden; the
    // \"...\" button opens it.
    Panel_Presets->hide();
    v->addWidget(Panel_Presets);

    auto* buttons = new QHBoxLayout;
    Btn_Save = button(this, "Btn_Save", QStringLiteral("保存(F5)"));
    Btn_Exit = button(this, "Btn_Exit", QStringLiteral("退出(Esc)"));
    buttons->addStretch();
    buttons->addWidget(Btn_Save);
    buttons->addWidget(Btn_Exit);
    v->addLayout(buttons);

    // Connected after the box got its initial \"0\", so the total stays blank until setMember()
    // supplies the balance and calls refreshTotal() itself.
    connect(AdvEdit1, &QLineEdit::textChanged, this, &TF_Integral::refreshTotal);
    connect(AdvEdit1, &QLineEdit::returnPressed, AdvComboBox1, [this] { AdvComboBox1->setFocus(); });
    // The editor is filled from the entries of the combo box, not from the database. Edits left
    // with the exit button are therefore gone the next time it opens, while saved ones are there,
    // since savePresets() updates the box as well.
    connect(SpeedButton1, &QPushButton::clicked, this, [this] {
        QStringList lines;
        for (int i = 0; i < AdvComboBox1->count(); ++i) lines << AdvComboBox1->itemText(i);
        Memo1->setPlainText(lines.join(u'\n'));
        Panel_Presets->show();
    });
    connect(Btn_PresetSave, &QPushButton::clicked, this, &TF_Integral::savePresets);
    connect(Btn_PresetExit, &QPushButton::clicked, Panel_Presets, &QWidget::hide);
    connect(Btn_Save, &QPushButton::clicked, this, &TF_Integral::save);
    connect(Btn_Exit, &QPushButton::clicked, this, &QDialog::reject);

    // the presets of this kind
    tp::ClientDataSet ds;
    // The column name is put straight into the SQL, which works because presetColumn() returns one
    // of two fixed names and nothing typed. If the query fails or finds no row, the box simply
    // starts without presets and a remark can still be typed.
    if (U_Public::Select_SQL(QStringLiteral("select %1 from Sys_Setup").arg(presetColumn()), ds) && !ds.IsEmpty()) {
        const QString text = ds.FieldByName(presetColumn()).AsString();
        if (!text.isEmpty()) AdvComboBox1->addItems(text.split(u'\n'));
        // The list is stored as one text with a preset per line. Text with CR LF line ends leaves
        // a CR on the pieces after the split at LF: \"a\\r\\nb\" gives \"a\\r\" and \"b\". It is
        // cut off here so that it does not get into the remark.
        for (int i = 0; i < AdvComboBox1->count(); ++i) {
            QString t = AdvComboBox1->itemText(i);
            if (t.endsWith(u'\r')) AdvComboBox1->setItemText(i, t.chopped(1));
        }
    }
    // Filling an empty combo box makes its first entry current. Without this reset the first
    // preset would be sent as the remark of a change for which the user chose none.
    AdvComboBox1->setCurrentIndex(-1);
    AdvComboBox1->setEditText(QString());
}

// Each kind has a preset list of its own in Sys_Setup. savePresets() picks its statement by the
// same test, so both places have to change together.
QString TF_Integral::presetColumn() const { return m_kind == Kind::Add ? QStringLiteral("jfbz_add") : QStringLiteral("jfbz_dec"); }

// Has to run before the user can save: it sets the member number that save() sends and the balance
// that a reduction is checked against. Setting m_filled also keeps showEvent() from replacing
// these values with the dialog's properties.
void TF_Integral::setMember(const QString& id, const QString& name, double consume, int points)
{
    m_filled = true;
    m_id = id;
    m_points = points;
    Label_ID->setText(id);
    Label_Name->setText(name);
    Label_Consume->setText(QString::number(consume, 'f', 2) + QStringLiteral("元"));
    Label_Points->setText(QString::number(points) + QStringLiteral("分"));
    refreshTotal();
}

// A second way to supply the member: an opener that does not call setMember() can set the
// properties M_ID, M_Name, M_Consume and M_Integral before showing the dialog. They are read once
// at most, because setMember() sets m_filled, and are ignored if M_ID is missing.
void TF_Integral::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_filled && property("M_ID").isValid())
        setMember(property("M_ID").toString(), property("M_Name").toString(), property("M_Consume").toDouble(), property("M_Integral").toInt());
    AdvEdit1->setFocus();
    // With the 0 selected, the first digit typed replaces it.
    AdvEdit1->selectAll();
}

// Only a preview for the user; save() sends the change and not this total. With 120 points and 50
// typed, adding shows 170 and reducing shows 70. A reduction above the balance shows a negative
// number here and is refused only on saving.
void TF_Integral::refreshTotal()
{
    const int typed = AdvEdit1->text().toInt();
    AdvEdit2->setText(QString::number(m_kind == Kind::Add ? m_points + typed : m_points - typed));
}

// F5 is taken here and not passed on. Other keys go to QDialog, whose own handling of Esc rejects
// the dialog and so makes the exit button's caption true.
void TF_Integral::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F5) {
        save();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Checks the input, packs the change into a one-row data set and posts it. Both early returns
// leave the dialog open with nothing sent.
void TF_Integral::save()
{
    const int typed = AdvEdit1->text().toInt();
    // Compared with the balance given to setMember(), not one read again now. With 50 points, 80
    // is refused, while 50 passes and leaves 0. Adding has no such limit.
    if (m_kind == Kind::Dec && typed > m_points) {
        tp::Msg::Box(QStringLiteral("会员积分小于要减少的积分，请重新输入！"), tp::Msg::CaptionInfo, QMessageBox::Ok, QMessageBox::Information);
        AdvEdit1->setFocus();
        return;
    }
    // Zero or an empty box changes nothing, so no history entry is requested for it and no message
    // appears.
    if (typed == 0) return;
    using FT = tp::FieldType;
    // The field names and types form the packet handed to Update_Hyjf_BD, so they must not be
    // renamed on this side alone.
    tp::ClientDataSet cds(QStringLiteral("CDS"));
    cds.addFieldDef(QStringLiteral("M_id"), FT::String, 50);
    cds.addFieldDef(QStringLiteral("M_Integral"), FT::Integer, 0);
    cds.addFieldDef(QStringLiteral("Integral_bz"), FT::String, 100);
    cds.addFieldDef(QStringLiteral("U_Name"), FT::String, 20);
    cds.addFieldDef(QStringLiteral("Client_Key"), FT::String, 64);
    cds.CreateDataSet();
    cds.Append();
    cds.FieldByName(QStringLiteral("M_id")).setAsString(m_id);
    // Carries the change and not the new balance: reducing by 30 sends -30. The server call is the
    // same for both kinds, so the sign is what tells them apart.
    cds.FieldByName(QStringLiteral("M_Integral")).setAsInteger(m_kind == Kind::Add ? typed : -typed);
    cds.FieldByName(QStringLiteral("Integral_bz")).setAsString(AdvComboBox1->currentText());
    cds.FieldByName(QStringLiteral("U_Name")).setAsString(U_Public::U_Name);
    // The key belongs to m_road, which also does the posting, so the row and the request have to
    // use the same m_road object.
    cds.FieldByName(QStringLiteral("Client_Key")).setAsString(m_road.key());
    cds.Post();
    // The callable holds cds by reference and reads its data only when it runs. It is valid only
    // until save() returns, and the row has to be posted to the data set before this point.
    m_road.post([&cds](TServerMethods1Client& server, QString&) {
        return U_Public::Send(server, &TServerMethods1Client::Update_Hyjf_BD, cds.Data());
    }, false);
}

// Brings the combo box up to date at once, then stores the whole text for the next time a dialog
// of this kind reads it. The old list is replaced, not added to.
void TF_Integral::savePresets()
{
    const QString text = Memo1->toPlainText();
    QStringList lines = text.split(u'\n');
    // A final line break makes split() return an empty last piece: \"a\\nb\\n\" gives \"a\", \"b\"
    // and \"\". Dropping it avoids a blank entry at the end of the list.
    if (text.endsWith(u'\n')) lines.removeLast();
    AdvComboBox1->clear();
    AdvComboBox1->addItems(lines);
    // As in the constructor, no preset may be left chosen just because the list was refilled.
    AdvComboBox1->setCurrentIndex(-1);
    U_Public::Exec_SQL(m_kind == Kind::Add ? tp::Statements::members::pointsAddPresets : tp::Statements::members::pointsDecPresets,
                       {text.trimmed()});
    Panel_Presets->hide();
}

// ---------------------------------------------------------------------------------------------

TF_member_hyjf::TF_member_hyjf(QWidget* parent) : TDockForm(parent)
{
    setObjectName(QStringLiteral("F_member_hyjf"));
    setWindowTitle(QStringLiteral("会员积分管理"));
    auto* v = new QVBoxLayout(this);
    PageControl1 = named(new QTabWidget(this), "PageControl1");
    v->addWidget(PageControl1);

    // members
    auto* page1 = named(new QWidget, "TabSheet1");
    auto* v1 = new QVBoxLayout(page1);
    auto* bar1 = new QHBoxLayout;
    Btn_Add = button(page1, "Btn_Add", QStringLiteral("积分增加"));
    Btn_Dec = button(page1, "Btn_Dec", QStringLiteral("积分减少"));
    Btn_Export1 = button(page1, "Btn_Export1", QStringLiteral("导出"));
    Btn_Export1->setToolTip(QStringLiteral("快捷键是：F6"));
    Btn_Print1 = button(page1, "Btn_Print1", QStringLiteral("打印"));
    Btn_Print1->setToolTip(QStringLiteral("快捷键是：F8"));
    Btn_Exit1 = button(page1, "Btn_Exit1", QStringLiteral("退出"));
    for (QPushButton* b : {Btn_Add, Btn_Dec, Btn_Export1, Btn_Print1, Btn_Exit1}) bar1->addWidget(b);
    bar1->addStretch();
    v1->addLayout(bar1);
    auto* crit1 = new QHBoxLayout;
    Edit1 = named(new QLineEdit(page1), "Edit1");
    Edit1->setToolTip(QStringLiteral("可以输入会员编号、姓名、姓名简码进行查询"));
    Btn_Query1 = button(page1, "Btn_Query1", QStringLiteral("查询"));
    ComboBox_Type = named(new QComboBox(page1), "ComboBox_Type");
    crit1->addWidget(new QLabel(QStringLiteral("会员编号或姓名："), page1));
    crit1->addWidget(Edit1);
    crit1->addWidget(Btn_Query1);
    crit1->addWidget(new QLabel(QStringLiteral("会员类型："), page1));
    crit1->addWidget(ComboBox_Type);
    crit1->addStretch();
    v1->addLayout(crit1);
    CDS_hy = new tp::ClientDataSet(QStringLiteral("CDS_hy"), this);
    DBGridEh1 = named(new DBGridEh(page1), "DBGridEh1");
    // The first two footers read as one: the fixed caption under the member number, then the count
    // under the name. The points column has no total, while the two money columns are summed.
    const GridColumn cols1[] = {
        {"M_ID", "会员编号", 0, FooterValueType::StaticText, "记录数："},
        {"M_Name", "会员姓名", 0, FooterValueType::Count},
        {"M_Type", "会员类型"},
        {"M_Integral", "会员积分"},
        {"M_Money", "卡内金额", 0, FooterValueType::Sum, {}, ColumnKind::Money},
        {"M_Consume", "累计消费", 0, FooterValueType::Sum, {}, ColumnKind::Money},
        {"M_Tel", "联系电话"},
        {"M_Credentials", "证件号码"},
        {"M_Address", "联系地址"},
        {"M_Bz", "备注"},
    };
    DBGridEh1->setColumns(QList<GridColumn>(std::begin(cols1), std::end(cols1)));
    DBGridEh1->setDataSet(CDS_hy);
    v1->addWidget(DBGridEh1);
    PopupMenu1 = new QMenu(this);
    // The menu repeats the buttons and goes through the same change() and exportMembers(), so
    // their checks hold whichever way the user takes.
    PopupMenu1->addAction(QStringLiteral("设置显示列"), this, [this] { U_Public::SeTtitle(DBGridEh1); });
    PopupMenu1->addAction(QStringLiteral("积分增加"), this, [this] { change(TF_Integral::Kind::Add); });
    PopupMenu1->addAction(QStringLiteral("积分减少"), this, [this] { change(TF_Integral::Kind::Dec); });
    PopupMenu1->addAction(QStringLiteral("导出"), this, [this] { exportMembers(false); });
    PopupMenu1->addAction(QStringLiteral("打印"), this, [this] { exportMembers(true); });
    DBGridEh1->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scrolling view the requested position is relative to the viewport, so it is mapped
    // from there; mapping from the grid itself would shift the menu by the size of the headers.
    connect(DBGridEh1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) { PopupMenu1->popup(DBGridEh1->viewport()->mapToGlobal(at)); });
    PageControl1->addTab(page1, QStringLiteral("积分管理"));

    // history
    auto* page2 = named(new QWidget, "TabSheet2");
    auto* v2 = new QVBoxLayout(page2);
    auto* bar2 = new QHBoxLayout;
    Btn_Export2 = button(page2, "Btn_Export2", QStringLiteral("导出"));
    Btn_Print2 = button(page2, "Btn_Print2", QStringLiteral("打印"));
    Btn_Exit2 = button(page2, "Btn_Exit2", QStringLiteral("退出"));
    for (QPushButton* b : {Btn_Export2, Btn_Print2, Btn_Exit2}) bar2->addWidget(b);
    bar2->addStretch();
    v2->addLayout(bar2);
    auto* crit2 = new QHBoxLayout;
    const QDate today = QDate::currentDate();
    // The period starts as the first of the current month up to today.
    DateTimePicker1 = named(new QDateEdit(QDate(today.year(), today.month(), 1), page2), "DateTimePicker1");
    DateTimePicker2 = named(new QDateEdit(today, page2), "DateTimePicker2");
    for (QDateEdit* d : {DateTimePicker1, DateTimePicker2}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    Btn_Dates = button(page2, "Btn_Dates", QStringLiteral("..."));
    Btn_Dates->setToolTip(QStringLiteral("更多查询"));
    Edit2 = named(new QLineEdit(page2), "Edit2");
    Edit2->setToolTip(QStringLiteral("可以输入会员编号、姓名、姓名简码进行查询"));
    Btn_Query2 = button(page2, "Btn_Query2", QStringLiteral("查询"));
    crit2->addWidget(new QLabel(QStringLiteral("查询日期："), page2));
    crit2->addWidget(DateTimePicker1);
    crit2->addWidget(new QLabel(QStringLiteral("至"), page2));
    crit2->addWidget(DateTimePicker2);
    crit2->addWidget(Btn_Dates);
    crit2->addWidget(new QLabel(QStringLiteral("会员编号或姓名："), page2));
    crit2->addWidget(Edit2);
    crit2->addWidget(Btn_Query2);
    crit2->addStretch();
    v2->addLayout(crit2);
    CDS_jf = new tp::ClientDataSet(QStringLiteral("CDS_jf"), this);
    DBGridEh2 = named(new DBGridEh(page2), "DBGridEh2");
    const GridColumn cols2[] = {
        {"M_ID", "会员编号", 0, FooterValueType::StaticText, "记录数："},
        {"M_Name", "会员姓名", 0, FooterValueType::Count},
        {"Date_Time", "日期"},
        {"Integral", "积分变动", 0, FooterValueType::Sum},
        {"U_name", "操作员"},
        {"Integral_bz", "备注"},
    };
    DBGridEh2->setColumns(QList<GridColumn>(std::begin(cols2), std::end(cols2)));
    DBGridEh2->setDataSet(CDS_jf);
    // Keeps member number and name in view while the other columns scroll sideways.
    DBGridEh2->setFrozenCols(2);
    v2->addWidget(DBGridEh2);
    auto* menu2 = new QMenu(this);
    menu2->addAction(QStringLiteral("设置显示列"), this, [this] { U_Public::SeTtitle(DBGridEh2); });
    menu2->addAction(QStringLiteral("导出"), this, [this] { U_Public::SaveExcel(DBGridEh2); });
    menu2->addAction(QStringLiteral("打印"), this, [this] { U_Public::PrintGrid(DBGridEh2, QStringLiteral("会员积分记录")); });
    DBGridEh2->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGridEh2, &QWidget::customContextMenuRequested, this, [this, menu2](const QPoint& at) { menu2->popup(DBGridEh2->viewport()->mapToGlobal(at)); });
    PageControl1->addTab(page2, QStringLiteral("会员积分查询"));
    PageControl1->setCurrentIndex(0);

    ComboBox_Type->addItem(kHyjfAllTypes);
    {
        // Load_Hylx fills a combo box, so the types are loaded into a temporary one and appended
        // from there. That keeps the entry for all types at index 0.
        QComboBox types;
        U_Public::Load_Hylx(&types);
        for (int i = 0; i < types.count(); ++i) ComboBox_Type->addItem(types.itemText(i));
    }
    ComboBox_Type->setCurrentIndex(0);

    connect(Btn_Add, &QPushButton::clicked, this, [this] { change(TF_Integral::Kind::Add); });
    connect(Btn_Dec, &QPushButton::clicked, this, [this] { change(TF_Integral::Kind::Dec); });
    connect(Btn_Export1, &QPushButton::clicked, this, [this] { exportMembers(false); });
    connect(Btn_Print1, &QPushButton::clicked, this, [this] { exportMembers(true); });
    connect(Btn_Export2, &QPushButton::clicked, this, [this] { U_Public::SaveExcel(DBGridEh2); });
    connect(Btn_Print2, &QPushButton::clicked, this, [this] { U_Public::PrintGrid(DBGridEh2, QStringLiteral("会员积分记录")); });
    for (QPushButton* b : {Btn_Exit1, Btn_Exit2}) connect(b, &QPushButton::clicked, this, &QWidget::close);
    connect(Edit1, &QLineEdit::returnPressed, this, &TF_member_hyjf::queryMembers);
    connect(Btn_Query1, &QPushButton::clicked, this, &TF_member_hyjf::queryMembers);
    // Connected only after the box is filled and set to index 0; earlier, those steps would
    // already have run the member query while the form was being built.
    connect(ComboBox_Type, &QComboBox::currentIndexChanged, this, &TF_member_hyjf::queryMembers);
    connect(Edit2, &QLineEdit::returnPressed, this, &TF_member_hyjf::queryHistory);
    connect(Btn_Query2, &QPushButton::clicked, this, &TF_member_hyjf::queryHistory);
    QMenu* dates = U_Public::QuickDateMenu(this, DateTimePicker1, DateTimePicker2, Btn_Query2);
    connect(Btn_Dates, &QPushButton::clicked, this, [this, dates] { dates->popup(Btn_Dates->mapToGlobal(QPoint(0, Btn_Dates->height()))); });

    // Both calls are given the whole form, so they come last, when the two grids exist and have
    // their columns.
    U_Public::SetDBGrid(this);
    U_Public::RestoreGridLayouts(this);
}

void TF_member_hyjf::SaveGridLayouts() { U_Public::SaveGridLayouts(this); }

// Buttons and menu entries for the member list all come here, so the right is checked in one
// place, for printing as well as for exporting.
void TF_member_hyjf::exportMembers(bool print)
{
    if (!U_Public::CheckRight(tp::Rights::Backup)) return;
    if (print) U_Public::PrintGrid(DBGridEh1, QStringLiteral("会员信息"));
    else U_Public::SaveExcel(DBGridEh1);
}

// Builds the query from the fixed condition M_State=0 plus the optional search text and type. It
// runs on Enter, on the query button, on a change of type, and from change() after points were
// altered, so the refreshed list keeps the filters currently set.
void TF_member_hyjf::queryMembers()
{
    QString sql = QStringLiteral("select M_ID, M_Name, M_NameShort, M_Type, M_Integral, M_Money, M_Consume, M_Tel, M_Credentials, M_Address, "
                                 "M_Bz from Member where M_State=0");
    const QString text = Edit1->text();
    if (!text.isEmpty()) {
        const QString like = U_Public::LikeStr(text) + U_Public::LikeEscape;
        // The brackets are needed: \"and\" binds tighter than \"or\", so without them a match on
        // name, short name or phone would bypass the M_State condition. All four places take the
        // same escaped pattern.
        sql += QStringLiteral(" and (M_ID like %1 or M_Name like %1 or M_NameShort like %1 or M_Tel like %1)").arg(like);
    }
    // Index 0 is the entry for all types and adds no condition.
    if (ComboBox_Type->currentIndex() > 0) sql += QStringLiteral(" and M_Type=") + U_Public::QuotedStr(ComboBox_Type->currentText());
    // A fixed order that does not depend on the points lets change() return to the same row after
    // a refresh.
    sql += QStringLiteral(" order by M_ID");
    tp::BusyCursor busy;
    if (U_Public::Select_SQL(sql, *CDS_hy) && !CDS_hy->IsEmpty()) CDS_hy->First();
}

// Joins three sources into one list with equal columns: the entries of M_Integral, the points
// earned in PJ_CK (jf) and the points spent there (xf_jf, negated). A PJ_CK row with jf 30 and
// xf_jf 100 gives two lines, 30 and -100, so the footer sum is the net change of -70. Members are
// not filtered by M_State here, unlike in queryMembers().
QString TF_member_hyjf::historySql(const QDate& from, const QDate& to, const QString& search)
{
    // the period as a range of the stored texts, so the date indexes serve it
    auto part = [&](const QString& idColumn) {
        // The end is the day after the last one, excluded. From the 1st to the 31st becomes from
        // the 1st up to but not including the 1st of the next month, so a stored text with a time
        // of day on the 31st still counts. Comparing with the 31st itself would lose it.
        QString s = QStringLiteral(" and a.Date_Time>=%1 and a.Date_Time<%2")
                        .arg(U_Public::QuotedStr(hyjfDay(from)), U_Public::QuotedStr(hyjfDay(to.addDays(1))));
        // Blanks alone count as no search. The column of the member number differs between the
        // sources, which is why it is passed in.
        if (!search.trimmed().isEmpty()) {
            const QString like = U_Public::LikeStr(search) + U_Public::LikeEscape;
            s += QStringLiteral(" and (%1 like %2 or b.M_Name like %2 or b.M_NameShort like %2)").arg(idColumn, like);
        }
        return s;
    };
    // \"where 1=1\" lets part() begin with \" and\" in each of the three selects. \"union all\"
    // keeps identical lines, which a plain union would merge and so falsify the sum. The final
    // order goes by column position, date first and then member number, so the select lists must
    // keep their column order.
    return QStringLiteral("select a.M_ID, b.M_Name, a.Date_Time, a.Integral, a.U_Name as U_name, a.Integral_bz "
                          "from M_Integral a join Member b on a.M_ID=b.M_ID where 1=1") +
           part(QStringLiteral("a.M_ID")) +
           QStringLiteral(" union all select a.C_id as M_ID, b.M_Name, a.Date_Time, a.jf as Integral, a.U_Name as U_name, "
                          "'销售积分' as Integral_bz from PJ_CK a join Member b on a.C_id=b.M_ID where a.jf<>0") +
           part(QStringLiteral("a.C_id")) +
           QStringLiteral(" union all select a.C_id as M_ID, b.M_Name, a.Date_Time, -a.xf_jf as Integral, a.U_Name as U_name, "
                          "'积分消费扣除' as Integral_bz from PJ_CK a join Member b on a.C_id=b.M_ID where a.xf_jf<>0") +
           part(QStringLiteral("a.C_id")) + QStringLiteral(" order by 3, 1");
}

void TF_member_hyjf::queryHistory()
{
    tp::BusyCursor busy;
    if (U_Public::Select_SQL(historySql(DateTimePicker1->date(), DateTimePicker2->date(), Edit2->text()), *CDS_jf) && !CDS_jf->IsEmpty())
        CDS_jf->First();
}

// Takes the member from the current row of the list, so there must be a query result with rows;
// otherwise nothing opens.
void TF_member_hyjf::change(TF_Integral::Kind kind)
{
    if (!CDS_hy->Active() || CDS_hy->IsEmpty()) return;
    // Remembered before the dialog, because the query afterwards reloads CDS_hy and puts it on the
    // first row.
    const int row = CDS_hy->RecNo();
    TF_Integral dlg(kind, this);
    dlg.setMember(CDS_hy->FieldByName(QStringLiteral("M_ID")).AsString(), CDS_hy->FieldByName(QStringLiteral("M_Name")).AsString(),
                  CDS_hy->FieldByName(QStringLiteral("M_Consume")).AsFloat(), CDS_hy->FieldByName(QStringLiteral("M_Integral")).AsInteger());
    // Leaving the dialog without saving keeps the list and its position as they are.
    if (dlg.exec() != QDialog::Accepted) return;
    queryMembers();
    // The place is restored by row number, counted from 1, not by member. If row 8 was current and
    // the new result has only 7 rows, the cursor stays where queryMembers() put it.
    if (CDS_hy->Active() && row > 0 && row <= CDS_hy->RecordCount()) CDS_hy->setRecNo(row);
}
