// The expense and other-income lists: opened from their tiles, the period and name queries with
// their summary and detail, adding, changing and deleting records through the record dialog (the
// account balances after each), the log line, the rights to change and delete.
#include "finance_fixture.h"

#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/F_Popedom.h"
#include "client_shell/FormNames.h"
#include "client_shell/FormRegistry.h"
#include "F_Money_Out.h"
#include "MoneyRecordDialog.h"

#include <QDateEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>

namespace {

using namespace fintest;
using shelltest::shownCells;
using shelltest::shownFooters;
using shelltest::shownRows;

// Drives the expense and other-income windows through their own widgets and checks the rows shown,
// the log text and the balances left in the database. list() makes a window for March 2026, add()
// stores a record through the modal dialog, and summary() and detail() read the two grids back as
// text. A ModalScript step has to be queued before the key, click or menu item that opens a
// dialog, because that call returns only after the dialog has closed. Checking remaining() for 0
// afterwards proves that the dialog really appeared. Message boxes are answered and recorded
// through boxes instead.
class MoneyLists : public FinanceTest {
protected:
    // Both kinds are the same class, so only the registry name decides whether expenses or income
    // are listed. Setting the dates runs no query here: a test either adds a record, after which
    // the grids are read directly, or clicks BitBtn1.
    std::unique_ptr<TF_Money_Out> list(const QString& name = tp::forms::TF_Money_Out)
    {
        std::unique_ptr<TF_Money_Out> l(qobject_cast<TF_Money_Out*>(FormRegistry::make(name)));
        EXPECT_TRUE(l);
        l->show();
        QApplication::setActiveWindow(l.get());
        l->DateTimePicker1->setDate(QDate(2026, 3, 1));
        l->DateTimePicker2->setDate(QDate(2026, 3, 31));
        return l;
    }
    // The record dialog's step: fills it and saves.
    static ModalScript::Step record(const char* name, const char* amount, const char* account, QDate day,
                                    QStringList* shown = nullptr)
    {
        // Captured by value, because the step runs after record() has returned. The list behind
        // shown must therefore outlive the script.
        return [=](QWidget* w) {
            auto* d = qobject_cast<TMoneyRecordDialog*>(w);
            if (!d) return false;
            // Read before the fields are overwritten, so shown holds what the dialog opened with:
            // title, name, amount, handler, settlement method, date and remark.
            if (shown)
                *shown = {d->windowTitle(), d->AdvComboBox1->currentText(), d->AdvEdit1->text(), d->AdvComboBox2->currentText(),
                          d->AdvComboBox3->currentText(), d->DateTimePicker1->date().toString("yyyy-MM-dd"), d->AdvEdit2->text()};
            d->AdvComboBox1->setCurrentText(QString::fromUtf8(name));
            d->AdvEdit1->setText(QString::fromLatin1(amount));
            d->AdvComboBox2->setCurrentText("李四");
            d->AdvComboBox3->setCurrentText(QString::fromUtf8(account));
            d->DateTimePicker1->setDate(day);
            ModalScript::click(d->Button1);
            return true;
        };
    }
    // The step is queued before F2 is pressed; with the order reversed nothing would be there to
    // fill and close the modal dialog. The handler is 李四 for each record added this way.
    void add(TF_Money_Out& l, const char* name, const char* amount, const char* account, QDate day)
    {
        ModalScript script;
        script.then(record(name, amount, account, day));
        QTest::keyClick(&l, Qt::Key_F2);
        EXPECT_EQ(script.remaining(), 0);
    }
    static QList<QStringList> summary(const TF_Money_Out& l) { return shownCells(*l.grid(0), {"mc", "zje"}); }
    static QList<QStringList> detail(const TF_Money_Out& l)
    {
        return shownCells(*l.grid(1), {"mc", "rq", "je", "Personnel_Name", "Settlement"});
    }
    // The row counts in displayed order, latest date first, and not in the order of insertion.
    static void pickDetailRow(TF_Money_Out& l, int row)
    {
        l.setCurrentTab(1);
        l.grid(1)->setCurrentIndex(l.grid(1)->model()->index(row, 0));
    }
    // The text must match exactly, including the wide spacing of captions such as "导    出"; an
    // unknown text gives null.
    static QAction* menuItem(const TF_Money_Out& l, int tab, const QString& text)
    {
        for (QAction* a : l.gridMenu(tab)->actions())
            if (a->text() == text) return a;
        return nullptr;
    }
};

TEST_P(MoneyLists, OpenFromTheirTilesWithTheirKindsTextsAndNoRows)
{
    struct Case {
        const char* tile;
        QString caption, add, pages, titles, status;
        QStringList names, detailMenu;
    };
    // Texts that belong together are joined with "|", so one string compares two page captions or
    // three column titles at once.
    const Case cases[] = {
        {"AdvShapeButton1", "费用支出", "添加支出", "费用汇总|费用明细", "费用名称|付款金额|付款方式",
         "  F2-添加支出 F3-导出 F4-打印 Esc-退出", {"所有", "房租", "水电"},
         {"设置显示列", "", "添加支出", "修改支出", "删除支出", "", "导    出", "打    印"}},
        {"AdvShapeButton2", "其它收入", "添加收入", "收入汇总|收入明细", "收入名称|收款金额|收款方式",
         "  F2-添加收入 F3-导出 F4-打印 Esc-退出", {"所有", "返利"},
         {"设置显示列", "", "添加收入", "修改收入", "删除收入", "", "导    出", "打    印"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tile);
        // Dated today, so the row lies inside the period the window opens with. For the expense
        // list the expected "0" rows then prove that opening alone runs no query, rather than that
        // there was nothing to find.
        ts->exec("insert into Fy_Sr_jl (mc, je, zt, Settlement, rq) values ('房租', 5, 0, '现金', '" +
                 QDate::currentDate().toString("yyyy-MM-dd") + "')");
        QStringList seen;
        ModalScript script;
        script.then([&](QWidget* w) {
            auto* l = qobject_cast<TF_Money_Out*>(w);
            if (!l) return false;
            seen << l->windowTitle() << l->SpeedButton_Add->text() << l->StatusBar1->text()
                 << (l->tabCaption(0) + "|" + l->tabCaption(1))
                 << QStringList{l->grid(1)->columnTitle("mc"), l->grid(1)->columnTitle("je"), l->grid(1)->columnTitle("Settlement")}.join('|')
                 << items(l->AdvComboBox4).join('|')
                 << QString::number(shownRows(*l->grid(0)) + shownRows(*l->grid(1)))
                 << l->DateTimePicker1->date().toString("yyyy-MM-dd") << l->DateTimePicker2->date().toString("yyyy-MM-dd");
            QStringList menu;
            for (QAction* a : l->gridMenu(1)->actions()) menu << a->text();
            seen << menu.join('|');
            // The window is modal to the tile's click, so the step has to close it or click()
            // below would not return.
            ModalScript::click(l->SpeedButton13);
            return true;
        });
        tile(c.tile)->click();
        ASSERT_EQ(script.remaining(), 0);
        const QDate today = QDate::currentDate();
        // The opening period runs from the first day of the current month to today.
        EXPECT_EQ(seen, (QStringList{c.caption, c.add, c.status, c.pages, c.titles, c.names.join('|'), "0",
                                     QDate(today.year(), today.month(), 1).toString("yyyy-MM-dd"), today.toString("yyyy-MM-dd"),
                                     c.detailMenu.join('|')}));
    }
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
}

// One ledger carried through adding, filtering, changing and deleting. Each step starts from the
// rows and balances the one before it left, so a changed amount shifts the figures expected
// further down.
TEST_P(MoneyLists, RecordsAddedChangedAndDeletedShowInThePeriodAndMoveTheAccounts)
{
    auto l = list();
    add(*l, "房租", "1200.5", "现金", QDate(2026, 3, 15));
    add(*l, "水电", "80", "现金", QDate(2026, 3, 20));
    add(*l, "水电", "40", "银行", QDate(2026, 4, 2)); // after the period
    // Dated on the first day of the period, so it also shows that the start date is included.
    add(*l, "房租", "-30", "银行", QDate(2026, 3, 1)); // a negative amount is a record too
    // 房租 is 1200.50 − 30 = 1170.50. 水电 is 80 alone, since the 40 of 2 April falls outside the
    // period.
    EXPECT_EQ(summary(*l), (QList<QStringList>{{"房租", "1170.50"}, {"水电", "80.00"}}));
    EXPECT_EQ(shownFooters(*l->grid(0), {"zje"}), QStringList{"1250.50"});
    // Latest date first, although the records were added in another order.
    EXPECT_EQ(detail(*l), (QList<QStringList>{{"水电", "2026-03-20", "80.00", "李四", "现金"},
                                              {"房租", "2026-03-15", "1200.50", "李四", "现金"},
                                              {"房租", "2026-03-01", "-30.00", "李四", "银行"}}));
    EXPECT_EQ(shownFooters(*l->grid(1), {"mc", "rq", "je"}), (QStringList{"记录数：", "3", "1250.50"}));
    // The balances ignore the period: the April record counts against 银行 although the grids leave
    // it out. An account may also go below zero.
    EXPECT_EQ(balance("现金"), *tp::Currency::parse("-280.5")); // 1000 − 1200.5 − 80
    EXPECT_EQ(balance("银行"), *tp::Currency::parse("490"));    // 500 − 40 + 30

    // the name filter; the summary's "查看明细" chooses its name and turns to the detail page
    l->setCurrentTab(0);
    // Row 1 of the summary is 水电, the name the detail page must then be narrowed to.
    l->grid(0)->setCurrentIndex(l->grid(0)->model()->index(1, 0));
    menuItem(*l, 0, "查看明细")->trigger();
    EXPECT_EQ(l->AdvComboBox4->currentText(), "水电");
    EXPECT_EQ(l->currentTab(), 1);
    EXPECT_EQ(detail(*l), (QList<QStringList>{{"水电", "2026-03-20", "80.00", "李四", "现金"}}));
    // Index 0 is 所有, which lifts the name filter; the query is then run again so that all three
    // March rows are back before a row is picked by number.
    l->AdvComboBox4->setCurrentIndex(0);
    l->BitBtn1->click();

    // change the rent: the dialog shows the record; saved, the record stays current
    pickDetailRow(*l, 1);
    QStringList shown;
    {
        ModalScript script;
        // Amount, account and date all change at once. The new date, 16 March, still sorts between
        // 20 and 1 March, so the record keeps row 1 and the checks below can look for it there.
        script.then(record("房租", "1000", "银行", QDate(2026, 3, 16), &shown));
        // a double click on the row (offscreen double clicks give no signal of their own)
        emit l->grid(1)->doubleClicked(l->grid(1)->currentIndex());
        EXPECT_EQ(script.remaining(), 0);
    }
    // The dialog shows the amount without padding, 1200.5, where the grid shows 1200.50.
    EXPECT_EQ(shown, (QStringList{"修改费用支出", "房租", "1200.5", "李四", "现金", "2026-03-15", ""}));
    EXPECT_EQ(detail(*l).value(1), (QStringList{"房租", "2026-03-16", "1000.00", "李四", "银行"}));
    EXPECT_EQ(l->grid(1)->currentIndex().row(), 1);
    // Still four records, the April one included: the change replaced the record and did not add a
    // second.
    EXPECT_EQ(one("select count(*) from Fy_Sr_jl").toInt(), 4);
    // The old 1200.5 goes back to 现金 and the new 1000 is taken from 银行, so a change of account has
    // to correct both balances.
    EXPECT_EQ(balance("现金"), *tp::Currency::parse("920"));  // 1000 − 80
    EXPECT_EQ(balance("银行"), *tp::Currency::parse("-510")); // 500 − 40 + 30 − 1000

    // delete: No keeps it; Yes deletes it, writes the log line and leaves the list without a query
    pickDetailRow(*l, 0);
    boxes.answerNo();
    menuItem(*l, 1, "删除支出")->trigger();
    EXPECT_EQ(boxes.last().request.text, "是否要删除该费用支出记录?");
    EXPECT_EQ(boxes.last().request.caption, "系统提示");
    EXPECT_EQ(detail(*l).size(), 3);
    boxes.answerYes();
    menuItem(*l, 1, "删除支出")->trigger();
    EXPECT_EQ(detail(*l), (QList<QStringList>{{"房租", "2026-03-16", "1000.00", "李四", "银行"},
                                              {"房租", "2026-03-01", "-30.00", "李四", "银行"}}));
    // The newest log line comes first. The amount is written as 80, without decimals.
    EXPECT_EQ(one("select Content from UseLog order by Date_Time desc").toString(), "删除费用支出:[费用名称水电];[付款金额80元]");
    EXPECT_EQ(balance("现金"), *tp::Currency::parse("1000")); // the balance follows the deleted record
    EXPECT_TRUE(boxes.errors().isEmpty());
}

// The same window class with the sign reversed: 500 + 50 = 550 after adding, and 500 again once
// the record is deleted. The question says 其它收入 while the log says 费用收入; both wordings are checked
// as they stand.
TEST_P(MoneyLists, TheIncomeSideAddsToItsAccountAndLogsItsOwnText)
{
    auto l = list(tp::forms::TF_Money_In);
    add(*l, "返利", "50", "银行", QDate(2026, 3, 3));
    EXPECT_EQ(summary(*l), (QList<QStringList>{{"返利", "50.00"}}));
    EXPECT_EQ(balance("银行"), *tp::Currency::parse("550"));
    pickDetailRow(*l, 0);
    boxes.answerYes();
    menuItem(*l, 1, "删除收入")->trigger();
    EXPECT_EQ(boxes.last().request.text, "是否要删除该其它收入记录?");
    EXPECT_EQ(shownRows(*l->grid(1)), 0);
    EXPECT_EQ(one("select Content from UseLog order by Date_Time desc").toString(), "删除费用收入:[收入名称返利];[收入金额50元]");
    EXPECT_EQ(balance("银行"), *tp::Currency::parse("500"));
}

TEST_P(MoneyLists, ChangeAndDeleteAskTheirRights)
{
    // One record of each kind, so that either list has a row 0 to act on.
    ts->exec("insert into Fy_Sr_jl (mc, je, zt, Settlement, rq) values ('房租', 5, 0, '现金', '2026-03-05'), "
             "('返利', 7, 1, '现金', '2026-03-05')");
    // The digits count from the left: in 1111001111 the fifth and sixth are 0, which refuses
    // change and delete for expenses, while the seventh and eighth are 1 and grant them for
    // income.
    addOperator("09", "小王", {{"U_Money", "1111001111"}}); // 5.5 and 5.6 refused, 5.7 and 5.8 granted
    handOverTo("小王", "1");
    struct Case {
        QString form, change, remove;
        bool refused;
    };
    const Case cases[] = {{tp::forms::TF_Money_Out, "修改支出", "删除支出", true},
                          {tp::forms::TF_Money_In, "修改收入", "删除收入", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change.toStdString());
        auto l = list(c.form);
        l->BitBtn1->click();
        pickDetailRow(*l, 0);
        QStringList dialogs;
        ModalScript script;
        // Notes which dialog came up and leaves it without saving. The rejection is queued, so it
        // takes effect after the step has returned.
        const auto leave = [&](QWidget* w) {
            dialogs << QString::fromLatin1(w->metaObject()->className());
            QMetaObject::invokeMethod(w, "reject", Qt::QueuedConnection);
            return true;
        };
        script.then(leave);
        // With the right granted, delete goes straight to its question; No keeps the record for
        // the count at the end.
        if (!c.refused) boxes.answerNo();
        menuItem(*l, 1, c.change)->trigger();
        if (c.refused) {
            // Only a refused delete opens a second dialog. A granted one asks through a message
            // box, which boxes answers, so another step would stay unused and fail the check of
            // remaining().
            script.then(leave);
            menuItem(*l, 1, c.remove)->trigger();
        } else {
            menuItem(*l, 1, c.remove)->trigger();
        }
        EXPECT_EQ(script.remaining(), 0);
        EXPECT_EQ(dialogs, (c.refused ? QStringList{"TF_Popedom", "TF_Popedom"} : QStringList{"TMoneyRecordDialog"}));
        // A refused operator sees no delete question at all: the right is checked before the
        // question is asked.
        EXPECT_EQ(boxes.texts(), (c.refused ? QStringList{} : QStringList{"是否要删除该其它收入记录?"}));
        boxes.clear();
    }
    EXPECT_EQ(one("select count(*) from Fy_Sr_jl").toInt(), 2);
}

INSTANTIATE_TEST_SUITE_P(Engines, MoneyLists, ::testing::ValuesIn(testkit::testEngines()));

} // namespace
