#pragma once
// The amount row of a document form as rules: amount due (D), amount paid (P), discount amount (Y),
// arrears (Q) and, on the sale, the prepayment deducted. Each amount is held as four-decimal money
// and shown with two decimals; a box whose held amount changes runs its own rule at once, inside
// the rule that changed it, exactly as when the operator types into it. Setting a box to what it
// already holds runs nothing.
//
// Rules (Style::Sale; the purchase receipt is the same with its own credit flag):
//   D changes or the settlement changes: P := 0 on a credit method, else D; with the prepayment
//     ticked the deduction then takes what it can of the rest D − Y − P.
//   P changes: with the prepayment ticked the deduction := min(prepaid, D − Y − P).
//   Y changes: P := D − Y when Y ≤ P, else P := 0.
//   Ticking the prepayment takes min(prepaid, D − Y) off the amount paid; unticking gives
//     deducted := 0 and P := D − Y.
// Style::Return: P follows D (0 on a credit method); Y never moves P; no prepayment.
// Style::Deposit (an order): P is only what the operator types; nothing moves it; no prepayment.
// After every change Q = D − P − Y − deducted, so the arrears never lags behind the other boxes,
// and the deduction is never negative.
#include "protocol/Currency.h"

#include <functional>

namespace tp::doc {

class DocumentAmounts {
public:
    enum class Style { Sale, Return, Deposit };
    enum class Box { Due, Paid, Discount, Arrears, Deducted };

    explicit DocumentAmounts(Style style = Style::Sale) : m_style(style) {}

    Currency value(Box b) const;
    Currency due() const { return m_d; }
    Currency paid() const { return m_p; }
    Currency discount() const { return m_y; }
    Currency arrears() const { return m_q; }
    Currency deducted() const { return m_k; }

    // The footer sum of the line amounts (rounded to four decimals, halves to even).
    void setDue(Currency v) { set(Box::Due, v); }
    // What the operator types (an amount box that is not read-only).
    void setPaid(Currency v) { set(Box::Paid, v); }
    void setDiscount(Currency v) { set(Box::Discount, v); }

    // The settlement method chosen (its credit flag): runs the settlement rule.
    void settlementChanged(bool credit);
    bool credit() const { return m_credit; }

    // The customer's prepaid balance (0 for a customer in debt); enabling leaves the box unticked.
    void setPrepayment(bool enabled, Currency prepaid);
    bool prepaymentEnabled() const { return m_prepayEnabled; }
    bool prepaymentTicked() const { return m_ticked; }
    Currency prepaid() const { return m_prepaid; }
    // Ticking or unticking "扣除预付款：" (nothing while it is disabled).
    void setPrepaymentTicked(bool on);

    // Back to zero everywhere (next sheet); the credit flag stays.
    void clear();

    // Called for every box whose held amount changed, after the whole cascade.
    std::function<void(Box, Currency)> changed;

private:
    void set(Box b, Currency v);
    void rule(Box b);
    void settle(); // Q and the floor of the deduction
    Currency& ref(Box b);

    Style m_style;
    Currency m_d, m_p, m_y, m_q, m_k, m_prepaid;
    bool m_credit = false, m_prepayEnabled = false, m_ticked = false;
    int m_depth = 0;
    Currency m_before[5];
};

} // namespace tp::doc
