// Statements kept prepared per connection read and write as the driver's own, and stay right after
// an error, a rollback, a change of the schema and a second run of one text while the first is read.
#include "support/TestServer.h"
#include "app_server/db/Database.h"
#include <QSqlError>
#include <QSqlRecord>
#include <functional>
#include <gtest/gtest.h>

using testkit::TestServer;

namespace {

struct Open {
    explicit Open(const std::string& engine) : ts(engine), db(ts.server().context().engine->open(ts.account()))
    {
        db->exec(QStringLiteral("create table T_Prep (k integer, t varchar(20), r double precision, m numeric(18,4))"));
    }
    TestServer ts;
    std::unique_ptr<srv::Database> db;
};

int count(srv::Database& db, int k) { return db.scalar(QStringLiteral("select count(*) from T_Prep where k = ?"), {k}).toInt(); }

// The message f raises, '' when it raises none.
QString errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const tp::Exception& e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

} // namespace

TEST(Statements, ValuesReadAsTheDriverReadsThem)
{
    for (const std::string& engine : testkit::testEngines()) {
        SCOPED_TRACE(engine);
        Open o(engine);
        srv::Database& db = *o.db;
        const QString insert = QStringLiteral("insert into T_Prep (k, t, r, m) values (?, ?, ?, ?)");
        db.exec(insert, {1, QStringLiteral("一"), 2.5, srv::bindMoney(*tp::Currency::parse(QStringLiteral("10.1234")))});
        db.exec(insert, {2, QString(), QVariant(), QVariant()});
        // a text read back as NULL (a typed null, as the drivers give it) binds as '' too
        db.exec(insert, {3, QVariant(QMetaType::fromType<QString>()), QVariant(), QVariant()});

        QSqlQuery q = db.exec(QStringLiteral("select k, t, r, m from T_Prep where k >= ? order by k"), {1});
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), 1);
        EXPECT_EQ(q.value(1).toString(), QStringLiteral("一"));
        EXPECT_DOUBLE_EQ(q.value(2).toDouble(), 2.5);
        EXPECT_EQ(srv::moneyOf(q.value(3)).toString4(), QStringLiteral("10.1234"));
        EXPECT_EQ(q.value(QStringLiteral("t")).toString(), QStringLiteral("一")) << "columns found by name";
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(1).toString(), QString()) << "a null text binds as ''";
        EXPECT_FALSE(q.value(1).isNull());
        EXPECT_TRUE(q.value(2).isValid()) << "a NULL cell is a null value, not a missing one";
        EXPECT_TRUE(q.value(2).isNull());
        ASSERT_TRUE(q.next());
        EXPECT_FALSE(q.value(1).isNull()) << "a typed null text binds as ''";
        EXPECT_EQ(q.value(1).toString(), QString());
        EXPECT_FALSE(q.next());

        EXPECT_FALSE(db.scalar(QStringLiteral("select k from T_Prep where k = ?"), {99}).isValid()) << "no row";
        EXPECT_EQ(db.exec(QStringLiteral("update T_Prep set r = ? where k <= ?"), {1.0, 2}).numRowsAffected(), 2);
        EXPECT_EQ(db.exec(QStringLiteral("delete from T_Prep where k = ?"), {99}).numRowsAffected(), 0);
    }
}

TEST(Statements, StayRightAfterErrorsRollbacksAndSchemaChanges)
{
    for (const std::string& engine : testkit::testEngines()) {
        SCOPED_TRACE(engine);
        Open o(engine);
        srv::Database& db = *o.db;
        db.exec(QStringLiteral("create unique index ix_T_Prep_k on T_Prep (k)"));
        const QString insert = QStringLiteral("insert into T_Prep (k, t) values (?, ?)");
        db.exec(insert, {1, QStringLiteral("a")});
        const qint64 preparedBefore = db.statements() ? db.statements()->prepared() : 0;

        // a failing run leaves the statement fit for the next
        EXPECT_THROW(db.exec(insert, {1, QStringLiteral("again")}), tp::Exception);
        db.exec(insert, {2, QStringLiteral("b")});
        EXPECT_EQ(count(db, 2), 1);
        EXPECT_THROW(db.exec(QStringLiteral("select no_such_column from T_Prep where k = ?"), {1}), tp::Exception);
        EXPECT_THROW(db.exec(insert, {1}), tp::Exception) << "too few values";

        // what a rolled-back transaction wrote is gone for the kept statements too
        db.begin();
        db.exec(insert, {3, QStringLiteral("c")});
        EXPECT_EQ(count(db, 3), 1);
        db.rollback();
        EXPECT_EQ(count(db, 3), 0);
        if (db.statements()) EXPECT_EQ(db.statements()->prepared(), preparedBefore + 1) << "only the count was new";

        // a column added after the statement was prepared is read
        const QString all = QStringLiteral("select * from T_Prep where k = ?");
        EXPECT_EQ(db.exec(all, {1}).record().count(), 4);
        db.exec(QStringLiteral("alter table T_Prep add column extra integer"));
        db.exec(QStringLiteral("update T_Prep set extra = 7 where k = 1"));
        QSqlQuery q = db.exec(all, {1});
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.record().count(), 5);
        EXPECT_EQ(q.value(QStringLiteral("extra")).toInt(), 7);
    }
}

TEST(Statements, OneTextRunAgainWhileItsRowsAreRead)
{
    for (const std::string& engine : testkit::testEngines()) {
        SCOPED_TRACE(engine);
        Open o(engine);
        srv::Database& db = *o.db;
        for (int k = 1; k <= 3; ++k) db.exec(QStringLiteral("insert into T_Prep (k, t) values (?, ?)"), {k, QString::number(k * 10)});
        const QString sel = QStringLiteral("select k, t from T_Prep where k >= ? order by k");
        QSqlQuery outer = db.exec(sel, {1});
        QStringList seen;
        while (outer.next()) {
            QSqlQuery inner = db.exec(sel, {outer.value(0).toInt() + 1});
            QStringList rest;
            while (inner.next()) rest << inner.value(1).toString();
            seen << outer.value(1).toString() + u':' + rest.join(u',');
        }
        EXPECT_EQ(seen, (QStringList{QStringLiteral("10:20,30"), QStringLiteral("20:30"), QStringLiteral("30:")}));
    }
}

TEST(Statements, AKeptStatementHoldsNoOldSnapshot)
{
    for (const std::string& engine : testkit::testEngines()) {
        SCOPED_TRACE(engine);
        Open o(engine);
        auto other = o.ts.server().context().engine->open(o.ts.account());
        srv::Database& db = *o.db;
        db.exec(QStringLiteral("insert into T_Prep (k) values (?)"), {1});
        EXPECT_EQ(count(db, 1), 1);
        {
            // a query left unread to the end goes with its QSqlQuery
            QSqlQuery q = db.exec(QStringLiteral("select k from T_Prep where k >= ?"), {0});
            ASSERT_TRUE(q.next());
        }
        other->begin();
        other->exec(QStringLiteral("insert into T_Prep (k) values (?)"), {1});
        other->commit();
        EXPECT_EQ(count(db, 1), 2) << "the other connection's commit is seen";
        EXPECT_EQ(db.exec(QStringLiteral("select k from T_Prep where k >= ?"), {0}).next(), true);
    }
}

// Texts of every width of UTF-8 (and a character beyond the first plane) come back as bound, also
// when one statement binds many of them.
TEST(Statements, TextsComeBackAsBound)
{
    for (const std::string& engine : testkit::testEngines()) {
        SCOPED_TRACE(engine);
        Open o(engine);
        srv::Database& db = *o.db;
        const QChar edges[] = {QChar(0x7f), QChar(0x80), QChar(0x7ff), QChar(0x800), QChar(0xffff)}; // where the widths change
        const QString widths(edges, qsizetype(std::size(edges)));
        const QString texts[] = {QStringLiteral("plain ascii"), QStringLiteral("é ü ß"), QStringLiteral("仓库1 商品销售"),
                                 QStringLiteral("😀 a 一"), widths, QString(u'x').repeated(20)};
        QVariantList binds;
        QStringList rows;
        int k = 0;
        for (const QString& t : texts) {
            binds << ++k << t;
            rows << QStringLiteral("(?, ?)");
        }
        db.exec(QStringLiteral("insert into T_Prep (k, t) values %1").arg(rows.join(u',')), binds);
        k = 0;
        for (const QString& t : texts)
            EXPECT_EQ(db.scalar(QStringLiteral("select t from T_Prep where k = ?"), {++k}).toString(), t) << k;
        EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from T_Prep where t = ?"), {texts[2]}).toInt(), 1) << "compared as stored";
    }
}

// A value means what it meant written into the text: money and decimals exact, integers of any
// size, texts typed by where they stand, NULL where no other value gives the type.
TEST(Statements, ValuesKeepTheirMeaningWhateverTheirType)
{
    for (const std::string& engine : testkit::testEngines()) {
        SCOPED_TRACE(engine);
        Open o(engine);
        srv::Database& db = *o.db;
        const auto money = [](const char* s) { return srv::bindMoney(*tp::Currency::parse(QString::fromLatin1(s))); };
        const QString exactTimes3 = QStringLiteral("select case when ? * 3 = 0.3 then 1 else 0 end");
        if (engine == "postgresql") { // SQLite keeps money as REAL
            EXPECT_EQ(db.scalar(exactTimes3, {money("0.1")}).toInt(), 1) << "money is exact";
            EXPECT_EQ(db.scalar(exactTimes3, {0.1}).toInt(), 1) << "a decimal is exact, as its literal";
        }

        const QString insert = QStringLiteral("insert into T_Prep (k, t, m) values (?, ?, ?)");
        db.exec(insert, {1, QStringLiteral("a"), money("-0.0001")});
        db.exec(insert, {QStringLiteral("2"), 7, money("123456789.1234")}); // a text for the integer, a number for the text
        db.exec(insert, {qlonglong(3), QVariant(), QVariant()});
        EXPECT_EQ(srv::moneyOf(db.scalar(QStringLiteral("select sum(m) from T_Prep where k <= ?"), {2})).toString4(),
                  QStringLiteral("123456789.1233"));
        EXPECT_EQ(db.scalar(QStringLiteral("select t from T_Prep where k = ?"), {QStringLiteral("2")}).toString(), QStringLiteral("7"));

        // one text, values of other types: each run means the same
        const QString byKey = QStringLiteral("select count(*) from T_Prep where k = ?");
        const struct { QVariant key; int found; } keys[] = {
            {1, 1}, {QStringLiteral("1"), 1}, {qlonglong(3), 1}, {qlonglong(5000000000LL), 0}, {2.0, 1}, {QVariant(), 0},
        };
        for (const auto& c : keys) EXPECT_EQ(db.scalar(byKey, {c.key}).toInt(), c.found) << c.key.toString().toStdString();

        // a list of values with no table to type them
        QSqlQuery v = db.exec(QStringLiteral("with v(a, b) as (values (?, ?), (?, ?)) select sum(a), max(b), count(b) from v"),
                              {1, QStringLiteral("x"), qlonglong(2), QVariant()});
        ASSERT_TRUE(v.next());
        EXPECT_EQ(v.value(0).toInt(), 3);
        EXPECT_EQ(v.value(1).toString(), QStringLiteral("x"));
        EXPECT_EQ(v.value(2).toInt(), 1);
        EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from T_Prep where ? is null or t = ?"), {QVariant(), QStringLiteral("a")}).toInt(), 3);
        EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from T_Prep where ? is null or t = ?"), {QStringLiteral("b"), QStringLiteral("a")}).toInt(), 1);
    }
}

// PostgreSQL keeps what it prepared until told otherwise: a change of the schema made beside the
// server's own code, or statements dropped by the session, must not leave a statement failing.
TEST(Statements, PreparedAgainWhenTheServerDroppedOrOutdatedThem)
{
    for (const std::string& engine : testkit::testEngines()) {
        if (engine != "postgresql") continue;
        Open o(engine);
        srv::Database& db = *o.db;
        auto other = o.ts.server().context().engine->open(o.ts.account());
        db.exec(QStringLiteral("insert into T_Prep (k) values (?)"), {1});
        const QString all = QStringLiteral("select * from T_Prep where k = ?");
        const auto columns = [&] {
            QSqlQuery q = db.exec(all, {1});
            EXPECT_TRUE(q.next());
            return q.record().count();
        };
        EXPECT_EQ(columns(), 4);
        const auto direct = [](srv::Database& d, const char* sql) {
            QSqlQuery q(d.qdb());
            ASSERT_TRUE(q.exec(QString::fromLatin1(sql))) << q.lastError().text().toStdString();
        };

        // another connection of this server changes a table, inside a transaction of this one too
        other->exec(QStringLiteral("alter table T_Prep add column c5 integer"));
        EXPECT_EQ(columns(), 5);
        db.begin();
        other->exec(QStringLiteral("alter table T_Prep add column c6 integer"));
        EXPECT_EQ(columns(), 6);
        db.commit();

        // changed where the server does not see it, outside a transaction: prepared and run again
        direct(*other, "alter table T_Prep add column c7 integer");
        EXPECT_EQ(columns(), 7);
        // the session's statements dropped behind the cache's back, and through it
        direct(db, "deallocate all");
        EXPECT_EQ(columns(), 7);
        db.exec(QStringLiteral("discard all"));
        EXPECT_EQ(columns(), 7);
        db.begin();
        EXPECT_EQ(columns(), 7);
        db.rollback();

        // bytes and a point in time travel as what they are
        db.exec(QStringLiteral("create table T_Bin (b bytea, t text)"));
        const QByteArray bytes("\0\x01\xff'\\", 5);
        db.exec(QStringLiteral("insert into T_Bin (b, t) values (?, ?)"), {bytes, QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC)});
        QSqlQuery q = db.exec(QStringLiteral("select b, t from T_Bin where b = ?"), {bytes});
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toByteArray(), bytes);
        EXPECT_TRUE(q.value(1).toString().startsWith(QStringLiteral("2026-01-02 03:04:05"))) << q.value(1).toString().toStdString();
    }
}

// Inside a write transaction a change whose answer is not asked may travel with later statements:
// what they read, the counts, the commit and the rollback stay as if each had waited, and a failed
// change raises the very error it raises alone, rolling everything back.
TEST(Statements, ChangesSentAheadInATransactionKeepTheirResultsAndErrors)
{
    for (const std::string& engine : testkit::testEngines()) {
        SCOPED_TRACE(engine);
        Open o(engine);
        srv::Database& db = *o.db;
        db.exec(QStringLiteral("create unique index ix_T_Prep_k on T_Prep (k)"));
        const QString insert = QStringLiteral("insert into T_Prep (k, t) values (?, ?)");
        const QString setT = QStringLiteral("update T_Prep set t = ? where k >= ?");
        db.exec(insert, {1, QStringLiteral("a")});
        const QString alone = errorOf([&] { db.exec(insert, {1, QStringLiteral("again")}); });
        ASSERT_FALSE(alone.isEmpty());

        // later statements see the changes before them; a count asked is the count
        db.begin();
        for (int k = 2; k <= 5; ++k) db.exec(insert, {k, QStringLiteral("b")});
        QSqlQuery changed = db.exec(setT, {QStringLiteral("c"), 4});
        db.exec(QStringLiteral("delete from T_Prep where k = ?"), {5});
        EXPECT_EQ(changed.numRowsAffected(), 2);
        EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from T_Prep where t = ?"), {QStringLiteral("b")}).toInt(), 2);
        db.exec(setT, {QStringLiteral("d"), 2});
        EXPECT_EQ(db.exec(QStringLiteral("select k from T_Prep where k > 1 order by k")).next(), true) << "a text without values";
        db.exec(insert, {6, QStringLiteral("e")});
        db.commit();
        EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from T_Prep where t = ? or t = ?"), {QStringLiteral("d"), QStringLiteral("e")}).toInt(), 4);

        // a failed change: its own error at the next statement, the count or the commit; nothing kept
        const std::function<void()> ends[] = {
            [&] { db.scalar(QStringLiteral("select count(*) from T_Prep where k > ?"), {0}); },
            [&] { db.exec(setT, {QStringLiteral("f"), 100}).numRowsAffected(); },
            [&] { db.exec(QStringLiteral("select count(*) from T_Prep")); },
            [&] { db.commit(); },
        };
        for (const auto& end : ends) {
            db.begin();
            db.exec(insert, {7, QStringLiteral("g")});
            const QString raised = errorOf([&] {
                db.exec(insert, {1, QStringLiteral("again")});
                db.exec(setT, {QStringLiteral("h"), 1});
                end();
            });
            EXPECT_EQ(raised, alone);
            db.rollback();
            EXPECT_EQ(count(db, 7), 0) << "rolled back";
            EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from T_Prep where t = ?"), {QStringLiteral("h")}).toInt(), 0);
        }

        // a rollback with answers owed undoes them; the connection is fit for the next transaction
        db.begin();
        db.exec(insert, {8, QStringLiteral("i")});
        db.exec(setT, {QStringLiteral("j"), 1});
        db.rollback();
        EXPECT_EQ(count(db, 8), 0);
        db.begin();
        db.exec(insert, {9, QStringLiteral("k")});
        db.commit();
        EXPECT_EQ(count(db, 9), 1);
    }
}

// A query whose rows are read later gives the rows it would have given at once, whatever ran
// between; a failed one raises its own error where the answers are read, and nothing is kept.
TEST(Statements, QueriesReadLaterGiveTheirOwnRowsAndErrors)
{
    for (const std::string& engine : testkit::testEngines()) {
        SCOPED_TRACE(engine);
        Open o(engine);
        srv::Database& db = *o.db;
        const QString insert = QStringLiteral("insert into T_Prep (k, t) values (?, ?)");
        const QString byK = QStringLiteral("select t from T_Prep where k >= ? order by k");
        const QString taken = QStringLiteral("update T_Prep set t = ? where k = ? returning k");
        const auto rows = [](QSqlQuery q) {
            QStringList out;
            while (q.next()) out << q.value(0).toString();
            return out.join(u',');
        };
        db.exec(insert, {1, QStringLiteral("a")});
        for (int round = 0; round < 2; ++round) { // the second round runs on texts prepared before
            db.begin();
            db.exec(insert, {10 + round, QStringLiteral("b")});
            auto first = db.execLater(byK, {1});
            auto change = db.execLater(taken, {QStringLiteral("c"), 1});
            auto none = db.execLater(taken, {QStringLiteral("d"), 99});
            db.exec(insert, {20 + round, QStringLiteral("e")});
            EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from T_Prep where k > ?"), {0}).toInt(), 3 + 2 * round);
            EXPECT_EQ(rows(first()), round ? QStringLiteral("c,b,b,e") : QStringLiteral("a,b")) << "the rows as they were when it ran";
            EXPECT_EQ(rows(change()), QStringLiteral("1"));
            EXPECT_EQ(rows(none()), QString());
            db.commit();
        }

        // kept and sent ahead, failing only when it runs
        db.exec(QStringLiteral("create unique index ix_T_Prep_k on T_Prep (k)"));
        const QString move = QStringLiteral("update T_Prep set k = ? where k = ? returning k");
        db.exec(move, {2, 1});
        const QString alone = errorOf([&] { db.exec(move, {10, 2}); });
        ASSERT_FALSE(alone.isEmpty());
        db.begin();
        const QString raised = errorOf([&] {
            auto later = db.execLater(byK, {1});
            auto failing = db.execLater(move, {10, 2});
            db.exec(insert, {30, QStringLiteral("f")});
            failing();
        });
        EXPECT_EQ(raised, alone);
        db.rollback();
        EXPECT_EQ(count(db, 30), 0);
    }
}
