// The shift: the statistics over the operator's terminal sales (on-line over uploaded sales, and
// off-line over the local ones), the layouts by receipt style, printing, the handover, and the
// shift sales records with their search, category filter and takings.
#include "F_Data_Update.h"
#include "F_dl_zt.h"
#include "F_jb.h"
#include "F_xsjl.h"
#include "pos_test_support.h"
#include "client_shell/U_Public_Session.h"
#include "server_access/MsgService.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

using namespace pos;
using postest::whenModal;


namespace {


// Two sales of admin made off-line and uploaded (78 in cash; 55.10 as 20 cash and 35.10 by card),
// a "CK" head and another cashier's "LS" sale that never count.
class Shift : public ::testing::TestWithParam<std::string> {
protected:
    // The order matters. The two sales are written to the local file and uploaded first, so both
    // databases hold them and the on-line and off-line figures must agree. The rows that must not
    // count come after the upload, otherwise the local one would be pending too and the check for
    // exactly two uploaded heads could fail.
    void SetUp() override
    {
        ts = std::make_unique<testkit::TestServer>(GetParam());
        postest::connectTerminal(*ts, folder);
        ts->exec("insert into WareBasic (W_Name) values ('总仓')");
        ts->exec("insert into Part_Class (Father_Num, Child_Num, NoteName) values ('0', '00000001', '所有类型'), ('00000001', '00000002', '配件')");
        ts->exec("insert into PartBasic (P_ID, P_Name, P_Unit, P_RetailPrice, Kc_SP, P_Specifications) values "
                 "('P002', '手机壳', '个', 39, 0, '00000002'), ('P003', '贴膜', '次', 20, 1, '00000001')");
        ts->exec("insert into StockChange (id, zt, ztsm, P_ID, dj, sl, T_SL, cb, ch, W_Name, Date_Time, U_Name) values "
                 "('RK1', 1, '采购进货', 'P002', 20, 20, 20, 20, '', '总仓', '2024-01-01 09:00:00', 'admin')");
        postest::openLocal();
        const LocalDb& db = workingDb();
        db.exec("insert into PartBasic (P_ID, P_Name, P_Unit, Kc_SP, P_Specifications) values ('P002', '手机壳', '个', 0, '00000002'), "
                "('P003', '贴膜', '次', 1, '00000001')");
        db.exec("insert into Part_Class (Father_Num, Child_Num, NoteName) values ('0', '00000001', '所有类型'), ('00000001', '00000002', '配件')");
        sale("LS2024030501-5001", "2024-03-05 10:00:00", {{"P002", 39, 2, 1}}, 78, 0);
        // 39 x 1 x 0.9 = 35.10 plus 20 x 1 x 1 = 20 gives 55.10, split into 20 in cash and 35.10
        // by card.
        sale("LS2024030501-5002", "2024-03-05 11:00:00", {{"P002", 39, 1, 0.9}, {"P003", 20, 1, 1}}, 20, 35.1);
        Net_zt = Online;
        U_Public::U_Name = "admin";
        QPlainTextEdit log;
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on
        // half-uploaded data.
        ASSERT_TRUE(Data_Upload(&log, nullptr, nullptr));
        ASSERT_EQ(workingDb().scalar("select count(*) from PJ_CK where POSXS_ZT=1").toInt(), 2) << log.toPlainText().toStdString();
        // Both heads fall inside the shift, so only the id prefix and the cashier can keep them
        // out; counting either would add 100 or 500 to the expected 133.10.
        ts->exec("insert into PJ_CK (id, Dj_zt, Date_Time, U_Name, YS_je, SS_je, FK_Xj) values "
                 "('CK202403050001', 1, '2024-03-05 11:00:00', 'admin', 100, 100, 100), "
                 "('LS202403059999', 1, '2024-03-05 11:00:00', '张三', 500, 500, 500)");
        // The same trap for the local file: its POSXS_ZT stays 0 because it arrives after the
        // upload.
        db.exec("insert into PJ_CK (id, Dj_zt, Date_Time, U_Name, YS_je, SS_je, FK_Xj, POSXS_ZT) values "
                "('LS2024030502-5001', 1, '2024-03-05 11:00:00', '张三', 500, 500, 500, 0)");
        DLsj = "2024-03-05 00:00:00";
        folder.sysSetup().WriteInteger("F_xp", "RadioButton1", 1);
    }
    // Net_zt and DLsj are globals that outlive the fixture; left as they are, they would leak into
    // the next test.
    void TearDown() override
    {
        Net_zt = Online;
        DLsj.clear();
    }
    struct L { const char* pid; double dj, sl, dzl; };
    // Writes one StockChange row per line and then one PJ_CK head under the same id. Due and
    // received are both the sum of dj x sl x dzl; nothing compares it with xj + xyk, so the caller
    // must pass payments that add up. POSXS_ZT 0 leaves the sale waiting for the upload.
    static void sale(const QString& id, const QString& when, const QList<L>& lines, double xj, double xyk)
    {
        const LocalDb& db = workingDb();
        double total = 0;
        for (const L& l : lines) {
            total += l.dj * l.sl * l.dzl;
            db.exec("insert into StockChange (id, zt, ztsm, P_ID, dj, sl, dzl, bz, W_Name, Date_Time, U_Name, T_P_Unit, T_SL) values "
                    "(?, 4, 'POS销售', ?, ?, ?, ?, '销售;', '总仓', ?, 'admin', ?, ?)",
                    {id, l.pid, l.dj, l.sl, l.dzl, when, QString::fromLatin1(l.pid) == "P002" ? QStringLiteral("个") : QStringLiteral("次"), l.sl});
        }
        db.exec("insert into PJ_CK (id, Dj_zt, Date_Time, W_Name, YS_je, SS_je, Settlement, FK_Xj, FK_Xyk, U_Name, POSXS_ZT, Client_Key) values "
                "(?, 1, ?, '总仓', ?, ?, '现金', ?, ?, 'admin', 0, ?)",
                {id, when, total, total, xj, xyk, id});
    }
    // Matches a whole text item, not a part of one, so labels and amounts must be given exactly as
    // laid out.
    static bool has(const tp::report::Document& d, const QString& text) { return d.texts(0).contains(text); }

    postest::ProgramFolder folder;
    // A pointer because the engine comes from GetParam() in SetUp; declared after folder, so it is
    // destroyed first.
    std::unique_ptr<testkit::TestServer> ts;
};

} // namespace

TEST_P(Shift, StatisticsOverTheOperatorsTerminalSalesOnAndOffLine)
{
    for (int mode : {Online, Offline}) {
        SCOPED_TRACE(mode);
        Net_zt = mode;
        tp::MessageRecorder rec;
        TF_jb jb(nullptr);
        EXPECT_TRUE(jb.Button_dy->isEnabled());
        const auto& v = jb.data[0].variables;
        // 78 + 55.10; a head that must not count would show up here.
        EXPECT_EQ(v.value("应收金额"), "133.10");
        EXPECT_EQ(v.value("实收金额"), "133.10");
        // 78 + 20; the card part of the second sale is reported on its own.
        EXPECT_EQ(v.value("现金"), "98.00");
        EXPECT_EQ(v.value("信用卡"), "35.10");
        EXPECT_EQ(v.value("其它1"), "0.00");
        // 2 + 1 pieces of P002 and 1 of P003.
        EXPECT_EQ(v.value("销售数量"), "4");
        EXPECT_EQ(v.value("时间1"), "2024-03-05 00:00:00");
        EXPECT_EQ(v.value("收银员"), "admin");
        ASSERT_EQ(jb.CDS_hz.RecordCount(), 2);
        jb.CDS_hz.First();
        EXPECT_EQ(jb.CDS_hz.FieldByName("P_ID").AsString(), "P002");
        EXPECT_EQ(jb.CDS_hz.FieldByName("zsl").AsFloat(), 3);
        // 78 + 35.10: the lines of one article are added up over both receipts, after the
        // discount.
        EXPECT_NEAR(jb.CDS_hz.FieldByName("zje").AsFloat(), 113.1, 1e-6);
        EXPECT_EQ(jb.CDS_mx.RecordCount(), 3);
        // the 76 mm layouts
        const tp::report::Document& totals = jb.document(ShiftReport::Totals);
        EXPECT_TRUE(has(totals, QStringLiteral("交班统计")));
        EXPECT_TRUE(has(totals, QStringLiteral("当班时间：2024-03-05 00:00:00")));
        EXPECT_TRUE(has(totals, QStringLiteral("现金:98.00")));
        EXPECT_TRUE(has(totals, QStringLiteral("扫呗:0.00")));
        EXPECT_TRUE(has(totals, QStringLiteral("销售数量:4")));
        const tp::report::Document& summary = jb.document(ShiftReport::Summary);
        EXPECT_TRUE(has(summary, QStringLiteral("手机壳")));
        EXPECT_TRUE(has(summary, QStringLiteral("113.10")));
        EXPECT_TRUE(has(summary, QStringLiteral("133.10"))); // the sum of amounts
        EXPECT_TRUE(has(summary, QStringLiteral("记录数:2")));
        EXPECT_TRUE(rec.errors().isEmpty());
    }
}

TEST_P(Shift, LayoutsFollowTheReceiptStyle)
{
    TF_jb jb(nullptr);
    // The style is changed after the window was built, so statistics() has to read the setting
    // again.
    folder.sysSetup().WriteInteger("F_xp", "RadioButton1", 3);
    jb.statistics();
    EXPECT_TRUE(has(jb.document(ShiftReport::Totals), QStringLiteral("应收:133.10")));
    EXPECT_TRUE(has(jb.document(ShiftReport::Totals), QStringLiteral("数量:4")));
    EXPECT_FALSE(has(jb.document(ShiftReport::Summary), QStringLiteral("单位")));
    for (int style : {0, 2}) {
        folder.sysSetup().WriteInteger("F_xp", "RadioButton1", style);
        jb.statistics();
        EXPECT_TRUE(has(jb.document(ShiftReport::Totals), QStringLiteral("交班时间：2024-03-05 00:00:00至") + jb.data[0].variables.value("时间2")));
        // Joined into one string so that the words are also found inside a longer item, which
        // has() would miss.
        EXPECT_FALSE(jb.document(ShiftReport::Totals).texts(0).join("|").contains(QStringLiteral("销售数量")));
        EXPECT_TRUE(has(jb.document(ShiftReport::Lines), QStringLiteral("商品编号")));
        EXPECT_TRUE(has(jb.document(ShiftReport::Lines), QStringLiteral("折扣")));
    }
    // printing the page shown; the report is a real document
    QList<int> printed;
    const auto keep = TF_jb::printer;
    // Stands in for the printer: records the page count, then writes a real PDF and checks its
    // signature. It holds references to locals, so the old hook has to be put back before the test
    // returns.
    TF_jb::printer = [&](const tp::report::Document& d) {
        printed << int(d.pages.size());
        QTemporaryDir dir;
        QString error;
        EXPECT_TRUE(tp::report::writePdf(d, dir.filePath("jb.pdf"), &error)) << error.toStdString();
        QFile f(dir.filePath("jb.pdf"));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(f.read(4) == "%PDF");
        return true;
    };
    jb.Pages->setCurrentIndex(2);
    jb.Button_dy->click();
    EXPECT_EQ(printed, QList<int>{1});
    // another style shows and prints nothing
    folder.sysSetup().WriteInteger("F_xp", "RadioButton1", 9);
    jb.statistics();
    EXPECT_TRUE(jb.document(ShiftReport::Totals).pages.isEmpty());
    jb.Button_dy->click();
    // Still one entry: with no pages to print, the click does not reach the hook.
    EXPECT_EQ(printed.size(), 1);
    TF_jb::printer = keep;
}

TEST_P(Shift, NoSalesInThePeriodGiveNoughts)
{
    TF_jb jb(nullptr);
    // A whole day before the earliest seeded row, so the queries find nothing; amounts must then
    // read 0.00 rather than stay empty.
    jb.setPeriod(QDateTime(QDate(2023, 1, 1), QTime(0, 0)), QDateTime(QDate(2023, 1, 1), QTime(23, 59, 59)));
    jb.statistics();
    EXPECT_EQ(jb.data[0].variables.value("应收金额"), "0.00");
    EXPECT_EQ(jb.data[0].variables.value("现金"), "0.00");
    EXPECT_TRUE(jb.CDS_hz.IsEmpty());
    EXPECT_TRUE(jb.CDS_mx.IsEmpty());
    EXPECT_TRUE(has(jb.document(ShiftReport::Totals), QStringLiteral("现金:0.00")));
}

TEST_P(Shift, ACancelledHandoverStillClosesAndKeepsTheShift)
{
    TF_jb jb(nullptr);
    // Shown first, since otherwise the isVisible() check below would pass without the window
    // having closed.
    jb.show();
    whenModal<TF_Login>([](TF_Login* l) { l->reject(); });
    jb.Button_jb->click();
    EXPECT_EQ(jb.result(), QDialog::Rejected);
    EXPECT_FALSE(jb.isVisible());
    EXPECT_EQ(U_Public::U_Name, "admin");
    EXPECT_EQ(DLsj, "2024-03-05 00:00:00");
}

TEST_P(Shift, RecordsSearchFilterAndTakings)
{
    tp::MessageRecorder rec;
    TF_xsjl w;
    ASSERT_EQ(w.CDS_xsd.RecordCount(), 2);
    w.CDS_xsd.First();
    EXPECT_EQ(w.CDS_xsd.FieldByName("SS_je").AsFloat(), 55.1); // newest first
    const QString second = w.CDS_xsd.FieldByName("id").AsString();
    // Jumps to the goods lines with the current receipt's number as search text, which leaves that
    // sale's two lines.
    w.showReceiptLines();
    EXPECT_EQ(w.Pages->currentIndex(), TF_xsjl::GoodsLines);
    EXPECT_EQ(w.Edit_search->text(), second);
    EXPECT_EQ(w.CDS_splsb.RecordCount(), 2);
    // the category "配件" and below: only the case
    w.Edit_search->clear();
    w.Pages->setCurrentIndex(TF_xsjl::GoodsSummary);
    EXPECT_TRUE(w.Edit_type->isEnabled());
    QTreeWidgetItem* top = w.Tree->topLevelItem(0);
    ASSERT_NE(top, nullptr);
    ASSERT_EQ(top->childCount(), 1);
    // The child is 配件 (00000002), which holds P002 alone; its quantity is 2 + 1 = 3 over both
    // receipts.
    w.Tree->setCurrentItem(top->child(0));
    w.chooseCategory();
    EXPECT_EQ(w.Edit_type->text(), QStringLiteral("配件"));
    ASSERT_EQ(w.CDS_sphz.RecordCount(), 1);
    EXPECT_EQ(w.CDS_sphz.FieldByName("xssl").AsFloat(), 3);
    w.Tree->setCurrentItem(top);
    // The root category stands for no restriction: the filter is empty and P003, filed directly
    // under the root, comes back.
    w.chooseCategory();
    EXPECT_TRUE(w.categoryFilter().isEmpty());
    EXPECT_EQ(w.CDS_sphz.RecordCount(), 2);
    w.Pages->setCurrentIndex(TF_xsjl::Takings);
    w.query();
    EXPECT_EQ(w.Label_xj->text(), QStringLiteral("98.00元"));
    // Receipts are counted per means of payment: both have cash and one also has a card part, so
    // the counts add up to more than the number of sales.
    EXPECT_EQ(w.Label_xjbs->text(), "2");
    EXPECT_EQ(w.Label_xyk->text(), QStringLiteral("35.10元"));
    EXPECT_EQ(w.Label_xykbs->text(), "1");
    EXPECT_EQ(w.Label_zfbbs->text(), "0");
    EXPECT_TRUE(rec.errors().isEmpty());
}

TEST(ShiftMenu, PeriodsOfTheDateMenu)
{
    // Passed in rather than taken from the clock, so the ranges are fixed. The week starts on
    // Monday the 4th, and week, month and year end today, not at the end of the period.
    const QDate today(2024, 3, 6); // a Wednesday
    const struct { const char* choice; QDate from, to; } cases[] = {
        {"今天", today, today},
        {"昨天", QDate(2024, 3, 5), QDate(2024, 3, 5)},
        {"本周", QDate(2024, 3, 4), today},
        {"本月", QDate(2024, 3, 1), today},
        {"本年", QDate(2024, 1, 1), today},
        {"所有", QDate(2000, 1, 1), today},
    };
    for (const auto& c : cases) {
        QDateTime a, b;
        shiftMenuRange(QString::fromUtf8(c.choice), today, a, b);
        EXPECT_EQ(a, QDateTime(c.from, QTime(0, 0, 0))) << c.choice;
        EXPECT_EQ(b, QDateTime(c.to, QTime(23, 59, 59))) << c.choice;
    }
}

// Runs each Shift test once per database engine; the menu test above is a plain TEST since it
// needs no database.
INSTANTIATE_TEST_SUITE_P(Engines, Shift, ::testing::ValuesIn(testkit::testEngines()));
