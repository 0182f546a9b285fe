#pragma once
// Small helpers the forms build their controls with.
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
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

// A command button that is never the default button, so Enter stays with the form's own keys.
inline QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = named(new QPushButton(text, parent), name);
    b->setAutoDefault(false);
    return b;
}

// A box its user may not change, and looks so (the window's colour), instead of swallowing the typing.
inline void showReadOnly(QLineEdit* box)
{
    box->setReadOnly(true);
    QPalette p = box->palette();
    p.setColor(QPalette::Base, p.color(QPalette::Window));
    box->setPalette(p);
}

} // namespace tp::ui
