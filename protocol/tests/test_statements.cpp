/*
 * Checks the SQL statements that forms may send, each declared as a shape with a slot for every
 * '?'. render() fills a shape with values, match() takes a text apart again and finds the
 * declaration it came from, and checkValue() judges a single value and returns a refusal, empty
 * when the value passes. The first tests use four small shapes of their own and pass them to
 * match() as the list to search. The last one walks the real catalogue and sends a sample of every
 * declaration through render() and match().
 */
#include "protocol/Currency.h"
#include "protocol/Rights.h"
#include "protocol/Statements.h"
#include <gtest/gtest.h>
#include <QSet>

using namespace tp::Statements;

namespace {

// Lower bound for slots that take negative numbers; without it a slot's minimum is 0, as the
// refused -0.01 further down shows.
constexpr double kAny = -std::numeric_limits<double>::infinity();

// A few shapes of the kinds the forms send, apart from the catalogue so that its growth changes
// nothing here.
const Statement unitAdd{"t.unitAdd", "insert into P_Unit(P_Unit) values(?)", {{"P_Unit.P_Unit"}}, {{tp::Rights::GoodsAdd}}};
// The trailing true on M_Name lets that slot be null; the other two slots refuse it.
const Statement pointsSet{"t.pointsSet", "update Member set M_Jf=?, M_Name=? where M_ID=?",
                          {{"Member.M_Jf", Kind::Number, kAny}, {"Member.M_Name", Kind::Text, 0, 1e300, true}, {"Member.M_ID"}},
                          {{tp::Rights::PointsManagement}}};
// The '?' follows a minus sign, which makes negative amounts delicate, and the one after "in"
// stands for a whole list with its parentheses.
const Statement moneyLess{"t.moneyLess", "update Settlement set S_Money=S_Money-? where id in ?",
                          {{"Settlement.S_Money", Kind::Money, kAny}, {"Settlement.id", Kind::Integer, 0, 1e300, false, nullptr, true}},
                          {{tp::Rights::Settlements}}};
// Names no right but a reason for being open to everyone, the other permitted form of a
// declaration.
const Statement dated{"t.dated", "update Wxjl set qjrq=?, zt=?, sl=? where id=? and bz is null",
                      {{"Wxjl.qjrq", Kind::Date, 0, 1e300, true}, {"Wxjl.zt", Kind::Flag}, {"Wxjl.sl", Kind::Quantity}, {"Wxjl.id", Kind::Integer}},
                      {{}, "a test"}};
// Holds addresses, so a test can tell by pointer which declaration was matched.
const QList<const Statement*> among{&unitAdd, &pointsSet, &moneyLess, &dated};

} // namespace

// What a form renders comes back from match() as the same declaration with the same values:
// texts with quotes and SQL inside, negative numbers, null, lists, Chinese.
TEST(Statements, RenderAndMatchRoundTrip)
{
    // values go into render(); read is what must come back, often in another type.
    struct Case {
        const Statement* s;
        QList<QVariant> values;
        QList<QVariant> read; // as match() gives them back
    };
    // Numbers come back as text and integers and flags as qint64. Money carries four decimals: -5
    // becomes "-5.0000", and raw 12345 counts ten-thousandths, so "1.2345". A null QString is an
    // empty text, while an empty QVariant is SQL null. A '?' or a quote inside a text must not be
    // taken for a slot or for the end of the literal.
    const Case cases[] = {
        {&unitAdd, {QStringLiteral("台")}, {QStringLiteral("台")}},
        {&unitAdd, {QStringLiteral("O'Neil''s')")}, {QStringLiteral("O'Neil''s')")}},
        {&unitAdd, {QStringLiteral("a'); delete from UseLog; --")}, {QStringLiteral("a'); delete from UseLog; --")}},
        {&unitAdd, {QStringLiteral("?'?")}, {QStringLiteral("?'?")}},
        {&unitAdd, {QString()}, {QStringLiteral("")}},
        {&pointsSet, {-12.5, QVariant(), QStringLiteral("M001")}, {QStringLiteral("-12.5"), QVariant(), QStringLiteral("M001")}},
        {&pointsSet, {100000, QStringLiteral("张三"), QStringLiteral("x")}, {QStringLiteral("100000"), QStringLiteral("张三"), QStringLiteral("x")}},
        {&moneyLess, {-5, QVariantList{1, 2, 3}}, {QStringLiteral("-5.0000"), QVariantList{qint64(1), qint64(2), qint64(3)}}},
        {&moneyLess, {QVariant::fromValue(tp::Currency::fromRaw(12345)), QVariantList{7}}, {QStringLiteral("1.2345"), QVariantList{qint64(7)}}},
        {&dated, {QDate(2024, 2, 29), true, 0.5, 9}, {QStringLiteral("2024-02-29"), qint64(1), QStringLiteral("0.5"), qint64(9)}},
        {&dated, {QVariant(), 0, 3, -4}, {QVariant(), qint64(0), QStringLiteral("3"), qint64(-4)}},
    };
    for (const Case& c : cases) {
        const QString text = render(*c.s, c.values);
        const Match m = match(text, among);
        ASSERT_EQ(m.statement, c.s) << text.toStdString();
        // ASSERT, because the loop below indexes m.values by the length of the expected list.
        ASSERT_EQ(m.values.size(), c.read.size()) << text.toStdString();
        for (qsizetype i = 0; i < c.read.size(); ++i) {
            // Null is compared on its own first, so a null that came back as an empty text is
            // caught.
            EXPECT_EQ(m.values[i].isNull(), c.read[i].isNull()) << text.toStdString() << " slot " << i;
            if (!c.read[i].isNull()) EXPECT_EQ(m.values[i], c.read[i]) << text.toStdString() << " slot " << i;
        }
    }
    // "a-?" with a negative amount is no comment
    const QString less = render(moneyLess, {-5, QVariantList{1}});
    // Two minus signs in a row start an SQL comment, which would cut off the rest of the statement
    // together with its where clause.
    EXPECT_FALSE(less.contains(QStringLiteral("--"))) << less.toStdString();
}

TEST(Statements, MatchIgnoresCaseAndSpacingOutsideLiterals)
{
    // Keywords, names and blanks vary freely, but the two blanks and the capital inside the quotes
    // belong to the value and must survive.
    const Match m = match(QStringLiteral("  INSERT\n\tINTO p_unit ( P_UNIT )VALUES( 'Ab  C' )  "), among);
    ASSERT_EQ(m.statement, &unitAdd);
    EXPECT_EQ(m.values.value(0).toString(), QStringLiteral("Ab  C"));
    // The first minus belongs to the shape, the second is the sign of the value, so the amount
    // read is -5.
    const Match n = match(QStringLiteral("UPDATE settlement SET s_money = s_money - - 5 WHERE ID IN ( 1 ,2 )"), among);
    ASSERT_EQ(n.statement, &moneyLess);
    // The text is kept as it was written; the four decimals seen above come from render(), not
    // from match().
    EXPECT_EQ(n.values.value(0).toString(), QStringLiteral("-5"));
    EXPECT_EQ(n.values.value(1).toList().size(), 2);
}

TEST(Statements, TextsOutsideTheShapesMatchNothing)
{
    // A list that is well formed except for its length, so only the limit can turn it down.
    QString longList = QStringLiteral("update Settlement set S_Money=S_Money-1 where id in (");
    // Counting from 0 up to and including kLongestList gives one id more than the limit.
    for (int i = 0; i <= kLongestList; ++i) longList += (i ? QStringLiteral(",") : QString()) + QString::number(i);
    longList += u')';
    // Near misses, most of them one step away from a shape that does match. They cover text added
    // behind the statement, other ways of quoting, expressions and subqueries where a literal
    // belongs, and literals of the wrong kind. A lone semicolon at the end is already too much. "-
    // -1" fails because a value may carry one sign, whereas in "s_money - - 5" the first minus is
    // part of the shape. The id of twenty nines exceeds 64 bits.
    const QString texts[] = {
        QStringLiteral("insert into P_Unit(P_Unit) values('a'); delete from UseLog"),
        QStringLiteral("insert into P_Unit(P_Unit) values('a');"),
        QStringLiteral("insert into P_Unit(P_Unit) values('a') -- note"),
        QStringLiteral("insert into P_Unit(P_Unit) /* note */ values('a')"),
        QStringLiteral("insert into \"P_Unit\"(P_Unit) values('a')"),
        QStringLiteral("insert into [P_Unit](P_Unit) values('a')"),
        QStringLiteral("insert into `P_Unit`(P_Unit) values('a')"),
        QStringLiteral("insert into P_Unit(P_Unit) values(E'a')"),      // PostgreSQL's escape string
        QStringLiteral("insert into P_Unit(P_Unit) values($$a$$)"),     // dollar quoting
        QStringLiteral("insert into P_Unit(P_Unit) values('a' 'b')"),   // PostgreSQL joins them
        QStringLiteral("insert into P_Unit(P_Unit) values('a)"),        // unterminated
        QStringLiteral("insert into P_Unit(P_Unit) values(5)"),         // a number where a text goes
        QStringLiteral("insert into P_Unit(P_Unit) values('a'||'b')"),
        QStringLiteral("insert or replace into P_Unit(P_Unit) values('a')"),
        QStringLiteral("insert into P_Unit(P_Unit) values((select U_Pass from Users))"),
        QStringLiteral("insert into P_Unit(P_Unit) values('a')") + QChar(0),
        QStringLiteral("update Member set M_Jf=1, M_Name=null where M_ID='x' or 1=1"),
        QStringLiteral("update Member set M_Jf=1, M_Name=null, M_Money=5 where M_ID='x'"),
        QStringLiteral("update Member set M_Jf='1', M_Name=null where M_ID='x'"),     // a text where a number goes
        QStringLiteral("update Member set M_Jf=true, M_Name=null where M_ID='x'"),
        QStringLiteral("update Member set M_Jf=M_Jf, M_Name=null where M_ID='x'"),
        QStringLiteral("update Member set M_Jf=1e5x, M_Name=null where M_ID='x'"),
        QStringLiteral("update Member set M_Jf=0x10, M_Name=null where M_ID='x'"),
        QStringLiteral("update Member set M_Jf=\uFF11, M_Name=null where M_ID='x'"),   // a full-width digit
        QStringLiteral("update Member set M_Jf=- -1, M_Name=null where M_ID='x'"),
        QStringLiteral("update Member set M_Jf=(select 1), M_Name=null where M_ID='x'"),
        QStringLiteral("update Member set M_Jf=1, M_Name=null where 1='x'"),          // a literal where the shape has a word
        QStringLiteral("update Member set M_Jf=1, M_Name=null where M_ID=M_ID"),
        QStringLiteral("update Member set M_Jf=1, M_Name=null where M_ID=?"),
        QStringLiteral("update Member set M_Jf=1, M_Name=null where M_ID=:id"),
        QStringLiteral("update Settlement set S_Money=S_Money--5 where id in (1)"),    // a comment
        QStringLiteral("update Settlement set S_Money=S_Money-1 where id in (select id from Settlement)"),
        QStringLiteral("update Settlement set S_Money=S_Money-1 where id in ()"),
        QStringLiteral("update Settlement set S_Money=S_Money-1 where id in (1,null)"),
        QStringLiteral("update Settlement set S_Money=S_Money-1 where id in (1,)"),
        QStringLiteral("update Settlement set S_Money=S_Money-1 where id in (1.5)"),
        QStringLiteral("update Settlement set S_Money=S_Money-1 where id in 1"),
        QStringLiteral("update Settlement set S_Money=S_Money-1 where id in (99999999999999999999)"),
        longList,
        QStringLiteral("update Wxjl set qjrq=2024-01-01, zt=1, sl=1 where id=1 and bz is null"), // a date unquoted
        QStringLiteral("update Wxjl set qjrq=null, zt=1, sl=1 where id=1 and bz is not null"),
        QStringLiteral("update Wxjl set qjrq=null, zt=1, sl=1 where id=1 and bz is 'null'"),
        QString(),
    };
    // A null statement is how match() says that nothing fitted; the text is printed to show which
    // row failed.
    for (const QString& t : texts) EXPECT_EQ(match(t, among).statement, nullptr) << t.toStdString();
}

TEST(Statements, RenderRefusesValuesThatDoNotFitTheSlots)
{
    // One slot and no value: the number of values must equal the number of slots.
    EXPECT_THROW(render(unitAdd, {}), std::invalid_argument);
    EXPECT_THROW(render(unitAdd, {QVariant()}), std::invalid_argument); // not null
    EXPECT_THROW(render(pointsSet, {QStringLiteral("abc"), QVariant(), QStringLiteral("x")}), std::invalid_argument);
    // A flag is 0 or 1, so 1.5 is refused and not rounded.
    EXPECT_THROW(render(dated, {QVariant(), 1.5, 1, 1}), std::invalid_argument);
    // An empty list would render as "in ()", which match() does not accept either.
    EXPECT_THROW(render(moneyLess, {1, QVariantList{}}), std::invalid_argument);
    // Numbers given as text must be plain digits; a thousands separator is not stripped.
    EXPECT_THROW(render(moneyLess, {QStringLiteral("1,000"), QVariantList{1}}), std::invalid_argument);
    // The first 24 characters end just after the opening quote and "20", which shows that the date
    // is written as a quoted literal.
    EXPECT_EQ(render(dated, {QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)), 1, 1, 1}).left(24), QStringLiteral("update Wxjl set qjrq='20"));
    // A Date slot keeps the day and drops the time, here 03:04:05.
    EXPECT_TRUE(render(dated, {QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)), 1, 1, 1}).contains(QStringLiteral("'2024-01-02'")));
}

TEST(Statements, CheckValueHoldsKindsBoundsDecimalsAndDates)
{
    // A fixed day, so the date limits in the table do not move with the clock.
    const QDate today(2026, 6, 15);
    // textSize is the length allowed for a text; rows that are not about length pass 0.
    struct Case {
        Slot slot;
        QVariant value;
        int textSize;
        bool passes;
    };
    // The last member is the label that a refusal shows to the user.
    const Slot text{"T.c", Kind::Text, 0, 1e300, false, nullptr, false, false, "名称"};
    const Slot money{"T.m", Kind::Money};
    const Slot signedMoney{"T.m", Kind::Money, kAny};
    const Slot qty{"T.q", Kind::Quantity};
    const Slot integer{"T.i", Kind::Integer};
    const Slot flag{"T.f", Kind::Flag};
    // Bounds of 0 and 1, to try a value just above the upper one.
    const Slot rate{"T.r", Kind::Number, 0, 1};
    const Slot date{"T.d", Kind::Date};
    const Slot when{"T.d", Kind::DateTime};
    // The last flag closes off the future: tomorrow is refused here, while an ordinary date may
    // lie up to a year ahead.
    const Slot birthday{"T.d", Kind::Date, 0, 1e300, false, nullptr, false, true};
    // The bounds apply to each element, so one 11 spoils a list that allows up to 10.
    const Slot list{"T.i", Kind::Integer, 0, 10, false, nullptr, true};
    // Text length counts characters, so two emoji of two UTF-16 units each fit a size of 2. Money
    // stays within 999999999 on either side, even in a slot without a lower bound, and takes four
    // decimals at most; exponents are refused. Integers end at 2147483647, the largest 32-bit
    // value, and a boolean is not taken for one. With today at 2026-06-15 a date passes up to
    // 2027-06-15 and fails one day later. Dates must exist and be zero-padded, so 2025-02-29 and
    // 2025-1-5 both fail.
    const Case cases[] = {
        {text, QStringLiteral("abcde"), 5, true},
        {text, QStringLiteral("abcdef"), 5, false},
        {text, QStringLiteral("一二三四五"), 5, true},
        {text, QString::fromUcs4(U"\U0001F600\U0001F600"), 2, true}, // two characters, four UTF-16 units
        {text, QString(20 * 1024 * 1024, u'x'), 255, false},
        {text, QStringLiteral("a") + QChar(0) + QStringLiteral("b"), 0, false},
        {text, QString(), 0, true},
        {text, QVariant(), 0, false},
        {money, QStringLiteral("999999999"), 0, true},
        {money, QStringLiteral("999999999.0001"), 0, false},
        {money, QStringLiteral("5000000000000"), 0, false},
        {money, QStringLiteral("-0.01"), 0, false},
        {signedMoney, QStringLiteral("-100000"), 0, true},
        {signedMoney, QStringLiteral("-1000000000"), 0, false},
        {money, QStringLiteral("1.23456"), 0, false},
        {money, QStringLiteral("1e3"), 0, false},
        {money, QVariant::fromValue(tp::Currency::fromRaw(5)), 0, true},
        {money, 0.1 + 0.2, 0, true}, // as render() writes it: 0.3
        {qty, QStringLiteral("0.000000001"), 0, false},
        {qty, QStringLiteral("0.0001"), 0, true},
        {qty, 1e-9, 0, false},
        {integer, qint64(2147483647), 0, true},
        {integer, qint64(2147483648LL), 0, false},
        {integer, qint64(-1), 0, false},
        {integer, 1.5, 0, false},
        {integer, QStringLiteral("abc"), 0, false},
        {integer, true, 0, false},
        {flag, qint64(1), 0, true},
        {flag, qint64(2), 0, false},
        {rate, QStringLiteral("1.0001"), 0, false},
        {rate, QStringLiteral("0.0001"), 0, true},
        {date, QStringLiteral("2026-06-15"), 0, true},
        {date, QStringLiteral("2027-06-15"), 0, true},
        {date, QStringLiteral("2027-06-16"), 0, false},
        {date, QStringLiteral("9999-12-31"), 0, false},
        {date, QStringLiteral("1899-12-30"), 0, false},
        {date, QStringLiteral("2000-01-01"), 0, true},
        {date, QStringLiteral("2025-02-29"), 0, false},
        {date, QStringLiteral("2025-1-5"), 0, false},
        {date, QStringLiteral("2025-01-05 10:00"), 0, false},
        {when, QStringLiteral("2025-01-05 10:00:00"), 0, true},
        {when, QStringLiteral("2025-01-05 25:00:00"), 0, false},
        {birthday, QStringLiteral("1980-03-01"), 0, true},
        {birthday, QStringLiteral("2026-06-16"), 0, false},
        {list, QVariantList{qint64(1), qint64(10)}, 0, true},
        {list, QVariantList{qint64(1), qint64(11)}, 0, false},
        {list, QVariantList{}, 0, false},
    };
    for (const Case& c : cases) {
        const QString m = checkValue(c.slot, c.value, today, c.textSize);
        // An empty message means the value passed. The value is cut to 40 characters because one
        // row holds a text of 20 million.
        EXPECT_EQ(m.isEmpty(), c.passes) << c.slot.column << " " << c.value.toString().left(40).toStdString() << ": " << m.toStdString();
    }
    // the refusals speak the user's words, never the column's inner name
    const QString m = checkValue(text, QStringLiteral("abcdef"), today, 5);
    EXPECT_TRUE(m.startsWith(QStringLiteral("名称"))) << m.toStdString();
    // A slot without a label must still not reveal its column name in the refusal.
    EXPECT_FALSE(checkValue(money, QStringLiteral("-1"), today).contains(QLatin1String("T.m")));
}

// Every declaration names a right, is matched as itself (so no two shapes coincide and every shape
// matches what render makes of it), and has a slot for each `?`.
TEST(StatementsCatalogue, EveryDeclarationIsWellFormed)
{
    QSet<QString> names;
    // The real day is enough here, since it merely fills date slots and is not held against any
    // limit.
    const QDate today = QDate::currentDate();
    for (const Statement* s : catalogue()) {
        // Checked before the name is turned into a string and used in the trace.
        ASSERT_NE(s->name, nullptr);
        const QString name = QString::fromLatin1(s->name);
        // Adds the declaration's name to each failure inside this round of the loop.
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(names.contains(name)) << "name used twice";
        names.insert(name);
        // Lookup by name must lead back to this same object, which a second declaration of that
        // name would prevent.
        EXPECT_EQ(find(name), s);
        ASSERT_NE(s->shape, nullptr);
        // A list slot also counts as one '?', whatever number of values it takes.
        EXPECT_EQ(QString::fromUtf8(s->shape).count(u'?'), s->fields.size());
        // A null and an empty reason both count as not open, so an empty string cannot open a
        // statement by accident.
        const bool open = s->right.open && *s->right.open;
        // Exactly one of the two must be given: the list of items is empty when, and only when,
        // there is a reason for being open.
        EXPECT_EQ(s->right.anyOf.isEmpty(), open) << "names both an item and open, or neither";
        for (const tp::Rights::Item i : s->right.anyOf)
            EXPECT_TRUE(i == tp::Rights::TillLogin || !tp::Rights::captionOf(i).isEmpty()) << i.group << "." << i.item;
        QList<QVariant> sample;
        for (const Slot& sl : s->fields) {
            ASSERT_NE(sl.column, nullptr);
            // A column is written as table and column with a single dot between them.
            EXPECT_EQ(QString::fromLatin1(sl.column).count(u'.'), 1) << sl.column;
            if (sl.mustExist) EXPECT_EQ(QString::fromLatin1(sl.mustExist).count(u'.'), 1) << sl.mustExist;
            QVariant v;
            switch (sl.kind) {
            case Kind::Text: v = QStringLiteral("a"); break;
            case Kind::Date:
            case Kind::DateTime: v = today; break;
            // Picks 1 if the bounds allow it and otherwise the minimum. A minimum of minus
            // infinity becomes 0 through std::max, so the sample is 1 and never infinity; a
            // minimum of 5 gives 5. Both branches share the type double, so integer and flag slots
            // receive 1.0 and render() has to accept it.
            default: v = std::max(sl.min, 0.0) == 0 && sl.max >= 1 ? 1 : sl.min; break;
            }
            // A list slot gets a list of one element, as an empty list would be refused.
            sample.append(sl.list ? QVariant(QVariantList{v}) : v);
        }
        // Searches without a list of its own, unlike the tests above. match() returns a single
        // declaration, so if two shapes coincided, one of them would come back as the other and
        // fail here.
        const Match m = match(render(*s, sample));
        EXPECT_EQ(m.statement, s) << "matched as " << (m.statement ? m.statement->name : "nothing");
    }
}
