// The sales summary on a small ledger posted through the server, on both engines: the four
// summaries with their folds (net of returns, cost and profit), the walk-in and no-handler rows and
// their details, the kind box, a parent category, and the opening from the sales frame.
#include "TF_s_xshz.h"
#include "client_shell/Frames.h"
#include "client_shell/CategoryTree.h"
#include "sales_test_support.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

using namespace reporttest;
using namespace salestest;
using namespace shelltest;

namespace {

// Bought: 20 cases P002 at 20, 5 phones P003 at 500 (the costs). Sold in the period: 5 cases at 39
// to 客户一 who returns 2; a phone at 999 to 客户二; a phone at 899 at the till to a walk-in without
// handler. Before the period: a case to 客户一 (counted nowhere).
//   goods    P003: sold 2, net 2, 1898, cost 1000, profit 898; P002: 5, 2, 3, 117, 60, 57
//   customer 客户二 999 / 500 / 499; 无卡会员 899 / 500 / 399; 客户一 195 − 78 = 117 / 60 / 57
//   employee 李四: 6 sold (1194), 2 back (78), net 4, 1116 / 560 / 556; 无经办人: 1, 899 / 500 / 399
class SalesSummary : public SalesShop {
protected:
    void seed() override
    {
        SalesShop::seed();
        post(DocKind::Purchase, "G001", "总仓", {{"P002", "", 20, 20}, {"P003", "", 500, 5}}, "2020-01-01 08:00:00");
        post(DocKind::Sale, "K001", "总仓", {{"P002", "", 39, 1}}, "2020-02-01 08:00:00");
        post(DocKind::Sale, "K001", "总仓", {{"P002", "", 39, 5}}, today() + " 09:00:00");
        post(DocKind::Return, "K001", "总仓", {{"P002", "", 39, 2}}, today() + " 10:00:00");
        post(DocKind::Sale, "K002", "总仓", {{"P003", "", 999, 1}}, today() + " 11:00:00");
        walkIn = till(QString(), QString(), {{"P003", "", 899, 1}}, today() + " 12:00:00");
    }
    TF_s_xshz* form() { return open<TF_s_xshz>(tp::forms::TF_s_xshz, "F_s_xshz"); }
    static void query(TF_s_xshz& f, int tab)
    {
        f.PageControl1->setCurrentIndex(tab);
        QTest::mouseClick(f.BitBtn1, Qt::LeftButton);
    }
    static void clickRow(DBGridEh* g, int row)
    {
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(row, 0)).center());
    }
    QString walkIn;
};

} // namespace

TEST_P(SalesSummary, ByGoodsSoldReturnedNetCostAndProfit)
{
    TF_s_xshz* f = form();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->windowTitle(), "销售汇总报表");
    QStringList tabs;
    for (int t = 0; t < f->PageControl1->count(); ++t) tabs << f->PageControl1->tabText(t);
    EXPECT_EQ(tabs, (QStringList{"按商品汇总", "按商品类型汇总", "按客户汇总", "按员工汇总"}));
    EXPECT_EQ(f->AdvComboBox1->currentText(), "所有单据");
    EXPECT_EQ(shownRows(*f->grid(0)), 0) << "no query at opening";

    query(*f, TF_s_xshz::TabGoods);
    EXPECT_EQ(shownCells(*f->grid(0), {"spid", "splx", "xssl", "thsl", "zsl", "dj", "zje", "cb", "lr"}),
              (QList<QStringList>{{"P003", "国产机", "2", "0", "2", "949.00", "1898.00", "1000.00", "898.00"},
                                  {"P002", "配件", "5", "2", "3", "39.00", "117.00", "60.00", "57.00"}}));
    EXPECT_EQ(shownFooters(*f->grid(0), {"spid", "spmc", "xssl", "thsl", "zsl", "zje", "cb", "lr"}),
              (QStringList{"记录数：", "2", "7", "2", "5", "2015.00", "1060.00", "955.00"}));
    // the first row is current with its movements
    EXPECT_EQ(f->detailNumber(0)->text(), "P003");
    EXPECT_EQ(shownCells(*f->detailGrid(0), {"DW_Name", "sl", "zje"}),
              (QList<QStringList>{{"客户二", "1", "999.00"}, {"", "1", "899.00"}}));
    clickRow(f->grid(0), 1);
    EXPECT_EQ(f->detailNumber(0)->text(), "P002");
    EXPECT_EQ(shownFooters(*f->detailGrid(0), {"Date_Time", "sl", "zje"}), (QStringList{"2", "3", "117.00"}));

    // returns only: nothing sold, every net figure negative
    f->AdvComboBox1->setCurrentIndex(2);
    EXPECT_EQ(shownCells(*f->grid(0), {"spid", "xssl", "thsl", "zsl", "zje", "cb", "lr"}),
              (QList<QStringList>{{"P002", "0", "2", "-2", "-78.00", "-40.00", "-38.00"}}));
    f->AdvComboBox1->setCurrentIndex(1);
    EXPECT_EQ(shownCells(*f->grid(0), {"spid", "thsl", "zsl"}), (QList<QStringList>{{"P003", "0", "2"}, {"P002", "0", "5"}}));
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
}

TEST_P(SalesSummary, CustomerAndEmployeeTabsNameWalkInsAndMissingHandlers)
{
    TF_s_xshz* f = form();
    ASSERT_TRUE(f);
    const QStringList sums{"xssl", "xsje", "thsl", "thje", "zsl", "zje", "cb", "lr"};
    query(*f, TF_s_xshz::TabCustomer);
    EXPECT_EQ(shownCells(*f->grid(2), QStringList{"khmc"} + sums),
              (QList<QStringList>{{"客户二", "1", "999.00", "0", "0.00", "1", "999.00", "500.00", "499.00"},
                                  {"无卡会员", "1", "899.00", "0", "0.00", "1", "899.00", "500.00", "399.00"},
                                  {"客户一", "5", "195.00", "2", "78.00", "3", "117.00", "60.00", "57.00"}}));
    EXPECT_EQ(shownFooters(*f->grid(2), QStringList{"khmc"} + sums),
              (QStringList{"", "7", "2093.00", "2", "78.00", "5", "2015.00", "1060.00", "955.00"}));
    clickRow(f->grid(2), 1);
    EXPECT_EQ(f->detailNumber(2)->text(), "无卡会员");
    EXPECT_EQ(shownCells(*f->detailGrid(2), {"id", "P_ID", "sl"}), (QList<QStringList>{{walkIn, "P003", "1"}}));
    EXPECT_EQ(shownRows(*f->grid(3)), 0) << "only the tab shown is queried";

    query(*f, TF_s_xshz::TabEmployee);
    EXPECT_EQ(shownCells(*f->grid(3), QStringList{"ygmc"} + sums),
              (QList<QStringList>{{"李四", "6", "1194.00", "2", "78.00", "4", "1116.00", "560.00", "556.00"},
                                  {"无经办人", "1", "899.00", "0", "0.00", "1", "899.00", "500.00", "399.00"}}));
    EXPECT_EQ(shownRows(*f->detailGrid(3)), 3) << "李四's sales and return";
    clickRow(f->grid(3), 1);
    EXPECT_EQ(f->detailNumber(3)->text(), "无经办人");
    EXPECT_EQ(shownCells(*f->detailGrid(3), {"id", "zje"}), (QList<QStringList>{{walkIn, "899.00"}}));

    // a handler chosen narrows the summary to them
    f->AdvComboBox_jbr->setCurrentIndex(f->AdvComboBox_jbr->findText("李四"));
    EXPECT_EQ(shownCells(*f->grid(3), {"ygmc"}), (QList<QStringList>{{"李四"}}));
    // the customer box narrows by name
    f->AdvComboBox_jbr->setCurrentIndex(0);
    f->PartyEdit->setText("客户一");
    query(*f, TF_s_xshz::TabCustomer);
    EXPECT_EQ(shownCells(*f->grid(2), {"khmc", "zje"}), (QList<QStringList>{{"客户一", "117.00"}}));
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
}

TEST_P(SalesSummary, CategoryTabAndAParentCategory)
{
    TF_s_xshz* f = form();
    ASSERT_TRUE(f);
    query(*f, TF_s_xshz::TabCategory);
    EXPECT_EQ(shownCells(*f->grid(1), {"splx", "xssl", "xsje", "thsl", "thje", "zsl", "zje", "cb", "lr"}),
              (QList<QStringList>{{"国产机", "2", "1898.00", "0", "0.00", "2", "1898.00", "1000.00", "898.00"},
                                  {"配件", "5", "195.00", "2", "78.00", "3", "117.00", "60.00", "57.00"}}));
    EXPECT_EQ(shownFooters(*f->grid(1), {"splx", "zje", "cb", "lr"}), (QStringList{"", "2015.00", "", ""}));
    EXPECT_EQ(f->detailNumber(1)->text(), "国产机");
    EXPECT_EQ(shownRows(*f->detailGrid(1)), 2);

    // the parent 手机 takes its child 国产机: the category filter applies to every tab
    f->SpeedButton3->click();
    for (QTreeWidgetItemIterator it(f->RzTreeView1); *it; ++it)
        if ((*it)->text(0) == "手机") f->RzTreeView1->setCurrentItem(*it);
    f->SpeedButton4->click();
    EXPECT_EQ(shownCells(*f->grid(1), {"splx", "zje"}), (QList<QStringList>{{"国产机", "1898.00"}}));
    query(*f, TF_s_xshz::TabCustomer);
    EXPECT_EQ(shownCells(*f->grid(2), {"khmc", "zje"}), (QList<QStringList>{{"客户二", "999.00"}, {"无卡会员", "899.00"}}));
}

TEST_P(SalesSummary, OpensFromTheSalesFrameLink)
{
    QPushButton* link = main->F_Sale1->findChild<QPushButton*>("Label12");
    ASSERT_TRUE(link);
    EXPECT_EQ(link->text(), "销售汇总报表");
    link->click();
    QCoreApplication::processEvents();
    auto* f = qobject_cast<TF_s_xshz*>(U_Public::FindFormWidget("F_s_xshz"));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->windowTitle(), "销售汇总报表");
    link->click(); // a second opening activates the same tab
    QCoreApplication::processEvents();
    EXPECT_EQ(U_Public::FindFormWidget("F_s_xshz"), f);
}

// What the window shows before any query: the category box's "商品类型", the party picker's
// customers before its members (a member's code sorting first) and a chosen type's customers
// alone (the root's: every customer), the grid menus' "导出" and "打印",
// one "导出" a detail strip; and only the goods, category and customer grids keep their layouts.
TEST_P(SalesSummary, OpeningPickerMenusStripsAndKeptLayouts)
{
    ts->exec("insert into Member (M_ID, M_Name, M_Type, M_Integral, M_Money, M_Consume, M_State, zdsj, BirState, M_Birthday) "
             "values ('0001', '会员零', '普通', 0, 0, 0, 0, 1, 0, '02-02')");
    ts->exec("insert into Customer_Type (Father_Num, Child_Num, NoteName, Folder, FileType) values ('00000001', '00000002', '批发', 0, 0)");
    ts->exec("update CustomerBasic set C_Type='00000002' where C_ID='K002'");
    CategoryTrees::reload();
    TF_s_xshz* f = form();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->AdvEditBtn_splx->text(), "商品类型");
    QTest::mouseClick(f->PartyButton, Qt::LeftButton);
    EXPECT_EQ(shownCells(*f->DBGridEh6, {"C_ID", "lx"}),
              (QList<QStringList>{{"K001", "客户"}, {"K002", "客户"}, {"0001", "会员"}, {"M001", "会员"}}));
    QTreeWidgetItem* root = f->RzTreeView2->topLevelItem(0);
    ASSERT_TRUE(root && root->childCount() == 1);
    f->RzTreeView2->setCurrentItem(root->child(0));
    EXPECT_EQ(shownCells(*f->DBGridEh6, {"C_ID", "lx"}), (QList<QStringList>{{"K002", "客户"}}));
    f->RzTreeView2->setCurrentItem(root);
    EXPECT_EQ(shownCells(*f->DBGridEh6, {"C_ID", "lx"}), (QList<QStringList>{{"K001", "客户"}, {"K002", "客户"}}));
    QStringList texts;
    for (QAction* a : f->gridMenu(0)->actions())
        if (!a->isSeparator()) texts << a->text();
    EXPECT_EQ(texts, (QStringList{"设置显示列", "导出", "打印"}));
    for (int t = 0; t < 4; ++t) {
        QStringList buttons;
        for (QPushButton* b : f->page(t)->findChildren<QPushButton*>())
            if (b->text() == "导出") buttons << b->objectName();
        EXPECT_EQ(buttons.size(), 1) << "tab " << t;
    }
    // a column hidden in every grid: after closing and opening only the three named grids keep it
    for (const char* g : {"DBGridEh2", "DBGridEh7", "DBGridEh3", "DBGridEh8"}) {
        auto* grid = f->findChild<DBGridEh*>(g);
        ASSERT_TRUE(grid) << g;
        grid->setColumnVisible("zsl", false);
    }
    QTest::keyClick(f, Qt::Key_Escape);
    settle();
    f = form();
    ASSERT_TRUE(f);
    for (const auto& [g, kept] : {std::pair{"DBGridEh2", true}, {"DBGridEh7", true}, {"DBGridEh3", true}, {"DBGridEh8", false}})
        EXPECT_EQ(f->findChild<DBGridEh*>(g)->isColumnVisible("zsl"), !kept) << g;
}

INSTANTIATE_TEST_SUITE_P(Engines, SalesSummary, ::testing::ValuesIn(testkit::testEngines()));
