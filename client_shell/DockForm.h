#pragma once
// Docked forms: the base of every form that can be docked, and the main window's calls that dock them.
//
// U_Public::Load_TabSheet puts a form into a closable tab of the main window's pages (page 0, the
// navigation page, is never closed); opening a form whose name is open only activates its tab.
// The convention for a form that can be docked (TDockForm does all of it):
//   - Esc closes it (the main window hands Esc to the active docked form);
//   - when it closes it saves its grid layouts, and, while docked, removes its tab through
//     U_Public::CloseDockForm and is freed.
// A docked form that does not follow it is still freed when it closes, and its tab goes with it.
#include <QDialog>
#include <QString>
#include <functional>

class QTabWidget;

namespace U_Public {

// The main window registers its pages while it lives (null when it goes); without them no form docks.
void SetDockPages(QTabWidget* pages);
// A page of the main window holding content: content fills it, and scrolls where it needs more room
// than the page has.
QWidget* ScrollingPage(QWidget* content, QWidget* parent = nullptr);
// The form docked in a tab sheet; null for another page.
QWidget* DockTabForm(QWidget* sheet);
// Opens the form made by FormClass as a docked tab named Form_Str, or activates the tab of the open
// form of that name. Answers the form (the open one or the new one); null without a main window.
QWidget* Load_TabSheet(const std::function<QWidget*()>& FormClass, const QString& Form_Str);
template <class F>
F* Load_TabSheet(const QString& Form_Str)
{
    return qobject_cast<F*>(Load_TabSheet([] { return static_cast<QWidget*>(new F()); }, Form_Str));
}
// Called by a docked form when it closes: makes the page before its tab active and removes the tab.
// Does nothing for a form that is not docked; may be called more than once.
void CloseDockForm(QWidget* Form);
// True when a form (a window, or a docked form) has exactly the name T_Name.
bool FindForm(const QString& T_Name);
QWidget* FindFormWidget(const QString& T_Name);
// The tab sheet of a docked form ("Form.Tag"); null for a form that is not docked.
QWidget* DockTab(QWidget* Form);

} // namespace U_Public

// The usual base of the forms that can be docked (and opened modally as well).
class TDockForm : public QDialog {
    Q_OBJECT
public:
    explicit TDockForm(QWidget* parent = nullptr);
    ~TDockForm() override;
    bool isDocked() const { return U_Public::DockTab(const_cast<TDockForm*>(this)) != nullptr; }

protected:
    // Saves the form's grid layouts; runs whenever the form closes.
    virtual void SaveGridLayouts() {}
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
};

