#pragma once
// The key filter of the money boxes (top-up paid and bonus, money records): digits, one leading
// minus, one point and at most two decimals; Enter moves on instead of being typed. It judges each
// typed key, so a negative amount can be entered, and leaves editing keys (arrows, Delete, Tab,
// Esc) to the box and its dialog.
#include <QPointer>

class QLineEdit;
class QWidget;

namespace tp {

// Filters the keys typed into box; Enter gives the focus to next, or to the next control of the
// focus chain when next is null.
void installMoneyEntry(QLineEdit* box, QWidget* next = nullptr);

// Whether the filter takes the character typed into a box holding text with selected selected.
bool moneyKeyAccepted(const QString& text, bool selected, QChar key);

} // namespace tp
