// The goods detail window and the unit edit dialog against a real server, on both engines.
#include "TF_KC_MX.h"
#include "TF_xgxx.h"
#include "inventory_test_support.h"

#include "client_shell/widgets/CheckListEdit.h"
#include "client_shell/tests/print_test_support.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using namespace invtest;

namespace {

// Checks how the detail window turns stored movements into incoming and outgoing quantities, which
// kinds each document type selects and which viewer a row opens. The ledger writes a row per
// movement kind whose quantity equals the kind's number, so a wrong figure tells at once which row
// it came from. open() prepares a window on that ledger and flows() reads its list back by kind.
// The last test covers the unit edit dialog and the configuration list it can change.
class DetailTest : public ShopTest {
protected:
    DetailTest() { programFolder = printtest::binFolder(); } // the print templates
    // One row of goods P003 per movement kind 1..17 (6 and 11-14 as the reports read them), each
    // of stored quantity (kind) × sign, Unit_SL −(kind + 100) on the loan, dated in the period.
    void ledger()
    {
        ts->exec("insert into PartBasic (P_ID, P_Name, P_Unit, Kc_SP) values ('P003', '耳机', '副', 0)");
        QStringList values;
        for (int k = 1; k <= 17; ++k) {
            // These kinds are stored negative. The sign alone doesn't give the direction: 5 is
            // stored as -5 but expected as incoming 5, and 4 is stored as +4 but expected as
            // outgoing 4.
            const bool out = QList<int>{3, 6, 7, 9, 11, 14, 15, 17}.contains(k) || k == 5;
            const int sl = out ? -k : k;
            // The first arg() replaces every %1, so the kind serves as id, zt and the ending of
            // ztsm. Kind 15 gets a Unit_SL of -115 beside its sl of -15, which shows which of the
            // two columns the window reads.
            values << QStringLiteral("('D%1', %1, 'k%1', 'P003', 2, %2, 0, %3, '', '总仓', '%4', 1, '')")
                          .arg(k)
                          .arg(sl)
                          .arg(k == 15 ? -(k + 100) : sl)
                          .arg(QDate::currentDate().toString("yyyy-MM-dd") + " 09:00:00");
        }
        ts->exec("insert into StockChange (id, zt, ztsm, P_ID, dj, sl, T_SL, Unit_SL, ch, W_Name, Date_Time, dzl, bz) values " +
                 values.join(", "));
        // Two more rows of kind 2 as controls: X1 lies in the other warehouse, X2 long before the
        // period.
        ts->exec("insert into StockChange (id, zt, ztsm, P_ID, dj, sl, T_SL, Unit_SL, ch, W_Name, Date_Time, dzl, bz) values "
                 "('X1', 2, 'k2', 'P003', 2, 1, 0, 1, '', '分仓', '" +
                 QDate::currentDate().toString("yyyy-MM-dd") + " 09:00:00', 1, ''), "
                 "('X2', 2, 'k2', 'P003', 2, 1, 0, 1, '', '总仓', '2020-01-01 09:00:00', 1, '')");
    }
    // The detail of P003 in the warehouse named (empty: every warehouse).
    std::unique_ptr<TF_KC_MX> open(const char* warehouse = "")
    {
        // The goods and the warehouse are set before show(), because showing the window loads the
        // list. The quantity 12.5 is simply handed in, so its label is not a sum of the rows.
        auto d = std::make_unique<TF_KC_MX>();
        d->P_ID = "P003";
        if (*warehouse) d->AdvComboBox_ck->setCurrentText(QString::fromUtf8(warehouse));
        else d->AdvComboBox_ck->setCurrentIndex(0);
        d->setGoods("耳机", 12.5);
        d->show();
        return d;
    }
    // Maps each kind to its incoming and outgoing quantity. Rows of the same kind overwrite each
    // other, so this fits lists with one row per kind, and the cursor is left at the end.
    static QMap<int, std::pair<double, double>> flows(tp::ClientDataSet& ds)
    {
        QMap<int, std::pair<double, double>> m;
        for (ds.First(); !ds.Eof(); ds.Next())
            m[ds.FieldByName("zt").AsInteger()] = {ds.FieldByName("rsl").AsFloat(), ds.FieldByName("csl").AsFloat()};
        return m;
    }
};

} // namespace

TEST_P(DetailTest, IncomingAndOutgoingByKind)
{
    ledger();
    auto d = open("总仓"); // the old row lies before the period
    EXPECT_EQ(d->Label_spmc->text(), "耳机");
    EXPECT_EQ(d->Label_kcsl->text(), "12.5");
    const auto m = flows(*d->CDS_MX);
    // The size can't reveal X1 or X2, since they share key 2 with D2; they would show as {1, 0} in
    // place of {2, 0} if read last.
    ASSERT_EQ(m.size(), 17);
    const std::map<int, std::pair<double, double>> expected = {
        {1, {1, 0}},   {2, {2, 0}},  {3, {0, 3}},  {4, {0, 4}},   {5, {5, 0}},   {6, {0, 6}},   {7, {0, 7}},   {8, {8, 0}},  {9, {0, 9}},
        {10, {10, 0}}, {11, {0, 11}}, {12, {12, 0}}, {13, {13, 0}}, {14, {0, 14}}, {15, {0, 115}}, {16, {16, 0}}, {17, {0, 17}}};
    for (const auto& [k, v] : expected) EXPECT_EQ(m.value(k), v) << "kind " << k;
    // Every row is of P003, so it doesn't matter which one flows() left current.
    EXPECT_EQ(d->CDS_MX->FieldByName("P_Unit").AsString(), "副") << "the unit column shows the unit";

    // a sale line taken back is stored negative and counts so
    ts->exec("update StockChange set sl = -3 where id = 'D4'");
    d->Query();
    // The sale keeps its stored sign in the outgoing column: -3 reduces the outgoing total and
    // doesn't become incoming 3.
    EXPECT_EQ(flows(*d->CDS_MX).value(4), std::make_pair(0.0, -3.0));
}

TEST_P(DetailTest, EachDocumentTypeListsItsKinds)
{
    ledger();
    auto d = open("总仓");
    // Kinds 6, 12 and 14 have no type of their own and appear only under 所有单据. The map is sorted
    // by caption, not in the box's order, hence the lookup by text below.
    const std::map<QString, QList<int>> types = {
        {"所有单据", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}},
        {"期初建账", {1}}, {"进货单", {2}}, {"进货退货单", {3}}, {"销售单", {4}}, {"销售退货单", {5}}, {"调拔单", {7, 8}},
        {"报损单", {9}}, {"报溢单", {10}}, {"拆分单", {11}}, {"捆绑单", {13}}, {"客户借货", {15}}, {"客户还货", {16}}, {"维修出库", {17}}};
    // Equal counts prove that the box has no type beyond those in the table.
    ASSERT_EQ(d->AdvComboBox_lx->count(), int(types.size()));
    for (const auto& [caption, kinds] : types) {
        SCOPED_TRACE(caption.toStdString());
        d->AdvComboBox_lx->setCurrentIndex(d->AdvComboBox_lx->findText(caption));
        EXPECT_EQ(flows(*d->CDS_MX).keys(), kinds);
    }
    // every warehouse of the operator, and the period
    d->AdvComboBox_lx->setCurrentIndex(2);
    d->AdvComboBox_ck->setCurrentIndex(0);
    // D2 and X1. The earlier start date then brings in X2 as the third.
    EXPECT_EQ(d->CDS_MX->RecordCount(), 2) << "总仓 and 分仓";
    d->DateTimePicker1->setDate(QDate(2019, 1, 1));
    d->Query();
    EXPECT_EQ(d->CDS_MX->RecordCount(), 3);
}

TEST_P(DetailTest, TheViewerFollowsTheKind)
{
    tp::MessageRecorder rec;
    printtest::JobRecorder jobs;
    // One kind with a document view and one without, both dated today so that they fall in the
    // period.
    ts->exec("insert into StockChange (id, zt, ztsm, P_ID, dj, sl, T_SL, ch, W_Name, Date_Time, dzl, U_Name, InvoiceNO) values "
             "('BS1', 9, '商品报损', 'P001', 1500, -1, 0, 'SN1001', '总仓', '" +
             QDate::currentDate().toString("yyyy-MM-dd") + " 10:00', 1, 'admin', ''), "
             "('Z1', 17, '维修出库', 'P001', 10, -1, 0, '', '总仓', '" + QDate::currentDate().toString("yyyy-MM-dd") +
             " 10:00', 1, 'admin', '')");
    auto d = std::make_unique<TF_KC_MX>();
    d->P_ID = "P001";
    d->show();
    tp::ClientDataSet& ds = *d->CDS_MX;
    ASSERT_EQ(ds.RecordCount(), 2);
    // viewDocument() works on the current row, so Locate decides which document is opened.
    ASSERT_TRUE(ds.Locate("id", "BS1"));
    d->viewDocument();
    ASSERT_EQ(jobs.jobs.size(), 1);
    EXPECT_EQ(jobs.var("单号"), "BS1");
    // The variable 报损仓库 shows which report was printed, not just that something was.
    EXPECT_TRUE(jobs.var("报损仓库") == "总仓") << "the loss report's print";
    ASSERT_TRUE(ds.Locate("id", "Z1"));
    d->viewDocument();
    // Still the one job from before, and the message check below shows that the refusal is silent.
    EXPECT_EQ(jobs.jobs.size(), 1) << "a repair issue has no document view";
    EXPECT_TRUE(rec.texts().isEmpty()) << rec.texts().join('|').toStdString();
}

TEST_P(DetailTest, UnitDialogListsAndItsConfigurationList)
{
    // The blanks and the final line break must not show up in the entries: two colours are
    // expected, both trimmed.
    ts->exec("update Sys_Setup set p_ys = ' 黑\r\n白 \r\n', p_pz = '耳机\r\n充电器'");
    TF_xgxx dlg;
    ASSERT_EQ(dlg.AdvComboBox_ys->count(), 2);
    EXPECT_EQ(dlg.AdvComboBox_ys->itemText(0), "黑");
    EXPECT_EQ(dlg.CheckListEdit_pz->items(), (QStringList{"耳机", "充电器"}));
    // The configuration "[耳机]" has to tick that entry; the result after saving the list still
    // contains it.
    dlg.fill("P001", "手机", "拍照", "SN1001", "白", "[耳机]", 1500);
    EXPECT_FALSE(dlg.AdvEdit_ch->isEnabled());
    dlg.show();
    QTest::mouseClick(dlg.SpeedButton_pz, Qt::LeftButton);
    EXPECT_TRUE(dlg.Panel_pz->isVisible());
    EXPECT_EQ(dlg.Memo_pz->toPlainText(), "耳机\n充电器");
    // The added line holds a quote, which must survive the SQL, and ends in a line break, which
    // must not be stored.
    dlg.Memo_pz->setPlainText("耳机\n充电器\n数据线 it's\n");
    QTest::mouseClick(dlg.Button_pzSave, Qt::LeftButton);
    EXPECT_EQ(one("select p_pz from Sys_Setup").toString(), "耳机\n充电器\n数据线 it's");
    ASSERT_EQ(dlg.CheckListEdit_pz->items().size(), 3);
    dlg.CheckListEdit_pz->setChecked(2, true);
    // The tick on 耳机 outlives the rebuilt list, and the new entry at index 2 joins it, separated
    // by a comma.
    EXPECT_EQ(dlg.configuration(), "[耳机,数据线 it's]") << "an entry just saved can be ticked at once";
    EXPECT_EQ(dlg.colour(), "白");
    EXPECT_EQ(dlg.price(), 1500);
    // F5 accepts the dialog just as its button would.
    QTest::keyClick(&dlg, Qt::Key_F5);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

INSTANTIATE_TEST_SUITE_P(Engines, DetailTest, ::testing::ValuesIn(testkit::testEngines()));
