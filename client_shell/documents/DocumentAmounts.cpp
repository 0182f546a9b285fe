/*
 * Recalculates the amounts of a document when one of them, the settlement method or the prepayment
 * changes. Each entry point opens a Cascade; set() stores a value and runs that box's rule, which
 * may call set() again one level deeper. When the outermost Cascade closes, settle() works out the
 * arrears and reports the boxes that differ from the copy in m_before, so listeners never see a
 * half-finished state.
 */
#include "DocumentAmounts.h"

#include <algorithm>

namespace tp::doc {

namespace {

constexpr DocumentAmounts::Box kBoxes[] = {DocumentAmounts::Box::Due, DocumentAmounts::Box::Paid, DocumentAmounts::Box::Discount,
                                           DocumentAmounts::Box::Arrears, DocumentAmounts::Box::Deducted};

// Opens a cascade on construction; the outermost one settles the arrears and reports the changes.
class Cascade {
public:
    Cascade(int& depth, const std::function<void()>& begin, const std::function<void()>& end) : m_depth(depth), m_end(end)
    {
        if (m_depth++ == 0) begin();
    }
    ~Cascade()
    {
        if (--m_depth == 0) m_end();
    }

private:
    int& m_depth;
    std::function<void()> m_end;
};

} // namespace

Currency& DocumentAmounts::ref(Box b)
{
    switch (b) {
    case Box::Due: return m_d;
    case Box::Paid: return m_p;
    case Box::Discount: return m_y;
    case Box::Arrears: return m_q;
    case Box::Deducted: break;
    }
    return m_k;
}

Currency DocumentAmounts::value(Box b) const { return const_cast<DocumentAmounts*>(this)->ref(b); }

void DocumentAmounts::set(Box b, Currency v)
{
    Cascade c(m_depth, [this] { for (Box x : kBoxes) m_before[int(x)] = ref(x); }, [this] { settle(); });
    // This also ends the recursion between rules. The Cascade still closes on the early return,
    // but then finds no difference to report.
    if (ref(b) == v) return;
    ref(b) = v;
    rule(b);
}

void DocumentAmounts::rule(Box b)
{
    const bool sale = m_style == Style::Sale;
    const bool deducting = sale && m_prepayEnabled && m_ticked;
    if (m_style == Style::Deposit) return;
    switch (b) {
    case Box::Due:
        set(Box::Paid, m_credit ? Currency() : m_d);
        if (deducting) {
            const Currency rest = m_d - m_y - m_p;
            if (m_prepaid < rest) {
                m_k = m_prepaid;
                set(Box::Paid, m_d - m_prepaid - m_y);
            } else {
                m_k = std::max(rest, Currency());
                set(Box::Paid, Currency());
            }
        }
        break;
    case Box::Paid:
        if (deducting) m_k = std::max(std::min(m_prepaid, m_d - m_y - m_p), Currency());
        break;
    case Box::Discount:
        if (sale) set(Box::Paid, m_y <= m_p ? m_d - m_y : Currency());
        break;
    case Box::Arrears:
    case Box::Deducted: break;
    }
}

void DocumentAmounts::settlementChanged(bool credit)
{
    Cascade c(m_depth, [this] { for (Box x : kBoxes) m_before[int(x)] = ref(x); }, [this] { settle(); });
    // The flag has to be set before the rule reads it. With 100 due, no discount and 40 typed as
    // paid, a credit method gives paid 0 and arrears 100.
    m_credit = credit;
    rule(Box::Due);
}

void DocumentAmounts::setPrepayment(bool enabled, Currency prepaid)
{
    Cascade c(m_depth, [this] { for (Box x : kBoxes) m_before[int(x)] = ref(x); }, [this] { settle(); });
    m_prepayEnabled = enabled && m_style == Style::Sale;
    m_prepaid = enabled ? prepaid : Currency();
    m_ticked = false;
    m_k = Currency();
}

void DocumentAmounts::setPrepaymentTicked(bool on)
{
    if (!m_prepayEnabled) return;
    Cascade c(m_depth, [this] { for (Box x : kBoxes) m_before[int(x)] = ref(x); }, [this] { settle(); });
    m_ticked = on;
    if (on) {
        // With 100 due and 30 prepaid, paid becomes 70 and the deduction 30. With 20 due, paid
        // becomes 0 and the deduction 20. The deduction is set first because set() runs no rule
        // when paid already holds the new value.
        if (m_prepaid <= m_d - m_y) {
            m_k = m_prepaid;
            set(Box::Paid, m_d - m_y - m_prepaid);
        } else {
            m_k = std::max(m_d - m_y - m_p, Currency());
            set(Box::Paid, Currency());
        }
    } else {
        m_k = Currency();
        set(Box::Paid, m_d - m_y);
    }
}

void DocumentAmounts::clear()
{
    Cascade c(m_depth, [this] { for (Box x : kBoxes) m_before[int(x)] = ref(x); }, [this] { settle(); });
    // Assigned directly, past set(), so no rule runs on the way to zero; the Cascade still reports
    // the boxes that changed.
    m_d = m_p = m_y = m_q = m_k = Currency();
    m_ticked = false;
}

void DocumentAmounts::settle()
{
    // The deduction is dropped before the arrears are worked out from it.
    if (!(m_prepayEnabled && m_ticked)) m_k = Currency();
    m_q = m_d - m_p - m_y - m_k;
    if (!changed) return;
    for (Box x : kBoxes)
        if (ref(x) != m_before[int(x)]) changed(x, ref(x));
}

} // namespace tp::doc
