#pragma once
// Small helpers the forms build their controls with.
#include <QLabel>
#include <QString>

namespace tp::ui {

// Gives a widget its object name (what tests, SysSetup.ini keys and Grid.ini sections know it by).
template <class W>
W* named(W* w, const char* name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// A caption set right-aligned beside its box.
inline QLabel* caption(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

} // namespace tp::ui
