#pragma once
// Small construction helpers of the inventory forms.
#include <QPushButton>
#include <QString>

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

} // namespace inv
