#pragma once
// Openers of the business forms by name, so the shell (menus, toolbar, navigation frames) and the
// modules open each other's forms without including them. A form whose module is not linked simply
// is not registered: the controls bound to it show disabled, and enable themselves as soon as the
// module registers it.
//
// Names are the form class names ("TF_S_XS", "TF_Remind", ...). An opener creates the form and
// either docks it (U_Public::Load_TabSheet, see docked()) or shows it modally (see modal()); it calls
// the caller's prepare step with the live instance: after docking (also when the tab was already
// open and only got activated), or before a modal form is shown. Callers prepare through object
// names and properties, e.g. the temporary-documents register's mode is its property "zt", the
// pick-list editor's mode its property "Tag".
//
// Besides forms the registry holds a few actions of modules the shell triggers: "Send_Hysr" starts
// the birthday-SMS run on a background thread of its own.
//
// Each module registers its forms in its registerXxxForms(), which the program's main calls before
// the main window is made (names from FormNames.h):
//   void registerSalesForms()
//   {
//       FormRegistry::Register(tp::forms::S_XS, "商品销售", FormRegistry::docked<TF_S_XS>("F_S_XS"));
//       FormRegistry::Register(tp::forms::Money_Out, "费用支出", FormRegistry::modal<TF_Money_Out>(true));
//   }
// The call is explicit: a registration that only a static initialiser makes is dropped by the linker
// with the unreferenced file of a static library, silently. (Registering later works too: bound
// controls enable themselves.)
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

class QAction;
class QWidget;

class FormRegistry : public QObject {
    Q_OBJECT
public:
    using Prepare = std::function<void(QWidget* form)>;
    using Opener = std::function<void(const Prepare& prepare)>;
    // Makes a new instance without showing it, for a caller that fills a form and shows it itself
    // (the temporary-documents register takes a document up in its form this way).
    using Maker = std::function<QWidget*()>;

    static FormRegistry& instance();

    // Adds or replaces the opener of a form.
    static void Register(const QString& name, const QString& caption, Opener opener, Maker maker = {});
    static void Unregister(const QString& name);
    static bool has(const QString& name);
    static QString caption(const QString& name); // empty when not registered
    static QStringList names();
    // Runs the opener; false (and nothing happens) when the form is not registered.
    static bool open(const QString& name, const Prepare& prepare = {});
    // A new instance of the form, owned by the caller; null when the form is not registered or was
    // registered without a maker.
    static QWidget* make(const QString& name);

    // The control (QWidget or QAction) is enabled exactly while one of the forms is registered.
    // An empty list keeps it enabled for good.
    static void bindEnabled(QObject* control, const QStringList& names);
    static void bindEnabled(QObject* control, const QString& name) { bindEnabled(control, QStringList{name}); }
    // The names a control was bound to (empty when unbound).
    static QStringList boundNames(QObject* control);

    // Opener of a form docked as a tab named tabName (Load_TabSheet; an open tab is only activated).
    // create makes the form without a parent.
    static Opener docked(const QString& tabName, std::function<QWidget*()> create);
    // Opener of a modal form: created, prepared, shown modally (exec() for dialogs), freed.
    static Opener modal(std::function<QWidget*()> create, bool busyWhileCreating = false);

    template <class F>
    static Opener docked(const QString& tabName)
    {
        return docked(tabName, [] { return static_cast<QWidget*>(new F()); });
    }
    template <class F>
    static Opener modal(bool busyWhileCreating = false)
    {
        return modal([] { return static_cast<QWidget*>(new F()); }, busyWhileCreating);
    }
    template <class F>
    static Maker maker()
    {
        return [] { return static_cast<QWidget*>(new F()); };
    }

signals:
    void changed(const QString& name);

private:
    FormRegistry() = default;
    void updateBindings();

    struct Entry {
        QString caption;
        Opener opener;
        Maker maker;
    };
    struct Binding {
        QPointer<QObject> control;
        QStringList names;
    };
    QHash<QString, Entry> m_entries;
    QList<Binding> m_bindings;
};
