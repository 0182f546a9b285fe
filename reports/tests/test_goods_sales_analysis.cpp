// The goods sales analysis on documents posted through the server, on both engines: the last
// purchase per goods and supplier against the last sale, the two modes and the day rule.
#include "TF_spxsfx.h"
#include "reports_test_support.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace reporttest;
using namespace shelltest;
using tp::doc::DocKind;

namespace {

class GoodsSalesAnalysis : public Shop {
protected:
    void seed() override
    {
        Shop::seed();
        // P001: bought from two suppliers, never sold
        post(DocKind::Purchase, "G001", "总仓", {{"P001", "A1", 1500, 1}}, "2020-01-05 10:00:00");
        post(DocKind::Purchase, "G003", "分仓", {{"P001", "A2", 1500, 1}}, "2020-02-05 10:00:00");
        // P002: bought, then sold after the purchase: it sells
        post(DocKind::Purchase, "G001", "总仓", {{"P002", "", 20, 10}}, "2020-01-05 10:00:00");
        post(DocKind::Sale, "K001", "总仓", {{"P002", "", 39, 10}}, "2020-02-01 10:00:00");
        // P003: sold, then bought again and not sold since
        post(DocKind::Purchase, "G001", "总仓", {{"P003", "", 900, 2}}, "2020-01-01 10:00:00");
        post(DocKind::Sale, "K001", "总仓", {{"P003", "", 999, 1}}, "2020-01-10 10:00:00");
        post(DocKind::Purchase, "G003", "总仓", {{"P003", "", 880, 1}}, "2020-03-01 10:00:00");
        // P004: only opening stock
        ts->exec("insert into PartBasic (P_ID, P_Name, P_Unit, Kc_SP, P_StopUse) values ('P004', '数据线', '条', 0, 0)");
        ts->exec("insert into StockChange (id, zt, ztsm, P_ID, dj, sl, T_SL, cb, ch, ys, pz, W_Name, Date_Time, dzl) values "
                 "('QC1', 1, '期初建账', 'P004', 4, 3, 3, 4, '', '', '', '总仓', '2020-01-01 00:00:00', 1)");
    }
    TF_spxsfx* form() { return open<TF_spxsfx>(tp::forms::TF_spxsfx, "F_spxsfx"); }
    static QList<QStringList> rows(TF_spxsfx& f)
    {
        QList<QStringList> r = shownCells(*f.grid(0), {"p_id", "dwname", "kcsl", "jhrq", "xsrq"});
        std::sort(r.begin(), r.end());
        return r;
    }
};

} // namespace

TEST_P(GoodsSalesAnalysis, BothModesAndTheDayRule)
{
    TF_spxsfx* f = form();
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->RadioButton1->isChecked());
    EXPECT_EQ(f->AdvEdit2->text(), "0");
    EXPECT_EQ(shownRows(*f->grid(0)), 0);
    const QStringList never1{"P001", "华为代理", "2", "2020-01-05 10:00:00", ""}, never2{"P001", "华为配件", "2", "2020-02-05 10:00:00", ""};
    const QStringList p003{"P003", "华为配件", "2", "2020-03-01 10:00:00", "2020-01-10 10:00:00"};
    // N = 0: never sold, and P003 from the supplier whose last purchase came after the goods' last sale
    QTest::keyClick(f->AdvEdit2, Qt::Key_Return);
    EXPECT_EQ(rows(*f), (QList<QStringList>{never1, never2, p003}))
        << "one row per goods and supplier, the same stock on both; opening stock only never listed; P002 sells";
    f->RadioButton2->setChecked(true);
    EXPECT_EQ(rows(*f).size(), 3) << "choosing a mode does not query";
    QTest::mouseClick(f->BitBtn1, Qt::LeftButton);
    EXPECT_EQ(rows(*f), (QList<QStringList>{never1, never2}));
    EXPECT_EQ(shownFooters(*f->grid(0), {"p_id", "p_name", "kcsl"}), (QStringList{"记录数：", "2", "4"}));
    // a last purchase younger than N days is not listed yet; never-sold goods always are
    f->RadioButton1->setChecked(true);
    const int sinceP003 = int(QDate(2020, 3, 1).daysTo(QDate::currentDate()));
    f->AdvEdit2->setText(QString::number(sinceP003 - 1));
    QTest::keyClick(f->AdvEdit2, Qt::Key_Return);
    EXPECT_EQ(rows(*f), (QList<QStringList>{never1, never2, p003}));
    f->AdvEdit2->setText(QString::number(sinceP003 + 1));
    QTest::keyClick(f->AdvEdit2, Qt::Key_Return);
    EXPECT_EQ(rows(*f), (QList<QStringList>{never1, never2}));
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
}

TEST(GoodsSalesDayRule, ListsWhatDidNotSellWithinNDaysAfterTheLastPurchase)
{
    const QDateTime now(QDate(2024, 3, 31), QTime(12, 0));
    const QDateTime p(QDate(2024, 3, 1), QTime(10, 0));
    const struct {
        QDateTime sale;
        int days;
        bool listed;
    } cases[] = {
        {p.addDays(-5), 0, true},   // sold before the last purchase, none since
        {p, 30, true},              // sold at the purchase itself, the 30 days are over
        {p.addDays(-5), 31, false}, // the N days after the purchase are not over yet
        {p.addDays(3), 0, false},   // sold after the purchase
        {p.addDays(40), 10, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TF_spxsfx::unsoldSince(p, c.sale, c.days, now), c.listed) << c.sale.toString().toStdString() << " " << c.days;
}

INSTANTIATE_TEST_SUITE_P(Engines, GoodsSalesAnalysis, ::testing::ValuesIn(testkit::testEngines()));
