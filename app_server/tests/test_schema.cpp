/*
 * Tests the schema definitions as plain data, then as generated SQL run by a real engine. Each
 * SQLite test gets its own in-memory database; the PostgreSQL test creates a throwaway database on
 * the server that TP_TEST_PG names and drops it afterwards. Definitions go from schemaTables()
 * through createTableSql() to execAll(), then seedSql() adds the first rows, so tables must exist
 * before seeds run. Results are read back from the engine's own catalogue and with ordinary
 * queries. The expected columns and the serial-number check are shared, which holds both engines
 * to the same rules.
 */
#include "app_server/db/Schema.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

using namespace srv;

namespace {

// Every table an account set must hold, by its main spelling.
const char* const kAllTables[] = {
    "Sys_Setup", "Company", "Chain", "WareBasic", "Users", "U_Ware", "PersonnelBasic", "Personnel_Tc",
    "Settlement", "Czy_Login", "PartBasic", "Part_Class", "P_Unit", "Part_Money", "Member_dzl", "cxfa",
    "cxfamx", "Part_Image", "CustomerBasic", "Customer_Type", "ProvideBasic", "Provide_Type", "StockChange",
    "Stock", "TempSheet", "PJ_CK", "PJ_RK", "StockPD", "ghsjb", "KhFk", "GhsFk", "Fy_Sr", "Fy_Sr_jl",
    "Xj_Yh_jl", "Member", "Member_Type", "Member_JF", "hyczyh", "M_Money", "M_Integral", "SMS_SYS", "Wxjl",
    "Wxxmjl", "Wxxm", "Wxd", "UseLog", "SMS_Record", "Part_Money_mx", "chbg", "CB_Change", "Sys_Version",
    "Sys_PostKey", "TempSheet_Retired", "Sys_DjNo"};

// One expected column with the answers of both engines side by side. The key flag and the default
// are compared only in the SQLite test; the PostgreSQL test compares the type alone.
struct ColumnCase {
    const char* table;
    const char* column;
    const char* sqliteType; // declared type in the SQLite DDL, lower case
    const char* pgType;     // information_schema data_type in PostgreSQL
    // This is SQL text, so "''" means a default of the empty string, which is not the same as
    // nullptr, no default at all.
    const char* dflt;       // default as PRAGMA shows it; nullptr = none
    bool key;
};

// A sample of columns, not the whole schema. The spelling must match the definitions exactly,
// because the SQLite test compares column names with case; the PostgreSQL test lowers both names
// first.
const ColumnCase kColumns[] = {
    {"StockChange", "Auto_ID", "integer", "integer", nullptr, true},
    {"StockChange", "ch", "text", "text", "''", false},
    {"StockChange", "dzl", "real", "double precision", "1", false},
    {"StockChange", "T_SL", "real", "double precision", "0", false},
    {"StockChange", "cb", "numeric(19,4)", "numeric", "0", false},
    {"StockChange", "Date_Time", "text", "text", "''", false},
    {"StockChange", "sptj", "smallint", "smallint", "0", false},
    {"StockChange", "w_name_kcdb", "text", "text", "''", false},
    {"StockChange", "Compare_ZW", "text", "text", "''", false},
    {"PJ_CK", "id", "text", "text", nullptr, true},
    {"PJ_CK", "SS", "numeric(19,4)", "numeric", "0", false},
    {"PJ_CK", "SS_je", "numeric(19,4)", "numeric", "0", false},
    {"PJ_CK", "FK_Zfb", "numeric(19,4)", "numeric", "0", false},
    {"PJ_CK", "jf", "integer", "integer", "0", false},
    {"PJ_CK", "TH_ID", "text", "text", "''", false},
    {"PJ_RK", "TH_ID", "text", "text", "''", false},
    {"PJ_RK", "SF", "numeric(19,4)", "numeric", "0", false},
    {"Users", "U_Pass", "text", "text", "''", false},
    {"Users", "U_Ht", "smallint", "smallint", "0", false},
    {"Users", "id", "text", "text", nullptr, true},
    {"Member", "M_Pass", "text", "text", "''", false},
    {"Member", "SrSMS_ZT", "text", "text", nullptr, false},
    {"Member", "M_Money", "numeric(19,4)", "numeric", "0", false},
    {"WareBasic", "id", "integer", "integer", nullptr, true},
    {"WareBasic", "W_Name", "text", "text", "''", false},
    {"Part_Class", "id", "integer", "integer", nullptr, true},
    {"Part_Class", "jf", "numeric(19,4)", "numeric", "0", false},
    {"Company", "C_Image", "blob", "bytea", nullptr, false},
    {"Sys_Setup", "POSws", "integer", "integer", "2", false},
    {"Sys_Setup", "Setup_ygxx", "smallint", "smallint", "0", false},
    {"Sys_Setup", "p_ys", "text", "text", "''", false},
    {"TempSheet", "DD_ID", "text", "text", "''", false},
    {"TempSheet", "dzl", "real", "double precision", "1", false},
    {"M_Money", "id", "text", "text", "''", false},
    {"Settlement", "dqje", "numeric(19,4)", "numeric", "0", false},
    {"Part_Money", "dzl", "real", "double precision", "1", false},
    {"Sys_PostKey", "Client_Key", "text", "text", nullptr, true},
    {"Sys_DjNo", "xh", "integer", "integer", "0", false},
    {"Czy_Login", "AppID", "text", "text", "''", false},
    {"Sys_Version", "Version", "integer", "integer", "0", false},
};

// For literals with Chinese text. Read as Latin-1, each UTF-8 byte would become a character of its
// own, so the two characters of 总店 would turn into six and no comparison would match.
QString q(const char* s) { return QString::fromUtf8(s); }

// Runs each statement; the first failure is reported with its SQL.
::testing::AssertionResult execAll(QSqlDatabase& db, const QStringList& sql)
{
    // Statements run in list order and stop at the first failure. No transaction is opened here,
    // so what ran before the failure stays in effect. An empty list counts as success.
    for (const QString& s : sql) {
        QSqlQuery query(db);
        if (!query.exec(s))
            return ::testing::AssertionFailure() << s.toStdString() << "\n  -> " << query.lastError().text().toStdString();
    }
    return ::testing::AssertionSuccess();
}

// Reads the first column of the first row. A failed statement or an empty result marks the test as
// failed but does not stop it: the caller gets an invalid QVariant, whose toInt() is 0. A row that
// holds NULL is no failure and comes back as a null value.
QVariant scalar(QSqlDatabase& db, const QString& sql)
{
    QSqlQuery query(db);
    if (!query.exec(sql) || !query.next()) {
        ADD_FAILURE() << sql.toStdString() << " -> " << query.lastError().text().toStdString();
        return {};
    }
    return query.value(0);
}

// Reports nothing itself, because many callers expect the engine to refuse the statement. The
// caller decides whether true or false is the right answer.
bool execOk(QSqlDatabase& db, const QString& sql)
{
    QSqlQuery query(db);
    return query.exec(sql);
}

// Tables come in the order of schemaTables(). One table may yield several statements, and they
// stay together in the list.
QStringList allTablesSql(Engine e)
{
    QStringList sql;
    for (const TableDef& t : schemaTables())
        sql << createTableSql(t, e);
    return sql;
}

// A copy of a table without the given columns: an account set made before they existed.
TableDef without(const TableDef& t, const QSet<QString>& drop)
{
    TableDef r = t;
    // Only columns and indexes are changed. The primary key is copied as it is, so a key column
    // must not be dropped. Names in the set are matched with case: "th_id" would not remove TH_ID.
    r.columns.clear();
    for (const ColumnDef& c : t.columns)
        if (!drop.contains(QString::fromLatin1(c.name)))
            r.columns.push_back(c);
    // An index may name a dropped column, and creating it would then fail. The caller makes the
    // indexes later, from the full definition.
    r.indexes.clear();
    return r;
}

// Serial-number rule of StockChange, run the same way against either engine.
void checkInStockIndex(QSqlDatabase& db)
{
    // Document, goods and warehouse are the same in each row, so rows differ only in serial
    // number, zt and T_SL, and a refusal must come from these. The values go into the SQL text
    // unescaped, which suits only fixed literals without quotes.
    auto ins = [&](const char* ch, int zt, double tsl) {
        return execOk(db, QStringLiteral("insert into StockChange (id, zt, P_ID, ch, sl, T_SL, W_Name) "
                                         "values ('RK1', %1, 'G1', '%2', 1, %3, 'W1')")
                              .arg(zt)
                              .arg(QString::fromLatin1(ch))
                              .arg(tsl));
    };
    // Fatal on failure, because the refusals below mean nothing unless SN1 already has an in-stock
    // row.
    ASSERT_TRUE(ins("SN1", 2, 1));                 // received, in stock
    EXPECT_FALSE(ins("SN1", 10, 1)) << "a second in-stock row of SN1 must be refused";
    EXPECT_FALSE(ins("SN1", 8, 1));
    // T_SL alone does not decide: zt 10 and 8 with T_SL 1 were refused above, while zt 4 with the
    // same T_SL is accepted beside the in-stock row.
    EXPECT_TRUE(ins("SN1", 4, 1)) << "a returnable sale row is not in stock";
    EXPECT_TRUE(ins("SN1", 9, 0)) << "a sold-out row is not in stock";
    // Two rows with the same goods, warehouse and empty serial number must both be accepted, or
    // goods counted by quantity could be received only once.
    EXPECT_TRUE(ins("", 2, 5));                    // quantity goods: no serial number
    EXPECT_TRUE(ins("", 2, 7));
    // Gives SN2 an in-stock row of its own. Renaming it to SN1 would make a second in-stock row of
    // SN1, so the rule must hold on update as well as on insert.
    EXPECT_TRUE(ins("SN2", 2, 1));
    // The clients' serial-number change cannot make two in-stock rows either.
    EXPECT_FALSE(execOk(db, QStringLiteral("update StockChange set ch='SN1' where ch='SN2'")));
    // Once SN1 has left the warehouse, it may come in again.
    ASSERT_TRUE(execOk(db, QStringLiteral("update StockChange set T_SL=0 where ch='SN1' and zt=2")));
    EXPECT_TRUE(ins("SN1", 5, 1));
}

// Gives each test a fresh, empty database. Tables are not made in SetUp(), because some tests
// build an older table by hand; the others call createAll() first.
class SqliteSchema : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Qt keeps connections in a registry shared by the whole process, and adding a name that
        // is in use replaces the older connection. The random number keeps names apart.
        m_name = QStringLiteral("schema_%1").arg(QRandomGenerator::global()->generate());
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        // An in-memory database belongs to this one connection and is gone when it closes, so no
        // file has to be cleaned up.
        m_db.setDatabaseName(QStringLiteral(":memory:"));
        // A fatal failure in SetUp() makes GoogleTest skip the test body; TearDown() still runs
        // and removes the connection.
        ASSERT_TRUE(m_db.open()) << m_db.lastError().text().toStdString();
    }
    void TearDown() override
    {
        m_db.close();
        // The member must let go of the connection before removeDatabase(), which warns when a
        // handle still refers to it. Queries are local to the test bodies and are already
        // destroyed by now.
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }
    void createAll()
    {
        ASSERT_TRUE(execAll(m_db, allTablesSql(Engine::SQLite)));
        ASSERT_TRUE(execAll(m_db, seedSql(Engine::SQLite)));
    }

    QString m_name;
    QSqlDatabase m_db;
};

} // namespace

// Needs no database. Names are compared in lower case because both engines ignore case in unquoted
// names: PJ_CK and pj_ck would be one table. Column names must be unique within a table, index
// names across all tables, since neither engine lets two tables of one schema have indexes of the
// same name.
TEST(SchemaCatalogue, IsConsistent)
{
    // Pinned on purpose as a number: whoever raises the schema version must change this line too.
    EXPECT_EQ(schemaVersion(), 16);
    QSet<QString> tableNames, indexNames;
    for (const TableDef& t : schemaTables()) {
        SCOPED_TRACE(t.name);
        EXPECT_FALSE(tableNames.contains(QString::fromLatin1(t.name).toLower())) << "duplicate table";
        tableNames.insert(QString::fromLatin1(t.name).toLower());
        ASSERT_FALSE(t.columns.empty());
        QSet<QString> cols;
        for (const ColumnDef& c : t.columns) {
            EXPECT_FALSE(cols.contains(QString::fromLatin1(c.name).toLower())) << "duplicate column " << c.name;
            cols.insert(QString::fromLatin1(c.name).toLower());
            if (c.type == ColType::Identity) {
                // Fatal, because the next line reads element 0 of the key. SQLite allows
                // AUTOINCREMENT only on a single INTEGER PRIMARY KEY column, so an identity cannot
                // share its key with another column.
                ASSERT_EQ(t.primaryKey.size(), 1u) << c.name;
                EXPECT_STRCASEEQ(t.primaryKey[0], c.name) << "an identity must be the whole key";
            }
        }
        for (const char* k : t.primaryKey)
            EXPECT_NE(findColumn(t, QLatin1String(k)), nullptr) << "key column " << k;
        for (const IndexDef& ix : t.indexes) {
            EXPECT_FALSE(indexNames.contains(QString::fromLatin1(ix.name).toLower())) << "duplicate index " << ix.name;
            indexNames.insert(QString::fromLatin1(ix.name).toLower());
            for (const char* c : ix.columns)
                EXPECT_NE(findColumn(t, QLatin1String(c)), nullptr) << ix.name << " names " << c;
        }
    }
    for (const char* name : kAllTables) {
        // The lookup ignores case, so finding the table is not enough; the string comparison after
        // it also checks the spelling.
        const TableDef* t = findTable(QLatin1String(name));
        ASSERT_NE(t, nullptr) << name;
        EXPECT_STREQ(t->name, name);
    }
    // Tables listed for version 1 must still be found in the present schema, so dropping or
    // renaming one of them fails here.
    for (const char* name : tablesOfVersion1())
        EXPECT_NE(findTable(QLatin1String(name)), nullptr) << name;
}

TEST(SchemaCatalogue, LooksUpNamesWithoutRegardToCase)
{
    const TableDef* ck = findTable(u"pj_ck");
    ASSERT_NE(ck, nullptr);
    EXPECT_STREQ(ck->name, "PJ_CK");
    EXPECT_EQ(findTable(u"no_such_table"), nullptr);
    ASSERT_NE(findColumn(*ck, u"ss"), nullptr);
    EXPECT_STREQ(findColumn(*ck, u"ss")->name, "SS");
    EXPECT_STREQ(findColumn(*ck, u"SS_JE")->name, "SS_je"); // SS and SS_je stay two columns
    EXPECT_EQ(findColumn(*ck, u"T_SS_je"), nullptr);         // a query alias, not a column

    // Cases for findAnyColumn(), which is told no table and so must give one answer for the whole
    // schema. When tables disagree on a name's type, as with id and zt, the answer is nullptr
    // rather than a pick. Type and size of those rows are placeholders that are never compared.
    struct {
        const char16_t* asked;
        const char* spelling; // nullptr: unknown or ambiguous
        tp::FieldType type;
        int size;
    } cases[] = {
        {u"p_id", "P_ID", tp::FieldType::String, 50},
        {u"u_name", "U_Name", tp::FieldType::String, 50}, // Users' spelling, Member's width
        {u"u_ht", "U_Ht", tp::FieldType::Boolean, 0},
        {u"fk_zfb", "FK_Zfb", tp::FieldType::Currency, 0},
        {u"date_time", "Date_Time", tp::FieldType::DateTime, 0},
        {u"t_sl", "T_SL", tp::FieldType::Float, 0},
        {u"c_image", "C_Image", tp::FieldType::Blob, 0},
        {u"content", "Content", tp::FieldType::Memo, 0},
        {u"m_name", "M_Name", tp::FieldType::String, 200},
        {u"ID", nullptr, {}, 0},  // identity in the trees, text in the documents
        {u"zt", nullptr, {}, 0},  // integer, text and flag in different tables
        {u"nosuch", nullptr, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.asked).toStdString());
        const ColumnDef* col = findAnyColumn(QStringView(c.asked));
        if (!c.spelling) {
            EXPECT_EQ(col, nullptr);
            // There is no definition to look into, so the checks that dereference it are skipped.
            continue;
        }
        ASSERT_NE(col, nullptr);
        EXPECT_STREQ(col->name, c.spelling);
        // The packet type is not the SQL type: U_Ht is a smallint in the database but Boolean
        // here, and Date_Time is stored as text but is DateTime here. In these cases only String
        // columns have a size other than 0.
        EXPECT_EQ(packetType(*col), c.type);
        EXPECT_EQ(packetSize(*col), c.size);
    }
}

// Seeds run twice in all, once in createAll() and once here. The counts of 1 below therefore show
// that the second run added no rows.
TEST_F(SqliteSchema, EveryTableCreatesAndSeedsOnce)
{
    createAll();
    ASSERT_TRUE(execAll(m_db, seedSql(Engine::SQLite))) << "seeds must run again without harm";

    for (const char* one : {"Sys_Setup", "Company", "Member_JF", "SMS_SYS", "Sys_Version", "Chain"})
        EXPECT_EQ(scalar(m_db, QStringLiteral("select count(*) from %1").arg(QLatin1String(one))).toInt(), 1) << one;

    QSqlQuery setup(m_db);
    ASSERT_TRUE(setup.exec(QStringLiteral("select * from Sys_Setup")) && setup.next());
    EXPECT_EQ(setup.value("POSws").toInt(), 2);
    EXPECT_EQ(setup.value("SPidws").toInt(), 5);
    EXPECT_EQ(setup.value("xjyh").toString(), q("现金"));
    EXPECT_EQ(setup.value("Fkc").toInt(), 0);
    EXPECT_EQ(setup.value("Setup_Xyed").toInt(), 0);
    EXPECT_EQ(setup.value("p_ys").toString(), QString());
    // A NULL would also read as an empty string and pass the line above; only this check tells ''
    // from NULL.
    EXPECT_FALSE(setup.value("p_ys").isNull());
    // Releases the result that next() left open, as the query object itself lives until the test
    // ends.
    setup.finish();

    EXPECT_EQ(scalar(m_db, QStringLiteral("select Version from Sys_Version")).toInt(), schemaVersion());
    EXPECT_EQ(scalar(m_db, QStringLiteral("select Chain_Name from Chain where Chain_ID='01'")).toString(), q("总店"));
    // cash and the methods the terminal's tenders book to, each once
    QStringList methods;
    QSqlQuery st(m_db);
    // With nothing deleted, rowid follows the order of insertion, so the comparison checks the
    // order of the seeds as well as their names.
    ASSERT_TRUE(st.exec(QStringLiteral("select Settlement from Settlement order by rowid")));
    while (st.next()) methods << st.value(0).toString();
    EXPECT_EQ(methods, QStringList({q("现金"), q("支付宝"), q("微信"), q("扫呗"), q("其它2")}));
    EXPECT_EQ(scalar(m_db, QStringLiteral("select jf_Double_sl from Member_JF")).toInt(), 2);
    EXPECT_EQ(scalar(m_db, QStringLiteral("select count(*) from Users")).toInt(), 0) << "admin is the lead's seed";

    const struct {
        const char* table;
        const char* caption;
    } roots[] = {{"Part_Class", "所有类型"}, {"Customer_Type", "所有客户"}, {"Provide_Type", "所有供货商"}};
    for (const auto& r : roots) {
        SCOPED_TRACE(r.table);
        QSqlQuery root(m_db);
        // The window count puts the total number of rows beside the row itself, so one query
        // checks both the root's values and that it is the only row.
        ASSERT_TRUE(root.exec(QStringLiteral("select id, Father_Num, Child_Num, NoteName, count(*) over () from %1")
                                  .arg(QLatin1String(r.table))) &&
                    root.next());
        EXPECT_EQ(root.value(0).toInt(), 1);
        EXPECT_EQ(root.value(1).toString(), QStringLiteral("0"));
        EXPECT_EQ(root.value(2).toString(), QStringLiteral("00000001"));
        EXPECT_EQ(root.value(3).toString(), q(r.caption));
        EXPECT_EQ(root.value(4).toInt(), 1);
    }
}

// Reads the declared columns first, then inserts rows that leave columns out, since a default in
// the catalogue and the value really stored are two separate things.
TEST_F(SqliteSchema, ColumnsHaveTheirTypesKeysAndDefaults)
{
    createAll();
    for (const ColumnCase& c : kColumns) {
        SCOPED_TRACE(std::string(c.table) + "." + c.column);
        QSqlQuery info(m_db);
        ASSERT_TRUE(info.exec(QStringLiteral("PRAGMA table_info(%1)").arg(QLatin1String(c.table))));
        bool found = false;
        while (info.next()) {
            // The comparison keeps case, so a column created under another spelling counts as
            // missing.
            if (info.value("name").toString() != QLatin1String(c.column))
                continue;
            found = true;
            EXPECT_EQ(info.value("type").toString().toLower().toStdString(), c.sqliteType);
            EXPECT_EQ(info.value("pk").toInt() != 0, c.key);
            if (c.dflt)
                EXPECT_EQ(info.value("dflt_value").toString().toStdString(), c.dflt);
            else
                EXPECT_TRUE(info.value("dflt_value").isNull()) << info.value("dflt_value").toString().toStdString();
        }
        EXPECT_TRUE(found) << "column missing (exact spelling)";
    }

    // Omitted columns take their defaults: '' texts, dzl 1, 0 amounts; SrSMS_ZT stays NULL.
    ASSERT_TRUE(execOk(m_db, QStringLiteral("insert into StockChange (P_ID) values ('G1')")));
    QSqlQuery row(m_db);
    ASSERT_TRUE(row.exec(QStringLiteral("select ch, dzl, cb, T_SL, Compare_ZW from StockChange")) && row.next());
    EXPECT_EQ(row.value(0).toString(), QString());
    EXPECT_FALSE(row.value(0).isNull());
    EXPECT_EQ(row.value(1).toDouble(), 1.0);
    EXPECT_EQ(row.value(2).toDouble(), 0.0);
    // A NULL would convert to 0 or to empty text, so these columns are tested for NULL directly.
    EXPECT_FALSE(row.value(3).isNull());
    EXPECT_FALSE(row.value(4).isNull());
    ASSERT_TRUE(execOk(m_db, QStringLiteral("insert into Member (M_ID) values ('M1')")));
    EXPECT_TRUE(scalar(m_db, QStringLiteral("select SrSMS_ZT from Member")).isNull());
    // A comparison with NULL is never true in SQL, so a count of 1 proves that both columns hold
    // their defaults and not NULL.
    EXPECT_EQ(scalar(m_db, QStringLiteral("select count(*) from Member where M_State=0 and M_Pass=''")).toInt(), 1);

    // Keys refuse duplicates, natural keys of identity tables included.
    EXPECT_TRUE(execOk(m_db, QStringLiteral("insert into WareBasic (W_Name) values ('W1')")));
    // The row would get a new id, so the identity key cannot be what refuses it; W_Name has to be
    // unique in its own right.
    EXPECT_FALSE(execOk(m_db, QStringLiteral("insert into WareBasic (W_Name) values ('W1')")));
    EXPECT_TRUE(execOk(m_db, QStringLiteral("insert into Stock (P_ID, W_Name) values ('G1', 'W1')")));
    EXPECT_FALSE(execOk(m_db, QStringLiteral("insert into Stock (P_ID, W_Name) values ('G1', 'W1')")));
    // Chain '01' is already there from the seeds, so this first insert is itself a duplicate.
    EXPECT_FALSE(execOk(m_db, QStringLiteral("insert into Chain (Chain_ID, Chain_Name) values ('01', 'x')")));
}

TEST_F(SqliteSchema, IdentityStepsByOneAndIsNeverReused)
{
    createAll();
    auto addNode = [&] {
        return execOk(m_db, QStringLiteral("insert into Part_Class (Father_Num, Child_Num, NoteName, Folder, FileType) "
                                           "values ('00000001', 'x', 'n', 0, 0)"));
    };
    ASSERT_TRUE(addNode());
    ASSERT_TRUE(addNode());
    // The seeded root has id 1, so the two new nodes get 2 and 3.
    EXPECT_EQ(scalar(m_db, QStringLiteral("select max(id) from Part_Class")).toInt(), 3);
    // SQLite keeps this table for AUTOINCREMENT columns only. It stores the highest id handed out,
    // which must agree with max(id) as long as the newest row exists.
    EXPECT_EQ(scalar(m_db, QStringLiteral("select seq from sqlite_sequence where name='Part_Class'")).toInt(), 3);
    // A deleted node's code is not given out again.
    ASSERT_TRUE(execOk(m_db, QStringLiteral("delete from Part_Class where id=3")));
    ASSERT_TRUE(addNode());
    EXPECT_EQ(scalar(m_db, QStringLiteral("select max(id) from Part_Class")).toInt(), 4);
    EXPECT_EQ(scalar(m_db, QStringLiteral("select seq from sqlite_sequence where name='Part_Class'")).toInt(), 4);
    // Integer ids compared with quoted literals, as the clients write them.
    ASSERT_TRUE(execOk(m_db, QStringLiteral("insert into cxfa (p_id, zt, xssl) values ('G1', 1, 2)")));
    // SQLite treats 1 and '1' as different values unless the column has integer affinity, which
    // turns the quoted literal into a number before comparing.
    EXPECT_EQ(scalar(m_db, QStringLiteral("select p_id from cxfa where id='1'")).toString(), QStringLiteral("G1"));
}

TEST_F(SqliteSchema, OneInStockRowPerSerialNumber)
{
    createAll();
    checkInStockIndex(m_db);
}

TEST_F(SqliteSchema, AddColumnBringsAnOlderTableUp)
{
    const TableDef* ck = findTable(u"PJ_CK");
    ASSERT_NE(ck, nullptr);
    // Spelled as in the definitions, because without() matches names with case.
    const QSet<QString> missing{QStringLiteral("TH_ID"), QStringLiteral("FK_Zfb"), QStringLiteral("th_zt"),
                                QStringLiteral("Date_Time")};
    ASSERT_TRUE(execAll(m_db, createTableSql(without(*ck, missing), Engine::SQLite)));
    // The row goes in before the columns are added, so the checks below show what an existing row
    // receives, not what a new insert would get.
    ASSERT_TRUE(execOk(m_db, QStringLiteral("insert into PJ_CK (id, YS_je) values ('CK1', 10)")));
    for (const QString& name : missing) {
        const ColumnDef* c = findColumn(*ck, name);
        ASSERT_NE(c, nullptr);
        // A QSet has no fixed order, so the columns may be added in a different order on each run.
        // The definitions must not depend on one another, and the query below asks for them by
        // name.
        ASSERT_TRUE(execAll(m_db, {addColumnSql(*ck, *c, Engine::SQLite)}));
    }
    // The table's indexes can be made once the columns are there, and again without harm.
    ASSERT_TRUE(execAll(m_db, createIndexSql(*ck, Engine::SQLite)));
    ASSERT_TRUE(execAll(m_db, createIndexSql(*ck, Engine::SQLite)));

    QSqlQuery row(m_db);
    ASSERT_TRUE(row.exec(QStringLiteral("select TH_ID, FK_Zfb, th_zt, Date_Time from PJ_CK where id='CK1'")) && row.next());
    EXPECT_EQ(row.value(0).toString(), QString());
    EXPECT_FALSE(row.value(0).isNull());
    EXPECT_EQ(row.value(1).toInt(), 0);
    EXPECT_FALSE(row.value(1).isNull());
    EXPECT_EQ(row.value(2).toInt(), 0);
    EXPECT_FALSE(row.value(3).isNull());
    // Equal counts show that each dropped column came back and none was added twice.
    EXPECT_EQ(scalar(m_db, QStringLiteral("select count(*) from pragma_table_info('PJ_CK')")).toInt(),
              int(ck->columns.size()));

    // An identity cannot be added to an SQLite table afterwards.
    const TableDef* sc = findTable(u"StockChange");
    // The empty string is how addColumnSql() says it has no statement to offer; a caller must test
    // for it before running the result. SQLite's ALTER TABLE cannot add a PRIMARY KEY column.
    EXPECT_TRUE(addColumnSql(*sc, *findColumn(*sc, u"Auto_ID"), Engine::SQLite).isEmpty());
}

// ---- PostgreSQL, when a server is named ------------------------------------------------------------

namespace {

// Turns a string of key=value parts into Qt's connection settings. "host=db port=5433
// sslmode=require" sets host and port and passes sslmode=require on as an option. Values cannot
// contain spaces, as the string is split at them. A part without '=' returns false, with the parts
// before it already applied.
bool configurePg(QSqlDatabase& db, const QString& conninfo, const QString& dbname)
{
    QStringList options;
    for (const QString& part : conninfo.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // Only the first '=' separates key from value, so a value may contain further ones.
        const int eq = part.indexOf(QLatin1Char('='));
        if (eq < 0)
            return false;
        const QString key = part.left(eq), value = part.mid(eq + 1);
        if (key == QLatin1String("host"))
            db.setHostName(value);
        else if (key == QLatin1String("port"))
            db.setPort(value.toInt());
        else if (key == QLatin1String("user"))
            db.setUserName(value);
        else if (key == QLatin1String("password"))
            db.setPassword(value);
        else if (key == QLatin1String("dbname"))
            db.setDatabaseName(value);
        else
            options << part;
    }
    // Comes after the loop so that a name given by the caller wins over a dbname in the string. An
    // empty one leaves the string's choice alone.
    if (!dbname.isEmpty())
        db.setDatabaseName(dbname);
    // Qt expects connection options separated by semicolons, not by the spaces of the input.
    db.setConnectOptions(options.join(QLatin1Char(';')));
    return true;
}

} // namespace

// Two connections are used: one to the database named in the settings, which creates and drops the
// test database, and one to the test database itself. Both are needed because PostgreSQL cannot
// drop the database a session is connected to.
TEST(PostgresSchema, EveryTableCreatesInAFreshDatabase)
{
    const QString conninfo = qEnvironmentVariable("TP_TEST_PG");
    if (conninfo.isEmpty())
        GTEST_SKIP() << "TP_TEST_PG not set";

    // Eight hex digits padded with zeros: 255 gives tp_schema_000000ff. They must stay lower case,
    // because PostgreSQL folds the unquoted name in CREATE DATABASE but takes the name in a
    // connection request literally.
    const QString dbname = QStringLiteral("tp_schema_%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    const QString adminConn = QStringLiteral("pg_admin_") + dbname, testConn = QStringLiteral("pg_test_") + dbname;
    {
        // The braces end the life of the handles and queries before removeDatabase() is called for
        // their connection; the inner block does the same for the test connection.
        QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), adminConn);
        ASSERT_TRUE(configurePg(admin, conninfo, {}));
        ASSERT_TRUE(admin.open()) << admin.lastError().text().toStdString();
        // template0 lets the encoding differ from the server's default. PostgreSQL refuses CREATE
        // DATABASE inside a transaction, and execAll() opens none.
        ASSERT_TRUE(execAll(admin, {QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(dbname)}));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), testConn);
            // The result needs no check: the same string was already accepted for the admin
            // connection.
            configurePg(db, conninfo, dbname);
            // A fatal assertion returns from the function it stands in. Inside this lambda it ends
            // only the checks, so closing the connection and dropping the database below still
            // happen.
            [&] {
                ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
                ASSERT_TRUE(execAll(db, allTablesSql(Engine::PostgreSQL)));
                ASSERT_TRUE(execAll(db, seedSql(Engine::PostgreSQL)));
                ASSERT_TRUE(execAll(db, seedSql(Engine::PostgreSQL)));

                EXPECT_EQ(scalar(db, QStringLiteral("select count(*) from information_schema.tables "
                                                    "where table_schema='public'")).toInt(),
                          int(schemaTables().size()));
                EXPECT_EQ(scalar(db, QStringLiteral("select count(*) from Sys_Setup")).toInt(), 1);
                EXPECT_EQ(scalar(db, QStringLiteral("select xjyh from Sys_Setup")).toString(), q("现金"));
                EXPECT_EQ(scalar(db, QStringLiteral("select NoteName from Provide_Type where id=1")).toString(),
                          q("所有供货商"));

                for (const ColumnCase& c : kColumns) {
                    SCOPED_TRACE(std::string(c.table) + "." + c.column);
                    QSqlQuery info(db);
                    // Table and column names were created unquoted, so the catalogue holds them in
                    // lower case. data_type leaves out precision: a column that SQLite shows as
                    // numeric(19,4) is plain numeric here.
                    ASSERT_TRUE(info.exec(QStringLiteral("select data_type from information_schema.columns "
                                                         "where table_name=lower('%1') and column_name=lower('%2')")
                                              .arg(QLatin1String(c.table), QLatin1String(c.column))));
                    ASSERT_TRUE(info.next()) << "column missing";
                    EXPECT_EQ(info.value(0).toString().toStdString(), c.pgType);
                }

                // Identity steps by one after the seeded root; quoted literals compare with integers.
                ASSERT_TRUE(execOk(db, QStringLiteral("insert into Part_Class (Father_Num, Child_Num, NoteName) "
                                                      "values ('00000001', '00000002', 'n')")));
                EXPECT_EQ(scalar(db, QStringLiteral("select max(id) from Part_Class")).toInt(), 2);
                EXPECT_EQ(scalar(db, QStringLiteral("select NoteName from Part_Class where id='2'")).toString(),
                          QStringLiteral("n"));

                checkInStockIndex(db);

                // Adding a column to a table made without it.
                const TableDef* rk = findTable(u"PJ_RK");
                // The definition is looked up beforehand and the live column removed, which makes
                // an older table. RK1 is inserted while the column is missing, so the final count
                // of 1 shows that adding it filled the existing row with ''.
                ASSERT_TRUE(execAll(db, {QStringLiteral("ALTER TABLE PJ_RK DROP COLUMN TH_ID")}));
                ASSERT_TRUE(execOk(db, QStringLiteral("insert into PJ_RK (id) values ('RK1')")));
                ASSERT_TRUE(execAll(db, {addColumnSql(*rk, *findColumn(*rk, u"TH_ID"), Engine::PostgreSQL)}));
                EXPECT_EQ(scalar(db, QStringLiteral("select count(*) from PJ_RK where TH_ID=''")).toInt(), 1);
            }();
            db.close();
        }
        QSqlDatabase::removeDatabase(testConn);
        // PostgreSQL will not drop a database that still has sessions; FORCE ends them first. This
        // runs on the admin connection, so it must come before that is closed.
        EXPECT_TRUE(execAll(admin, {QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(dbname)}));
        admin.close();
    }
    QSqlDatabase::removeDatabase(adminConn);
}
