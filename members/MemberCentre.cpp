/*
 * Runs the member list and, on further pages, the records and settings around it. Query turns the
 * filter boxes into one select that fills CDS_Hy, which the grid shows and the commands read. A
 * typical command checks the user's right, takes the member from the current row or the selection,
 * runs a dialog or server call, then calls Query again and returns to the member with locate.
 * Since Query refills CDS_Hy, the member's id has to be copied out first. Pages 2 and 4 come from
 * FormRegistry and may be missing, which leaves their pointers null.
 */
#include "MemberCentre.h"

#include "Cards.h"
#include "MemberRecord.h"
#include "MemberTypes.h"
#include "StoredValue.h"
#include "TopUp.h"

#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/F_SeTtitle.h"
#include "client_shell/FormNames.h"
#include "client_shell/FormRegistry.h"
#include "client_shell/printing/GridExport.h"
#include "client_shell/IC4442.h"
#include "client_shell/queries/QueryForm.h"
#include "client_shell/U_Public_Lookups.h"
#include "client_shell/U_Public_Session.h"
#include "client_shell/U_Public_Setup.h"
#include "client_shell/widgets/WidgetHelpers.h"
#include "protocol/Currency.h"
#include "server_access/MsgService.h"
#include "server_access/ServerCall.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

using tp::ui::named;

namespace {

// The list's columns; the consumption password is never among them.
const QString kMcColumns = QStringLiteral(
    "M_ID, M_Name, M_Type, M_Integral, M_Money, M_Consume, M_State, Add_RQ, M_Sex, M_Birthday, End_Data, M_Tel, M_Credentials,"
    " M_Address, M_Bz");

// Chooses the key hints for the status bar: F12 is listed when ICzt in section IC is true, and an
// absent entry counts as false. The constructor calls it once, so a changed setting shows up in a
// member centre built afterwards. It affects the text alone; keyPressEvent does not consult it.
QString mcStatus()
{
    const bool cards = U_Public::Sys_SetupIni().ReadBool(QStringLiteral("IC"), QStringLiteral("ICzt"), false);
    return cards ? QStringLiteral("  F2-添加会员 F3-修改会员 F4-删除会员 F5-会员交费 F6-导出会员 F7-导入会员 F8-打印  F12-读IC卡 Esc-退出")
                 : QStringLiteral("  F2-添加会员 F3-修改会员 F4-删除会员 F5-会员交费 F6-导出会员 F7-导入会员 F8-打印 Esc-退出");
}

} // namespace

// The order of steps matters: PageControl1 must exist before hostRegistered, which may disable one
// of its tabs, and the pages with their grids before the calls that set up the grids and restore
// their layouts. There is no call to Query, so the member commands wait on currentMember until the
// user searches or changes a filter.
TF_Member::TF_Member(QWidget* parent) : TDockForm(parent)
{
    setObjectName(QStringLiteral("F_Member"));
    setWindowTitle(QStringLiteral("会员信息"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);

    // the commands: toolbar, keys and pop-up menu
    auto* bar = named(new QToolBar(this), "ToolBar1");
    PopupMenu1 = new QMenu(this);
    // Makes one command: the action is stored in its member, wired to slot and put in the pop-up
    // menu, and on the toolbar too when onBar is true. The card, points and column commands pass
    // false and so get no toolbar button.
    auto command = [&](QAction*& a, const char* name, const QString& text, bool onBar, auto slot) {
        a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, slot);
        if (onBar) bar->addAction(a);
        PopupMenu1->addAction(a);
    };
    command(N_Add, "N_Add", QStringLiteral("添加会员"), true, &TF_Member::addMember);
    command(N_Change, "N_Change", QStringLiteral("修改会员"), true, &TF_Member::changeMember);
    command(N_Delete, "N_Delete", QStringLiteral("删除会员"), true, &TF_Member::deleteMembers);
    command(N_TopUp, "N_TopUp", QStringLiteral("会员交费"), true, &TF_Member::topUp);
    command(N_Export, "N_Export", QStringLiteral("导出会员"), true, &TF_Member::exportList);
    command(N_Import, "N_Import", QStringLiteral("导入会员"), true, &TF_Member::importMembers);
    command(N_Print, "N_Print", QStringLiteral("打印"), true, &TF_Member::printList);
    PopupMenu1->addSeparator();
    command(N_Card, "N_Card", QStringLiteral("会员换卡"), false, &TF_Member::changeCard);
    command(N_PointsAdd, "N_PointsAdd", QStringLiteral("积分增加"), false, [this] { changePoints(tp::forms::TF_Integral_Add); });
    command(N_PointsDec, "N_PointsDec", QStringLiteral("积分减少"), false, [this] { changePoints(tp::forms::TF_Integral_Dec); });
    command(N_Columns, "N_Columns", QStringLiteral("设置显示列"), false, [this] { U_Public::SeTtitle(DBGridEh1); });
    command(N_Exit, "N_Exit", QStringLiteral("退出"), true, &QWidget::close);
    // These three commands open forms by registered name, so their enabled state is bound to that
    // name. keyPressEvent tests the state before F7 triggers the import.
    FormRegistry::bindEnabled(N_Import, tp::forms::TF_M_InputMerber_New);
    FormRegistry::bindEnabled(N_PointsAdd, tp::forms::TF_Integral_Add);
    FormRegistry::bindEnabled(N_PointsDec, tp::forms::TF_Integral_Dec);
    v->addWidget(bar);

    PageControl1 = named(new QTabWidget(this), "PageControl1");
    // The order fixes the page numbers used elsewhere: readCard switches on 0, 1 and 2, and
    // hostRegistered is given 2 and 4 to know which tab to disable. A caption inserted in the
    // middle means changing those numbers and the pages.at() calls below.
    const QStringList captions{QStringLiteral("会员信息"),         QStringLiteral("会员交费记录"), QStringLiteral("会员积分记录"),
                               QStringLiteral("会员类型及储值优惠"), QStringLiteral("会员积分方案"), QStringLiteral("会员IC卡设置")};
    QList<QWidget*> pages;
    for (int i = 0; i < captions.size(); ++i) {
        auto* page = new QWidget;
        page->setObjectName(QStringLiteral("TabSheet%1").arg(i + 1));
        auto* l = new QVBoxLayout(page);
        l->setContentsMargins(0, 0, 0, 0);
        PageControl1->addTab(page, captions.at(i));
        pages << page;
    }
    v->addWidget(PageControl1, 1);
    StatusBar1 = named(new QLabel(this), "StatusBar1");
    v->addWidget(StatusBar1);

    buildMemberPage(pages.at(0));
    auto close = [this] { this->close(); };
    // The function handed over closes the whole member centre, not just this page.
    TopUps = new TTopUpQuery(QStringLiteral("F_Member_cz"), QStringLiteral("会员交费记录"), pages.at(1), close);
    pages.at(1)->layout()->addWidget(TopUps);
    PointsRecords = hostRegistered(pages.at(2), tp::forms::TF_member_hyjf, 2);
    // the points records only: the points form's member page stays hidden
    if (PointsRecords)
        if (QWidget* members = PointsRecords->findChild<QWidget*>(QStringLiteral("TabSheet1")))
            for (QTabWidget* tabs : PointsRecords->findChildren<QTabWidget*>())
                if (const int i = tabs->indexOf(members); i >= 0) tabs->setTabVisible(i, false);
    buildTypePage(pages.at(3));
    PointsScheme = hostRegistered(pages.at(4), tp::forms::TF_member_jffa, 4);
    // the last page shows the card settings, unless they are open on their own
    if (!U_Public::FindForm(QStringLiteral("F_ic"))) {
        // If F_ic is already open, this is skipped: Cards stays null and the page stays empty, so
        // test the pointer before using it.
        Cards = new TF_ic(pages.at(5));
        Cards->embed();
        pages.at(5)->layout()->addWidget(Cards);
    }

    U_Public::SetDBGrid(this);
    // Set after SetDBGrid so that this mode is the one left standing. It lets the user mark
    // several rows, which the batch branch of deleteMembers depends on.
    DBGridEh1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    U_Public::RestoreGridLayouts(this);
    StatusBar1->setText(mcStatus());

    Types->reload();
    Tiers->reload();
}

// Lays out the filter row and the grid. The filter signals are connected at the end because
// filling the combo boxes changes their current index, which would otherwise run Query before the
// page is complete.
void TF_Member::buildMemberPage(QWidget* page)
{
    auto* filters = new QHBoxLayout;
    AdvEdit1 = named(new QLineEdit(page), "AdvEdit1");
    AdvEdit1->setToolTip(QStringLiteral("可以输入会员编号、姓名、姓名简码进行查询"));
    Button_cx = tp::ui::button(page, "Button_cx", QStringLiteral("查询"));
    AdvComboBox1 = named(new QComboBox(page), "AdvComboBox1");
    CheckBox1 = named(new QCheckBox(QStringLiteral("显示禁用会员"), page), "CheckBox1");
    AdvComboBox2 = named(new QComboBox(page), "AdvComboBox2");
    filters->addWidget(tp::ui::caption(QStringLiteral("会员编号或姓名："), page));
    filters->addWidget(AdvEdit1);
    filters->addWidget(Button_cx);
    filters->addWidget(tp::ui::caption(QStringLiteral("会员类型："), page));
    filters->addWidget(AdvComboBox1);
    filters->addWidget(CheckBox1);
    filters->addWidget(tp::ui::caption(QStringLiteral("所属分店："), page));
    filters->addWidget(AdvComboBox2);
    filters->addStretch(1);
    static_cast<QVBoxLayout*>(page->layout())->addLayout(filters);

    U_Public::Load_Hylx(AdvComboBox1);
    AdvComboBox1->insertItem(0, QStringLiteral("所有类型"));
    AdvComboBox1->setCurrentIndex(0);
    U_Public::Load_Chain(AdvComboBox2, FD_id);
    AdvComboBox2->insertItem(0, QStringLiteral("所有分店"));
    // Keeps FD_id in step with the combo box, where the all-branches line was just put in front. A
    // branch loaded at position 0 is now at 1 in both, so Query can look up its id by the combo
    // index.
    FD_id.prepend(QString());
    AdvComboBox2->setCurrentIndex(0);

    DBGridEh1 = named(new DBGridEh(page), "DBGridEh1");
    DBGridEh1->setDataSet(&CDS_Hy);
    DBGridEh1->setColumns({{QStringLiteral("M_ID"), QStringLiteral("会员编号"), 90, FooterValueType::StaticText, QStringLiteral("记录数：")},
                           {QStringLiteral("M_Name"), QStringLiteral("会员姓名"), 80, FooterValueType::Count},
                           {QStringLiteral("M_Type"), QStringLiteral("会员类型"), 80},
                           {QStringLiteral("M_Integral"), QStringLiteral("会员积分"), 70},
                           {QStringLiteral("M_Money"), QStringLiteral("卡内金额"), 80, FooterValueType::Sum, {}, ColumnKind::Money},
                           {QStringLiteral("M_Consume"), QStringLiteral("累计消费"), 80, FooterValueType::Sum, {}, ColumnKind::Money},
                           {QStringLiteral("M_State"), QStringLiteral("会员状态"), 60, FooterValueType::None, {}, ColumnKind::Check},
                           {QStringLiteral("Add_RQ"), QStringLiteral("加入日期"), 80},
                           {QStringLiteral("M_Sex"), QStringLiteral("性别"), 40},
                           {QStringLiteral("M_Birthday"), QStringLiteral("会员生日"), 60},
                           {QStringLiteral("End_Data"), QStringLiteral("到期日期"), 80},
                           {QStringLiteral("M_Tel"), QStringLiteral("联系电话"), 100},
                           {QStringLiteral("M_Credentials"), QStringLiteral("证件号码"), 120},
                           {QStringLiteral("M_Address"), QStringLiteral("联系地址"), 150},
                           {QStringLiteral("M_Bz"), QStringLiteral("备注"), 150}});
    DBGridEh1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGridEh1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(DBGridEh1->viewport()->mapToGlobal(at)); });
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, &TF_Member::changeMember);
    page->layout()->addWidget(DBGridEh1);

    connect(Button_cx, &QPushButton::clicked, this, &TF_Member::Query);
    connect(AdvEdit1, &QLineEdit::returnPressed, this, &TF_Member::Query);
    connect(AdvComboBox1, &QComboBox::currentIndexChanged, this, &TF_Member::Query);
    connect(AdvComboBox2, &QComboBox::currentIndexChanged, this, &TF_Member::Query);
    // clicked comes from the user's action and not from setChecked, so code that ticks the box has
    // to call Query itself.
    connect(CheckBox1, &QCheckBox::clicked, this, &TF_Member::Query);
}

// Puts the member types on the left and the bonus tiers on the right. Types reports its changes by
// signals, which adjust single entries of the type filter on page 0 instead of reloading it, so
// the user's chosen filter survives unless that very type is removed or renamed.
void TF_Member::buildTypePage(QWidget* page)
{
    auto* split = new QSplitter(Qt::Horizontal, page);
    split->setObjectName(QStringLiteral("Splitter_lx"));
    auto* left = named(new QGroupBox(QStringLiteral("会员类型设置"), split), "GroupBox_lx");
    auto* ll = new QVBoxLayout(left);
    auto* buttons = new QHBoxLayout;
    Button_TypeAdd = tp::ui::button(left, "Button_TypeAdd", QStringLiteral("添加"));
    Button_TypeChange = tp::ui::button(left, "Button_TypeChange", QStringLiteral("修改"));
    Button_TypeDelete = tp::ui::button(left, "Button_TypeDelete", QStringLiteral("删除"));
    for (QPushButton* b : {Button_TypeAdd, Button_TypeChange, Button_TypeDelete}) buttons->addWidget(b);
    buttons->addStretch(1);
    ll->addLayout(buttons);
    Types = new TMemberTypeList(left);
    // Given as a function, so the right is looked up when Types asks for it and not fixed while
    // the page is built.
    Types->allowed = [] { return U_Public::CheckRight(tp::Rights::MemberTypes); };
    ll->addWidget(Types);
    connect(Button_TypeAdd, &QPushButton::clicked, Types, &TMemberTypeList::addType);
    connect(Button_TypeChange, &QPushButton::clicked, Types, &TMemberTypeList::changeType);
    connect(Button_TypeDelete, &QPushButton::clicked, Types, &TMemberTypeList::deleteType);
    // the member list's type filter follows
    connect(Types, &TMemberTypeList::typeAdded, this, [this](const QString& n) { AdvComboBox1->addItem(n); });
    connect(Types, &TMemberTypeList::typeChanged, this, [this](const QString& old, const QString& n) {
        // A renamed type moves to the end of the filter. If the old name was the chosen filter,
        // removing it makes the combo box select a neighbouring entry, and currentIndexChanged
        // then runs Query.
        removeType(old);
        AdvComboBox1->addItem(n);
    });
    connect(Types, &TMemberTypeList::typeDeleted, this, &TF_Member::removeType);

    auto* right = named(new QGroupBox(QStringLiteral("储值优惠设置"), split), "GroupBox_yh");
    auto* rl = new QVBoxLayout(right);
    Tiers = new TBonusTierList(right);
    rl->addWidget(Tiers);
    split->addWidget(left);
    split->addWidget(right);
    page->layout()->addWidget(split);
}

// Places a form made by FormRegistry inside a page. If the registry returns none, the tab is
// disabled and the result is null, which callers must allow for. index has to be the tab number of
// page, since the two are passed separately.
QWidget* TF_Member::hostRegistered(QWidget* page, const QString& name, int index)
{
    QWidget* w = FormRegistry::make(name);
    if (!w) {
        PageControl1->setTabEnabled(index, false);
        return nullptr;
    }
    // Set once the form is constructed, so the form's constructor cannot see this property yet.
    w->setProperty("memberCentre", true);
    w->setParent(page);
    // Makes the form a plain child whatever window type it was created with, so it is drawn inside
    // the page and not as a window of its own.
    w->setWindowFlags(Qt::Widget);
    page->layout()->addWidget(w);
    return w;
}

// Halves the type page on each show, because the width is not settled yet in the constructor. A
// width of 1000 gives {500, 500}, which QSplitter scales to its real space. A divider the user has
// moved goes back to the middle at the next show.
void TF_Member::showEvent(QShowEvent* event)
{
    TDockForm::showEvent(event);
    // a half for the types
    if (auto* split = findChild<QSplitter*>(QStringLiteral("Splitter_lx"))) split->setSizes({width() / 2, width() / 2});
}

// TopUps saves its layouts itself, so it is asked separately. The pointer is not tested, since the
// constructor sets it unconditionally.
void TF_Member::SaveGridLayouts()
{
    U_Public::SaveGridLayouts(this);
    TopUps->saveLayouts();
}

// findText gives -1 for a name that is not listed, and entry 0 is the all-types line; the test i >
// 0 leaves the filter alone in both cases.
void TF_Member::removeType(const QString& name)
{
    const int i = AdvComboBox1->findText(name);
    if (i > 0) AdvComboBox1->removeItem(i);
}

// ---- the list ----

void TF_Member::Query()
{
    // The where clause is there from the start, so each filter just appends its own " and ...".
    // With no search text, a type at index 2, the box unticked and all branches chosen, the M_Type
    // and M_State=0 conditions are added and Chain_ID is not.
    QString sql = QStringLiteral("select ") + kMcColumns + QStringLiteral(" from Member where M_ID<>''");
    const QString t = AdvEdit1->text().trimmed();
    if (!t.isEmpty())
        sql += QStringLiteral(" and ") +
               TQueryForm::textMatches(t, {QStringLiteral("M_ID"), QStringLiteral("M_Name"), QStringLiteral("M_NameShort"), QStringLiteral("M_Tel")});
    if (AdvComboBox1->currentIndex() > 0) sql += QStringLiteral(" and M_Type=") + U_Public::QuotedStr(AdvComboBox1->currentText());
    if (!CheckBox1->isChecked()) sql += QStringLiteral(" and M_State=0");
    // Index 0 means all branches. The upper bound protects FD_id.at() in case the combo box holds
    // more entries than the id list.
    if (AdvComboBox2->currentIndex() > 0 && AdvComboBox2->currentIndex() < FD_id.size())
        sql += QStringLiteral(" and Chain_ID=") + U_Public::QuotedStr(FD_id.at(AdvComboBox2->currentIndex()));
    U_Public::Select_SQL(sql + QStringLiteral(" order by M_ID"), CDS_Hy);
}

// True when CDS_Hy stands on a record. Commands test this before they read fields, because the
// dataset may not have been loaded yet or the last search may have found nothing.
bool TF_Member::currentMember() const { return CDS_Hy.Active() && !CDS_Hy.IsEmpty() && CDS_Hy.RecNo() >= 1; }

QString TF_Member::currentId() const { return CDS_Hy.FieldByName(QStringLiteral("M_ID")).AsString(); }

// Returns to a member after Query has refilled CDS_Hy. With an inactive dataset or an empty id the
// position stays as it is.
void TF_Member::locate(const QString& id)
{
    if (CDS_Hy.Active() && !id.isEmpty()) CDS_Hy.Locate(QStringLiteral("M_ID"), id);
}

// Turns selected grid rows, counted from 0, into record numbers, counted from 1: row 4 becomes 5.
// selectedRows yields rows that are selected across all columns, and the comparison with
// RecordCount drops rows beyond the data.
QList<int> TF_Member::selectedRecNos() const
{
    QList<int> out;
    if (!CDS_Hy.Active() || !DBGridEh1->selectionModel()) return out;
    for (const QModelIndex& i : DBGridEh1->selectionModel()->selectedRows())
        if (i.row() < CDS_Hy.RecordCount()) out << i.row() + 1;
    return out;
}

// ---- commands ----

void TF_Member::addMember()
{
    if (!U_Public::CheckRight(tp::Rights::MemberAdd)) return;
    // The wait cursor covers the building of the dialog and is taken off before exec, so the user
    // does not work under it.
    tp::BusyCursor busy;
    TF_MemberBasic d(this);
    connect(&d, &TF_MemberBasic::typeAdded, this, [this](const QString& n) { AdvComboBox1->addItem(n); });
    busy.restore();
    d.exec();
    // lastStored decides here, not the result of exec, so a member stored before the dialog was
    // cancelled still leads to a reload.
    if (d.lastStored.isEmpty()) return;
    Query();
    CDS_Hy.Last();
}

// Also runs on a double click in the grid. The dialog is filled from a fresh read of the member
// because CDS_Hy lacks the password column; if that read fails or finds no record, no dialog
// opens.
void TF_Member::changeMember()
{
    if (!U_Public::CheckRight(tp::Rights::MemberChange) || !currentMember()) return;
    const QString id = currentId();
    // the whole record, its password only here, for the dialog's masked boxes
    tp::ClientDataSet row;
    if (!U_Public::Select_SQL(QStringLiteral("select * from Member where M_ID=") + U_Public::QuotedStr(id), row) || row.IsEmpty())
        return;
    TF_MemberBasic d(this);
    connect(&d, &TF_MemberBasic::typeAdded, this, [this](const QString& n) { AdvComboBox1->addItem(n); });
    d.fillForChange(row);
    if (d.exec() != QDialog::Accepted) return;
    Query();
    locate(id);
}

// Works on the selected rows, not the current one. A single member is deleted on the server by id
// and then dropped from the grid without a reload; several go out as one packet, followed by
// Query. When the server call fails, the method returns at once and the list stays as it was.
void TF_Member::deleteMembers()
{
    if (!U_Public::CheckRight(tp::Rights::MemberDelete) || !currentMember()) return;
    const QList<int> chosen = selectedRecNos();
    if (!tp::Msg::Question(QStringLiteral("是否要删除选中的[%1]条会员信息?").arg(chosen.size()))) return;
    const int col = CDS_Hy.FieldIndex(QStringLiteral("M_ID"));
    if (chosen.size() == 1) {
        // the selected row, whatever row is current
        const QString id = CDS_Hy.cellAt(chosen.first() - 1, col).toString();
        if (!U_Public::ServerCall(&TServerMethods1Client::Delete_hyxx, id)) return;
        // Delete removes the current record, so the selected one must be made current first.
        // setRecNo counts from 1 and cellAt from 0: for record 5 the id above was read with
        // cellAt(4).
        CDS_Hy.setRecNo(chosen.first());
        CDS_Hy.Delete();
        return;
    }
    // The batch packet has one text column, M_ID, and one posted row per selected member, so a
    // single server call carries them all.
    tp::ClientDataSet list(QStringLiteral("C_id_List"));
    list.addFieldDef(QStringLiteral("M_ID"), tp::FieldType::String, 50);
    list.CreateDataSet();
    for (int recNo : chosen) {
        list.Append();
        list.FieldByName(QStringLiteral("M_ID")).setAsString(CDS_Hy.cellAt(recNo - 1, col).toString());
        list.Post();
    }
    if (!U_Public::ServerCall(&TServerMethods1Client::Delete_Hyxx_Pl, list.Data())) return;
    Query();
}

// The balance is passed as text with two decimals, 100.5 as "100.50". CDS_Hy still holds the old
// balance once the dialog is accepted, so the list is read again and the member found by the id
// saved beforehand.
void TF_Member::topUp()
{
    if (!U_Public::CheckRight(tp::Rights::StoredValue) || !currentMember()) return;
    const QString id = currentId();
    TF_M_Money d(this);
    d.setMember(id, CDS_Hy.FieldByName(QStringLiteral("M_Name")).AsString(), CDS_Hy.FieldByName(QStringLiteral("M_Type")).AsString(),
                CDS_Hy.FieldByName(QStringLiteral("M_Money")).AsCurrency().toString(2));
    if (d.exec() != QDialog::Accepted) return;
    Query();
    locate(id);
}

void TF_Member::exportList()
{
    if (U_Public::CheckRight(tp::Rights::MemberImportExport)) U_Public::SaveExcel(DBGridEh1);
}

void TF_Member::importMembers()
{
    if (!U_Public::CheckRight(tp::Rights::MemberImportExport)) return;
    if (FormRegistry::open(tp::forms::TF_M_InputMerber_New)) Query();
}

// Printing needs the same right as import and export; there is no separate one.
void TF_Member::printList()
{
    if (U_Public::CheckRight(tp::Rights::MemberImportExport)) U_Public::PrintGrid(DBGridEh1, QStringLiteral("会员信息"));
}

void TF_Member::changeCard()
{
    if (!U_Public::CheckRight(tp::Rights::CardChange) || !currentMember()) return;
    TF_M_Change d(this);
    d.setMember(currentId(), CDS_Hy.FieldByName(QStringLiteral("M_Name")).AsString(),
                CDS_Hy.FieldByName(QStringLiteral("M_Money")).AsCurrency().toString(2) + QStringLiteral("元"),
                QString::number(CDS_Hy.FieldByName(QStringLiteral("M_Integral")).AsInteger()) + QStringLiteral("分"));
    if (d.exec() != QDialog::Accepted) return;
    Query();
    // The member is now looked up by the new card number, so the search uses the text typed in the
    // dialog and not the old id. The dialog is a local object and can still be read after exec.
    locate(d.AdvEdit1->text().trimmed());
}

// The dialog's class is not known here, so the member's data goes in as dynamic properties and
// success comes back through QDialog::accepted. changed is a local captured by reference, so
// open() has to run the dialog to its end before it returns. A form that is no QDialog leaves it
// false.
void TF_Member::changePoints(const QString& dialogName)
{
    if (!U_Public::CheckRight(tp::Rights::PointsManagement) || !currentMember()) return;
    const QString id = currentId();
    bool changed = false;
    // the points dialogs take the member by these properties
    FormRegistry::open(dialogName, [&, this](QWidget* w) {
        w->setProperty("M_ID", id);
        w->setProperty("M_Name", CDS_Hy.FieldByName(QStringLiteral("M_Name")).AsString());
        w->setProperty("M_Consume", CDS_Hy.FieldByName(QStringLiteral("M_Consume")).AsFloat());
        w->setProperty("M_Integral", CDS_Hy.FieldByName(QStringLiteral("M_Integral")).AsInteger());
        if (auto* d = qobject_cast<QDialog*>(w)) connect(d, &QDialog::accepted, this, [&changed] { changed = true; });
    });
    if (!changed) return;
    Query();
    locate(id);
}

// Sends the card number to the search box of the page in view and starts that page's search when
// Read_IC returns true. Pages 3 to 5 have no case, so nothing happens there.
void TF_Member::readCard()
{
    switch (PageControl1->currentIndex()) {
    case 0:
        if (U_Public::Read_IC(this, AdvEdit1)) Query();
        break;
    case 1:
        if (U_Public::Read_IC(this, TopUps->AdvEdit_cx)) TopUps->Query();
        break;
    // Without a registered points form, PointsRecords and so box are null, and no card is read.
    // The box and button are found by object name: renaming Edit2 or Btn_Query2 in that form would
    // stop this with no error.
    case 2:
        // the points history's own search box and query button
        if (auto* box = PointsRecords ? PointsRecords->findChild<QLineEdit*>(QStringLiteral("Edit2")) : nullptr;
            box && U_Public::Read_IC(this, box))
            if (auto* run = PointsRecords->findChild<QPushButton*>(QStringLiteral("Btn_Query2"))) run->click();
        break;
    default: break;
    }
}

// Keys arrive here when the focused child has not handled them. With a modifier held, or for a key
// that has no command, the event goes on to TDockForm.
void TF_Member::keyPressEvent(QKeyEvent* event)
{
    if (event->modifiers() == Qt::NoModifier) {
        QAction* a = nullptr;
        switch (event->key()) {
        case Qt::Key_F2: a = N_Add; break;
        case Qt::Key_F3: a = N_Change; break;
        case Qt::Key_F4: a = N_Delete; break;
        case Qt::Key_F5: a = N_TopUp; break;
        case Qt::Key_F6: a = N_Export; break;
        case Qt::Key_F7: a = N_Import; break;
        case Qt::Key_F8: a = N_Print; break;
        case Qt::Key_F12: readCard(); return;
        default: break;
        }
        // A command key ends here even when its action is disabled, so the base class does not get
        // it.
        if (a) {
            if (a->isEnabled()) a->trigger();
            return;
        }
    }
    TDockForm::keyPressEvent(event);
}
