// Frames built to hurt the decoder or the log: declared lengths that were never sent, numbers the
// wire kinds cannot hold, and client text that would forge log lines.
#include "app_server/Log.h"
#include "support/RawClient.h"
#include "support/TestServer.h"
#include <QCborStreamWriter>
#include <QDir>
#include <QFile>
#include <QThread>
#include "protocol/Exception.h"
#include <gtest/gtest.h>
#include <functional>
#include <sys/resource.h>

using testkit::RawClient;
using testkit::TestServer;

namespace {

// {"method": <method>, "args": [ ... with one argument to follow
void startCall(QCborStreamWriter& w, const char* method)
{
    w.startMap(2);
    w.append(QLatin1String("method")); w.append(QLatin1String(method));
    w.append(QLatin1String("args"));
    w.startArray(1);
}

// {"method": ..., "args": [<packet with `fields` fields whose rows array claims `rows` entries>]}
QByteArray claimedRows(int fields, quint64 rows)
{
    QByteArray out;
    QCborStreamWriter w(&out);
    startCall(w, "TServerMethods1.Save_Hyxx");
    w.startMap(2);
    w.append(QLatin1String("fields"));
    w.startArray(fields);
    for (int i = 0; i < fields; ++i) {
        w.startArray(3);
        w.append(QStringLiteral("f%1").arg(i)); w.append(QLatin1String("string")); w.append(qint64(10));
        w.endArray();
    }
    w.endArray();
    w.append(QLatin1String("rows"));
    w.startArray(rows); // and not one row follows
    return out;
}

// A call whose one argument is the raw CBOR `value`.
QByteArray callWith(const QByteArray& value)
{
    QByteArray out;
    QCborStreamWriter w(&out);
    startCall(w, "TServerMethods1.EchoString");
    return out + value + QByteArray(); // the containers are closed by their declared lengths
}

} // namespace

// A short frame that declares millions of rows reserves nothing for them: decoded under a 1 GiB
// address-space limit it is simply refused.
TEST(AttackWire, DeclaredLengthsReserveNothing)
{
    auto decodeUnderLimit = [] {
        rlimit rl{rlim_t(1) << 30, rlim_t(1) << 30};
        setrlimit(RLIMIT_AS, &rl);
        const QByteArray item = claimedRows(20, (quint64(1) << 32) - 1);
        tp::Message m;
        QString err;
        const bool ok = tp::decodeMessage(item, &m, &err);
        std::exit(!ok && item.size() < 400 ? 0 : 1);
    };
    EXPECT_EXIT(decodeUnderLimit(),
        ::testing::ExitedWithCode(0), "");
}

// Numbers the kinds cannot carry are refused, not wrapped: -2^64, NaN and infinities.
TEST(AttackWire, OutOfRangeNumbersAreRefused)
{
    const struct { const char* what; QByteArray cbor; } cases[] = {
        {"-2^64", QByteArray::fromHex("3bffffffffffffffff")},
        {"-2^63-1", QByteArray::fromHex("3b8000000000000000")},
        {"NaN", QByteArray::fromHex("f97e00")},
        {"+inf double", QByteArray::fromHex("fb7ff0000000000000")},
        {"-inf float", QByteArray::fromHex("faff800000")},
        {"decimal -2^64 mantissa", QByteArray::fromHex("c482233bffffffffffffffff")},
    };
    for (const auto& c : cases) {
        tp::Message m;
        QString err;
        EXPECT_FALSE(tp::decodeMessage(callWith(c.cbor), &m, &err)) << c.what;
        EXPECT_FALSE(err.isEmpty()) << c.what;
    }
    // the edges that do fit still decode
    tp::Message m;
    QString err;
    ASSERT_TRUE(tp::decodeMessage(callWith(QByteArray::fromHex("3b7fffffffffffffff")), &m, &err)) << err.toStdString();
    EXPECT_EQ(std::get<qint64>(m.args.value(0)), std::numeric_limits<qint64>::min());
}

// Client bytes in a refusal cannot start a line of their own in the log, and before hello what is
// logged of them is short.
TEST(AttackWire, ClientTextCannotForgeLogLines)
{
    EXPECT_EQ(srv::Log::quoted(QStringLiteral("a\nb\r\x1b[2J\u2028c\\")), QStringLiteral("a\\x0ab\\x0d\\x1b[2J\\x2028c\\\\"));
    EXPECT_EQ(srv::Log::quoted(QString(1000, u'x'), 10), QString(10, u'x') + QStringLiteral("…(990 more)"));

    TestServer ts;
    const QString logFile = QDir(ts.dataDir()).filePath(QStringLiteral("attack.log"));
    srv::Log::setFile(logFile);
    const QString forged = QStringLiteral("\n2031-01-01 00:00:00 INFO client admin connected from 10.0.0.1:1\n") + QString(5000, u'A');
    {
        // before hello: an unknown field type carries the text into the error
        RawClient c(ts.port());
        QByteArray item;
        QCborStreamWriter w(&item);
        w.startMap(1);
        w.append(QLatin1String("hello"));
        w.startMap(2);
        w.append(QLatin1String("fields")); w.startArray(1); w.startArray(3);
        w.append(QLatin1String("f")); w.append(forged.left(3000)); w.append(qint64(0)); w.endArray(); w.endArray();
        w.append(QLatin1String("rows")); w.startArray(0); w.endArray();
        w.endMap();
        w.endMap();
        ASSERT_LT(item.size(), 4096);
        c.send(tp::frame(item));
        EXPECT_TRUE(c.closedWithin(3000));
    }
    {
        RawClient c(ts.port());
        c.hello(forged.left(100)); // accepted: the id is logged, escaped
    }
    QThread::msleep(200);
    srv::Log::setFile(QString());
    QFile f(logFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_TRUE(text.contains("closed before hello")) << text.toStdString();
    EXPECT_TRUE(text.contains("\\x0a2031-01-01")) << text.toStdString();
    const QList<QByteArray> lines = text.split('\n');
    for (const QByteArray& line : lines) {
        EXPECT_FALSE(line.startsWith("2031-01-01")) << line.left(120).toStdString();
        EXPECT_LT(line.size(), 1000) << line.left(120).toStdString();
    }
}

// Amounts beyond ten-thousandths in 64 bits are refused with a message instead of wrapping.
TEST(AttackWire, MoneyOutOfRangeIsRefused)
{
    const tp::Currency max = tp::Currency::fromRaw(std::numeric_limits<qint64>::max());
    const tp::Currency min = tp::Currency::fromRaw(std::numeric_limits<qint64>::min());
    const tp::Currency big = tp::Currency::fromDouble(9.2e14);
    const struct { const char* what; std::function<tp::Currency()> f; } cases[] = {
        {"9.2e14 + 9.2e14", [&] { return big + big; }},
        {"max + 0.0001", [&] { return max + tp::Currency::fromRaw(1); }},
        {"min - 0.0001", [&] { return min - tp::Currency::fromRaw(1); }},
        {"-min", [&] { return -min; }},
        {"9.3e14 from a float", [] { return tp::Currency::fromDouble(9.3e14); }},
        {"max * 2", [&] { return max * tp::Currency::fromInt(2); }},
        {"big * 1e6", [&] { return big * 1e6; }},
    };
    for (const auto& c : cases) {
        try {
            const tp::Currency v = c.f();
            ADD_FAILURE() << c.what << " gave " << v.toString4().toStdString();
        } catch (const tp::Exception& e) {
            EXPECT_EQ(e.message(), QStringLiteral("金额超出范围")) << c.what;
        }
    }
    EXPECT_EQ((big - big).raw(), 0);
    EXPECT_EQ(big.toString2(), QStringLiteral("920000000000000.00"));
}
