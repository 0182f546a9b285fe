// The stock alarm against a real server, on both engines: the above and below lists over every
// warehouse, the limit dialog, and the generated temporary receipt and return.
#include "inventory_fixture.h"

#include "TF_KC_BJ.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

using shelltest::ModalScript;

// Sets stock limits against known quantities and checks the alarm list and the documents made from
// it. The seed gives one item above its upper limit, two below their lower limit and one without
// stock. The window fills its list when shown and again when its filter changes; changing a limit
// and generating documents both start from that list. Their dialogs are modal, so a script has to
// be ready before the call that opens them.
class StockAlarm : public invtest::Shop {
protected:
    void seed() override
    {
        Shop::seed();
        ts->exec("insert into ProvideBasic (Provide_id, Provide_Name, Provide_Money, mr) values ('G001', '默认供货商', 0, 1)");
        // P005 has a lower limit of 10 but no stock at all, and the lists below are expected
        // without it.
        ts->exec("insert into PartBasic (P_ID, P_Name, P_Unit, P_Specifications, Kc_SP, P_StopUse, P_StockDown) values "
                 "('P005', '无库存', '个', '00000003', 0, 0, 10)");
        // P001: 4 units over two warehouses, lower limit 5; P002: 50, upper limit 40; P003: 5, lower limit 20
        ts->exec("update PartBasic set P_StockDown = 5, Lately_PurchasePrice = 1400 where P_ID = 'P001'");
        ts->exec("update PartBasic set P_StockUp = 40, Lately_PurchasePrice = 9 where P_ID = 'P002'");
        // P003 has P_StopUse 1 and is still expected in the list and on the receipt.
        ts->exec("update PartBasic set P_StockDown = 20, P_StopUse = 1, Lately_PurchasePrice = 2 where P_ID = 'P003'");
    }
    // Returns the window's own result. The script confirms the dialog with Button1 and must exist
    // before f.generate(), which waits for it.
    bool generate(TF_KC_BJ& f)
    {
        ModalScript script;
        script.then([](QWidget* w) {
            auto* d = qobject_cast<TF_KC_BJDJ*>(w);
            if (d) ModalScript::click(d->Button1);
            return d != nullptr;
        });
        return f.generate();
    }
    // Reads one column of the temporary lines of a kind, 2 for the receipt and 3 for the return.
    // The order by P_ID lets the results for two columns be matched by position.
    QStringList temp(int zt, const char* field)
    {
        QStringList out;
        const tp::DataPacket p = ts->query(QStringLiteral("select %1 from TempSheet where zt=%2 order by P_ID").arg(QLatin1String(field)).arg(zt));
        for (int r = 0; r < p.rowCount(); ++r) out << p.cell(r, 0).toString();
        return out;
    }
};

TEST_P(StockAlarm, ListsAboveThenBelowOverEveryWarehouse)
{
    TF_KC_BJ f;
    f.show();
    EXPECT_EQ(invtest::column(*f.CDS_BJ, "p_id"), (QStringList{"P002", "P001", "P003"})) << boxes.texts().join(u'|').toStdString();
    // P001 shows 4, the sum of two warehouses, which is below its limit of 5.
    EXPECT_EQ(invtest::column(*f.CDS_BJ, "sl"), (QStringList{"50", "4", "5"}));
    EXPECT_EQ(invtest::column(*f.CDS_BJ, "lx"), (QStringList{"超出上限", "超出下限", "超出下限"}));
    // Index 2 keeps the alarms below the limit, and index 1, used further down, those above; the
    // choice takes effect without Return.
    f.AdvComboBox1->setCurrentIndex(2);
    EXPECT_EQ(invtest::column(*f.CDS_BJ, "p_id"), (QStringList{"P001", "P003"}));
    f.AdvEdit1->setText(QStringLiteral("贴"));
    QTest::keyClick(f.AdvEdit1, Qt::Key_Return);
    EXPECT_EQ(invtest::column(*f.CDS_BJ, "p_id"), QStringList{"P003"});

    // a lower limit of 0 removes the alarm
    ModalScript script;
    script.then([](QWidget* w) {
        auto* d = qobject_cast<TF_KC_BJSL*>(w);
        if (!d) return false;
        EXPECT_EQ(d->windowTitle(), QStringLiteral("修改库存下限"));
        EXPECT_EQ(d->AdvEdit1->text(), QStringLiteral("20"));
        d->AdvEdit1->setText(QStringLiteral("0"));
        ModalScript::click(d->Button1);
        return true;
    });
    // P003 is the only row left by the filter, so it is the one whose limit of 20 the dialog
    // offers.
    f.changeLimit();
    EXPECT_TRUE(f.CDS_BJ->IsEmpty());
    EXPECT_DOUBLE_EQ(num("select P_StockDown from PartBasic where P_ID='P003'"), 0);
}

TEST_P(StockAlarm, GeneratesReceiptOfShortfallsAndReturnOfExcesses)
{
    TF_KC_BJ f;
    f.show();
    ASSERT_TRUE(generate(f));
    EXPECT_EQ(boxes.last().request.text, QStringLiteral("保存完成！"));
    EXPECT_EQ(temp(2, "P_ID"), (QStringList{"P001", "P003"}));
    // Each quantity brings the stock back to its limit: 5 - 4 = 1 and 20 - 5 = 15. The return
    // takes 50 - 40 = 10.
    EXPECT_EQ(temp(2, "sl"), (QStringList{"1", "15"}));
    EXPECT_EQ(temp(3, "P_ID"), QStringList{"P002"});
    EXPECT_EQ(temp(3, "sl"), QStringList{"10"});
    // The price 2 is the item's Lately_PurchasePrice from the seed.
    EXPECT_DOUBLE_EQ(num("select dj from TempSheet where zt=2 and P_ID='P003'"), 2);
    // listed by the register: open, with the default supplier and the remark
    EXPECT_EQ(num("select count(*) from TempSheet where SaveZT=0 and Provide_id='G001' and dj_bz='报警生成单据'"), 3);

    // above-limit alarms only: a return and no empty receipt
    ts->execDirect("delete from TempSheet");
    f.AdvComboBox1->setCurrentIndex(1);
    ASSERT_TRUE(generate(f));
    // A single document number proves that no second document was written for the empty side.
    EXPECT_EQ(num("select count(distinct id) from TempSheet"), 1);
    EXPECT_EQ(temp(3, "P_ID"), QStringList{"P002"});
}

INSTANTIATE_TEST_SUITE_P(Engines, StockAlarm, ::testing::ValuesIn(testkit::testEngines()));

} // namespace
