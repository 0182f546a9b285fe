#pragma once
// The navigation frames of the main window's first page: a panel of picture tiles (RzPanel1; in the
// repair frame RzPanel2) and, in the purchase, sales, stock and member frames, a panel of text links
// (RzPanel2). Each control tests its rights item, then opens its form through the form registry, or
// presses another control. Controls are found by their names (control("AdvShapeButton1")).
#include "FormRegistry.h"
#include "FramesArt.h"
#include "protocol/Rights.h"

#include <QFrame>
#include <QLatin1String>
#include <functional>
#include <initializer_list>

class QAbstractButton;
class QGridLayout;
class QMenu;
class QAction;
class QToolButton;
class QVBoxLayout;

// One control of the shell (a tile, link, toolbar button or menu item) as a row of a table: what
// it shows and what clicking it does. It opens a form after its rights test, or presses another
// control, or only shows a message after its rights test; a row with none of these does nothing.
struct ShellRow {
    const char* name = nullptr;    // object name (menu items have none)
    const char* caption = nullptr;
    const char* hint = nullptr;    // tool tip
    tp::Rights::Item right{};      // tested first; group 0: none
    QLatin1String form = {};       // the form it opens (FormNames.h)
    // or the control it presses: "Label8" of the same frame, or "F_Setup1.AdvShapeButton1" and
    // "AdvPanel1.AdvShapeButton3" (the toolbar) by the object names of the frame and the control
    const char* press = nullptr;
    const char* message = nullptr; // or the only thing it does, after the rights test
    FormRegistry::Prepare prepare = {};
};

class TNavFrame : public QFrame {
    Q_OBJECT
public:
    QWidget* RzPanel1 = nullptr;
    QWidget* RzPanel2 = nullptr;

    // A tile or link of this frame by name; null when absent.
    QAbstractButton* control(const QString& name) const;
    // Copies the enabled-state bindings of controls that press other controls (call once every
    // frame and the toolbar exist).
    void finishBindings();

protected:
    TNavFrame(const QString& name, FramesArt::Area area, bool withLinks, QWidget* parent);

    // The picture tiles (the caption under a picture made of its last two characters) and the
    // text links, in table order.
    void addTiles(std::initializer_list<ShellRow> rows);
    void addLinks(std::initializer_list<ShellRow> rows);
    // A picture tile: the text under the picture, the hint as its tool tip.
    QToolButton* tile(const QString& name, const QString& text, const QString& hint = QString());
    // A text link of the link panel.
    QAbstractButton* link(const QString& name, const QString& text);

    FramesArt::Area m_area;
    QWidget* m_tilePanel = nullptr; // RzPanel1; the repair frame keeps its tiles in RzPanel2
    QGridLayout* m_tiles = nullptr;
    QVBoxLayout* m_links = nullptr;
    int m_tileCount = 0;

private:
    void bind(QAbstractButton* b, const ShellRow& row);
    struct PressBinding {
        QAbstractButton* button;
        std::function<QObject*()> target;
    };
    QList<PressBinding> m_pressBindings;
};

// Opening helpers shared by the frames and the main menu.
namespace U_Public {
// Tests the item (notice on refusal), then opens the form; group 0 means no test.
void OpenGuarded(tp::Rights::Item right, const QString& form, const FormRegistry::Prepare& prepare = {});
// Prepare step: hides the tab of the form's page named pageName.
FormRegistry::Prepare HideTabOf(const QString& pageName);
// Prepare step: sets the property (e.g. "zt" of the temporary-documents register).
FormRegistry::Prepare SetProperty(const char* name, const QVariant& value);
// The control a row presses: "Name" inside scope, or "Frame.Name" inside the main window's object
// named Frame; a button or an action, null when absent.
QObject* ShellControl(const QString& path, const QWidget* scope = nullptr);
// What clicking a row's control does (the rights test, then the form, message or pressed control).
void RunRow(const ShellRow& row, const QWidget* scope = nullptr);
// Binds the control's enabled state to the row's form (or to the pressed control's forms).
void BindRowEnabled(QObject* control, const ShellRow& row, const QWidget* scope = nullptr);
} // namespace U_Public

class TF_Purchase : public TNavFrame {
    Q_OBJECT
public:
    explicit TF_Purchase(QWidget* parent = nullptr);
};

class TF_Sale : public TNavFrame {
    Q_OBJECT
public:
    explicit TF_Sale(QWidget* parent = nullptr);
};

class TF_KC : public TNavFrame {
    Q_OBJECT
public:
    explicit TF_KC(QWidget* parent = nullptr);
    QMenu* PopupMenu1 = nullptr;
    QAction* N1 = nullptr; // transfer
    QAction* N2 = nullptr; // transfer approval
    QAction* N3 = nullptr; // transfer query
};

class TF_hygl : public TNavFrame {
    Q_OBJECT
public:
    explicit TF_hygl(QWidget* parent = nullptr);
};

class TF_Money : public TNavFrame {
    Q_OBJECT
public:
    explicit TF_Money(QWidget* parent = nullptr);
};

class TF_Wxgl : public TNavFrame {
    Q_OBJECT
public:
    explicit TF_Wxgl(QWidget* parent = nullptr);
};

// The settings page (its tiles open the master data and settings windows).
class TF_Setup : public TNavFrame {
    Q_OBJECT
public:
    explicit TF_Setup(QWidget* parent = nullptr);
};
