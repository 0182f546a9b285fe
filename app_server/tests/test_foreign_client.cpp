// A client written from the wire format's description alone (plain CBOR maps, no project codec)
// connects, lists the account sets, logs in and runs a query and a statement.
#include "support/TestServer.h"
#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QTcpSocket>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// Speaks the protocol with Qt's own CBOR classes only. A message is a four-byte big-endian length
// followed by one CBOR map, and each request waits for its answer before the next is sent.
class ForeignClient {
public:
    explicit ForeignClient(quint16 port)
    {
        m_s.connectToHost("127.0.0.1", port);
        // EXPECT and not ASSERT, because a constructor cannot use the return that ASSERT makes.
        EXPECT_TRUE(m_s.waitForConnected(3000));
    }
    QCborMap roundTrip(const QCborMap& m)
    {
        const QByteArray body = m.toCborValue().toCbor();
        char len[4];
        // The length counts the body alone, without its own four bytes.
        qToBigEndian<quint32>(quint32(body.size()), len);
        m_s.write(len, 4);
        m_s.write(body);
        m_s.waitForBytesWritten(3000);
        QByteArray buf;
        // TCP may deliver an answer in pieces. The first condition keeps the prefix from being
        // read before its four bytes are there; a body of 300 bytes then ends the loop at 304.
        while (buf.size() < 4 || buf.size() < 4 + qint64(qFromBigEndian<quint32>(buf.constData()))) {
            // The 3 seconds apply to each wait, not to the whole answer; running out gives an
            // empty map.
            if (!m_s.waitForReadyRead(3000)) return {};
            buf += m_s.readAll();
        }
        return QCborValue::fromCbor(buf.mid(4)).toMap();
    }
    // Var parameters are sent in args at their place like the others; the answer returns them in
    // "vars", without the plain inputs between them.
    QCborMap call(const QString& method, const QCborArray& args)
    {
        QCborMap m;
        m[QLatin1String("method")] = "TServerMethods1." + method;
        m[QLatin1String("args")] = args;
        return roundTrip(m);
    }

private:
    QTcpSocket m_s;
};

} // namespace

TEST(ForeignClient, SpeaksTheWireFormatFromItsDescription)
{
    testkit::TestServer ts;
    ForeignClient fc(ts.port());
    QCborMap hello;
    hello[QLatin1String("hello")] = 1;
    hello[QLatin1String("user")] = "tavrix-FOREIGN00000000000000000000000";
    hello[QLatin1String("password")] = "quvemb";
    hello[QLatin1String("context")] = "datasnap/";
    // The greeting comes first on the connection, and the calls below depend on its acceptance.
    ASSERT_TRUE(fc.roundTrip(hello).value(QLatin1String("ok")).toBool());

    // Get_Account(var Result_Str, var v1)
    QCborMap acc = fc.call("Get_Account", {QString(), QCborValue(QCborSimpleType::Undefined)});
    ASSERT_EQ(acc.value(QLatin1String("result")).toInteger(), 0);
    // Index 0 of vars is Result_Str and index 1 is v1, the packet, with its column descriptions
    // under "fields" and its cells under "rows".
    const QCborMap packet = acc.value(QLatin1String("vars")).toArray().at(1).toMap();
    const QCborArray fields = packet.value(QLatin1String("fields")).toArray();
    ASSERT_EQ(fields.at(0).toArray().at(0).toString(), "S_Name");
    // The later calls use the name taken from the wire, as a real client would have to.
    const QString account = packet.value(QLatin1String("rows")).toArray().at(0).toArray().at(0).toString();
    EXPECT_EQ(account, ts.account());

    // Yz_use(Client_Database, U_Name, U_mm, var Result_Str, var v0), then czydl
    QCborMap yz = fc.call("Yz_use", {account, "admin", "", "", QCborValue(QCborSimpleType::Undefined)});
    EXPECT_EQ(yz.value(QLatin1String("result")).toInteger(), 0);
    // The fourth argument repeats the user text of the greeting.
    QCborMap cz = fc.call("czydl", {account, "", "admin", "tavrix-FOREIGN00000000000000000000000", 50});
    EXPECT_EQ(cz.value(QLatin1String("result")).toInteger(), 0) << cz.value(QLatin1String("vars")).toArray().at(0).toString().toStdString();

    // Exe_SQL (the goods list's price statement) then GetSearchData, with a Currency cell back as
    // tag 4 [-4, n]
    ts.exec(QStringLiteral("insert into PartBasic (P_ID, P_Name) values ('X1', '手机')"));
    QCborMap ex = fc.call("Exe_SQL", {account, "", "update PartBasic set P_RetailPrice=12.5 where P_ID='X1'"});
    EXPECT_EQ(ex.value(QLatin1String("result")).toInteger(), 0) << ex.value(QLatin1String("vars")).toArray().at(0).toString().toStdString();
    QCborMap q = fc.call("GetSearchData", {account, "", "select P_ID, P_RetailPrice from PartBasic", QCborValue(QCborSimpleType::Undefined)});
    ASSERT_EQ(q.value(QLatin1String("result")).toInteger(), 0);
    // The account and the SQL text are plain inputs, so vars holds just the message and the
    // packet.
    const QCborArray row = q.value(QLatin1String("vars")).toArray().at(1).toMap().value(QLatin1String("rows")).toArray().at(0).toArray();
    EXPECT_EQ(row.at(0).toString(), "X1");
    ASSERT_TRUE(row.at(1).isTag());
    EXPECT_EQ(row.at(1).tag(), QCborTag(4));
    EXPECT_EQ(row.at(1).taggedValue().toArray().at(0).toInteger(), -4);
    // 125000 times 10 to the power -4 is 12.5, the price set above.
    EXPECT_EQ(row.at(1).taggedValue().toArray().at(1).toInteger(), 125000);

    // an error answer for an unknown method
    EXPECT_FALSE(fc.call("Nope", {}).value(QLatin1String("error")).toString().isEmpty());
}
