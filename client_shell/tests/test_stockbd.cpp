// The stock movement statement on a small ledger, with movements after the period, loans and
// their returns, a loan turned into a sale, warehouses, search text and categories.
#include "client_shell/widgets/DBGridEh.h"
#include "test_server_session.h"
#include "client_shell/F_StockBD.h"
#include "server_access/U_Public_Net.h"
#include "client_shell/U_Public_StockBD.h"
#include "protocol/Exception.h"
#include "protocol/IniFile.h"
#include "support/TestServer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDate>
#include <QTemporaryDir>

using namespace U_Public;
using tp::Currency;

namespace {

class StockBD : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override
    {
        ts = std::make_unique<testkit::TestServer>(GetParam());
        qputenv("TP_SETTINGS_DIR", settings.path().toUtf8());
        shelltest::connectAsAdmin(*ts);

        ts->exec("insert into PartBasic (P_ID, P_Name, P_NameShort, P_Unit, P_Specifications, P_Brand) values "
                 "('G1','苹果手机','pgsj','台','00000002','苹果'), ('G2','O''Neil 手机壳','sjk','个','00000003',''), "
                 "('G3','耳机','ej','副','00000002','')");
        // G1: 10 in 总仓 and 3 in 分仓 before the period
        move(1, "G1", 10, 100, "2024-02-01", "总仓");
        move(1, "G1", 3, 80, "2024-02-01", "分仓");
        // the period
        move(2, "G1", 5, 100, "2024-03-05", "总仓");
        move(4, "G1", 3, 100, "2024-03-06", "总仓", 0.9);
        move(14, "G1", -2, 50, "2024-03-07", "总仓");
        move(15, "G1", -1, 120, "2024-03-10", "总仓");
        move(16, "G1", 1, 120, "2024-03-12", "总仓");
        move(17, "G1", -1, 80, "2024-03-15", "总仓");
        move(4, "G1", 1, 150, "2024-03-20", "总仓", 1, "借货转销售"); // moves no stock
        // after the period
        move(4, "G1", 2, 100, "2024-04-05", "总仓");
        move(2, "G1", 1, 100, "2024-04-06", "总仓");
        move(15, "G1", -1, 120, "2024-04-07", "总仓");
        move(4, "G1", 1, 150, "2024-04-08", "总仓", 1, "借货转销售");
        // today's stock: 总仓 10+5-3-2-1+1-1 = 9 at the period's end, then -2+1-1 = 7
        // G2: a receipt and one flagged row in the period
        move(2, "G2", 4, 10, "2024-03-02", "总仓");
        move(2, "G2", 2, 10, "2024-03-03", "总仓", 1, "采购入库", 1);
        // the stock rows as they stand today, costs included
        ts->exec("delete from Stock");
        ts->exec("insert into Stock (P_ID, W_Name, Part_SL, Part_CB) values ('G1','总仓',7,100), ('G1','分仓',3,80), "
                 "('G2','总仓',6,10)");
    }
    void TearDown() override { qunsetenv("TP_SETTINGS_DIR"); }

    void move(int zt, const QString& pid, double sl, double dj, const QString& day, const QString& ware, double dzl = 1,
              const QString& ztsm = QString(), int wx = 0)
    {
        ts->exec(QString("insert into StockChange (id, zt, ztsm, P_ID, dj, sl, dzl, W_Name, Date_Time, wx_zt) values "
                         "('D%1',%2,'%3','%4',%5,%6,%7,'%8','%9 10:00:00',%10)")
                     .arg(++n)
                     .arg(zt)
                     .arg(ztsm, pid)
                     .arg(dj)
                     .arg(sl)
                     .arg(dzl)
                     .arg(ware, day)
                     .arg(wx));
    }

    // The statement's rows by goods code.
    QMap<QString, QMap<QString, double>> run(const TStockBD& c, tp::ClientDataSet* into = nullptr)
    {
        tp::ClientDataSet own;
        tp::ClientDataSet& ds = into ? *into : own;
        if (!into) Create_CDS_StockBD(ds);
        Load_StockBD(ds, c);
        QMap<QString, QMap<QString, double>> out;
        for (int r = 0; r < ds.RecordCount(); ++r) {
            ds.setRecNo(r + 1);
            QMap<QString, double>& row = out[ds.FieldByName("spid").AsString()];
            for (const tp::FieldDef& f : ds.fields())
                if (f.type != tp::FieldType::String) row[f.name] = ds.FieldByName(f.name).AsFloat();
        }
        return out;
    }

    QTemporaryDir settings;
    std::unique_ptr<testkit::TestServer> ts;
    int n = 0;
};

TStockBD march(const QString& ware = QString(), const QString& text = QString(), const QString& types = QString())
{
    return {"2024-03-01", "2024-03-31", ware, text, types};
}

} // namespace

TEST_P(StockBD, EveryMovementKindInItsColumnAndTheStockRolledBack)
{
    const auto rows = run(march());
    ASSERT_EQ(rows.keys(), (QStringList{"G1", "G2", "G3"}));
    const QMap<QString, double>& g1 = rows["G1"];
    const struct {
        const char* field;
        double value;
    } want[] = {
        // closing: today's 10 less the 1 received plus the 2 sold and 1 lent after the period
        {"qmsl", 12}, {"qmje", 12 * 94.0}, // average cost (7×100 + 3×80) / 10
        {"cgsl", 5},  {"cgje", 500},
        {"hhsl", 2},  {"hhje", 270},       // the loan return and the loan turned into a sale
        {"rkzsl", 7}, {"rkzje", 770},
        {"xssl", 4},  {"xsje", 420},       // 3 × 100 × 0.9 and the converted loan
        {"kbcksl", 2}, {"kbckje", 100},    // a bundle issue of 2 at 50
        {"jhsl", 1},  {"jhje", 120},
        {"wxsl", 1},  {"wxje", 80},
        {"ckzsl", 8}, {"ckzje", 720},
        {"qcsl", 13}, {"qcje", 13 * 94.0}, // the true opening stock of both warehouses
        {"xtsl", 0},  {"drsl", 0}, {"ctsl", 0}, {"bssl", 0}, {"dcsl", 0},
    };
    for (const auto& w : want) EXPECT_DOUBLE_EQ(g1[w.field], w.value) << w.field;

    // the flagged receipt counts in no period column
    EXPECT_DOUBLE_EQ(rows["G2"]["cgsl"], 4);
    EXPECT_DOUBLE_EQ(rows["G2"]["qmsl"], 6);
    EXPECT_DOUBLE_EQ(rows["G2"]["qcsl"], 2);
    // goods without stock or movements are listed with zeros
    for (double v : rows["G3"]) EXPECT_EQ(v, 0);
}

TEST_P(StockBD, WarehouseSearchTextAndCategory)
{
    const auto main = run(march("总仓"));
    EXPECT_EQ(main.size(), 3); // every goods is still listed
    EXPECT_DOUBLE_EQ(main["G1"]["qmsl"], 9);
    EXPECT_DOUBLE_EQ(main["G1"]["qcsl"], 10);
    EXPECT_DOUBLE_EQ(main["G1"]["qmje"], 900);
    const auto branch = run(march("分仓"));
    EXPECT_DOUBLE_EQ(branch["G1"]["qmsl"], 3);
    EXPECT_DOUBLE_EQ(branch["G1"]["qcsl"], 3);
    EXPECT_DOUBLE_EQ(branch["G1"]["qmje"], 240);
    EXPECT_DOUBLE_EQ(branch["G1"]["rkzsl"], 0);

    EXPECT_EQ(run(march({}, "O'Neil")).keys(), QStringList{"G2"});
    EXPECT_EQ(run(march({}, "苹果")).keys(), QStringList{"G1"}); // the brand
    EXPECT_EQ(run(march({}, "100%")).keys(), QStringList{});     // wildcards match themselves
    EXPECT_EQ(run(march({}, {}, ",'00000002'")).keys(), (QStringList{"G1", "G3"}));
}

TEST_P(StockBD, PeriodEndingTodayClosesAtTheCurrentStock)
{
    const QString today = QDate::currentDate().toString("yyyy-MM-dd");
    const auto rows = run({"2024-03-01", today, {}, {}, {}});
    EXPECT_DOUBLE_EQ(rows["G1"]["qmsl"], 10);
    EXPECT_DOUBLE_EQ(rows["G1"]["qcsl"], 13);
}

TEST_P(StockBD, CallersDatasetWithTheStatementFieldsOnly)
{
    // a dataset without the loan columns: the totals still hold the loans
    tp::ClientDataSet ds;
    ds.addFieldDef("spid", tp::FieldType::String, 50);
    ds.addFieldDef("spmc", tp::FieldType::String, 100);
    ds.addFieldDef("dw", tp::FieldType::String, 20);
    for (const QString& f : StockBDNumberFields())
        ds.addFieldDef(f, f.endsWith("je") ? tp::FieldType::Currency : tp::FieldType::Float);
    ds.CreateDataSet();
    ds.AddIndex("px", "spid", true);
    ds.setIndexName("px");
    const auto rows = run(march(), &ds);
    EXPECT_TRUE(ds.IndexName().isEmpty());
    EXPECT_DOUBLE_EQ(rows["G1"]["ckzsl"], 8);
    EXPECT_DOUBLE_EQ(rows["G1"]["qcsl"], 13);
    EXPECT_EQ(ds.FieldByName("qcje").DataType(), tp::FieldType::Currency);

    tp::ClientDataSet missing;
    missing.addFieldDef("spid", tp::FieldType::String, 50);
    missing.addFieldDef("spmc", tp::FieldType::String, 100);
    missing.addFieldDef("dw", tp::FieldType::String, 20);
    missing.CreateDataSet();
    EXPECT_THROW(Load_StockBD(missing, march()), tp::Exception);
}

TEST_P(StockBD, PanelShowsTheStatementWithFooterSums)
{
    TF_StockBD panel;
    panel.Query(march());
    EXPECT_EQ(panel.CDS_StockBD->RecordCount(), 3);
    EXPECT_TRUE(panel.DBGridEh1->twoLevelTitles());
    EXPECT_EQ(panel.DBGridEh1->columnTitle("kbcksl"), "本期出库|捆绑出库");
    EXPECT_EQ(panel.DBGridEh1->footerText("qmsl"), "18"); // 12 + 6 + 0
    EXPECT_EQ(panel.DBGridEh1->footerText("xsje"), "420.00");
    EXPECT_EQ(panel.DBGridEh1->footerText("spid"), "");
}

INSTANTIATE_TEST_SUITE_P(Engines, StockBD, ::testing::ValuesIn(testkit::testEngines()));
