// On PostgreSQL a posting that meets another transaction in a deadlock or a serialization failure
// is undone whole by the engine, and runs once more before it is refused; other failures are not
// run again. The failure is forced by a trigger on the sales heads that raises it on the first tries.
#include "test_postings_fixture.h"
#include <gtest/gtest.h>

using pt::head;
using pt::line;

namespace {

const QString A = QStringLiteral("仓库A");

struct Case {
    const char* state;
    int failingTries; // -1: every try
    bool posted;
    int tries;
};

TEST(PostingConflicts, ADeadlockOrSerializationFailureIsRunOnceMoreOthersAreNot)
{
    if (qEnvironmentVariableIsEmpty("TP_TEST_PG")) GTEST_SKIP() << "PostgreSQL only: TP_TEST_PG is not set";
    pt::Shop s("postgresql");
    ASSERT_EQ(s.post("Save_cgjh", {line("P002", QString(), 20, 100)}, head("G001", A)).status, 0);
    s.ts.execDirect(QStringLiteral("create sequence tst_tries"));
    s.ts.execDirect(QStringLiteral("create table tst_fail (state text, tries integer)"));
    s.ts.execDirect(QStringLiteral(
        "create function tst_fail_fn() returns trigger language plpgsql as $$ declare n bigint := nextval('tst_tries'); f record; "
        "begin select * into f from tst_fail; if f.tries < 0 or n <= f.tries then "
        "raise exception using message = 'forced', errcode = f.state; end if; return null; end $$"));
    s.ts.execDirect(QStringLiteral("create trigger tst_fail_tr after insert on PJ_CK for each statement execute function tst_fail_fn()"));

    const Case cases[] = {
        {"40P01", 1, true, 2},  // deadlock, once
        {"40001", 1, true, 2},  // serialization failure, once
        {"40P01", -1, false, 2}, // every time: refused after the second try
        {"23505", 1, false, 1},  // not a conflict of transactions: refused at once
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.state) + " failing " + std::to_string(c.failingTries));
        s.ts.execDirect(QStringLiteral("alter sequence tst_tries restart"));
        s.ts.execDirect(QStringLiteral("delete from tst_fail"));
        s.ts.execDirect(QStringLiteral("insert into tst_fail values ('%1', %2)").arg(QLatin1String(c.state)).arg(c.failingTries));
        const int salesBefore = int(pt::num(s.ts.queryDirect(QStringLiteral("select count(*) from PJ_CK")).cell(0, 0)));
        const double stockBefore = pt::num(s.ts.queryDirect(QStringLiteral("select Part_SL from Stock where P_ID = 'P002'")).cell(0, 0));
        const pt::Answer a = s.post("Save_PfXs", {line("P002", QString(), 50, 1)}, head("K001", A, 50, 30));
        EXPECT_EQ(a.status == 0, c.posted) << a.msg.toStdString();
        EXPECT_EQ(int(pt::num(s.ts.queryDirect(QStringLiteral("select last_value from tst_tries")).cell(0, 0))), c.tries);
        EXPECT_EQ(int(pt::num(s.ts.queryDirect(QStringLiteral("select count(*) from PJ_CK")).cell(0, 0))), salesBefore + (c.posted ? 1 : 0));
        EXPECT_DOUBLE_EQ(pt::num(s.ts.queryDirect(QStringLiteral("select Part_SL from Stock where P_ID = 'P002'")).cell(0, 0)),
                         stockBefore - (c.posted ? 1 : 0));
        if (c.posted) EXPECT_FALSE(a.djid.isEmpty());
    }
    EXPECT_TRUE(s.ts.cacheDifferences().isEmpty()) << s.ts.cacheDifferences().join(u'\n').toStdString();
    EXPECT_TRUE(s.ts.summaryDifferences().isEmpty()) << s.ts.summaryDifferences().join(u'\n').toStdString();
}

} // namespace
