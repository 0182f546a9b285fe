// The method table against the server's registrations: every method is served or deliberately
// not, names are checked when registered, and a method declared as reading cannot write.
#include "support/AdminLogin.h"
#include "support/TestServer.h"
#include "app_server/Call.h"
#include "server_access/DSConnection.h"
#include "app_server/db/Database.h"
#include "protocol/Exception.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>

using testkit::TestServer;

TEST(MethodRegistry, EveryTableMethodIsServedOrListedAsNotServed)
{
    const srv::MethodRegistry& reg = srv::MethodRegistry::instance();
    const QStringList& notServed = srv::notServedMethods();
    int served = 0;
    for (const tp::MethodDef& m : tp::methodTable()) {
        const QString name = QLatin1String(m.name);
        const bool registered = reg.find(name) != nullptr;
        EXPECT_NE(registered, notServed.contains(name)) << m.name << (registered ? " is served and listed as not served" : " is neither served nor listed");
        served += registered;
    }
    EXPECT_EQ(served, reg.names().size()) << "a registered name is not in the method table";
    for (const QString& n : notServed) EXPECT_TRUE(tp::findMethod(n)) << n.toStdString();
}

TEST(MethodRegistry, UnknownOrRepeatedNamesFailAtRegistration)
{
    srv::MethodRegistry r;
    const srv::Handler h = [](srv::Call&) { return tp::Value(qint32(0)); };
    EXPECT_THROW(r.add("Save_Nothing", h, srv::Tx::Write), std::invalid_argument);
    // the table's own spelling only: a differently cased name would never be dispatched
    EXPECT_THROW(r.add("save_pfxs", h, srv::Tx::Write), std::invalid_argument);
    EXPECT_NO_THROW(r.add("Save_PfXs", h, srv::Tx::Write));
    EXPECT_THROW(r.add("Save_PfXs", h, srv::Tx::Read), std::invalid_argument);
}

TEST(MethodRegistry, AReadOnlyConnectionRefusesWrites)
{
    QTemporaryDir dir;
    auto engine = srv::makeSqliteEngine(dir.path());
    auto db = engine->open(QStringLiteral("ro"));
    db->exec(QStringLiteral("create table t (a integer)"));
    db->setReadOnly(true);
    for (const char* sql : {"insert into t values (1)", " update t set a=2", "/* x */ delete from t", "create table u (b integer)",
                            "drop table t", "pragma journal_mode=delete"})
        EXPECT_THROW(db->exec(QString::fromLatin1(sql)), tp::Exception) << sql;
    EXPECT_NO_THROW(db->exec(QStringLiteral("select count(*) from t")));
    EXPECT_NO_THROW(db->exec(QStringLiteral("with x as (select 1) select * from x")));
    db->setReadOnly(false);
    EXPECT_NO_THROW(db->exec(QStringLiteral("insert into t values (1)")));
}

// Each reading method called with the empty arguments a careless client sends: whatever it answers,
// it never reaches a write. A reading method that wrote would meet the read-only refusal here.
TEST(MethodRegistry, ReadingMethodsNeverWrite)
{
    TestServer ts;
    auto conn = testkit::connectAsAdmin(ts);
    const srv::MethodRegistry& reg = srv::MethodRegistry::instance();
    int tried = 0;
    for (const tp::MethodDef& m : tp::methodTable()) {
        const srv::MethodRegistry::Entry* e = reg.find(QLatin1String(m.name));
        if (!e || e->tx != srv::Tx::Read) continue;
        QList<tp::Value> args;
        for (const tp::ArgDef& a : m.args)
            args.append(qstrcmp(a.name, "Client_Database") == 0 ? tp::Value(ts.account()) : tp::defaultValue(a.kind));
        QString answer;
        try {
            const tp::CallAnswer ans = conn->call(m, args);
            for (const tp::Value& v : ans.vars)
                if (const QString* s = std::get_if<QString>(&v)) answer += *s;
        } catch (const tp::Exception& ex) {
            answer = ex.message();
        }
        EXPECT_FALSE(answer.contains(QStringLiteral("只能读取数据"))) << m.name << ": " << answer.toStdString();
        ++tried;
    }
    EXPECT_GT(tried, 0);
}
