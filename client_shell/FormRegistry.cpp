#include "FormRegistry.h"
#include "DockForm.h"
#include "server_access/MsgService.h"

#include <QAction>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <memory>

FormRegistry& FormRegistry::instance()
{
    static FormRegistry* r = new FormRegistry; // lives as long as the program
    return *r;
}

void FormRegistry::Register(const QString& name, const QString& caption, Opener opener, Maker maker)
{
    FormRegistry& r = instance();
    r.m_entries.insert(name, Entry{caption, std::move(opener), std::move(maker)});
    r.updateBindings();
    emit r.changed(name);
}

void FormRegistry::Unregister(const QString& name)
{
    FormRegistry& r = instance();
    if (r.m_entries.remove(name) == 0) return;
    r.updateBindings();
    emit r.changed(name);
}

bool FormRegistry::has(const QString& name) { return instance().m_entries.contains(name); }

QString FormRegistry::caption(const QString& name) { return instance().m_entries.value(name).caption; }

QStringList FormRegistry::names() { return instance().m_entries.keys(); }

bool FormRegistry::open(const QString& name, const Prepare& prepare)
{
    const auto it = instance().m_entries.constFind(name);
    if (it == instance().m_entries.constEnd() || !it->opener) return false;
    // a copy: the opener may register or replace entries while it runs
    const Opener opener = it->opener;
    opener(prepare);
    return true;
}

QWidget* FormRegistry::make(const QString& name)
{
    const auto it = instance().m_entries.constFind(name);
    if (it == instance().m_entries.constEnd() || !it->maker) return nullptr;
    const Maker maker = it->maker;
    return maker();
}

static void setControlEnabled(QObject* control, bool on)
{
    if (auto* w = qobject_cast<QWidget*>(control)) w->setEnabled(on);
    else if (auto* a = qobject_cast<QAction*>(control)) a->setEnabled(on);
}

void FormRegistry::bindEnabled(QObject* control, const QStringList& names)
{
    if (!control) return;
    FormRegistry& r = instance();
    bool found = false;
    for (Binding& b : r.m_bindings)
        if (b.control == control) {
            b.names = names;
            found = true;
        }
    if (!found) r.m_bindings.append(Binding{control, names});
    r.updateBindings();
}

QStringList FormRegistry::boundNames(QObject* control)
{
    for (const Binding& b : instance().m_bindings)
        if (b.control == control) return b.names;
    return {};
}

void FormRegistry::updateBindings()
{
    m_bindings.removeIf([](const Binding& b) { return b.control.isNull(); });
    for (const Binding& b : m_bindings) {
        bool on = b.names.isEmpty();
        for (const QString& n : b.names) on = on || m_entries.contains(n);
        setControlEnabled(b.control, on);
    }
}

FormRegistry::Opener FormRegistry::docked(const QString& tabName, std::function<QWidget*()> create)
{
    return [tabName, create](const Prepare& prepare) {
        QWidget* form = U_Public::Load_TabSheet(create, tabName);
        if (form && prepare) prepare(form);
    };
}

namespace {

// Ends a local event loop when a modal widget that is not a dialog closes or goes away.
class CloseWatcher : public QObject {
public:
    explicit CloseWatcher(QEventLoop* loop) : m_loop(loop) {}
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Hide || e->type() == QEvent::Close) m_loop->quit();
        return QObject::eventFilter(o, e);
    }

private:
    QEventLoop* m_loop;
};

// Keeps the busy cursor over a window's opening until it is shown and what its showing set off has
// run: the form's own fill after its show, posted to the event loop, comes before the release.
class BusyUntilShown : public QObject {
public:
    explicit BusyUntilShown(QWidget* form) : QObject(form), m_busy(std::make_unique<tp::BusyCursor>()) { form->installEventFilter(this); }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Show && m_busy && !m_releasing) {
            m_releasing = true;
            QPointer<BusyUntilShown> self(this);
            QTimer::singleShot(0, this, [self] {
                // a second turn: what the form posted from its own show handler runs first
                QTimer::singleShot(0, self, [self] {
                    if (self) self->m_busy.reset();
                });
            });
        }
        return QObject::eventFilter(o, e);
    }

private:
    std::unique_ptr<tp::BusyCursor> m_busy;
    bool m_releasing = false;
};

} // namespace

FormRegistry::Opener FormRegistry::modal(std::function<QWidget*()> create, bool busyWhileCreating)
{
    return [create, busyWhileCreating](const Prepare& prepare) {
        std::unique_ptr<QWidget> form;
        {
            std::unique_ptr<tp::BusyCursor> busy;
            if (busyWhileCreating) busy = std::make_unique<tp::BusyCursor>();
            form.reset(create());
            if (!form) return;
            // from here the cursor stays busy until the window is shown and filled
            if (busyWhileCreating) new BusyUntilShown(form.get());
        }
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        if (prepare) prepare(form.get());
        if (auto* dlg = qobject_cast<QDialog*>(form.get())) {
            dlg->exec();
        } else {
            QEventLoop loop;
            CloseWatcher watcher(&loop);
            form->installEventFilter(&watcher);
            form->setWindowModality(Qt::ApplicationModal);
            form->show();
            QPointer<QWidget> guard(form.get());
            if (form->isVisible()) loop.exec();
            if (guard) form->removeEventFilter(&watcher);
            else (void)form.release(); // freed by itself meanwhile
        }
    };
}
