// The supplier event list on documents posted through the server, on both engines: heads newest
// first, the event kinds, the supplier, and the viewer of each kind.
#include "TF_p_ghssjgz.h"
#include "reports_test_support.h"

#include "client_shell/tests/print_test_support.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

using namespace reporttest;
using namespace shelltest;
using tp::doc::DocKind;

namespace {

// Fixture with five supplier documents dated today and one from 2020. The fields rk, ct and other
// keep the numbers that posting returns, so the expected rows can name them.
class SupplierEvents : public Shop {
protected:
    SupplierEvents() { programFolder = printtest::binFolder(); }
    void seed() override
    {
        Shop::seed();
        // The listed documents carry today's date because the test never sets the form's period
        // and relies on the one it opens with.
        const QString today = QDate::currentDate().toString("yyyy-MM-dd");
        // an opening balance of 华为代理 (as the supplier record writes it), a receipt, a return
        ts->exec(QStringLiteral("insert into PJ_RK (id, Dj_zt, Date_Time, Provide_id, Provide_Name, YF_je, SF_je, YH_je, yfk_je, sm) values "
                                "('QC0001', 3, '%1 07:00:00', 'G001', '华为代理', 500, 0, 0, 0, '期初欠款')")
                     .arg(today));
        // a payment of 150 as the payment posting writes its head: the money in SF, SF_je left 0
        ts->exec(QStringLiteral("insert into PJ_RK (id, Dj_zt, Date_Time, Provide_id, Provide_Name, YF_je, SF_je, SF, YH_je, yfk_je, sm) values "
                                "('FK0001', 3, '%1 12:00:00', 'G001', '华为代理', 0, 0, 150, 0, 0, '我方付款')")
                     .arg(today));
        // 20 times 10 gives 200.00 for the receipt, 20 times 2 gives -40.00 for the return, and 15
        // times 4 gives 60.00 for the other supplier; the hours fix the expected order.
        rk = post(DocKind::Purchase, "G001", "总仓", {{"P002", "", 20, 10}}, today + " 09:00:00");
        ct = post(DocKind::PurchaseReturn, "G001", "总仓", {{"P002", "", 20, 2}}, today + " 10:00:00");
        other = post(DocKind::Purchase, "G003", "分仓", {{"P002", "", 15, 4}}, today + " 11:00:00");
        post(DocKind::Purchase, "G003", "分仓", {{"P002", "", 15, 1}}, "2020-01-01 11:00:00"); // before the period
    }
    TF_p_ghssjgz* form() { return open<TF_p_ghssjgz>(tp::forms::TF_p_ghssjgz, "F_p_ghssjgz"); }
    QString rk, ct, other;
};

} // namespace

TEST_P(SupplierEvents, HeadsNewestFirstWithKindsArrearsAndTheirViewers)
{
    TF_p_ghssjgz* f = form();
    ASSERT_TRUE(f);
    // Opening the form runs no query, so the grid stays empty until BitBtn1 is clicked.
    EXPECT_EQ(shownRows(*f->grid(0)), 0);
    {
        printtest::JobRecorder jobs;
        f->SpeedButton_View->click();
        EXPECT_TRUE(jobs.jobs.isEmpty()) << "nothing to view on an empty list";
    }
    QTest::mouseClick(f->BitBtn1, Qt::LeftButton);
    EXPECT_EQ(shownCells(*f->grid(0), {"id", "sjlx", "Provide_Name", "YF_je", "SF_je", "qk", "sm"}),
              (QList<QStringList>{{"FK0001", "我方付款", "华为代理", "0.00", "150.00", "0.00", "我方付款"},
                                  {other, "采购进货", "华为配件", "60.00", "60.00", "0.00", "采购进货"},
                                  {ct, "采购退货", "华为代理", "-40.00", "-40.00", "0.00", "采购退货"},
                                  {rk, "采购进货", "华为代理", "200.00", "200.00", "0.00", "采购进货"},
                                  {"QC0001", "我方付款", "华为代理", "500.00", "0.00", "500.00", "期初欠款"}}));
    // The SF_je cells sum as 150 + 60 - 40 + 200 + 0 = 370, and the 500 of arrears comes from the
    // opening balance alone.
    EXPECT_EQ(shownFooters(*f->grid(0), {"id", "Date_Time", "SF_je", "qk"}), (QStringList{"记录数：", "5", "370.00", "500.00"}));

    // Rows count from 0 here but record numbers from 1, hence the row + 1 below. Row 4 is the
    // opening balance, which is listed as a payment and opens with the "fkd" template.
    const struct {
        int row;
        const char* templ;
    } views[] = {{1, "rkd"}, {2, "thd"}, {4, "fkd"}};
    for (const auto& v : views) {
        SCOPED_TRACE(v.templ);
        // A new recorder for each pass keeps the expected count at one job per click.
        printtest::JobRecorder jobs;
        f->CDS->setRecNo(v.row + 1);
        f->SpeedButton_View->click();
        ASSERT_EQ(jobs.jobs.size(), 1);
        EXPECT_TRUE(QFileInfo(jobs.last().templatePath).fileName().startsWith(QString::fromLatin1(v.templ))) << jobs.last().templatePath.toStdString();
    }

    f->AdvComboBox1->setCurrentIndex(3); // 付款事件: the change queries
    EXPECT_EQ(shownCells(*f->grid(0), {"id"}), (QList<QStringList>{{"FK0001"}, {"QC0001"}}));
    // The kind goes back to the first entry before a supplier is named: 华为配件 has no payment, so
    // the payment filter would leave its list empty.
    f->AdvComboBox1->setCurrentIndex(0);
    f->PartyEdit->setText("华为配件");
    QTest::keyClick(f->PartyEdit, Qt::Key_Return);
    // The 2020 receipt of the same supplier stays out because the period still applies.
    EXPECT_EQ(shownCells(*f->grid(0), {"id"}), (QList<QStringList>{{other}}));
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, SupplierEvents, ::testing::ValuesIn(testkit::testEngines()));
