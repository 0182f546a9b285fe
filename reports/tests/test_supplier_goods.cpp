// A supplier's goods bought, sold and in stock, on documents posted through the server, on both
// engines: the merge of purchases, sales and stock, the refusal without a supplier, the detail.
#include "TF_p_ghsspxs.h"
#include "reports_test_support.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace reporttest;
using namespace shelltest;
using tp::doc::DocKind;

namespace {

class SupplierGoods : public Shop {
protected:
    void seed() override
    {
        Shop::seed();
        const QString today = QDate::currentDate().toString("yyyy-MM-dd");
        // cases bought from 华为代理 long before the period, three sold and one brought back in it
        post(DocKind::Purchase, "G001", "总仓", {{"P002", "", 20, 10}}, "2020-01-05 10:00:00");
        post(DocKind::Sale, "K001", "总仓", {{"P002", "", 39, 3}}, today + " 10:00:00");
        post(DocKind::Return, "K001", "总仓", {{"P002", "", 39, 1}}, today + " 11:00:00");
        // phones bought from it in the period, one sent back; another supplier's phone in 分仓
        post(DocKind::Purchase, "G001", "总仓", {{"P003", "", 900, 2}}, today + " 08:00:00");
        post(DocKind::PurchaseReturn, "G001", "总仓", {{"P003", "", 900, 1}}, today + " 09:00:00");
        post(DocKind::Purchase, "G003", "分仓", {{"P003", "", 1000, 1}}, today + " 09:30:00");
    }
    TF_p_ghsspxs* form() { return open<TF_p_ghsspxs>(tp::forms::TF_p_ghsspxs, "F_p_ghsspxs"); }
};

} // namespace

TEST_P(SupplierGoods, RefusesWithoutASupplier)
{
    TF_p_ghsspxs* f = form();
    ASSERT_TRUE(f);
    QTest::mouseClick(f->BitBtn1, Qt::LeftButton);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().request.text, "请选择要查询的供货商");
    EXPECT_EQ(boxes.last().request.caption, "系统提示");
    EXPECT_EQ(boxes.last().request.icon, QMessageBox::Information);
    EXPECT_EQ(shownRows(*f->grid(0)), 0);
    // a name that matches no supplier gives an empty result
    f->PartyEdit->setText("无此供货商");
    QTest::mouseClick(f->BitBtn1, Qt::LeftButton);
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(shownRows(*f->grid(0)), 0);
    EXPECT_EQ(f->detailNumber(0)->text(), "");
}

TEST_P(SupplierGoods, MergesPurchasesSalesAndStockInInsertionOrder)
{
    TF_p_ghsspxs* f = form();
    ASSERT_TRUE(f);
    f->PartyEdit->setText("HWDL"); // Enter takes the one match and queries
    QTest::keyClick(f->PartyEdit, Qt::Key_Return);
    EXPECT_EQ(f->PartyEdit->text(), "华为代理");
    EXPECT_EQ(shownCells(*f->grid(0), {"ghsmc", "spid", "jhsl", "jhzje", "xssl", "xszje", "xscb", "xslr", "kcsl", "kczje"}),
              (QList<QStringList>{{"华为代理", "P003", "1", "900.00", "0", "0.00", "0.00", "0.00", "2", "1900.00"},
                                  {"华为代理", "P002", "0", "0.00", "2", "78.00", "40.00", "38.00", "8", "160.00"}}))
        << "bought in the period first, then goods only sold; stock over every warehouse";
    EXPECT_EQ(f->grid(0)->columnTitle("jhsl"), "进货信息|进货数量");
    // the detail follows the last row: its movements in the period with every party
    EXPECT_EQ(f->detailNumber(0)->text(), "P002");
    EXPECT_EQ(shownCells(*f->detailGrid(0), {"sl", "zje"}), (QList<QStringList>{{"3", "117.00"}, {"-1", "-39.00"}}));
    f->RadioButton_Purchase->setChecked(true);
    EXPECT_EQ(shownRows(*f->detailGrid(0)), 0) << "bought before the period";
    QTest::mouseClick(f->grid(0)->viewport(), Qt::LeftButton, {}, f->grid(0)->visualRect(f->grid(0)->model()->index(0, 2)).center());
    EXPECT_EQ(f->detailNumber(0)->text(), "P003");
    QList<QStringList> lines = shownCells(*f->detailGrid(0), {"W_Name", "sl"});
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (QList<QStringList>{{"分仓", "1"}, {"总仓", "-1"}, {"总仓", "2"}})) << "every supplier's receipts, in no set order";
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, SupplierGoods, ::testing::ValuesIn(testkit::testEngines()));
