// The local file: made at the current schema when missing, owner-only, the helper functions, the
// connection's messages, the upgrade of an older file, and the same result columns as the server.
#include "pos_test_support.h"
#include "protocol/Exception.h"
#include "server_access/MsgService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

using namespace pos;

// Follows the local SQLite file from its creation through refusal and upgrade to the shape of its
// query results. Conn_ClientADO opens the shared workingDb() on a file in a fresh program folder,
// so the tests that use it start from a missing file unless they put one there first. The upgrade
// test works on its own LocalDb in a separate folder and calls upgradeAll directly. The last suite
// sends the same select to the local file and to a test server and compares the columns.
TEST(LocalDb, MissingFileIsMadeAtTheCurrentSchemaForItsOwnerOnly)
{
    postest::ProgramFolder folder;
    QString result;
    ASSERT_TRUE(Conn_ClientADO(result));
    EXPECT_EQ(result, QStringLiteral("连接本地数据库成功！"));
    const QString path = folder.dir.filePath("data/POS_Date.dat");
    EXPECT_EQ(workingDb().path(), path);
    // Masks out the four read and write bits of group and others; all of them must be clear. The
    // owner's own bits are not looked at.
    EXPECT_EQ(QFileInfo(path).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther),
              QFileDevice::Permissions());
    for (const QString& t : LocalSchema::tables()) EXPECT_TRUE(workingDb().hasTable(t)) << t.toStdString();
    EXPECT_TRUE(workingDb().hasColumn("PJ_CK", "Client_Key"));
    EXPECT_TRUE(workingDb().hasColumn("TempSheet", "Temp_DateTime"));
    // In LIKE a bare underscore matches any character, so it is escaped with "!" to mean itself:
    // ix_pj_ck_id counts, a name such as "ixab" would not.
    EXPECT_EQ(workingDb().scalar("select count(*) from sqlite_master where type='index' and name like 'ix!_%' escape '!'").toInt(),
              LocalSchema::indexStatements().size());
    EXPECT_EQ(workingDb().scalar("pragma journal_mode").toString(), "wal");

    // the dialect's helper functions
    EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$").match(workingDb().scalar("select getdate()").toString()).hasMatch());
    // Gives 0 while the table is empty and the last automatic number afterwards, here 2 after two
    // inserts. Both rows carry the id LS1, so id is not unique.
    EXPECT_EQ(workingDb().scalar("select ident_current('StockChange')").toLongLong(), 0);
    workingDb().exec("insert into StockChange (id, P_ID) values ('LS1', 'A')");
    workingDb().exec("insert into StockChange (id, P_ID) values ('LS1', 'B')");
    EXPECT_EQ(workingDb().scalar("select ident_current('StockChange')").toLongLong(), 2);

    // opened again, it keeps its rows
    ASSERT_TRUE(Conn_ClientADO(result));
    EXPECT_EQ(workingDb().scalar("select count(*) from StockChange").toInt(), 2);
}

TEST(LocalDb, AFileThatIsNoDatabaseRefusesTheConnectionWithTheEnginesMessage)
{
    postest::ProgramFolder folder;
    QDir().mkpath(folder.dir.filePath("data"));
    QFile f(folder.dir.filePath("data/POS_Date.dat"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // 4096 bytes of "x" carry no SQLite header, so the engine rejects the file instead of treating
    // it as a new, empty one.
    f.write(QByteArray(4096, 'x'));
    f.close();
    QString result;
    EXPECT_FALSE(Conn_ClientADO(result));
    EXPECT_TRUE(result.startsWith(QStringLiteral("更新数据失败：连接本地数据库失败！"))) << result.toStdString();
    // Being longer than the fixed text means that the engine's own message was appended to it.
    EXPECT_GT(result.size(), QStringLiteral("更新数据失败：连接本地数据库失败！").size());
    EXPECT_FALSE(workingDb().isOpen());
    EXPECT_EQ(QFileInfo(f).size(), 4096); // never overwritten
}

TEST(LocalDb, UpgradeOfAnOlderFileAddsWhatIsMissingAndKeepsWhatIsThere)
{
    postest::ProgramFolder folder;
    QTemporaryDir dir;
    LocalDb db;
    // an older file: no step-51 columns, no Xj_Yh_jl, one table already upgraded
    const QString path = dir.filePath("old.dat");
    QString error;
    // Opening a missing path builds the current schema, so the older state is made by dropping
    // tables and creating them again with fewer columns.
    ASSERT_TRUE(db.open(path, &error)) << error.toStdString();
    for (const char* s : {"drop table StockChange", "drop table PJ_CK", "drop table Sys_Setup", "drop table TempSheet",
                          "create table StockChange (Auto_ID integer primary key autoincrement, id varchar(20), Date_Time datetime)",
                          "create table PJ_CK (id varchar(20), Date_Time datetime, ck_jrrq varchar(50))",
                          "create table Sys_Setup (POSws int, Setup_ygxx bit default 0)",
                          "create table TempSheet (id varchar(20))",
                          "create table pj_rk (id varchar(20), Date_Time datetime)",
                          "insert into StockChange (id, Date_Time) values ('LS1', '2021-03-05 10:00:00')",
                          "insert into PJ_CK (id, Date_Time, ck_jrrq) values ('LS1', '2021-03-05 10:00:00', 'kept')",
                          "insert into Sys_Setup (POSws, Setup_ygxx) values (2, 1)"})
        db.exec(QString::fromLatin1(s));

    upgradeAll(db);
    // The added jrrq takes its value from the row's Date_Time. In PJ_CK the column ck_jrrq was
    // already there, so "kept" must not be overwritten with the date.
    EXPECT_EQ(db.scalar("select jrrq from StockChange").toString(), "2021-03-05 10:00:00"); // filled after its add
    EXPECT_EQ(db.scalar("select ck_jrrq from PJ_CK").toString(), "kept");                     // existed: no fill
    EXPECT_EQ(db.scalar("select Setup_ygxx from Sys_Setup").toInt(), 1);
    for (const char* c : {"FK_Zfb", "FK_Wx", "FK_Qt1", "FK_Qt2", "ZfbWx_ID", "Client_Key"}) EXPECT_TRUE(db.hasColumn("PJ_CK", c)) << c;
    EXPECT_EQ(db.scalar("select FK_Zfb from PJ_CK").toInt(), 0);
    EXPECT_TRUE(db.hasColumn("StockChange", "sptj"));
    EXPECT_TRUE(db.hasColumn("StockChange", "w_name_kcdb"));
    EXPECT_TRUE(db.hasColumn("TempSheet", "Temp_DateTime"));
    EXPECT_TRUE(db.hasColumn("pj_rk", "rk_jrrq"));
    // A step whose table is missing fails without stopping the others, and it does not create the
    // table.
    EXPECT_FALSE(db.hasTable("Xj_Yh_jl")); // its statements failed alone
    EXPECT_EQ(db.scalar("select NoteName from Provide_Type").toString(), QStringLiteral("所有供货商"));

    // reopened, the tables made again get their lookup indexes back
    db.close();
    // SQLite drops a table's indexes along with the table. Opening the file is what creates them
    // again, hence the close and reopen before they are counted.
    ASSERT_TRUE(db.open(path, &error)) << error.toStdString();
    for (const char* ix : {"ix_stockchange_id", "ix_pj_ck_id", "ix_tempsheet_id"})
        EXPECT_EQ(db.scalar("select count(*) from sqlite_master where type='index' and name=?", {QString::fromLatin1(ix)}).toInt(), 1) << ix;

    // a second run changes no data
    db.exec("update StockChange set jrrq='other'");
    // "other" differs from Date_Time, so a second fill would show. The default row in Provide_Type
    // must not be added twice either.
    upgradeAll(db);
    EXPECT_EQ(db.scalar("select jrrq from StockChange").toString(), "other");
    EXPECT_EQ(db.scalar("select count(*) from Provide_Type").toInt(), 1);
}

TEST(LocalDb, ResultFieldsAreTypedFromTheDeclaredColumns)
{
    postest::ProgramFolder folder;
    postest::openLocal();
    workingDb().exec("insert into PartBasic (P_ID, P_Name, P_RetailPrice, P_StopUse, Kc_SP) values (?, ?, ?, ?, ?)",
                     {"A1", QStringLiteral("手机"), QVariant::fromValue(tp::Currency::fromDouble(1999.5)), true, 1});
    // The first four columns take their type from the table's declaration. An expression has none,
    // so P_RetailPrice*2 comes back as Float although its source is Currency, and the literal 'x'
    // as String.
    const tp::DataPacket p = workingDb().select("select P_ID, P_RetailPrice, P_StopUse, Kc_SP, P_RetailPrice*2 as dbl, 'x' as t from PartBasic");
    ASSERT_EQ(p.rowCount(), 1);
    EXPECT_EQ(p.fields[0], (tp::FieldDef{"P_ID", tp::FieldType::String, 50}));
    EXPECT_EQ(p.fields[1].type, tp::FieldType::Currency);
    EXPECT_EQ(p.cell(0, 1).value<tp::Currency>(), tp::Currency::fromDouble(1999.5));
    EXPECT_EQ(p.fields[2].type, tp::FieldType::Boolean);
    EXPECT_EQ(p.cell(0, 2).toBool(), true);
    EXPECT_EQ(p.fields[3].type, tp::FieldType::Integer);
    EXPECT_EQ(p.fields[4].type, tp::FieldType::Float);
    EXPECT_EQ(p.fields[5].type, tp::FieldType::String);
    EXPECT_THROW(workingDb().select("select nothing from nowhere"), tp::Exception);
}

// Every table the terminal keeps answers "select *" with the server's columns and types, so the
// same SQL text gives the same result columns on either side.
class LocalAgainstServer : public ::testing::TestWithParam<std::string> {};

TEST_P(LocalAgainstServer, EveryLocalTableHasTheServersColumnsAndTypes)
{
    postest::ProgramFolder folder;
    testkit::TestServer ts(GetParam());
    postest::openLocal();
    for (const QString& t : LocalSchema::tables()) {
        // The condition is never true, so no rows travel and only the column descriptions are
        // compared.
        const QString sql = QStringLiteral("select * from %1 where 1=0").arg(t);
        const tp::DataPacket server = ts.query(sql);
        const tp::DataPacket local = workingDb().select(sql);
        // Walks the local columns only, so the server may have more of them without failing the
        // test.
        for (const tp::FieldDef& f : local.fields) {
            if (t.compare("PJ_CK", Qt::CaseInsensitive) == 0 && f.name == "Client_Key") continue; // the terminal's own
            const int i = server.indexOf(f.name);
            // Has to be an ASSERT: a missing column gives a negative index, and the next lines use
            // it to reach into server.fields.
            ASSERT_GE(i, 0) << t.toStdString() << "." << f.name.toStdString();
            EXPECT_EQ(server.fields[i].type, f.type) << t.toStdString() << "." << f.name.toStdString();
            EXPECT_EQ(server.fields[i].name, f.name) << t.toStdString();
        }
    }
}

// Repeats the comparison for each engine, since each one reports its column types in its own way.
INSTANTIATE_TEST_SUITE_P(Engines, LocalAgainstServer, ::testing::ValuesIn(testkit::testEngines()));
