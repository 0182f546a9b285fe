/*
 * Exercises ClientDataSet and DataSetModel through their public calls: packets in and out, fields,
 * editing, locate, filter, index, aggregates, signals and the Qt model. A test either builds a
 * document-line dataset with defineLines and addLine or loads a DataPacket, acts on it, and reads
 * the result back through walk, ToPacket or the model. defineLines has to run before addLine,
 * because a dataset that is not active refuses Append. Many checks depend on the cursor: RecNo
 * counts from 1 within the current view, so filter, index, Post and Delete all influence which
 * record the next field read sees. The model tests share a fixture that keeps an item model tester
 * attached, so the model's notifications are checked along with the values.
 */
#include "server_access/ClientDataSet.h"
#include "server_access/DataSetModel.h"
#include "protocol/Exception.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <cstdio>
#include <limits>
#include <ostream>

// GoogleTest finds this by argument-dependent lookup, so it has to sit in the global namespace
// beside QString and not in the anonymous one below. It makes a failed comparison print readable
// text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace tp;

namespace {

QVariant cur(Currency c) { return QVariant::fromValue(c); }
// The parse result is dereferenced without a check, so the text must be a valid amount.
QVariant cur(const char* text) { return QVariant::fromValue(*Currency::parse(QString::fromLatin1(text))); }
// Gives a literal the 64-bit type that the dataset stores for integer cells; a bare 3 would make
// an int variant.
QVariant i64(qint64 v) { return QVariant(v); }

// A document-line dataset: serial, quantity, price, ticked, number, date.
void defineLines(ClientDataSet& ds)
{
    // Clearing first lets the list start from nothing. The order below matters to callers:
    // Fields(2) must be "dj" and cell(0, 0) must be "ch".
    ds.clearFieldDefs();
    ds.addFieldDef("ch", FieldType::String, 10);
    ds.addFieldDef("sl", FieldType::Float);
    ds.addFieldDef("dj", FieldType::Currency);
    ds.addFieldDef("xz", FieldType::Boolean);
    ds.addFieldDef("bh", FieldType::Integer);
    ds.addFieldDef("rq", FieldType::Date);
    ds.CreateDataSet();
}

// Leaves "rq" unset, so the date is null in every line added here. After Post the cursor is on the
// new row if the view shows it, at its sorted place when an index is in force.
void addLine(ClientDataSet& ds, const QVariant& ch, double sl, const QVariant& dj, bool xz, qint64 bh)
{
    ds.Append();
    ds.FieldByName("ch").setValue(ch);
    ds.FieldByName("sl").setAsFloat(sl);
    ds.FieldByName("dj").setValue(dj);
    ds.FieldByName("xz").setAsBoolean(xz);
    ds.FieldByName("bh").setAsInteger(bh);
    ds.Post();
}

// The values of one field over the view, walked the way forms walk a dataset.
QStringList walk(ClientDataSet& ds, const QString& field)
{
    // Starts with First, which posts a changed record that is still being edited, and finishes
    // with Eof set. Callers that need a particular current record must position the cursor again
    // afterwards.
    QStringList out;
    ds.First();
    while (!ds.Eof()) {
        // AsString gives "" for a null, so nulls are marked apart here; otherwise they would look
        // the same as empty text.
        out << (ds.FieldByName(field).IsNull() ? QStringLiteral("<null>") : ds.FieldByName(field).AsString());
        ds.Next();
    }
    return out;
}

// The cells are already in the form the dataset stores (64-bit integers, dates as ISO text),
// because the round trip compares the whole packet with what comes back. The rows cover, in order,
// upper extremes, nulls with the lower extremes, and values next to zero or empty.
DataPacket samplePacket()
{
    DataPacket p;
    p.fields = {{"P_ID", FieldType::String, 50}, {"P_Name", FieldType::Memo, 0},   {"sl", FieldType::Integer, 0},
                {"big", FieldType::LargeInt, 0}, {"stop", FieldType::Boolean, 0}, {"je", FieldType::Currency, 0},
                {"dzl", FieldType::Float, 0},    {"rq", FieldType::Date, 0},      {"sj", FieldType::DateTime, 0},
                {"pic", FieldType::Blob, 0}};
    // The blob needs its explicit length of 6: its first byte is zero, and a length taken from the
    // C string would stop there and give an empty array.
    p.appendRow({"A001", QString::fromUtf8("华为 Mate 60 “旗舰”"), i64(3), i64(std::numeric_limits<qint64>::max()), true,
                 cur(Currency::fromRaw(std::numeric_limits<qint64>::max())), 0.85, "2024-02-29", "2024-02-29 23:59:59",
                 QByteArray("\x00\xff\x10png", 6)});
    p.appendRow({"A002", QVariant(), QVariant(), i64(std::numeric_limits<qint64>::min()), false,
                 cur(Currency::fromRaw(std::numeric_limits<qint64>::min())), QVariant(), QVariant(), QVariant(), QByteArray()});
    // "-0.0001" is a raw value of -1, the smallest step below zero that a Currency holds, so any
    // detour through fewer decimals would lose it.
    p.appendRow({QString(""), "", i64(-7), i64(0), QVariant(), cur("-0.0001"), -1e-9, "2000-01-01", QVariant(), QVariant()});
    return p;
}

// ---------------------------------------------------------------- packets

TEST(ClientDataSetPacket, RoundTripKeepsEveryCellIncludingNullsBlobsChineseAndCurrencyExtremes)
{
    const DataPacket p = samplePacket();
    ClientDataSet ds("CDS_XS");
    ds.LoadFromPacket(p);
    EXPECT_EQ(ds.RecordCount(), 3);
    EXPECT_EQ(ds.FieldDefs(), p.fields);
    EXPECT_EQ(ds.ToPacket(), p);

    ds.First();
    EXPECT_EQ(ds.FieldByName("p_name").AsString(), QString::fromUtf8("华为 Mate 60 “旗舰”"));
    EXPECT_EQ(ds.FieldByName("JE").AsCurrency().raw(), std::numeric_limits<qint64>::max());
    EXPECT_EQ(ds.FieldByName("pic").AsBytes(), QByteArray("\x00\xff\x10png", 6));
    // The second record shows how nulls read: IsNull is true, while the typed getters give "" and
    // 0 instead of throwing.
    ds.Next();
    EXPECT_TRUE(ds.FieldByName("P_Name").IsNull());
    EXPECT_EQ(ds.FieldByName("P_Name").AsString(), "");
    EXPECT_EQ(ds.FieldByName("sl").AsInteger(), 0);
    EXPECT_EQ(ds.FieldByName("je").AsCurrency().raw(), std::numeric_limits<qint64>::min());
    ds.Next();
    EXPECT_FALSE(ds.FieldByName("P_ID").IsNull()) << "an empty text is not null";

    // A copy and a reload through the variant give the same packet.
    ClientDataSet copy;
    copy.CopyDataSet(ds);
    EXPECT_EQ(copy.ToPacket(), p);
    copy.setData(ds.Data());
    EXPECT_EQ(copy.ToPacket(), p);
}

TEST(ClientDataSetPacket, CellsAreBroughtToTheirFieldTypesAndBadCellsLeaveTheDataSetAlone)
{
    DataPacket p;
    p.fields = {{"n", FieldType::Integer, 0}, {"m", FieldType::Currency, 0}, {"d", FieldType::Date, 0}, {"b", FieldType::Boolean, 0}};
    // None of these cells has its field's stored type. Loading turns the int into a 64-bit
    // integer, 12.5 into raw 125000 (four decimals), the QDate into "2024-01-02" and the text "1"
    // into true.
    p.appendRow({int(5), 12.5, QDate(2024, 1, 2), "1"});
    ClientDataSet ds;
    ds.LoadFromPacket(p);
    const DataPacket out = ds.ToPacket();
    EXPECT_EQ(out.cell(0, 0).metaType().id(), QMetaType::LongLong);
    EXPECT_EQ(out.cell(0, 1).value<Currency>(), Currency::fromRaw(125000));
    EXPECT_EQ(out.cell(0, 2), QVariant("2024-01-02"));
    EXPECT_EQ(out.cell(0, 3), QVariant(true));

    // One good row followed by one whose text cannot become an Integer. The load is refused as a
    // whole, so the dataset must still equal the packet taken before it.
    DataPacket bad = p;
    bad.appendRow({"not a number", 1, "2024-01-03", true});
    EXPECT_THROW(ds.LoadFromPacket(bad), Exception);
    EXPECT_EQ(ds.RecordCount(), 1);
    EXPECT_EQ(ds.ToPacket(), out);
}

TEST(ClientDataSetPacket, EmptyAnswerKeepsTheAnswersFieldsAndOtherVariantsCloseOrFail)
{
    ClientDataSet ds;
    ds.LoadFromPacket(samplePacket());
    // A packet with fields but no rows still replaces the field list: the dataset stays active
    // with Bof and Eof both set, and the old "P_ID" is gone. Reading a field with no current
    // record gives null.
    DataPacket empty;
    empty.fields = {{"id", FieldType::String, 20}, {"zje", FieldType::Currency, 0}};
    ds.LoadFromPacket(empty);
    EXPECT_TRUE(ds.Active());
    EXPECT_TRUE(ds.IsEmpty());
    EXPECT_TRUE(ds.Eof() && ds.Bof());
    EXPECT_EQ(ds.FieldCount(), 2);
    EXPECT_TRUE(ds.FieldByName("ZJE").IsNull());
    EXPECT_FALSE(ds.FindField("P_ID"));
    EXPECT_EQ(ds.FieldDefs(), empty.fields);
    EXPECT_EQ(ds.ToPacket(), empty);

    // Bytes that are not a packet are an error and leave the dataset open, whereas the null
    // variant further down is a request to close it.
    EXPECT_THROW(ds.setData(OleVariant::fromBytes("xx")), Exception);
    EXPECT_TRUE(ds.Active());
    // The spy is attached only now, so its count covers just the close caused by the null variant
    // and not the loads above.
    QSignalSpy closed(&ds, &ClientDataSet::afterClose);
    ds.setData(OleVariant());
    EXPECT_FALSE(ds.Active());
    EXPECT_EQ(closed.count(), 1);
    EXPECT_THROW(ds.Append(), Exception);
}

// ---------------------------------------------------------------- fields

TEST(ClientDataSetFields, FieldByNameIgnoresCaseAndConvertsLikeThePlatform)
{
    ClientDataSet ds("CDS_Test");
    defineLines(ds);
    EXPECT_THROW(ds.FieldByName("nope"), Exception);
    EXPECT_FALSE(ds.FindField("nope").isValid());
    EXPECT_EQ(ds.FieldByName("CH").FieldName(), "ch");
    EXPECT_EQ(ds.Fields(2).FieldName(), "dj");

    // In binary floating point 0.1 + 0.2 is 0.30000000000000004. The text must still be "0.3", so
    // AsString has to drop the last digits of the double.
    addLine(ds, "12", 0.1 + 0.2, cur("12.5"), true, 7);
    EXPECT_EQ(ds.FieldByName("Sl").AsString(), "0.3");
    EXPECT_EQ(ds.FieldByName("DJ").AsString(), "12.5");
    EXPECT_EQ(ds.FieldByName("dj").AsFloat(), 12.5);
    EXPECT_EQ(ds.FieldByName("xz").AsString(), "True");
    EXPECT_EQ(ds.FieldByName("ch").AsInteger(), 12);
    EXPECT_EQ(ds.FieldByName("bh").AsCurrency(), Currency::fromInt(7));
    EXPECT_TRUE(ds.FieldByName("bh").AsBoolean());
    EXPECT_TRUE(ds.FieldByName("rq").IsNull());
    // A null date reads as an invalid QDateTime, not as some default day.
    EXPECT_EQ(ds.FieldByName("rq").AsDateTime(), QDateTime());

    ds.Edit();
    ds.FieldByName("ch").setAsString("abc");
    // Text that is not a number throws when read as an integer, unlike a null, which reads as 0.
    EXPECT_THROW(ds.FieldByName("ch").AsInteger(), Exception);
    ds.FieldByName("ch").setAsString("0123456789ABC"); // String(10) keeps ten characters
    EXPECT_EQ(ds.FieldByName("ch").AsString(), "0123456789");
    // A Date field keeps only the day, so the 10:00 given here is dropped.
    ds.FieldByName("rq").setAsDateTime(QDateTime(QDate(2024, 3, 1), QTime(10, 0)));
    EXPECT_EQ(ds.FieldByName("rq").AsString(), "2024-03-01");
    EXPECT_EQ(ds.FieldByName("rq").AsDateTime().date(), QDate(2024, 3, 1));
    // Rounded to four decimals, not cut: 3.14159 becomes 3.1416, raw 31416, where cutting would
    // give 31415.
    ds.FieldByName("dj").setAsString("3.14159");
    EXPECT_EQ(ds.FieldByName("dj").AsCurrency().raw(), 31416);
    EXPECT_THROW(ds.FieldByName("bh").setAsString("x1"), Exception);
    EXPECT_EQ(ds.FieldByName("bh").AsInteger(), 7) << "a refused value changes nothing";
    ds.Post();
    EXPECT_THROW(ds.FieldByName("bh").setAsInteger(1), Exception) << "not in edit mode";
}

// ---------------------------------------------------------------- editing

TEST(ClientDataSetEditing, AppendInsertEditCancelPostAndDelete)
{
    ClientDataSet ds;
    defineLines(ds);
    EXPECT_EQ(ds.State(), DataSetState::Browse);
    addLine(ds, "A", 1, cur("1"), false, 1);
    addLine(ds, "C", 1, cur("3"), false, 3);
    EXPECT_EQ(ds.RecNo(), 2);

    ds.setRecNo(2);
    // Insert places the new record before the current one, so with the cursor on C the new B ends
    // up between A and C.
    ds.Insert(); // before C
    ds.FieldByName("ch").setAsString("B");
    EXPECT_EQ(ds.State(), DataSetState::Insert);
    EXPECT_EQ(ds.RecordCount(), 2) << "not part of the dataset before Post";
    ds.Post();
    EXPECT_EQ(walk(ds, "ch"), (QStringList{"A", "B", "C"}));

    ds.setRecNo(1);
    ds.Edit();
    ds.FieldByName("ch").setAsString("X");
    EXPECT_EQ(ds.FieldByName("ch").AsString(), "X") << "reads see the buffer";
    // Taking a packet has a side effect: the pending edit is posted first, which is why the state
    // is Browse on the next check.
    EXPECT_EQ(ds.ToPacket().cell(0, 0), QVariant("X")) << "ToPacket posts the pending edit";
    EXPECT_EQ(ds.State(), DataSetState::Browse);

    // Cancel goes back to the last posted value, here "X", and not to the "A" the record began
    // with.
    ds.Edit();
    ds.FieldByName("ch").setAsString("Y");
    ds.Cancel();
    EXPECT_EQ(ds.FieldByName("ch").AsString(), "X");

    // Moving the cursor posts a changed record; an unchanged Append is dropped.
    ds.Edit();
    ds.FieldByName("sl").setAsFloat(5);
    ds.Next();
    ds.First();
    EXPECT_EQ(ds.FieldByName("sl").AsFloat(), 5.0);
    // Nothing is written to the new record before First moves away, so it is discarded and the
    // count stays at 3.
    ds.Append();
    ds.First();
    EXPECT_EQ(ds.RecordCount(), 3);

    // Delete: the cursor goes to the next record; deleting the last one leaves Eof set.
    ds.setRecNo(2);
    ds.Delete();
    EXPECT_EQ(ds.FieldByName("ch").AsString(), "C");
    EXPECT_FALSE(ds.Eof());
    // C is the last row, so the cursor falls back to record 1, yet Eof is set. A loop that runs
    // until Eof therefore ends here instead of visiting an earlier record again.
    ds.Delete();
    EXPECT_EQ(ds.RecNo(), 1);
    EXPECT_TRUE(ds.Eof());
    // With the last remaining row gone there is no current record: RecNo is -1 and a further
    // Delete throws.
    ds.Delete();
    EXPECT_TRUE(ds.IsEmpty());
    EXPECT_EQ(ds.RecNo(), -1);
    EXPECT_THROW(ds.Delete(), Exception);
}

TEST(ClientDataSetEditing, FormLoopsWalkAndDeleteTheRightRows)
{
    ClientDataSet ds;
    defineLines(ds);
    // The two neighbouring empty serials are the hard case: a loop that steps on after a deletion
    // would skip the second one. Rows 1, 3 and 4 have to go, leaving 0, 2 and 5.
    const char* serials[] = {"A", "", "B", "", "", "C"};
    for (int i = 0; i < 6; ++i) addLine(ds, serials[i], i, cur("1"), false, i);

    ds.DisableControls();
    ds.First();
    while (!ds.Eof()) {
        // Next runs only when nothing was deleted, because Delete already puts the cursor on the
        // following record.
        if (ds.FieldByName("ch").AsString().isEmpty()) ds.Delete();
        else ds.Next();
    }
    ds.EnableControls();
    EXPECT_EQ(walk(ds, "ch"), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(walk(ds, "bh"), (QStringList{"0", "2", "5"}));

    // Walking backwards.
    QStringList back;
    // Bof becomes true only when Prior is called on the first record, not on arriving there, so
    // "A" is still collected before the loop ends.
    ds.Last();
    while (!ds.Bof()) {
        back << ds.FieldByName("ch").AsString();
        ds.Prior();
    }
    EXPECT_EQ(back, (QStringList{"C", "B", "A"}));

    // Removes the rows but keeps the six fields and leaves the dataset usable, as the Edit below
    // shows.
    ds.EmptyDataSet();
    EXPECT_TRUE(ds.IsEmpty());
    EXPECT_EQ(ds.FieldCount(), 6);
    ds.Edit(); // on an empty dataset this appends
    EXPECT_EQ(ds.State(), DataSetState::Insert);
    ds.Cancel();
}

TEST(ClientDataSetEditing, CreateDataSetRefusesRepeatedNames)
{
    ClientDataSet ds("CDS_Copy");
    ds.addFieldDef("ch", FieldType::String, 50);
    // Field lookup ignores case, so "ch" and "CH" would be one name for two columns. The clash is
    // found in CreateDataSet, not when the definition is added, and the dataset stays closed.
    ds.addFieldDef("CH", FieldType::String, 50);
    EXPECT_THROW(ds.CreateDataSet(), Exception);
    EXPECT_FALSE(ds.Active());
}

// ---------------------------------------------------------------- locate and filter

TEST(ClientDataSetLocate, FindsByOneOrSeveralFieldsWithTheOptions)
{
    ClientDataSet ds;
    defineLines(ds);
    addLine(ds, "Abc123", 1, cur("1"), false, 10);
    addLine(ds, "abc", 2, cur("2"), true, 20);
    addLine(ds, QVariant(), 3, cur("3"), false, 30);
    addLine(ds, "abc", 4, cur("2"), false, 40);

    struct Case { QString fields; QVariantList values; LocateOptions opt; int recNo; };
    // The first option ignores case, the second accepts a value that is only the beginning of the
    // field. "ABC" ignoring case finds record 2, since "Abc123" is longer; "ab" with both options
    // finds record 1. Empty text and null both match the null in record 3. With "ch;xz" both
    // values must fit, so record 2 (ticked) is passed over for 4. A value that cannot be
    // converted, such as "x" for "bh", is a miss, not an error.
    const Case cases[] = {
        {"ch", {"abc"}, {}, 2},
        {"CH", {"ABC"}, {true, false}, 2},
        {"ch", {"ABC"}, {}, -1},
        {"ch", {"Abc"}, {false, true}, 1},
        {"ch", {"ab"}, {true, true}, 1},
        {"ch", {""}, {}, 3},
        {"ch", {QVariant()}, {}, 3},
        {"ch;dj", {"abc", cur("2")}, {}, 2},
        {"ch;xz", {"abc", false}, {}, 4},
        {"bh", {"30"}, {}, 3},
        {"bh", {"x"}, {}, -1},
        {"dj", {2.0}, {}, 2},
    };
    for (const Case& c : cases) {
        // Starting from record 1 gives a known position to compare with when the search misses.
        ds.First();
        const bool found = ds.Locate(c.fields, c.values, c.opt);
        EXPECT_EQ(found, c.recNo > 0) << c.fields.toStdString() << " " << c.values.first().toString().toStdString();
        EXPECT_EQ(ds.RecNo(), c.recNo > 0 ? c.recNo : 1) << "a miss leaves the cursor";
    }
    // An unknown field, or fewer values than fields, is a caller's mistake and throws instead of
    // returning false.
    EXPECT_THROW(ds.Locate("zz", QVariant(1)), Exception);
    EXPECT_THROW(ds.Locate("ch;bh", QVariantList{"a"}), Exception);
}

TEST(ClientDataSetFilter, PredicateLimitsTheViewButNotThePacket)
{
    ClientDataSet ds;
    defineLines(ds);
    // Even rows are ticked, so the filter below keeps S0, S2 and S4.
    for (int i = 0; i < 6; ++i) addLine(ds, QString("S%1").arg(i), i, cur("1"), i % 2 == 0, i);
    const int xz = ds.FieldIndex("xz");
    ds.setFilter([xz](const RecordRef& r) { return r.value(xz).toBool(); });
    EXPECT_EQ(ds.RecordCount(), 6) << "the predicate waits for Filtered";
    ds.setFiltered(true);
    EXPECT_EQ(walk(ds, "ch"), (QStringList{"S0", "S2", "S4"}));
    // S1 exists in storage but is filtered out: Locate searches the view, while ToPacket still
    // delivers all six rows.
    EXPECT_FALSE(ds.Locate("ch", QVariant("S1")));
    EXPECT_EQ(ds.ToPacket().rowCount(), 6);

    // A posted change that fails the filter leaves the view; an appended row outside it is kept hidden.
    ds.First();
    ds.Edit();
    ds.FieldByName("xz").setAsBoolean(false);
    ds.Post();
    EXPECT_EQ(walk(ds, "ch"), (QStringList{"S2", "S4"}));
    // The unticked S6 fails the predicate, so the view keeps its two rows although storage now
    // holds seven.
    addLine(ds, "S6", 6, cur("1"), false, 6);
    EXPECT_EQ(ds.RecordCount(), 2);

    // A new predicate applies at once; predicates may read fields by name.
    ds.setFilter([](const RecordRef& r) { return r.FieldByName("CH").AsString().contains("5") || r.FieldByName("bh").AsInteger() == 6; });
    EXPECT_EQ(walk(ds, "ch"), (QStringList{"S5", "S6"}));
    // The walk above left the cursor at the end of the view; removing the filter shows all seven
    // rows with the first one current.
    ds.setFiltered(false);
    EXPECT_EQ(ds.RecordCount(), 7);
    EXPECT_EQ(ds.RecNo(), 1);
}

// ---------------------------------------------------------------- index

TEST(ClientDataSetIndex, SortsBothWaysWithStableTiesAndNulls)
{
    ClientDataSet ds;
    defineLines(ds);
    // bh numbers the rows so the tie order can be seen.
    addLine(ds, "b", 2, cur("5"), false, 1);
    addLine(ds, QVariant(), 1, cur("1"), false, 2);
    addLine(ds, "a", 2, cur("9"), false, 3);
    addLine(ds, "b", 3, cur("5"), false, 4);
    addLine(ds, "a", 1, QVariant(), false, 5);

    ds.setIndexFieldNames("ch");
    EXPECT_EQ(walk(ds, "bh"), (QStringList{"2", "3", "5", "1", "4"})) << "null first, ties in storage order";
    // Descending is not the ascending result read backwards, which would give 4, 1, 5, 3, 2. Only
    // the keys are reversed; equal keys keep their storage order.
    ds.setIndexFieldNames("ch", true);
    EXPECT_EQ(walk(ds, "bh"), (QStringList{"1", "4", "3", "5", "2"})) << "descending: ties still in storage order";
    // "sl" decides between equal "ch": the two "a" rows have 2 and 1, so row 5 now comes before
    // row 3.
    ds.setIndexFieldNames("CH;sl");
    EXPECT_EQ(walk(ds, "bh"), (QStringList{"2", "5", "3", "1", "4"}));
    // Nulls rank below every amount, so in descending order row 5 comes last.
    ds.setIndexFieldNames("dj", true);
    EXPECT_EQ(walk(ds, "bh"), (QStringList{"3", "1", "4", "2", "5"}));
    // A refused index leaves the previous one in force.
    EXPECT_THROW(ds.setIndexFieldNames("nope"), Exception);
    EXPECT_EQ(ds.IndexFieldNames(), "dj");

    // The current record stays current when the order changes.
    ASSERT_TRUE(ds.Locate("bh", QVariant(4)));
    // An empty name returns to storage order. Row 4 was third under "dj" descending and is fourth
    // now, so RecNo changes while the record stays the same.
    ds.setIndexFieldNames("");
    EXPECT_EQ(ds.RecNo(), 4);
    EXPECT_EQ(ds.FieldByName("bh").AsInteger(), 4);

    // Posted rows take their place in the order.
    ds.setIndexFieldNames("bh");
    // The row goes to the front because its key 0 is the smallest, and the cursor goes with it.
    addLine(ds, "z", 0, cur("0"), false, 0);
    EXPECT_EQ(ds.RecNo(), 1);
    // Last is the row with "bh" 5; changing the key to -1 moves it from the end to record 1 when
    // it is posted.
    ds.Last();
    ds.Edit();
    ds.FieldByName("bh").setAsInteger(-1);
    ds.Post();
    EXPECT_EQ(ds.RecNo(), 1);
    EXPECT_EQ(walk(ds, "bh"), (QStringList{"-1", "0", "1", "2", "3", "4"}));
}

TEST(ClientDataSetIndex, NamedIndexLikeTheGridsPxAndItsClearing)
{
    ClientDataSet ds;
    defineLines(ds);
    for (int i : {3, 1, 2}) addLine(ds, QString::number(i), i, cur("1"), false, i);
    // The third argument asks for descending order. Index names ignore case, so "PX" counts as
    // already taken.
    ds.AddIndex("px", "bh", true);
    EXPECT_THROW(ds.AddIndex("PX", "bh"), Exception);
    ds.setIndexName("px");
    EXPECT_EQ(ds.IndexName(), "px");
    // A named index and a list of index fields are separate settings: selecting "px" leaves
    // IndexFieldNames empty.
    EXPECT_EQ(ds.IndexFieldNames(), "");
    EXPECT_EQ(walk(ds, "bh"), (QStringList{"3", "2", "1"}));

    // Loading new rows keeps the index while its field exists ...
    DataPacket p;
    p.fields = {{"bh", FieldType::Integer, 0}};
    p.appendRow({i64(1)});
    p.appendRow({i64(5)});
    ds.LoadFromPacket(p);
    EXPECT_EQ(walk(ds, "bh"), (QStringList{"5", "1"}));
    // ... and the query routine's clearing shows the server's order again.
    ds.setIndexName("");
    ds.LoadFromPacket(p);
    EXPECT_EQ(walk(ds, "bh"), (QStringList{"1", "5"}));

    ds.setIndexName("px");
    // Deleting the index in use also deselects it, so the rows return to storage order and the
    // name is unknown from then on.
    ds.DeleteIndex("px");
    EXPECT_EQ(ds.IndexName(), "");
    EXPECT_EQ(walk(ds, "bh"), (QStringList{"1", "5"}));
    EXPECT_THROW(ds.setIndexName("px"), Exception);

    // An index whose field is missing from the new packet is dropped.
    ds.setIndexFieldNames("bh");
    DataPacket other;
    other.fields = {{"id", FieldType::String, 10}};
    ds.LoadFromPacket(other);
    EXPECT_EQ(ds.IndexFieldNames(), "");
}

// ---------------------------------------------------------------- aggregates

TEST(ClientDataSetAggregates, FootersCountOnlyTheRowsThatPassTheFilter)
{
    ClientDataSet ds;
    defineLines(ds);
    addLine(ds, "A", 1.5, cur("10.25"), true, 1);
    addLine(ds, "B", 2, cur("0.01"), false, 2);
    addLine(ds, "C", 3, cur("5"), true, 3);
    addLine(ds, "D", 4, QVariant(), true, 4);

    // 10.25 + 0.01 + 5 is 15.26, raw 152600; the null in D adds nothing. Count without a field
    // counts rows (4), with a field only its non-null values (3).
    EXPECT_EQ(ds.Sum("dj").value<Currency>(), Currency::fromRaw(152600));
    EXPECT_EQ(ds.Count(), 4);
    EXPECT_EQ(ds.Count("dj"), 3);
    EXPECT_EQ(ds.Sum("bh").toLongLong(), 10);
    EXPECT_EQ(ds.Sum("bh").metaType().id(), QMetaType::LongLong);

    // B drops out. "sl" sums to 1.5 + 3 + 4 = 8.5. The average of "dj" is 15.25 / 2 = 7.625, raw
    // 76250, because D passes the filter but has no amount.
    ds.setFilter([](const RecordRef& r) { return r.FieldByName("xz").AsBoolean(); });
    ds.setFiltered(true);
    EXPECT_EQ(ds.Count(), 3);
    EXPECT_DOUBLE_EQ(ds.Sum("sl").toDouble(), 8.5);
    EXPECT_EQ(ds.Sum("dj").value<Currency>(), Currency::fromRaw(152500));
    EXPECT_EQ(ds.Avg("dj").value<Currency>(), Currency::fromRaw(76250)) << "nulls are not counted";
    EXPECT_EQ(ds.Min("ch").toString(), "A");
    EXPECT_EQ(ds.Max("dj").value<Currency>(), Currency::fromRaw(102500));
    // The average of an integer field is a floating-point value: (1 + 3 + 4) / 3, not a whole 2.
    EXPECT_DOUBLE_EQ(ds.Avg("bh").toDouble(), 8.0 / 3);
    EXPECT_FALSE(ds.Sum("ch").isValid());

    // Over no rows a sum is still a valid zero, while average and maximum have no answer and come
    // back invalid.
    ds.setFilter([](const RecordRef&) { return false; });
    EXPECT_EQ(ds.Count(), 0);
    EXPECT_EQ(ds.Sum("dj").value<Currency>(), Currency());
    EXPECT_FALSE(ds.Avg("dj").isValid());
    EXPECT_FALSE(ds.Max("bh").isValid());
}

// ---------------------------------------------------------------- signals and the model

TEST(ClientDataSetSignals, DisabledControlsSendOneResetAtTheEnd)
{
    ClientDataSet ds;
    defineLines(ds);
    // The spies are attached after defineLines, so creating the dataset does not count.
    QSignalSpy about(&ds, &ClientDataSet::aboutToReset);
    QSignalSpy reset(&ds, &ClientDataSet::reset);
    QSignalSpy inserted(&ds, &ClientDataSet::rowsInserted);
    ds.DisableControls();
    // The calls nest: two disables need two enables, and only the last one sends the single
    // aboutToReset and reset pair. The five inserts and the new index in between are not reported
    // separately.
    ds.DisableControls();
    for (int i = 0; i < 5; ++i) addLine(ds, "x", i, cur("1"), false, i);
    ds.setIndexFieldNames("bh", true);
    ds.EnableControls();
    EXPECT_EQ(reset.count(), 0);
    ds.EnableControls();
    EXPECT_EQ(about.count(), 1);
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(inserted.count(), 0);
    addLine(ds, "y", 9, cur("1"), false, 9);
    EXPECT_EQ(inserted.count(), 1);
}

// The members depend on this order: the model points to the dataset and the tester to the model,
// and C++ destroys them in reverse. In Fatal mode the tester aborts the run when the model breaks
// the item model contract.
class DataSetModelTest : public ::testing::Test {
protected:
    ClientDataSet ds{"CDS_XS"};
    DataSetModel model{&ds};
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};

    void SetUp() override
    {
        // The model is already attached to a dataset without fields, so it has to pick up the new
        // columns and the three rows by itself.
        defineLines(ds);
        addLine(ds, QString::fromUtf8("串号1"), 1.0 / 3, cur("12.5"), true, 3);
        addLine(ds, "B", 2, cur("-0.005"), false, 1);
        addLine(ds, "C", 1e-7, QVariant(), true, 2);
    }
    QString text(int row, const QString& field) const
    {
        return model.data(model.index(row, model.columnOf(field))).toString();
    }
};

TEST_F(DataSetModelTest, ShowsTheViewWithFormattingTitlesAndColumns)
{
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.columnCount(), 6);
    EXPECT_EQ(text(0, "ch"), QString::fromUtf8("串号1"));
    EXPECT_EQ(text(0, "dj"), "12.50");
    // The stored -0.005 is shown with two decimals and rounds away from zero to -0.01.
    EXPECT_EQ(text(1, "dj"), "-0.01");
    EXPECT_EQ(text(2, "dj"), "");
    EXPECT_EQ(text(0, "sl"), "0.333333333333333");
    EXPECT_EQ(text(1, "sl"), "2");
    EXPECT_EQ(text(2, "sl"), "1e-07");
    // A boolean appears as a check mark by default, so its text is empty and the value is in
    // CheckStateRole.
    EXPECT_EQ(text(0, "xz"), "");
    EXPECT_EQ(model.data(model.index(0, model.columnOf("xz")), Qt::CheckStateRole).toInt(), Qt::Checked);
    // Turns the check box off and shows one of two texts instead, the first for true and the
    // second for false; row 1 is false.
    model.setBoolDisplay("xz", false, QString::fromUtf8("是"), QString::fromUtf8("否"));
    EXPECT_EQ(text(1, "xz"), QString::fromUtf8("否"));
    EXPECT_FALSE(model.data(model.index(1, model.columnOf("xz")), Qt::CheckStateRole).isValid());
    EXPECT_EQ(model.headerData(1, Qt::Vertical).toInt(), 2);

    // The list may name fields the dataset lacks: "missing" still gets a column, with empty text.
    // Names match without regard to case, but the list's own spelling is what fieldAt returns.
    model.setColumns({"bh", "CH", "dj", "missing"});
    model.setColumnTitle("ch", QString::fromUtf8("串号"));
    EXPECT_EQ(model.columnCount(), 4);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QString::fromUtf8("串号"));
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "bh");
    EXPECT_EQ(model.data(model.index(0, 3)).toString(), "");
    model.setColumnVisible("ch", false);
    EXPECT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.fieldAt(1), "dj");
    // A column shown again returns to its old place in the list, index 1, instead of being added
    // at the end.
    model.setColumnVisible("CH", true);
    EXPECT_EQ(model.fieldAt(1), "CH");

    // Settings are kept by field name across a reload with new fields.
    DataPacket p;
    p.fields = {{"dj", FieldType::Currency, 0}, {"ch", FieldType::String, 10}};
    p.appendRow({cur("1"), "x"});
    // An empty list means all fields of the dataset in their own order, so after the load the
    // columns are "dj" and "ch".
    model.setColumns({});
    ds.LoadFromPacket(p);
    EXPECT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QString::fromUtf8("串号"));
}

// The display settings of the shown columns hold however many other fields get settings later (a
// window sets titles and kinds of fields as it builds its columns) and across new column lists.
TEST_F(DataSetModelTest, ColumnSettingsHoldWhileManyOtherFieldsGetSettings)
{
    // The formatter is also called for nulls, with an invalid variant, so it has to handle that
    // case; row 2 shows "-".
    model.setDisplayFormatter("dj", [](const QVariant& v) { return v.isValid() ? "¥" + v.value<Currency>().toString(2) : QString("-"); });
    model.setColumnReadOnly("ch", true);
    model.setBoolDisplay("xz", false, QString::fromUtf8("是"), QString::fromUtf8("否"));
    // These names belong to no field of the dataset. So many additions make an ordinary container
    // grow repeatedly, and the settings of the shown columns must not be disturbed by that.
    for (int i = 0; i < 300; ++i) model.setColumnTitle(QStringLiteral("other%1").arg(i), QStringLiteral("t%1").arg(i));
    // Repeated after every change below; the trace text tells which stage failed. "bh" is checked
    // beside the read-only "ch" to show that the restriction does not spread.
    const auto check = [this](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(text(0, "dj"), QString::fromUtf8("¥12.50"));
        EXPECT_EQ(text(2, "dj"), "-");
        EXPECT_EQ(text(1, "xz"), QString::fromUtf8("否"));
        EXPECT_FALSE(model.data(model.index(1, model.columnOf("xz")), Qt::CheckStateRole).isValid());
        EXPECT_FALSE(model.flags(model.index(0, model.columnOf("ch"))) & Qt::ItemIsEditable);
        EXPECT_TRUE(model.flags(model.index(0, model.columnOf("bh"))) & Qt::ItemIsEditable);
        EXPECT_EQ(model.data(model.index(0, model.columnOf("dj")), Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
    };
    check("after the other fields' settings");
    // "other7" has a title but no field behind it, and still gets its column with the header "t7".
    model.setColumns({"xz", "other7", "dj", "ch", "bh"});
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "t7");
    check("in another column order");
    model.setColumnVisible("bh", false);
    model.setColumnVisible("bh", true);
    check("after a column was hidden and shown");
}

TEST_F(DataSetModelTest, FollowsSortFilterAndEditsOfTheDataSet)
{
    model.sort(model.columnOf("bh"), Qt::DescendingOrder);
    EXPECT_EQ(ds.IndexName(), "px");
    EXPECT_EQ(text(0, "bh"), "3");
    EXPECT_EQ(text(2, "bh"), "1");
    // The second sort replaces the index of the first under the same name "px", so indexes do not
    // pile up. The null amount comes first in ascending order.
    model.sort(model.columnOf("dj"), Qt::AscendingOrder);
    EXPECT_EQ(ds.indexNames(), QStringList{"px"});
    EXPECT_EQ(text(0, "dj"), "");
    EXPECT_EQ(text(2, "dj"), "12.50");

    // Drops C, whose amount is null, leaving B with -0.005 ahead of the first line with 12.5.
    ds.setFilter([](const RecordRef& r) { return !r.FieldByName("dj").IsNull(); });
    ds.setFiltered(true);
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(text(0, "ch"), "B");

    // An edit through the model is posted and the row moves to its sorted place.
    EXPECT_TRUE(model.setData(model.index(0, model.columnOf("dj")), "99"));
    EXPECT_EQ(text(1, "dj"), "99.00");
    EXPECT_EQ(text(1, "ch"), "B");
    EXPECT_EQ(ds.State(), DataSetState::Browse);
    // Row 0 is now the line with "bh" 3. The refused text must not leave the dataset in edit mode,
    // or a later cursor move would have a pending record to deal with.
    EXPECT_FALSE(model.setData(model.index(0, model.columnOf("bh")), "abc"));
    EXPECT_EQ(text(0, "bh"), "3");
    EXPECT_EQ(ds.State(), DataSetState::Browse);
    EXPECT_TRUE(model.setData(model.index(0, model.columnOf("xz")), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_FALSE(ds.FieldByName("xz").AsBoolean());

    // Edits in the dataset show at once, the pending buffer included.
    ds.setRecNo(1);
    ds.Edit();
    ds.FieldByName("ch").setAsString("new");
    EXPECT_EQ(text(0, "ch"), "new");
    ds.Cancel();
    EXPECT_EQ(text(0, "ch"), QString::fromUtf8("串号1"));
    // 50 falls between 12.5 and 99, so D appears at row 1. It is also the current record, which is
    // why the Delete below removes it.
    addLine(ds, "D", 4, cur("50"), false, 4);
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(text(1, "ch"), "D");
    ds.Delete();
    EXPECT_EQ(model.rowCount(), 2);

    model.setReadOnly(true);
    EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.setData(model.index(0, 0), "x"));
}

TEST_F(DataSetModelTest, CurrentRecordAndViewRowStayTogether)
{
    QItemSelectionModel selection(&model);
    // The binding works both ways: choosing row 2 in the view makes record 3 current (rows count
    // from 0, records from 1), and First moves the view back to row 0.
    model.bindSelectionModel(&selection);
    selection.setCurrentIndex(model.index(2, 0), QItemSelectionModel::NoUpdate);
    EXPECT_EQ(ds.RecNo(), 3);
    ds.First();
    EXPECT_EQ(selection.currentIndex().row(), 0);
    // Attached after the moves above, so one call to setCurrentRow must give exactly one signal,
    // with no echo from the bound selection.
    QSignalSpy moved(&model, &DataSetModel::currentRowChanged);
    model.setCurrentRow(1);
    EXPECT_EQ(ds.RecNo(), 2);
    EXPECT_EQ(moved.count(), 1);
}

// ---------------------------------------------------------------- large sets (timed in tp_bench grid)

TEST(ClientDataSetLarge, HundredThousandRowsLoadSortAndFilterInOrder)
{
    DataPacket p;
    // The types repeat every three columns: f0 is text, f1 an integer and f2 a currency, which the
    // index and filter below rely on.
    for (int c = 0; c < 10; ++c)
        p.fields.append({QString("f%1").arg(c), c % 3 == 0 ? FieldType::String : (c % 3 == 1 ? FieldType::Integer : FieldType::Currency), 50});
    const int n = 100000;
    p.reserveRows(n);
    for (int r = 0; r < n; ++r) {
        QList<QVariant> row;
        for (int c = 0; c < 10; ++c) {
            // 100003 is prime and larger than the row count, so the values within a column are all
            // different and well scattered; the sort gets neither ties nor ready-made order.
            const qint64 k = (qint64(r) * 7919 + c * 104729) % 100003;
            if (c % 3 == 0) row << QString("S%1").arg(k);
            else if (c % 3 == 1) row << QVariant(k);
            else row << QVariant::fromValue(Currency::fromRaw(k * 37));
        }
        p.appendRow(row);
    }
    ClientDataSet ds;
    ds.LoadFromPacket(p);
    ds.setIndexFieldNames("f0");
    // Replaces the index on "f0", so the view that is checked below is "f2" descending.
    ds.setIndexFieldNames("f2", true);
    const int f1 = ds.FieldIndex("f1");
    // The column number is looked up once and captured, so the predicate needs no name lookup for
    // every row.
    ds.setFilter([f1](const RecordRef& r) { return r.value(f1).toLongLong() % 2 == 0; });
    ds.setFiltered(true);
    const QVariant sum = ds.Sum("f2");
    EXPECT_GT(ds.RecordCount(), 0);
    EXPECT_TRUE(sum.isValid());
    // The order is right.
    ds.First();
    Currency prev = ds.FieldByName("f2").AsCurrency();
    // About half of the rows have an even "f1", so a thousand steps stay far from Eof. In
    // descending order no amount may exceed the one before it.
    for (int i = 0; i < 1000; ++i) {
        ds.Next();
        EXPECT_LE(ds.FieldByName("f2").AsCurrency(), prev);
        prev = ds.FieldByName("f2").AsCurrency();
    }
}

} // namespace
