// The loss and gain query over documents posted through the forms, on both engines.
#include "StockSheet.h"
#include "TF_BsByCX.h"
#include "inventory_test_support.h"

#include "client_shell/tests/print_test_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

using namespace invtest;

namespace {

// Adds a clerk who has 总仓 only, while admin has both warehouses; the difference shows whether the
// query limits documents to the operator's warehouses.
class QueryTest : public ShopTest {
public:
    void seed() override
    {
        ShopTest::seed();
        addClerk(QStringLiteral("02"), QStringLiteral("王五"), {}, {QStringLiteral("总仓")});
    }
    // Set in the constructor, which googletest runs before SetUp, so the folder is in place when
    // the fixture starts.
    QueryTest() { programFolder = printtest::binFolder(); } // the print templates
    // Posts a sheet through its form: serial units by the serial box, quantity lines as given.
    template <class F>
    void post(const QString& warehouse, const QStringList& serials, const QString& remark = {})
    {
        // A new form for each call, so no lines or header values carry over between documents.
        F f;
        f.CheckBox2->setChecked(false);
        f.show();
        f.selectWarehouse(warehouse);
        f.selectHandler("李四");
        f.AdvEdit_bz->setText(remark);
        // Each Return takes one serial into the sheet, so three serials make one document with
        // three lines.
        for (const QString& s : serials) {
            f.AdvEdit_ch->setText(s);
            QTest::keyClick(f.AdvEdit_ch, Qt::Key_Return);
        }
        // ASSERT_TRUE needs a void function and ends only this helper; the calling test carries on
        // after a failed save.
        ASSERT_TRUE(f.Save());
    }
};

} // namespace

TEST_P(QueryTest, OneRowPerDocumentWithPositiveFigures)
{
    tp::MessageRecorder rec;
    post<TF_Bsd>("总仓", {"SN1001", "SN10012", "AB1"}, "摔坏");
    post<TF_Bsd>("分仓", {"SN2001"});
    // Both sheets were posted as admin. The switch has to come before the query window is created,
    // so that it opens with the clerk's warehouses.
    handOverTo(QStringLiteral("王五")); // the operator of 总仓 only
    TF_BsByCX w;
    w.show();
    ASSERT_EQ(w.CDS_Dj->RecordCount(), 1) << "only documents of the operator's warehouses";
    tp::ClientDataSet& d = *w.CDS_Dj;
    EXPECT_TRUE(d.FieldByName("id").AsString().startsWith("BS"));
    EXPECT_EQ(d.FieldByName("zsl").AsFloat(), 3);
    // The units count at their own purchase prices, giving 4600; the average cost of 1500 would
    // give 4500 for the three.
    EXPECT_EQ(d.FieldByName("zje").AsFloat(), 1500 + 1600 + 1500);
    EXPECT_EQ(d.FieldByName("InvoiceNO").AsString(), "摔坏");
    EXPECT_EQ(d.FieldByName("ztsm").AsString(), "商品报损");
    EXPECT_EQ(w.detailNumber(0)->text(), d.FieldByName("id").AsString()) << "the lines of the current document";
    QLabel* caption = nullptr;
    for (QLabel* l : w.findChildren<QLabel*>()) {
        EXPECT_NE(l->text(), "该单据的商品明细") << "no caption after the number";
        if (l->text() == "该单据的商品明细  单据号：") caption = l;
    }
    ASSERT_NE(caption, nullptr);
    // Both positions are mapped to the window, because x() alone is relative to each label's own
    // parent.
    EXPECT_LT(caption->mapTo(&w, QPoint(0, 0)).x(), w.detailNumber(0)->mapTo(&w, QPoint(0, 0)).x()) << "the number follows the caption";
    ASSERT_EQ(w.CDS_MX->RecordCount(), 3);
    EXPECT_EQ(w.CDS_MX->Sum("sl").toDouble(), 3) << "absolute quantities";
    EXPECT_EQ(w.CDS_MX->FieldByName("T_P_Unit").AsString(), "台");

    printtest::JobRecorder jobs;
    QTest::keyClick(&w, Qt::Key_F4);
    ASSERT_EQ(jobs.jobs.size(), 1);
    // The print variable shows that the sheet was filled from the current document.
    EXPECT_EQ(jobs.var("报损仓库"), "总仓");
    EXPECT_TRUE(rec.texts().isEmpty()) << rec.texts().join('|').toStdString();
}

// Two losses of 1500 and one gain of 48 are posted as admin, who has both warehouses, so each
// difference in the results comes from the filters.
TEST_P(QueryTest, TypeAndWarehouseFilters)
{
    tp::MessageRecorder rec;
    post<TF_Bsd>("总仓", {"SN1001"});
    post<TF_Bsd>("分仓", {"SN2001"});
    {
        TF_Byd f;
        f.CheckBox2->setChecked(false);
        f.selectWarehouse("总仓");
        f.selectHandler("李四");
        // P002 has no serials, so its line goes in through Update_CDS as a one-row dataset, with
        // the fields defined before CreateDataSet.
        tp::ClientDataSet row;
        for (const char* n : {"p_id", "p_name", "T_P_Unit", "bz", "ys", "ch", "pz", "p_gn"}) row.addFieldDef(n, tp::FieldType::String, 50);
        for (const char* n : {"dj", "sl", "dzl"}) row.addFieldDef(n, tp::FieldType::Float);
        row.addFieldDef("Kc_SP", tp::FieldType::Integer);
        row.CreateDataSet();
        row.Append();
        row.FieldByName("p_id").setAsString("P002");
        row.FieldByName("dj").setAsFloat(12);
        // 4 pieces at 12 give the 48 expected for the gain below.
        row.FieldByName("sl").setAsFloat(4);
        row.FieldByName("dzl").setAsFloat(1);
        row.Post();
        f.Update_CDS(row);
        ASSERT_TRUE(f.Save());
    }
    TF_BsByCX w;
    w.show();
    // Type 0 takes both kinds, 1 the losses and 2 the gains. The last case is empty because the
    // gain was posted in 总仓, not 分仓.
    const struct {
        int type;
        const char* warehouse; // empty: every warehouse
        int count;
        double zje;
    } cases[] = {{0, "", 3, 1500 + 1500 + 48}, {1, "", 2, 3000}, {2, "", 1, 48}, {0, "分仓", 1, 1500}, {2, "分仓", 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.warehouse);
        if (*c.warehouse) w.AdvComboBox_ck->setCurrentText(QString::fromUtf8(c.warehouse));
        else w.AdvComboBox_ck->setCurrentIndex(0);
        w.AdvComboBox_lx->setCurrentIndex(c.type);
        w.Query();
        EXPECT_EQ(w.CDS_Dj->RecordCount(), c.count);
        // An empty result is compared as 0 without asking the dataset for a sum.
        EXPECT_EQ(c.count ? w.CDS_Dj->Sum("zje").toDouble() : 0.0, c.zje);
        // The number of the document shown before must not remain when nothing is found.
        if (!c.count) EXPECT_TRUE(w.detailNumber(0)->text().isEmpty());
    }
    EXPECT_TRUE(rec.texts().isEmpty()) << rec.texts().join('|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, QueryTest, ::testing::ValuesIn(testkit::testEngines()));
