// The floors of the benchmarks write the rows of what they stand for: after the same documents,
// posted through the server (or the same change made through its window) on one account set and
// written by the floor on another of the same shop, every table holds as many rows, the figures
// those rows move (units in stock, stock, balances, counters, prices) stand alike, and every cache
// still equals its history.
#include "bench_floor.h"
#include "bench_master_windows.h"
#include "bench_till_upload.h"
#include "F_Data_Update.h"
#include "F_M_Input_new.h"
#include "F_Part.h"
#include "F_SetPrice.h"
#include "Module.h"
#include "support/TestServer.h"
#include "app_server/db/Database.h"
#include "client_shell/F_Excel_IN.h"
#include "client_shell/U_Public_Session.h"
#include "client_shell/tests/startup_fixture.h"
#include "tests/pos_test_support.h"
#include "server_access/ClientDataSet.h"
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

namespace {

class Floors : public ::testing::TestWithParam<std::string> {};
INSTANTIATE_TEST_SUITE_P(Engines, Floors, ::testing::ValuesIn(testkit::testEngines()));

const floors::Size kShop(2000, 400);
constexpr int kSales = 3;

// The shop of the benchmark, its caches made true as the benchmark makes them.
void openShop(testkit::TestServer& ts)
{
    {
        auto db = ts.server().context().engine->open(ts.account());
        floors::buildShop(*db, kShop);
    }
    ts.loginAdmin();
    QString msg;
    ASSERT_EQ(ts.proxy().Update_Data(ts.account(), msg), 0) << msg.toStdString();
}

// Every table's row count ("rows Table") and the figures the postings move.
std::map<std::string, double> state(testkit::TestServer& ts)
{
    auto db = ts.server().context().engine->open(ts.account());
    const QString tables = db->kind() == srv::Engine::SQLite
        ? QStringLiteral("select name from sqlite_master where type = 'table' and name not like 'sqlite_%'")
        : QStringLiteral("select table_name from information_schema.tables where table_schema = current_schema() and table_type = 'BASE TABLE'");
    QStringList names;
    for (QSqlQuery q = db->exec(tables); q.next();) names << q.value(0).toString();
    std::map<std::string, double> out;
    for (const QString& t : names) out["rows " + t.toLower().toStdString()] = db->scalar(QStringLiteral("select count(*) from %1").arg(t)).toDouble();
    const char* figures[][2] = {
        {"units and lots in stock", "select count(*) from StockChange where T_SL > 0"},
        {"quantity left in lots", "select sum(T_SL) from StockChange"},
        {"stock", "select sum(Part_SL) from Stock"},
        {"sold", "select sum(xssl) from Stock"},
        {"customer's balance", "select C_Money from CustomerBasic where C_ID = 'K001'"},
        {"cash", "select dqje from Settlement where Settlement = '现金'"},
        {"members' stored value", "select sum(M_Money) from Member"},
        {"members' points", "select sum(M_Integral) from Member"},
        {"members' spend", "select sum(M_Consume) from Member"},
        {"counters", "select sum(xh) from Sys_DjNo"},
        {"heads' payments", "select sum(SS) from PJ_CK"},
        {"allocations", "select sum(Fk_je) from KhFk"},
        {"posting keys", "select count(distinct djid) from Sys_PostKey"},
    };
    for (const auto& [name, sql] : figures) out[name] = db->scalar(QString::fromUtf8(sql)).toDouble();
    return out;
}

// "name: a / b" for every figure the two states give differently.
QStringList differences(const std::map<std::string, double>& a, const std::map<std::string, double>& b)
{
    QStringList out;
    for (const auto& [name, v] : a)
        if (!b.count(name) || b.at(name) != v) out << QStringLiteral("%1: %2 / %3").arg(QString::fromStdString(name)).arg(v).arg(b.count(name) ? b.at(name) : -1);
    for (const auto& [name, v] : b)
        if (!a.count(name)) out << QStringLiteral("%1: none / %2").arg(QString::fromStdString(name)).arg(v);
    return out;
}

} // namespace

TEST_P(Floors, WriteTheRowsOfThePostingsTheyStandFor)
{
    testkit::TestServer posted(GetParam()), floored(GetParam());
    openShop(posted);
    openShop(floored);
    const QStringList before = differences(state(posted), state(floored)); // the same shop on both
    ASSERT_TRUE(before.isEmpty()) << before.join(u'\n').toStdString();

    // the same documents on both sides, the units handed out alike
    floors::Units postedUnits(kShop), flooredUnits(kShop);
    floors::Floor floor(floored.server().context().engine->open(floored.account()));
    for (int k = 0; k < kSales; ++k) {
        const int w = k % 2;
        const QString key = QStringLiteral("k%1").arg(k);
        QString msg, djid;
        ASSERT_EQ(posted.proxy().Save_PfXs(posted.account(), msg, djid, tp::OleVariant(floors::serialSaleLines(postedUnits.take(w, floors::kSaleLines))),
                                           tp::OleVariant(floors::serialSaleHeader(w, key))),
                  0)
            << msg.toStdString();
        ASSERT_EQ(posted.proxy().Save_HyXs(posted.account(), msg, djid, tp::OleVariant(floors::memberSaleLines(postedUnits.take(0, 2), k)),
                                           tp::OleVariant(floors::memberSaleHeader(k, QStringLiteral("till") + key))),
                  0)
            << msg.toStdString();
        EXPECT_GT(floor.serialSale(flooredUnits.take(w, floors::kSaleLines), w, key), 0.0);
        EXPECT_GT(floor.memberSale(flooredUnits.take(0, 2), k, QStringLiteral("till") + key), 0.0);
    }

    const std::map<std::string, double> after = state(posted);
    const QStringList differ = differences(after, state(floored));
    EXPECT_TRUE(differ.isEmpty()) << "posted / floored:\n" << differ.join(u'\n').toStdString();
    // and the documents did write: the rows of three sales of each kind beyond the shop's
    EXPECT_GT(after.at("rows stockchange"), kShop.rows + kSales * (floors::kSaleLines + 5) - 1);
    EXPECT_EQ(after.at("posting keys"), 2 * kSales);
    EXPECT_TRUE(floored.cacheDifferences().isEmpty()) << floored.cacheDifferences().join(u'\n').toStdString();
    EXPECT_TRUE(posted.cacheDifferences().isEmpty()) << posted.cacheDifferences().join(u'\n').toStdString();
}

// The terminal's upload of member sales made off-line writes what the member-sale floor writes.
TEST_P(Floors, TheMemberSaleFloorWritesTheRowsOfTheTerminalsUpload)
{
    postest::ProgramFolder folder;
    testkit::TestServer posted(GetParam()), floored(GetParam());
    openShop(posted);
    openShop(floored);
    const std::map<std::string, double> before = state(posted);
    postest::connectTerminal(posted, folder);
    postest::openLocal();
    const pos::LocalDb& db = pos::workingDb();
    bench::writeLocalShopGoods(db);
    pos::setLocalSource(db, posted.account());

    floors::Units postedUnits(kShop), flooredUnits(kShop);
    floors::Floor floor(floored.server().context().engine->open(floored.account()));
    for (int k = 0; k < kSales; ++k) {
        const QString key = QStringLiteral("till-%1").arg(k);
        bench::writeLocalMemberSale(db, QStringLiteral("LS2024031501-%1").arg(5001 + k), postedUnits.take(0, 2), k, key);
        EXPECT_GT(floor.memberSale(flooredUnits.take(0, 2), k, key), 0.0);
    }
    QPlainTextEdit log;
    ASSERT_TRUE(pos::Data_Upload(&log, nullptr, nullptr));
    EXPECT_EQ(log.toPlainText().count(QStringLiteral("上传数据成功")), kSales) << log.toPlainText().toStdString();

    // the terminal's login is a session row of its own, not the sales'
    std::map<std::string, double> after = state(posted), byFloor = state(floored);
    after.erase("rows czy_login");
    byFloor.erase("rows czy_login");
    const QStringList differ = differences(after, byFloor);
    EXPECT_TRUE(differ.isEmpty()) << "uploaded / floored:\n" << differ.join(u'\n').toStdString();
    EXPECT_EQ(after.at("posting keys"), kSales);
    // member sales, paid in part from the members' stored value
    EXPECT_EQ(before.at("members' stored value") - after.at("members' stored value"), 100.0 * kSales);
    EXPECT_TRUE(floored.cacheDifferences().isEmpty()) << floored.cacheDifferences().join(u'\n').toStdString();
    EXPECT_TRUE(posted.cacheDifferences().isEmpty()) << posted.cacheDifferences().join(u'\n').toStdString();
}

// ---------------------------------------------------------------- the master-data windows' floors

namespace {

constexpr int kRepriced = 1100; // more than two of the window's batches
constexpr int kImported = 450;  // two full batches of the import and a part

// Every row a query answers on the account set's own connection, "a|b|…": numbers as money reads
// them (four decimals), the columns in `skip` (lower case: keys and time stamps each side gives
// its own) left out.
QStringList rowsOf(testkit::TestServer& s, const QString& sql, const QSet<QString>& skip = {})
{
    auto db = s.server().context().engine->open(s.account());
    QSqlQuery q = db->exec(sql);
    QStringList out;
    while (q.next()) {
        QStringList cells;
        for (int c = 0; c < q.record().count(); ++c) {
            if (skip.contains(q.record().fieldName(c).toLower())) continue;
            const QVariant v = q.value(c);
            bool number = false;
            const double d = v.isNull() ? 0 : v.toString().toDouble(&number);
            cells << (v.isNull() ? QStringLiteral("<null>") : number ? QString::number(d, 'f', 4) : v.toString());
        }
        out << cells.join(u'|');
    }
    return out;
}

// "row i: a / b" for the first rows that differ, and the counts when they do.
QStringList rowDifferences(const QStringList& a, const QStringList& b)
{
    QStringList out;
    if (a.size() != b.size()) out << QStringLiteral("rows: %1 / %2").arg(a.size()).arg(b.size());
    for (int i = 0; i < std::min(a.size(), b.size()) && out.size() < 5; ++i)
        if (a[i] != b[i]) out << QStringLiteral("row %1:\n  %2\n  %3").arg(i).arg(a[i], b[i]);
    return out;
}

// The client started on one account set as the program starts, and its twin for the floor; both
// hold the same shop: goods SP1… of 手机 with stock in one or two warehouses at costs that do not
// divide evenly, and goods of the root category that no change touches.
class WindowFloors : public shelltest::StartupFixture {
protected:
    void registerForms() override { registerMasterDataForms(); }
    void seed() override
    {
        twin = std::make_unique<testkit::TestServer>(GetParam());
        for (testkit::TestServer* s : {ts.get(), twin.get()}) {
            auto db = s->server().context().engine->open(s->account());
            const QString numbers = QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) ");
            db->exec(QStringLiteral("insert into WareBasic (W_Name) values ('总仓'), ('分仓')"));
            db->exec(QStringLiteral("insert into U_Ware (U_Name, w_name) values ('admin', '总仓'), ('admin', '分仓')"));
            db->exec(QStringLiteral("insert into Part_Class (Father_Num, Child_Num, NoteName, Folder, FileType) values ('00000001', '00000002', '手机', 0, 0)"));
            db->exec(numbers.arg(kRepriced + 20) +
                     QStringLiteral("insert into PartBasic (P_ID, P_Name, P_NameShort, P_Unit, P_Specifications, Kc_SP, P_StopUse, P_RetailPrice, "
                                    "P_PurchasePrice1, P_Member_Price) select 'SP' || i, '商品' || i, 'sp' || i, '台', "
                                    "case when i <= %1 then '00000002' else '00000001' end, 0, 0, 100 + i % 5, 80, 90 from n")
                         .arg(kRepriced));
            db->exec(numbers.arg(kRepriced + 20) + QStringLiteral("insert into Stock (P_ID, W_Name, Part_SL, Part_CB, xssl) "
                                                                  "select 'SP' || i, '总仓', i % 7, 80 + i % 3, 0 from n where i % 4 <> 0"));
            db->exec(numbers.arg(kRepriced + 20) + QStringLiteral("insert into Stock (P_ID, W_Name, Part_SL, Part_CB, xssl) "
                                                                  "select 'SP' || i, '分仓', 3, 95, 0 from n where i % 5 = 0"));
        }
    }
    std::unique_ptr<srv::Database> twinDb() { return twin->server().context().engine->open(twin->account()); }
    std::unique_ptr<testkit::TestServer> twin;
};
INSTANTIATE_TEST_SUITE_P(Engines, WindowFloors, ::testing::ValuesIn(testkit::testEngines()));

} // namespace

TEST_P(WindowFloors, PriceFloorWritesThePricesOfTheBatchChange)
{
    const QString goods = QStringLiteral("select * from PartBasic order by P_ID");
    const QStringList before = rowsOf(*ts, goods);
    ASSERT_EQ(before, rowsOf(*twin, goods));

    TF_Part list;
    list.show();
    list.SelectID = QStringLiteral("'00000002'");
    list.Query();
    ASSERT_EQ(list.CDS_Spxx()->RecordCount(), kRepriced);
    TF_SetPrice d(list.CDS_Spxx());
    bench::setPriceFormulas(d);
    boxes.clear();
    boxes.answerYes();
    d.Button1->click();
    ASSERT_EQ(d.result(), QDialog::Accepted) << boxes.texts().join(u'|').toStdString();

    floors::PriceFloor floor(twinDb());
    EXPECT_GT(floor.change(QStringLiteral("00000002")), 0.0);

    const QStringList byWindow = rowsOf(*ts, goods);
    const QStringList differ = rowDifferences(byWindow, rowsOf(*twin, goods));
    EXPECT_TRUE(differ.isEmpty()) << "window / floor:\n" << differ.join(u'\n').toStdString();
    // every goods of the category changed, none of the root's
    int changed = 0;
    for (int i = 0; i < std::min(before.size(), byWindow.size()); ++i) changed += before[i] != byWindow[i];
    EXPECT_EQ(changed, kRepriced);
}

TEST_P(WindowFloors, ImportFloorWritesTheRowsOfTheImport)
{
    QTemporaryDir dir;
    const QString file = bench::writeImportSheet(dir.filePath(QStringLiteral("goods.xlsx")), QStringLiteral("IM"), kImported);
    TF_M_Input_new w;
    TF_Excel_IN::setFileChooser([&](QWidget*) { return file; });
    w.SpeedButton1->click();
    TF_Excel_IN::setFileChooser({});
    w.ComboBox1->setCurrentText(QStringLiteral("分仓"));
    boxes.clear();
    w.Button1->click();
    ASSERT_EQ(w.Memo1->toPlainText().count(QStringLiteral("成功")), kImported) << w.Memo1->toPlainText().right(300).toStdString();

    floors::ImportFloor floor(twinDb(), w.ComboBox1->currentText(), U_Public::U_Name, U_Public::Chain_ID);
    for (int first = 1; first <= kImported; first += TF_M_Input_new::kBatch) {
        QList<floors::ImportRow> rows;
        for (int r = first; r < first + TF_M_Input_new::kBatch && r <= kImported; ++r) rows << bench::sheetRow(QStringLiteral("IM"), r);
        EXPECT_GT(floor.batch(rows), 0.0);
    }

    // every row alike but its key and time stamps
    const QSet<QString> own{QStringLiteral("auto_id"), QStringLiteral("date_time"), QStringLiteral("jrrq")};
    for (const char* sql : {"select * from PartBasic order by P_ID", "select * from Stock order by P_ID, W_Name",
                            "select * from StockChange order by id, P_ID", "select * from Sys_DjNo order by qz, rq"}) {
        const QStringList differ = rowDifferences(rowsOf(*ts, QString::fromLatin1(sql), own), rowsOf(*twin, QString::fromLatin1(sql), own));
        EXPECT_TRUE(differ.isEmpty()) << sql << " — window / floor:\n" << differ.join(u'\n').toStdString();
    }
    // and the import did write: the goods, and the opening stock of two thirds of them
    EXPECT_EQ(rowsOf(*ts, QStringLiteral("select count(*), sum(Part_SL) from Stock where P_ID like 'IM%'")),
              QStringList{QStringLiteral("%1.0000|%2.0000").arg(kImported * 2 / 3).arg(kImported)});
    // the caches stand as the import leaves them (the shop's stock rows are written without history)
    EXPECT_EQ(ts->cacheDifferences(), twin->cacheDifferences());
}
