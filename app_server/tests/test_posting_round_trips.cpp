// The sale and the till's sale send their reads with the posting key's check and their changes
// together: a resent key keeps nothing of what went ahead, a unit lost between the reads and the
// changes is still refused before the commit, and on a database server a sale waits three times.
#include "test_postings_fixture.h"
#include "app_server/db/Statements.h"

using namespace pt;

namespace {

class PostingsAhead : public ::testing::TestWithParam<std::string> {};
INSTANTIATE_TEST_SUITE_P(Engines, PostingsAhead, ::testing::ValuesIn(testkit::testEngines()));

const QString A = QStringLiteral("仓库A");

// Units S1..S8 of P001 and 20 cases of P002 in 仓库A, member M001.
class Counter : public Shop {
public:
    explicit Counter(const std::string& engine) : Shop(engine)
    {
        QList<QVariantMap> lines;
        for (int i = 1; i <= 8; ++i) lines << line("P001", QStringLiteral("S%1").arg(i), 1000, 1);
        lines << line("P002", "", 20, 20);
        EXPECT_EQ(post("Save_cgjh", lines, head("G001", A)).status, 0);
        ts.exec(QStringLiteral("insert into Member (M_ID, M_Name, M_Type, M_Integral, M_Money, M_Consume, M_State, zdsj, BirState, "
                               "M_Birthday) values ('M001', '王五', '', 0, 500, 0, 0, 0, 0, '')"));
    }

    // A wholesale sale of units and cases (or the till's sale of them to M001), under `key`.
    Answer sell(bool till, const QStringList& units, const QString& key, const QVariantMap& more = {})
    {
        if (till) {
            QList<QVariantMap> lines;
            for (const QString& ch : units) lines << tillLine("P001", ch, 1999, 1);
            lines << tillLine("P002", "", 39, 2);
            QVariantMap h = tillHead("M001", {.xj = 1999.0 * units.size() + 78}, {{"Client_Key", key}});
            for (auto it = more.cbegin(); it != more.cend(); ++it) h[it.key()] = it.value();
            Answer a;
            a.status = p().Save_HyXs(acc(), a.msg, a.djid, ole(packet(lines, tillLine("P002", "", 1, 1))), ole(packet({h})));
            return a;
        }
        QList<QVariantMap> lines;
        for (const QString& ch : units) lines << line("P001", ch, 1500, 1);
        lines << line("P002", "", 50, 2);
        QVariantMap extra{{"Client_Key", key}};
        for (auto it = more.cbegin(); it != more.cend(); ++it) extra[it.key()] = it.value();
        return post("Save_PfXs", lines, head("K001", A, amountOf(lines), amountOf(lines), extra));
    }
};

// The sequence of a document number (its last four digits).
int sequenceOf(const QString& djid) { return djid.right(4).toInt(); }

} // namespace

TEST_P(PostingsAhead, AResentKeyAnswersTheFirstNumberAndKeepsNothingSentAhead)
{
    for (const bool till : {false, true}) {
        SCOPED_TRACE(till ? "till's sale" : "wholesale sale");
        Counter c(GetParam());
        const Answer first = c.sell(till, {QStringLiteral("S1")}, QStringLiteral("KEY-1"));
        ASSERT_EQ(first.status, 0) << first.msg.toStdString();
        const QString before = c.fingerprint();
        const double counter = c.scalar("select max(xh) from Sys_DjNo");

        // sent again, with its unit gone meanwhile: the number it was posted under, no refusal
        const Answer again = c.sell(till, {QStringLiteral("S1")}, QStringLiteral("KEY-1"));
        EXPECT_EQ(again.status, 0) << again.msg.toStdString();
        EXPECT_EQ(again.djid, first.djid);
        EXPECT_EQ(again.msg, QString());
        EXPECT_EQ(c.fingerprint(), before);
        EXPECT_EQ(c.scalar("select max(xh) from Sys_DjNo"), counter) << "the number taken ahead is given back";

        // the next sale takes the next number
        const Answer next = c.sell(till, {QStringLiteral("S2")}, QStringLiteral("KEY-2"));
        ASSERT_EQ(next.status, 0) << next.msg.toStdString();
        EXPECT_EQ(sequenceOf(next.djid), sequenceOf(first.djid) + 1) << next.djid.toStdString();
    }
}

TEST_P(PostingsAhead, AUnitGoneBetweenTheReadsAndTheChangesIsRefusedBeforeTheCommit)
{
    Counter c(GetParam());
    // S2 leaves stock inside the posting itself, after the sale has read it in stock: when the
    // document it replaces is retired
    if (GetParam() == "sqlite") {
        c.ts.execDirect(QStringLiteral("create trigger tr_take_s2 after insert on TempSheet_Retired begin "
                                       "update StockChange set T_SL = 0 where ch = 'S2' and T_SL > 0; end"));
    } else {
        c.ts.execDirect(QStringLiteral("create function take_s2() returns trigger language plpgsql as $$ begin "
                                       "update StockChange set T_SL = 0 where ch = 'S2' and T_SL > 0; return null; end $$"));
        c.ts.execDirect(QStringLiteral("create trigger tr_take_s2 after insert on TempSheet_Retired for each row execute function take_s2()"));
    }
    const Answer temp = c.post("Save_Temp_Dj", {line("P001", "S2", 1500, 1)}, head("K001", A, 0, 0, {{"zt", 4}}));
    ASSERT_EQ(temp.status, 0) << temp.msg.toStdString();
    const QString held = c.temps("4").firstKey();
    ASSERT_FALSE(held.isEmpty());
    const QString before = c.fingerprint();

    const Answer a = c.sell(false, {QStringLiteral("S1"), QStringLiteral("S2")}, QStringLiteral("KEY-3"), {{"old_id", held}});
    EXPECT_EQ(a.status, 1);
    EXPECT_EQ(a.msg, "串号[S2]不在仓库[仓库A]的库存中！");
    EXPECT_EQ(c.fingerprint(), before) << "nothing of the sale is kept";
    EXPECT_EQ(c.temps("4").value(held), 0) << "the temporary document stays open";
    EXPECT_EQ(c.inStock("S1"), QStringList{A});
    EXPECT_EQ(c.inStock("S2"), QStringList{A});
    EXPECT_EQ(c.scalar("select count(*) from Sys_PostKey where Client_Key = 'KEY-3'"), 0);
}

TEST_P(PostingsAhead, ASaleWaitsForTheServerThreeTimes)
{
    if (GetParam() != "postgresql") GTEST_SKIP() << "an engine in the process has no round trips";
    Counter c(GetParam());
    for (const bool till : {false, true}) {
        SCOPED_TRACE(till ? "till's sale" : "wholesale sale");
        // the first of its shape prepares its statements
        const QStringList first = till ? QStringList{"S1", "S2"} : QStringList{"S3", "S4"};
        const QStringList second = till ? QStringList{"S5", "S6"} : QStringList{"S7", "S8"};
        ASSERT_EQ(c.sell(till, first, QStringLiteral("KEY-%1").arg(first[0])).status, 0);
        const qint64 from = srv::pgRoundTrips();
        const Answer a = c.sell(till, second, QStringLiteral("KEY-%1").arg(second[0]));
        const qint64 trips = srv::pgRoundTrips() - from;
        ASSERT_EQ(a.status, 0) << a.msg.toStdString();
        // the key and every read; every change with the answers checked before the commit; the commit
        EXPECT_EQ(trips, 3);
    }
}
