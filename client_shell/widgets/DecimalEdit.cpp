#include "DecimalEdit.h"

#include <QFocusEvent>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

DecimalEdit::DecimalEdit(int precision, QWidget* parent) : QLineEdit(parent), m_precision(precision)
{
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?\\d{0,15}(\\.\\d*)?")), this));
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
    if (!isReadOnly() || !text().isEmpty()) setValue(value());
}

void DecimalEdit::focusOutEvent(QFocusEvent* event)
{
    if (!isReadOnly()) normalise();
    QLineEdit::focusOutEvent(event);
    emit left();
}
