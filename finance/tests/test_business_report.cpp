// The business report opened from the main window's toolbar after the real start-up, over a small
// ledger of every source on each engine: the daily and monthly rows with a warehouse and with a
// branch chosen, the detail panels, the phone list and the SMS of a row.
#include "finance_fixture.h"

#include "TF_yybb.h"

#include "client_shell/F_Popedom.h"
#include "client_shell/U_SMS.h"
#include "client_shell/devices/SmsGateway.h"
#include "client_shell/tests/print_test_support.h"
#include "client_shell/U_Public_Session.h"
#include "client_shell/widgets/DBGridEh.h"

#include <QDateEdit>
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

class BusinessReport : public FinanceTest {
protected:
    void SetUp() override
    {
        FinanceTest::SetUp();
        auto d = std::make_unique<tp::SmsGatewayDouble>();
        gw = d.get();
        tp::setSmsGateway(std::move(d));
        U_Public::setDefaultSmsAddress(QStringLiteral("http://127.0.0.1:9"));
        U_Public::registerSmsActions(); // as the client's module list does
    }
    void TearDown() override
    {
        FinanceTest::TearDown();
        tp::setSmsGateway(nullptr);
    }
    tp::SmsGatewayDouble* gw = nullptr;

    // 5 and 6 March 2026 in warehouses 总仓 and 分仓 of branches 01 and 02, a sale in February and a
    // purchase in a warehouse the operator does not have.
    void seedLedger()
    {
        ts->exec("insert into WareBasic (W_Name) values ('总仓'), ('分仓'), ('外仓')");
        ts->exec("insert into U_Ware (u_name, w_name) values ('admin', '总仓'), ('admin', '分仓')");
        ts->exec("insert into Chain (Chain_ID, Chain_Name, Chain_Stop) values ('02', '分店', 0), ('03', '停店', 1)");
        struct Row {
            const char *id, *zt, *w, *chain, *day;
            double dj, sl, dzl;
        };
        const Row rows[] = {
            {"JH1", "2", "总仓", "01", "05", 10, 5, 1},    // in 50
            {"TH1", "3", "总仓", "01", "05", 10, -1, 1},   // in -10
            {"XS1", "4", "总仓", "01", "05", 30, 2, 0.9},  // out 54
            {"XT1", "5", "分仓", "01", "05", 30, -1, 1},   // out -30
            {"BS1", "9", "总仓", "02", "05", 10, -1, 1},   // out 10, loss -10
            {"BY1", "10", "分仓", "02", "05", 10, 2, 1},   // in 20, gain 20
            {"DB1", "7", "总仓", "01", "06", 10, -3, 1},   // out 30
            {"DB1", "8", "分仓", "01", "06", 10, 3, 1},    // in 30
            {"WC1", "2", "外仓", "01", "05", 100, 1, 1},   // not the operator's warehouse
        };
        for (const Row& r : rows)
            ts->exec(QStringLiteral("insert into StockChange (id, zt, P_ID, dj, sl, dzl, W_Name, Chain_ID, Date_Time) values "
                                    "('%1', %2, 'P1', %3, %4, %5, '%6', '%7', '2026-03-%8 10:00:00')")
                         .arg(QString::fromUtf8(r.id), QString::fromUtf8(r.zt))
                         .arg(r.dj)
                         .arg(r.sl)
                         .arg(r.dzl)
                         .arg(QString::fromUtf8(r.w), QString::fromUtf8(r.chain), QString::fromUtf8(r.day)));
        ts->exec("insert into PJ_CK (id, Dj_zt, Date_Time, W_Name, Chain_ID, YS_je, SS_je, YH_je, yfk_je, XS_CB, ss, FK_Xj, FK_Xyk, FK_Wx) values "
                 "('XS1', 1, '2026-03-05 10:00:00', '总仓', '01', 54, 40, 4, 0, 20, 40, 30, 0, 10), "
                 "('XT1', 2, '2026-03-05 11:00:00', '分仓', '01', -30, -30, 0, 0, -10, -30, -30, 0, 0), "
                 "('HK1', 3, '2026-03-05 12:00:00', '', '02', 0, 0, 0, 0, 0, 25, 0, 25, 0), "
                 "('S0', 1, '2026-02-28 18:00:00', '总仓', '01', 999, 999, 0, 0, 500, 999, 999, 0, 0)");
        ts->exec("insert into M_Money (id, M_ID, M_M_Money, M_Yh_Money, Settlement, M_DataTime, Chain_ID) values "
                 "('CZ1', 'M1', 100, 10, '现金', '2026-03-05 09:00:00', '02')");
        ts->exec("insert into Wxjl (Wxjl_ID, Wxjl_Khwxzt, Wxjl_Wxzt, Wxjl_Qj_je, Wxjl_Fh_cb, Wxjl_Wg_cb, Wxjl_Qj_Fkfs, Wxjl_Qj_Qjrq, Chain_ID) values "
                 "('WX1', 3, 1, 80, 30, 99, '现金', '2026-03-05', '01'), "
                 "('WX2', 3, 0, 40, 99, 99, '现金', '2026-03-06', '01')"); // route 0: no cost
    }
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

TEST_P(BusinessReport, DailyRowsByWarehouseAndBranch)
{
    seedLedger();
    startAs();
    TF_yybb* f = open();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->windowTitle(), "营业报表");
    EXPECT_EQ(f->tabCaption(0), "营业日报表");
    EXPECT_EQ(f->tabCaption(1), "营业月报表");
    EXPECT_EQ(f->DateTimePicker1->date(), QDate::currentDate());
    EXPECT_EQ(f->DateTimePicker2->date(), QDate::currentDate());
    QStringList wares = items(f->AdvComboBox_ck);
    std::sort(wares.begin() + 1, wares.end());
    EXPECT_EQ(wares, (QStringList{"所有仓库", "分仓", "总仓"}));
    EXPECT_EQ(items(f->AdvComboBox_fd), (QStringList{"所有分店", "总店", "分店"}));
    EXPECT_EQ(shownRows(*f->grid(0)), 0) << "nothing runs at opening";

    period(*f, QDate(2026, 3, 1), QDate(2026, 3, 31));
    QTest::mouseClick(f->BitBtn1, Qt::LeftButton);
    EXPECT_EQ(rows(*f, 0), (QList<QStringList>{
                               {"2026-03-05", "60.00", "34.00", "20.00", "10.00", "10.00", "100.00", "20.00", "30.00", "80.00", "50.00", "25.00", "215.00"},
                               {"2026-03-06", "30.00", "30.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "40.00", "40.00", "0.00", "40.00"},
                           }));
    EXPECT_EQ(shownFooters(*f->grid(0), {"rk_je", "wxje", "yyzz"}), (QStringList{"90.00", "120.00", "255.00"}));

    // a branch: its movements, sales, top-ups, repairs and repayments; choosing runs the query
    f->AdvComboBox_fd->setCurrentText("分店");
    EXPECT_EQ(rows(*f, 0), (QList<QStringList>{
                               {"2026-03-05", "20.00", "10.00", "0.00", "0.00", "0.00", "100.00", "10.00", "0.00", "0.00", "0.00", "25.00", "125.00"},
                           }));
    // a warehouse: only movements and sales heads follow it
    f->AdvComboBox_fd->setCurrentIndex(0);
    f->AdvComboBox_ck->setCurrentText("分仓");
    EXPECT_EQ(rows(*f, 0), (QList<QStringList>{
                               {"2026-03-05", "20.00", "-30.00", "-30.00", "-10.00", "0.00", "100.00", "0.00", "30.00", "80.00", "50.00", "25.00", "175.00"},
                               {"2026-03-06", "30.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "40.00", "40.00", "0.00", "40.00"},
                           }));
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
}

TEST_P(BusinessReport, MonthlyRowsAndTheMonthMenu)
{
    seedLedger();
    startAs();
    TF_yybb* f = open();
    ASSERT_TRUE(f);
    f->setCurrentTab(TF_yybb::Monthly);
    // only the months of the pickers count
    period(*f, QDate(2026, 2, 27), QDate(2026, 3, 2));
    QTest::mouseClick(f->BitBtn1, Qt::LeftButton);
    EXPECT_EQ(rows(*f, 1), (QList<QStringList>{
                               {"2026-02", "0.00", "0.00", "999.00", "500.00", "0.00", "0.00", "499.00", "0.00", "0.00", "0.00", "0.00", "999.00"},
                               {"2026-03", "90.00", "64.00", "20.00", "10.00", "10.00", "100.00", "20.00", "30.00", "120.00", "90.00", "25.00", "255.00"},
                           }));
    EXPECT_EQ(f->grid(1)->columnTitle("lr_je"), "当月利润");
    EXPECT_EQ(f->grid(1)->columnTitle("yyzz"), "当月营业额");
    EXPECT_EQ(shownRows(*f->grid(0)), 0) << "the daily tab keeps its own rows";

    // 本年: from the first of January to today, and the query runs
    f->PopupMenu2->actions().at(2)->trigger();
    EXPECT_EQ(f->DateTimePicker1->date(), QDate(QDate::currentDate().year(), 1, 1));
    EXPECT_EQ(f->DateTimePicker2->date(), QDate::currentDate());
    EXPECT_EQ(f->currentTab(), int(TF_yybb::Monthly));
}

TEST_P(BusinessReport, DetailPanelsSplitTheRowAndPrint)
{
    seedLedger();
    startAs();
    TF_yybb* f = open();
    ASSERT_TRUE(f);
    const QStringList all{"查询日期：", "仓库名称：", "期初建账：", "进货入库：", "采购退货：", "调拨入库：", "报溢入库：", "入库总额：",
                          "销售出库：", "销售退货：", "调拨出库：", "报损出库：", "出库总额：", "销售金额：", "销售成本：", "欠款总额：",
                          "当日报损：", "当日报溢：", "当日利润：", "维修成本：", "维修金额：", "维修利润：", "当日还款：", "会员交费：",
                          "现金收费：", "银行卡收费：", "代金券收费：", "储值卡收费：", "积分收费：", "支付宝收费：", "微信收费：",
                          "扫呗收费：", "其它收费：", "当日营业额："};
    EXPECT_EQ(f->figure(0, "进货入库：")->text(), "") << "no figures before a click";
    period(*f, QDate(2026, 3, 1), QDate(2026, 3, 31));
    QTest::mouseClick(f->BitBtn1, Qt::LeftButton);
    clickRow(*f, 0, "2026-03-05");
    // returns with their signs inverted, the loss as its size; the tenders follow the warehouse
    // condition, so the repayment without a warehouse pays in none
    const QStringList values{"2026-03-05", "所有仓库", "0.00", "50.00", "10.00", "0.00", "20.00", "60.00", "54.00", "30.00", "0.00",
                             "10.00", "34.00", "20.00", "10.00", "10.00", "10.00", "20.00", "20.00", "30.00", "80.00", "50.00",
                             "25.00", "100.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "10.00", "0.00", "0.00", "215.00"};
    QStringList expected;
    for (int i = 0; i < all.size(); ++i) expected << all[i] + values[i];
    EXPECT_EQ(panel(*f, 0, all), expected);

    // with a branch chosen the split follows it (the query reruns, then the click)
    f->AdvComboBox_fd->setCurrentText("分店");
    clickRow(*f, 0, "2026-03-05");
    EXPECT_EQ(panel(*f, 0, {"进货入库：", "报溢入库：", "报损出库：", "银行卡收费：", "微信收费：", "会员交费：", "当日营业额："}),
              (QStringList{"进货入库：0.00", "报溢入库：20.00", "报损出库：10.00", "银行卡收费：0.00", "微信收费：0.00",
                           "会员交费：100.00", "当日营业额：125.00"}));

    // the monthly panel with a warehouse: its own captions and the month's split
    f->AdvComboBox_fd->setCurrentIndex(0);
    f->setCurrentTab(TF_yybb::Monthly);
    f->AdvComboBox_ck->setCurrentText("分仓");
    clickRow(*f, 1, "2026-03");
    EXPECT_EQ(panel(*f, 1, {"查询日期：", "仓库名称：", "调拨入库：", "销售退货：", "现金收费：", "会员交费：", "当日营业额："}),
              (QStringList{"查询日期：2026-03", "仓库名称：分仓", "调拨入库：30.00", "销售退货：30.00", "现金收费：-30.00",
                           "会员交费：100.00", "当日营业额：215.00"}));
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
    EXPECT_TRUE(texts.contains("当月营业额：") && texts.contains("215.00") && texts.contains("分仓")) << texts.join('|').toStdString();
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
}

TEST_P(BusinessReport, PhoneListAndTheOwnersSms)
{
    seedLedger();
    ts->exec("update Sys_Setup set Tel='13900000001\n13900000002'");
    startAs();
    TF_yybb* f = open();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->Memo1->toPlainText(), "13900000001\n13900000002") << "the list loaded at start-up";
    emit f->Label10->linkActivated("#");
    EXPECT_EQ(boxes.texts(), (QStringList{"请选择要发送短信的记录！"}));

    period(*f, QDate(2026, 3, 5), QDate(2026, 3, 5));
    QTest::mouseClick(f->BitBtn1, Qt::LeftButton);
    const QString text = "(营业日报表)日期:2026-03-05入库金额:60出库金额:34销售金额:20销售成本:10销售欠款:10会员交费:100"
                         "当日利润:20当日营业额:215";
    // sent: the numbers as typed, one box, one log row
    {
        ModalScript script;
        script.then([&](QWidget* w) {
            auto* d = qobject_cast<TF_yybb_sms*>(w);
            if (!d) return false;
            EXPECT_EQ(d->windowTitle(), "发送短信");
            EXPECT_EQ(d->Memo1->toPlainText(), text);
            EXPECT_TRUE(d->Memo1->isReadOnly());
            EXPECT_EQ(d->Memo2->toPlainText(), "13900000001\n13900000002");
            ModalScript::click(d->Button1);
            return true;
        });
        emit f->Label10->linkActivated("#");
        EXPECT_EQ(script.remaining(), 0);
    }
    ASSERT_EQ(gw->sends().size(), 1);
    EXPECT_EQ(gw->sends()[0].b, text);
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
    addOperator(QStringLiteral("小王"), QString());
    ts->exec("update Users set U_Other='111111011111' where U_Name='小王'"); // 6.6 granted, 6.7 refused
    startAs(QStringLiteral("小王"), QStringLiteral("1"));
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

INSTANTIATE_TEST_SUITE_P(Engines, BusinessReport, ::testing::ValuesIn(testkit::testEngines()));
