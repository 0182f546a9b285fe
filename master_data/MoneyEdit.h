#pragma once
// The money box of the party dialogs (opening balance, credit limit): it takes digits, one sign at
// the very start, one point with at most two decimals after it, and shows "0.00" when it is left
// empty. Other keys that type a character are dropped; editing keys pass.
#include <QLineEdit>

class MoneyEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit MoneyEdit(QWidget* parent = nullptr);

    // Whether typing ch with the caret at pos into text is taken (the key filter's rule).
    static bool accepts(const QString& text, int pos, QChar ch);
    // The typed amount; an empty or unreadable text is 0.
    double value() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};
