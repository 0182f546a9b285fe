// The inventory forms' statements through the program's start-up: each is taken from an operator
// holding the item of its form and refused, nothing written, for one holding a neighbouring item;
// the serial change of a number no longer there is refused by the server.
#include "inventory_fixture.h"

#include "TF_KC_BJ.h"
#include "TF_chbg.h"

#include "protocol/StatementsInventory.h"
#include "server_access/U_Public_Net.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

namespace R = tp::Rights;
namespace st = tp::Statements::inventory;

const QString kRefused = QStringLiteral("您没有权限操作该功能！");

// Serves as both the login and the key for handOverTo; for R::SerialChange it gives "op4_16", the
// name expected in the history row further down.
QString opOf(R::Item i) { return QStringLiteral("op%1_%2").arg(i.group).arg(i.item); }

// One statement sent by the logged-in operator: the values, and a query whose answer tells whether
// it was written.
struct StatementCase {
    const char* what;
    const tp::Statements::Statement* statement;
    // Called anew for each send, so row ids are looked up in the database at that moment.
    std::function<QList<QVariant>()> values;
    // The holder's item must let the statement through; the neighbour's must not.
    R::Item holder, neighbour;
    const char* probe; // a count that the statement makes 1 (0 before)
};

// Adds to the shop one operator per right, each holding that single item, and one row for each
// statement that needs something to delete or hand back.
class InventoryStatements : public invtest::Shop {
protected:
    void seed() override
    {
        // Must run first: the base seed empties StockPD and TempSheet, so rows added to them
        // earlier would be lost.
        Shop::seed();
        // Each item used as holder or neighbour in the tests needs its operator from this list, or
        // handOverTo has nobody to switch to.
        for (R::Item i : {R::StockColourChange, R::StockDateChange, R::StockOverview, R::StockOverviewCost, R::StockAlarm,
                          R::StocktakeEntry, R::StocktakeCorrect, R::TransferApprove, R::TransferApproveEdit, R::SerialChange,
                          R::SerialChanges})
            addOperatorHolding(opOf(i), opOf(i), {i});
        ts->exec("insert into StockPD (PD_ID, PDZT, Date_Time, W_Name, P_ID, Part_SL, pd_sl) values "
                 "('PD1', 0, '2026-01-05 00:00:00', '总仓', 'P002', 50, 49)");
        // SaveZT starts at 0; handing the transfer back is expected to turn it into 2 and to store
        // the reason in InvoiceNO.
        ts->exec("insert into TempSheet (id, zt, SaveZT, W_Name, W_Name1, Date_Time, P_ID, dj, sl, dzl) values "
                 "('DB1', 78, 0, '总仓', '分仓', '2026-01-05 00:00:00', 'P002', 10, 1, 1)");
        ts->exec("insert into chbg (rq, P_ID, ch1, ch2, ys, pz, u_name, bz, dj_bz) values "
                 "('2026-01-05 09:00:00', 'P001', 'OLD1', 'SN1', '黑', '', 'admin', '', 'QC1;')");
    }
    // Also reads single values such as P_StockDown. No row and a null both come out as 0.
    int count(const char* sql) { return int(num(QString::fromUtf8(sql))); }
    // A serial that is not in stock gives 0. The lookup takes the first row found, so it suits
    // serials with one movement, as in the seed.
    qint64 unitRow(const char* ch) { return one(QStringLiteral("select Auto_ID from StockChange where ch='%1'").arg(QLatin1String(ch))).toLongLong(); }
};

} // namespace

// Sends the same statement twice, first as the neighbour and then as the holder. The second run
// succeeding shows that the values were good, so the refusal before it came from the missing
// right. The order matters: once the holder has written, the probe can no longer show that a
// refusal wrote nothing.
TEST_P(InventoryStatements, EachIsTakenUnderItsFormsItemOnly)
{
    // Probes of deletions use "1 - count(*)": the seeded row gives 1 - 1 = 0 before, and its
    // absence gives 1 - 0 = 1 after, so all cases share the same 0 and 1 checks.
    const StatementCase cases[] = {
        {"unit edit", &st::unitEditOne,
         [&] { return QList<QVariant>{"红", "8G", QVariant::fromValue(tp::Currency::fromInt(1400)), unitRow("SN1")}; },
         R::StockColourChange, R::StockDateChange, "select count(*) from StockChange where ch='SN1' and ys='红' and pz='8G'"},
        {"disable goods", &st::goodsDisable, [] { return QList<QVariant>{"P004"}; }, R::StockOverview, R::StockOverviewCost,
         "select count(*) from PartBasic where P_ID='P004' and P_StopUse=1"},
        {"upper limit", &st::stockUpperSet, [] { return QList<QVariant>{70, "P002"}; }, R::StockAlarm, R::StockOverview,
         "select count(*) from PartBasic where P_ID='P002' and P_StockUp=70"},
        {"saved stocktaking", &st::stocktakeDeleteSaved, [] { return QList<QVariant>{"PD1"}; }, R::StocktakeEntry, R::StocktakeCorrect,
         "select 1 - count(*) from StockPD where PD_ID='PD1'"},
        {"transfer handed back", &st::transferReject, [] { return QList<QVariant>{"数量不对", "DB1"}; }, R::TransferApprove,
         R::TransferApproveEdit, "select count(*) from TempSheet where id='DB1' and SaveZT=2 and InvoiceNO='数量不对'"},
        {"serial change history", &st::serialChangeDelete,
         [&] { return QList<QVariant>{one("select id from chbg where ch1='OLD1'").toLongLong()}; }, R::SerialChange, R::SerialChanges,
         "select 1 - count(*) from chbg where ch1='OLD1'"},
    };
    for (const StatementCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Guards against a probe that the seed already satisfies, which would make the later
        // checks meaningless.
        ASSERT_EQ(count(c.probe), 0);
        handOverTo(opOf(c.neighbour));
        // Cleared after the change of operator, so that only boxes raised by the statement are
        // counted.
        boxes.clear();
        EXPECT_FALSE(U_Public::Exec_SQL(*c.statement, c.values()));
        // An assertion rather than an expectation, because the next line reads the first text.
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_TRUE(boxes.texts()[0].contains(kRefused)) << boxes.texts()[0].toStdString();
        EXPECT_EQ(count(c.probe), 0) << "nothing written";
        handOverTo(opOf(c.holder));
        boxes.clear();
        EXPECT_TRUE(U_Public::Exec_SQL(*c.statement, c.values())) << boxes.texts().join(u'|').toStdString();
        EXPECT_EQ(count(c.probe), 1);
    }
}

// The refused operator comes first, so SN2 is still in stock under its old number when the
// permitted one changes it.
TEST_P(InventoryStatements, TheSerialChangeDialogUnderItsItemAndANeighbours)
{
    const struct {
        R::Item holds;
        bool taken;
    } cases[] = {{R::SerialChanges, false}, {R::SerialChange, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(opOf(c.holds).toStdString());
        handOverTo(opOf(c.holds));
        boxes.clear();
        TF_chbg_add dlg;
        dlg.show();
        dlg.AdvEdit_old->setText("SN2");
        // Return makes the dialog look up the old serial; typing the number alone is not enough
        // for save().
        QTest::keyClick(dlg.AdvEdit_old, Qt::Key_Return);
        dlg.AdvEdit_new->setText("SN7");
        EXPECT_EQ(dlg.save(), c.taken);
        if (c.taken) {
            EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u'|').toStdString();
            EXPECT_EQ(count("select count(*) from StockChange where ch='SN7'"), 1);
            // The history row must name the operator who was logged in, not admin, who started the
            // client.
            EXPECT_EQ(count("select count(*) from chbg where ch1='SN2' and ch2='SN7' and u_name='op4_16'"), 1);
        } else {
            ASSERT_EQ(boxes.count(), 1);
            EXPECT_TRUE(boxes.texts()[0].contains(kRefused)) << boxes.texts()[0].toStdString();
            EXPECT_TRUE(dlg.isVisible());
            // Both the stock and the history are checked, since a refusal must leave neither half
            // of the change behind.
            EXPECT_EQ(count("select count(*) from StockChange where ch='SN7'"), 0);
            EXPECT_EQ(count("select count(*) from chbg where ch1='SN2'"), 0);
        }
    }
}

TEST_P(InventoryStatements, ASerialGoneSinceItWasLoadedIsRefusedAndNothingIsWritten)
{
    handOverTo(opOf(R::SerialChange));
    TF_chbg_add dlg;
    dlg.show();
    dlg.AdvEdit_old->setText("SN3");
    QTest::keyClick(dlg.AdvEdit_old, Qt::Key_Return);
    // Makes sure the unit was really loaded, so that the refusal below is due to the serial
    // vanishing afterwards and not to a failed lookup.
    ASSERT_EQ(dlg.Label_spbh->text(), "P001");
    // another workstation changed it meanwhile
    ts->exec("update StockChange set ch='SN3X' where ch='SN3'");
    dlg.AdvEdit_new->setText("SN8");
    boxes.clear();
    EXPECT_FALSE(dlg.save());
    ASSERT_EQ(boxes.count(), 1) << boxes.texts().join(u'|').toStdString();
    // This operator holds the right, so the message has to be the server's own and not the
    // permission text.
    EXPECT_TRUE(boxes.texts()[0].startsWith("服务器返回提示！")) << boxes.texts()[0].toStdString();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(count("select count(*) from chbg where ch2='SN8'"), 0);
    EXPECT_EQ(count("select count(*) from StockChange where ch='SN8'"), 0);

    // nor can the replacement be sent on its own, with or without a history row
    boxes.clear();
    // The values are the new serial and then the old one. SN3 no longer matches a row, while the
    // empty string would match the seeded P002, P003 and P004 movements, which must not all become
    // SN8.
    EXPECT_FALSE(U_Public::Exec_SQL(st::serialChangeApply, {"SN8", "SN3"}));
    EXPECT_FALSE(U_Public::Exec_SQL(st::serialChangeApply, {"SN8", ""})) << "the rows without a serial number stay without";
    EXPECT_EQ(count("select count(*) from StockChange where ch='SN8'"), 0);
}

// The refused case runs first here too: P_StockDown must still read 0 after it, and only then does
// the permitted operator set it to 6.
TEST_P(InventoryStatements, TheStockLimitDialogUnderItsItemAndANeighbours)
{
    const struct {
        R::Item holds;
        bool taken;
    } cases[] = {{R::StockOverview, false}, {R::StockAlarm, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(opOf(c.holds).toStdString());
        handOverTo(opOf(c.holds));
        boxes.clear();
        TF_KC_BJSL d("P001", "手机", 4, false, 0);
        d.show();
        d.AdvEdit1->setText("6");
        QTest::mouseClick(d.Button1, Qt::LeftButton);
        if (c.taken) {
            EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u'|').toStdString();
            // count() returns the limit itself here, not a number of rows.
            EXPECT_EQ(count("select P_StockDown from PartBasic where P_ID='P001'"), 6);
        } else {
            ASSERT_EQ(boxes.count(), 1);
            EXPECT_TRUE(boxes.texts()[0].contains(kRefused)) << boxes.texts()[0].toStdString();
            EXPECT_EQ(count("select P_StockDown from PartBasic where P_ID='P001'"), 0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, InventoryStatements, ::testing::ValuesIn(testkit::testEngines()));
