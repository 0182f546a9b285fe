// One frame against the whole process: a value whose conversion raises, sent before and after
// hello, ends neither the server nor (after hello) the connection. The real program runs in a child.
#include "support/ChildServer.h"
#include "support/RawClient.h"
#include <QCborStreamWriter>
#include <gtest/gtest.h>

using testkit::ChildServer;
using testkit::RawClient;

namespace {

// A packet of one field `name` of `type` and one row holding the raw CBOR `cell`.
QByteArray onePacketCell(const char* name, const char* type, const QByteArray& cell)
{
    QByteArray head;
    QCborStreamWriter w(&head);
    w.startMap(2);
    w.append(QLatin1String("fields"));
    w.startArray(1);
    w.startArray(3);
    w.append(QLatin1String(name)); w.append(QLatin1String(type)); w.append(qint64(0));
    w.endArray();
    w.endArray();
    w.append(QLatin1String("rows"));
    w.startArray(1);
    w.startArray(1);
    return head + cell; // the containers are closed by their declared lengths
}

// A hello with the given password and one more entry holding `value` (raw CBOR).
QByteArray helloCarrying(const QString& password, const QByteArray& value)
{
    QByteArray out;
    QCborStreamWriter w(&out);
    w.startMap(5);
    w.append(QLatin1String("hello")); w.append(qint64(1));
    w.append(QLatin1String("user")); w.append(QLatin1String("tavrix-FRAME"));
    w.append(QLatin1String("password")); w.append(password);
    w.append(QLatin1String("context")); w.append(QLatin1String("datasnap/"));
    w.append(QLatin1String("x"));
    return out + value;
}

// EchoString's call with its one argument the raw CBOR `value`.
QByteArray echoCallWith(const QByteArray& value)
{
    QByteArray out;
    QCborStreamWriter w(&out);
    w.startMap(2);
    w.append(QLatin1String("method")); w.append(QLatin1String("TServerMethods1.EchoString"));
    w.append(QLatin1String("args"));
    w.startArray(1);
    return out + value;
}

// 9.3e14 as a double: beyond what money holds in ten-thousandths
const QByteArray kPastMoney = QByteArray::fromHex("fb430a6ea3fd210000");

} // namespace

TEST(AttackFrames, AConversionThatRaisesEndsNeitherServerNorConnection)
{
    ChildServer child;
    ASSERT_TRUE(child.running());
    const QByteArray packet = onePacketCell("je", "currency", kPastMoney);
    for (const char* pass : {"wrong", "quvemb"}) {
        RawClient c(child.port());
        c.send(tp::frame(helloCarrying(QLatin1String(pass), packet)));
        EXPECT_TRUE(c.closedWithin(3000)) << pass;
        EXPECT_TRUE(child.running()) << pass;
    }

    RawClient good(child.port());
    ASSERT_FALSE(good.hello().isEmpty());
    good.send(tp::frame(echoCallWith(packet)));
    const tp::Message m = RawClient::decoded(good.answer(3000));
    EXPECT_EQ(m.text(QStringLiteral("error")), QStringLiteral("发送的数据不正确，请重新操作！"));
    EXPECT_TRUE(child.running()) << child.log().toStdString();
    EXPECT_TRUE(child.log().contains(QStringLiteral("field je"))) << "the decoder's words go to the log";
    EXPECT_TRUE(good.echoes(QStringLiteral("still here")));
    RawClient late(child.port());
    EXPECT_FALSE(late.hello().isEmpty());
}
