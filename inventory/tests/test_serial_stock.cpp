// The serial stock window and the days-in-stock function, on both engines.
#include "TF_kc_chkcqk.h"
#include "TF_xgxx.h"
#include "inventory_test_support.h"

#include "client_shell/widgets/CheckListEdit.h"
#include "client_shell/widgets/DecimalEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

using namespace invtest;

namespace {

// Checks which units the stock window lists, how it counts their age and what its edit dialog
// writes back. The fixture adds a sold unit and a unit of other goods to the shop, as controls
// that a list or an update could wrongly take in. Tests run the query, compare the serial numbers
// as a sorted list, and place the cursor with Locate before they read fields or edit, because the
// edit works on the current row. The database function behind the age is tested on its own first.
class SerialStockTest : public ShopTest {
protected:
    void seed() override
    {
        ShopTest::seed();
        // a sold unit of P001 (a kind-4 row keeps its serial number) and a unit of other goods
        ts->exec("insert into PartBasic (P_ID, P_Name, P_Unit, Kc_SP) values ('P004', '平板', '台', 0)");
        // The sold row has T_SL 1 just like the unit in stock, so that column can't tell them
        // apart; its kind 4 has to.
        ts->exec("insert into StockChange (id, zt, ztsm, P_ID, dj, sl, T_SL, cb, ch, ys, pz, W_Name, Date_Time, dzl) values "
                 "('CK1', 4, '商品销售', 'P001', 1800, 1, 1, 1500, 'SN0900', '红', '', '总仓', '2026-01-05 00:00:00', 1), "
                 "('QC2', 1, '期初建账', 'P004', 900, 1, 1, 900, 'TB1', '灰', '', '总仓', '2026-01-01 00:00:00', 1)");
    }
    // Walks the dataset to its end, so a caller must use Locate before reading a field of a
    // certain row. Sorting makes the result independent of the order in which the engine returns
    // rows; expected lists must be written in the same order, with A%1 before AB1.
    QStringList serials(tp::ClientDataSet& ds)
    {
        QStringList out;
        for (ds.First(); !ds.Eof(); ds.Next()) out << ds.FieldByName("CH").AsString();
        out.sort();
        return out;
    }
};

} // namespace

TEST_P(SerialStockTest, DaysBetweenAcrossMonthAndYearOnTheEngine)
{
    // Calendar dates are counted, not elapsed hours: one second over midnight gives 1, thirteen
    // hours within a day give 0. From 28 February to 1 March 2024 it is 2, because of the 29th,
    // and a reversed pair gives a negative number.
    const struct {
        const char* from;
        const char* to;
        int days;
    } cases[] = {
        {"2026-01-31 23:59:59", "2026-02-01 00:00:00", 1}, // a month boundary, whatever the clock
        {"2025-12-31 08:00", "2026-01-01 07:00", 1},       // a year boundary
        {"2024-02-28", "2024-03-01 12:00:00", 2},          // a leap February
        {"2026-03-05 10:00", "2026-03-05 23:00", 0},
        {"2026-03-05", "2026-03-01", -4},
    };
    for (const auto& c : cases)
        EXPECT_EQ(num(QStringLiteral("select days_between('%1', '%2')").arg(c.from, c.to)), c.days) << c.from << " " << c.to;
    // Text that is no date must yield null instead of an error or a number.
    EXPECT_TRUE(one("select days_between('not a date', '2026-01-01')").isNull());
}

TEST_P(SerialStockTest, ListsInStockUnitsWithTheirAge)
{
    const QString today = QDate::currentDate().toString("yyyy-MM-dd");
    ts->exec("insert into StockChange (id, zt, ztsm, P_ID, dj, sl, T_SL, cb, ch, ys, pz, W_Name, Date_Time, dzl) values "
             "('BY1', 10, '商品报溢', 'P001', 1000, 1, 1, 1000, 'NEW1', '', '', '分仓', '" + today + " 08:30', 1)");
    TF_kc_chkcqk w;
    w.show();
    // The dataset may be closed or open but empty; both count as not queried.
    EXPECT_FALSE(w.CDS_Dj->Active() && !w.CDS_Dj->IsEmpty()) << "no query until asked";
    w.Query();
    EXPECT_EQ(serials(*w.CDS_Dj), (QStringList{"A%1", "AB1", "NEW1", "SN1001", "SN10012", "SN2001", "TB1"}))
        << "every warehouse, no sold unit, no quantity lot";
    ASSERT_TRUE(w.CDS_Dj->Locate("CH", "NEW1"));
    // The day of arrival counts as day one, so the age is the difference in days plus 1.
    EXPECT_EQ(w.CDS_Dj->FieldByName("zl").AsInteger(), 1) << "a unit that came in today";
    EXPECT_EQ(w.CDS_Dj->FieldByName("P_Unit").AsString(), "台") << "the unit column shows the unit";
    ASSERT_TRUE(w.CDS_Dj->Locate("CH", "SN1001"));
    // A unit of 1 January 2026 seen on 10 January has 9 + 1 = 10 days.
    EXPECT_EQ(w.CDS_Dj->FieldByName("zl").AsInteger(), QDate(2026, 1, 1).daysTo(QDate::currentDate()) + 1);

    // Index 0 of the warehouse box stands for every warehouse, 1 for 总仓 and 2 for 分仓. For "A%" the
    // unit AB1 is the control: it would be listed too if % worked as a wildcard.
    const struct {
        int warehouse;
        const char* text;
        QStringList units;
    } cases[] = {
        {2, "", {"NEW1", "SN2001"}},                // 分仓
        {0, "N100", {"SN1001", "SN10012"}},          // a fragment of the serial number
        {0, "平板", {"TB1"}},                         // the goods name
        {0, "A%", {"A%1"}},                          // % is a character
        {1, "P004", {"TB1"}},                        // the goods code in 总仓
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        w.AdvComboBox_ck->setCurrentIndex(c.warehouse);
        w.AdvEdit_cx->setText(QString::fromUtf8(c.text));
        QTest::keyClick(w.AdvEdit_cx, Qt::Key_Return);
        EXPECT_EQ(serials(*w.CDS_Dj), c.units);
    }
}

TEST_P(SerialStockTest, EditsOneUnitOrEveryInStockUnitOfTheGoods)
{
    // The colours are separated by a line break; the configuration list has a single entry, which
    // is the index 0 ticked below.
    ts->exec("update Sys_Setup set p_ys = '黑\r\n金', p_pz = '耳机'");
    TF_kc_chkcqk w;
    w.show();
    w.Query();
    // Edits one unit through the modal dialog. The script is prepared before editUnit(), since
    // that call doesn't return until the dialog closes.
    auto edit = [&](const char* serial, bool all, const QString& colour, double price) {
        // A failed ASSERT leaves only this lambda, not the test.
        ASSERT_TRUE(w.CDS_Dj->Locate("CH", serial));
        shelltest::ModalScript script;
        script.then([&](QWidget* d) {
            auto* x = qobject_cast<TF_xgxx*>(d);
            // Another kind of window is not handled, so the step doesn't count as done.
            if (!x) return false;
            EXPECT_EQ(x->AdvEdit_ch->text(), serial);
            // Typed as free text, so a colour outside the configured list can be entered.
            x->AdvComboBox_ys->setEditText(colour);
            x->CheckListEdit_pz->setChecked(0, true);
            x->AdvEdit_dj->setValue(price);
            x->CheckBox_all->setChecked(all);
            shelltest::ModalScript::click(x->Button_save);
            return true;
        });
        w.editUnit();
        // Zero steps left proves that the dialog really opened and was filled in.
        EXPECT_EQ(script.remaining(), 0);
        EXPECT_EQ(w.CDS_Dj->FieldByName("CH").AsString(), serial) << "the same unit is current again";
    };
    const QString rows = "select ch, ys, pz, dj, cb from StockChange where ch <> '' order by ch";
    // The quote in the colour would break a statement that put the text in unescaped.
    edit("SN10012", false, "金'色", 1700.5);
    tp::DataPacket p = q("select ys, pz, dj, cb from StockChange where ch = 'SN10012'");
    EXPECT_EQ(p.value(0, "ys").toString(), "金'色");
    EXPECT_EQ(p.value(0, "pz").toString(), "[耳机]");
    EXPECT_EQ(p.value(0, "dj").value<tp::Currency>().toDouble(), 1700.5);
    EXPECT_EQ(p.value(0, "cb").value<tp::Currency>().toDouble(), 1500) << "the cost stays";
    EXPECT_EQ(num("select count(*) from StockChange where ys = '金''色'"), 1) << "only that unit";

    edit("SN1001", true, "黑", 1400);
    // The five are A%1, AB1, SN1001, SN10012 and SN2001; the colour given to SN10012 before is
    // overwritten.
    EXPECT_EQ(num("select count(*) from StockChange where ys = '黑' and dj = 1400"), 5)
        << "every in-stock unit of P001, in both warehouses";
    EXPECT_EQ(one("select ys from StockChange where ch = 'SN0900'").toString(), "红") << "a sold unit stays";
    EXPECT_EQ(one("select ys from StockChange where ch = 'TB1'").toString(), "灰") << "other goods stay";
    EXPECT_EQ(one("select ys from StockChange where P_ID = 'P002'").toString(), "") << "the quantity lot stays";
    // SN2001 was not the edited row, so its new colour can only come from a fresh query.
    ASSERT_TRUE(w.CDS_Dj->Locate("CH", "SN2001"));
    EXPECT_EQ(w.CDS_Dj->FieldByName("YS").AsString(), "黑") << "the list was queried again";
}

INSTANTIATE_TEST_SUITE_P(Engines, SerialStockTest, ::testing::ValuesIn(testkit::testEngines()));
