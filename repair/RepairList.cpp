/*
 * Lists repair orders from the table Wxjl, one tab per scope of states and routes, and carries
 * orders from one stage to the next or back. Tabs are added first, through addScope() or
 * addStage(), and the commands afterwards, since these attach themselves to the tabs that exist at
 * that moment. runQuery() turns a tab's scope and its filters into one select. The commands take
 * the current row through shown(), compare its state with the tab's stage, open the dialog or undo
 * the stage, and then query again. Scopes and stages are looked up by tab number, so their lists
 * must stay in step with the tabs.
 */
#include "RepairList.h"

#include "RepairSms.h"

#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/U_Public_Lookups.h"
#include "client_shell/U_Public_Session.h"
#include "protocol/StatementsRepair.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"
#include "server_access/U_Public_Net.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TQueryForm::Setup TRepairList::listSetup(const QString& form, const QString& caption)
{
    Setup s;
    s.form = form;
    s.caption = caption;
    s.criteria = Dates | Text;
    s.dateLabel = QStringLiteral("登记日期：");
    // The hint names customer, telephone and serial number; runQuery() matches the same text
    // against the order number as well.
    s.textHint = QStringLiteral("可以输入客户名称、联系电话、串号查询");
    return s;
}

TRepairList::TRepairList(const Setup& setup, QWidget* parent) : TQueryForm(setup, parent)
{
    // Both ends start at the current date, so the list opens on a period of one day.
    DateTimePicker1->setDate(QDate::currentDate());
    DateTimePicker2->setDate(QDate::currentDate());
}

int TRepairList::addScope(const QString& caption, const QString& gridName, const QString& dataSetName, const repair::Scope& scope)
{
    const int tab = addTab(caption, gridName, dataSetName);
    // Appended right after the tab is made, so that the scope's index equals the tab number used
    // by runQuery() and shown().
    m_scopes.append(scope);
    if (!scope.filter.isEmpty()) {
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(scope.filterLabel, page(tab)));
        // The entry for all states comes first with the value -1, which runQuery() takes as no
        // restriction. initialFilter counts it too: 0 means all states and 1 the first entry of
        // scope.filter.
        QList<QPair<QString, int>> entries{{QStringLiteral("所有状态"), -1}};
        entries += scope.filter;
        if (scope.filterDropDown) {
            auto* box = new QComboBox(page(tab));
            box->setObjectName(QStringLiteral("AdvComboBox_Zt%1").arg(tab + 1));
            for (const auto& e : entries) box->addItem(e.first, e.second);
            box->setCurrentIndex(scope.initialFilter < box->count() ? scope.initialFilter : 0);
            // activated reports choices by the user, so setting the initial entry above starts no
            // query while the form is still being built.
            connect(box, &QComboBox::activated, this, [this] { Query(); });
            row->addWidget(box);
            row->addStretch(1);
            if (auto* v = qobject_cast<QVBoxLayout*>(page(tab)->layout())) v->insertLayout(0, row);
            m_filterBoxes.insert(tab, box);
            return tab;
        }
        auto* group = new QButtonGroup(page(tab));
        QList<QRadioButton*> buttons;
        for (const auto& e : entries) {
            auto* b = new QRadioButton(e.first, page(tab));
            b->setObjectName(QStringLiteral("RadioButton%1_%2").arg(tab + 1).arg(buttons.size() + 1));
            // runQuery() reads the state back from this property of the checked button.
            b->setProperty("state", e.second);
            group->addButton(b);
            row->addWidget(b);
            buttons << b;
            connect(b, &QRadioButton::clicked, this, [this] { Query(); });
        }
        // value() falls back to the first button, all states, when initialFilter is out of range.
        buttons.value(scope.initialFilter, buttons.first())->setChecked(true);
        row->addStretch(1);
        if (auto* v = qobject_cast<QVBoxLayout*>(page(tab)->layout())) v->insertLayout(0, row);
        m_filters.insert(tab, buttons);
    }
    return tab;
}

QPushButton* TRepairList::command(const char* name, const QString& text, std::function<void()> action, const QString& menuText)
{
    QPushButton* b = toolButton(name, text, QString(), true);
    connect(b, &QPushButton::clicked, this, action);
    // Only tabs present now get the menu entry, so a command must be created after the last tab.
    // Button and menu entries share the same action.
    for (int t = 0; t < tabCount(); ++t) repair::addMenuCommand(gridMenu(t), menuText.isEmpty() ? text : menuText, action);
    return b;
}

const QList<GridColumn>& TRepairList::orderColumns(const char* device)
{
    // Each list is built on first use and kept for the whole run. Every word other than 手机 shares
    // the second list, so the first such word fixes its headings for later calls.
    static QList<GridColumn> handset, part;
    QList<GridColumn>& c = QByteArray(device) == "手机" ? handset : part;
    if (c.isEmpty()) {
        const QString d = QString::fromUtf8(device);
        // Titles are written as group and column around a bar: with 手机 the serial column becomes
        // "手机信息|手机串号".
        c = {{"Wxjl_Khmc", "客户信息|客户名称"}, {"Wxjl_Lxr", "客户信息|联系人"}, {"Wxjl_Lxdh", "客户信息|联系电话"}, {"Wxjl_Lxdz", "客户信息|联系地址"},
             {"Wxjl_Ch", d + "信息|" + d + "串号"}, {"Wxjl_Ys", d + "信息|颜色"}, {"Wxjl_Xsrq", d + "信息|销售日期"},
             {"Wxjl_Bxztsm", d + "信息|保修状态"}, {"Wxjl_Spmc", d + "信息|" + d + "品牌"}, {"Wxjl_Pz", d + "信息|" + d + "配置"},
             {"Wxjl_Spbz", d + "信息|其它信息"}, {"Wxjl_djrq", "维修登记信息|登记日期"}, {"Wxjl_Wxztsm", "维修登记信息|维修状态"},
             {"Wxjl_jbr", "维修登记信息|经办人"}, {"Wxjl_Gzsm", "维修登记信息|故障说明"}, {"Wxjl_Wxbz", "维修登记信息|维修备注"}};
    }
    return c;
}

QComboBox* TRepairList::addPointFilter(repair::Scope& scope)
{
    auto* point = new QWidget;
    auto* h = new QHBoxLayout(point);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(new QLabel(QStringLiteral("维修点："), point));
    auto* box = new QComboBox(point);
    box->setObjectName(QStringLiteral("AdvComboBox_Wxd"));
    {
        // The names are loaded into a temporary box and copied, which keeps the entry for all
        // repair points at index 0, where the condition below expects it.
        QComboBox names;
        U_Public::Load_Wxd(&names);
        box->addItem(QStringLiteral("所有维修点"));
        for (int i = 0; i < names.count(); ++i) box->addItem(names.itemText(i));
    }
    h->addWidget(box);
    addCriterion(point);
    // The condition is evaluated at each query and so sees the box's present choice. It must be
    // set before addScope(), which stores a copy of the scope.
    scope.condition = [box] {
        if (box->currentIndex() <= 0) return QString();
        return QStringLiteral(" and Wxjl_Fc_Wxdmc = ") + U_Public::QuotedStr(box->currentText());
    };
    connect(box, &QComboBox::activated, this, [this] { Query(); });
    return box;
}

QAction* TRepairList::addSmsCommand(int tab, int state)
{
    QMenu* menu = gridMenu(tab);
    // State is tested again on the click, because the enabling below is refreshed only when the
    // menu opens.
    QAction* a = menu->addAction(QStringLiteral("发取机短信"), this, [this, state] {
        if (hasRow() && shown().state == state) repair::sendRepairSms(text("Wxjl_Lxdh"));
    });
    a->setObjectName(QStringLiteral("N_Sms"));
    // an empty list keeps the last state
    connect(menu, &QMenu::aboutToShow, this, [this, a, state] {
        if (hasRow()) a->setEnabled(shown().state == state);
    });
    return a;
}

void TRepairList::runQuery(int tab)
{
    const repair::Scope& s = m_scopes.at(tab);
    QStringList cols = repair::intakeColumns();
    cols << s.stageColumns << repair::warrantyColumn() << repair::routeColumn() << repair::stateColumn(s.states);
    QStringList routes, states;
    for (int r : s.routes) routes << QString::number(r);
    for (const auto& st : s.states) states << QString::number(st.first);
    // States 2 and 6 give "Wxjl_Khwxzt in (2,6)". A scope needs at least one state, as an empty
    // list would leave invalid SQL; routes may be empty and then add no condition.
    QString sql = QStringLiteral("select %1 from Wxjl where Wxjl_Khwxzt in (%2)").arg(cols.join(QStringLiteral(", ")), states.join(u','));
    if (!routes.isEmpty()) sql += QStringLiteral(" and Wxjl_Wxzt in (%1)").arg(routes.join(u','));
    // the dates are date texts: a range over the column
    sql += periodFilter(s.periodColumn);
    if (!textBlank())
        sql += QStringLiteral(" and ") + textMatches({QStringLiteral("Wxjl_ID"), QStringLiteral("Wxjl_Khmc"), QStringLiteral("Wxjl_Lxdh"), QStringLiteral("Wxjl_Ch")});
    // The tab has either radio buttons or a drop-down, or neither, in which case -1 remains. The
    // test for 0 or more lets state 0 be filtered like the others.
    int state = -1;
    for (QRadioButton* b : m_filters.value(tab))
        if (b->isChecked()) state = b->property("state").toInt();
    if (QComboBox* box = m_filterBoxes.value(tab)) state = box->currentData().toInt();
    if (state >= 0) sql += QStringLiteral(" and Wxjl_Khwxzt = %1").arg(state);
    if (s.condition) sql += s.condition();
    // Without the right to all branches the operator sees the own branch only; ownBranchAlways
    // imposes that even on those who hold the right.
    if (s.ownBranchAlways || !U_Public::HasRight(tp::Rights::RepairAllBranches)) sql += QStringLiteral(" and Chain_ID = ") + U_Public::QuotedStr(U_Public::Chain_ID);
    U_Public::Select_SQL(sql, *dataSet(tab));
}

bool TRepairList::hasRow() const
{
    const tp::ClientDataSet* ds = dataSet(currentTab());
    return ds && ds->Active() && !ds->IsEmpty();
}

QString TRepairList::text(const char* field) const
{
    if (!hasRow()) return {};
    return dataSet(currentTab())->FieldByName(QString::fromLatin1(field)).AsString();
}

// Copies the values out of the row, so the result stays usable after the list is queried again.
// Without a row it is a default Shown, which is why callers test hasRow() first.
repair::Shown TRepairList::shown() const
{
    repair::Shown s;
    if (!hasRow()) return s;
    tp::ClientDataSet* ds = dataSet(currentTab());
    s.id = ds->FieldByName(QStringLiteral("Wxjl_ID")).AsString();
    s.state = ds->FieldByName(QStringLiteral("Wxjl_Khwxzt")).AsInteger();
    s.routes = m_scopes.at(currentTab()).routes;
    return s;
}

// True means the command must stop, and the user has then already been told why.
bool TRepairList::refuse(int state, const QString& refusal) const
{
    if (shown().state == state) return false;
    tp::Msg::Info(refusal);
    return true;
}

void TRepairList::requery(const QString& id)
{
    Query();
    tp::ClientDataSet* ds = dataSet(currentTab());
    if (!ds->Active() || ds->IsEmpty()) return;
    // An order that has moved on may no longer match the tab's states or filters; the cursor then
    // goes to the last row.
    if (!ds->Locate(QStringLiteral("Wxjl_ID"), id)) ds->Last();
}

void TRepairList::requeryLast()
{
    Query();
    tp::ClientDataSet* ds = dataSet(currentTab());
    if (ds->Active() && !ds->IsEmpty()) ds->Last();
}

namespace repair::columns {

QList<GridColumn> head(const char* entryTitle)
{
    // The footer puts the label under the order number and the count under the entry date beside
    // it.
    return {{"Wxjl_ID", "单据信息|维修单号", 0, FooterValueType::StaticText, "记录数："},
            {"Wxjl_jrrq", QStringLiteral("单据信息|") + QString::fromUtf8(entryTitle), 0, FooterValueType::Count}};
}

QList<GridColumn> estimate(bool namesFirst)
{
    using F = FooterValueType;
    using K = ColumnKind;
    const GridColumn names{"Wxjl_Gj_Wxxm", "维修估价信息|维修项目或配件"};
    QList<GridColumn> c{{"Wxjl_Gj_Gjrq", "维修估价信息|估价日期"}, {"Wxjl_Gj_Gjjbr", "维修估价信息|经办人"}};
    // The names column goes either before the two amounts or after them, never both.
    if (namesFirst) c << names;
    c << GridColumn{"Wxjl_Gj_Cb", "维修估价信息|维修成本", 0, F::None, {}, K::Money} << GridColumn{"Wxjl_Gj_Je", "维修估价信息|维修金额", 0, F::None, {}, K::Money};
    if (!namesFirst) c << names;
    return c << GridColumn{"Wxjl_Gj_bz", "维修估价信息|备注信息"};
}

QList<GridColumn> dispatch()
{
    return {{"Wxjl_Pg_rq", "维修派工信息|派工日期"}, {"Wxjl_Pg_Yg", "维修派工信息|维修员工"}, {"Wxjl_Pg_bz", "维修派工信息|备注信息"}};
}

QList<GridColumn> completion()
{
    using F = FooterValueType;
    using K = ColumnKind;
    return {{"Wxjl_Wg_Wgrq", "维修完成信息|完成日期"}, {"Wxjl_Wg_Wgjbr", "维修完成信息|经办人"},
            {"Wxjl_Wg_cb", "维修完成信息|维修成本", 0, F::None, {}, K::Money}, {"Wxjl_Wg_je", "维修完成信息|维修金额", 0, F::None, {}, K::Money},
            {"Wxjl_Wg_bz", "维修完成信息|备注信息"}};
}

} // namespace repair::columns

int TRepairList::addStage(const QString& caption, const QString& gridName, const QString& dataSetName, const repair::Scope& scope,
                          const repair::Stage& stage, const QString& stateTitle, const QList<GridColumn>& columns, const char* device)
{
    // A tab added by addScope() alone has no stage, so blanks are filled in up to this tab: with
    // tabs 0 and 1 plain, a stage for tab 2 first gets two empty ones, and stage numbers keep
    // matching tab numbers.
    const int tab = addScope(caption, gridName, dataSetName, scope);
    while (m_stages.size() < tab) m_stages.append(repair::Stage{});
    m_stages.append(stage);
    QList<GridColumn> shown = repair::columns::head();
    shown << GridColumn{"Wxjl_Khwxztsm", stateTitle};
    grid(tab)->setColumns(shown + columns + orderColumns(device));
    if (tab == 0) {
        DBGridEh1 = grid(tab);
        CDS_Wx = dataSet(tab);
    }
    return tab;
}

void TRepairList::addStageCommands(const repair::Commands& c)
{
    // With a move menu the click action is empty, because the button opens the menu set on it in
    // the next line.
    SpeedButton_Add = command(c.moveName, c.move, c.moveMenu ? std::function<void()>([] {}) : std::function<void()>([this] { moveOn(); }));
    if (c.moveMenu) SpeedButton_Add->setMenu(c.moveMenu);
    SpeedButton_Edit = command("SpeedButton_Edit", QStringLiteral("修改"), [this] { modify(); });
    SpeedButton_Cancel = command("SpeedButton_Cancel", c.cancel, [this] { cancel(); });
    if (c.printHint) SpeedButton12->setToolTip(QStringLiteral("快捷键是：F6"));
    for (int t = 0; t < tabCount(); ++t) {
        if (!c.gridMenu) grid(t)->setContextMenuPolicy(Qt::NoContextMenu);
        if (c.smsState >= 0) N_Sms = addSmsCommand(t, c.smsState);
        if (!c.doubleClick) continue;
        // The menu flag is captured by value, since c is a reference that may be gone by the time
        // of a double click.
        connect(grid(t), &QAbstractItemView::doubleClicked, this, [this, menu = c.moveMenu != nullptr] {
            if (!hasRow()) return;
            const repair::Stage& s = stage(currentTab());
            // A row waiting for this stage is moved on, one that has just passed it is opened for
            // change, and any other state does nothing.
            if (shown().state == s.from) menu ? SpeedButton_Add->showMenu() : moveOn();
            else if (shown().state == s.to) modify();
        });
    }
}

void TRepairList::openStage(bool change)
{
    // Taken before the dialog runs, because its number is needed afterwards to find the order
    // again.
    const repair::Shown order = shown();
    stage(currentTab()).dialog(this, row(), order, change);
    // after a save, and after an order found moved on, the list shows where the order is now
    requery(order.id);
}

void TRepairList::moveOn()
{
    const repair::Stage& s = stage(currentTab());
    if (!hasRow()) {
        // An empty list is answered only if the stage supplies a text for it.
        if (!s.emptyList.isEmpty()) tp::Msg::Info(s.emptyList);
        return;
    }
    if (refuse(s.from, s.moveRefusal)) return;
    openStage(false);
}

void TRepairList::modify()
{
    // hasRow() comes first, so an empty list ends quietly instead of showing the refusal.
    if (!hasRow() || refuse(stage(currentTab()).to, stage(currentTab()).modifyRefusal)) return;
    openStage(true);
}

void TRepairList::cancel()
{
    const repair::Stage& s = stage(currentTab());
    if (!hasRow() || refuse(s.to, s.cancelRefusal)) return;
    if (!tp::Msg::Question(s.cancelQuestion)) return;
    const repair::Shown order = shown();
    if (s.undo) {
        // After a successful undo the order is handed to move() as already standing at s.from, so
        // this call goes from s.from to s.from and serves to clear the stage's columns. If undo
        // fails, neither the move nor afterCancel runs.
        if (s.undo(order) &&
            repair::move(*s.cancelBy, repair::Shown{order.id, s.from, order.routes}, s.from, s.cleared.cleared()) == repair::Moved::Done &&
            s.afterCancel)
            s.afterCancel(order);
    } else if (repair::move(*s.cancelBy, order, s.from, s.cleared.cleared()) == repair::Moved::Done && s.afterCancel) {
        s.afterCancel(order);
    }
    // Runs after a failed cancel too, so the list shows the state the order really has.
    requery(order.id);
}
