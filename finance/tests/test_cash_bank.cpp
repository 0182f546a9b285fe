// The cash-and-bank window: opened from its tile, the eight sources summed per account and listed
// one by one for a period that starts after the first movement, deposits, withdrawals and
// transfers recorded, changed and deleted from it (both halves of a transfer), the refusal of
// other rows, and the account balances after each step.
#include "finance_ledger.h"

#include "F_Money_Yh.h"
#include "F_Money_Yh_Crk.h"

#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/widgets/DecimalEdit.h"
#include "client_shell/FormNames.h"
#include "client_shell/FormRegistry.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QMenu>
#include <QPushButton>
#include <algorithm>
#include <map>

namespace {

using namespace fintest;
using shelltest::shownCells;
using shelltest::shownFooters;
using shelltest::shownRows;

// The summary as account → amount (the order of names is the engine's).
std::map<QString, QString> summary(const TF_Money_Yh& w)
{
    std::map<QString, QString> out;
    for (const QStringList& r : shownCells(*w.grid(0), {"Settlement", "je"})) out[r[0]] = r[1];
    return out;
}
QList<QStringList> detail(const TF_Money_Yh& w)
{
    return shownCells(*w.grid(1), {"Settlement", "rq", "zje", "Personnel_Name", "sm"});
}
void chooseAccount(TF_Money_Yh& w, const QString& account)
{
    const int at = w.AdvComboBox4->findText(account);
    w.AdvComboBox4->setCurrentIndex(at);
    emit w.AdvComboBox4->activated(at); // as the user picks it
}

class CashBank : public FinanceTest {
protected:
    // Movements of every source: one before the period (the sale of 03-01), the rest inside it;
    // a repair settled into a name that is no settlement method, one not settled.
    void seedLedger()
    {
        ts->exec("insert into PJ_CK (id, Dj_zt, Date_Time, Settlement, SS, sm, Personnel_Name) values "
                 "('CK1', 1, '2026-03-01 09:00:00', '现金', 300, '销售', '李四'), "
                 "('CK2', 1, '2026-03-10 10:00:00', '现金', 200, '销售', '李四')");
        ts->exec("insert into PJ_RK (id, Dj_zt, Date_Time, Settlement, SF, sm) values ('RK1', 1, '2026-03-12 11:00:00', '银行', 120.25, '进货')");
        ts->exec("insert into Fy_Sr_jl (mc, je, zt, Settlement, rq, Personnel_Name) values ('房租', 80, 0, '现金', '2026-03-15', '李四'), "
                 "('返利', 5, 1, '银行', '2026-03-16', '王五')");
        ts->exec("insert into M_Money (id, M_ID, M_M_Money, M_Yh_Money, Settlement, M_DataTime, M_M_bz) values "
                 "('CZ1', 'M1', 60, 10, '现金', '2026-03-18 09:00:00', '充值')");
        // a settlement names an account that exists when it is written: the name is no account
        // once that account is gone
        ts->exec("insert into Settlement (Settlement) values ('维修箱')");
        ts->exec("insert into Wxjl (Wxjl_ID, Wxjl_Khwxzt, Wxjl_Qj_je, Wxjl_Qj_Fkfs, Wxjl_Qj_Qjrq, Wxjl_Qj_jbr) values "
                 "('WX1', 3, 80, '维修箱', '2026-03-20', '王五'), ('WX2', 6, 500, '现金', '2026-03-21', '王五')");
        ts->exec("delete from Settlement where Settlement = '维修箱'");
    }
    std::unique_ptr<TF_Money_Yh> window()
    {
        std::unique_ptr<TF_Money_Yh> w(qobject_cast<TF_Money_Yh*>(FormRegistry::make(tp::forms::TF_Money_Yh)));
        EXPECT_TRUE(w);
        w->show();
        QApplication::setActiveWindow(w.get());
        w->DateTimePicker1->setDate(QDate(2026, 3, 5));
        w->DateTimePicker2->setDate(QDate(2026, 3, 31));
        return w;
    }
    static QAction* menuItem(const TF_Money_Yh& w, int tab, const QString& text)
    {
        for (QAction* a : w.gridMenu(tab)->actions())
            if (a->text() == text) return a;
        return nullptr;
    }
    static int rowOf(const TF_Money_Yh& w, const QString& sm)
    {
        const QList<QStringList> rows = detail(w);
        for (int i = 0; i < rows.size(); ++i)
            if (rows[i][4] == sm) return i;
        return -1;
    }
    static void pick(TF_Money_Yh& w, const QString& sm)
    {
        w.setCurrentTab(1);
        const int r = rowOf(w, sm);
        ASSERT_GE(r, 0) << sm.toStdString();
        w.grid(1)->setCurrentIndex(w.grid(1)->model()->index(r, 0));
    }
    // Runs a dialog the window opens: look, then fill and save (or leave).
    template <class D>
    static ModalScript::Step dialog(std::function<void(D&)> step)
    {
        return [step](QWidget* w) {
            auto* d = qobject_cast<D*>(w);
            if (!d) return false;
            step(*d);
            return true;
        };
    }
    tp::Currency money(const char* text) { return *tp::Currency::parse(QString::fromLatin1(text)); }
};

TEST_P(CashBank, OpensFromItsTileEmptyAndAQuietPeriodListsTheOpeningRowsFirst)
{
    QStringList seen, toolbar;
    int rowsAtOpening = -1;
    QList<QStringList> quiet;
    ModalScript script;
    script.then([&](QWidget* w) {
        auto* f = qobject_cast<TF_Money_Yh*>(w);
        if (!f) return false;
        seen << f->windowTitle() << f->StatusBar1->text() << f->tabCaption(0) << f->tabCaption(1)
             << f->AdvComboBox4->itemText(0) << f->AdvComboBox4->currentText();
        rowsAtOpening = shownRows(*f->grid(0)) + shownRows(*f->grid(1));
        // the toolbar's buttons as they stand from left to right
        QList<QPushButton*> tools;
        for (QPushButton* b : f->findChildren<QPushButton*>())
            if (b->isVisible() && b->parentWidget() == f->SpeedButton10->parentWidget() && b->y() == f->SpeedButton10->y()) tools << b;
        std::sort(tools.begin(), tools.end(), [](QPushButton* a, QPushButton* b) { return a->x() < b->x(); });
        for (QPushButton* b : tools) toolbar << b->text();
        f->DateTimePicker1->setDate(QDate(2020, 1, 1));
        f->DateTimePicker2->setDate(QDate(2020, 1, 31));
        f->BitBtn1->click();
        f->setCurrentTab(1);
        quiet = shownCells(*f->grid(1), {"Settlement", "rq", "zje", "sm"});
        ModalScript::click(f->SpeedButton13);
        return true;
    });
    tile("AdvShapeButton3")->click();
    ASSERT_EQ(script.remaining(), 0);
    EXPECT_EQ(seen, (QStringList{"现金银行", "  F2-入款 F3-出款 F4-转账 F5-导出 F6-打印 Esc-退出", "账户情况汇总", "账户情况明细", "所有", "所有"}));
    EXPECT_EQ(rowsAtOpening, 0);
    EXPECT_EQ(toolbar, (QStringList{"入款", "出款", "转账", "导出", "打印", "退出"}));
    const int accounts = one("select count(*) from Settlement").toInt();
    ASSERT_EQ(quiet.size(), accounts);
    for (const QStringList& r : quiet) {
        EXPECT_EQ(r[1], "");
        EXPECT_EQ(r[3], "期初建账");
    }
}

TEST_P(CashBank, TheEightSourcesForAPeriodAndTheEntriesChangedAndDeleted)
{
    seedLedger();
    auto w = window();
    // the form's own entries: a deposit, a withdrawal and a transfer
    {
        ModalScript script;
        script.then(dialog<TF_Money_Yh_Crk>([](TF_Money_Yh_Crk& d) {
            d.AdvComboBox1->setCurrentText("现金");
            d.AdvEdit1->setText("100");
            d.AdvComboBox2->setCurrentText("李四");
            d.DateTimePicker1->setDate(QDate(2026, 3, 22));
            ModalScript::click(d.Button1);
        }));
        QTest::keyClick(w.get(), Qt::Key_F2);
        ASSERT_EQ(script.remaining(), 0);
    }
    {
        ModalScript script;
        script.then(dialog<TF_Money_Yh_Crk>([](TF_Money_Yh_Crk& d) {
            d.AdvComboBox1->setCurrentText("银行");
            d.AdvEdit1->setText("40");
            d.AdvComboBox2->setCurrentText("王五");
            d.DateTimePicker1->setDate(QDate(2026, 3, 23));
            ModalScript::click(d.Button1);
        }));
        QTest::keyClick(w.get(), Qt::Key_F3);
        ASSERT_EQ(script.remaining(), 0);
    }
    // the withdrawal is listed at once (the list is queried after it too)
    EXPECT_GE(rowOf(*w, "银行出款"), 0);
    {
        ModalScript script;
        script.then(dialog<TF_Money_Yh_Zz>([](TF_Money_Yh_Zz& d) {
            d.AdvComboBox1->setCurrentText("现金");
            d.AdvComboBox3->setCurrentText("银行");
            d.AdvEdit1->setText("50");
            d.AdvComboBox2->setCurrentText("李四");
            d.DateTimePicker1->setDate(QDate(2026, 3, 24));
            ModalScript::click(d.Button1);
        }));
        QTest::keyClick(w.get(), Qt::Key_F4);
        ASSERT_EQ(script.remaining(), 0);
    }
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();

    // per account the opening balance plus the period's movements (the sale of 03-01 is before it)
    std::map<QString, QString> hz = summary(*w);
    EXPECT_EQ(hz["现金"], "1230.00");  // 1000 + 200 − 80 + 60 + 100 − 50
    EXPECT_EQ(hz["银行"], "394.75");   // 500 − 120.25 + 5 − 40 + 50
    EXPECT_EQ(hz["维修箱"], "80.00");  // a repair paid into a name that is no account
    EXPECT_EQ(hz["微信"], "0.00");     // no movement: its opening balance
    EXPECT_EQ(hz.size(), size_t(one("select count(*) from Settlement").toInt() + 1));
    EXPECT_EQ(shownFooters(*w->grid(0), {"je"}), QStringList{"1704.75"});
    // the balances follow every source over all dates
    EXPECT_EQ(balance("现金"), money("1530")); // 1230 + the sale of 03-01
    EXPECT_EQ(balance("银行"), money("394.75"));

    chooseAccount(*w, "现金");
    EXPECT_EQ(detail(*w), (QList<QStringList>{{"现金", "", "1000.00", "", "期初建账"},
                                              {"现金", "2026-03-10 10:00:00", "200.00", "李四", "销售"},
                                              {"现金", "2026-03-15", "-80.00", "李四", "费用支出"},
                                              {"现金", "2026-03-18 09:00:00", "60.00", "", "会员交费"},
                                              {"现金", "2026-03-22", "100.00", "李四", "现金入款"},
                                              {"现金", "2026-03-24", "-50.00", "李四", "现金转出"}}));
    EXPECT_EQ(shownFooters(*w->grid(1), {"Settlement", "rq", "zje"}), (QStringList{"记录数：", "6", "1230.00"}));
    EXPECT_EQ(summary(*w), (std::map<QString, QString>{{"现金", "1230.00"}}));

    // a sale row is neither changed nor deleted
    pick(*w, "销售");
    menuItem(*w, 1, "修    改")->trigger();
    menuItem(*w, 1, "删    除")->trigger();
    EXPECT_EQ(boxes.texts(), QStringList(2, "只能修改出款、入款、转账的记录，其它记录不能修改！"));
    EXPECT_EQ(boxes.last().request.caption, "系统信息");
    boxes.clear();

    // change the deposit: its captions and amount; saved, it stays current
    pick(*w, "现金入款");
    const QString deposit = one("select T_ID from Xj_Yh_jl where sm='现金入款'").toString();
    QStringList shown;
    {
        ModalScript script;
        script.then(dialog<TF_Money_Yh_Crk>([&](TF_Money_Yh_Crk& d) {
            shown << d.windowTitle() << d.GroupBox1->title() << d.AdvComboBox1->currentText() << d.AdvEdit1->text()
                  << d.T_je.toString(2) << d.Hint << d.DateTimePicker1->date().toString("yyyy-MM-dd");
            d.AdvEdit1->setText("150");
            ModalScript::click(d.Button1);
        }));
        // a double click on the row (offscreen double clicks give no signal of their own)
        emit w->grid(1)->doubleClicked(w->grid(1)->currentIndex());
        EXPECT_EQ(script.remaining(), 0);
    }
    EXPECT_EQ(shown, (QStringList{"入款", "入款金额", "现金", "100.00", "100.00", deposit, "2026-03-22"}));
    EXPECT_EQ(w->grid(1)->currentIndex().row(), rowOf(*w, "现金入款"));
    EXPECT_EQ(detail(*w).value(rowOf(*w, "现金入款")).value(2), "150.00");
    EXPECT_EQ(balance("现金"), money("1580"));

    // change the withdrawal: a positive amount shown, the old negative one carried
    chooseAccount(*w, "所有");
    pick(*w, "银行出款");
    shown.clear();
    {
        ModalScript script;
        script.then(dialog<TF_Money_Yh_Crk>([&](TF_Money_Yh_Crk& d) {
            shown << d.windowTitle() << d.AdvEdit1->text() << d.T_je.toString(2) << d.AdvComboBox2->currentText();
            d.AdvEdit1->setText("30");
            ModalScript::click(d.Button1);
        }));
        menuItem(*w, 1, "修    改")->trigger();
        EXPECT_EQ(script.remaining(), 0);
    }
    EXPECT_EQ(shown, (QStringList{"出款", "40.00", "-40.00", "王五"}));
    EXPECT_EQ(balance("银行"), money("404.75"));

    // change the transfer from either half: both accounts read from the journal
    pick(*w, "银行转入");
    shown.clear();
    {
        ModalScript script;
        script.then(dialog<TF_Money_Yh_Zz>([&](TF_Money_Yh_Zz& d) {
            shown << d.AdvComboBox1->currentText() << d.AdvComboBox3->currentText() << d.AdvEdit1->text();
            d.AdvEdit1->setText("70");
            ModalScript::click(d.Button1);
        }));
        menuItem(*w, 1, "修    改")->trigger();
        EXPECT_EQ(script.remaining(), 0);
    }
    EXPECT_EQ(shown, (QStringList{"现金", "银行", "50.00"}));
    EXPECT_EQ(balance("现金"), money("1560"));
    EXPECT_EQ(balance("银行"), money("424.75"));

    // delete the transfer by one half: both journal rows and both list rows go, the log names the half
    pick(*w, "现金转出");
    const int before = shownRows(*w->grid(1));
    boxes.answerYes();
    menuItem(*w, 1, "删    除")->trigger();
    EXPECT_EQ(boxes.last().request.text, "是否要删除该出入款记录?");
    EXPECT_EQ(boxes.last().request.caption, "系统提示");
    EXPECT_EQ(shownRows(*w->grid(1)), before - 2);
    EXPECT_EQ(rowOf(*w, "银行转入"), -1);
    EXPECT_EQ(one("select count(*) from Xj_Yh_jl where T_ID like 'ZZ%'").toInt(), 0);
    EXPECT_EQ(one("select Content from UseLog order by Date_Time desc").toString(), "删除出入款:[账户名称现金];[金额-70元]");
    EXPECT_EQ(balance("现金"), money("1630"));
    EXPECT_EQ(balance("银行"), money("354.75"));

    // delete the withdrawal; No first keeps it
    pick(*w, "银行出款");
    boxes.answerNo();
    menuItem(*w, 1, "删    除")->trigger();
    EXPECT_GE(rowOf(*w, "银行出款"), 0);
    boxes.answerYes();
    menuItem(*w, 1, "删    除")->trigger();
    EXPECT_EQ(rowOf(*w, "银行出款"), -1);
    EXPECT_EQ(balance("银行"), money("384.75"));
    EXPECT_TRUE(boxes.errors().isEmpty());
}

TEST_P(CashBank, TheSummaryOpensTheAccountsDetailAndTheRightsGuardChangeAndDelete)
{
    ts->exec("insert into Xj_Yh_jl (T_ID, mc, je, rq, sm) values ('CR1', '银行', 10, '2026-03-06', '银行入款')");
    addOperator("09", "小王", {{"U_Money", "11111111001"}}); // 5.9 and 5.10 refused
    handOverTo("小王", "1");
    auto w = window();
    w->BitBtn1->click();
    w->grid(0)->setCurrentIndex(w->grid(0)->model()->index(
        shownCells(*w->grid(0), {"Settlement"}).indexOf(QStringList{"银行"}), 0));
    menuItem(*w, 0, "查看账户明细")->trigger();
    EXPECT_EQ(w->AdvComboBox4->currentText(), "银行");
    EXPECT_EQ(w->currentTab(), 1);
    EXPECT_EQ(detail(*w), (QList<QStringList>{{"银行", "", "500.00", "", "期初建账"}, {"银行", "2026-03-06", "10.00", "", "银行入款"}}));

    pick(*w, "银行入款");
    QStringList dialogs;
    ModalScript script;
    const auto leave = [&](QWidget* d) {
        dialogs << QString::fromLatin1(d->metaObject()->className());
        QMetaObject::invokeMethod(d, "reject", Qt::QueuedConnection);
        return true;
    };
    script.then(leave).then(leave);
    menuItem(*w, 1, "修    改")->trigger();
    menuItem(*w, 1, "删    除")->trigger();
    EXPECT_EQ(script.remaining(), 0);
    EXPECT_EQ(dialogs, (QStringList{"TF_Popedom", "TF_Popedom"}));
    EXPECT_EQ(one("select count(*) from Xj_Yh_jl").toInt(), 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, CashBank, ::testing::ValuesIn(testkit::testEngines()));

class CashBankLedger : public LedgerTest {};

// The posted ledger's money, by hand, 现金 (opening 1000): purchase −200 (E), its return +36,
// sale +140, sales return −50, repayment +60, top-up +100 (the 10 on top moves no money), till
// sale +70 (cash and WeChat; the stored value entered at the top-up), expense −80 (E), repairs
// +40 (E) +80 +50, the cancelled settlement nothing: 1246. 银行 (500): income +5: 505.
TEST_P(CashBankLedger, TheLedgersMoneyPerAccountAndTheBalancesItLeaves)
{
    std::unique_ptr<TF_Money_Yh> w(qobject_cast<TF_Money_Yh*>(FormRegistry::make(tp::forms::TF_Money_Yh)));
    ASSERT_TRUE(w);
    w->show();
    w->DateTimePicker1->setDate(E);
    w->DateTimePicker2->setDate(T);
    w->BitBtn1->click();
    std::map<QString, QString> hz = summary(*w);
    EXPECT_EQ(hz["现金"], "1246.00");
    EXPECT_EQ(hz["银行"], "505.00");
    EXPECT_EQ(balance("现金"), *tp::Currency::parse("1246"));
    EXPECT_EQ(balance("银行"), *tp::Currency::parse("505"));

    // from the day after E: the opening balance and today's movements only
    w->DateTimePicker1->setDate(E.addDays(1));
    w->BitBtn1->click();
    EXPECT_EQ(summary(*w)["现金"], "1486.00"); // 1246 + 200 + 80 − 40
    chooseAccount(*w, "现金");
    QStringList amounts;
    for (const QStringList& r : detail(*w)) amounts << r[2];
    std::sort(amounts.begin(), amounts.end(), [](const QString& a, const QString& b) { return a.toDouble() < b.toDouble(); });
    EXPECT_EQ(str(amounts), str(QStringList{"-50.00", "36.00", "50.00", "60.00", "70.00", "80.00", "100.00", "140.00", "1000.00"}));
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, CashBankLedger, ::testing::ValuesIn(testkit::testEngines()));

} // namespace
