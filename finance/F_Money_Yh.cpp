/*
 * Shows the movements of cash and bank accounts, gathered from several tables, and lets the
 * manually booked ones be added, changed and deleted. detailSql joins the entries of kSources into
 * one select under common column names; runQuery loads it into the detail page and folds the same
 * rows into the totals per account. The entry methods open a dialog, query again when it is
 * accepted and, apart from a new transfer, move to the row concerned. Modify and Delete first pass
 * manualEntry, which decides by the prefix of T_ID. The account box filters the query, and an
 * index of 0 or -1 there means all accounts.
 */
#include "F_Money_Yh.h"

#include "F_Money_Yh_Crk.h"

#include "MoneyDialogs.h"

#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/widgets/DecimalEdit.h"
#include "client_shell/U_Public_Lookups.h"
#include "client_shell/U_Public_Session.h"
#include "protocol/StatementsFinance.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"
#include "server_access/U_Public_Net.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QPushButton>

namespace {

// Told to the user by manualEntry when a row's number begins with neither CR nor ZZ.
const QString kOnlyManual = QStringLiteral("只能修改出款、入款、转账的记录，其它记录不能修改！");

TQueryForm::Setup cashBankSetup()
{
    TQueryForm::Setup s;
    s.form = QStringLiteral("F_Money_Yh");
    s.caption = QStringLiteral("现金银行");
    s.criteria = TQueryForm::Dates;
    s.status = QStringLiteral("  F2-入款 F3-出款 F4-转账 F5-导出 F6-打印 Esc-退出");
    return s;
}

// One source of account movements: its rows, columns and period column.
struct Source {
    // Has to contain a where, 1=1 if there is no other condition, because the period and account
    // filters are appended as further and terms.
    const char* from;     // table and its own condition
    // The table's own column name, used both in the select and in the account filter, since a
    // where clause can't refer to the alias Settlement.
    const char* account;  // settlement-method column
    // Signed as seen from the account: a source that takes money out has a minus in front, such as
    // -SF or -je, so that plain addition gives the total.
    const char* amount;
    const char* period;   // the period column; nullptr: always included
    // An SQL expression like its neighbours: a column name, or a constant that brings its own
    // single quotes.
    const char* sm;
    const char* handler;
    const char* entered;
    const char* remark;
    // Becomes T_ID. Sources that give '' here have rows that manualEntry refuses, as an empty
    // number has no prefix.
    const char* number;
    const char* balance;
};

// In the order the detail list shows them.
const Source kSources[] = {
    {"Settlement where 1=1", "Settlement", "S_Money", nullptr, "'期初建账'", "''", "''", "''", "''", "dqje"},
    {"Xj_Yh_jl where 1=1", "mc", "je", "rq", "sm", "Personnel_Name", "jrrq", "bz", "T_ID", "dqje"},
    {"pj_rk where 1=1", "Settlement", "-SF", "Date_Time", "sm", "Personnel_Name", "rk_jrrq", "bz", "''", "dqje"},
    {"pj_ck where 1=1", "Settlement", "SS", "Date_Time", "sm", "Personnel_Name", "ck_jrrq", "bz", "''", "dqje"},
    {"Fy_Sr_jl where zt=0", "Settlement", "-je", "rq", "'费用支出'", "Personnel_Name", "jrrq", "bz", "''", "dqje"},
    {"Fy_Sr_jl where zt=1", "Settlement", "je", "rq", "'其它收入'", "Personnel_Name", "jrrq", "bz", "''", "dqje"},
    {"M_Money where 1=1", "Settlement", "M_M_Money", "M_DataTime", "'会员交费'", "''", "M_DataTime", "M_M_bz", "''", "dqje"},
    {"Wxjl where Wxjl_Khwxzt=3", "Wxjl_Qj_Fkfs", "Wxjl_Qj_je", "Wxjl_Qj_Qjrq", "'维修结算'", "Wxjl_Qj_jbr", "Wxjl_Qj_Qjrq", "''",
     "Wxjl_ID", "0"},
};

// The tables hold Chinese constants, which a Latin-1 conversion would garble, so the literals are
// read as UTF-8.
QString L(const char* s) { return QString::fromUtf8(s); }

} // namespace

TF_Money_Yh::TF_Money_Yh(QWidget* parent) : TQueryForm(cashBankSetup(), parent)
{
    // before the list's own 导出, 打印 and 退出
    SpeedButton_Rk = toolButton("SpeedButton12", QStringLiteral("入款"), QStringLiteral("快捷键是：F2"), true);
    SpeedButton_Ck = toolButton("SpeedButton_Ck", QStringLiteral("出款"), QStringLiteral("快捷键是：F3"), true);
    SpeedButton_Zz = toolButton("SpeedButton3", QStringLiteral("转账"), QStringLiteral("快捷键是：F4"), true);
    connect(SpeedButton_Rk, &QPushButton::clicked, this, &TF_Money_Yh::Deposit);
    connect(SpeedButton_Ck, &QPushButton::clicked, this, &TF_Money_Yh::Withdraw);
    connect(SpeedButton_Zz, &QPushButton::clicked, this, &TF_Money_Yh::Transfer);
    SpeedButton10->setToolTip(QStringLiteral("快捷键是：F5"));
    SpeedButton12->setToolTip(QStringLiteral("快捷键是：F6"));
    SpeedButton13->setToolTip(QStringLiteral("快捷键是：Esc"));
    bindKey(Qt::Key_F2, [this] { Deposit(); });
    bindKey(Qt::Key_F3, [this] { Withdraw(); });
    bindKey(Qt::Key_F4, [this] { Transfer(); });
    bindKey(Qt::Key_F5, [this] { exportCurrent(); });
    bindKey(Qt::Key_F6, [this] { printCurrent(); });

    addCriterion(new QLabel(QStringLiteral("账户名称："), this));
    AdvComboBox4 = new QComboBox(this);
    AdvComboBox4->setObjectName(QStringLiteral("AdvComboBox4"));
    AdvComboBox4->setEditable(false);
    AdvComboBox4->setMinimumWidth(120);
    QList<bool> credit;
    U_Public::Load_Settlement(AdvComboBox4, credit, -1);
    AdvComboBox4->insertItem(0, fin::kAll);
    // Set after the insert, which would have moved a current account from index 0 to 1. The window
    // so opens with all accounts.
    AdvComboBox4->setCurrentIndex(0);
    // only the user's choice runs the query; the program's selections do not
    connect(AdvComboBox4, &QComboBox::activated, this, [this] { Query(); });
    addCriterion(AdvComboBox4);

    // Adds a menu entry in front of a given action. Since the anchor stays put, consecutive calls
    // appear in the menu in the order they are written. The menu is the parent of the action and
    // deletes it.
    const auto item = [this](QMenu* m, QAction* before, const QString& text, void (TF_Money_Yh::*slot)()) {
        auto* a = new QAction(text, m);
        connect(a, &QAction::triggered, this, slot);
        m->insertAction(before, a);
        return a;
    };

    m_summary = addTab(QStringLiteral("账户情况汇总"), QStringLiteral("DBGridEh1"), QStringLiteral("CDS_Hz"));
    DBGridEh* hz = grid(m_summary);
    hz->addColumn(QStringLiteral("Settlement"), QStringLiteral("账户名称"), 160);
    hz->addColumn(QStringLiteral("je"), QStringLiteral("发生金额"), 120, ColumnKind::Money);
    hz->setFooter(QStringLiteral("je"), FooterValueType::Sum);
    connect(hz, &QAbstractItemView::doubleClicked, this, &TF_Money_Yh::ShowDetail);
    QMenu* m = gridMenu(m_summary);
    // the column chooser serves the detail list only
    m->actions().value(0)->setVisible(false);
    // Hidden, not removed, so the export item is still found at index 2.
    m->actions().value(1)->setVisible(false);
    // Remembered as a pointer because its index changes with every entry put in front of it.
    QAction* exportItem = m->actions().value(2);
    item(m, exportItem, QStringLiteral("入    款"), &TF_Money_Yh::Deposit);
    item(m, exportItem, QStringLiteral("出    款"), &TF_Money_Yh::Withdraw);
    item(m, exportItem, QStringLiteral("转    账"), &TF_Money_Yh::Transfer);
    m->insertSeparator(exportItem);
    m->addSeparator();
    m->addAction(QStringLiteral("查看账户明细"), this, &TF_Money_Yh::ShowDetail);

    m_detail = addTab(QStringLiteral("账户情况明细"), QStringLiteral("DBGridEh2"), QStringLiteral("CDS_Mx"));
    DBGridEh* mx = grid(m_detail);
    mx->addColumn(QStringLiteral("Settlement"), QStringLiteral("账户名称"), 110);
    mx->addColumn(QStringLiteral("rq"), QStringLiteral("单据日期"), 140);
    mx->addColumn(QStringLiteral("zje"), QStringLiteral("发生金额"), 100, ColumnKind::Money);
    mx->addColumn(QStringLiteral("dqje"), QStringLiteral("当前余额"), 100, ColumnKind::Money);
    mx->addColumn(QStringLiteral("Personnel_Name"), QStringLiteral("经办人"), 80);
    mx->addColumn(QStringLiteral("jrrq"), QStringLiteral("发生日期"), 140);
    mx->addColumn(QStringLiteral("sm"), QStringLiteral("说明"), 140);
    mx->addColumn(QStringLiteral("bz"), QStringLiteral("备注"), 180);
    mx->setFooter(QStringLiteral("Settlement"), FooterValueType::StaticText, QStringLiteral("记录数："));
    mx->setFooter(QStringLiteral("rq"), FooterValueType::Count);
    mx->setFooter(QStringLiteral("zje"), FooterValueType::Sum);
    connect(mx, &QAbstractItemView::doubleClicked, this, &TF_Money_Yh::Modify);
    QMenu* d = gridMenu(m_detail);
    // From here on the anchor belongs to the detail page's menu, whose entries need an action of
    // that same menu to stand before.
    exportItem = d->actions().value(2);
    item(d, exportItem, QStringLiteral("入    款"), &TF_Money_Yh::Deposit);
    item(d, exportItem, QStringLiteral("出    款"), &TF_Money_Yh::Withdraw);
    item(d, exportItem, QStringLiteral("转    账"), &TF_Money_Yh::Transfer);
    // Splits bookings from the two entries that act on the current row; the second separator below
    // sets both groups off from the export.
    d->insertSeparator(exportItem);
    item(d, exportItem, QStringLiteral("修    改"), &TF_Money_Yh::Modify);
    item(d, exportItem, QStringLiteral("删    除"), &TF_Money_Yh::Delete);
    d->insertSeparator(exportItem);
    resize(900, 560);
    finishSetup();
}

// ---- the query ----

namespace {

// Gives the extra condition for the chosen account, or nothing for index 0 (all) and -1 (no
// selection). With account X and column mc the result is: and mc='X'. Both values are filled in by
// a single arg call, so a percent sign with a digit in an account name is not taken for a
// placeholder.
QString accountIs(const QComboBox* box, const QString& column)
{
    return box->currentIndex() > 0 ? QStringLiteral(" and %1=%2").arg(column, U_Public::QuotedStr(box->currentText())) : QString();
}

} // namespace

// Builds one select per source and joins them. The columns must come in the same order in each
// part, as a union matches them by position, not by name. The parts are joined with union all
// because a plain union would merge two equal movements into one and falsify the totals.
QString TF_Money_Yh::detailSql() const
{
    QStringList parts;
    for (const Source& s : kSources) {
        // A source without a period column gets an empty text as rq and no period filter below, so
        // its rows appear whatever period is chosen; the account filter still applies to them.
        const QString period = s.period ? L(s.period) : QStringLiteral("''");
        // Qt reads up to two digits after a percent sign, so %10 to %12 are the tenth to twelfth
        // arguments, not %1 followed by a digit.
        parts << QStringLiteral("select %1 as Settlement, %2 as rq, %3 as jrrq, %4 as zje, %5 as Personnel_Name, %6 as sm,"
                                " %7 as bz, %8 as T_ID, %9 as dqje from %10%11%12")
                     .arg(L(s.account), period, L(s.entered), L(s.amount), L(s.handler), L(s.sm), L(s.remark), L(s.number),
                          L(s.balance), L(s.from), s.period ? periodFilter(L(s.period)) : QString(),
                          accountIs(AdvComboBox4, L(s.account)));
    }
    // The sort goes by column position, which holds for the whole union although the tables name
    // their columns differently.
    return parts.join(QStringLiteral(" union all ")) + QStringLiteral(" order by 2, 8"); // rq, T_ID
}

void TF_Money_Yh::runQuery(int)
{
    tp::ClientDataSet& mx = *dataSet(m_detail);
    tp::ClientDataSet& hz = *dataSet(m_summary);
    // Closing the summary on failure keeps totals of an earlier query from standing beside a
    // detail that was not loaded.
    if (!U_Public::Select_SQL(detailSql(), mx)) {
        if (hz.Active()) hz.Close();
        return;
    }
    // the summary is the sum of the detail's rows per account: folded here from the rows just read
    // instead of a second pass of the server over the year
    QMap<QString, tp::Currency> sums;
    // Looked up once, ahead of the loop over the rows.
    const int account = mx.FieldIndex(QStringLiteral("Settlement")), amount = mx.FieldIndex(QStringLiteral("zje"));
    for (int r = 0; r < mx.RecordCount(); ++r) {
        const QVariant v = mx.cellAt(r, amount);
        // The entry is created before the amount is tested, so an account whose amounts are all
        // null still gets a line with 0. Amounts of 100, -30 and null for one account add up to
        // 70.
        tp::Currency& sum = sums[mx.cellAt(r, account).toString()];
        // Currency values are added as they are; any other numeric type goes through double first.
        if (v.isValid()) sum += v.metaType() == QMetaType::fromType<tp::Currency>() ? v.value<tp::Currency>() : tp::Currency::fromDouble(v.toDouble());
    }
    tp::DataPacket packet;
    packet.fields = {{QStringLiteral("Settlement"), tp::FieldType::String, 50}, {QStringLiteral("je"), tp::FieldType::Currency, 0}};
    packet.reserveRows(int(sums.size()));
    // QMap runs through its keys in sorted order, so the summary comes out sorted by account name
    // with one row for each.
    for (auto it = sums.cbegin(); it != sums.cend(); ++it) packet.appendRow({it.key(), QVariant::fromValue(it.value())});
    hz.LoadFromPacket(packet);
    if (!hz.IsEmpty()) hz.First();
    if (!mx.IsEmpty()) {
        // the opening rows have no date: first
        if (mx.indexNames().contains(QStringLiteral("px"))) mx.DeleteIndex(QStringLiteral("px"));
        // The data set is used again for each query, so an index of this name may be left from the
        // last one and is dropped above before it is added anew. An empty rq sorts ahead of every
        // date.
        mx.AddIndex(QStringLiteral("px"), QStringLiteral("rq"));
        mx.setIndexName(QStringLiteral("px"));
        // Called after the index is active, so that it means the first row in the new order.
        mx.First();
    }
}

void TF_Money_Yh::ShowDetail()
{
    tp::ClientDataSet& hz = *dataSet(m_summary);
    if (!hz.Active() || hz.IsEmpty()) return;
    // Setting the index in code does not emit activated, so the query has to be called explicitly.
    // An account that isn't in the box gives -1, and the detail then shows all accounts.
    AdvComboBox4->setCurrentIndex(AdvComboBox4->findText(hz.FieldByName(QStringLiteral("Settlement")).AsString()));
    Query();
    setCurrentTab(m_detail);
}

void TF_Money_Yh::takeAccounts(const QComboBox* accounts)
{
    // Kept as text, since the dialog's list may have other positions: with B chosen at index 2 and
    // one account added ahead of it, B is found at 3. If the account is gone the index becomes -1,
    // which filters nothing.
    const QString kept = AdvComboBox4->currentText();
    AdvComboBox4->clear();
    AdvComboBox4->addItem(fin::kAll);
    for (int i = 0; i < accounts->count(); ++i) AdvComboBox4->addItem(accounts->itemText(i));
    AdvComboBox4->setCurrentIndex(AdvComboBox4->findText(kept));
}

// Makes the row with this number current. An empty number stands for a new booking whose number
// the caller doesn't have; it goes to the last row, which runQuery's index makes the one with the
// latest rq.
void TF_Money_Yh::locate(const QString& number)
{
    tp::ClientDataSet& mx = *dataSet(m_detail);
    if (!mx.Active() || mx.IsEmpty()) return;
    if (number.isEmpty()) mx.Last();
    else mx.Locate(QStringLiteral("T_ID"), number);
}

// ---- entries ----

void TF_Money_Yh::depositOrWithdrawal(TF_Money_Yh_Crk& d, const QString& number)
{
    // A cancelled dialog leaves list, position and account box as they were.
    if (d.exec() != QDialog::Accepted) return;
    // a withdrawal is queried again too, so the list never misses what was just booked
    Query();
    // Has to follow the query, which replaces the rows and goes back to the first one.
    locate(number);
    takeAccounts(d.AdvComboBox1);
}

void TF_Money_Yh::Deposit()
{
    TF_Money_Yh_Crk d(this);
    // The dialog books a withdrawal unless it is switched over, which is why Withdraw has no such
    // call.
    d.showAsDeposit();
    depositOrWithdrawal(d, QString());
}

void TF_Money_Yh::Withdraw()
{
    TF_Money_Yh_Crk d(this);
    depositOrWithdrawal(d, QString());
}

void TF_Money_Yh::Transfer()
{
    TF_Money_Yh_Zz d(this);
    if (d.exec() != QDialog::Accepted) return;
    // Just the rows are read again; no row is searched for and the account box keeps its list.
    Query();
}

// Tells whether the current row may be changed or deleted here, and hands back its T_ID. The
// caller must have made sure that the detail is open and not empty. The number is set even when
// the answer is false, and the user has then already been told why.
bool TF_Money_Yh::manualEntry(QString& number) const
{
    const tp::ClientDataSet& mx = *dataSet(m_detail);
    number = mx.FieldByName(QStringLiteral("T_ID")).AsString();
    if (number.startsWith(QLatin1String("CR")) || number.startsWith(QLatin1String("ZZ"))) return true;
    tp::Msg::Info(kOnlyManual);
    return false;
}

namespace {

// The date part of rq: its first ten characters, so a time behind it is ignored. Text that is no
// date, an empty one included, gives the fallback.
QDate dayOf(const tp::ClientDataSet& row, QDate fallback)
{
    const QDate d = QDate::fromString(row.FieldByName(QStringLiteral("rq")).AsString().left(10), QStringLiteral("yyyy-MM-dd"));
    return d.isValid() ? d : fallback;
}

// A text that isn't in the list gives -1 and clears the selection.
void pick(QComboBox* box, const QString& text) { box->setCurrentIndex(box->findText(text)); }

} // namespace

void TF_Money_Yh::Modify()
{
    // The right is checked first, then that there is a row at all, because manualEntry reads the
    // current row without testing for one.
    if (!U_Public::CheckRight(tp::Rights::CashEntryChange)) return;
    tp::ClientDataSet& mx = *dataSet(m_detail);
    if (!mx.Active() || mx.IsEmpty()) return;
    QString number;
    if (!manualEntry(number)) return;
    const tp::Currency zje = mx.FieldByName(QStringLiteral("zje")).AsCurrency();
    // The sign is all that tells a withdrawal from a deposit, as both have CR numbers. A row of
    // -50 opens the withdrawal dialog with 50.00 in its box, while T_je keeps -50.
    const bool negative = zje < tp::Currency();
    const QString shown = (negative ? -zje : zje).toString(2); // the dialog takes the amount unsigned
    const QString handler = mx.FieldByName(QStringLiteral("Personnel_Name")).AsString();
    const QString remark = mx.FieldByName(QStringLiteral("bz")).AsString();
    if (number.startsWith(QLatin1String("CR"))) {
        TF_Money_Yh_Crk d(this);
        if (!negative) d.showAsDeposit();
        // The number marks the dialog as changing an existing entry; Deposit and Withdraw leave it
        // unset.
        d.Hint = number;
        d.T_je = zje;
        pick(d.AdvComboBox1, mx.FieldByName(QStringLiteral("Settlement")).AsString());
        d.AdvEdit1->setText(shown);
        d.AdvEdit2->setText(remark);
        pick(d.AdvComboBox2, handler);
        d.DateTimePicker1->setDate(dayOf(mx, d.DateTimePicker1->date()));
        // With the number given, the list returns to the changed entry instead of its last row.
        depositOrWithdrawal(d, number);
        return;
    }
    // Only ZZ numbers get this far, since manualEntry let nothing else pass and the CR branch has
    // returned.
    TF_Money_Yh_Zz d(this);
    d.Hint = number;
    tp::ClientDataSet halves;
    // A transfer is two rows with one number and the list's current row shows just one account, so
    // both are fetched. If that fails, the dialog is not opened.
    if (!U_Public::Select_SQL(QStringLiteral("select mc, je from Xj_Yh_jl where t_id=") + U_Public::QuotedStr(number), halves)) return;
    // The negative half names the account the money leaves, the other the one it reaches: with A
    // at -200 and B at 200, AdvComboBox1 shows A and AdvComboBox3 shows B.
    for (halves.First(); !halves.Eof(); halves.Next())
        pick(halves.FieldByName(QStringLiteral("je")).AsCurrency() < tp::Currency() ? d.AdvComboBox1 : d.AdvComboBox3,
             halves.FieldByName(QStringLiteral("mc")).AsString());
    d.AdvEdit1->setText(shown);
    pick(d.AdvComboBox2, handler);
    d.DateTimePicker1->setDate(dayOf(mx, d.DateTimePicker1->date()));
    d.AdvEdit2->setText(remark);
    if (d.exec() != QDialog::Accepted) return;
    Query();
    locate(number);
}

void TF_Money_Yh::Delete()
{
    if (!U_Public::CheckRight(tp::Rights::CashEntryDelete)) return;
    tp::ClientDataSet& mx = *dataSet(m_detail);
    if (!mx.Active() || mx.IsEmpty()) return;
    QString number;
    if (!manualEntry(number)) return;
    if (!tp::Msg::Question(QStringLiteral("是否要删除该出入款记录?"))) return;
    // Read before the rows are removed, for the log. For a transfer these are the account and
    // amount of the half that was selected.
    const QString account = mx.FieldByName(QStringLiteral("Settlement")).AsString();
    const QString amount = mx.FieldByName(QStringLiteral("zje")).AsString();
    // Deletes by number, not by row. If it fails, the method ends with no log entry and the list
    // unchanged.
    if (!U_Public::Exec_SQL(tp::Statements::finance::cashEntryDelete, {number})) return;
    U_Public::InsertLog(QStringLiteral("删除出入款:[账户名称") + account + QStringLiteral("];[金额") + amount + QStringLiteral("元]"));
    // both halves of a transfer leave the list at once
    while (mx.Locate(QStringLiteral("T_ID"), number)) mx.Delete();
}
