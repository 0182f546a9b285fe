// The customer spending ranking on a small ledger posted through the server, on both engines:
// customers on file ranked by net amount (one with only returns last), by customer type with a
// parent type taking its children, terminal and member sales never counted, the lines newest first.
#include "TF_s_khxfnl.h"
#include "sales_test_support.h"

#include "client_shell/Frames.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

using namespace reporttest;
using namespace salestest;
using namespace shelltest;

namespace {

// Types 批发客户 with the child 二级批发. 客户一 (批发客户) buys 5 cases at 39; 客户二 (二级批发) a
// phone at 999; 客户三 (批发客户) bought 3 cases long ago and returns one in the period; the member
// 王五 buys a case at the till.
class CustomerRanking : public SalesShop {
protected:
    void seed() override
    {
        SalesShop::seed();
        ts->exec("insert into Customer_Type (Father_Num, Child_Num, NoteName) values ('00000001', '00000002', '批发客户'), "
                 "('00000002', '00000003', '二级批发')");
        ts->exec("insert into CustomerBasic (C_ID, C_Name, C_Money, xszk, C_Stop) values ('K003', '客户三', 0, 1, 0)");
        ts->exec("update CustomerBasic set C_Type='00000002' where C_ID in ('K001', 'K003')");
        ts->exec("update CustomerBasic set C_Type='00000003' where C_ID='K002'");
        post(DocKind::Purchase, "G001", "总仓", {{"P002", "", 20, 20}, {"P003", "", 500, 5}}, "2020-01-01 08:00:00");
        post(DocKind::Sale, "K003", "总仓", {{"P002", "", 39, 3}}, "2020-02-01 08:00:00");
        post(DocKind::Sale, "K001", "总仓", {{"P002", "", 39, 5}}, today() + " 09:00:00");
        post(DocKind::Sale, "K002", "总仓", {{"P003", "", 999, 1}}, today() + " 11:00:00");
        post(DocKind::Return, "K003", "总仓", {{"P002", "", 39, 1}}, today() + " 13:00:00");
        till("M001", QString(), {{"P002", "", 39, 1}}, today() + " 14:00:00");
    }
    TF_s_khxfnl* form()
    {
        QPushButton* b = main->F_Sale1->findChild<QPushButton*>("Label5");
        EXPECT_TRUE(b);
        if (!b) return nullptr;
        b->click();
        QCoreApplication::processEvents();
        return qobject_cast<TF_s_khxfnl*>(U_Public::FindFormWidget("F_s_khxfnl"));
    }
    static void query(TF_s_khxfnl& f, int tab)
    {
        f.PageControl1->setCurrentIndex(tab);
        QTest::mouseClick(f.BitBtn1, Qt::LeftButton);
    }
    static void chooseType(TF_s_khxfnl& f, const QString& caption)
    {
        f.SpeedButton3->click();
        for (QTreeWidgetItemIterator it(f.RzTreeView1); *it; ++it)
            if ((*it)->text(0) == caption) f.RzTreeView1->setCurrentItem(*it);
        f.SpeedButton4->click();
    }
};

const QStringList kSums{"xssl", "xsje", "thsl", "thje", "zsl", "zje", "cb", "lr"};

} // namespace

TEST_P(CustomerRanking, CustomersByNetAmountOnlyReturnsLast)
{
    TF_s_khxfnl* f = form();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->windowTitle(), "客户消费能力排行");
    EXPECT_EQ(f->AdvEditBtn_splx->text(), "所有客户");
    query(*f, TF_s_khxfnl::TabCustomer);
    EXPECT_EQ(shownCells(*f->grid(0), QStringList{"khmc"} + kSums),
              (QList<QStringList>{{"客户二", "1", "999.00", "0", "0.00", "1", "999.00", "500.00", "499.00"},
                                  {"客户一", "5", "195.00", "0", "0.00", "5", "195.00", "100.00", "95.00"},
                                  {"客户三", "0", "0.00", "1", "39.00", "-1", "-39.00", "-20.00", "-19.00"}}))
        << "the member's till sale counts nowhere";
    // the party box narrows to one customer
    f->PartyEdit->setText("客户一");
    query(*f, TF_s_khxfnl::TabCustomer);
    EXPECT_EQ(shownCells(*f->grid(0), {"khmc"}), (QList<QStringList>{{"客户一"}}));
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
}

TEST_P(CustomerRanking, TypesWithTheirChildrenAndTheLines)
{
    TF_s_khxfnl* f = form();
    ASSERT_TRUE(f);
    query(*f, TF_s_khxfnl::TabType);
    EXPECT_EQ(shownCells(*f->grid(1), QStringList{"khlx"} + kSums),
              (QList<QStringList>{{"二级批发", "1", "999.00", "0", "0.00", "1", "999.00", "500.00", "499.00"},
                                  {"批发客户", "5", "195.00", "1", "39.00", "4", "156.00", "80.00", "76.00"}}));
    chooseType(*f, "二级批发");
    EXPECT_EQ(f->AdvEditBtn_splx->text(), "二级批发");
    EXPECT_EQ(shownCells(*f->grid(1), {"khlx"}), (QList<QStringList>{{"二级批发"}}));
    chooseType(*f, "批发客户"); // the parent takes its child
    EXPECT_EQ(shownRows(*f->grid(1)), 2);
    chooseType(*f, "所有客户");
    EXPECT_EQ(f->AdvEditBtn_splx->text(), "所有客户");
    EXPECT_TRUE(f->SelectKHID.isEmpty());

    query(*f, TF_s_khxfnl::TabLines);
    EXPECT_FALSE(f->RadioButton1->isVisible()) << "no chart on the lines";
    EXPECT_EQ(shownCells(*f->grid(2), {"DW_Name", "sl", "zje", "lr"}),
              (QList<QStringList>{{"客户三", "-1", "-39.00", "-19.00"}, {"客户二", "1", "999.00", "499.00"}, {"客户一", "5", "195.00", "95.00"}}));
    f->PageControl1->setCurrentIndex(TF_s_khxfnl::TabCustomer);
    EXPECT_TRUE(f->RadioButton1->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Engines, CustomerRanking, ::testing::ValuesIn(testkit::testEngines()));
