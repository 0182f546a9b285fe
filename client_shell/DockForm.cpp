#include "DockForm.h"

#include <QCloseEvent>
#include <QKeyEvent>

TDockForm::TDockForm(QWidget* parent) : QDialog(parent) {}

void TDockForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TDockForm::reject()
{
    if (isDocked()) close();
    else QDialog::reject();
}

void TDockForm::closeEvent(QCloseEvent* event)
{
    SaveGridLayouts();
    if (isDocked()) {
        U_Public::CloseDockForm(this);
        event->accept();
        deleteLater();
        return;
    }
    QDialog::closeEvent(event);
}
