// The slow movers and the serial movements on a small ledger posted through the server, on both
// engines: the three stacked sums with their rate, one warehouse, the rate's table, and a unit
// bought, sold and taken back with each movement's document.
#include "SalesSql.h"
#include "TF_s_zxsptj.h"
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

TEST(TurnoverRate, InDecimalsWithAtMostTwoPlaces)
{
    const struct {
        double sold, in;
        const char* text;
    } cases[] = {{4, 8, "50%"}, {1, 3, "33.33%"}, {2, 3, "66.67%"}, {0, 0, "0%"}, {5, 0, "0%"}, {8, 8, "100%"}, {-1, 4, "-25%"}};
    for (const auto& c : cases) EXPECT_EQ(reports::turnoverRate(c.sold, c.in), QString::fromUtf8(c.text)) << c.sold << "/" << c.in;
}

// 10 cases bought into 总仓, 2 sent back, 4 sold; 3 phones P003 into 分仓; the unit S1 bought,
// sold to 客户一 and taken back.
class SlowMovers : public SalesShop {
protected:
    SlowMovers() { programFolder = printtest::binFolder(); }
    void seed() override
    {
        SalesShop::seed();
        post(DocKind::Purchase, "G001", "总仓", {{"P002", "", 20, 10}}, "2020-01-01 08:00:00");
        post(DocKind::PurchaseReturn, "G001", "总仓", {{"P002", "", 20, 2}}, "2020-01-02 08:00:00");
        post(DocKind::Sale, "K001", "总仓", {{"P002", "", 39, 4}}, today() + " 09:00:00");
        post(DocKind::Purchase, "G001", "分仓", {{"P003", "", 500, 3}}, "2020-01-01 09:00:00");
        post(DocKind::Purchase, "G001", "总仓", {{"P001", "S1000001", 1000, 1}}, "2020-01-03 08:00:00");
        post(DocKind::Sale, "K001", "总仓", {{"P001", "S1000001", 1999, 1}}, today() + " 10:00:00");
        post(DocKind::Return, "K001", "总仓", {{"P001", "S1000001", 1999, 1}}, today() + " 11:00:00");
    }
    template <class F>
    F* report(const char* link, const char* tab)
    {
        QPushButton* b = main->F_Sale1->findChild<QPushButton*>(QString::fromLatin1(link));
        EXPECT_TRUE(b);
        if (!b) return nullptr;
        b->click();
        QCoreApplication::processEvents();
        return qobject_cast<F*>(U_Public::FindFormWidget(QString::fromLatin1(tab)));
    }
    static QList<QStringList> sorted(QList<QStringList> rows)
    {
        std::sort(rows.begin(), rows.end());
        return rows;
    }
};

} // namespace

TEST_P(SlowMovers, TakenInSoldInStockAndTheRate)
{
    auto* f = report<TF_s_zxsptj>("Label8", "F_s_zxsptj");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->windowTitle(), "滞销商品查询");
    QTest::mouseClick(f->BitBtn1, Qt::LeftButton);
    EXPECT_EQ(sorted(shownCells(*f->grid(0), {"p_id", "jhsl", "xssl", "kcsl", "bl"})),
              (QList<QStringList>{{"P001", "1", "0", "1", "0%"}, {"P002", "8", "4", "4", "50%"}, {"P003", "3", "0", "3", "0%"}}));
    f->AdvComboBox_ck->setCurrentIndex(f->AdvComboBox_ck->findText("分仓")); // all three sums of one warehouse
    EXPECT_EQ(shownCells(*f->grid(0), {"p_id", "jhsl", "kcsl"}), (QList<QStringList>{{"P003", "3", "3"}}));
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
}

TEST_P(SlowMovers, ASerialsMovementsAndTheirDocuments)
{
    auto* f = report<TF_chcx>("Label13", "F_chcx");
    ASSERT_TRUE(f);
    QTest::mouseClick(f->BitBtn1, Qt::LeftButton);
    ASSERT_EQ(boxes.texts(), QStringList{"请输入商品串号！"});
    EXPECT_EQ(shownRows(*f->grid(0)), 0) << "nothing queried";

    f->AdvEdit_cx->setText("0000"); // a part of the number
    QTest::keyClick(f->AdvEdit_cx, Qt::Key_Return);
    QList<QStringList> rows = shownCells(*f->grid(0), {"Date_Time", "ztsm", "sl", "sj"});
    std::sort(rows.begin(), rows.end());
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].mid(1), (QStringList{"采购入库", "1", "1000.00"}));
    EXPECT_EQ(rows[1].mid(1), (QStringList{"商品销售", "1", "1999.00"}));
    EXPECT_EQ(rows[2].mid(1), (QStringList{"销售退货", "-1", "1999.00"}));
    EXPECT_EQ(f->AdvEdit_cx->selectedText(), "0000") << "ready for the next number";

    // each movement opens the document of its kind, by the button and by the grid menu
    QStringList templates;
    for (int r = 0; r < 3; ++r) {
        printtest::JobRecorder jobs;
        f->dataSet(0)->setRecNo(r + 1);
        if (r == 2) f->gridMenu(0)->findChild<QAction*>("N3")->trigger();
        else f->SpeedButton_View->click();
        ASSERT_EQ(jobs.jobs.size(), 1);
        templates << QFileInfo(jobs.last().templatePath).completeBaseName();
    }
    templates.sort();
    EXPECT_EQ(templates, (QStringList{"rkd", "xsd", "xsthd"}));
}

INSTANTIATE_TEST_SUITE_P(Engines, SlowMovers, ::testing::ValuesIn(testkit::testEngines()));
