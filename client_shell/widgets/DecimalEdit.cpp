/*
 * The number lives only in the box's text: value() parses it and setValue() formats it, so a
 * rewrite, on leaving an editable box or changing the precision, drops the decimals beyond
 * m_precision for good.
 */
#include "DecimalEdit.h"

#include "MoneyEntry.h"

#include <QFocusEvent>

DecimalEdit::DecimalEdit(int precision, QWidget* parent) : QLineEdit(parent), m_precision(precision)
{
    setValidator(new tp::AmountValidator(-1, true, this));
    tp::selectOnEntry(this);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setValue(0);
}

void DecimalEdit::setPrecision(int precision)
{
    m_precision = precision;
    normalise();
}

double DecimalEdit::value() const
{
    bool ok = false;
    const double v = text().trimmed().toDouble(&ok);
    return ok ? v : 0.0;
}

void DecimalEdit::setValue(double v) { setText(QString::number(v, 'f', m_precision)); }

void DecimalEdit::normalise()
{
    // A read-only box left blank stays blank instead of turning into a zero.
    if (!isReadOnly() || !text().isEmpty()) setValue(value());
}

void DecimalEdit::focusOutEvent(QFocusEvent* event)
{
    if (!isReadOnly()) normalise();
    QLineEdit::focusOutEvent(event);
    emit left();
}
