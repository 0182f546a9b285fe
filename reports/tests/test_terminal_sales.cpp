// The terminal sales query on a small ledger posted through the till's server method, on both
// engines: the receipts with their lines (an old lower-case "ls" number included, back-office sales
// never), the sold lines, the cashier sums with their lines, the takings of the operator logged in,
// and the profit column left out entirely without its right.
#include "TF_POS_xscx.h"
#include "sales_test_support.h"

#include "client_shell/Frames.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

using namespace reporttest;
using namespace salestest;
using namespace shelltest;

namespace {

// admin sells two cases at 39 to the member 王五 (cash 78, cost 40) at 11:00; zhang sells a phone
// at 899 to a walk-in at 12:00 (cost 500), its receipt kept under a lower-case number; a back-office
// sale to 客户一 is no terminal sale.
class TerminalSales : public SalesShop {
protected:
    void seed() override
    {
        SalesShop::seed();
        // zhang works the till and the back office, without the cost right 3.38
        QString sale(40, u'1');
        sale[38 - 1] = u'0';
        addOperator(QStringLiteral("02"), QStringLiteral("zhang"), {{"U_Qt", "1"}, {"U_Sale", sale}});
        post(DocKind::Purchase, "G001", "总仓", {{"P002", "", 20, 20}, {"P003", "", 500, 5}}, "2020-01-01 08:00:00");
        post(DocKind::Sale, "K001", "总仓", {{"P002", "", 39, 1}}, today() + " 10:00:00");
        member = till("M001", QStringLiteral("李四"), {{"P002", "", 39, 2}}, today() + " 11:00:00");
        const QString upper = till(QString(), QString(), {{"P003", "", 899, 1}}, today() + " 12:00:00", poster("zhang", "01", "02"));
        walkIn = upper.toLower();
        for (const char* t : {"PJ_CK", "StockChange"})
            ts->exec(QStringLiteral("update %1 set id='%2' where id='%3'").arg(QLatin1String(t), walkIn, upper));
    }
    TF_POS_xscx* form()
    {
        QPushButton* b = main->F_Sale1->findChild<QPushButton*>("Label14");
        EXPECT_TRUE(b);
        if (!b) return nullptr;
        b->click();
        QCoreApplication::processEvents();
        return qobject_cast<TF_POS_xscx*>(U_Public::FindFormWidget("F_POS_xscx"));
    }
    static void query(TF_POS_xscx& f, int tab)
    {
        f.PageControl1->setCurrentIndex(tab);
        QTest::mouseClick(f.BitBtn1, Qt::LeftButton);
    }
    static void clickRow(DBGridEh* g, int row)
    {
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(row, 0)).center());
    }
    QString member, walkIn;
};

} // namespace

TEST_P(TerminalSales, ReceiptsLinesAndCashiers)
{
    TF_POS_xscx* f = form();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->windowTitle(), "前台POS销售查询");
    EXPECT_GE(f->AdvComboBox1->findText("zhang"), 1);
    query(*f, TF_POS_xscx::TabReceipts);
    EXPECT_EQ(shownCells(*f->grid(0), {"id", "C_Name", "U_Name", "YS_je", "FK_Xj", "lr"}),
              (QList<QStringList>{{walkIn, "", "zhang", "899.00", "899.00", "399.00"},
                                  {member, "王五", "admin", "78.00", "78.00", "38.00"}}));
    EXPECT_FALSE(f->grid(0)->isColumnVisible("FK_Zfb"));
    EXPECT_EQ(f->grid(0)->columnTitle("FK_Zfb"), "储蓄卡");
    EXPECT_EQ(f->detailNumber(0)->text(), walkIn);
    clickRow(f->grid(0), 1);
    EXPECT_EQ(shownCells(*f->detailGrid(0), {"DW_Name", "P_ID", "dzl", "sl", "zje"}), (QList<QStringList>{{"王五", "P002", "1.0000", "2", "78.00"}}));
    // a free text that matches nothing: no receipts, the lines and the number cleared
    f->AdvEdit_cx->setText("无此单");
    QTest::keyClick(f->AdvEdit_cx, Qt::Key_Return);
    EXPECT_EQ(shownRows(*f->grid(0)), 0);
    EXPECT_EQ(shownRows(*f->detailGrid(0)), 0);
    EXPECT_EQ(f->detailNumber(0)->text(), "");
    f->AdvEdit_cx->clear();

    query(*f, TF_POS_xscx::TabLines);
    EXPECT_EQ(shownCells(*f->grid(1), {"id", "P_ID", "sl", "zje"}),
              (QList<QStringList>{{walkIn, "P003", "1", "899.00"}, {member, "P002", "2", "78.00"}}));

    query(*f, TF_POS_xscx::TabCashiers);
    EXPECT_EQ(shownCells(*f->grid(2), {"u_name", "YS_je", "FK_Xj"}), (QList<QStringList>{{"admin", "78.00", "78.00"}, {"zhang", "899.00", "899.00"}}));
    // every amount is a number its footer sums
    EXPECT_EQ(shownFooters(*f->grid(2), {"YS_je", "SS_je", "YH_je", "FK_Xj", "FK_Czk", "fk_jf", "FK_Qt2"}),
              (QStringList{"977.00", "977.00", "0.00", "977.00", "0.00", "0.00", "0.00"}));
    clickRow(f->grid(2), 1);
    EXPECT_EQ(f->detailNumber(2)->text(), "zhang");
    EXPECT_EQ(shownCells(*f->detailGrid(2), {"id", "zje"}), (QList<QStringList>{{walkIn, "899.00"}}));
    // one cashier chosen: the change queries the tab shown
    f->AdvComboBox1->setCurrentIndex(f->AdvComboBox1->findText("zhang"));
    EXPECT_EQ(shownCells(*f->grid(2), {"u_name"}), (QList<QStringList>{{"zhang"}}));
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
}

TEST_P(TerminalSales, TakingsOfTheOperatorLoggedIn)
{
    TF_POS_xscx* f = form();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->Label_xj->text(), "0.00元");
    f->PageControl1->setCurrentIndex(TF_POS_xscx::TabTakings);
    f->AdvComboBox1->setCurrentIndex(f->AdvComboBox1->findText("zhang")); // the boxes do not count
    EXPECT_EQ(f->Label_xj->text(), "78.00元");
    EXPECT_EQ(f->Label_xjbs->text(), "1");
    EXPECT_EQ(f->Label_zfb->text(), "0.00元");
    EXPECT_EQ(f->Label_xykbs->text(), "0");
}

TEST_P(TerminalSales, WithoutTheCostRightNoProfitAnywhere)
{
    handOverTo("zhang");
    TF_POS_xscx* f = form();
    ASSERT_TRUE(f);
    EXPECT_FALSE(f->grid(0)->columnFields().contains("lr")) << "neither shown nor offered by the column chooser";
    query(*f, TF_POS_xscx::TabReceipts);
    EXPECT_EQ(shownRows(*f->grid(0)), 2);
    EXPECT_EQ(f->dataSet(0)->FieldIndex("lr"), -1) << "not even read";
}

INSTANTIATE_TEST_SUITE_P(Engines, TerminalSales, ::testing::ValuesIn(testkit::testEngines()));
