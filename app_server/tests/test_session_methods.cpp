// Account sets, login, the generic query and statement, the log and the last sale price.
#include "support/TestServer.h"
#include "app_server/Server.h"
#include "app_server/db/AccountDb.h"
#include "app_server/db/Summaries.h"
#include "app_server/db/Schema.h"
#include "app_server/PasswordHash.h"
#include <gtest/gtest.h>

using testkit::TestServer;

// The parameter is the engine's name, and each test runs once for each name that testEngines()
// gives. Tests compare it with "sqlite" or "postgresql" where the engines differ.
class SessionMethods : public ::testing::TestWithParam<std::string> {};
INSTANTIATE_TEST_SUITE_P(Engines, SessionMethods, ::testing::ValuesIn(testkit::testEngines()));

TEST_P(SessionMethods, AccountListHasTheFirstAccountSet)
{
    TestServer ts(GetParam());
    // Filled beforehand, so that an empty text afterwards proves the call wrote to it.
    QString msg = "stale";
    tp::OleVariant v1;
    ASSERT_EQ(ts.proxy().Get_Account(msg, v1), 0);
    EXPECT_TRUE(msg.isEmpty());
    const tp::DataPacket& p = v1.packet();
    ASSERT_EQ(p.rowCount(), 1);
    for (const char* f : {"S_Name", "DB_Name", "rq", "db_zt", "ztbz", "DB_Bz"}) EXPECT_GE(p.indexOf(f), 0) << f;
    EXPECT_EQ(p.value(0, "S_Name").toString(), ts.account());
    EXPECT_EQ(p.value(0, "db_zt").toLongLong(), 1);
}

TEST_P(SessionMethods, LoginChecksThePasswordAndNeverReturnsIt)
{
    TestServer ts(GetParam(), QStringLiteral("s3cret"));
    // A connection of its own under a known client instance id, on which no password has been
    // proved yet. The order of the calls below matters: czydl is tried before and after the
    // successful Yz_use.
    auto con = ts.connect(QStringLiteral("tavrix-LOGIN"));
    TServerMethods1Client p(con.get());
    QString msg;
    tp::OleVariant row;
    // the stored password is a salted hash
    tp::DataPacket u = ts.queryDirect("select U_Pass from Users where U_Name='admin'");
    EXPECT_TRUE(srv::PasswordHash::isHash(u.cell(0, 0).toString()));

    EXPECT_NE(p.Yz_use(ts.account(), "admin", "wrong", msg, row), 0);
    EXPECT_FALSE(msg.isEmpty());
    // czydl without a proven password is refused
    EXPECT_NE(p.czydl(ts.account(), msg, "admin", "tavrix-LOGIN", 50), 0);
    // The right password under an unknown name must fail as well.
    EXPECT_NE(p.Yz_use(ts.account(), "nobody", "s3cret", msg, row), 0);
    ASSERT_EQ(p.Yz_use(ts.account(), "admin", "s3cret", msg, row), 0) << msg.toStdString();
    EXPECT_TRUE(msg.isEmpty()); // overwritten on success too
    ASSERT_TRUE(row.isPacket());
    EXPECT_EQ(row.packet().value(0, "U_Name").toString(), "admin");
    // A negative index means that the packet has no such column at all, not merely an empty one.
    EXPECT_LT(row.packet().indexOf("U_Pass"), 0);
    // another client instance id cannot register this client's login
    EXPECT_NE(p.czydl(ts.account(), msg, "admin", "tavrix-OTHER", 50), 0);
    EXPECT_EQ(p.czydl(ts.account(), msg, "admin", "tavrix-LOGIN", 50), 0) << msg.toStdString();
    // One row exactly: the call refused earlier under the same id must not have left a row beside
    // the accepted one.
    EXPECT_EQ(ts.query("select count(*) as n from Czy_Login where AppID='tavrix-LOGIN'").cell(0, 0).toLongLong(), 1);
}

TEST_P(SessionMethods, GenericQueryIsOneReadOnlySelect)
{
    TestServer ts(GetParam());
    auto& p = ts.proxy();
    // Looking at the first word is not enough: the last text starts with "with" and yet deletes,
    // and the second starts with a select. Two selects are refused too, although both only read.
    const QString refused[] = {
        "delete from UseLog",
        "select 1; delete from UseLog",
        "select 1; select 2",
        "insert into UseLog (U_Name) values ('x')",
        "create table x (a int)",
        "attach database 'x' as y",
        "pragma table_info(Users)",
        "with d as (select 1) delete from UseLog",
    };
    for (const QString& sql : refused) {
        QString msg;
        tp::OleVariant v;
        EXPECT_NE(p.GetSearchData(ts.account(), msg, sql, v), 0) << sql.toStdString();
        EXPECT_FALSE(msg.isEmpty());
        // A refused query hands back no packet, not even an empty one.
        EXPECT_TRUE(v.isUnassigned()) << sql.toStdString();
    }
    QString msg;
    tp::OleVariant v;
    // This one has the permitted form and fails in the database itself. That too must come back as
    // a code and a message, not as an exception.
    EXPECT_NE(p.GetSearchData(ts.account(), msg, "select * from NoSuchTable", v), 0);
    EXPECT_FALSE(msg.isEmpty());
    // Blanks, a leading comment and a closing semicolon still leave a single statement, so they
    // are accepted.
    EXPECT_EQ(p.GetSearchData(ts.account(), msg, "  -- leading comment\n select 1 as a;  ", v), 0) << msg.toStdString();
}

TEST_P(SessionMethods, GenericStatementIsOneInsertUpdateOrDelete)
{
    TestServer ts(GetParam());
    auto& p = ts.proxy();
    // The first text holds two inserts that would each be accepted alone. The others are of kinds
    // this method does not take, a plain select among them.
    const QString refused[] = {
        "insert into UseLog (U_Name) values ('a'); insert into UseLog (U_Name) values ('b')",
        "select * from Users",
        "drop table UseLog",
        "create table x (a int)",
        "pragma journal_mode=delete",
        "attach database 'x' as y",
    };
    for (const QString& sql : refused) {
        QString msg;
        EXPECT_NE(p.Exe_SQL(ts.account(), msg, sql), 0) << sql.toStdString();
        EXPECT_FALSE(msg.isEmpty());
    }
    // Shows that the pair of inserts was refused as a whole: had the first one run before the
    // second was noticed, one row would be here.
    EXPECT_EQ(ts.query("select count(*) as n from UseLog").cell(0, 0).toLongLong(), 0);
    // Neither SQLite nor PostgreSQL has a getdate() of its own, so the statement works only if the
    // server's side provides or replaces it. The doubled quotes must come out as single ones
    // below.
    ts.exec("insert into UseLog (Date_Time, U_Name, Content) values (getdate(), 'o''brien', '删除''记录')");
    tp::DataPacket r = ts.query("select u_name, content, Date_Time from uselog");
    ASSERT_EQ(r.rowCount(), 1);
    EXPECT_EQ(r.fields[0].name, "U_Name"); // schema spelling given back
    EXPECT_EQ(r.cell(0, 0).toString(), "o'brien");
    EXPECT_EQ(r.cell(0, 1).toString(), QString("删除'记录"));
    // Nineteen characters is the length of a time such as 2026-01-31 10:00:00, without fractions
    // or a zone.
    EXPECT_EQ(r.cell(0, 2).toString().size(), 19);
}

// A client's statement changing many rows gives PostgreSQL's planner new statistics of its table at
// once (the postings' plans are made again on them); a small one leaves them to the background. The
// statement is the barcode window's "clear every label count", which changes every goods row.
TEST_P(SessionMethods, AGenericBulkChangeIsAnalysedAtOnce)
{
    if (GetParam() != "postgresql") GTEST_SKIP() << "SQLite plans without statistics";
    TestServer ts(GetParam());
    // reltuples is the row estimate in PostgreSQL's catalogue. Inserts and updates do not move it
    // by themselves, while ANALYZE does, so a new value shows that statistics were taken.
    const auto analysed = [&] { return ts.queryDirect(QStringLiteral("select reltuples from pg_class where relname = 'partbasic'")).cell(0, 0).toDouble(); };
    const struct {
        int goods;   // goods rows added straight into the account set before the statement
        double rows; // what the statistics count after the statement; 0: left as they were
    } cases[] = {{5, 0}, {1500, 1505}};
    // Carries the numbering of P_ID from one case to the next so that no key repeats: the first
    // case makes G1 to G5, the second G6 to G1505. That is why the second expects 1505 rows and
    // not 1500.
    int added = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.goods);
        ts.exec(QStringLiteral("insert into PartBasic (P_ID, P_Name, TM_SL) select 'G' || (i + %1), 'n', 1 from generate_series(1, %2) i")
                    .arg(added)
                    .arg(c.goods));
        added += c.goods;
        // Read after the insert and before the statement, because the small case expects exactly
        // this value again.
        const double before = analysed();
        QString msg;
        // Has no where clause, so it changes 5 rows in the first case and 1505 in the second. It
        // goes through the proxy because the rule concerns statements sent by clients.
        ASSERT_EQ(ts.proxy().Exe_SQL(ts.account(), msg, QStringLiteral("update PartBasic set tm_sl=0")), 0) << msg.toStdString();
        EXPECT_EQ(analysed(), c.rows > 0 ? c.rows : before);
    }
}

TEST_P(SessionMethods, PacketTypesComeFromTheSchema)
{
    TestServer ts(GetParam());
    tp::DataPacket r = ts.query("select * from Sys_Setup");
    ASSERT_EQ(r.rowCount(), 1);
    // A missing column gives Blob, which none of the checks below expects, so the test fails there
    // instead of reading fields with an index of -1.
    auto type = [&](const char* f) { int i = r.indexOf(f); EXPECT_GE(i, 0) << f; return i < 0 ? tp::FieldType::Blob : r.fields[i].type; };
    EXPECT_EQ(type("Fkc"), tp::FieldType::Boolean);
    EXPECT_EQ(type("PurchasePrice_TS"), tp::FieldType::Currency);
    EXPECT_EQ(type("POSws"), tp::FieldType::Integer);
    EXPECT_EQ(type("xjyh"), tp::FieldType::String);
    // An aggregate without a group by gives one row even when its condition matches nothing,
    // unlike the plain select after it.
    tp::DataPacket e = ts.query("select count(*) as n, 'abc' as t, 1.5 as f from Users where 1=0");
    EXPECT_EQ(e.rowCount(), 1);
    tp::DataPacket none = ts.query("select U_Name from Users where 1=0");
    EXPECT_EQ(none.rowCount(), 0);
    // The column must be described even though there is no row from which to take it.
    ASSERT_EQ(none.fieldCount(), 1);
    EXPECT_EQ(none.fields[0].name, "U_Name");
}

TEST_P(SessionMethods, OperationLogAndLastSalePrice)
{
    TestServer ts(GetParam());
    auto& p = ts.proxy();
    QString msg;
    ASSERT_EQ(p.InsertLog_Sys(ts.account(), msg, "删除出入款:[账户名称现金];[金额-100元]", "admin"), 0) << msg.toStdString();
    tp::DataPacket log = ts.query("select U_Name, Content, Date_Time from UseLog");
    ASSERT_EQ(log.rowCount(), 1);
    EXPECT_EQ(log.cell(0, 1).toString(), QString("删除出入款:[账户名称现金];[金额-100元]"));

    // Starts at 99 so that the 0 expected below must have been written by the call.
    tp::Currency price = tp::Currency::fromInt(99);
    ASSERT_EQ(p.Get_Zjsj(ts.account(), msg, price, "P1", "K1", 1), 0);
    EXPECT_EQ(price.raw(), 0); // never sold
    // Four movements of the same goods, of which only CK1 and CK2 fit both the customer K1 and the
    // kind 4. CK3 belongs to K2 and RK1 is of kind 2.
    ts.exec("insert into StockChange (id, zt, P_ID, DW_ID, dj, sl, dzl) values ('CK1', 4, 'P1', 'K1', 100, 1, 1)");
    ts.exec("insert into StockChange (id, zt, P_ID, DW_ID, dj, sl, dzl) values ('CK2', 4, 'P1', 'K1', 120, 1, 0.9)");
    ts.exec("insert into StockChange (id, zt, P_ID, DW_ID, dj, sl, dzl) values ('CK3', 4, 'P1', 'K2', 150, 1, 1)");
    ts.exec("insert into StockChange (id, zt, P_ID, DW_ID, dj, sl, dzl) values ('RK1', 2, 'P1', 'K1', 80, 1, 1)");
    ASSERT_EQ(p.Get_Zjsj(ts.account(), msg, price, "P1", "K1", 1), 0);
    // The later fitting movement decides, with its discount applied: CK2 gives 120 * 0.9 = 108.
    // CK1 would give 100, CK3 150 and RK1 80, so each wrong choice shows as a different price.
    EXPECT_EQ(price, tp::Currency::fromInt(108));
}

TEST_P(SessionMethods, NotYetProvidedMethodsAnswerNonZeroWithAMessage)
{
    TestServer ts(GetParam());
    QString msg;
    tp::OleVariant v;
    // dzl and sptj start at 1 and true, so an answer that blanked them would fail the checks
    // below.
    tp::Currency dzl = tp::Currency::fromInt(1), xsdj;
    bool sptj = true;
    // The refusal has to arrive as a return code with a message. An exception from the call would
    // fail the test.
    EXPECT_NE(ts.proxy().Getxsje(ts.account(), msg, v, dzl, xsdj, sptj), 0);
    EXPECT_FALSE(msg.isEmpty());
    EXPECT_TRUE(sptj); // var arguments come back as sent
    EXPECT_EQ(dzl, tp::Currency::fromInt(1));
}

TEST_P(SessionMethods, MessageOfAnEarlierCallNeverComesBack)
{
    TestServer ts(GetParam());
    QString msg = QStringLiteral("前一次调用的提示");
    tp::OleVariant v;
    ASSERT_EQ(ts.proxy().GetSearchData(ts.account(), msg, "select 1 as a", v), 0);
    EXPECT_TRUE(msg.isEmpty());
    // Set again because the first call has emptied it.
    msg = QStringLiteral("前一次调用的提示");
    QString sent = msg;
    ASSERT_EQ(ts.proxy().InsertLog_Sys(ts.account(), msg, "x", "admin"), 0);
    // Only the old text is ruled out here: this call may set a message of its own even when it
    // succeeds.
    EXPECT_NE(msg, sent);
}

TEST_P(SessionMethods, AnAnswerBeyondTheLimitIsRefusedAndTheServerGoesOn)
{
    TestServer ts(GetParam());
    // Lowered to 64 KiB before the restart, so that the restarted server works with it and a
    // modest result is enough to pass it.
    ts.settings().frameLimit = 64 * 1024;
    ts.restart();
    QString msg;
    tp::OleVariant v;
    // 50000 rows of 26 letters are 1,300,000 bytes of text alone, almost twenty times the limit of
    // 65,536.
    const QString big = "with recursive n(i) as (select 1 union all select i+1 from n where i<50000) "
                        "select i, 'abcdefghijklmnopqrstuvwxyz' as t from n";
    EXPECT_NE(ts.proxy().GetSearchData(ts.account(), msg, big, v), 0);
    EXPECT_TRUE(msg.contains(QStringLiteral("查询结果超过"))) << msg.toStdString();
    EXPECT_TRUE(v.isUnassigned());
    // Goes through the same proxy, so the refusal must have left the server, the session and the
    // frame stream in order.
    EXPECT_EQ(ts.proxy().GetSearchData(ts.account(), msg, "select 1 as a", v), 0) << msg.toStdString();
    EXPECT_EQ(ts.proxy().EchoString("ok"), "ok");
}

TEST_P(SessionMethods, BoundValuesReachTheTablesExactly)
{
    TestServer ts(GetParam());
    QString msg;
    // Holds what would go wrong if the text were pasted into the statement or scanned for
    // placeholders: a closing quote, a second statement, a comment mark, question marks and
    // backslashes.
    const QString nasty = QStringLiteral("a'); delete from UseLog; -- ? \\ \\x00 '' \"引号\" ?");
    ASSERT_EQ(ts.proxy().InsertLog_Sys(ts.account(), msg, nasty, QStringLiteral("o'k?")), 0) << msg.toStdString();
    ASSERT_EQ(ts.proxy().InsertLog_Sys(ts.account(), msg, QString(), QStringLiteral("second")), 0) << msg.toStdString();
    // Descending order puts the long text before the empty one, so row 0 is the first entry and
    // row 1 the second.
    tp::DataPacket r = ts.query("select U_Name, Content from UseLog order by Content desc");
    // Two rows also show that the delete inside the first text was stored and not run.
    ASSERT_EQ(r.rowCount(), 2);
    // the writer is the operator logged in, whatever name the client sends
    EXPECT_EQ(r.cell(0, 0).toString(), QStringLiteral("admin"));
    EXPECT_EQ(r.cell(1, 0).toString(), QStringLiteral("admin"));
    EXPECT_EQ(r.cell(0, 1).toString(), nasty);
    EXPECT_EQ(r.cell(1, 1).toString(), QString("")); // an empty text is stored as '', not NULL
    // A missing value could read as an empty text too, so the check above does not tell '' from
    // NULL by itself.
    EXPECT_TRUE(r.cell(1, 1).isValid());
}

TEST_P(SessionMethods, UnknownAccountSetIsRefusedByName)
{
    TestServer ts(GetParam());
    QString msg;
    tp::OleVariant v;
    // The name comes from the client, and the SQLite engine keeps its account sets under a
    // directory. A name with path parts must therefore be refused like any other unknown one.
    EXPECT_NE(ts.proxy().GetSearchData("../../etc/passwd", msg, "select 1 as a", v), 0);
    EXPECT_NE(ts.proxy().GetSearchData("NoSuchSet", msg, "select 1 as a", v), 0);
    EXPECT_FALSE(msg.isEmpty());
}

// An account set of version 9 keeps its open rows of every kind in one index, its movements by kind
// and remaining quantity in another, its in-stock units' index tests the kinds with an IN list and
// a lots' index by serial number stands beside it, and no index keeps its open quantity lots apart:
// the upgrade drops those and makes the successors.
TEST_P(SessionMethods, TheUpgradeReplacesARetiredIndex)
{
    TestServer ts(GetParam());
    // Takes the account set back by hand: the newer indexes go, the retired ones are made, and the
    // version is lowered before the restart so that the upgrade has its work to do again.
    ts.execDirect("drop index ix_StockChange_open_quantity");
    ts.execDirect("drop index ix_StockChange_open_quantity_lots");
    ts.execDirect("drop index ux_StockChange_ch_in_stock");
    ts.execDirect("create index ix_StockChange_open_lots on StockChange (P_ID, W_Name) where T_SL > 0");
    ts.execDirect("create index ix_StockChange_zt_T_SL on StockChange (zt, T_SL)");
    ts.execDirect("create unique index ux_StockChange_ch_instock on StockChange (ch) where ch <> '' and T_SL > 0 and zt in (1,2,5,8,10,12,16)");
    ts.execDirect("create index ix_StockChange_lots_ch on StockChange (ch, W_Name, P_ID, T_SL) where T_SL > 0 and zt in (1,2,5,8,10,12,16)");
    ts.execDirect("update Sys_Version set Version = 9");
    ts.restart();
    ts.loginAdmin(); // the first call opens the account set, which brings it up to date
    auto db = ts.server().context().engine->open(ts.account());
    // Each engine lists its indexes in a catalogue of its own. PostgreSQL folds unquoted names to
    // lower case, while SQLite keeps the spelling given, so the names are compared in lower case.
    const QString indexes = GetParam() == "sqlite" ? QStringLiteral("select count(*) from sqlite_master where type = 'index' and lower(name) = ?")
                                                   : QStringLiteral("select count(*) from pg_indexes where indexname = ?");
    for (const char* retired : {"ix_stockchange_open_lots", "ix_stockchange_zt_t_sl", "ux_stockchange_ch_instock", "ix_stockchange_lots_ch"})
        EXPECT_EQ(db->scalar(indexes, {QString::fromLatin1(retired)}).toInt(), 0) << retired;
    for (const char* made : {"ix_stockchange_open_quantity", "ix_stockchange_open_quantity_lots", "ux_stockchange_ch_in_stock"})
        EXPECT_EQ(db->scalar(indexes, {QString::fromLatin1(made)}).toInt(), 1) << made;
    // The upgrade must run through to the current version, not stop after the step that replaces
    // the indexes.
    EXPECT_EQ(srv::AccountDb::versionOf(*db), srv::schemaVersion());
    EXPECT_EQ(ts.cacheDifferences(), QStringList());
}

// An account set of version 14 has movements and sales heads but no report summaries: the upgrade
// makes them from those rows, and its triggers keep them from then on.
TEST_P(SessionMethods, TheUpgradeMakesTheReportSummariesFromTheRows)
{
    TestServer ts(GetParam());
    // The amount of this sale is 12.3456 * 3 * 0.9 = 33.33312. The summary checked below holds it
    // in ten-thousandths as the whole number 333331.
    ts.exec("insert into StockChange (id, zt, P_ID, dj, sl, dzl, cb, W_Name, DW_ID, DW_Name, Date_Time, Personnel_Name, U_Name) values "
            "('XS1', 4, 'P1', 12.3456, 3, 0.9, 7.5, '总仓', 'K1', '客户一', '2026-01-31 10:00:00', '李四', 'admin')");
    ts.exec("insert into PJ_CK (id, Dj_zt, Date_Time, C_id, W_Name, YS_je, SS_je, SS, U_Name, Chain_ID) values "
            "('XS1', 1, '2026-01-31 10:00:00', 'K1', '总仓', 33.33, 30, 30, 'admin', '01')");
    {
        // The block ends this direct connection before the server is restarted.
        auto db = ts.server().context().engine->open(ts.account());
        // The triggers go before the tables they keep up to date; left in place, they would refer
        // to tables that no longer exist.
        srv::Summaries::dropTriggers(*db);
        for (const QString& t : srv::Summaries::tables()) db->exec(QStringLiteral("drop table ") + t);
        db->exec("update Sys_Version set Version = 14");
    }
    ts.restart();
    ts.loginAdmin(); // the first call opens the account set, which brings it up to date
    EXPECT_EQ(ts.summaryDifferences(), QStringList());
    EXPECT_EQ(ts.query("select n, sl, je from Sum_Goods_Month where P_ID = 'P1'").rowCount(), 1);
    EXPECT_DOUBLE_EQ(ts.query("select je as tenths from Sum_Goods_Day where P_ID = 'P1'").cell(0, 0).toDouble(), 333331); // 33.3331 in ten-thousandths
    // With its only movement gone, the day's row must disappear and not stay behind with zeros.
    // The upgrade has already run, so this is the work of the new triggers.
    ts.exec("delete from StockChange where id = 'XS1'");
    EXPECT_EQ(ts.query("select * from Sum_Goods_Day").rowCount(), 0);
    EXPECT_EQ(ts.summaryDifferences(), QStringList());
}

TEST(SchemaUpgrade, VersionOneAccountSetKeepsItsRows)
{
    testkit::ensureApp();
    // Declared before the engine and the connections, so it is destroyed after them and the
    // directory is removed only once they have let go of its files.
    QTemporaryDir dir;
    auto engine = srv::makeSqliteEngine(dir.path());
    {
        auto db = engine->open("Old_Set");
        const auto v1 = srv::tablesOfVersion1();
        // Only the choice of tables is that of version 1; their columns come from the current
        // definitions. The test therefore covers tables that are missing, not columns that are.
        for (const char* name : v1)
            for (const QString& s : srv::createTableSql(*srv::findTable(QLatin1String(name)), srv::Engine::SQLite)) db->exec(s);
        db->exec("insert into Sys_Version (Version) values (1)");
        db->exec("insert into Users (id, U_Name, U_Pass) values ('01', 'admin', 'x')");
        db->exec("insert into UseLog (Date_Time, U_Name, Content) values ('2026-01-01 00:00:00', 'admin', 'kept')");
        // Makes sure that the old set really lacks a later table. Otherwise finding it after
        // prepare() would prove nothing.
        ASSERT_FALSE(db->tableExists("PartBasic"));
    }
    auto db = engine->open("Old_Set");
    srv::ServerSettings s;
    srv::AccountDb::prepare(*db, s);
    EXPECT_EQ(srv::AccountDb::versionOf(*db), srv::schemaVersion());
    for (const srv::TableDef& t : srv::schemaTables()) EXPECT_TRUE(db->tableExists(QLatin1String(t.name))) << t.name;
    EXPECT_EQ(db->scalar("select Content from UseLog").toString(), "kept");
    EXPECT_EQ(db->scalar("select count(*) from Users").toInt(), 1);
    // The upgrade also fills in starting rows, and this one must be there exactly once.
    EXPECT_EQ(db->scalar("select count(*) from Part_Class where Child_Num='00000001'").toInt(), 1);
}

// The terminal's operators' hashes go to a logged-in terminal operator only, and only theirs.
TEST_P(SessionMethods, TerminalOperatorsHashesGoOnlyToATerminalOperator)
{
    TestServer ts(GetParam());
    // The two operators are opposites: till has U_Ht 0 and U_Qt 1, office has 1 and 0. Different
    // passwords let the last check tell whose hash came back.
    ts.exec(QStringLiteral("insert into Users (id, U_Name, U_Pass, U_Ht, U_Qt) values ('02', 'till', '%1', 0, 1), ('03', 'office', '%2', 1, 0)")
                .arg(srv::PasswordHash::make("t1"), srv::PasswordHash::make("o1")));
    auto con = ts.connect(QStringLiteral("tavrix-POSCZY"));
    TServerMethods1Client p(con.get());
    QString msg;
    tp::OleVariant rows, row;
    EXPECT_NE(p.Get_PosCzy(ts.account(), msg, rows), 0) << "before a log-in";
    EXPECT_FALSE(rows.isPacket());
    // Proves the password first and then registers the login, since czydl is refused without the
    // first step. It sends 50 for office and 51 for the others. A failed ASSERT in here leaves
    // only the lambda, and the test goes on.
    auto logIn = [&](const char* name, const char* pass) {
        ASSERT_EQ(p.Yz_use(ts.account(), name, pass, msg, row), 0) << msg.toStdString();
        ASSERT_EQ(p.czydl(ts.account(), msg, name, "tavrix-POSCZY", QByteArray(name) == "office" ? 50 : 51), 0) << msg.toStdString();
    };
    // a back-office log-in is not the till's
    logIn("office", "o1");
    EXPECT_NE(p.Get_PosCzy(ts.account(), msg, rows), 0);
    EXPECT_EQ(msg, QStringLiteral("您没有权限操作该功能！"));
    // The same connection logs in again, so the answer must follow the present operator and not
    // the one before.
    logIn("till", "t1");
    ASSERT_EQ(p.Get_PosCzy(ts.account(), msg, rows), 0) << msg.toStdString();
    const tp::DataPacket& u = rows.packet();
    QStringList names;
    for (int r = 0; r < u.rowCount(); ++r) {
        names << u.value(r, "U_Name").toString();
        EXPECT_TRUE(srv::PasswordHash::isHash(u.value(r, "U_Pass").toString()));
    }
    // office is left out and the admin is included. The order counts as well, because the next
    // check takes row 1 to be till.
    EXPECT_EQ(names, QStringList({"admin", "till"}));
    EXPECT_TRUE(srv::PasswordHash::verify("t1", u.value(1, "U_Pass").toString()));
}

// Cash and the methods the terminal's tenders book to: in a new account set, and added by the
// upgrade to one that lacks them, beside the shop's own.
TEST_P(SessionMethods, TheTerminalsSettlementMethodsComeWithNewAndUpgradedAccountSets)
{
    TestServer ts(GetParam());
    // Reads the table through a connection opened for this call alone, so it sees the account set
    // as it stands both before and after the restart.
    auto methods = [&] {
        QStringList out;
        auto db = ts.server().context().engine->open(ts.account());
        QSqlQuery q = db->exec("select Settlement from Settlement");
        while (q.next()) out << q.value(0).toString();
        return out;
    };
    QStringList expected{"其它2", "微信", "扫呗", "支付宝", "现金"};
    // The query has no order by, so both lists are sorted here before they are compared.
    expected.sort();
    QStringList fresh = methods();
    fresh.sort();
    EXPECT_EQ(fresh, expected);
    // Leaves only the cash method, adds one of the shop's own and lowers the version by one so
    // that the latest upgrade step runs again. It must add the four missing names without doubling
    // 现金 or dropping 银行, which makes six.
    ts.execDirect("delete from Settlement where Settlement <> '现金'");
    ts.execDirect("insert into Settlement (Settlement) values ('银行')");
    ts.execDirect(QStringLiteral("update Sys_Version set Version = %1").arg(srv::schemaVersion() - 1));
    ts.restart();
    ts.loginAdmin(); // opening the account set upgrades it
    expected << "银行";
    expected.sort();
    QStringList upgraded = methods();
    upgraded.sort();
    EXPECT_EQ(upgraded, expected);
}
