// Packets kept column by column must travel and edit exactly as the row-by-row packets did: the
// bytes are checked against a small row-by-row encoder written the way the wire format reads.
#include "server_access/ClientDataSet.h"
#include "protocol/Wire.h"

#include <gtest/gtest.h>

#include <QCborStreamWriter>
#include <algorithm>
#include <limits>

using namespace tp;

namespace {

using Rows = QList<QList<QVariant>>;

// raw counts ten-thousandths of the money unit: cur(15000) is 1.5 and cur(-1) is -0.0001.
QVariant cur(qint64 raw) { return QVariant::fromValue(Currency::fromRaw(raw)); }

// The row-by-row packet encoder: one variant per cell, brought to its field's type (null when it
// cannot be), written with Qt's own CBOR writer.
QByteArray referenceEncode(const QList<FieldDef>& fields, const Rows& rows)
{
    QByteArray out;
    QCborStreamWriter w(&out);
    // Passing the count gives definite lengths throughout, which is the form the packet encoder is
    // compared with byte by byte.
    w.startMap(2);
    w.append(QLatin1String("fields"));
    w.startArray(fields.size());
    for (const FieldDef& f : fields) {
        w.startArray(3);
        w.append(f.name);
        w.append(fieldTypeName(f.type));
        w.append(qint64(f.size));
        w.endArray();
    }
    w.endArray();
    w.append(QLatin1String("rows"));
    w.startArray(rows.size());
    for (const QList<QVariant>& row : rows) {
        w.startArray(fields.size());
        for (int c = 0; c < fields.size(); ++c) {
            // A row shorter than the field list is filled up with nulls, so the array length
            // announced above still holds.
            QVariant v = c < row.size() ? row[c] : QVariant();
            // normalizeCell changes v in place. The continue matters: each pass must write exactly
            // one item, or the cells after it would shift by a column.
            if (!DataPacket::normalizeCell(fields[c].type, v) || !v.isValid()) { w.append(nullptr); continue; }
            switch (fields[c].type) {
            case FieldType::String: case FieldType::Memo: case FieldType::Date: case FieldType::DateTime: w.append(v.toString()); break;
            case FieldType::Integer: case FieldType::LargeInt: w.append(v.toLongLong()); break;
            case FieldType::Boolean: w.append(v.toBool()); break;
            case FieldType::Currency:
                // Tag 4 is CBOR's decimal fraction, a pair of exponent and mantissa. With the
                // exponent fixed at -4 the mantissa is the raw value itself: 1.5 is written as
                // [-4, 15000].
                w.append(QCborTag(4));
                w.startArray(2);
                w.append(qint64(-4));
                w.append(v.value<Currency>().raw());
                w.endArray();
                break;
            case FieldType::Float: w.append(v.toDouble()); break;
            case FieldType::Blob: w.append(v.toByteArray()); break;
            }
        }
        w.endArray();
    }
    w.endArray();
    w.endMap();
    return out;
}

QList<FieldDef> everyType()
{
    // The dataset tests address these columns by position as well as by name (index 0 is P_ID, 5
    // is dj, 9 is pic), so a new type belongs at the end.
    return {{"P_ID", FieldType::String, 20}, {"P_Name", FieldType::Memo, 0},  {"sl", FieldType::Integer, 0},
            {"big", FieldType::LargeInt, 0}, {"jy", FieldType::Boolean, 0},   {"dj", FieldType::Currency, 0},
            {"dzl", FieldType::Float, 0},    {"rq", FieldType::Date, 0},      {"sj", FieldType::DateTime, 0},
            {"pic", FieldType::Blob, 0}};
}

Rows everyTypeRows()
{
    // 80000 Chinese characters of three bytes each plus "end" make 240003 bytes, which needs a
    // four-byte length in CBOR.
    const QString longText = QString::fromUtf8("串号").repeated(40000) + QStringLiteral("end"); // past a 2-byte length
    const qint64 mx = std::numeric_limits<qint64>::max(), mn = std::numeric_limits<qint64>::min();
    // The numbers sit on encoding borders: 23 and -24 still fit into CBOR's initial byte, 24 and
    // -25 need one more. The second row is null throughout while the third holds empty texts, so
    // confusing null with empty shows up. The sign of -0.0 is seen only by the byte comparison, as
    // 0.0 == -0.0.
    return {
        {"A001", QString::fromUtf8("华为 Mate 60 “旗舰”"), qint64(3), mx, true, cur(mx), 0.85, "2024-02-29", "2024-02-29 23:59:59",
         QByteArray("\x00\xff\x10png", 6)},
        {QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
        {QString(""), QString(""), qint64(-7), mn, false, cur(mn), -0.0, "", "", QByteArray()},
        {QString::fromUtf8("😀\xee\x80\x80"), longText, qint64(23), qint64(24), false, cur(-1), 1e308, "2000-01-01", QVariant(),
         QByteArray(70000, '\0')},
        {"x", QString::fromUtf8("多行\r\n文本"), qint64(-24), qint64(-25), true, cur(0), 4.9e-324, QVariant(), "1999-12-31 00:00:00",
         QVariant()},
    };
}

DataPacket packetOf(const QList<FieldDef>& fields, const Rows& rows)
{
    DataPacket p;
    p.fields = fields;
    for (const auto& r : rows) p.appendRow(r);
    return p;
}

void expectCells(const DataPacket& p, const Rows& rows)
{
    // An ASSERT leaves this helper only, not the calling test, but it does stop the loops from
    // indexing rows that are not there.
    ASSERT_EQ(p.rowCount(), rows.size());
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < p.fieldCount(); ++c) {
            QVariant want = rows[r][c];
            // The expected value goes through the same normalization as a stored cell, so the rows
            // may be written with plain literals.
            ASSERT_TRUE(DataPacket::normalizeCell(p.fields[c].type, want));
            const QVariant got = p.cell(r, c);
            EXPECT_EQ(got.isValid(), want.isValid()) << "row " << r << " col " << c;
            if (want.isValid()) {
                // QVariant's == converts between numeric types, so an integer could equal a
                // double; the type is therefore compared on its own.
                EXPECT_EQ(got.metaType(), want.metaType()) << "row " << r << " col " << c;
                EXPECT_TRUE(got == want) << "row " << r << " col " << c;
            }
        }
}

QByteArray hex(const char* h) { return QByteArray::fromHex(h); }

} // namespace

// ---------------------------------------------------------------- encoding and decoding

TEST(PacketColumns, EveryTypeEncodesToTheRowByRowBytesAndDecodesBack)
{
    const QList<FieldDef> fields = everyType();
    const Rows rows = everyTypeRows();
    const DataPacket p = packetOf(fields, rows);
    expectCells(p, rows);

    const QByteArray bytes = encodePacket(p);
    EXPECT_EQ(bytes, referenceEncode(fields, rows));

    DataPacket q;
    QString err;
    ASSERT_TRUE(decodePacket(bytes, &q, &err)) << err.toStdString();
    EXPECT_EQ(q.fields, fields);
    EXPECT_TRUE(q == p);
    expectCells(q, rows);
    // Encoding the decoded packet again shows that nothing was lost that == might overlook.
    EXPECT_EQ(encodePacket(q), bytes);

    // inside an answer, as the proxy receives it
    Message m;
    // The answer holds status 0 as its result and the packet as its single var argument, hence one
    // entry in vars.
    ASSERT_TRUE(decodeMessage(encodeAnswer(qint32(0), {OleVariant(p)}), &m, &err)) << err.toStdString();
    ASSERT_EQ(m.vars.size(), 1);
    const auto* inAnswer = std::get_if<DataPacket>(&m.vars[0]);
    ASSERT_NE(inAnswer, nullptr);
    EXPECT_TRUE(*inAnswer == p);
}

TEST(PacketColumns, OtherWellFormedShapesDecodeToTheSamePacket)
{
    const QList<FieldDef> fields = {{"n", FieldType::String, 5}, {"sl", FieldType::Float, 0}, {"dj", FieldType::Currency, 0},
                                    {"k", FieldType::Integer, 0}};
    // In raw units 15000 is 1.5 and -123450000 is -12345. The hand-written item below spells the
    // same amounts as 15 with exponent -1 and -1234500 with exponent -2.
    const Rows rows = {{"ab", 1.5, cur(15000), qint64(2)}, {QVariant(), 2.0, cur(-123450000), qint64(-1)}};
    const QByteArray canonical = referenceEncode(fields, rows);

    // indefinite lengths, chunked texts, rows before fields, a half float, an integer in a float
    // field, a decimal with exponent -2 and a bool in an integer field's place are all still CBOR
    // (written by hand: {_ "rows": [_ [_ (_ "a" "b"), half 1.5, 4([-1, 15]), 2], [null, 2, 4([-2, -1234500]), -1]], "fields": [...]})
    const QByteArray fieldsPart = canonical.mid(1, canonical.indexOf("rows") - 2); // the "fields" key and its array
    // bf opens a map and 9f an array of unknown length; ff closes each. The first row uses the
    // open form and the second the counted form (84). The letters are separate literals because
    // hex() would read "a" as a digit. With the rows in front, the cells arrive before their field
    // types are known.
    const QByteArray item = hex("bf") + hex("64") + "rows" + hex("9f")
        + hex("9f") + hex("7f61") + "a" + hex("61") + "b" + hex("ff") + hex("f93e00") + hex("c482200f") + hex("02") + hex("ff")
        + hex("84f602c482213a0012d643") + hex("20")
        + hex("ff") + fieldsPart + hex("ff");
    DataPacket q;
    QString err;
    ASSERT_TRUE(decodePacket(item, &q, &err)) << err.toStdString();
    EXPECT_EQ(encodePacket(q), canonical);
}

TEST(PacketColumns, MalformedOrMisfittingCellsAreRefused)
{
    const QList<FieldDef> fields = {{"t", FieldType::String, 0}, {"k", FieldType::Integer, 0}};
    auto packet = [&](const QByteArray& rowsPart) {
        // An empty rows array is the single last byte, and a counted map has no end marker.
        // Cutting one byte therefore leaves a map that still waits for its second value, which
        // rowsPart supplies.
        return referenceEncode(fields, {}).chopped(1) + rowsPart; // drops the empty rows array
    };
    struct Case { const char* what; QByteArray item; };
    // The good form is 81 82 6161 01: one row, two cells, the one-byte text "a" and the number 1.
    // Each case bends one thing in it, for example 81 or 83 as the cell count, 65 announcing five
    // bytes where three follow, or 9affffffff claiming 4294967295 rows.
    const Case cases[] = {
        {"bad UTF-8", packet(hex("81826280ff01"))},
        {"overlong UTF-8", packet(hex("818262c0af01"))},
        {"a surrogate in UTF-8", packet(hex("818263eda08001"))},
        {"text in an integer field", packet(hex("8182616163616263"))},
        {"a short row", packet(hex("81816161"))},
        {"a long row", packet(hex("8183616101f6"))},
        {"a cut text", packet(hex("818265616263"))},
        {"more rows claimed than bytes", packet(hex("9affffffff82616101"))},
        {"a NaN", packet(hex("81826161f97e00"))},
        {"trailing bytes", packet(hex("8182616101")) + hex("00")},
        {"an unknown tag", packet(hex("81826161cc01"))},
    };
    for (const Case& c : cases) {
        DataPacket q;
        QString err;
        EXPECT_FALSE(decodePacket(c.item, &q, &err)) << c.what;
        EXPECT_FALSE(err.isEmpty()) << c.what;
        // A refused packet must leave no partly read rows behind.
        EXPECT_EQ(q.rowCount(), 0) << c.what;
    }
    // the same shape with good cells decodes, so each case fails for its own reason
    DataPacket q;
    QString err;
    EXPECT_TRUE(decodePacket(packet(hex("8182616101")), &q, &err)) << err.toStdString();

    // a money field's cells: only decimal fractions within the range of money
    const QList<FieldDef> money = {{"dj", FieldType::Currency, 0}};
    auto moneyPacket = [&](const QByteArray& rowsPart) { return referenceEncode(money, {}).chopped(1) + rowsPart; };
    // c4 is the decimal tag. 13 is the exponent 19, far outside the range of money; the next case
    // multiplies the largest 64-bit mantissa by ten; the last one ends after the exponent.
    const Case moneyCases[] = {
        {"another tag", moneyPacket(hex("8181cc01"))},
        {"a decimal that is no pair", moneyPacket(hex("8181c48101"))},
        {"a decimal of texts", moneyPacket(hex("8181c48261616162"))},
        {"a decimal exponent out of range", moneyPacket(hex("8181c4821301"))},
        {"a decimal beyond money's range", moneyPacket(hex("8181c482011b7fffffffffffffff"))},
        {"a cut decimal", moneyPacket(hex("8181c48223"))},
    };
    for (const Case& c : moneyCases) {
        DataPacket m;
        QString e;
        EXPECT_FALSE(decodePacket(c.item, &m, &e)) << c.what;
        // The message has to lead with the field's name so that the offending column can be found.
        EXPECT_TRUE(e.startsWith("field dj")) << c.what << ": " << e.toStdString();
        EXPECT_EQ(m.rowCount(), 0) << c.what;
    }
    DataPacket m;
    // 23 is the exponent -4 and 1903e8 the mantissa 1000, so the amount is 0.1 and its raw value
    // 1000.
    ASSERT_TRUE(decodePacket(moneyPacket(hex("8181c482231903e8")), &m, &err)) << err.toStdString();
    EXPECT_EQ(m.cell(0, 0).value<Currency>().raw(), 1000);
}

// ---------------------------------------------------------------- the dataset on columns

TEST(DataSetColumns, EditsInsertsAndDeletesGiveTheRowByRowPacket)
{
    const QList<FieldDef> fields = everyType();
    // The model is changed by hand after each dataset operation, and the two are compared as cells
    // and as bytes at the end.
    Rows model = everyTypeRows();
    ClientDataSet ds("CDS_XS");
    ds.LoadFromPacket(packetOf(fields, model));

    // an edit: longer and shorter texts, a null given a value, a value made null
    ds.First();
    ds.Edit();
    ds.FieldByName("P_Name").setAsString(QString::fromUtf8("荣耀 X50 加长的名称"));
    ds.FieldByName("P_ID").setAsString("B");
    ds.FieldByName("dj").setAsCurrency(Currency::fromRaw(std::numeric_limits<qint64>::min() + 1));
    ds.FieldByName("pic").Clear();
    ds.Post();
    model[0][1] = QString::fromUtf8("荣耀 X50 加长的名称");
    model[0][0] = "B";
    model[0][5] = cur(std::numeric_limits<qint64>::min() + 1);
    model[0][9] = QVariant();
    ds.Next();
    ds.Edit();
    ds.FieldByName("P_ID").setAsString(QString::fromUtf8("空值变成文本"));
    ds.FieldByName("jy").setAsBoolean(true);
    ds.FieldByName("dzl").setAsFloat(-2.5);
    ds.Post();
    // left(20) follows the declared width of P_ID; this six-character text passes whole.
    model[1][0] = QString::fromUtf8("空值变成文本").left(20);
    model[1][4] = true;
    model[1][6] = -2.5;

    // an insert before the third row, an append, a delete of the fourth
    ds.setRecNo(3);
    ds.Insert();
    ds.FieldByName("P_ID").setAsString("INS");
    ds.FieldByName("big").setAsInteger(42);
    ds.Post();
    model.insert(2, {"INS", QVariant(), QVariant(), qint64(42), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()});
    ds.Append();
    ds.FieldByName("P_Name").setAsString("");
    ds.FieldByName("rq").setValue("2026-12-16");
    ds.Post();
    // The empty P_Name must stay an empty text while the fields that were not set become null.
    model.append({QVariant(), "", QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), "2026-12-16", QVariant(), QVariant()});
    // After the insert, record 4 is the row that was third at the start, which is model index 3.
    ds.setRecNo(4);
    ds.Delete();
    model.removeAt(3);

    const DataPacket out = ds.ToPacket();
    expectCells(out, model);
    EXPECT_EQ(encodePacket(out), referenceEncode(fields, model));

    // a copy shares nothing it could change in the source
    ClientDataSet copy;
    copy.CopyDataSet(ds);
    copy.First();
    copy.Edit();
    copy.FieldByName("P_ID").setAsString("COPY");
    copy.Post();
    // The copy was edited and posted before this, so the source's bytes would differ if the two
    // shared column storage that an edit writes to.
    EXPECT_EQ(encodePacket(ds.ToPacket()), referenceEncode(fields, model));
    EXPECT_EQ(copy.FieldByName("P_ID").AsString(), "COPY");
}

TEST(DataSetColumns, RepeatedEditsOfLongTextsKeepEveryValue)
{
    ClientDataSet ds;
    ds.addFieldDef("bz", FieldType::Memo);
    ds.addFieldDef("bh", FieldType::Integer);
    ds.CreateDataSet();
    for (int i = 0; i < 200; ++i) {
        ds.Append();
        ds.FieldByName("bz").setAsString(QString(1000, QChar(u'a' + i % 26)));
        ds.FieldByName("bh").setAsInteger(i);
        ds.Post();
    }
    // enough rewriting that the column's dead bytes are dropped several times over
    for (int pass = 0; pass < 30; ++pass) {
        ds.First();
        while (!ds.Eof()) {
            ds.Edit();
            // Both length and letter change with the pass, so a stale value cannot pass for a new
            // one. The 30 passes write about six million characters, while the column holds some
            // 200 thousand live ones.
            ds.FieldByName("bz").setAsString(QString(1000 + pass, QChar(u'A' + (ds.FieldByName("bh").AsInteger() + pass) % 26)));
            ds.Post();
            ds.Next();
        }
    }
    ds.First();
    // The last pass is 29, hence the length 1029; row 0 holds the letter D because 29 % 26 is 3.
    for (int i = 0; i < 200; ++i, ds.Next())
        ASSERT_EQ(ds.FieldByName("bz").AsString(), QString(1029, QChar(u'A' + (i + 29) % 26))) << i;
}

TEST(DataSetColumns, TextIndexOrdersLikeQStringWithNullsFirst)
{
    // ASCII, Chinese, U+E000.. and characters past U+FFFF: UTF-16 order differs from UTF-8 bytes there
    const QStringList texts = {QString::fromUtf8("b"), QString::fromUtf8("串号"), QString::fromUtf8("\xee\x80\x80"),
                               QString::fromUtf8("😀"), QString::fromUtf8("ab"), QString::fromUtf8("\xef\xbc\xa1"),
                               QString(), QString::fromUtf8("a"), QString::fromUtf8("𠀀x"), QString::fromUtf8("串")};
    ClientDataSet ds;
    ds.addFieldDef("mc", FieldType::String, 20);
    ds.CreateDataSet();
    for (const QString& t : texts) {
        ds.Append();
        if (!t.isNull()) ds.FieldByName("mc").setAsString(t);
        else ds.FieldByName("mc").Clear();
        ds.Post();
    }
    QStringList want = texts;
    // None of the texts is empty, so this takes out just the null entry; its place in front is
    // marked by "<null>" below.
    want.removeAll(QString());
    // QString compares UTF-16 code units. The emoji starts with the surrogate D83D and sorts
    // before U+E000, although its UTF-8 form starts with f0 and would come after ee.
    std::stable_sort(want.begin(), want.end(), [](const QString& a, const QString& b) { return QString::compare(a, b) < 0; });
    want.prepend("<null>");
    // Set after the rows are in, so the existing rows have to be put in order.
    ds.setIndexFieldNames("mc");
    QStringList got;
    for (ds.First(); !ds.Eof(); ds.Next()) got << (ds.FieldByName("mc").IsNull() ? QStringLiteral("<null>") : ds.FieldByName("mc").AsString());
    EXPECT_EQ(got, want);
}
