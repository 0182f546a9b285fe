#pragma once
// The decimal input box of the dialogs ("单价：", "数量：", "折扣率：" ...): digits, one leading minus
// and one point, no more whole digits than an amount holds (tp::AmountValidator), its text selected
// when entered other than by the mouse; it shows its value with a fixed number of decimals once it
// loses the focus, and reads an empty or unfinished text as 0.
#include <QLineEdit>

class DecimalEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DecimalEdit(int precision = 2, QWidget* parent = nullptr);

    int precision() const { return m_precision; }
    void setPrecision(int precision);
    double value() const;
    // Shows the value with the box's decimals.
    void setValue(double v);
    // Rewrites the current text with the box's decimals (as when the focus leaves).
    void normalise();

signals:
    // The focus left the box (after its text was rewritten).
    void left();

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    int m_precision;
};
