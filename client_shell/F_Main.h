#pragma once
// The main window of the back office and its docked-form host (the docked forms' side: DockForm.h).
#include "CategoryTree.h"
#include "MainStatus.h"

#include <QApplication>
#include <QMainWindow>
#include <QPointer>

class QAction;
class QLabel;
class QMenu;
class QStackedWidget;
class QTabWidget;
class QTimer;
class QToolButton;
class QTreeWidget;

class TF_Purchase;
class TF_Sale;
class TF_KC;
class TF_hygl;
class TF_Money;
class TF_Wxgl;
class TF_Setup;
class TF_Image_res;

// The main window; it is the program's CategoryTrees and MainStatus while it lives.
class TForm1 : public QMainWindow, public CategoryTrees, public MainStatus {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // The start-up behind the splash, then the login; afterwards caption, frames and Timer5.
    void FormCreate();

    // ---- top panel: toolbar and the cached trees ----
    QWidget* AdvPanel1 = nullptr;
    QToolButton* AdvShapeButton2 = nullptr; // customers (F2)
    QToolButton* AdvShapeButton3 = nullptr; // stock overview (F3)
    QToolButton* AdvShapeButton4 = nullptr; // business report (F4)
    QToolButton* AdvShapeButton6 = nullptr; // reminders (F6)
    QToolButton* AdvShapeButton7 = nullptr; // shift figures (F7)
    QToolButton* AdvShapeButton8 = nullptr; // vendor's web page
    QToolButton* AdvShapeButton9 = nullptr; // mass SMS
    QToolButton* AdvPOS = nullptr;          // the terminal program
    QToolButton* AdvShapeButton1 = nullptr; // exit (Esc)
    QToolButton* AdvShapeButton17 = nullptr; // hidden
    QTreeWidget* RzTreeView1 = nullptr; // goods categories
    QTreeWidget* RzTreeView2 = nullptr; // customer types
    QTreeWidget* RzTreeView3 = nullptr; // supplier types

    // ---- pages ----
    QTabWidget* AdvPageControl1 = nullptr;
    QWidget* AdvTabSheet1 = nullptr; // the navigation page
    QWidget* AdvPanel2 = nullptr;    // the strip of area buttons
    QToolButton* AdvShapeButton10 = nullptr; // purchasing
    QToolButton* AdvShapeButton11 = nullptr; // sales
    QToolButton* AdvShapeButton13 = nullptr; // stock
    QToolButton* Advhy = nullptr;            // members
    QToolButton* AdvShapeButton5 = nullptr;  // repair
    QToolButton* AdvShapeButton14 = nullptr; // money
    QToolButton* AdvShapeButton15 = nullptr; // settings
    QToolButton* AdvShapeButton12 = nullptr; // hidden
    QStackedWidget* Panel_Frames = nullptr;
    TF_Purchase* F_Purchase1 = nullptr;
    TF_Sale* F_Sale1 = nullptr;
    TF_KC* F_KC1 = nullptr;
    TF_hygl* F_hygl1 = nullptr;
    TF_Money* F_Money1 = nullptr;
    TF_Wxgl* F_Wxgl1 = nullptr;
    TF_Setup* F_Setup1 = nullptr;

    // ---- status bar ----
    QLabel* RzClockStatus1 = nullptr;
    QLabel* RzStatusPane1 = nullptr; // operator
    QLabel* RzStatusPane2 = nullptr; // account set
    QLabel* RzStatusPane3 = nullptr; // function keys, then the SMS login result
    QLabel* Label1 = nullptr;        // "点击更换账套"
    QLabel* RzStatusPane4 = nullptr; // branch

    // ---- timers (one-shot) ----
    QTimer* Timer_Mrtx = nullptr; // reminder window, 1 s
    QTimer* Timer_jrtx = nullptr; // festival greeting, 5 s
    QTimer* Timer5 = nullptr;     // birthday SMS, 7 s

    // ---- handlers ----
    void Label1Click();   // change of account set
    void TabClose();      // close button of the active docked form's tab
    void jylc();          // the business history
    void Timer_MrtxTimer();
    void Timer_jrtxTimer();
    void Timer5Timer();
    // The greeting of that day (null when no festival falls on it); shown without waiting.
    TF_Image_res* ShowFestival(const QDate& day);
    // Reloads the three cached trees: supplier types, customer types, goods categories.
    void LoadCachedTrees();
    // Last-resort error filter: true when the error was shown, false when it was dropped.
    bool ApplicationEvents1Exception(const QString& message);

    void bringFrameToFront(QWidget* frame);
    QWidget* frontFrame() const;
    // The form of the active page; null on the navigation page.
    QWidget* activeDockForm() const;
    // A main-menu item by its caption (the other-settings hub presses them); null when absent.
    QAction* menuAction(const QString& caption) const;

    // The addresses the toolbar and the help item open ([user] Web_Url of SysSetup.ini; the manual
    // and the terminal program beside the client).
    static QString vendorUrl();
    static QString manualPath();
    static QString terminalPath();
    // The toolbar's web page and terminal, the help item: each says why when it cannot act.
    void openVendorPage();
    void openManual();
    void startTerminal();

protected:
    QTreeWidget* tree(Kind kind) const override;
    void load() override { LoadCachedTrees(); }
    QLabel* pane(Pane pane) const override;
    void message(const QString& text, int ms) override;
    QWidget* captionWindow() override { return this; }
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildToolbar();
    void buildPages();
    void buildStatusBar();
    void buildMenus();
    void FormShow();
    void FormClose();
    // Closes every open form (docked or a window of its own); false when one stays open.
    bool closeOpenForms();
    void closeActivePage();

    bool m_timersArmed = false;
    bool m_forwardingEsc = false;
};

// The main window; null before it is made and after it is freed.
extern TForm1* Form1;

// The application: exceptions that leave an event handler go to the main window's last-resort filter.
class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
