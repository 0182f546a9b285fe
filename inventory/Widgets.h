#pragma once
// Small helpers the inventory forms share: construction, grid values, stock conditions.
#include "client_shell/U_Print.h"
#include "protocol/Currency.h"

#include <QPushButton>
#include <QString>
#include <QVariant>

namespace inv {

// The widget with its object name (the name tests and settings find it by).
template <class W>
W* named(W* w, const char* name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// A command button that takes no focus and is never the default button.
inline QPushButton* button(const char* name, const QString& text, const QString& hint = QString())
{
    auto* b = named(new QPushButton(text), name);
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
    if (!hint.isEmpty()) b->setToolTip(hint);
    return b;
}

// A grid value as a number, whether it holds money or a plain number.
inline double number(const QVariant& v)
{
    return v.metaType() == QMetaType::fromType<tp::Currency>() ? v.value<tp::Currency>().toDouble() : v.toDouble();
}

// A quantity in the general print form (no needless decimals).
inline QString plain(double v) { return U_Print::GeneralText(tp::Currency::fromDouble(v)); }

} // namespace inv
