// The stocktaking sheet's rules as tables: the count box, the typed count, the filter, the pages and
// the posting lines by choice.
#include "StocktakeSheet.h"

#include "client_shell/documents/DocumentPackets.h"
#include "server_access/ClientDataSet.h"

#include <gtest/gtest.h>

namespace {

using stocktake::CountResult;

// One row for fill to write. The dj default of 10 is what the tenfold ykje in CountBox and the
// kccb of 10 in PagesAndPostingLines rest on, so changing it breaks both.
struct SheetLine {
    const char* spid;
    const char* ch;
    double kcsl, pdsl;
    bool counted;
    double dj = 10;
    const char* jm = "";
};

// Declares the sheet's fields, appends the rows in the given order and leaves the cursor on the
// first, which is the row that confirmCount and typedCount then work on. An empty list gives an
// open sheet without a current row. The name is 名称 plus the code, so the filter test can search by
// name.
void fill(tp::ClientDataSet& s, const QList<SheetLine>& lines)
{
    tp::doc::declare(s, stocktake::sheetFields());
    for (const SheetLine& l : lines) {
        s.Append();
        s.FieldByName("spid").setAsString(QString::fromUtf8(l.spid));
        s.FieldByName("spmc").setAsString(QStringLiteral("名称") + QString::fromUtf8(l.spid));
        s.FieldByName("ch").setAsString(QString::fromUtf8(l.ch));
        s.FieldByName("jm").setAsString(QString::fromUtf8(l.jm));
        s.FieldByName("kcsl").setAsFloat(l.kcsl);
        s.FieldByName("dj").setAsCurrency(tp::Currency::fromDouble(l.dj));
        s.Post();
        // The count goes in through the sheet's own function, after the row is posted, because
        // fill writes neither yksl nor ykje itself.
        stocktake::setCount(s, l.pdsl, l.counted);
    }
    s.First();
}

// Runs each case on a sheet of one row. With 4 already counted, typing 3 gives 7 when adding and 3
// when replacing, while a row not yet counted takes 3 whatever its preset was. Refused entries
// must leave both pdsl and zt as they were.
TEST(StocktakeRules, CountBox)
{
    struct Case {
        SheetLine line;
        QString text;
        bool accumulate;
        CountResult result;
        double pdsl;
        bool counted;
    };
    const Case cases[] = {
        {{"P1", "", 50, 0, false}, "3", true, CountResult::Counted, 3, true},       // first count takes the value
        {{"P1", "", 50, 50, false}, "3", true, CountResult::Counted, 3, true},      // a preset count is replaced
        {{"P1", "", 50, 4, true}, "3", true, CountResult::Counted, 7, true},        // 累加数量
        {{"P1", "", 50, 4, true}, "3", false, CountResult::Counted, 3, true},       // 覆盖数量
        {{"P1", "", 50, 4, true}, "1000.000", true, CountResult::TooLong, 4, true}, // 8 characters
        {{"P1", "", 50, 4, true}, "1000.00", true, CountResult::Counted, 1004, true},
        {{"P1", "", 50, 4, true}, "abc", true, CountResult::NotANumber, 4, true},
        {{"P1", "S1", 1, 1, false}, "1", true, CountResult::SerialKept, 1, false},  // preset unit stays uncounted
        {{"P1", "S1", 1, 1, true}, "1", true, CountResult::SerialKept, 1, true},    // a unit counts once
        {{"P1", "S1", 1, 0, false}, "1", true, CountResult::Counted, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString() + " ch " + c.line.ch);
        tp::ClientDataSet s;
        fill(s, {c.line});
        EXPECT_EQ(stocktake::confirmCount(s, c.text, c.accumulate), c.result);
        EXPECT_DOUBLE_EQ(s.FieldByName("pdsl").AsFloat(), c.pdsl);
        EXPECT_EQ(s.FieldByName("zt").AsBoolean(), c.counted);
        // The differences must hold for refused entries too: "1000.000" leaves 4 against a book
        // quantity of 50, so yksl is -46 and ykje -460.
        EXPECT_DOUBLE_EQ(s.FieldByName("yksl").AsFloat(), c.pdsl - c.line.kcsl);
        EXPECT_DOUBLE_EQ(s.FieldByName("ykje").AsFloat(), (c.pdsl - c.line.kcsl) * 10);
    }
    tp::ClientDataSet empty;
    fill(empty, {});
    EXPECT_EQ(stocktake::confirmCount(empty, "1", true), CountResult::NoLine);
}

// Typing in the grid shares the length limit of the count box but not its serial rule: the unit
// already counted once takes a 2 here, where confirmCount would answer SerialKept.
TEST(StocktakeRules, TypedCountReplacesBelowEightCharacters)
{
    tp::ClientDataSet s;
    fill(s, {{"P1", "S1", 1, 1, true}});
    EXPECT_FALSE(stocktake::typedCount(s, "12345678"));
    EXPECT_DOUBLE_EQ(s.FieldByName("pdsl").AsFloat(), 1);
    EXPECT_TRUE(stocktake::typedCount(s, "2")); // no serial rule in the grid
    EXPECT_DOUBLE_EQ(s.FieldByName("pdsl").AsFloat(), 2);
}

TEST(StocktakeRules, FilterMatchesLiterallyAndTheShortCodeInUpperCase)
{
    tp::ClientDataSet s;
    fill(s, {{"A%1", "", 1, 0, false, 1, "ABC"}, {"AB1", "", 1, 0, false, 1, "XYZ"}, {"Q1", "SN%9", 1, 0, false, 1, "QQ"}});
    // "%" finds A%1 and the serial SN%9, where a wildcard would find all three rows. "ab" finds
    // only the row with short code ABC: the typed text is raised to upper case for jm alone,
    // otherwise code AB1 would match as well and give 2.
    const struct {
        QString text;
        int rows;
    } cases[] = {{"%", 2}, {"A%", 1}, {"abc", 1}, {"xy", 1}, {"ab", 1}, {"名称Q", 1}, {"'", 0}, {"", 3}};
    for (const auto& c : cases) {
        // The filters follow one another on the same sheet, so each has to replace the one before.
        // The last, empty text must bring back all three rows after the quote hid them all.
        stocktake::applyFilter(s, c.text);
        EXPECT_EQ(s.RecordCount(), c.rows) << c.text.toStdString();
    }
}

TEST(StocktakeRules, PagesAndPostingLines)
{
    tp::ClientDataSet s, page, lines;
    fill(s, {{"P1", "", 50, 45, true}, {"P2", "", 5, 5, false}, {"P3", "S1", 1, 2, true}, {"P4", "S2", 1, 1, false}});
    stocktake::applyFilter(s, "P1"); // the builders walk the whole sheet
    stocktake::applyFilter(s, QString());
    // P2 and P4 are the uncounted rows, although their counts equal the book quantities.
    stocktake::buildUncounted(s, page);
    EXPECT_EQ(page.RecordCount(), 2);
    // The same page data set is built a second time, so the two uncounted rows must be gone. P1
    // with 45 against 50 is what remains.
    stocktake::buildGainLoss(s, page); // the unit counted 2 is left out
    EXPECT_EQ(page.RecordCount(), 1);
    stocktake::buildPostingLines(s, stocktake::PostChoice::CountedOnly, lines);
    // P1 and P3 are the counted lines. P3, missing from the gain and loss page, is still posted
    // and comes last.
    ASSERT_EQ(lines.RecordCount(), 2);
    lines.Last();
    EXPECT_DOUBLE_EQ(lines.FieldByName("pdsl").AsFloat(), 2); // sent with its quantity
    stocktake::buildPostingLines(s, stocktake::PostChoice::UncountedAsZero, lines);
    ASSERT_EQ(lines.RecordCount(), 4);
    // Record numbers start at 1, so this is P2: the lines keep the order of the sheet.
    lines.setRecNo(2);
    EXPECT_DOUBLE_EQ(lines.FieldByName("pdsl").AsFloat(), 0); // preset 5, uncounted: 0
    EXPECT_DOUBLE_EQ(lines.FieldByName("kccb").AsFloat(), 10);
    EXPECT_DOUBLE_EQ(lines.FieldByName("dzl").AsFloat(), 1);
}

// The quote in the warehouse name must come out doubled inside its literal, and a quantity sheet
// must not carry a condition on one serial. A comparison sign the builder does not accept empties
// the whole statement instead of dropping just that condition, so a caller has to test for an
// empty result.
TEST(StocktakeRules, SnapshotStatementKeepsTypedValuesOut)
{
    stocktake::Snapshot s;
    s.warehouse = QStringLiteral("总'仓");
    s.category = QStringLiteral("00000001");
    s.serial = false;
    s.quantity = {true, QStringLiteral(">"), 0};
    const QString sql = stocktake::snapshotSql(s);
    EXPECT_TRUE(sql.contains(QStringLiteral("a.W_Name='总''仓'")));
    EXPECT_FALSE(sql.contains(QStringLiteral("P_Specifications='")));
    EXPECT_TRUE(sql.contains(QStringLiteral("a.Part_SL > 0")));
    s.cost = {true, QStringLiteral("; drop"), 1};
    EXPECT_TRUE(stocktake::snapshotSql(s).isEmpty());
}

} // namespace
