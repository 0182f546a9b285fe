/*
 * Each tab of this modal dialog pairs filter controls with a dataset and a grid: a query method
 * turns the controls into one SELECT, runs it into the dataset, and the grid shows the rows. The
 * constructor builds the tabs, loads the saved settings and runs the repayment, stock and expiry
 * queries; birthdays wait for the first show, and customers for the user. Date filters count from
 * one day shared by the whole process and compare dates as text inside the database. Export and
 * print act on the current tab's grid, while SMS and document viewing work on the rows the last
 * query left. Closing goes through done(), which saves the grid layouts.
 */
#include "TF_Remind.h"

#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/F_SeTtitle.h"
#include "client_shell/printing/GridExport.h"
#include "client_shell/U_Print.h"
#include "client_shell/U_Public_Session.h"
#include "client_shell/U_Public_Setup.h"
#include "client_shell/U_SMS.h"
#include "client_shell/widgets/WidgetHelpers.h"
#include "client_shell/widgets/MoneyEntry.h"
#include "protocol/Calendar.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"
#include "server_access/U_Public_Net.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

using tp::ui::button;
using tp::ui::named;

namespace {

const QString kRemindSection = QStringLiteral("F_Remind");

// Holds the replacement for today's date in a function-local static, so it is shared by every
// instance of the dialog. It starts as a null QDate, which is invalid and means that no
// replacement is set.
QDate& remindDayHook()
{
    static QDate d;
    return d;
}

// Reads the clock again on each call while no replacement is set, so a window left open past
// midnight uses the new day at its next query.
QDate remindToday() { return remindDayHook().isValid() ? remindDayHook() : QDate::currentDate(); }

// Gives the day as a quoted SQL text literal. With year, month and day in that order and
// zero-padded, text comparison agrees with date order: '2024-03-09' sorts before '2024-03-10'.
QString remindDay(const QDate& d) { return U_Public::QuotedStr(d.toString(QStringLiteral("yyyy-MM-dd"))); }

// The validator also governs Enter: QLineEdit emits returnPressed only for acceptable input, so
// Enter in an empty box starts no query. The query buttons have no such check, and there an empty
// box is read as 0.
QLineEdit* remindNumberBox(QWidget* parent, const char* name, bool money = false)
{
    auto* e = named(new QLineEdit(parent), name);
    if (money) {
        auto* v = new QDoubleValidator(0, 999999999, 2, e);
        // Standard notation keeps exponent forms such as 1e5 from being accepted as an amount.
        v->setNotation(QDoubleValidator::StandardNotation);
        e->setValidator(v);
    } else {
        // Whole days only, from 0 to 36500. Without a sign, the direction of the offset is fixed
        // by the query that reads the box.
        e->setValidator(new QIntValidator(0, 36500, e));
    }
    tp::selectOnEntry(e);
    return e;
}

// The grid only displays the dataset it is given; the dialog is the dataset's QObject parent. The
// first two columns stay in place while the rest scroll sideways, so the column order in each list
// decides what remains visible.
DBGridEh* remindGrid(QWidget* parent, const char* name, tp::ClientDataSet* ds, const QList<GridColumn>& cols)
{
    auto* g = named(new DBGridEh(parent), name);
    g->setColumns(cols);
    g->setDataSet(ds);
    g->setFrozenCols(2);
    return g;
}

} // namespace

// Takes effect at the next query; lists already on screen are not refreshed. Passing an invalid
// date returns to the system clock.
void TF_Remind::setToday(const QDate& day) { remindDayHook() = day; }

TF_Remind::TF_Remind(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Remind"));
    setWindowTitle(QStringLiteral("提醒查询"));
    setModal(true);
    resize(960, 600);
    auto* v = new QVBoxLayout(this);
    auto* head = new QHBoxLayout;
    Btn_Export = button(this, "Btn_Export", QStringLiteral("导出"));
    Btn_Export->setToolTip(QStringLiteral("快捷键是：F2"));
    Btn_Print = button(this, "Btn_Print", QStringLiteral("打印"));
    Btn_Print->setToolTip(QStringLiteral("快捷键是：F3"));
    Btn_View = button(this, "Btn_View", QStringLiteral("查看单据"));
    Btn_View->setToolTip(QStringLiteral("快捷键是：F4"));
    Btn_Exit = button(this, "Btn_Exit", QStringLiteral("退出"));
    Btn_Exit->setToolTip(QStringLiteral("快捷键是：Esc"));
    CheckBox1 = named(new QCheckBox(QStringLiteral("系统启动时显示该窗口"), this), "CheckBox1");
    for (QWidget* w : std::initializer_list<QWidget*>{Btn_Export, Btn_Print, Btn_View, Btn_Exit}) head->addWidget(w);
    head->addStretch();
    head->addWidget(CheckBox1);
    v->addLayout(head);
    PageControl1 = named(new QTabWidget(this), "PageControl1");
    v->addWidget(PageControl1);
    v->addWidget(named(new QLabel(QStringLiteral("  F2-导出 F3-打印 F4-查看单据 Esc-退出"), this), "StatusBar1"));

    // repayment
    {
        auto* page = named(new QWidget, "TabSheet1");
        auto* pv = new QVBoxLayout(page);
        auto* bar = new QHBoxLayout;
        // The position in this array is the button's index in RadioRepay, and queryRepay tests
        // those indices. Reordering the captions without changing the tests there would attach the
        // wrong filter to a button.
        const char* captions[4] = {"显示当天还款客户", "显示超期还款客户", "显示所有还款客户", "显示近"};
        for (int i = 0; i < 4; ++i) {
            RadioRepay[i] = new QRadioButton(QString::fromUtf8(captions[i]), page);
            RadioRepay[i]->setObjectName(QStringLiteral("RadioRepay%1").arg(i + 1));
            bar->addWidget(RadioRepay[i]);
        }
        // The radio buttons exclude one another because they share the page as parent, so the
        // groups on other tabs are independent. The connections below use clicked, which
        // setChecked does not emit, so this choice starts no query.
        RadioRepay[0]->setChecked(true);
        Edit_RepayDays = remindNumberBox(page, "Edit_RepayDays");
        Edit_RepayDays->setEnabled(false);
        bar->addWidget(Edit_RepayDays);
        bar->addWidget(new QLabel(QStringLiteral("天还款的客户"), page));
        Btn_RepayQuery = button(page, "Btn_RepayQuery", QStringLiteral("查询"));
        Btn_RepaySms = button(page, "Btn_RepaySms", QStringLiteral("群发短信"));
        bar->addWidget(Btn_RepayQuery);
        bar->addWidget(Btn_RepaySms);
        bar->addStretch();
        pv->addLayout(bar);
        CDS_hk = new tp::ClientDataSet(QStringLiteral("CDS_hk"), this);
        // The field names must match the columns and aliases selected in queryRepay, such as qk
        // and BZ. That query also returns Dj_zt, which no column shows but viewDocument reads.
        DBGridEh1 = remindGrid(page, "DBGridEh1", CDS_hk,
                               {{"id", "单据号", 0, FooterValueType::StaticText, "记录数："},
                                {"Date_Time", "日期", 0, FooterValueType::Count},
                                {"C_Name", "客户名称"},
                                {"C_Tel", "联系电话"},
                                {"C_Linkman", "联系人"},
                                {"C_Address", "联系地址"},
                                {"Personnel_Name", "经办人"},
                                {"qk", "欠款金额", 0, FooterValueType::Sum, {}, ColumnKind::Money},
                                {"HK_Date_Time", "还款日期"},
                                {"BZ", "备注"}});
        DBGridEh1->setColumnVisible(QStringLiteral("C_Address"), false);
        pv->addWidget(DBGridEh1);
        PageControl1->addTab(page, QStringLiteral("客户还款提醒"));
        // A click on any of the four queries at once. For the fourth, the day box is enabled and
        // focused first, and the query runs with whatever number it holds; the user can then type
        // another and press Enter.
        for (int i = 0; i < 4; ++i)
            connect(RadioRepay[i], &QRadioButton::clicked, this, [this, i] {
                Edit_RepayDays->setEnabled(i == 3);
                if (i == 3) Edit_RepayDays->setFocus();
                queryRepay();
            });
        connect(Edit_RepayDays, &QLineEdit::returnPressed, this, &TF_Remind::queryRepay);
        connect(Btn_RepayQuery, &QPushButton::clicked, this, &TF_Remind::queryRepay);
        connect(Btn_RepaySms, &QPushButton::clicked, this, [this] { massSms(PageRepay); });
        connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, &TF_Remind::viewDocument);
        gridMenu(DBGridEh1, true);
    }
    // customers
    {
        auto* page = named(new QWidget, "TabSheet2");
        auto* pv = new QVBoxLayout(page);
        auto* bar = new QHBoxLayout;
        CheckBox_Days = named(new QCheckBox(QStringLiteral("显示超过"), page), "CheckBox_Days");
        Edit_Days = remindNumberBox(page, "Edit_Days");
        CheckBox_Amount = named(new QCheckBox(QStringLiteral("显示消费总额少于"), page), "CheckBox_Amount");
        Edit_Amount = remindNumberBox(page, "Edit_Amount", true);
        Edit_Days->setEnabled(false);
        Edit_Amount->setEnabled(false);
        Btn_CustQuery = button(page, "Btn_CustQuery", QStringLiteral("查询"));
        Btn_CustSms = button(page, "Btn_CustSms", QStringLiteral("群发短信"));
        bar->addWidget(CheckBox_Days);
        bar->addWidget(Edit_Days);
        bar->addWidget(new QLabel(QStringLiteral(" 天未销售的客户"), page));
        bar->addWidget(CheckBox_Amount);
        bar->addWidget(Edit_Amount);
        bar->addWidget(new QLabel(QStringLiteral(" 元的客户"), page));
        bar->addWidget(Btn_CustQuery);
        bar->addWidget(Btn_CustSms);
        bar->addStretch();
        pv->addLayout(bar);
        CDS_kh = new tp::ClientDataSet(QStringLiteral("CDS_kh"), this);
        DBGridEh2 = remindGrid(page, "DBGridEh2", CDS_kh,
                               {{"C_ID", "客户编号", 0, FooterValueType::StaticText, "记录数："},
                                {"C_Name", "客户名称", 0, FooterValueType::Count},
                                {"rq", "最后消费时间"},
                                {"zje", "消费总额", 0, FooterValueType::None, {}, ColumnKind::Money},
                                {"C_Linkman", "联系人"},
                                {"C_Tel", "联系电话"},
                                {"C_Address", "联系地址"},
                                {"C_BZ", "备注"}});
        pv->addWidget(DBGridEh2);
        PageControl1->addTab(page, QStringLiteral("客户销售提醒"));
        // Ticking a box only enables and focuses its edit; the list changes on Enter or the query
        // button. Disabling the edit keeps its text, but queryCustomers looks at the tick and
        // ignores the number of an unticked box.
        for (const auto& pair : {std::pair{CheckBox_Days, Edit_Days}, std::pair{CheckBox_Amount, Edit_Amount}}) {
            QLineEdit* edit = pair.second;
            connect(pair.first, &QCheckBox::toggled, edit, [edit](bool on) {
                edit->setEnabled(on);
                if (on) edit->setFocus();
            });
        }
        connect(Edit_Days, &QLineEdit::returnPressed, this, &TF_Remind::queryCustomers);
        connect(Edit_Amount, &QLineEdit::returnPressed, this, &TF_Remind::queryCustomers);
        connect(Btn_CustQuery, &QPushButton::clicked, this, &TF_Remind::queryCustomers);
        connect(Btn_CustSms, &QPushButton::clicked, this, [this] { massSms(PageCustomers); });
        connect(DBGridEh2, &QAbstractItemView::doubleClicked, this, &TF_Remind::viewDocument);
        gridMenu(DBGridEh2, true);
    }
    // stock alarm
    {
        auto* page = named(new QWidget, "TabSheet3");
        auto* pv = new QVBoxLayout(page);
        auto* bar = new QHBoxLayout;
        Edit_Goods = named(new QLineEdit(page), "Edit_Goods");
        ComboBox_Alarm = named(new QComboBox(page), "ComboBox_Alarm");
        // queryStock reads the position, not the text: 0 asks for both kinds, 1 for the upper
        // limit, 2 for the lower. New entries must keep these positions.
        ComboBox_Alarm->addItems({QStringLiteral("所有报警"), QStringLiteral("上限报警"), QStringLiteral("下限报警")});
        Btn_StockQuery = button(page, "Btn_StockQuery", QStringLiteral("查询"));
        bar->addWidget(new QLabel(QStringLiteral("商品编码或名称："), page));
        bar->addWidget(Edit_Goods);
        bar->addWidget(new QLabel(QStringLiteral("报警类型："), page));
        bar->addWidget(ComboBox_Alarm);
        bar->addWidget(Btn_StockQuery);
        bar->addStretch();
        pv->addLayout(bar);
        CDS_kc = new tp::ClientDataSet(QStringLiteral("CDS_kc"), this);
        DBGridEh3 = remindGrid(page, "DBGridEh3", CDS_kc,
                               {{"P_ID", "商品编码", 0, FooterValueType::StaticText, "记录数："},
                                {"P_Name", "商品名称", 0, FooterValueType::Count},
                                {"P_Unit", "单位"},
                                {"P_Type", "规格"},
                                {"sl", "库存数量"},
                                {"P_StockUp", "库存上限"},
                                {"P_StockDown", "库存下限"},
                                {"lx", "报警类型"}});
        pv->addWidget(DBGridEh3);
        PageControl1->addTab(page, QStringLiteral("库存报警提醒"));
        connect(Edit_Goods, &QLineEdit::returnPressed, this, &TF_Remind::queryStock);
        connect(Btn_StockQuery, &QPushButton::clicked, this, &TF_Remind::queryStock);
        // This grid has no document behind its rows, so the menu leaves out the view entry, and no
        // double click is connected either.
        gridMenu(DBGridEh3, false);
    }
    // expiry
    {
        auto* page = named(new QWidget, "TabSheet4");
        auto* pv = new QVBoxLayout(page);
        auto* bar = new QHBoxLayout;
        ComboBox_Ware = named(new QComboBox(page), "ComboBox_Ware");
        RadioExpiry[0] = named(new QRadioButton(QStringLiteral("还有"), page), "RadioExpiry1");
        RadioExpiry[1] = named(new QRadioButton(QStringLiteral("所有已到期的商品"), page), "RadioExpiry2");
        RadioExpiry[0]->setChecked(true);
        AdvEdit5 = remindNumberBox(page, "AdvEdit5");
        Label_ExpiryDays = named(new QLabel(QStringLiteral("天到期的商品"), page), "Label_ExpiryDays");
        Btn_ExpiryQuery = button(page, "Btn_ExpiryQuery", QStringLiteral("查询"));
        bar->addWidget(new QLabel(QStringLiteral("仓库名称："), page));
        bar->addWidget(ComboBox_Ware);
        bar->addWidget(RadioExpiry[0]);
        bar->addWidget(AdvEdit5);
        bar->addWidget(Label_ExpiryDays);
        bar->addWidget(RadioExpiry[1]);
        bar->addWidget(Btn_ExpiryQuery);
        bar->addStretch();
        pv->addLayout(bar);
        CDS_gq = new tp::ClientDataSet(QStringLiteral("CDS_gq"), this);
        DBGridEh4 = remindGrid(page, "DBGridEh4", CDS_gq,
                               {{"id", "单据号", 0, FooterValueType::StaticText, "记录数："},
                                {"Date_Time", "日期", 0, FooterValueType::Count},
                                {"W_Name", "仓库名称"},
                                {"P_ID", "商品编号"},
                                {"P_name", "商品名称"},
                                {"Unit_SL", "数量", 0, FooterValueType::Sum},
                                {"Useful_Life", "有效期至"}});
        pv->addWidget(DBGridEh4);
        PageControl1->addTab(page, QStringLiteral("商品过期提醒"));
        // Choosing the day count only prepares the box and waits for Enter or the button, whereas
        // the other choice needs no number and queries at once.
        connect(RadioExpiry[0], &QRadioButton::clicked, this, [this] {
            AdvEdit5->setEnabled(true);
            Label_ExpiryDays->setEnabled(true);
            AdvEdit5->setFocus();
        });
        connect(RadioExpiry[1], &QRadioButton::clicked, this, [this] {
            AdvEdit5->setEnabled(false);
            Label_ExpiryDays->setEnabled(false);
            queryExpiry();
        });
        connect(AdvEdit5, &QLineEdit::returnPressed, this, &TF_Remind::queryExpiry);
        connect(Btn_ExpiryQuery, &QPushButton::clicked, this, &TF_Remind::queryExpiry);
        connect(DBGridEh4, &QAbstractItemView::doubleClicked, this, &TF_Remind::viewDocument);
        gridMenu(DBGridEh4, true);
    }
    // birthdays
    {
        auto* page = named(new QWidget, "TabSheet5");
        auto* pv = new QVBoxLayout(page);
        auto* bar = new QHBoxLayout;
        RadioBirth[0] = named(new QRadioButton(QStringLiteral("显示当天过生日的会员"), page), "RadioBirth1");
        RadioBirth[1] = named(new QRadioButton(QStringLiteral("显示近"), page), "RadioBirth2");
        RadioBirth[2] = named(new QRadioButton(QStringLiteral("显示"), page), "RadioBirth3");
        RadioBirth[0]->setChecked(true);
        Edit_NearDays = remindNumberBox(page, "Edit_NearDays");
        Edit_AfterDays = remindNumberBox(page, "Edit_AfterDays");
        Edit_NearDays->setEnabled(false);
        Edit_AfterDays->setEnabled(false);
        Btn_BirthQuery = button(page, "Btn_BirthQuery", QStringLiteral("查询"));
        Btn_BirthSms = button(page, "Btn_BirthSms", QStringLiteral("群发短信"));
        bar->addWidget(RadioBirth[0]);
        bar->addWidget(RadioBirth[1]);
        bar->addWidget(Edit_NearDays);
        bar->addWidget(new QLabel(QStringLiteral("天过生日的会员"), page));
        bar->addWidget(RadioBirth[2]);
        bar->addWidget(Edit_AfterDays);
        bar->addWidget(new QLabel(QStringLiteral("天后过生日的会员"), page));
        bar->addWidget(Btn_BirthQuery);
        bar->addWidget(Btn_BirthSms);
        bar->addStretch();
        pv->addLayout(bar);
        CDS_sr = new tp::ClientDataSet(QStringLiteral("CDS_sr"), this);
        DBGridEh5 = remindGrid(page, "DBGridEh5", CDS_sr,
                               {{"M_ID", "会员卡号", 0, FooterValueType::StaticText, "记录数："},
                                {"M_name", "会员姓名", 0, FooterValueType::Count},
                                {"Remind_bz", "会员生日"},
                                {"M_Tel", "联系电话"},
                                {"M_Address", "联系地址"},
                                {"M_Bz", "备注"}});
        pv->addWidget(DBGridEh5);
        PageControl1->addTab(page, QStringLiteral("会员生日提醒"));
        connect(RadioBirth[0], &QRadioButton::clicked, this, [this] {
            Edit_NearDays->setEnabled(false);
            Edit_AfterDays->setEnabled(false);
            queryBirthdays();
        });
        // Exactly one of the two day boxes is enabled at a time. As a number is still expected, no
        // query runs here, unlike the choice for the current day.
        for (int i : {1, 2})
            connect(RadioBirth[i], &QRadioButton::clicked, this, [this, i] {
                QLineEdit* mine = i == 1 ? Edit_NearDays : Edit_AfterDays;
                QLineEdit* other = i == 1 ? Edit_AfterDays : Edit_NearDays;
                mine->setEnabled(true);
                other->setEnabled(false);
                mine->setFocus();
            });
        connect(Edit_NearDays, &QLineEdit::returnPressed, this, &TF_Remind::queryBirthdays);
        connect(Edit_AfterDays, &QLineEdit::returnPressed, this, &TF_Remind::queryBirthdays);
        connect(Btn_BirthQuery, &QPushButton::clicked, this, &TF_Remind::queryBirthdays);
        connect(Btn_BirthSms, &QPushButton::clicked, this, [this] { massSms(PageBirthday); });
    }

    // These commands are shared by all tabs and look up the current tab when they run, so the same
    // slots serve the buttons, the function keys and the grid menus.
    connect(Btn_Export, &QPushButton::clicked, this, &TF_Remind::exportPage);
    connect(Btn_Print, &QPushButton::clicked, this, &TF_Remind::printPage);
    connect(Btn_View, &QPushButton::clicked, this, &TF_Remind::viewDocument);
    connect(Btn_Exit, &QPushButton::clicked, this, &QDialog::reject);
    // The button is usable only on the repayment tab. The connection is made after the tabs are
    // added and the window opens on that tab, so the button's initial enabled state already fits.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int i) { Btn_View->setEnabled(i == PageRepay); });

    // opening
    U_Public::SetDBGrid(this);
    PageControl1->setCurrentIndex(PageRepay);
    ComboBox_Alarm->setCurrentIndex(0);
    // Entry 0 stands for no warehouse filter, and queryExpiry relies on it coming before the real
    // names. Adding the first item to an empty combo box changes its index, which is one reason
    // its signal is connected only at the end.
    ComboBox_Ware->addItem(QStringLiteral("所有仓库"));
    ComboBox_Ware->addItems(U_Public::Ware_Name);
    ComboBox_Ware->setCurrentIndex(0);
    // Customers are not queried on opening, so CDS_kh holds no result until the user asks for one.
    queryRepay();
    queryStock();
    tp::IniFile ini = U_Public::SysSetupIni();
    CheckBox1->setChecked(ini.ReadBool(kRemindSection, QStringLiteral("CheckBox1"), true));
    // The saved number has to be in the box before queryExpiry below reads it. With the default of
    // 0 the range is empty, and the expiry list starts without rows.
    AdvEdit5->setText(QString::number(ini.ReadInteger(kRemindSection, QStringLiteral("AdvEdit5"), 0)));
    queryExpiry();
    U_Public::RestoreGridLayouts(this);
    // the settings are written on every change, also when the window closes without a query
    connect(CheckBox1, &QCheckBox::toggled, this, [](bool on) { U_Public::SysSetupIni().WriteBool(kRemindSection, QStringLiteral("CheckBox1"), on); });
    // Connected after the saved value was loaded, so opening the window does not write it back.
    // Each keystroke is stored, and an emptied box is stored as 0 because toInt fails with 0.
    connect(AdvEdit5, &QLineEdit::textChanged, this, [](const QString& t) {
        U_Public::SysSetupIni().WriteInteger(kRemindSection, QStringLiteral("AdvEdit5"), t.toInt());
    });
    // From here on a new choice queries at once. Connected earlier, filling the boxes above would
    // already have run the queries, before the rest of the settings were in place.
    connect(ComboBox_Alarm, &QComboBox::currentIndexChanged, this, &TF_Remind::queryStock);
    connect(ComboBox_Ware, &QComboBox::currentIndexChanged, this, &TF_Remind::queryExpiry);
}

TF_Remind::~TF_Remind() = default;

// Builds one menu per grid, owned by the dialog, and opens it through the custom context menu
// signal. The actions other than the column setup act on the current tab, which is the tab of the
// clicked grid, since only that one is visible.
QMenu* TF_Remind::gridMenu(DBGridEh* grid, bool viewDocuments)
{
    auto* menu = new QMenu(this);
    menu->addAction(QStringLiteral("设置显示列"), this, [grid] { U_Public::SeTtitle(grid); });
    menu->addAction(QStringLiteral("导    出"), this, &TF_Remind::exportPage);
    menu->addAction(QStringLiteral("打    印"), this, &TF_Remind::printPage);
    if (viewDocuments) menu->addAction(QStringLiteral("查看单据"), this, &TF_Remind::viewDocument);
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area the signal's position is relative to the viewport, not to the outer
    // widget. Mapping from the grid itself would shift the menu by the size of the headers.
    connect(grid, &QWidget::customContextMenuRequested, this, [grid, menu](const QPoint& at) { menu->popup(grid->viewport()->mapToGlobal(at)); });
    return menu;
}

// Runs the birthday query on the first show only. Qt sends a show event each time the window
// reappears, and without m_shown a reopened or restored window would query again and lose the
// selected row.
void TF_Remind::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_shown) return;
    m_shown = true;
    queryBirthdays();
}

// The exit button, Esc and the window's close box all reach this through reject(), so the layouts
// are saved in one place. Saving comes before the base call, which hides the dialog and ends its
// modal loop.
void TF_Remind::done(int r)
{
    U_Public::SaveGridLayouts(this);
    QDialog::done(r);
}

// Receives only keys the focused child has not consumed. Handled keys return at once; everything
// else goes to QDialog, which keeps its usual treatment of Enter.
void TF_Remind::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_F2: exportPage(); return;
    case Qt::Key_F3: printPage(); return;
    case Qt::Key_F4: viewDocument(); return;
    case Qt::Key_Escape: reject(); return;
    default: break;
    }
    QDialog::keyPressEvent(event);
}

// Relies on the Page values matching the order of the addTab calls; inserting a tab means changing
// the enum at the same place. The birthday tab gives null, so callers must test the result before
// using it.
DBGridEh* TF_Remind::currentGrid() const
{
    switch (PageControl1->currentIndex()) {
    case PageRepay: return DBGridEh1;
    case PageCustomers: return DBGridEh2;
    case PageStock: return DBGridEh3;
    case PageExpiry: return DBGridEh4;
    default: return nullptr;
    }
}

void TF_Remind::exportPage()
{
    if (DBGridEh* g = currentGrid()) U_Public::SaveExcel(g);
}

void TF_Remind::printPage()
{
    // The tab's caption doubles as the title of the printout.
    if (DBGridEh* g = currentGrid()) U_Public::PrintGrid(g, PageControl1->tabText(PageControl1->currentIndex()));
}

// ---- queries ----------------------------------------------------------------------------------

void TF_Remind::queryRepay()
{
    // Taken once per query, so every bound in the statement counts from the same day even if
    // midnight passes while it is being built.
    const QDate today = remindToday();
    // qk is YS_je less SS_je, YH_je and yfk_je: 1000 - 600 - 50 - 100 leaves 250 and the sale is
    // listed, while 0 or less drops it. A null in any of the four makes the result null, which
    // also fails the test.
    QString sql = QStringLiteral("select a.id, a.Date_Time, a.C_id, a.C_Name, b.C_Tel, b.C_Linkman, b.C_Address, a.Personnel_Name, a.W_Name, "
                                 "a.InvoiceNO, a.Settlement, a.Dj_zt, a.bz as BZ, a.HK_Date_Time, "
                                 "(a.YS_je - a.SS_je - a.YH_je - a.yfk_je) as qk from PJ_CK a join CustomerBasic b on a.C_id=b.C_ID "
                                 "where a.Dj_zt in (1,4) and (a.YS_je - a.SS_je - a.YH_je - a.yfk_je) > 0");
    // Cuts the repayment date to its first ten characters, so a time of day cannot spoil the
    // comparison. A null date becomes empty text, which sorts before every date and therefore
    // falls under the overdue choice.
    const QString due = QStringLiteral("substr(coalesce(a.HK_Date_Time,''),1,10)");
    // The third button adds no date condition. The near range leaves out the current day, which
    // has its own button: on 2024-03-10 with 5 days it runs from 2024-03-11 to 2024-03-15, and
    // with 0 days it is empty.
    if (RadioRepay[0]->isChecked()) sql += QStringLiteral(" and %1=%2").arg(due, remindDay(today));
    else if (RadioRepay[1]->isChecked()) sql += QStringLiteral(" and %1<%2").arg(due, remindDay(today));
    else if (RadioRepay[3]->isChecked())
        sql += QStringLiteral(" and %1>%2 and %1<=%3").arg(due, remindDay(today), remindDay(today.addDays(Edit_RepayDays->text().toInt())));
    sql += QStringLiteral(" order by a.id");
    tp::BusyCursor busy;
    if (U_Public::Select_SQL(sql, *CDS_hk) && !CDS_hk->IsEmpty()) CDS_hk->First();
}

void TF_Remind::queryCustomers()
{
    const QDate today = remindToday();
    // The inner select gives the latest sale and the sum of YS_JE - YH_JE. The left join keeps
    // customers without any sale; for them rq stays null and zje becomes 0. Customers with C_Stop
    // other than 0 are left out.
    QString sql = QStringLiteral("select c.C_ID, coalesce(s.C_Name, c.C_Name) as C_Name, s.rq, coalesce(s.zje, 0) as zje, c.C_Linkman, c.C_Tel, "
                                 "c.C_Address, c.C_BZ from CustomerBasic c left join (select C_ID, C_Name, max(Date_Time) as rq, "
                                 "sum(YS_JE - YH_JE) as zje from PJ_CK group by C_ID, C_Name) s on c.C_ID=s.C_ID where c.C_Stop=0");
    // Counts back from today: on 2024-03-31 with 30 days the limit is 2024-03-01, so a last sale
    // on 2024-02-29 is listed and one on 2024-03-01 is not. Customers who never bought have a null
    // rq and need the separate test, since null fails any comparison. When both boxes are ticked,
    // both conditions must hold.
    if (CheckBox_Days->isChecked())
        sql += QStringLiteral(" and (s.rq is null or substr(s.rq,1,10)<%1)").arg(remindDay(today.addDays(-Edit_Days->text().toInt())));
    // Fixed notation with two decimals always writes a point and no exponent, so the number is
    // valid SQL in any system language. An empty box counts as 0.00.
    if (CheckBox_Amount->isChecked())
        sql += QStringLiteral(" and coalesce(s.zje, 0)<%1").arg(QString::number(Edit_Amount->text().toDouble(), 'f', 2));
    sql += QStringLiteral(" order by c.C_ID");
    tp::BusyCursor busy;
    if (U_Public::Select_SQL(sql, *CDS_kh) && !CDS_kh->IsEmpty()) CDS_kh->First();
}

void TF_Remind::queryStock()
{
    QString goods;
    const QString text = Edit_Goods->text();
    // A search of blanks only means no filter. Otherwise the text is matched against the code, the
    // name and the short name, with blanks at its ends passed on as typed.
    if (!text.trimmed().isEmpty()) {
        const QString like = U_Public::LikeStr(text) + U_Public::LikeEscape;
        goods = QStringLiteral(" and (b.P_ID like %1 or b.P_Name like %1 or b.P_NameShort like %1)").arg(like);
    }
    // Builds the select for one side of the limits. Stock is first summed per goods code over all
    // its rows, and a limit of 0 means none is set. With limits 100 and 10, a stock of 120 is an
    // upper alarm, 5 a lower one, and exactly 100 or 10 neither. The label in lx is also the first
    // sort key, so rewording it can change which part comes first.
    auto part = [&](bool upper) {
        return QStringLiteral("select b.P_ID, b.P_Name, b.P_Unit, b.P_Type, s.sl, b.P_StockUp, b.P_StockDown, '%1' as lx, b.Lately_PurchasePrice, "
                              "b.P_TM from (select P_ID, sum(Part_SL) as sl from Stock group by P_ID) s join PartBasic b on s.P_ID=b.P_ID "
                              "where %2")
                   .arg(upper ? QStringLiteral("超出上限") : QStringLiteral("超出下限"),
                        upper ? QStringLiteral("b.P_StockUp<>0 and s.sl>b.P_StockUp") : QStringLiteral("b.P_StockDown<>0 and s.sl<b.P_StockDown")) +
               goods;
    };
    const int kind = ComboBox_Alarm->currentIndex();
    // Both parts select the same columns in the same order, as the union requires and as sorting
    // by column number assumes.
    QString sql = kind == 1 ? part(true) : kind == 2 ? part(false) : part(true) + QStringLiteral(" union all ") + part(false);
    // the upper-limit alarms first, each part by goods code (a compound select orders by position)
    sql += QStringLiteral(" order by 8, 1");
    tp::BusyCursor busy;
    if (U_Public::Select_SQL(sql, *CDS_kc) && !CDS_kc->IsEmpty()) CDS_kc->First();
}

void TF_Remind::queryExpiry()
{
    const QDate today = remindToday();
    QString sql = QStringLiteral("select a.id, a.Date_Time, a.W_Name, a.P_ID, b.P_Name as P_name, a.Unit_SL, a.Useful_Life from StockChange a "
                                 "join PartBasic b on a.P_ID=b.P_ID where a.T_SL>0 and a.zt in (1,2,5,8,10,12) and coalesce(a.Useful_Life,'')<>''");
    // Index 0 is the entry for all warehouses, so only a later one is compared by name.
    if (ComboBox_Ware->currentIndex() > 0) sql += QStringLiteral(" and a.W_Name=") + U_Public::QuotedStr(ComboBox_Ware->currentText());
    // The two choices do not overlap: goods ending today count as expired, and the day range
    // starts tomorrow. On 2024-03-10 with 7 days it covers 2024-03-11 to 2024-03-17.
    if (RadioExpiry[0]->isChecked())
        sql += QStringLiteral(" and a.Useful_Life>%1 and a.Useful_Life<=%2").arg(remindDay(today), remindDay(today.addDays(AdvEdit5->text().toInt())));
    else
        sql += QStringLiteral(" and a.Useful_Life<=%1").arg(remindDay(today));
    sql += QStringLiteral(" order by a.Auto_ID");
    tp::BusyCursor busy;
    if (U_Public::Select_SQL(sql, *CDS_gq) && !CDS_gq->IsEmpty()) CDS_gq->First();
}

QString TF_Remind::birthdayRange(const QString& column, const QString& from, const QString& to)
{
    // From '12-28' to '01-03' the end sorts before the start, so a birthday matches when it is at
    // or after '12-28' or at or before '01-03'. That form needs its parentheses: the caller puts
    // it behind an "and", and a bare "or" would let rows in regardless of the conditions before
    // it. Equal ends match that single day.
    const QString a = U_Public::QuotedStr(from), b = U_Public::QuotedStr(to);
    // a range past the year's end runs on from its start
    if (to < from) return QStringLiteral("(%1>=%2 or %1<=%3)").arg(column, a, b);
    return QStringLiteral("%1>=%2 and %1<=%3").arg(column, a, b);
}

void TF_Remind::queryBirthdays()
{
    const QDate today = remindToday();
    // These turn the same calendar day into the text to be compared with M_Birthday, one for each
    // calendar. The day offset is added to the date before conversion, so month lengths are
    // settled by then.
    auto solar = [](const QDate& d) { return d.toString(QStringLiteral("MM-dd")); };
    auto lunar = [](const QDate& d) { return Calendar::FormatDate(d, 1); };
    // The near range includes today, and the "days after" choice is one exact day. On 2024-03-10
    // with 5 days, the solar near range is '03-10' to '03-15', while the other matches '03-15'
    // alone.
    auto condition = [&](const std::function<QString(const QDate&)>& value) {
        const QString col = QStringLiteral("M_Birthday");
        if (RadioBirth[1]->isChecked()) return birthdayRange(col, value(today), value(today.addDays(Edit_NearDays->text().toInt())));
        const QDate day = RadioBirth[2]->isChecked() ? today.addDays(Edit_AfterDays->text().toInt()) : today;
        return QStringLiteral("%1=%2").arg(col, U_Public::QuotedStr(value(day)));
    };
    // BirState picks the calendar a member's birthday is kept in, so each member can appear in one
    // half of the union only. Remind_bz joins the calendar label and the birthday, and as the
    // fifth column it is what the sort uses; moving columns would break that.
    auto part = [&](int state, const QString& label, const std::function<QString(const QDate&)>& value) {
        return QStringLiteral("select M_ID, M_Name as M_name, M_Tel, '生日提醒' as lx, '%1' || M_Birthday as Remind_bz, M_Money, M_Consume, "
                              "M_Integral, M_Address, M_Bz from Member where coalesce(M_Birthday,'')<>'' and BirState=%2 and ")
                   .arg(label)
                   .arg(state) +
               condition(value);
    };
    // the solar birthdays before the lunar ones, each by day, then member
    const QString sql = part(0, QStringLiteral("公历"), solar) + QStringLiteral(" union all ") + part(1, QStringLiteral("农历"), lunar) +
                        QStringLiteral(" order by 5, 1");
    tp::BusyCursor busy;
    if (U_Public::Select_SQL(sql, *CDS_sr) && !CDS_sr->IsEmpty()) CDS_sr->First();
}

// ---- commands ---------------------------------------------------------------------------------

void TF_Remind::massSms(int page)
{
    // Any page other than repayment or customers falls to the birthday list, so only those three
    // may be passed.
    tp::ClientDataSet* ds = page == PageRepay ? CDS_hk : page == PageCustomers ? CDS_kh : CDS_sr;
    // The customer list stays unqueried until the user asks for it, hence the test for an open
    // dataset before the one for rows.
    if (!ds->Active() || ds->IsEmpty()) return;
    // The phone column differs by list, and the query behind each page must keep selecting it even
    // if its grid no longer shows it.
    U_Public::OpenSmsWithNumbersOf(*ds, page == PageBirthday ? QStringLiteral("M_Tel") : QStringLiteral("C_Tel"));
}

void TF_Remind::viewDocument()
{
    // F4, double clicks and menu entries reach this from other tabs too, where the button's
    // disabled state does not help, so the tab is tested here.
    if (PageControl1->currentIndex() != PageRepay || !CDS_hk->Active() || CDS_hk->IsEmpty()) return;
    // The list also holds sales with Dj_zt 4; for those the command ends here without opening
    // anything.
    if (CDS_hk->FieldByName(QStringLiteral("Dj_zt")).AsInteger() != 1) return;
    U_Print::Print_Xsck_Cx(CDS_hk->FieldByName(QStringLiteral("id")).AsString(), true);
}
