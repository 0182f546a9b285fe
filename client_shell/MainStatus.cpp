/*
 * Forwards status texts and the window title to the most recently constructed MainStatus, which
 * supplies the labels, message display and window. While none is registered, the calls do nothing.
 */
#include "MainStatus.h"

#include <QLabel>
#include <QWidget>

namespace {

MainStatus* g_mainStatus = nullptr; // the registered main window

void showIn(QLabel* label, const QString& text)
{
    // A null label means there is no such pane to fill, and the text is dropped.
    if (label) label->setText(text);
}

} // namespace

MainStatus::MainStatus() { g_mainStatus = this; }

MainStatus::~MainStatus()
{
    // If B was constructed after A, destroying A must leave B registered.
    if (g_mainStatus == this) g_mainStatus = nullptr;
}

void MainStatus::showOperator(const QString& name)
{
    if (g_mainStatus) showIn(g_mainStatus->pane(Pane::Operator), QStringLiteral("当前操作员：") + name);
}

void MainStatus::showAccountSet(const QString& name)
{
    if (g_mainStatus) showIn(g_mainStatus->pane(Pane::AccountSet), QStringLiteral("当前账套：") + name);
}

void MainStatus::showBranch(const QString& name)
{
    if (g_mainStatus) showIn(g_mainStatus->pane(Pane::Branch), QStringLiteral("所属分店：") + name);
}

void MainStatus::showMessage(const QString& text, int ms)
{
    if (g_mainStatus) g_mainStatus->message(text, ms);
}

void MainStatus::setCaption(const QString& title)
{
    if (!g_mainStatus) return;
    if (QWidget* w = g_mainStatus->captionWindow()) w->setWindowTitle(title);
}
