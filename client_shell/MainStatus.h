#pragma once
// What start-up steps and forms show in the main window: its caption, the status line's panes of the
// operator, the account set and the branch, and a passing message. The main window registers itself
// while it lives; without one (a form or a step run on its own) nothing is shown.
#include <QString>

class QLabel;
class QWidget;

class MainStatus {
public:
    static void showOperator(const QString& name);    // "当前操作员：…"
    static void showAccountSet(const QString& name);  // "当前账套：…"
    static void showBranch(const QString& name);      // "所属分店：…"
    static void showMessage(const QString& text, int ms);
    static void setCaption(const QString& title);

protected:
    enum class Pane { Operator, AccountSet, Branch };

    MainStatus();
    virtual ~MainStatus();
    MainStatus(const MainStatus&) = delete;
    MainStatus& operator=(const MainStatus&) = delete;

    virtual QLabel* pane(Pane pane) const = 0;
    virtual void message(const QString& text, int ms) = 0;
    virtual QWidget* captionWindow() = 0;
};
