#pragma once
// The money and quantity boxes' typing: a box takes what can still become an amount (digits, one
// leading minus where negatives are allowed, one point and at most the box's decimals), never more
// whole digits than the currency range holds, and judges the text a key or a paste leaves, so a
// digit typed anywhere in "0.00" is taken while a third decimal is not. Entered by Tab, Enter or on
// opening, a box selects its text, so typing replaces it; Ctrl+A and the other editing keys edit as
// usual.
#include <QPointer>
#include <QValidator>

class QLineEdit;
class QModelIndex;
class QWidget;

namespace tp {

class AmountValidator : public QValidator {
public:
    // decimals < 0: any number of decimals (the box rounds them when it shows its value).
    AmountValidator(int decimals, bool negative, QObject* parent = nullptr);
    State validate(QString& text, int& pos) const override;
    // The same judgement over a text, without a validator.
    static State judge(const QString& text, int decimals, bool negative);

private:
    int m_decimals;
    bool m_negative;
};

// The box (a line edit or a spin box) selects its whole text whenever it is entered other than by
// the mouse.
void selectOnEntry(QWidget* box);

// A money box: two decimals, negatives allowed, selected on entry; Enter gives the focus to next, or
// to the next control of the focus chain when next is null, and is not typed.
void installMoneyEntry(QLineEdit* box, QWidget* next = nullptr);

// The editor of a grid cell over a number field (an amount, a price, a quantity) takes what can
// become a number of that field, as a money box does; other editors are left as they are.
void guardNumberCell(QWidget* editor, const QModelIndex& index);

// Whether a money box's text is an amount: a box left with "-", "-." or the like holds none, while an
// empty box reads as 0.
bool holdsAmount(const QLineEdit* box);

} // namespace tp
