#pragma once
// The amount row of a document: the boxes of DocumentAmounts (due, paid, discount, arrears and,
// where the window deducts prepayments, "扣除预付款：" with the amount deducted). The operator's
// typing in the paid and discount boxes runs the amounts' rules; every amount the rules change is
// shown with two decimals, except in the box being typed in, which keeps the text as typed. A box
// whose caption is empty is left out.
#include "DocumentAmounts.h"

#include <QObject>
#include <QStringList>

class DecimalEdit;
class QCheckBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QWidget;

namespace tp::doc {

class AmountsRow : public QObject {
    Q_OBJECT
public:
    // `captions`: due, paid, discount, arrears. The widgets are owned by `owner`, laid into `into`.
    AmountsRow(DocumentAmounts& amounts, const QStringList& captions, bool prepayment, QWidget* owner, QHBoxLayout* into);

    QLabel* Label_ys = nullptr;
    QLabel* Label_ss = nullptr;
    QLabel* Label_yh = nullptr;
    QLabel* Label_qkje = nullptr;
    QLineEdit* AdvEdit_ys = nullptr;   // amount due (read-only)
    DecimalEdit* AdvEdit_ss = nullptr; // amount paid
    DecimalEdit* AdvEdit_yh = nullptr; // discount amount
    QLineEdit* AdvEdit_qkje = nullptr; // arrears (read-only)
    QCheckBox* CheckBox_yfk = nullptr; // "扣除预付款：" (hidden without the deduction)
    QLineEdit* AdvEdit_yfk = nullptr;  // the prepayment deducted
    // Enables the deduction's box for a prepaid party.
    void enablePrepayment(bool on);

private:
    void show(DocumentAmounts::Box b, tp::Currency v);

    DocumentAmounts& m_amounts;
    QLineEdit* m_typing = nullptr;
};

} // namespace tp::doc
