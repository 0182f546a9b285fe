/*
 * Checks the CBOR message layer from both ends: values are encoded into calls, answers and
 * packets, decoded again and coerced to a wanted kind, and hand-built bytes are fed in where the
 * encoder would not produce them. Framing wraps an encoded item in a length prefix, and the reader
 * must take it off again however the bytes are split. The later tests hold the streaming packet
 * writer to the column encoder's output byte for byte, since a receiver must not be able to tell
 * them apart. The last one runs single cells through both decoding rules.
 */
#include "protocol/Wire.h"
#include "protocol/Cbor.h"
#include "protocol/Exception.h"
#include "protocol/PacketStream.h"
#include <QCborStreamWriter>
#include <QtEndian>
#include <QBuffer>
#include <gtest/gtest.h>
#include <limits>

using namespace tp;

namespace {
// The rows cover ordinary values, all nulls, minimums with empty texts, and maximums. Cells match
// fields by position and the packet test addresses them by row and column number, so reordering
// fields or rows means changing those indices too.
DataPacket samplePacket()
{
    DataPacket p;
    p.fields = {{"P_ID", FieldType::String, 50}, {"P_Name", FieldType::Memo, 0}, {"sl", FieldType::Float, 0},
                {"dj", FieldType::Currency, 0}, {"Auto_ID", FieldType::Integer, 0}, {"big", FieldType::LargeInt, 0},
                {"jy", FieldType::Boolean, 0}, {"rq", FieldType::Date, 0}, {"Date_Time", FieldType::DateTime, 0},
                {"C_Image", FieldType::Blob, 0}};
    // The blob's length is given because its first byte is zero; without it the array would end up
    // empty. Currency's raw value counts ten-thousandths, so 123456789 is 12345.6789.
    p.appendRow({QString("A001"), QString("华为 Mate「测试」'引号'"), 1.5, QVariant::fromValue(Currency::fromRaw(123456789)),
                 qint64(7), qint64(std::numeric_limits<qint64>::max()), true, QString("2026-12-15"),
                 QString("2026-12-15 08:09:10"), QByteArray("\x00\xff\x10jpeg", 7)});
    p.appendRow({QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()});
    // Empty texts and an empty blob here must stay distinct from the invalid variants of the row
    // before, which stand for null.
    p.appendRow({QString(""), QString("多行\r\n文本"), -0.25, QVariant::fromValue(Currency::fromRaw(std::numeric_limits<qint64>::min())),
                 qint64(-2147483648LL), qint64(std::numeric_limits<qint64>::min()), false, QString(""), QString(""), QByteArray()});
    p.appendRow({QString("x"), QString("y"), 0.0, QVariant::fromValue(Currency::fromRaw(std::numeric_limits<qint64>::max())),
                 qint64(0), qint64(0), false, QString(""), QString(""), QByteArray()});
    return p;
}

// An ASSERT cannot be used in a function that returns a value, so a failed decode is recorded and
// the message is returned as it is. Callers carry on with it and need their own ASSERT before they
// index into it.
Message decodeOk(const QByteArray& item)
{
    Message m;
    QString err;
    EXPECT_TRUE(decodeMessage(item, &m, &err)) << err.toStdString();
    return m;
}
} // namespace

TEST(Wire, EveryKindRoundTripsThroughCallAndAnswer)
{
    const QList<Value> args = {QString("账套'1"), qint32(-2147483647 - 1), qint32(2147483647), true, false,
                               Currency::fromRaw(-1), Currency::fromRaw(std::numeric_limits<qint64>::max()),
                               QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)), OleVariant(), OleVariant::fromBytes("\x01\x02"),
                               OleVariant(samplePacket()), QString()};
    // Arguments lose their exact kind on the wire, so the decoded message alone cannot be compared
    // with the list that went in. Coercing each argument to the kind of its original restores the
    // type, and only then does equality mean anything.
    Message m = decodeOk(encodeCall("TServerMethods1.X", args));
    EXPECT_EQ(m.text("method"), "TServerMethods1.X");
    ASSERT_EQ(m.args.size(), args.size());
    for (int i = 0; i < args.size(); ++i) {
        Value v;
        QString err;
        ASSERT_TRUE(coerce(m.args[i], kindOf(args[i]), &v, &err)) << i << err.toStdString();
        EXPECT_TRUE(v == args[i]) << "argument " << i;
    }
    // The answer carries the result and the var parameters separately: the result is fetched by
    // key and coerced, while the two vars are only counted.
    Message a = decodeOk(encodeAnswer(qint32(5), {QString("消息"), OleVariant(samplePacket())}));
    Value r;
    QString err;
    ASSERT_TRUE(coerce(*a.get("result"), ArgKind::Integer, &r, &err));
    EXPECT_EQ(std::get<qint32>(r), 5);
    ASSERT_EQ(a.vars.size(), 2);
}

TEST(Wire, PacketKeepsFieldsTypesNullsBlobsAndExtremes)
{
    DataPacket p = samplePacket();
    DataPacket q;
    QString err;
    ASSERT_TRUE(decodePacket(encodePacket(p), &q, &err)) << err.toStdString();
    EXPECT_EQ(q.fields, p.fields);
    // The cell checks below index up to row 2, so a wrong row count has to end the test here.
    ASSERT_EQ(q.rowCount(), 4);
    EXPECT_TRUE(q == p);
    // A null must come back as an invalid variant, not as an empty string.
    EXPECT_FALSE(q.cell(1, 0).isValid());
    EXPECT_EQ(q.cell(0, 9).toByteArray().size(), 7);
    EXPECT_EQ(q.cell(0, 1).toString(), QString("华为 Mate「测试」'引号'"));
    EXPECT_EQ(q.cell(2, 3).value<Currency>().raw(), std::numeric_limits<qint64>::min());
}

TEST(Wire, CurrencyTravelsAsDecimalFractionNeverFloat)
{
    // Raw 12345 is 1.2345, sent as the pair of exponent -4 and mantissa 12345.
    QByteArray item = encodeAnswer(Currency::fromRaw(12345), {});
    // tag 4 (0xC4), array of 2 (0x82), -4 (0x23)
    EXPECT_TRUE(item.contains(QByteArray("\xC4\x82\x23", 3)));
    // 0xFB is the lead byte of a CBOR double. Searching the whole item works because 12345 is
    // encoded as 19 30 39, which does not contain that byte.
    EXPECT_FALSE(item.contains('\xFB')); // no double
}

TEST(Wire, DecimalWithOtherExponentIsRescaled)
{
    // Written by hand because the fraction needs an exponent other than the -4 seen in the
    // encoder's output. Exponent -2 is two decimal places short of the raw scale, so the mantissa
    // is multiplied by 100: -12345 becomes -1234500.
    QByteArray item;
    QCborStreamWriter w(&item);
    w.startMap(1);
    w.append(QLatin1String("result"));
    w.append(QCborTag(4));
    w.startArray(2);
    w.append(qint64(-2));
    w.append(qint64(-12345)); // -123.45
    w.endArray();
    w.endMap();
    Message m = decodeOk(item);
    Value v;
    QString err;
    ASSERT_TRUE(coerce(*m.get("result"), ArgKind::Currency, &v, &err));
    EXPECT_EQ(std::get<Currency>(v).raw(), -1234500);
}

TEST(Wire, CoerceRefusesWrongKindsAndOutOfRangeIntegers)
{
    struct Case { WireValue in; ArgKind kind; bool ok; };
    // The integer cases sit on both sides of the 32-bit limits: -2147483648 still fits, one less
    // does not. A double is refused for currency even when it is exact, such as 1.5. An undefined
    // value is a valid OleVariant while an empty wire value is not, and 30 February is refused
    // although its text has the right shape.
    const Case cases[] = {
        {QString("1"), ArgKind::Integer, false},
        {qint64(1), ArgKind::String, false},
        {qint64(2147483648LL), ArgKind::Integer, false},
        {qint64(-2147483649LL), ArgKind::Integer, false},
        {qint64(-2147483648LL), ArgKind::Integer, true},
        {1.5, ArgKind::Currency, false},
        {qint64(1), ArgKind::Boolean, false},
        {Undefined(), ArgKind::OleVariant, true},
        {std::monostate(), ArgKind::OleVariant, false},
        {QString("2026-02-30 00:00:00"), ArgKind::DateTime, false},
        {QString("2026-02-28 23:59:59"), ArgKind::DateTime, true},
    };
    for (const Case& c : cases) {
        Value v;
        QString err;
        EXPECT_EQ(coerce(c.in, c.kind, &v, &err), c.ok) << int(c.kind) << " " << c.in.index();
    }
}

TEST(Wire, MalformedItemsAreRefused)
{
    // Refusal means both a false return and a filled error text, so a decoder that fails silently
    // does not pass.
    auto refused = [](const QByteArray& item) {
        Message m;
        QString err;
        return !decodeMessage(item, &m, &err) && !err.isEmpty();
    };
    EXPECT_TRUE(refused(QByteArray()));
    // 0xFF is the CBOR break code, which is invalid where no indefinite-length container is open.
    EXPECT_TRUE(refused(QByteArray("\xff\xff\xff", 3)));
    EXPECT_TRUE(refused(QByteArray("\x83\x01\x02\x03", 4)));                  // array, not map
    EXPECT_TRUE(refused(encodeError("x") + QByteArray("\x01", 1)));           // two items
    EXPECT_TRUE(refused(encodeError("x").left(3)));                           // truncated
    // a packet row with the wrong number of cells
    DataPacket p;
    p.fields = {{"a", FieldType::Integer, 0}, {"b", FieldType::Integer, 0}};
    // Two fields and no rows make a valid packet. It is the control for the hand-built one: its
    // acceptance at the end shows that a packet as a result is not refused in itself.
    QByteArray item = encodeAnswer(OleVariant(p), {});
    QByteArray bad;
    QCborStreamWriter w(&bad);
    // The sizes given to startMap and startArray are correct, so this is well-formed CBOR. Only
    // the packet's own rule is broken: one field is declared and the row holds two cells.
    w.startMap(1);
    w.append(QLatin1String("result"));
    w.startMap(2);
    w.append(QLatin1String("fields"));
    w.startArray(1); w.startArray(3); w.append(QLatin1String("a")); w.append(QLatin1String("integer")); w.append(0); w.endArray(); w.endArray();
    w.append(QLatin1String("rows"));
    w.startArray(1); w.startArray(2); w.append(1); w.append(2); w.endArray(); w.endArray();
    w.endMap();
    w.endMap();
    EXPECT_TRUE(refused(bad));
    EXPECT_FALSE(refused(item));
}

TEST(Wire, FrameReaderSplitsStreamAndRefusesEmptyAndOversize)
{
    // A frame is four length bytes followed by the item, which is why the expected items below are
    // cut with mid(4).
    QByteArray a = frame(encodeError("one")), b = frame(encodeError("two"));
    QByteArray stream = a + b;
    FrameReader r(1024);
    QByteArray item;
    QString err;
    // byte by byte: each frame in turn is the whole buffer, and comes out as the item alone
    QList<QByteArray> got;
    // The reader is drained after each byte, so it must report an incomplete frame without losing
    // what it holds, from a partial length prefix up to the last missing byte.
    for (char c : stream) {
        r.append(QByteArray(1, c));
        while (r.next(&item, &err) == FrameReader::Status::Frame) got << item;
    }
    EXPECT_EQ(got, QList<QByteArray>({a.mid(4), b.mid(4)}));

    // from a device: two frames and the first half of a third in one read, the rest in the next
    const QByteArray c = frame(encodeError("three"));
    QBuffer dev;
    dev.open(QIODevice::ReadWrite);
    // Five bytes of the third frame are its whole length prefix and one byte of the item, so the
    // reader knows the length but cannot deliver yet.
    dev.write(stream + c.left(5));
    dev.seek(0);
    FrameReader fromDevice(1024);
    EXPECT_EQ(fromDevice.readFrom(dev), stream.size() + 5);
    got.clear();
    while (fromDevice.next(&item, &err) == FrameReader::Status::Frame) got << item;
    EXPECT_EQ(got, QList<QByteArray>({a.mid(4), b.mid(4)}));
    // The unfinished frame stays buffered across reads; dropping it would make the next bytes look
    // like a length.
    EXPECT_EQ(fromDevice.buffered(), 5);
    dev.write(c.mid(5));
    // QBuffer has one position for reading and writing. After the write it stands at the end, so
    // it is moved back to where the first read stopped.
    dev.seek(stream.size() + 5);
    fromDevice.readFrom(dev);
    ASSERT_EQ(fromDevice.next(&item, &err), FrameReader::Status::Frame);
    EXPECT_EQ(item, c.mid(4));
    EXPECT_EQ(fromDevice.buffered(), 0);

    FrameReader empty(1024);
    // Four zero bytes announce an item of length zero, which is an error rather than an empty
    // frame.
    empty.append(QByteArray(4, '\0'));
    EXPECT_EQ(empty.next(&item, &err), FrameReader::Status::Error);

    FrameReader big(1024);
    QByteArray hdr(4, '\0');
    // Only the header is supplied. A length of 2000 against a limit of 1024 must be refused at
    // once, before any of the body has arrived.
    qToBigEndian<quint32>(2000, hdr.data());
    big.append(hdr);
    EXPECT_EQ(big.next(&item, &err), FrameReader::Status::Error);
    EXPECT_TRUE(err.contains("limit"));
}

// A packet written cell by cell as rows come travels byte for byte as the same packet written from
// its columns, also when the writer had to bring cells to their field's type at the end.
TEST(Wire, StreamedPacketIsTheColumnEncodersPacket)
{
    const DataPacket p = samplePacket();
    // The size of the head is passed in before the first row is written, while the field list
    // itself is handed over again at finish. Both have to describe the same fields.
    PacketStream s(p.fieldCount(), 1 << 20, PacketStream::headSize(p.fields), QStringLiteral("too big"));
    for (int r = 0; r < p.rowCount(); ++r) {
        s.beginRow();
        for (int c = 0; c < p.fieldCount(); ++c) s.cell(p.fields[c].type, p.cell(r, c));
        s.endRow();
    }
    const QByteArray streamed = s.finish(p.fields, false);
    EXPECT_EQ(streamed, encodePacket(p));

    const OleVariant encoded = OleVariant::fromEncodedPacket(streamed);
    // The already encoded packet must go into an answer unchanged, so both ways of building the
    // OleVariant give equal answers, and unpacking it gives back the original packet.
    EXPECT_EQ(encodeAnswer(qint32(0), {QString(), encoded}), encodeAnswer(qint32(0), {QString(), OleVariant(p)}));
    EXPECT_TRUE(encoded.packet() == p);

    // integers of a column found to be a float column once every row was seen
    DataPacket floats;
    floats.fields = {{"n", FieldType::Float, 0}, {"t", FieldType::String, 3}};
    floats.appendRow({1.0, QString("中")});
    floats.appendRow({2.5, QString("a")});
    PacketStream m(2, 1 << 20, PacketStream::headSize(floats.fields), QStringLiteral("too big"));
    // The first row writes an integer into what ends up as a float column. Passing true to finish
    // asks for such cells to be brought to the field's type, so this 1 must come out as the bytes
    // of 1.0. The length given to text counts UTF-8 bytes: the one Chinese character takes 3.
    m.beginRow(); m.integer(1); m.text("中", 3); m.endRow();
    m.beginRow(); m.real(2.5); m.text("a", 1); m.endRow();
    EXPECT_EQ(m.finish(floats.fields, true), encodePacket(floats));
}

// The limit is the whole packet's size: the row that takes it past is refused, and only that one.
TEST(Wire, StreamedPacketStopsAtItsLimit)
{
    const QList<FieldDef> fields{{"t", FieldType::String, 10}};
    DataPacket p;
    p.fields = fields;
    for (int i = 0; i < 30; ++i) p.appendRow({QStringLiteral("row%1").arg(i, 3, 10, QChar('0'))});
    const qint64 whole = encodePacket(p).size();
    // A limit equal to the full size must let all 30 rows through, and one byte less must cost
    // exactly the last row. This fails if the head is left out of the count or the comparison is
    // off by one.
    for (qint64 limit : {whole, whole - 1}) {
        PacketStream s(1, limit, PacketStream::headSize(fields), QStringLiteral("too big"));
        int written = 0;
        try {
            // The counter goes up in the loop's step, which an exception skips, so a refused row
            // is not counted: with the smaller limit the throw comes in row index 29 and leaves
            // 29.
            for (int r = 0; r < 30; ++r, ++written) {
                s.beginRow();
                s.text(p.cell(r, 0).toString().toUtf8().constData(), 6);
                s.endRow();
            }
        } catch (const Exception& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("too big"));
        }
        EXPECT_EQ(written, limit == whole ? 30 : 29) << limit;
    }
}

// An answer runs to megabytes: the writer doubles its array, never more, and the bytes are the
// ones a general CBOR writer gives, also when the array starts with free room in front.
TEST(Wire, WriterGrowsByDoublingOnly)
{
    for (const bool frontRoom : {false, true}) {
        QByteArray out(frontRoom ? 1000 : 0, 'h');
        if (frontRoom) out.remove(0, 1000);
        QByteArray expected;
        QCborStreamWriter ref(&expected);
        qsizetype worst = 0;
        {
            // The inner block ends the writer's life before the array is compared. Inside it, the
            // size comes from the writer and only the capacity from the array.
            cbor::Writer w(&out);
            for (int i = 0; i < 300000; ++i) {
                w.real(i + 0.5);
                ref.append(i + 0.5);
                w.text("86000000000001", 14);
                ref.append(QLatin1String("86000000000001"));
                // Doubling a full array gives at most about 200 per cent, and the bound of 201
                // leaves one point of slack. Sizes up to 4096 are skipped because small
                // allocations would distort the ratio. Each round adds 24 bytes, 9 for the double
                // and 15 for the text, so the array grows to 7.2 million bytes.
                if (w.size() > 4096) worst = std::max(worst, out.capacity() * 100 / w.size());
            }
        }
        EXPECT_EQ(out, expected) << frontRoom;
        EXPECT_LE(worst, 201) << "capacity per cent of the bytes written, front room " << frontRoom;
    }
}

// A query's rows are answered and framed where the stream wrote them, and the bytes are the ones the
// copying path gives: the answer head and the frame's length go into the room in front.
TEST(Wire, StreamedAnswerIsFramedWhereItLies)
{
    DataPacket p;
    p.fields = {{"ch", FieldType::String, 20}, {"sl", FieldType::Float, 0}};
    for (int i = 0; i < 2000; ++i) p.appendRow({QStringLiteral("86%1").arg(i, 13, 10, QChar('0')), i + 0.5});
    for (const QString& message : {QString(), QStringLiteral("查询完成"), QString(300, QChar(u'长'))}) {
        PacketStream s(p.fieldCount(), 1 << 24, PacketStream::headSize(p.fields), QStringLiteral("too big"));
        for (int r = 0; r < p.rowCount(); ++r) {
            s.beginRow();
            for (int c = 0; c < p.fieldCount(); ++c) s.cell(p.fields[c].type, p.cell(r, c));
            s.endRow();
        }
        QByteArray rows = s.finish(p.fields, false);
        // Kept only as an address to compare later. If it lies inside the framed array, the rows
        // were never moved to other memory.
        const char* at = rows.constData();
        const QByteArray expected = frame(encodeAnswer(qint32(0), QList<Value>{message, OleVariant(p)}));
        // The rows are moved in, and the list is moved on below, so that the bytes have a single
        // owner. QByteArray shares its data implicitly, and a second holder would force a copy as
        // soon as the head is written in front.
        QList<Value> vars{message, OleVariant::fromEncodedPacket(std::move(rows))};
        const QByteArray framed = frame(encodeAnswer(qint32(0), std::move(vars)));
        EXPECT_EQ(framed, expected) << message.size();
        // a short message fits the room: no copy of the rows; a long one is copied, with the same bytes
        const bool inPlace = at > framed.constData() && at < framed.constData() + framed.size();
        // The messages have 0, 4 and 300 characters, so 20 merely separates short from long here;
        // it is not the size of the room.
        EXPECT_EQ(inPlace, message.size() < 20) << message.size();
    }
}

namespace {

// {"method": "M", "args": [<packet of one field and one row holding the raw CBOR cell>]}; with
// `rowsFirst` the rows come before the fields.
QByteArray callWithCell(const char* type, int size, const QByteArray& cell, bool rowsFirst = false)
{
    // The two entries are built apart so that their order in the packet can be swapped.
    QByteArray fields, rows;
    {
        QCborStreamWriter w(&fields);
        w.append(QLatin1String("fields"));
        w.startArray(1); w.startArray(3);
        w.append(QLatin1String("kc")); w.append(QLatin1String(type)); w.append(qint64(size));
        w.endArray(); w.endArray();
    }
    {
        QCborStreamWriter w(&rows);
        w.append(QLatin1String("rows"));
        // Both arrays are left open on purpose. Their lengths are fixed up front and need no
        // closing byte, so the raw cell appended after the block completes the row. The outer map
        // and the args array rely on the same.
        w.startArray(1); w.startArray(1);
    }
    rows += cell;
    QByteArray out;
    QCborStreamWriter w(&out);
    w.startMap(2);
    w.append(QLatin1String("method")); w.append(QLatin1String("M"));
    w.append(QLatin1String("args"));
    w.startArray(1);
    w.startMap(2);
    return out + (rowsFirst ? rows + fields : fields + rows);
}

QByteArray cborOf(const QCborValue& v) { return v.toCbor(); }

} // namespace

// A client's cells meet their declared types exactly: another kind, a text past the field's size,
// a number no field can hold are refused naming the field (never raised), whichever comes first,
// fields or rows; answers and stored rows still convert.
TEST(Wire, ExactCellsRefuseOtherKindsAndOverlongTexts)
{
    const QByteArray decimal = QByteArray::fromHex("c482231903e8"); // 1000 ten-thousandths
    // The mantissa is -2^64, which does not fit a signed 64-bit integer.
    const QByteArray hugeDecimal = QByteArray::fromHex("c482233bffffffffffffffff");
    // In ten-thousandths this is 9.3e18, just above the 64-bit maximum of about 9.22e18.
    const QByteArray pastMoney = QByteArray::fromHex("fb430a6ea3fd210000"); // 9.3e14
    const QByteArray nan = QByteArray::fromHex("f97e00"), inf = QByteArray::fromHex("fb7ff0000000000000");
    const QByteArray mapCell = QByteArray::fromHex("a1616101"), arrayCell = QByteArray::fromHex("820102");
    // Whatever passes the exact rule also passes conversion, so the two flags never read true and
    // then false. A string's size counts characters, not bytes: five Chinese characters fit size 5
    // and six do not. Size 0 sets no limit, a memo's size is not enforced, and null or undefined
    // fits under either rule. Conversion still refuses what has no value in the field's type, such
    // as NaN for a float or a map for a string.
    const struct {
        const char* type;
        int size;
        QByteArray cell;
        bool exact;   // decoded under CellRule::Exact
        bool convert; // decoded under CellRule::Convert
    } cases[] = {
        {"currency", 0, decimal, true, true},
        {"currency", 0, cborOf(5), true, true},
        {"currency", 0, cborOf(1.5), false, true},
        {"currency", 0, pastMoney, false, false},
        {"currency", 0, cborOf(QStringLiteral("1")), false, true},
        {"currency", 0, hugeDecimal, false, false},
        {"float", 0, cborOf(1.5), true, true},
        {"float", 0, cborOf(2), true, true},
        {"float", 0, decimal, true, true},
        {"float", 0, nan, false, false},
        {"float", 0, inf, false, false},
        {"float", 0, cborOf(QStringLiteral("1")), false, true},
        {"float", 0, cborOf(true), false, true},
        {"integer", 0, cborOf(7), true, true},
        {"integer", 0, cborOf(1.0), false, true},
        {"integer", 0, cborOf(1e300), false, false},
        {"largeint", 0, QByteArray::fromHex("3bffffffffffffffff"), false, false},
        {"boolean", 0, cborOf(true), true, true},
        {"boolean", 0, cborOf(1), false, true},
        {"boolean", 0, cborOf(QStringLiteral("1")), false, true},
        {"string", 5, cborOf(QStringLiteral("abcde")), true, true},
        {"string", 5, cborOf(QStringLiteral("中文五个字")), true, true},
        {"string", 5, cborOf(QStringLiteral("abcdef")), false, true},
        {"string", 5, cborOf(QStringLiteral("中文六个字符")), false, true},
        {"string", 0, cborOf(QString(100000, u'x')), true, true},
        {"string", 50, cborOf(12), false, true},
        {"string", 50, mapCell, false, false},
        {"string", 50, arrayCell, false, false},
        {"memo", 10, cborOf(QString(1000, u'x')), true, true},
        {"date", 0, cborOf(QStringLiteral("2026-01-05")), true, true},
        {"date", 0, cborOf(20260105), false, true},
        {"blob", 0, cborOf(QByteArray("\x01\x02", 2)), true, true},
        {"blob", 0, cborOf(QStringLiteral("x")), false, true},
        {"string", 5, cborOf(QCborValue::Null), true, true},
        {"currency", 0, cborOf(QCborValue::Undefined), true, true},
    };
    for (const auto& c : cases) {
        // With the rows first, the cells are read before their types are known, so the same
        // verdict has to be reached afterwards.
        for (bool rowsFirst : {false, true}) {
            for (CellRule rule : {CellRule::Exact, CellRule::Convert}) {
                const bool want = rule == CellRule::Exact ? c.exact : c.convert;
                const std::string what = std::string(c.type) + "(" + std::to_string(c.size) + ") " + c.cell.toHex().left(24).toStdString()
                    + (rowsFirst ? " rows first" : "") + (rule == CellRule::Exact ? " exact" : " convert");
                Message m;
                QString err;
                // Starts as false so that a throw, which skips the assignment, still leaves a
                // defined value for the checks that follow.
                bool ok = false;
                EXPECT_NO_THROW(ok = decodeMessage(callWithCell(c.type, c.size, c.cell, rowsFirst), &m, &err, rule)) << what;
                EXPECT_EQ(ok, want) << what << ": " << err.toStdString();
                if (ok) continue;
                EXPECT_TRUE(err.contains(QLatin1String("kc"))) << what << ": " << err.toStdString();
                // A refused call must still tell which method it was for and which argument was at
                // fault, here index 0, so the decoder has to keep what it read before the bad
                // cell.
                EXPECT_EQ(m.text(QStringLiteral("method")), QStringLiteral("M")) << what;
                EXPECT_EQ(m.faultArg, 0) << what;
            }
        }
    }
}
