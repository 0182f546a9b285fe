#pragma once
// The navigation frames of the main window's first page: a panel of picture tiles (RzPanel1; in the
// repair frame RzPanel2) and, in the purchase, sales, stock and member frames, a panel of text links
// (RzPanel2). Each control tests its rights item, then opens its form through the form registry, or
// presses another control. Controls are found by their names (control("AdvShapeButton1")).
#include "FormRegistry.h"
#include "FramesArt.h"

#include <QFrame>
#include <functional>

class QAbstractButton;
class QGridLayout;
class QMenu;
class QAction;
class QToolButton;
class QVBoxLayout;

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

    // A picture tile: the text under the picture, the hint as its tool tip.
    QToolButton* tile(const QString& name, const QString& text, const QString& hint = QString());
    // A tile of the repair frame, which keeps its tiles in RzPanel2.
    QToolButton* tileIn(QWidget* panel, QGridLayout* grid, const QString& name, const QString& text, const QString& hint);
    // A text link of the link panel.
    QAbstractButton* link(const QString& name, const QString& text);

    // Clicking b tests item g.n, then opens the form through the registry with the prepare step.
    void guard(QAbstractButton* b, int g, int n, const QString& form, FormRegistry::Prepare prepare = {});
    // Clicking b presses the control target() gives (looked up at click time).
    void press(QAbstractButton* b, std::function<QAbstractButton*()> target);
    void press(QAbstractButton* b, const QString& sameFrameControl);

    FramesArt::Area m_area;
    QGridLayout* m_tiles = nullptr;
    QVBoxLayout* m_links = nullptr;
    int m_tileCount = 0;

private:
    struct PressBinding {
        QAbstractButton* button;
        std::function<QAbstractButton*()> target;
    };
    QList<PressBinding> m_pressBindings;
};

// Opening helpers shared by the frames and the main menu.
namespace U_Public {
// Tests g.n (notice on refusal), then opens the form; g = 0 means no test.
void OpenGuarded(int g, int n, const QString& form, const FormRegistry::Prepare& prepare = {});
// Prepare step: hides the tab of the form's page named pageName.
FormRegistry::Prepare HideTabOf(const QString& pageName);
// Prepare step: sets the property (e.g. "zt" of the temporary-documents register).
FormRegistry::Prepare SetProperty(const char* name, const QVariant& value);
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
