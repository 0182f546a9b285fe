// The amount row of the document forms: the cascades from the amount due, the amount paid, the
// discount, the settlement method and the prepayment.
#include "client_shell/documents/DocumentAmounts.h"

#include <QList>
#include <gtest/gtest.h>

using tp::Currency;
using tp::doc::DocumentAmounts;
using Box = DocumentAmounts::Box;
using Style = DocumentAmounts::Style;

namespace {

Currency m(double v) { return Currency::fromDouble(v); }

// One operation on the amount row.
struct Op {
    // Prepaid passes true to setPrepayment, which enables the tick; a case that ticks without it
    // tests the disabled state.
    enum Kind { Due, Paid, Discount, Credit, Cash, Prepaid, Tick, Untick } kind;
    double v = 0;
};

// Expected due, paid, discount, arrears and deducted prepayment, in that order. In the tables q
// equals d - p - y - k, for example 1000 - 700 - 0 - 300 = 0.
struct Want {
    double d, p, y, q, k;
};

// The order of ops is part of a case. With 300 prepaid on cash, due 1000 and then a tick gives
// paid 700, while a tick at due 100 followed by due 1000 gives paid 0.
void run(DocumentAmounts& a, const QList<Op>& ops)
{
    for (const Op& o : ops) {
        switch (o.kind) {
        case Op::Due: a.setDue(m(o.v)); break;
        case Op::Paid: a.setPaid(m(o.v)); break;
        case Op::Discount: a.setDiscount(m(o.v)); break;
        case Op::Credit: a.settlementChanged(true); break;
        case Op::Cash: a.settlementChanged(false); break;
        case Op::Prepaid: a.setPrepayment(true, m(o.v)); break;
        case Op::Tick: a.setPrepaymentTicked(true); break;
        case Op::Untick: a.setPrepaymentTicked(false); break;
        }
    }
}

} // namespace

// A discount not above paid sets paid to due less discount, so 1000 and 50 give 950 even after 600
// was typed; a discount above paid makes paid 0. A tick deducts the prepayment only up to due less
// discount: 200 - 20 takes 180 of the 500.
TEST(DocumentAmounts, CascadesOfTheSale)
{
    // When due grows from 100 to 1000 with 300 prepaid and ticked, the deduction rises from 100 to
    // 300. On cash paid stays 0 and the arrears take 700; on credit paid becomes 700.
    const struct {
        const char* name;
        QList<Op> ops;
        Want want;
    } cases[] = {
        {"cash: paid follows due", {{Op::Cash}, {Op::Due, 1000}}, {1000, 1000, 0, 0, 0}},
        {"credit: paid stays 0, arrears the due", {{Op::Credit}, {Op::Due, 1000}, {Op::Due, 1500}}, {1500, 0, 0, 1500, 0}},
        {"credit: arrears less the discount", {{Op::Credit}, {Op::Due, 1000}, {Op::Discount, 30}}, {1000, 0, 30, 970, 0}},
        {"switching to credit zeroes paid", {{Op::Due, 800}, {Op::Credit}}, {800, 0, 0, 800, 0}},
        {"typed paid gives arrears", {{Op::Due, 1000}, {Op::Paid, 600}}, {1000, 600, 0, 400, 0}},
        {"discount not above paid", {{Op::Due, 1000}, {Op::Paid, 600}, {Op::Discount, 50}}, {1000, 950, 50, 0, 0}},
        {"discount above paid", {{Op::Due, 1000}, {Op::Paid, 20}, {Op::Discount, 50}}, {1000, 0, 50, 950, 0}},
        {"overpayment is a negative arrears", {{Op::Due, 100}, {Op::Paid, 130}}, {100, 130, 0, -30, 0}},
        {"tick: prepaid below the rest", {{Op::Due, 1000}, {Op::Prepaid, 300}, {Op::Tick}}, {1000, 700, 0, 0, 300}},
        {"tick: prepaid above the rest", {{Op::Due, 200}, {Op::Discount, 20}, {Op::Prepaid, 500}, {Op::Tick}}, {200, 0, 20, 0, 180}},
        {"untick gives the cash back", {{Op::Due, 1000}, {Op::Prepaid, 300}, {Op::Tick}, {Op::Untick}}, {1000, 1000, 0, 0, 0}},
        {"ticked: typed paid shrinks the deduction", {{Op::Due, 1000}, {Op::Prepaid, 300}, {Op::Tick}, {Op::Paid, 800}}, {1000, 800, 0, 0, 200}},
        {"ticked: paid beyond the due deducts nothing", {{Op::Due, 1000}, {Op::Prepaid, 300}, {Op::Tick}, {Op::Paid, 1100}}, {1000, 1100, 0, -100, 0}},
        {"ticked: due grows on cash", {{Op::Due, 100}, {Op::Prepaid, 300}, {Op::Tick}, {Op::Due, 1000}}, {1000, 0, 0, 700, 300}},
        {"ticked: due grows on credit", {{Op::Credit}, {Op::Due, 100}, {Op::Prepaid, 300}, {Op::Tick}, {Op::Due, 1000}}, {1000, 700, 0, 0, 300}},
        {"a new customer unticks", {{Op::Due, 1000}, {Op::Prepaid, 300}, {Op::Tick}, {Op::Prepaid, 50}}, {1000, 700, 0, 300, 0}},
        {"tick while disabled does nothing", {{Op::Due, 1000}, {Op::Tick}}, {1000, 1000, 0, 0, 0}},
        {"sub-cent amounts are held", {{Op::Credit}, {Op::Due, 10.00004}, {Op::Due, 10.00006}}, {10.0001, 0, 0, 10.0001, 0}},
    };
    for (const auto& c : cases) {
        // A new sale row acts as on cash until a settlement is given: several cases name none and
        // still get paid equal to due.
        DocumentAmounts a(Style::Sale);
        run(a, c.ops);
        const Want& w = c.want;
        EXPECT_EQ(a.due(), m(w.d)) << c.name;
        EXPECT_EQ(a.paid(), m(w.p)) << c.name;
        EXPECT_EQ(a.discount(), m(w.y)) << c.name;
        EXPECT_EQ(a.arrears(), m(w.q)) << c.name;
        EXPECT_EQ(a.deducted(), m(w.k)) << c.name;
    }
}

// A discount on a return goes into the arrears alone: 500 due, 500 paid and a discount of 20 leave
// -20. A tick deducts nothing, even after a prepayment was offered.
TEST(DocumentAmounts, TheReturnNeverMovesPaidOnADiscount)
{
    const struct {
        const char* name;
        QList<Op> ops;
        Want want;
    } cases[] = {
        {"cash: paid out follows due", {{Op::Due, 500}}, {500, 500, 0, 0, 0}},
        {"credit: paid out 0", {{Op::Credit}, {Op::Due, 500}}, {500, 0, 0, 500, 0}},
        {"discount keeps paid out", {{Op::Due, 500}, {Op::Discount, 20}}, {500, 500, 20, -20, 0}},
        {"paid out typed", {{Op::Due, 500}, {Op::Paid, 300}, {Op::Discount, 20}}, {500, 300, 20, 180, 0}},
        {"no prepayment on a return", {{Op::Due, 500}, {Op::Prepaid, 100}, {Op::Tick}}, {500, 500, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        DocumentAmounts a(Style::Return);
        run(a, c.ops);
        EXPECT_EQ(a.paid(), m(c.want.p)) << c.name;
        EXPECT_EQ(a.arrears(), m(c.want.q)) << c.name;
        EXPECT_EQ(a.deducted(), m(c.want.k)) << c.name;
    }
}

// Paid is the deposit here and moves only through setPaid. With 100 typed, due going from 500 to
// 800 takes the arrears from 400 to 700; a settlement change or a tick alters nothing.
TEST(DocumentAmounts, AnOrdersDepositIsOnlyWhatIsTyped)
{
    const struct {
        const char* name;
        QList<Op> ops;
        Want want;
    } cases[] = {
        {"due leaves the deposit at 0", {{Op::Cash}, {Op::Due, 500}}, {500, 0, 0, 500, 0}},
        {"typed deposit survives a new due", {{Op::Due, 500}, {Op::Paid, 100}, {Op::Due, 800}}, {800, 100, 0, 700, 0}},
        {"settlement does not move it", {{Op::Due, 500}, {Op::Paid, 100}, {Op::Credit}, {Op::Cash}}, {500, 100, 0, 400, 0}},
        {"no prepayment", {{Op::Due, 500}, {Op::Prepaid, 100}, {Op::Tick}}, {500, 0, 0, 500, 0}},
    };
    for (const auto& c : cases) {
        DocumentAmounts a(Style::Deposit);
        run(a, c.ops);
        EXPECT_EQ(a.due(), m(c.want.d)) << c.name;
        EXPECT_EQ(a.paid(), m(c.want.p)) << c.name;
        EXPECT_EQ(a.arrears(), m(c.want.q)) << c.name;
        EXPECT_EQ(a.deducted(), m(c.want.k)) << c.name;
    }
}

// Amounts are settled first and reported afterwards, so a listener may read the other boxes from
// inside the callback. A box whose amount stays the same is not reported.
TEST(DocumentAmounts, ReportsEachChangedBoxOnceAfterTheCascade)
{
    DocumentAmounts a(Style::Sale);
    QList<std::pair<Box, Currency>> seen;
    a.changed = [&](Box b, Currency v) {
        // every box already holds its final amount when the first report comes
        EXPECT_EQ(a.arrears(), a.due() - a.paid() - a.discount() - a.deducted());
        seen.append({b, v});
    };
    a.setDue(m(1000));
    // Fatal, because the indexing below needs both entries.
    ASSERT_EQ(seen.size(), 2); // due and paid; arrears stays 0
    EXPECT_EQ(seen[0].first, Box::Due);
    EXPECT_EQ(seen[1], std::make_pair(Box::Paid, m(1000)));
    seen.clear();
    a.setDue(m(1000)); // the same amount runs nothing
    EXPECT_TRUE(seen.isEmpty());
    a.setDiscount(m(1200)); // above paid: paid 0, arrears -200
    // The discount goes from 0 to 1200, paid from 1000 to 0 and the arrears from 0 to -200; due is
    // unchanged and stays silent.
    ASSERT_EQ(seen.size(), 3);
    EXPECT_EQ(a.arrears(), m(-200));
}
