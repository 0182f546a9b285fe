// Cells and arguments a client's frame carries that do not fit what they declare: after hello the
// call is answered with a status and a message naming the field, nothing is written, and the
// connection stays.
#include "support/RawClient.h"
#include "test_postings_fixture.h"
#include <QCborValue>
#include <gtest/gtest.h>

using testkit::RawClient;

namespace {

class AttackCells : public ::testing::TestWithParam<std::string> {};
INSTANTIATE_TEST_SUITE_P(Engines, AttackCells, ::testing::ValuesIn(testkit::testEngines()));

const QString kCellMark = QStringLiteral("@@cell@@");

// The CBOR of a field definition as the packet writer writes it.
QByteArray fieldDefCbor(const QString& name, const char* type, int size)
{
    return QByteArray("\x83", 1) + QCborValue(name).toCbor() + QCborValue(QLatin1String(type)).toCbor() + QCborValue(size).toCbor();
}

// One bad cell in an otherwise good purchase: field `field` of the lines (or of the header) is
// declared `type`(`size`) and its first cell is the raw CBOR `cell`.
struct BadCell {
    const char* what;
    bool inHeader;
    const char* field;
    const char* type;
    int size;
    QByteArray cell;
};

QByteArray purchaseCall(const QString& account, const BadCell* bad)
{
    using namespace pt;
    QVariantMap ln = line(QStringLiteral("P002"), QString(), 20, 10);
    QVariantMap hd = head(QStringLiteral("G001"), QStringLiteral("仓库A"), 200, 0);
    if (bad) (bad->inHeader ? hd : ln)[QLatin1String(bad->field)] = kCellMark;
    const tp::DataPacket lines = packet({ln}), header = packet({hd});
    QByteArray item = tp::encodeCall(QStringLiteral("TServerMethods1.Save_cgjh"),
                                     {account, QString(), QString(), tp::OleVariant(lines), tp::OleVariant(header)});
    if (!bad) return item;
    const QString name = QLatin1String(bad->field);
    // the lines come before the header, and both may have a field of that name
    const QByteArray declared = fieldDefCbor(name, "string", 200), mark = QCborValue(kCellMark).toCbor();
    const qsizetype at = bad->inHeader ? item.lastIndexOf(declared) : item.indexOf(declared);
    EXPECT_GE(at, 0) << bad->what;
    item.replace(at, declared.size(), fieldDefCbor(name, bad->type, bad->size));
    item.replace(item.indexOf(mark), mark.size(), bad->cell);
    return item;
}

qint64 statusOf(const tp::Message& m)
{
    const tp::WireValue* r = m.get(QStringLiteral("result"));
    return r && std::holds_alternative<qint64>(*r) ? std::get<qint64>(*r) : -999;
}

// A raw client on which admin has logged in.
void logIn(RawClient& c, const QString& account)
{
    ASSERT_FALSE(c.hello().isEmpty());
    const tp::Message y = c.call(QStringLiteral("Yz_use"), {account, QStringLiteral("admin"), QString(), QString(), tp::OleVariant()});
    ASSERT_EQ(statusOf(y), 0);
    const tp::Message z = c.call(QStringLiteral("czydl"), {account, QString(), QStringLiteral("admin"), QStringLiteral("tavrix-RAW"), qint32(50)});
    ASSERT_EQ(statusOf(z), 0);
}

QString varText(const tp::Message& m, int i)
{
    return i < m.vars.size() && std::holds_alternative<QString>(m.vars[i]) ? std::get<QString>(m.vars[i]) : QString();
}

} // namespace

// The user reads the system's own words; the packet's inner names and the decoder's stay in the log.
TEST_P(AttackCells, BadCellsAreAnsweredInTheSystemsWordsAndWriteNothing)
{
    pt::Shop s(GetParam());
    RawClient c(s.ts.port());
    logIn(c, s.acc());
    if (HasFailure()) return;
    auto movements = [&] { return s.scalar(QStringLiteral("select count(*) from StockChange")); };

    const QByteArray nan = QByteArray::fromHex("f97e00"), pastMoney = QByteArray::fromHex("fb430a6ea3fd210000");
    const BadCell cases[] = {
        {"quantity as the text '1'", false, "sl", "float", 0, QCborValue(QStringLiteral("1")).toCbor()},
        {"quantity as true", false, "sl", "float", 0, QCborValue(true).toCbor()},
        {"serial as an integer", false, "ch", "string", 50, QCborValue(7).toCbor()},
        {"price NaN", false, "dj", "float", 0, nan},
        {"price infinite", false, "dj", "float", 0, QByteArray::fromHex("fb7ff0000000000000")},
        {"money past its range as a float", false, "dj", "currency", 0, pastMoney},
        {"money as a float", false, "dj", "currency", 0, QCborValue(20.0).toCbor()},
        {"integer past 64 bits", false, "Kc_SP", "integer", 0, QByteArray::fromHex("3bffffffffffffffff")},
        {"a map as a cell", false, "zje", "float", 0, QByteArray::fromHex("a1616101")},
        {"an array as a cell", false, "zje", "float", 0, QByteArray::fromHex("820102")},
        {"flag as a number", true, "Print", "boolean", 0, QCborValue(1).toCbor()},
        {"remark of 100,000 characters in 200", true, "bz", "string", 200, QCborValue(QString(100000, u'备')).toCbor()},
        {"remark of 201 characters in 200", true, "bz", "string", 200, QCborValue(QString(201, u'x')).toCbor()},
    };
    const double before = movements();
    for (const BadCell& bad : cases) {
        c.send(tp::frame(purchaseCall(s.acc(), &bad)));
        const tp::Message m = RawClient::decoded(c.answer());
        EXPECT_NE(statusOf(m), 0) << bad.what;
        EXPECT_NE(statusOf(m), -999) << bad.what << ": no status";
        // Result_Str, then djid as sent
        const bool tooLong = QByteArray(bad.what).startsWith("remark");
        EXPECT_EQ(varText(m, 0), tooLong ? QStringLiteral("输入的文字过长，请重新输入！") : QStringLiteral("发送的数据不正确，请重新操作！")) << bad.what;
        EXPECT_TRUE(varText(m, 1).isEmpty()) << bad.what;
        EXPECT_TRUE(c.echoes(QStringLiteral("after %1").arg(QLatin1String(bad.what)))) << bad.what;
    }
    EXPECT_EQ(movements(), before);

    // the edges that fit still go through: the same purchase with its remark at 200 characters
    const BadCell fits{"remark of 200 characters", true, "bz", "string", 200, QCborValue(QString(200, u'备')).toCbor()};
    c.send(tp::frame(purchaseCall(s.acc(), &fits)));
    const tp::Message ok = RawClient::decoded(c.answer());
    EXPECT_EQ(statusOf(ok), 0) << varText(ok, 0).toStdString();
    EXPECT_GT(movements(), before);
}

// Arguments that no kind holds, and frames that are not even a call, are answered too.
TEST_P(AttackCells, BadArgumentsAndFramesAreAnswered)
{
    pt::Shop s(GetParam());
    RawClient c(s.ts.port());
    logIn(c, s.acc());
    if (HasFailure()) return;
    auto callWithArgs = [&](const QByteArray& args) {
        QByteArray item = QByteArray("\xa2", 1) + QCborValue(QStringLiteral("method")).toCbor()
            + QCborValue(QStringLiteral("TServerMethods1.Save_cgjh")).toCbor() + QCborValue(QStringLiteral("args")).toCbor() + args;
        c.send(tp::frame(item));
        return RawClient::decoded(c.answer());
    };
    const QByteArray account = QCborValue(s.acc()).toCbor();
    const struct { const char* what; QByteArray args; const char* named; } cases[] = {
        {"NaN for the message", QByteArray("\x85", 1) + account + QByteArray::fromHex("f97e00"), "Result_Str"},
        {"a map that is no packet", QByteArray("\x85", 1) + account + QCborValue(QString()).toCbor() + QCborValue(QString()).toCbor()
                                        + QByteArray::fromHex("a1616101"), "v1"},
        {"an array for a packet", QByteArray("\x85", 1) + account + QCborValue(QString()).toCbor() + QCborValue(QString()).toCbor()
                                      + QByteArray::fromHex("820102"), "v1"},
    };
    for (const auto& bad : cases) {
        const tp::Message m = callWithArgs(bad.args);
        EXPECT_NE(statusOf(m), 0) << bad.what;
        EXPECT_EQ(varText(m, 0), QStringLiteral("发送的数据不正确，请重新操作！")) << bad.what;
        EXPECT_FALSE(varText(m, 0).contains(QLatin1String(bad.named))) << bad.what << ": the argument's inner name stays in the log";
        EXPECT_TRUE(c.echoes(QStringLiteral("after %1").arg(QLatin1String(bad.what)))) << bad.what;
    }
    // not CBOR at all, and a frame without a method: an error answer
    for (const QByteArray& junk : {QByteArray("\xff\xff\xff", 3), QCborValue(QStringLiteral("no map")).toCbor()}) {
        c.send(tp::frame(junk));
        const tp::Message m = RawClient::decoded(c.answer());
        EXPECT_FALSE(m.text(QStringLiteral("error")).isEmpty()) << junk.toHex().toStdString();
        EXPECT_TRUE(c.echoes(QStringLiteral("after junk")));
    }
}
