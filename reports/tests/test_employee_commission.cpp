// The employee sales analysis on a small ledger posted through the server, on both engines: the
// summary and lines of active employees only, the commission by mode with its goods lines and the
// branch; and the commission rule over its table of modes, tier edges and rounding.
#include "SalesSql.h"
#include "TF_s_ygxsfx.h"
#include "sales_test_support.h"

#include "client_shell/Frames.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

using namespace reporttest;
using namespace salestest;
using namespace shelltest;

namespace {

// One row of the rule's table: the arguments of reports::commission in call order, then the three
// results expected from it. Rows are filled by position, so a reordered field would shift the
// values. The first field only names the row in a failure message.
struct CommissionCase {
    const char* what;
    int mode;
    double sales, profit, percent, goods;
    QList<reports::CommissionTier> tiers;
    const char* tcms;
    double tcje;
    const char* bz;
};

// Each tier holds its first amount, last amount, figure and name, with both ends included. The
// figure is a percentage in mode 2 and a plain amount in mode 4. The second and third tiers
// overlap from 3000 to 5000, where the first match wins: 4000 gives 2 percent, 80, not 3 percent,
// 120.
const QList<reports::CommissionTier> kTiers{{0, 999.99, 1, "一级"}, {1000, 5000, 2, "二级"}, {3000, 8000, 3, "重叠"}};

TEST(CommissionRule, ByModeTierAndRounding)
{
    // Results are rounded to four decimals with halves going to the even digit: 12.345 at 1
    // percent is 0.12345 and becomes 0.1234, while 12.355 gives 0.12355 and becomes 0.1236. A loss
    // stays negative: -200 at 5 percent is -10.
    const CommissionCase cases[] = {
        {"mode 0", 0, 1000, 300, 5, 9, kTiers, "不提成", 0, ""},
        {"an unknown mode", 7, 1000, 300, 5, 9, kTiers, "不提成", 0, ""},
        {"by goods", 1, 1000, 300, 5, 6.5, kTiers, "按商品销售提成", 6.5, ""},
        {"by goods, none", 1, 1000, 300, 5, 0, kTiers, "按商品销售提成", 0, ""},
        {"tier's first amount", 2, 1000, 0, 0, 0, kTiers, "按销售额分等级百分比提成", 20, "二级"},
        {"tier's last amount", 2, 999.99, 0, 0, 0, kTiers, "按销售额分等级百分比提成", 9.9999, "一级"},
        {"two tiers hold it: the first", 2, 4000, 0, 0, 0, kTiers, "按销售额分等级百分比提成", 80, "二级"},
        {"outside every tier", 2, 9000, 0, 0, 0, kTiers, "按销售额分等级百分比提成", 0, "销售金额不在提成等级中"},
        {"no tier at all", 4, 100, 0, 0, 0, {}, "按销售额分等级固定金额提成", 0, "销售金额不在提成等级中"},
        {"no sales, a tier from 0", 4, 0, 0, 0, 0, {{0, 100, 50, "底薪档"}}, "按销售额分等级固定金额提成", 50, "底薪档"},
        {"fixed amount", 4, 2000, 0, 0, 0, kTiers, "按销售额分等级固定金额提成", 2, "二级"},
        {"negative profit", 3, 500, -200, 5, 0, {}, "按销售利润百分比提成", -10, "按销售利润的5%提成"},
        {"a fractional percentage", 3, 500, 100, 2.5, 0, {}, "按销售利润百分比提成", 2.5, "按销售利润的2.5%提成"},
        {"halfway down to even", 2, 12.345, 0, 0, 0, {{0, 100, 1, "x"}}, "按销售额分等级百分比提成", 0.1234, "x"},
        {"halfway up to even", 2, 12.355, 0, 0, 0, {{0, 100, 1, "x"}}, "按销售额分等级百分比提成", 0.1236, "x"},
        {"halfway to zero", 3, 0, 0.0001, 50, 0, {}, "按销售利润百分比提成", 0, "按销售利润的50%提成"},
        {"negative halfway", 3, 0, -0.0003, 50, 0, {}, "按销售利润百分比提成", -0.0002, "按销售利润的50%提成"},
    };
    for (const CommissionCase& c : cases) {
        SCOPED_TRACE(c.what);
        const reports::Commission r = reports::commission(c.mode, c.sales, c.profit, c.percent, c.goods, c.tiers);
        EXPECT_EQ(r.tcms, QString::fromUtf8(c.tcms));
        // The tolerance is far below the last kept decimal, 0.0001, so a half rounded the wrong
        // way still fails.
        EXPECT_NEAR(r.tcje, c.tcje, 1e-9);
        EXPECT_EQ(r.bz, QString::fromUtf8(c.bz));
    }
}

// 李四 (总店, by goods: 2 a case) sells 5 cases at 39 and takes 2 back; 赵六 (分店, by sales tiers,
// the tier from 0 entered after the one from 899) sells a phone at 899 at the till; 钱七 (总店, fixed
// tiers) sells nothing; a walk-in case at the till has no handler; 孙八 has left.
class EmployeeSales : public SalesShop {
protected:
    void seed() override
    {
        SalesShop::seed();
        // Clears the table so that only the two branches below exist, matching the branch names
        // given to the employees.
        ts->exec("delete from Chain");
        ts->exec("insert into Chain (Chain_ID, Chain_Name, Chain_Stop) values ('01', '总店', 0), ('02', '分店', 0)");
        ts->exec("update PersonnelBasic set Personnel_Tc=1, Personnel_Tc_Je=0, Chain_Name='总店' where Personnel_id='Y1'");
        // 孙八 is the one with Personnel_Stop set to 1 and must be absent from the results, although
        // a commission mode and percentage are filled in.
        ts->exec("insert into PersonnelBasic (Personnel_id, Personnel_Name, Personnel_Stop, Personnel_Tc, Personnel_Tc_Je, Chain_Name) values "
                 "('Y2', '赵六', 0, 2, 0, '分店'), ('Y3', '钱七', 0, 4, 0, '总店'), ('Y4', '孙八', 1, 3, 10, '总店')");
        // Both tiers of 赵六 include 899, the very amount of the phone. The expected commission is 2
        // percent, 17.98, from the tier starting at 0, and not 5 percent, 44.95, so the tiers must
        // be tried by starting amount and not in the order entered here.
        ts->exec("insert into Personnel_Tc (Personnel_id, Personnel_Name, Tc_SX, Tc_XX, Tc_JE, Tc_bz, Tc_zt) values "
                 "('Y2', '赵六', 899, 2000, 5, '三级', 0), ('Y2', '赵六', 0, 899, 2, '二级', 0), ('Y3', '钱七', 0, 100, 50, '底薪档', 1)");
        // a commission in cents: the sum must not come back as a whole number
        ts->exec("update PartBasic set Tc=1, Tc_Money=2.25 where P_ID='P002'");
        // The purchase prices 20 and 500 are the costs behind the expected profits, such as 899 -
        // 500 = 399 for the phone.
        post(DocKind::Purchase, "G001", "总仓", {{"P002", "", 20, 20}, {"P003", "", 500, 5}}, "2020-01-01 08:00:00");
        post(DocKind::Sale, "K001", "总仓", {{"P002", "", 39, 5}}, today() + " 09:00:00");
        post(DocKind::Return, "K001", "总仓", {{"P002", "", 39, 2}}, today() + " 10:00:00");
        till(QString(), QString(), {{"P002", "", 39, 1}}, today() + " 11:00:00");
        // Posted under branch 02, which the branch filter in the commission test relies on.
        phone = till(QString(), QStringLiteral("赵六"), {{"P003", "", 899, 1}}, today() + " 12:00:00", poster("admin", "02"));
    }
    TF_s_ygxsfx* form()
    {
        QPushButton* b = main->F_Sale1->findChild<QPushButton*>("Label6");
        EXPECT_TRUE(b);
        if (!b) return nullptr;
        EXPECT_EQ(b->text(), "员工销售能力和提成");
        b->click();
        QCoreApplication::processEvents();
        return qobject_cast<TF_s_ygxsfx*>(U_Public::FindFormWidget("F_s_ygxsfx"));
    }
    // The tab has to be current before the click, as the tests then read that tab's grid.
    static void query(TF_s_ygxsfx& f, int tab)
    {
        f.PageControl1->setCurrentIndex(tab);
        QTest::mouseClick(f.BitBtn1, Qt::LeftButton);
    }
    static void clickRow(DBGridEh* g, int row)
    {
        // visualRect answers in viewport coordinates, so the click goes to the viewport and not to
        // the grid itself. The row must be in view, or there is no rectangle to click.
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(row, 0)).center());
    }
    QString phone;
};

} // namespace

TEST_P(EmployeeSales, SummaryAndLinesOfActiveEmployees)
{
    TF_s_ygxsfx* f = form();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->windowTitle(), "员工销售能力分析");
    // The form starts with today at both ends and the sales are seeded for today, so the tests of
    // this fixture set no period.
    EXPECT_EQ(f->DateTimePicker1->date(), QDate::currentDate());
    EXPECT_EQ(f->DateTimePicker2->date(), QDate::currentDate());
    EXPECT_EQ(shownRows(*f->grid(0)), 0);
    query(*f, TF_s_ygxsfx::TabSummary);
    // For 李四, 5 - 2 = 3 cases make 195 - 78 = 117, cost 3 × 20 = 60 and leave a profit of 57. The
    // larger net amount comes first.
    EXPECT_EQ(shownCells(*f->grid(0), {"ygmc", "xssl", "xsje", "thsl", "thje", "zsl", "zje", "cb", "lr"}),
              (QList<QStringList>{{"赵六", "1", "899.00", "0", "0.00", "1", "899.00", "500.00", "399.00"},
                                  {"李四", "5", "195.00", "2", "78.00", "3", "117.00", "60.00", "57.00"}}))
        << "the walk-in without a handler stays out";
    query(*f, TF_s_ygxsfx::TabLines);
    EXPECT_EQ(shownCells(*f->grid(1), {"Personnel_Name", "sl", "zje", "lr"}),
              (QList<QStringList>{{"赵六", "1", "899.00", "399.00"}, {"李四", "-2", "-78.00", "-38.00"}, {"李四", "5", "195.00", "95.00"}}));
    // one employee
    f->AdvComboBox_jbr->setCurrentIndex(f->AdvComboBox_jbr->findText("李四"));
    // Choosing the employee refreshes the lines without a click on the button, leaving the sale
    // and the return.
    EXPECT_EQ(shownRows(*f->grid(1)), 2);
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
}

TEST_P(EmployeeSales, CommissionByModeWithGoodsLinesAndBranch)
{
    TF_s_ygxsfx* f = form();
    ASSERT_TRUE(f);
    f->PageControl1->setCurrentIndex(TF_s_ygxsfx::TabCommission);
    EXPECT_FALSE(f->AdvEditBtn_splx->isEnabled()) << "no category on the commission";
    query(*f, TF_s_ygxsfx::TabCommission);
    // 李四 earns 3 × 2.25 = 6.75 on the net cases. 钱七 sold nothing yet gets 50, because that fixed
    // tier starts at 0.
    EXPECT_EQ(shownCells(*f->grid(2), {"ygmc", "xsje", "xslr", "tcms", "tcje", "bz"}),
              (QList<QStringList>{{"李四", "117.00", "57.00", "按商品销售提成", "6.75", ""},
                                  {"赵六", "899.00", "399.00", "按销售额分等级百分比提成", "17.98", "二级"},
                                  {"钱七", "0.00", "0.00", "按销售额分等级固定金额提成", "50.00", "底薪档"}}));
    EXPECT_EQ(shownFooters(*f->grid(2), {"xsje", "tcje"}), (QStringList{"1016.00", "74.73"}));
    // the goods lines of the employee paid by goods (the first row, current)
    EXPECT_EQ(f->detailNumber(2)->text(), "李四");
    // Returned cases take commission back: 5 × 2.25 = 11.25 and -2 × 2.25 = -4.50, together the
    // 6.75 of the row above.
    EXPECT_EQ(shownCells(*f->detailGrid(2), {"P_ID", "sl", "zje", "tcje"}),
              (QList<QStringList>{{"P002", "5", "195.00", "11.25"}, {"P002", "-2", "-78.00", "-4.50"}}));
    // Row 1 is 赵六, who is paid by tiers, so the goods lines and the name shown with them must
    // clear.
    clickRow(f->grid(2), 1);
    EXPECT_EQ(f->detailNumber(2)->text(), "");
    EXPECT_EQ(shownRows(*f->detailGrid(2)), 0);
    // the branch: its employees, their sales by the documents' branch
    f->AdvComboBox_fd->setCurrentIndex(f->AdvComboBox_fd->findText("分店"));
    EXPECT_EQ(shownCells(*f->grid(2), {"ygmc", "xsje", "tcje"}), (QList<QStringList>{{"赵六", "899.00", "17.98"}}));
    // Leaving the commission tab must enable the category box again.
    f->PageControl1->setCurrentIndex(TF_s_ygxsfx::TabSummary);
    EXPECT_TRUE(f->AdvEditBtn_splx->isEnabled());
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, EmployeeSales, ::testing::ValuesIn(testkit::testEngines()));
