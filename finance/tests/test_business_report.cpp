// The business report opened from the main window's toolbar after the real start-up, over the
// posted ledger on each engine: the daily and monthly rows with a warehouse and with a branch
// chosen, the detail panels, the phone list and the SMS of a row.
#include "finance_ledger.h"

#include "TF_yybb.h"

#include "client_shell/F_Popedom.h"
#include "client_shell/U_SMS.h"
#include "client_shell/devices/SmsGateway.h"
#include "client_shell/tests/print_test_support.h"
#include "client_shell/U_Public_Session.h"
#include "client_shell/queries/SummarySql.h"
#include "client_shell/widgets/DBGridEh.h"

#include <QDateEdit>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using namespace fintest;
using shelltest::shownCells;
using shelltest::shownFooters;
using shelltest::shownRows;

const QStringList kFields{"rq", "rk_je", "ck_je", "xs_je", "xs_cb", "qk_je", "jfje", "lr_je", "wxcb", "wxje", "wxlr", "hkje", "yyzz"};

class BusinessReport : public LedgerTest {
protected:
    // the gateway's double and its address are in place before the start-up logs in to it
    void seed() override
    {
        LedgerTest::seed();
        auto d = std::make_unique<tp::SmsGatewayDouble>();
        gw = d.get();
        tp::setSmsGateway(std::move(d));
        U_Public::setDefaultSmsAddress(QStringLiteral("http://127.0.0.1:9"));
    }
    void TearDown() override
    {
        LedgerTest::TearDown();
        tp::setSmsGateway(nullptr);
    }
    tp::SmsGatewayDouble* gw = nullptr;

    // Opened from the toolbar as the user does.
    TF_yybb* open()
    {
        QTest::mouseClick(main->AdvShapeButton4, Qt::LeftButton);
        QCoreApplication::processEvents();
        auto* f = qobject_cast<TF_yybb*>(U_Public::FindFormWidget(QStringLiteral("F_yybb")));
        if (f) f->show();
        return f;
    }
    static QList<QStringList> rows(const TF_yybb& f, int tab)
    {
        QList<QStringList> out = shownCells(*f.grid(tab), kFields);
        std::sort(out.begin(), out.end());
        return out;
    }
    // A click on the shown row whose first cell is the key, as the user picks a day or month.
    static void clickRow(TF_yybb& f, int tab, const QString& key)
    {
        const QList<QStringList> shown = shownCells(*f.grid(tab), {"rq"});
        for (int r = 0; r < shown.size(); ++r)
            if (shown[r].value(0) == key) {
                QAbstractItemView* g = f.grid(tab);
                const QModelIndex i = g->model()->index(r, 1);
                g->scrollTo(i);
                QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(i).center());
                return;
            }
        ADD_FAILURE() << "no row " << key.toStdString();
    }
    static QStringList panel(const TF_yybb& f, int tab, const QStringList& captions)
    {
        QStringList out;
        for (const QString& c : captions) out << c + f.figure(tab, c)->text();
        return out;
    }
    static void period(TF_yybb& f, QDate from, QDate to)
    {
        f.DateTimePicker1->setDate(from);
        f.DateTimePicker2->setDate(to);
    }
};

} // namespace

// The ledger's rows by hand. Admin's warehouses are 总仓 and 分仓; 分店 is 小王's branch.
// T, all warehouses, all branches:
//   rk_je  kinds 1, 2, 3, 8, 10: 40 (opening) − 36 + 40 + 45                         = 89
//   ck_je  kinds 7, 9 as sizes: 40 + 16; kinds 4, 5: 250 + 100 (till) − 50           = 356
//   xs_je  heads other than payments: (250 − 50 + 100) − discount 10                 = 290
//   xs_cb  100 − 20 + 34                                                              = 114
//   qk_je  owed on the day's sales as the day left them (ss: the later repayment of 60 does not
//          lower it; the till's stored value 30 is paid though ss leaves it out):
//          (250 − 140 − 10) + (−50 + 50) + (100 − 70 − 30)                          = 100
//   lr_je  (250 − 10 − 100) + (−50 + 20) + (100 − 34) + loss −16 + gain 45           = 205
//   jfje 100; wxcb route 1 30 + route 2 10 = 40; wxje 80 + 50 = 130; wxlr 90; hkje 60
//   yyzz   100 + ss (140 − 50 + 70) + 130 + 60                                        = 450
// E: the purchase 200 in, the route-0 repair 40 (no cost); the cancelled settlement in no day.
// 分店: the till sale and the top-up: out 100, sales 100, cost 34, no arrears, profit 66,
//   turnover 100 + 70 = 170.
// 分仓: in 40 + 40 + 45 = 125, out 100 (the part issued to a repair is no sale), the till's
//   figures, profit 66 + 45 = 111; top-ups, repairs and the repayment whatever the warehouse:
//   turnover 100 + 70 + 130 + 60 = 360.
TEST_P(BusinessReport, DailyRowsByWarehouseAndBranch)
{
    TF_yybb* f = open();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->windowTitle(), "营业报表");
    EXPECT_EQ(f->tabCaption(0), "营业日报表");
    EXPECT_EQ(f->tabCaption(1), "营业月报表");
    EXPECT_EQ(f->DateTimePicker1->date(), T);
    EXPECT_EQ(f->DateTimePicker2->date(), T);
    QStringList wares = items(f->AdvComboBox_ck);
    std::sort(wares.begin() + 1, wares.end());
    EXPECT_EQ(wares, (QStringList{"所有仓库", "分仓", "总仓"}));
    EXPECT_EQ(items(f->AdvComboBox_fd), (QStringList{"所有分店", "总店", "分店"}));
    EXPECT_EQ(shownRows(*f->grid(0)), 0) << "nothing runs at opening";
    // the criteria's captions, the monthly tab's own period, and the toolbar balloon that opened it
    QStringList captions;
    for (QLabel* l : f->findChildren<QLabel*>())
        if (l->isVisible() && l->text().endsWith(u'：')) captions << l->text();
    EXPECT_TRUE(captions.contains("查询日期：")) << captions.join('|').toStdString();
    EXPECT_TRUE(captions.contains("分店名称：")) << captions.join('|').toStdString();
    EXPECT_FALSE(captions.contains("所属分店："));
    f->setCurrentTab(1);
    EXPECT_EQ(f->Label_rq->text(), "查询月份：");
    f->setCurrentTab(0);
    EXPECT_EQ(f->Label_rq->text(), "查询日期：");
    EXPECT_EQ(main->AdvShapeButton4->toolTip(), "快捷键是F4\n查看当前的日报表、月报表。");

    period(*f, E, T);
    QTest::mouseClick(f->BitBtn1, Qt::LeftButton);
    EXPECT_EQ(str(rows(*f, 0)), str(QList<QStringList>{
                               {day(E), "200.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "40.00", "40.00", "0.00", "40.00"},
                               {day(T), "89.00", "356.00", "290.00", "114.00", "100.00", "100.00", "205.00", "40.00", "130.00", "90.00", "60.00",
                                "450.00"},
                           }));
    EXPECT_EQ(shownFooters(*f->grid(0), {"rk_je", "wxje", "yyzz"}), (QStringList{"289.00", "170.00", "490.00"}));

    // a branch: its movements, sales, top-ups, repairs and repayments; choosing runs the query
    f->AdvComboBox_fd->setCurrentText("分店");
    EXPECT_EQ(str(rows(*f, 0)), str(QList<QStringList>{
                               {day(T), "0.00", "100.00", "100.00", "34.00", "0.00", "100.00", "66.00", "0.00", "0.00", "0.00", "0.00", "170.00"},
                           }));
    // a warehouse: only movements and sales heads follow it
    f->AdvComboBox_fd->setCurrentIndex(0);
    f->AdvComboBox_ck->setCurrentText("分仓");
    EXPECT_EQ(str(rows(*f, 0)), str(QList<QStringList>{
                               {day(E), "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "40.00", "40.00", "0.00", "40.00"},
                               {day(T), "125.00", "100.00", "100.00", "34.00", "0.00", "100.00", "111.00", "40.00", "130.00", "90.00", "60.00",
                                "360.00"},
                           }));
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
}

TEST_P(BusinessReport, MonthlyRowsAndTheMonthMenu)
{
    TF_yybb* f = open();
    ASSERT_TRUE(f);
    f->setCurrentTab(TF_yybb::Monthly);
    // only the months of the pickers count: from the last day of E's month, E is in
    period(*f, QDate(E.year(), E.month(), E.daysInMonth()), T);
    QTest::mouseClick(f->BitBtn1, Qt::LeftButton);
    EXPECT_EQ(str(rows(*f, 1)), str(QList<QStringList>{
                               {month(E), "200.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "40.00", "40.00", "0.00", "40.00"},
                               {month(T), "89.00", "356.00", "290.00", "114.00", "100.00", "100.00", "205.00", "40.00", "130.00", "90.00", "60.00",
                                "450.00"},
                           }));
    EXPECT_EQ(f->grid(1)->columnTitle("lr_je"), "当月利润");
    EXPECT_EQ(f->grid(1)->columnTitle("yyzz"), "当月营业额");
    EXPECT_EQ(shownRows(*f->grid(0)), 0) << "the daily tab keeps its own rows";
    f->AdvComboBox_fd->setCurrentText("分店");
    EXPECT_EQ(str(rows(*f, 1)), str(QList<QStringList>{
                               {month(T), "0.00", "100.00", "100.00", "34.00", "0.00", "100.00", "66.00", "0.00", "0.00", "0.00", "0.00", "170.00"},
                           }));

    // 本年: from the first of January to today, and the query runs
    f->PopupMenu2->actions().at(2)->trigger();
    EXPECT_EQ(f->DateTimePicker1->date(), QDate(T.year(), 1, 1));
    EXPECT_EQ(f->DateTimePicker2->date(), T);
    EXPECT_EQ(f->currentTab(), int(TF_yybb::Monthly));
    EXPECT_EQ(rows(*f, 1).last().value(0), month(T));
}

TEST_P(BusinessReport, DetailPanelsSplitTheRowAndPrint)
{
    TF_yybb* f = open();
    ASSERT_TRUE(f);
    const QStringList all{"查询日期：", "仓库名称：", "期初建账：", "进货入库：", "采购退货：", "调拨入库：", "报溢入库：", "入库总额：",
                          "销售出库：", "销售退货：", "调拨出库：", "报损出库：", "出库总额：", "销售金额：", "销售成本：", "欠款总额：",
                          "当日报损：", "当日报溢：", "当日利润：", "维修成本：", "维修金额：", "维修利润：", "当日还款：", "会员交费：",
                          "现金收费：", "银行卡收费：", "代金券收费：", "储值卡收费：", "积分收费：", "支付宝收费：", "微信收费：",
                          "扫呗收费：", "其它收费：", "当日营业额："};
    const auto expected = [&all](const QStringList& values) {
        QStringList out;
        for (int i = 0; i < all.size(); ++i) out << all[i] + values.value(i);
        return out;
    };
    EXPECT_EQ(f->figure(0, "进货入库：")->text(), "") << "no figures before a click";
    period(*f, E, T);
    QTest::mouseClick(f->BitBtn1, Qt::LeftButton);
    clickRow(*f, 0, day(T));
    // returns with their signs inverted, the loss as its size. The tenders are the till's split
    // (cash 50, stored value 30, WeChat 20): the repayment, which moves its money without tenders
    // and without a warehouse, counts in 当日还款 and the turnover only.
    EXPECT_EQ(str(panel(*f, 0, all)), str(expected({day(T), "所有仓库", "40.00", "0.00", "36.00", "40.00", "45.00", "89.00", "350.00", "50.00",
                                           "40.00", "16.00", "356.00", "290.00", "114.00", "100.00", "16.00", "45.00", "205.00", "40.00",
                                           "130.00", "90.00", "60.00", "100.00", "50.00", "0.00", "0.00", "30.00", "0.00", "0.00", "20.00",
                                           "0.00", "0.00", "450.00"})));

    // with a branch chosen the split follows it (the query reruns, then the click)
    f->AdvComboBox_fd->setCurrentText("分店");
    clickRow(*f, 0, day(T));
    EXPECT_EQ(str(panel(*f, 0, all)), str(expected({day(T), "所有仓库", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "100.00", "0.00", "0.00",
                                           "0.00", "100.00", "100.00", "34.00", "0.00", "0.00", "0.00", "66.00", "0.00", "0.00", "0.00",
                                           "0.00", "100.00", "50.00", "0.00", "0.00", "30.00", "0.00", "0.00", "20.00", "0.00", "0.00",
                                           "170.00"})));

    // the monthly panel with a warehouse: its own captions and the month's split
    f->AdvComboBox_fd->setCurrentIndex(0);
    f->setCurrentTab(TF_yybb::Monthly);
    period(*f, E, T);
    f->AdvComboBox_ck->setCurrentText("分仓");
    clickRow(*f, 1, month(T));
    EXPECT_EQ(str(panel(*f, 1, all)), str(expected({month(T), "分仓", "40.00", "0.00", "0.00", "40.00", "45.00", "125.00", "100.00", "0.00", "0.00",
                                           "0.00", "100.00", "100.00", "34.00", "0.00", "0.00", "45.00", "111.00", "40.00", "130.00",
                                           "90.00", "60.00", "100.00", "50.00", "0.00", "0.00", "30.00", "0.00", "0.00", "20.00", "0.00",
                                           "0.00", "360.00"})));
    EXPECT_TRUE(labels(f->detailPanel(1)).contains("当月利润=销售金额-销售成本-当月报损+当月报溢"));
    EXPECT_TRUE(labels(f->detailPanel(1)).contains("当月报损："));

    // 打印 shows the panel in the preview on A4 portrait
    printtest::JobRecorder jobs;
    QTest::mouseClick(f->printButton(1), Qt::LeftButton);
    ASSERT_EQ(jobs.jobs.size(), 1);
    const tp::report::Document& doc = jobs.jobs[0].doc;
    EXPECT_EQ(doc.pageSize, QSizeF(210, 297));
    EXPECT_FALSE(doc.landscape);
    const QStringList texts = doc.texts(0);
    EXPECT_TRUE(texts.contains("当月营业额：") && texts.contains("360.00") && texts.contains("分仓")) << texts.join('|').toStdString();
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
}

namespace {
// The owner's phones stored before the start.
class BusinessReportToPhones : public BusinessReport {
protected:
    void seed() override
    {
        BusinessReport::seed();
        ts->exec("update Sys_Setup set Tel='13900000001\n13900000002'");
    }
};
} // namespace

TEST_P(BusinessReportToPhones, PhoneListAndTheOwnersSms)
{
    TF_yybb* f = open();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->Memo1->toPlainText(), "13900000001\n13900000002") << "the list loaded at start-up";
    emit f->Label10->linkActivated("#");
    EXPECT_EQ(boxes.texts(), (QStringList{"请选择要发送短信的记录！"}));

    period(*f, T, T);
    QTest::mouseClick(f->BitBtn1, Qt::LeftButton);
    const QString text = "(营业日报表)日期:" + day(T) + "入库金额:89出库金额:356销售金额:290销售成本:114销售欠款:100会员交费:100"
                         "当日利润:205当日营业额:450";
    // sent: the numbers as typed, one box, one log row
    {
        ModalScript script;
        script.then([&](QWidget* w) {
            auto* d = qobject_cast<TF_yybb_sms*>(w);
            if (!d) return false;
            EXPECT_EQ(d->windowTitle(), "发送短信");
            EXPECT_EQ(d->Memo1->toPlainText().toStdString(), text.toStdString());
            EXPECT_TRUE(d->Memo1->isReadOnly());
            EXPECT_EQ(d->Memo2->toPlainText(), "13900000001\n13900000002");
            ModalScript::click(d->Button1);
            return true;
        });
        emit f->Label10->linkActivated("#");
        EXPECT_EQ(script.remaining(), 0);
    }
    ASSERT_EQ(gw->sends().size(), 1);
    EXPECT_EQ(gw->sends()[0].b.toStdString(), text.toStdString());
    EXPECT_TRUE(gw->sends()[0].a.contains("13900000002"));
    EXPECT_EQ(boxes.texts().last(), "发送完成！");
    // a refused text says why before the dialog closes, and the log keeps the reason
    gw->checkCode = 7035;
    gw->checkError = "内容含有非法字符";
    {
        ModalScript script;
        script.then([&](QWidget* w) {
            auto* d = qobject_cast<TF_yybb_sms*>(w);
            if (!d) return false;
            ModalScript::click(d->Button1);
            return true;
        });
        emit f->Label10->linkActivated("#");
        EXPECT_EQ(script.remaining(), 0);
    }
    EXPECT_EQ(gw->sends().size(), 1) << "nothing sent after a refused check";
    EXPECT_EQ(boxes.texts().last(), "内容含有非法字符");
    const tp::DataPacket log = q("select Tel, nr, M_Name, zt, sl, bz from SMS_Record order by id");
    ASSERT_EQ(log.rowCount(), 2);
    EXPECT_EQ(log.cell(0, 1).toString(), text);
    EXPECT_EQ(log.cell(0, 3).toString(), "发送完成！");
    EXPECT_EQ(log.cell(1, 3).toString(), "内容含有非法字符");
    for (int r = 0; r < 2; ++r) {
        EXPECT_EQ(log.cell(r, 0).toString(), "13900000001\n13900000002");
        EXPECT_EQ(log.cell(r, 2).toString(), "");
        EXPECT_EQ(log.cell(r, 4).toInt(), 1);
        EXPECT_EQ(log.cell(r, 5).toString(), "给老板发短信");
    }

    // the phone list: saved to the shop's setup and the session's copy; empty asks for numbers
    QTest::mouseClick(f->SpeedButton5, Qt::LeftButton);
    EXPECT_FALSE(f->Panel3->isHidden());
    f->Memo1->setPlainText("  13800000009  ");
    QTest::mouseClick(f->SpeedButton6, Qt::LeftButton);
    EXPECT_TRUE(f->Panel3->isHidden());
    EXPECT_EQ(one("select Tel from Sys_Setup").toString(), "13800000009");
    EXPECT_EQ(U_Public::Yybb_Tel, "13800000009");
    f->Memo1->clear();
    emit f->Label10->linkActivated("#");
    EXPECT_EQ(boxes.texts().last(), "请先输入发送手机号！");
    EXPECT_FALSE(f->Panel3->isHidden());
}

TEST_P(BusinessReport, ExportAndPrintNeedTheirRight)
{
    ts->exec("update Users set U_Other='111111011111' where U_Name='小王'"); // 6.6 granted, 6.7 refused
    handOverTo(QStringLiteral("小王"), QStringLiteral("1"));
    TF_yybb* f = open();
    ASSERT_TRUE(f) << "opened under 6.6";
    QStringList dialogs;
    {
        ModalScript script;
        for (int i = 0; i < 2; ++i)
            script.then([&](QWidget* w) {
                dialogs << QString::fromLatin1(w->metaObject()->className());
                QMetaObject::invokeMethod(w, "reject", Qt::QueuedConnection);
                return true;
            });
        QTest::mouseClick(f->SpeedButton10, Qt::LeftButton);
        QTest::mouseClick(f->SpeedButton12, Qt::LeftButton);
        EXPECT_EQ(script.remaining(), 0);
    }
    EXPECT_EQ(dialogs, (QStringList{"TF_Popedom", "TF_Popedom"}));
}

// The rows from the server's summary rows equal those from the movements and heads, to the cent:
// by day and by month, over periods that start and end inside months, per warehouse and branch.
TEST_P(BusinessReport, SummaryRowsAnswerAsTheMovementsDo)
{
    TF_yybb* f = open();
    ASSERT_TRUE(f);
    const std::pair<QDate, QDate> periods[] = {{T, T}, {E, T}, {E.addDays(5), T.addDays(-3)}, {QDate(2000, 1, 1), T}};
    int shown = 0;
    for (int tab : {int(TF_yybb::Daily), int(TF_yybb::Monthly)})
        for (const auto& [from, to] : periods)
            for (const char* ware : {"所有仓库", "分仓"})
                for (const char* branch : {"所有分店", "分店"}) {
                    if (tab == TF_yybb::Daily && from.year() == 2000) continue; // a day row each since 2000 shows nothing more
                    f->setCurrentTab(tab);
                    period(*f, from, to);
                    f->AdvComboBox_ck->setCurrentText(QString::fromUtf8(ware));
                    f->AdvComboBox_fd->setCurrentText(QString::fromUtf8(branch));
                    QList<QStringList> answers[2];
                    for (const bool sums : {true, false}) {
                        summaries::readSummaries = sums;
                        QTest::mouseClick(f->BitBtn1, Qt::LeftButton);
                        answers[sums] = rows(*f, tab);
                        answers[sums] << shownFooters(*f->grid(tab), kFields);
                    }
                    summaries::readSummaries = true;
                    EXPECT_EQ(answers[1], answers[0]) << tab << " " << from.toString().toStdString() << " " << ware << " " << branch;
                    shown += int(answers[0].size()) - 1;
                }
    EXPECT_GT(shown, 20);
}

INSTANTIATE_TEST_SUITE_P(Engines, BusinessReport, ::testing::ValuesIn(testkit::testEngines()));
INSTANTIATE_TEST_SUITE_P(Engines, BusinessReportToPhones, ::testing::ValuesIn(testkit::testEngines()));
