/*
 * Filters typed keys so that a line edit holds a money amount, and reads that amount as a number.
 * keyPressEvent() works out the text as it stands without the selection and asks accepts() whether
 * the character fits at the caret.
 */
#include "MoneyEdit.h"

#include <QFocusEvent>
#include <QKeyEvent>

MoneyEdit::MoneyEdit(QWidget* parent) : QLineEdit(parent) {}

bool MoneyEdit::accepts(const QString& text, int pos, QChar ch)
{
    const bool hasSign = text.contains(QLatin1Char('+')) || text.contains(QLatin1Char('-'));
    if (ch == QLatin1Char('+') || ch == QLatin1Char('-')) return pos == 0 && !hasSign;
    const int point = text.indexOf(QLatin1Char('.'));
    if (ch == QLatin1Char('.')) {
        if (point >= 0) return false;
        // never in front of the sign
        if (hasSign && pos == 0) return false;
        // A point may go in only where at most two characters follow: in "1234" it fits before the
        // 3, giving "12.34", but not before the 2.
        return text.size() - pos <= 2;
    }
    if (ch.isDigit() && ch.unicode() < 128) {
        // Digits before the point are not limited. In "12.34" a digit is refused at the end, where
        // two decimals already stand, but taken at position 1.
        return point < 0 || pos <= point || text.size() - point - 1 < 2;
    }
    return false;
}

double MoneyEdit::value() const
{
    bool ok = false;
    const double v = text().trimmed().toDouble(&ok);
    return ok ? v : 0.0;
}

void MoneyEdit::keyPressEvent(QKeyEvent* event)
{
    const QString t = event->text();
    // Backspace, arrows and Ctrl or Alt combinations are not counted as typing and reach QLineEdit
    // unfiltered.
    const bool typesCharacter = t.size() == 1 && t.at(0).isPrint() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (typesCharacter) {
        // a marked part is replaced: judge the text without it
        QString rest = text();
        int pos = cursorPosition();
        if (hasSelectedText()) {
            pos = selectionStart();
            rest.remove(pos, selectedText().size());
        }
        if (!accepts(rest, pos, t.at(0))) return;
    }
    QLineEdit::keyPressEvent(event);
}

void MoneyEdit::focusOutEvent(QFocusEvent* event)
{
    if (text().isEmpty()) setText(QStringLiteral("0.00"));
    QLineEdit::focusOutEvent(event);
}
