// The reminder window, opened by the main window's start-up timer and through the registry against
// a server in the test process on each engine: repayments by date choice, customers who have not
// bought, stock alarms, expiring goods, solar and lunar birthdays (with the year-end wrap), its
// settings, the document viewer and the hand-over of phones to the SMS window.
#include "TF_Remind.h"
#include "TF_SMS.h"
#include "member_test_support.h"

#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/F_Main.h"
#include "client_shell/FormNames.h"
#include "client_shell/FormRegistry.h"
#include "client_shell/U_Public_Session.h"
#include "client_shell/U_Public_Setup.h"
#include "client_shell/U_SMS.h"
#include "client_shell/tests/grid_view_support.h"
#include "client_shell/tests/print_test_support.h"
#include "protocol/Calendar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

using shelltest::ModalScript;
using shelltest::shownCells;
using shelltest::shownFooters;
using shelltest::shownRows;

// Dates are counted from the real current day, so day(-1) is yesterday and day(3) is three days
// ahead. The text form matches what the tests put into the date columns.
QString day(int offset) { return QDate::currentDate().addDays(offset).toString("yyyy-MM-dd"); }

// Sorting makes the comparison independent of the order in which an engine returns the rows.
// Duplicates stay in the list, so a test can also see that a customer is listed twice.
QStringList sortedColumn(const DBGridEh& grid, const char* field)
{
    QStringList out;
    for (const QStringList& r : shownCells(grid, {QString::fromLatin1(field)})) out << r.first();
    out.sort();
    return out;
}

// Shared ground for the reminder tests. The tests add their own sales, goods or members on top of
// the seeded customers, and open the window afterwards so that its opening query finds them.
class Reminders : public membertest::MemberFormTest {
protected:
    // Set in the constructor because gtest runs it before SetUp, so the folder is known before the
    // base fixture starts anything.
    Reminders() { programFolder = printtest::binFolder(); } // the print templates
    // this shop's customers, and admin's warehouses 总仓 and 分仓
    void seed() override
    {
        // The customers differ on purpose: K1 and K2 have phones, K3 has none and K4 is stopped.
        // K3 shows what happens without a phone or a purchase, and K4 must stay out of the
        // customer lists although it never bought either.
        ts->exec("insert into CustomerBasic (C_ID, C_Name, C_Tel, C_Linkman, C_Stop) values "
                 "('K1', '甲店', '13800138000', '老甲', 0), ('K2', '乙店', '13900139000', '老乙', 0), ('K3', '丙店', '', '', 0), "
                 "('K4', '停店', '13700137000', '', 1)");
        ts->exec("insert into U_Ware (U_Name, w_name) values ('admin', '总仓'), ('admin', '分仓')");
    }
    void TearDown() override
    {
        // The day is static in TF_Remind and would outlive the test that set it. A null date
        // clears it before the base class shuts down, so the next test in the process works with
        // the real day again.
        TF_Remind::setToday({});
        MemberFormTest::TearDown();
    }
    // The caller owns the window. Opening it already runs the queries of several pages, so rows
    // and the substituted day must be in place before this is called. If the registry gives
    // another type, the cast yields null and the expectation fails here.
    std::unique_ptr<TF_Remind> window()
    {
        std::unique_ptr<TF_Remind> w(qobject_cast<TF_Remind*>(FormRegistry::make(tp::forms::TF_Remind)));
        EXPECT_TRUE(w);
        if (w) w->show();
        return w;
    }
    // Writes one document row. YH_je and yfk_je are fixed at 0, so what is owed is due less paid:
    // 100 and 40 leave 60. An empty repayBy stands for no repayment date. Every arg call fills the
    // lowest placeholders still open, so the calls must keep the order of the numbers.
    void sale(const char* id, int kind, const char* customer, const char* name, const QString& date, double due, double paid,
              const QString& repayBy)
    {
        ts->exec(QString("insert into PJ_CK (id, Dj_zt, Date_Time, C_id, C_Name, YS_je, SS_je, YH_je, yfk_je, HK_Date_Time, Personnel_Name, bz) "
                         "values ('%1', %2, '%3 10:00:00', '%4', '%5', %6, %7, 0, 0, '%8', '李四', '')")
                     .arg(id)
                     .arg(kind)
                     .arg(date, customer, QString::fromUtf8(name))
                     .arg(due)
                     .arg(paid)
                     .arg(repayBy));
    }
};

// The operator keeps the reminders window on at the start.
class RemindersAtStart : public Reminders {
protected:
    bool remindersAtStart() const override { return true; }
};

TEST_P(RemindersAtStart, TheStartUpTimerOpensItOnceWhenTicked)
{
    // The script has to exist before the event loop runs, because the timer opens the window
    // modally and nothing else could then operate or close it.
    bool seen = false;
    ModalScript script;
    script.then([&](QWidget* w) {
        auto* r = qobject_cast<TF_Remind*>(w);
        // Returning false tells the script that this is not the window the step is meant for.
        if (!r) return false;
        seen = true;
        EXPECT_EQ(r->windowTitle(), "提醒查询");
        QStringList pages;
        for (int i = 0; i < r->PageControl1->count(); ++i) pages << r->PageControl1->tabText(i);
        EXPECT_EQ(pages, (QStringList{"客户还款提醒", "客户销售提醒", "库存报警提醒", "商品过期提醒", "会员生日提醒"}));
        EXPECT_EQ(r->PageControl1->currentIndex(), TF_Remind::PageRepay);
        EXPECT_TRUE(r->CheckBox1->isChecked());
        EXPECT_TRUE(r->Btn_View->isEnabled());
        // The document viewer belongs to pages that list documents, so its button must go off when
        // the stock page is shown.
        r->PageControl1->setCurrentIndex(TF_Remind::PageStock);
        EXPECT_FALSE(r->Btn_View->isEnabled());
        EXPECT_EQ(r->ComboBox_Alarm->currentText(), "所有报警");
        QStringList wares;
        for (int i = 0; i < r->ComboBox_Ware->count(); ++i) wares << r->ComboBox_Ware->itemText(i);
        EXPECT_EQ(wares.value(0), "所有仓库");
        // The first entry is the fixed choice for all warehouses. It is taken off so that the rest
        // can be compared as a sorted set.
        wares.removeFirst();
        wares.sort(); // the operator's warehouses as the login read them
        EXPECT_EQ(wares, (QStringList{"分仓", "总仓"}));
        // the settings are written at once
        r->CheckBox1->setChecked(false);
        r->AdvEdit5->setText("15");
        // Without this click the modal loop would never end and the test would hang.
        ModalScript::click(r->Btn_Exit);
        return true;
    });
    // Waiting here runs the event loop in which the start-up timer fires. It gives up after 5
    // seconds.
    QTRY_VERIFY_WITH_TIMEOUT(seen, 5000);
    EXPECT_EQ(script.remaining(), 0);
    // The defaults passed to the reads, true and 0, differ from the expected values, so a key that
    // was never written makes the test fail.
    EXPECT_FALSE(U_Public::SysSetupIni().ReadBool("F_Remind", "CheckBox1", true));
    EXPECT_EQ(U_Public::SysSetupIni().ReadInteger("F_Remind", "AdvEdit5", 0), 15);
    // A second window must show the stored values, which proves that they are read back and not
    // just kept in the first one.
    auto again = window();
    EXPECT_FALSE(again->CheckBox1->isChecked());
    EXPECT_EQ(again->AdvEdit5->text(), "15");
    // the toolbar button that opens it, with its balloon's help line
    EXPECT_EQ(main->AdvShapeButton6->toolTip(), "快捷键是F6\n查看客户还款、会员生日、其它情况的提醒。");
}

// The rows cover the cases that the date choices must tell apart. CK6 owes nothing and CK7 is of
// kind 2, so neither may appear under any choice.
TEST_P(Reminders, RepaymentsByTheirDateChoice)
{
    sale("CK1", 1, "K1", "甲店", day(-10), 100, 40, day(0));    // due today
    sale("CK2", 1, "K1", "甲店", day(-10), 100, 0, day(-1));    // overdue
    sale("CK3", 1, "K2", "乙店", day(-10), 50, 0, "");          // no repayment date: overdue
    sale("CK4", 1, "K2", "乙店", day(-10), 50, 0, day(3));      // in three days
    sale("TH5", 4, "K1", "甲店", day(-10), 30, 0, day(0));      // kind 4, due today
    sale("CK6", 1, "K1", "甲店", day(-10), 100, 100, day(0));   // paid
    sale("CK7", 2, "K1", "甲店", day(-10), 100, 0, day(0));     // not a sale
    auto w = window();
    // The window starts on the choice for today, radio 0, and has already queried it.
    EXPECT_EQ(sortedColumn(*w->DBGridEh1, "id"), (QStringList{"CK1", "TH5"}));
    struct Case {
        int radio;
        const char* days;
        QStringList ids;
    };
    // Radio 0 lists what is due today, 1 what is overdue or has no date, 2 everything owed, and 3
    // what is due in exactly the given number of days. That is why "2" finds nothing and "3" finds
    // CK4 alone, without the rows due today.
    const Case cases[] = {
        {1, "", {"CK2", "CK3"}},
        {2, "", {"CK1", "CK2", "CK3", "CK4", "TH5"}},
        {3, "2", {}},
        {3, "3", {"CK4"}},
        {0, "", {"CK1", "TH5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radio);
        w->Edit_RepayDays->setText(QString::fromLatin1(c.days));
        w->RadioRepay[c.radio]->click();
        // The number of days is taken over with Return. Going from "2" to "3" the radio is already
        // on, so the new number needs its own query.
        if (c.radio == 3) QTest::keyClick(w->Edit_RepayDays, Qt::Key_Return);
        EXPECT_EQ(w->Edit_RepayDays->isEnabled(), c.radio == 3);
        EXPECT_EQ(sortedColumn(*w->DBGridEh1, "id"), c.ids);
    }
    // The footer adds up what is still owed: 60 + 100 + 50 + 50 + 30 = 290.
    w->RadioRepay[2]->click();
    EXPECT_EQ(shownFooters(*w->DBGridEh1, {"id", "Date_Time", "qk"}), (QStringList{"记录数：", "5", "290.00"}));

    // the viewer: nothing for kind 4, the sale's print for kind 1
    printtest::JobRecorder jobs;
    // The viewer works on the current record, so the cursor has to be on the right document first.
    // F4 and the button are both tried, one on each document.
    ASSERT_TRUE(w->CDS_hk->Locate("id", "TH5"));
    QTest::keyClick(w.get(), Qt::Key_F4);
    EXPECT_TRUE(jobs.jobs.isEmpty());
    ASSERT_TRUE(w->CDS_hk->Locate("id", "CK1"));
    w->Btn_View->click();
    // Any message box is reported with its text before the job count is asserted, so a print that
    // failed shows its reason.
    for (const QString& t : boxes.texts()) ADD_FAILURE() << t.toStdString();
    ASSERT_EQ(jobs.jobs.size(), 1);
    EXPECT_TRUE(jobs.last().templatePath.endsWith("xsd.tpr")) << jobs.last().templatePath.toStdString();
}

TEST_P(Reminders, CustomersWhoHaveNotBoughtOrSpentLittle)
{
    // Kind 5 is the return: 300 less 100 gives K1 a total of 200. K2 sold under two names, 80 two
    // days ago and 10 fifty days ago, and the names are counted separately. Under 30 days only the
    // newer name with its old sale is listed.
    sale("CK1", 1, "K1", "甲店", day(-40), 300, 300, "");
    sale("CK2", 5, "K1", "甲店", day(-40), -100, -100, "");
    sale("CK3", 1, "K2", "乙店", day(-2), 80, 80, "");
    sale("CK4", 1, "K2", "乙店新名", day(-50), 10, 10, "");
    auto w = window();
    EXPECT_EQ(shownRows(*w->DBGridEh2), 0); // not queried on opening
    w->PageControl1->setCurrentIndex(TF_Remind::PageCustomers);
    w->CheckBox_Days->setChecked(true);
    EXPECT_TRUE(w->Edit_Days->isEnabled());
    w->Edit_Days->setText("30");
    QTest::keyClick(w->Edit_Days, Qt::Key_Return);
    QList<QStringList> rows = shownCells(*w->DBGridEh2, {"C_ID", "C_Name", "zje"});
    std::sort(rows.begin(), rows.end());
    // K1's last sale is 40 days ago (returns count too), K2 as "乙店新名" 50 days ago; K3 never bought
    EXPECT_EQ(rows, (QList<QStringList>{{"K1", "甲店", "200.00"}, {"K2", "乙店新名", "10.00"}, {"K3", "丙店", "0.00"}}));
    // No sale is 100000 days old, so what remains is the customer without any sale.
    w->Edit_Days->setText("100000");
    w->Btn_CustQuery->click();
    EXPECT_EQ(sortedColumn(*w->DBGridEh2, "C_ID"), (QStringList{"K3"}));
    // Now the amount alone decides. With a limit of 100, K1 with 200 drops out, while K2 comes
    // twice with 80 and 10, and K3 with 0.
    w->CheckBox_Days->setChecked(false);
    w->CheckBox_Amount->setChecked(true);
    w->Edit_Amount->setText("100");
    w->Btn_CustQuery->click();
    EXPECT_EQ(sortedColumn(*w->DBGridEh2, "C_ID"), (QStringList{"K2", "K2", "K3"})); // once per name
}

TEST_P(Reminders, StockAlarmsAndExpiringGoods)
{
    ts->exec("insert into WareBasic (W_Name) values ('总仓'), ('分仓')");
    // A limit of 0 means no limit. P1 has just an upper one of 5, P2 just a lower one of 10, and
    // P3 neither.
    ts->exec("insert into PartBasic (P_ID, P_Name, P_NameShort, P_Unit, P_StockUp, P_StockDown, P_StopUse) values "
             "('P1', '手机', 'SJ', '台', 5, 0, 0), ('P2', '保护壳', 'BHK', '个', 0, 10, 0), ('P3', '贴膜', 'TM', '张', 0, 0, 0)");
    // The stock of an article is summed over the warehouses: P1 has 4 + 3 = 7, above its 5. HH5
    // has the same expiry date as QC1 but is of kind 16, and must not show up among the expiring
    // goods.
    ts->exec(QString("insert into StockChange (id, zt, ztsm, P_ID, dj, sl, T_SL, Unit_SL, cb, ch, W_Name, Date_Time, dzl, Useful_Life) values "
                     "('QC1', 1, '期初建账', 'P1', 10, 4, 4, 4, 10, '', '总仓', '2026-01-01 00:00:00', 1, '%1'), "
                     "('QC2', 1, '期初建账', 'P1', 10, 3, 3, 3, 10, '', '分仓', '2026-01-01 00:00:00', 1, '%2'), "
                     "('QC3', 1, '期初建账', 'P2', 1, 2, 2, 2, 1, '', '总仓', '2026-01-01 00:00:00', 1, '%3'), "
                     "('QC4', 1, '期初建账', 'P3', 1, 1000, 1000, 1000, 1, '', '总仓', '2026-01-01 00:00:00', 1, ''), "
                     "('HH5', 16, '客户还货', 'P3', 1, 1, 1, 1, 1, '', '总仓', '2026-01-01 00:00:00', 1, '%1')")
                 .arg(day(5), day(0), day(-3)));
    auto w = window();
    QList<QStringList> rows = shownCells(*w->DBGridEh3, {"P_ID", "sl", "lx"});
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (QList<QStringList>{{"P1", "7", "超出上限"}, {"P2", "2", "超出下限"}}));
    // Changing the choice queries at once, without a button: 1 is above the upper limit, 2 below
    // the lower one.
    w->ComboBox_Alarm->setCurrentIndex(1);
    EXPECT_EQ(sortedColumn(*w->DBGridEh3, "P_ID"), (QStringList{"P1"})); // P3's 1000 has no limit
    w->ComboBox_Alarm->setCurrentIndex(2);
    EXPECT_EQ(sortedColumn(*w->DBGridEh3, "P_ID"), (QStringList{"P2"}));
    // The search text narrows the alarms further. Choice 0 would list P1 and P2, but only the name
    // of P1 contains the text.
    w->Edit_Goods->setText("手");
    w->ComboBox_Alarm->setCurrentIndex(0);
    EXPECT_EQ(sortedColumn(*w->DBGridEh3, "P_ID"), (QStringList{"P1"}));

    // expiry: within 0 days nothing; within 5 days the 总仓 lot; expired the other two; by warehouse
    EXPECT_EQ(shownRows(*w->DBGridEh4), 0);
    w->AdvEdit5->setText("5");
    QTest::keyClick(w->AdvEdit5, Qt::Key_Return);
    // The fifth day counts as within 5 days. QC2, which expires today, is not here because it
    // already counts as expired.
    EXPECT_EQ(sortedColumn(*w->DBGridEh4, "id"), (QStringList{"QC1"}));
    w->RadioExpiry[1]->click();
    EXPECT_FALSE(w->AdvEdit5->isEnabled());
    EXPECT_EQ(sortedColumn(*w->DBGridEh4, "id"), (QStringList{"QC2", "QC3"}));
    // The warehouse filter applies on top of the expired choice and drops QC3, which lies in the
    // other warehouse.
    w->ComboBox_Ware->setCurrentText("分仓");
    EXPECT_EQ(sortedColumn(*w->DBGridEh4, "id"), (QStringList{"QC2"}));
    EXPECT_EQ(U_Public::SysSetupIni().ReadInteger("F_Remind", "AdvEdit5", 0), 5);
}

TEST_P(Reminders, BirthdaysBySolarAndLunarCalendarWrappingAtTheYearsEnd)
{
    // On 30 December three days ahead is 2 January, so the range crosses the year's end. The day
    // is set before the window opens, since opening already queries the birthdays.
    const QDate today(2026, 12, 30);
    TF_Remind::setToday(today);
    const QString lunarToday = Calendar::FormatDate(today, 1);
    const QString lunarIn3 = Calendar::FormatDate(today.addDays(3), 1);
    // BirState 0 reads the birthday as solar and 1 as lunar. X1 has the lunar text of today but is
    // marked solar, so it must not be taken for a lunar birthday. E1 has no birthday at all.
    ts->exec(QString("insert into Member (M_ID, M_Name, M_Tel, M_Birthday, BirState, M_State) values "
                     "('S1', '今天', '13800138001', '12-30', 0, 0), ('S2', '后天', '13800138002', '01-01', 0, 1), "
                     "('S3', '三天', '', '01-02', 0, 0), ('S4', '远', '13800138004', '06-01', 0, 0), "
                     "('L1', '农今', '13800138005', '%1', 1, 0), ('L2', '农三', '13800138006', '%2', 1, 0), "
                     "('X1', '公历同日农历', '13800138007', '%1', 0, 0), ('E1', '无生日', '13800138008', '', 0, 0)")
                 .arg(lunarToday, lunarIn3));
    auto w = window();
    QList<QStringList> rows = shownCells(*w->DBGridEh5, {"M_ID", "Remind_bz"});
    std::sort(rows.begin(), rows.end());
    QList<QStringList> expected{{"L1", "农历" + lunarToday}, {"S1", "公历12-30"}};
    // X1 belongs in the list only if today's lunar text happens to equal the solar one. The row is
    // added by condition so the test does not depend on the calendar's result.
    if (lunarToday == "12-30") expected.append({"X1", "公历" + lunarToday});
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(rows, expected);

    struct Case {
        int radio;
        const char* days;
        QStringList ids;
    };
    // Radio 1 lists birthdays from today up to the given day, radio 2 those on exactly that day.
    // So "2" ahead gives 01-01 with S2, and "3" gives 01-02 with S3 and the lunar L2.
    const Case cases[] = {
        {1, "3", {"L1", "L2", "S1", "S2", "S3"}}, // near: wraps to the new year, the member's state not tested
        {1, "0", {"L1", "S1"}},
        {2, "2", {"S2"}},
        {2, "3", {"L2", "S3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.days) + " " + std::to_string(c.radio));
        w->RadioBirth[c.radio]->click();
        QLineEdit* box = c.radio == 1 ? w->Edit_NearDays : w->Edit_AfterDays;
        EXPECT_TRUE(box->isEnabled());
        box->setText(QString::fromLatin1(c.days));
        QTest::keyClick(box, Qt::Key_Return);
        QStringList ids = sortedColumn(*w->DBGridEh5, "M_ID");
        // Whether X1 falls in the range depends on today's lunar text, so it is left out of the
        // comparison.
        ids.removeAll("X1");
        EXPECT_EQ(ids, c.ids);
    }
    // Month and day are compared as text. When the start is greater than the end, the range wraps
    // and needs an "or"; the brackets keep it together when it is joined to other conditions with
    // "and".
    EXPECT_EQ(TF_Remind::birthdayRange("b", "12-30", "01-02"), "(b>='12-30' or b<='01-02')");
    EXPECT_EQ(TF_Remind::birthdayRange("b", "03-01", "03-05"), "b>='03-01' and b<='03-05'");
}

TEST_P(Reminders, MassSmsHandsEveryPhoneOverInListOrder)
{
    // Three documents of one customer give the same phone three times, and K3 has no phone. All
    // are due today, so the opening choice lists the four.
    sale("CK1", 1, "K1", "甲店", day(-10), 100, 0, day(0));
    sale("CK2", 1, "K1", "甲店", day(-9), 100, 0, day(0));
    sale("CK3", 1, "K1", "甲店", day(-8), 100, 0, day(0));
    sale("CK4", 1, "K3", "丙店", day(-8), 100, 0, day(0));
    auto w = window();
    ASSERT_EQ(shownRows(*w->DBGridEh1), 4);
    // The cursor is put on a row other than the first, so the test can see that collecting the
    // phones brings it back.
    w->CDS_hk->setRecNo(2);
    QStringList handed;
    ModalScript script;
    script.then([&](QWidget* d) {
        auto* s = qobject_cast<TF_SMS*>(d);
        if (!s) return false;
        EXPECT_EQ(s->PageControl1->currentIndex(), TF_SMS::PageCustom);
        handed = s->Memo_Tel->toPlainText().split('\n');
        ModalScript::click(s->Btn_Exit);
        return true;
    });
    // The SMS window is modal, so the click returns after the script has closed it and filled the
    // list of numbers.
    w->Btn_RepaySms->click();
    EXPECT_EQ(script.remaining(), 0);
    // Repeated numbers are handed over as often as they occur, and the customer without a phone
    // leaves no empty line.
    EXPECT_EQ(handed, (QStringList{"13800138000", "13800138000", "13800138000"}));
    EXPECT_EQ(w->CDS_hk->RecNo(), 2);
}

// A parameterised test runs once for each engine that testEngines returns; without these lines the
// suites would have no runs.
INSTANTIATE_TEST_SUITE_P(Engines, Reminders, ::testing::ValuesIn(testkit::testEngines()));
INSTANTIATE_TEST_SUITE_P(Engines, RemindersAtStart, ::testing::ValuesIn(testkit::testEngines()));

} // namespace
