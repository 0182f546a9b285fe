#include "DockForm.h"

#include "U_Public_Session.h"
#include "server_access/MsgService.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>


namespace {

QPointer<QTabWidget> g_pages; // the main window's pages, registered while it lives

const char* const kDockTab = "tp_dockTab";   // on a docked form: its tab sheet
const char* const kDockForm = "tp_dockForm"; // on a tab sheet: its form

// Removes a docked form's tab: the page before it becomes active, the sheet goes.
void dropTab(QWidget* sheet)
{
    if (!g_pages || !sheet) return;
    QTabWidget* pages = g_pages;
    const int idx = pages->indexOf(sheet);
    if (idx <= 0) return;
    if (pages->currentIndex() == idx) pages->setCurrentIndex(idx - 1);
    pages->removeTab(idx);
    sheet->setProperty(kDockForm, QVariant());
    sheet->deleteLater();
}

} // namespace

namespace U_Public {

void SetDockPages(QTabWidget* pages) { g_pages = pages; }

QWidget* ScrollingPage(QWidget* content, QWidget* parent)
{
    auto* area = new QScrollArea(parent);
    area->setObjectName(QStringLiteral("tp_pageScroll"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setFocusPolicy(Qt::NoFocus); // no stop of its own in the form's Tab order
    area->setWidget(content);
    return area;
}

QWidget* DockTabForm(QWidget* sheet)
{
    return sheet ? qobject_cast<QWidget*>(sheet->property(kDockForm).value<QObject*>()) : nullptr;
}

QWidget* DockTab(QWidget* Form)
{
    if (!Form) return nullptr;
    return qobject_cast<QWidget*>(Form->property(kDockTab).value<QObject*>());
}

QWidget* FindFormWidget(const QString& T_Name)
{
    if (T_Name.isEmpty()) return nullptr;
    const QList<QWidget*> all = QApplication::allWidgets();
    for (QWidget* w : all)
        if (w->objectName() == T_Name && (w->isWindow() || DockTab(w))) return w;
    return nullptr;
}

bool FindForm(const QString& T_Name)
{
    try {
        return FindFormWidget(T_Name) != nullptr;
    } catch (...) {
        return false;
    }
}

QWidget* Load_TabSheet(const std::function<QWidget*()>& FormClass, const QString& Form_Str)
{
    if (!g_pages) return nullptr;
    tp::BusyCursor busy;
    QTabWidget* pages = g_pages;
    if (QWidget* open = FindFormWidget(Form_Str)) {
        if (QWidget* sheet = DockTab(open)) pages->setCurrentWidget(sheet);
        else open->activateWindow();
        return open;
    }
    auto* sheet = new QWidget;
    sheet->setObjectName(Form_Str);
    auto* lay = new QVBoxLayout(sheet);
    lay->setContentsMargins(0, 0, 0, 0);
    Adv_Ts = sheet;

    QWidget* form = FormClass();
    if (!form) {
        delete sheet;
        Adv_Ts = nullptr;
        return nullptr;
    }
    form->setObjectName(Form_Str);
    const QString caption = form->windowTitle();
    // inside the sheet, without its window frame; a form taller or wider than the page scrolls, so it
    // never makes the main window outgrow the screen
    lay->addWidget(U_Public::ScrollingPage(form, sheet));
    form->setProperty(kDockTab, QVariant::fromValue<QObject*>(sheet));
    sheet->setProperty(kDockForm, QVariant::fromValue<QObject*>(form));
    form->setAttribute(Qt::WA_DeleteOnClose);
    // a form freed by any road takes its tab with it
    QObject::connect(form, &QObject::destroyed, sheet, [sheet] {
        if (g_pages && g_pages->indexOf(sheet) > 0) dropTab(sheet);
    });
    const int idx = pages->addTab(sheet, caption);
    form->show();
    pages->setCurrentIndex(idx);
    return form;
}

void CloseDockForm(QWidget* Form)
{
    QWidget* sheet = DockTab(Form);
    if (!sheet) return;
    Form->setProperty(kDockTab, QVariant());
    Form->hide();
    Form->setParent(nullptr, Form->windowFlags() & ~Qt::WindowType_Mask); // out of the sheet, still hidden
    dropTab(sheet);
}

} // namespace U_Public

TDockForm::TDockForm(QWidget* parent) : QDialog(parent) {}

// The dialog hides its children once the form's own members are gone, and a grid scrolled back or a
// box changed by that would reach them through a handler of the form: they are let go first.
TDockForm::~TDockForm()
{
    for (QObject* child : findChildren<QObject*>()) disconnect(child, nullptr, this, nullptr);
}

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
