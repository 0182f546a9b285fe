// Serial units traced to their supplier, on documents posted through the server, on both engines:
// in stock now with their age, and sold in a period against their purchase price.
#include "TF_ghschkc.h"
#include "reports_test_support.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>

using namespace reporttest;
using namespace shelltest;
using tp::doc::DocKind;

namespace {

// Drives two report windows over one small ledger of five phones with serials S1 to S5 and
// compares the cells their grids show. The ledger is posted in seed(), whose documents are dated
// by the clock, so the expected dates and ages are worked out from today as well. The first test
// reads the units still in stock, the second the sales with the purchase price of each unit. Both
// need seed() to have set the first day of the month before their bodies run.
class SerialTrace : public Shop {
protected:
    void seed() override
    {
        Shop::seed();
        const QDate today = QDate::currentDate();
        first = QDate(today.year(), today.month(), 1);
        // S1 bought from 华为代理 on the first of the month and moved to 分仓; S2 bought today
        post(DocKind::Purchase, "G001", "总仓", {{"P001", "S1", 1500, 1}}, first.toString("yyyy-MM-dd") + " 08:00:00");
        // The move must leave S1's purchase date, supplier and age as they were, which the first
        // test checks.
        transfer("总仓", "分仓", {{"P001", "S1", 1500, 1}});
        post(DocKind::Purchase, "G001", "总仓", {{"P001", "S2", 1600, 1}});
        // S3 from another supplier; S4 sold; S5 sold, brought back and sold again
        post(DocKind::Purchase, "G003", "总仓", {{"P001", "S3", 1550, 1}});
        // Purchase prices differ between the units, so a sale matched to the wrong purchase shows
        // in the price column.
        post(DocKind::Purchase, "G001", "总仓", {{"P001", "S4", 1400, 1}, {"P001", "S5", 1450, 1}});
        post(DocKind::Sale, "K001", "总仓", {{"P001", "S4", 1999, 1}});
        post(DocKind::Sale, "K001", "总仓", {{"P001", "S5", 1899, 1}});
        post(DocKind::Return, "K001", "总仓", {{"P001", "S5", 1899, 1}});
        // Sold at 1888 after 1899, so the two sale rows of S5 can be told apart.
        post(DocKind::Sale, "K001", "总仓", {{"P001", "S5", 1888, 1}});
    }
    QDate first;
};

// Compares rows cell by cell from the left, so the expected lists need not depend on the order the
// query returns.
QList<QStringList> sorted(QList<QStringList> rows)
{
    std::sort(rows.begin(), rows.end());
    return rows;
}

} // namespace

TEST_P(SerialTrace, InStockUnitsWithTheirFirstPurchaseAndAge)
{
    auto* f = open<TF_ghschkc>(tp::forms::TF_ghschkc, "F_ghschkc");
    ASSERT_TRUE(f);
    EXPECT_EQ(shownRows(*f->grid(0)), 0) << "no query at opening";
    QTest::mouseClick(f->BitBtn1, Qt::LeftButton); // an empty box: every supplier
    // Both end days count: on the 15th daysTo gives 14 and the age is 15; on the 1st itself the
    // age is 1.
    const QString age = QString::number(first.daysTo(QDate::currentDate()) + 1);
    for (const QStringList& r : shownCells(*f->grid(0), {"ch", "Date_Time", "dw_Name"}))
        if (r[0] == "S1") EXPECT_EQ(r, (QStringList{"S1", first.toString("yyyy-MM-dd") + " 08:00:00", "华为代理"}));
    QStringList units;
    for (const QStringList& r : sorted(shownCells(*f->grid(0), {"ch", "zl", "dj"}))) units << r.join(' ');
    EXPECT_EQ(units, (QStringList{"S1 " + age + " 1500.00", "S2 1 1600.00", "S3 1 1550.00"}))
        << "a transferred unit stays with its first purchase; a unit bought today is one day old; sold units are gone";
    f->PartyEdit->setText("华为配件");
    QTest::keyClick(f->PartyEdit, Qt::Key_Return);
    EXPECT_EQ(shownCells(*f->grid(0), {"ch"}), (QList<QStringList>{{"S3"}}));
    // S2 came from another supplier, so the filter must go before its serial is searched.
    f->PartyEdit->clear();
    f->AdvEdit_cx->setText("S2");
    QTest::keyClick(f->AdvEdit_cx, Qt::Key_Return);
    EXPECT_EQ(shownCells(*f->grid(0), {"ch", "P_Name"}), (QList<QStringList>{{"S2", "手机"}}));
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
}

TEST_P(SerialTrace, SoldUnitsOneRowPerSaleInThePeriod)
{
    auto* f = open<TF_ghschxsqk>(tp::forms::TF_ghschxsqk, "F_ghschxsqk");
    ASSERT_TRUE(f);
    // The window opens with the period starting on the first, so the sales posted today fall
    // inside it untouched.
    EXPECT_EQ(f->DateTimePicker1->date(), first);
    f->PartyEdit->setText("华为代理");
    QTest::mouseClick(f->BitBtn1, Qt::LeftButton);
    // S5 keeps 1450.00 as purchase price in both rows; sorting puts 1888.00 before 1899.00.
    EXPECT_EQ(sorted(shownCells(*f->grid(0), {"ch", "dw_name", "jhdj", "xsdj", "W_Name"})),
              (QList<QStringList>{{"S4", "华为代理", "1400.00", "1999.00", "总仓"},
                                  {"S5", "华为代理", "1450.00", "1888.00", "总仓"},
                                  {"S5", "华为代理", "1450.00", "1899.00", "总仓"}}))
        << "a unit sold twice has a row per sale";
    EXPECT_EQ(shownFooters(*f->grid(0), {"id", "dw_name"}), (QStringList{"记录数：", "3"}));
    // a period before the sales lists nothing
    f->DateTimePicker1->setDate(QDate(2020, 1, 1));
    f->DateTimePicker2->setDate(QDate(2020, 1, 31));
    QTest::mouseClick(f->BitBtn1, Qt::LeftButton);
    EXPECT_EQ(shownRows(*f->grid(0)), 0);
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, SerialTrace, ::testing::ValuesIn(testkit::testEngines()));
