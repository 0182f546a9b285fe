// The customer event list on documents posted through the server, on both engines: heads newest
// first with their kinds and arrears, the event kinds, the customer, and the viewer of each kind.
#include "TF_s_khsjgz.h"
#include "sales_test_support.h"

#include "client_shell/Frames.h"
#include "client_shell/tests/print_test_support.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

using namespace reporttest;
using namespace salestest;
using namespace shelltest;

namespace {

class CustomerEvents : public SalesShop {
protected:
    // The constructor runs before gtest calls SetUp, so the folder is already in place when the
    // fixture's setup begins.
    CustomerEvents() { programFolder = printtest::binFolder(); }
    void seed() override
    {
        SalesShop::seed();
        // an opening balance of 客户一 as the customer record writes it, a sale, a return, a till sale
        ts->exec(QStringLiteral("insert into PJ_CK (id, Dj_zt, Date_Time, C_id, C_Name, YS_je, SS_je, YH_je, yfk_je, sm) values "
                                "('QC0001', 3, '%1 07:00:00', 'K001', '客户一', 300, 0, 0, 0, '期初欠款')")
                     .arg(today()));
        post(DocKind::Purchase, "G001", "总仓", {{"P002", "", 20, 20}}, "2020-01-01 08:00:00");
        // The returned document ids are kept because the expected rows name each document by its
        // id.
        ck = post(DocKind::Sale, "K001", "总仓", {{"P002", "", 39, 5}}, today() + " 09:00:00");
        th = post(DocKind::Return, "K001", "总仓", {{"P002", "", 39, 2}}, today() + " 10:00:00");
        ls = till("M001", QString(), {{"P002", "", 39, 1}}, today() + " 11:00:00");
    }
    // Opens the list as a user does, through the button on the sales frame, then finds the form by
    // its name. The result is null if the button is missing or the widget has another type, so
    // callers check it first.
    TF_s_khsjgz* form()
    {
        QPushButton* b = main->F_Sale1->findChild<QPushButton*>("Label4");
        EXPECT_TRUE(b);
        // ASSERT_TRUE cannot stand in a function that returns a value, so the failure is recorded
        // above and null goes back to the test.
        if (!b) return nullptr;
        b->click();
        QCoreApplication::processEvents();
        return qobject_cast<TF_s_khsjgz*>(U_Public::FindFormWidget("F_s_khsjgz"));
    }
    QString ck, th, ls;
};

} // namespace

TEST_P(CustomerEvents, HeadsNewestFirstWithKindsArrearsAndTheirViewers)
{
    TF_s_khsjgz* f = form();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->windowTitle(), "客户事件跟踪");
    {
        printtest::JobRecorder jobs;
        f->SpeedButton_View->click();
        EXPECT_TRUE(jobs.jobs.isEmpty()) << "nothing to view on an empty list";
    }
    QTest::mouseClick(f->BitBtn1, Qt::LeftButton);
    // The sale is 5 × 39 = 195 and the return 2 × 39 = 78 with its sign turned. Only the opening
    // balance leaves arrears, 300 - 0 = 300.
    EXPECT_EQ(shownCells(*f->grid(0), {"id", "sjlx", "C_Name", "YS_je", "SS_je", "qk"}),
              (QList<QStringList>{{ls, "销售出库", "王五", "39.00", "39.00", "0.00"},
                                  {th, "销售退货", "客户一", "-78.00", "-78.00", "0.00"},
                                  {ck, "销售出库", "客户一", "195.00", "195.00", "0.00"},
                                  {"QC0001", "客户付款", "客户一", "300.00", "0.00", "300.00"}}));
    EXPECT_EQ(shownFooters(*f->grid(0), {"id", "Date_Time", "qk"}), (QStringList{"记录数：", "4", "300.00"}));

    const struct {
        int row;
        const char* templ;
    } views[] = {{1, "xsthd"}, {2, "xsd"}, {3, ""}};
    for (const auto& v : views) {
        SCOPED_TRACE(v.row);
        printtest::JobRecorder jobs;
        // The table counts rows from 0 and setRecNo counts records from 1, so row 1, the return,
        // is record 2.
        f->CDS->setRecNo(v.row + 1);
        f->SpeedButton_View->click();
        // Ends the test here unless exactly one job came, since last() below needs a non-empty
        // list.
        ASSERT_EQ(jobs.jobs.size(), 1);
        EXPECT_TRUE(QFileInfo(jobs.last().templatePath).fileName().startsWith(QString::fromLatin1(v.templ))) << jobs.last().templatePath.toStdString();
    }

    f->AdvComboBox1->setCurrentIndex(3); // 收款事件: the change queries
    EXPECT_EQ(shownCells(*f->grid(0), {"id"}), (QList<QStringList>{{"QC0001"}}));
    // The kind has to go back to the first entry, or the payment filter would still hide the till
    // sale searched for next.
    f->AdvComboBox1->setCurrentIndex(0);
    f->PartyEdit->setText("王五"); // a member's till sale matches by its name
    QTest::mouseClick(f->BitBtn1, Qt::LeftButton);
    EXPECT_EQ(shownCells(*f->grid(0), {"id"}), (QList<QStringList>{{ls}}));
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, CustomerEvents, ::testing::ValuesIn(testkit::testEngines()));
