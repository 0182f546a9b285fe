// The generic query's answer as the client receives it: cells brought to their field types however
// the engine stored them, fields typed from the values where the schema does not know a column,
// long answers across the engine's fetch batches, and the frame limit held to the byte.
#include "support/TestServer.h"
#include "app_server/db/Database.h"
#include "app_server/db/Dialect.h"
#include "app_server/db/QueryRunner.h"
#include "app_server/db/ResultColumns.h"
#include "protocol/Exception.h"
#include "protocol/Wire.h"
#include <gtest/gtest.h>

using testkit::TestServer;

namespace {

class QueryAnswers : public ::testing::TestWithParam<std::string> {};
INSTANTIATE_TEST_SUITE_P(Engines, QueryAnswers, ::testing::ValuesIn(testkit::testEngines()));

// Statements the generic statement refuses (WITH ... INSERT), run on the server's own connection.
void direct(TestServer& ts, const QString& sql)
{
    auto db = ts.server().context().accounts->open(ts.account());
    db->exec(sql);
}

QString fieldText(const tp::DataPacket& p, int c)
{
    return p.fields[c].name + u':' + tp::fieldTypeName(p.fields[c].type) + u'(' + QString::number(p.fields[c].size) + u')';
}

} // namespace

// SQLite keeps any value in any column; the packet carries it in the column's type, or null when
// it cannot be read as one.
TEST(QueryAnswersSqlite, CellsStoredInAnotherTypeArriveInTheFieldsType)
{
    TestServer ts("sqlite");
    // cells an older account set may hold: written past the rules that now refuse a money cell of text
    for (const QString& sql : srv::dialectOf(srv::Engine::SQLite).createRules(QStringLiteral("StockChange"), {})) direct(ts, sql);
    direct(ts, "insert into StockChange (Auto_ID, zt, dj, sl, ch) values (1, 2.7, 'abc', 'abc', x'e4b8ad')");
    direct(ts, "insert into StockChange (Auto_ID, zt, dj, sl, ch) values (2, 'x', '', '', 5)");
    direct(ts, "insert into StockChange (Auto_ID, zt, dj, sl, ch) values (3, 7, 12.34567, 3, '860')");
    direct(ts, "insert into StockChange (Auto_ID, zt, dj, sl, ch) values (4, null, x'41', 1.5, 2.5)");
    direct(ts, "insert into StockChange (Auto_ID, zt, dj, sl, ch) values (5, 9007199254740993, 7, x'31', null)");
    const tp::DataPacket p = ts.query("select zt, dj, sl, ch from StockChange order by Auto_ID");
    ASSERT_EQ(p.rowCount(), 5);
    EXPECT_EQ(fieldText(p, 0), "zt:integer(0)");
    EXPECT_EQ(fieldText(p, 1), "dj:currency(0)");
    EXPECT_EQ(fieldText(p, 2), "sl:float(0)");
    EXPECT_EQ(fieldText(p, 3), "ch:string(50)");
    const QVariant null;
    const auto money = [](const char* s) { return QVariant::fromValue(*tp::Currency::parse(QString::fromLatin1(s))); };
    const QVariant want[5][4] = {
        {QVariant(qint64(3)), null, null, QVariant(QStringLiteral("中"))},
        {null, null, null, QVariant(QStringLiteral("5"))},
        {QVariant(qint64(7)), money("12.3457"), QVariant(3.0), QVariant(QStringLiteral("860"))},
        {null, null, QVariant(1.5), QVariant(QStringLiteral("2.5"))},
        {QVariant(qint64(9007199254740993)), money("7"), QVariant(1.0), null},
    };
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(p.cell(r, c), want[r][c]) << "row " << r << " " << p.fields[c].name.toStdString() << ": "
                                                << p.cell(r, c).toString().toStdString();

    direct(ts, "insert into Users (id, U_Name, U_Ht, U_Qt, U_Mobile) values ('9', 'b1', 'true', 'false', 2)");
    const tp::DataPacket b = ts.query("select U_Ht, U_Qt, U_Mobile from Users where U_Name='b1'");
    ASSERT_EQ(b.rowCount(), 1);
    EXPECT_EQ(b.fields[0].type, tp::FieldType::Boolean);
    EXPECT_EQ(b.cell(0, 0), QVariant(true));
    EXPECT_EQ(b.cell(0, 1), QVariant(false));
    EXPECT_EQ(b.cell(0, 2), QVariant(true));
}

// A column the schema does not know takes its type from all its values, the first rows included.
TEST(QueryAnswersSqlite, UnknownColumnsAreTypedByAllTheirValues)
{
    TestServer ts("sqlite");
    const tp::DataPacket p = ts.query(
        "with recursive n(i) as (select 1 union all select i+1 from n where i<3) "
        "select case when i=1 then 1 else 'a' || i end as mixed, case when i=3 then 2.5 else i end as num, "
        "case when i=2 then x'00ff' else null end as raw, case when i=2 then x'4142' else 'c' end as blobtext, "
        "null as none, case when i=3 then '中文𠀀' else 'ab' end as wide from n");
    ASSERT_EQ(p.rowCount(), 3);
    EXPECT_EQ(fieldText(p, 0), "mixed:string(2)");
    EXPECT_EQ(fieldText(p, 1), "num:float(0)");
    EXPECT_EQ(fieldText(p, 2), "raw:blob(0)");
    EXPECT_EQ(p.fields[3].type, tp::FieldType::String);
    EXPECT_EQ(fieldText(p, 4), "none:string(1)");
    EXPECT_EQ(fieldText(p, 5), "wide:string(4)"); // UTF-16 units, as the client counts them
    EXPECT_EQ(p.cell(0, 0), QVariant(QStringLiteral("1")));
    EXPECT_EQ(p.cell(1, 0), QVariant(QStringLiteral("a2")));
    EXPECT_EQ(p.cell(0, 1), QVariant(1.0));
    EXPECT_EQ(p.cell(2, 1), QVariant(2.5));
    EXPECT_EQ(p.cell(1, 2), QVariant(QByteArray("\x00\xff", 2)));
    EXPECT_FALSE(p.cell(0, 2).isValid());
    EXPECT_EQ(p.cell(1, 3), QVariant(QStringLiteral("AB")));
    EXPECT_FALSE(p.cell(0, 4).isValid());
    EXPECT_EQ(p.cell(2, 5), QVariant(QStringLiteral("中文𠀀")));
}

// Longer than the engine's fetch batch: every row once, in order.
TEST_P(QueryAnswers, LongAnswersArriveWhole)
{
    TestServer ts(GetParam());
    const tp::DataPacket p = ts.query("with recursive n(i) as (select 1 union all select i+1 from n where i<45001) "
                                      "select i, 'r' || i as t from n");
    ASSERT_EQ(p.rowCount(), 45001);
    for (int r : {0, 19999, 20000, 20001, 39999, 40000, 45000}) {
        EXPECT_EQ(p.cell(r, 0).toLongLong(), r + 1) << r;
        EXPECT_EQ(p.cell(r, 1).toString(), QStringLiteral("r%1").arg(r + 1)) << r;
    }
}

// An answer refused part-way, while the engine is already sending its next rows, leaves the
// connection free: outside a transaction for the next query, inside one for what it wrote.
TEST_P(QueryAnswers, AnAnswerRefusedBetweenBatchesLeavesTheConnectionFree)
{
    TestServer ts(GetParam());
    auto db = ts.server().context().accounts->open(ts.account());
    using srv::QueryRunner::select;
    const QString many = QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i<65000) "
                                        "select i, 'row number ' || i as t from n");
    srv::ResultColumns::setLimit(qint64(700) * 1024); // past the first batch, short of the last
    struct Restore { ~Restore() { srv::ResultColumns::setLimit(qint64(64) * 1024 * 1024); } } restore;
    for (int round = 0; round < 2; ++round) {
        try {
            select(*db, many);
            ADD_FAILURE() << "an answer over the limit was given";
        } catch (const tp::Exception& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("查询结果超过"))) << e.message().toStdString();
        }
        EXPECT_FALSE(db->inTransaction());
        EXPECT_EQ(select(*db, QStringLiteral("select count(*) from PartBasic where P_ID like ?"), {QStringLiteral("QR%")}).cell(0, 0).toInt(), 0);
    }
    db->begin();
    db->exec(QStringLiteral("insert into PartBasic (P_ID, P_Name) values (?, ?)"), {QStringLiteral("QR1"), QStringLiteral("件")});
    EXPECT_THROW(select(*db, many), tp::Exception);
    EXPECT_EQ(select(*db, QStringLiteral("select count(*) from PartBasic where P_ID like ?"), {QStringLiteral("QR%")}).cell(0, 0).toInt(), 1);
    db->commit();
    EXPECT_EQ(ts.query("select count(*) from PartBasic where P_ID like 'QR%'").cell(0, 0).toInt(), 1);
}

// A long answer over a table's columns, on a server that has not yet asked the engine their
// names: the names are asked on the same connection as the batches.
TEST_P(QueryAnswers, LongAnswersOverATablesColumnsArriveWholeOnAFreshServer)
{
    TestServer ts(GetParam());
    direct(ts, "with recursive n(i) as (select 1 union all select i+1 from n where i<45001) "
               "insert into StockChange (id, zt, ch) select 'LA' || i, i % 20, 'SN' || (100000 + i) from n");
    ts.restart();
    tp::OleVariant v;
    QString msg;
    ASSERT_EQ(ts.proxy().GetSearchData(ts.account(), msg, QStringLiteral("select id, zt, ch from StockChange where id like 'LA%' order by Auto_ID"), v), 0)
        << msg.toStdString();
    const tp::DataPacket p = v.packet();
    ASSERT_EQ(p.rowCount(), 45001);
    for (int r : {0, 19999, 20000, 20001, 39999, 40000, 45000}) {
        EXPECT_EQ(p.cell(r, 0).toString(), QStringLiteral("LA%1").arg(r + 1)) << r;
        EXPECT_EQ(p.cell(r, 2).toString(), QStringLiteral("SN%1").arg(100001 + r)) << r;
    }
}

// The largest answer that fits the frame limit is given; one row more is refused with the
// message, and the connection goes on.
TEST_P(QueryAnswers, TheFrameLimitHoldsToTheByte)
{
    TestServer ts(GetParam());
    ts.settings().frameLimit = 8192;
    ts.restart();
    direct(ts, "with recursive n(i) as (select 1 union all select i+1 from n where i<2000) "
               "insert into StockChange (id, zt, ch) select 'CK' || i, i % 20, '中' || (100000 + i) from n");
    auto& p = ts.proxy();
    auto answer = [&](int rows, tp::DataPacket* packet, QString* msg) {
        tp::OleVariant v;
        const int st = p.GetSearchData(ts.account(), *msg,
                                       QStringLiteral("select zt, ch from StockChange order by Auto_ID limit %1").arg(rows), v);
        if (st == 0) *packet = v.packet();
        return st;
    };
    // the answer's frame, as the server writes it
    auto frameOf = [](const tp::DataPacket& packet) {
        return tp::encodeAnswer(qint32(0), {QString(), tp::OleVariant(packet)}).size();
    };
    int lo = 1, hi = 2000; // lo fits, hi does not
    tp::DataPacket fits;
    QString msg;
    ASSERT_EQ(answer(lo, &fits, &msg), 0) << msg.toStdString();
    ASSERT_NE(answer(hi, &fits, &msg), 0);
    while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        tp::DataPacket got;
        (answer(mid, &got, &msg) == 0 ? lo : hi) = mid;
    }
    ASSERT_EQ(answer(lo, &fits, &msg), 0);
    ASSERT_EQ(fits.rowCount(), lo);
    EXPECT_LE(frameOf(fits), 8192);
    tp::DataPacket oneMore = fits;
    oneMore.appendCells({qint64(1), QStringLiteral("中999999")});
    EXPECT_GT(frameOf(oneMore), 8192) << "a packet that fits was refused at " << lo + 1 << " rows";

    tp::DataPacket none;
    EXPECT_NE(answer(lo + 1, &none, &msg), 0);
    EXPECT_TRUE(msg.contains(QStringLiteral("查询结果超过"))) << msg.toStdString();
    EXPECT_EQ(answer(3, &none, &msg), 0) << msg.toStdString();
    EXPECT_EQ(none.rowCount(), 3);
}

// A query that fails raises its message and leaves the connection as it found it: outside a
// transaction none is left open, inside one the transaction goes on with what it wrote, also
// with changes whose answers are still owed.
TEST_P(QueryAnswers, AQueryLeavesTheConnectionAndTheTransactionAsItFoundThem)
{
    TestServer ts(GetParam());
    auto db = ts.server().context().accounts->open(ts.account());
    using srv::QueryRunner::select;
    const QString byId = QStringLiteral("select P_ID, P_Name from PartBasic where P_ID like ? order by P_ID");
    for (int round = 0; round < 2; ++round) {
        EXPECT_THROW(select(*db, QStringLiteral("select no_such_column from PartBasic")), tp::Exception);
        EXPECT_FALSE(db->inTransaction());
        db->exec(QStringLiteral("insert into PartBasic (P_ID, P_Name) values (?, ?)"), {QStringLiteral("QA%1").arg(round), QStringLiteral("件")});
        EXPECT_EQ(select(*db, byId, {QStringLiteral("QA%")}).rowCount(), round + 1);
    }
    EXPECT_EQ(ts.query("select count(*) from PartBasic where P_ID like 'QA%'").cell(0, 0).toInt(), 2) << "written, not held in a transaction";

    const QString insert = QStringLiteral("insert into PartBasic (P_ID, P_Name) values (?, ?)");
    db->begin();
    db->exec(insert, {QStringLiteral("QB1"), QStringLiteral("件")});
    db->exec(insert, {QStringLiteral("QB2"), QStringLiteral("件")}); // its answer may still be owed
    EXPECT_EQ(select(*db, byId, {QStringLiteral("QB%")}).rowCount(), 2);
    db->exec(insert, {QStringLiteral("QB3"), QStringLiteral("件")});
    EXPECT_EQ(select(*db, byId, {QStringLiteral("Q%")}).rowCount(), 5);
    db->commit();
    EXPECT_EQ(ts.query("select count(*) from PartBasic where P_ID like 'QB%'").cell(0, 0).toInt(), 3);

    db->begin();
    db->exec(insert, {QStringLiteral("QC1"), QStringLiteral("件")});
    EXPECT_THROW(select(*db, QStringLiteral("select no_such_column from PartBasic")), tp::Exception);
    db->rollback();
    EXPECT_EQ(select(*db, byId, {QStringLiteral("QC%")}).rowCount(), 0);
}
