// The docked-form host, the form registry, Esc routing and what the frames open.
#include "test_shell_support.h"
#include "client_shell/DockForm.h"
#include "client_shell/FormNames.h"
#include "client_shell/F_Festival.h"
#include "client_shell/Frames.h"
#include "server_access/MsgService.h"
#include "protocol/Exception.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

using namespace shelltest;

namespace {

// A docked form following the convention, with a page control whose first page is TabSheet1 and
// the register's mode property.
class TF_Dummy : public TDockForm {
    Q_OBJECT
    Q_PROPERTY(int zt MEMBER zt)
public:
    TF_Dummy()
    {
        // The tab text on the main window comes from this title, not from the caption passed at
        // registration, which is why the tests look for it on tab 1.
        setWindowTitle(QStringLiteral("测试窗口"));
        auto* pages = new QTabWidget(this);
        auto* p1 = new QWidget;
        // Two pages are the least the tests need: one test hides page 0 and another expects page 1
        // to be brought forward.
        p1->setObjectName(QStringLiteral("TabSheet1"));
        pages->addTab(p1, QStringLiteral("第一页"));
        pages->addTab(new QWidget, QStringLiteral("第二页"));
        (new QVBoxLayout(this))->addWidget(pages);
        // Paired with the destructor, this counts instances, so a form that leaves its tab without
        // being destroyed still shows up in the count.
        ++live;
    }
    ~TF_Dummy() override { --live; }
    // The shell knows nothing of this test class, so an opener can reach the field just through
    // the property. The initial 0 differs from the 6 and 7 the openers write, so a missed write
    // can't pass unnoticed.
    int zt = 0;
    int saves = 0;
    static int live;

protected:
    void SaveGridLayouts() override { ++saves; }
};
// Nothing resets this between tests, yet they compare it with absolute numbers. It relies on every
// form being destroyed by the end of TearDown; one leaked form would upset the counts of later
// tests.
int TF_Dummy::live = 0;

// Builds a fresh main window on an empty registry for each test. Tests register dummies under real
// form names, press the window's own controls and then check pages, instances and recorded
// messages.
class Host : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetSession();
        // The registry is emptied before the window is built, so its form-bound controls start out
        // disabled and each test decides which of them come alive.
        clearRegistry();
        form = std::make_unique<TForm1>();
        form->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // The window goes first, while the registry and the message recorder are still there for
        // whatever its destruction touches.
        form.reset();
        clearRegistry();
        QApplication::processEvents();
        // Qt's processEvents leaves deleteLater deletions pending when called outside an event
        // loop, so they are sent explicitly; otherwise forms would outlive the test and stay in
        // the live count.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The name is the key that openers look up; the tab becomes the object name of the docked
    // form, by which FindForm finds it.
    void registerDocked(const QString& name, const QString& tab)
    {
        FormRegistry::Register(name, QStringLiteral("测试"), FormRegistry::docked<TF_Dummy>(tab));
    }
    // The navigation page counts too: with n docked forms open the result is n + 1, so 1 means
    // nothing is docked.
    int pages() const { return form->AdvPageControl1->count(); }
    int current() const { return form->AdvPageControl1->currentIndex(); }
    // Call this after anything that closes a form, before checking pages or pointers. One round
    // may post further events or deletions, so three are run; the number is fixed, it does not
    // wait until the queue is empty.
    static void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    void pressEsc() { QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : form.get(), Qt::Key_Escape); }

    std::unique_ptr<TForm1> form;
    tp::MessageRecorder boxes;
};

TEST_F(Host, ControlsOfUnbuiltFormsAreDisabledUntilTheModuleRegisters)
{
    QAbstractButton* tile = form->F_Sale1->control(QStringLiteral("AdvShapeButton1"));
    QAbstractButton* presser = form->F_Purchase1->control(QStringLiteral("Label3")); // presses the query tile
    QAction* item = form->menuAction(QStringLiteral("商品销售"));
    QAction* help = form->menuAction(QStringLiteral("软件帮助"));
    ASSERT_TRUE(tile && presser && item && help);
    EXPECT_FALSE(tile->isEnabled());
    EXPECT_FALSE(presser->isEnabled());
    EXPECT_FALSE(item->isEnabled());
    EXPECT_TRUE(help->isEnabled());

    // The controls were fetched before this registration, so the checks below show that existing
    // buttons and menu items are updated in place, without rebuilding the window.
    registerDocked(tp::forms::TF_S_XS, QStringLiteral("F_S_XS"));
    registerDocked(tp::forms::TF_P_RKTH, QStringLiteral("F_P_RKTH"));
    EXPECT_TRUE(tile->isEnabled());
    EXPECT_TRUE(presser->isEnabled());
    EXPECT_TRUE(item->isEnabled());

    // The tile and the menu item share this form, so withdrawing it must turn both off again.
    FormRegistry::Unregister(tp::forms::TF_S_XS);
    EXPECT_FALSE(tile->isEnabled());
    EXPECT_FALSE(item->isEnabled());
}

TEST_F(Host, OpeningTheSameFormTwiceLeavesOneTab)
{
    registerDocked(tp::forms::TF_S_XS, QStringLiteral("F_S_XS"));
    registerDocked(tp::forms::TF_P_TH, QStringLiteral("F_p_th"));
    form->F_Sale1->control(QStringLiteral("AdvShapeButton1"))->click();
    ASSERT_EQ(pages(), 2);
    EXPECT_EQ(form->AdvPageControl1->tabText(1), QStringLiteral("测试窗口"));
    EXPECT_TRUE(U_Public::FindForm(QStringLiteral("F_S_XS")));
    QWidget* first = form->activeDockForm();

    // A second form takes the front first, so the menu call below has to bring page 1 back and not
    // merely leave it current.
    form->F_Purchase1->control(QStringLiteral("AdvShapeButton2"))->click();
    ASSERT_EQ(pages(), 3);
    form->menuAction(QStringLiteral("商品销售"))->trigger(); // the menu road to the same form
    EXPECT_EQ(pages(), 3);
    EXPECT_EQ(current(), 1);
    EXPECT_EQ(form->activeDockForm(), first);
    // Two instances for two forms: the repeated opening did not build a spare one behind the tab.
    EXPECT_EQ(TF_Dummy::live, 2);
}

TEST_F(Host, ClosingATabActivatesThePageBefore)
{
    for (const char* n : {"F_A", "F_B", "F_C"}) registerDocked(QString::fromLatin1(n), QString::fromLatin1(n));
    for (const char* n : {"F_A", "F_B", "F_C"}) FormRegistry::open(QString::fromLatin1(n));
    ASSERT_EQ(pages(), 4);
    auto* c = qobject_cast<TF_Dummy*>(form->activeDockForm());
    ASSERT_TRUE(c);
    // Page 0 is navigation and the forms follow in opening order, so index 3 is F_C; after it
    // closes, F_B on page 2 must be current.
    emit form->AdvPageControl1->tabCloseRequested(3);
    settle();
    EXPECT_EQ(pages(), 3);
    EXPECT_EQ(current(), 2);
    EXPECT_FALSE(U_Public::FindForm(QStringLiteral("F_C")));

    // F_A is closed with F_B still to its right. Qt's tab bar would by default select the right
    // neighbour, so expecting page 0 pins down the shell's own choice.
    form->AdvPageControl1->setCurrentIndex(1);
    form->TabClose();
    settle();
    EXPECT_EQ(pages(), 2);
    EXPECT_EQ(current(), 0);
    EXPECT_EQ(TF_Dummy::live, 1);
    // the survivor moved up to page 1 and is still the same form
    EXPECT_EQ(form->AdvPageControl1->widget(1)->objectName(), QStringLiteral("F_B"));
}

TEST_F(Host, DoubleClickOnTheTabsClosesTheActiveFormButNeverThePageZero)
{
    registerDocked(QStringLiteral("F_A"), QStringLiteral("F_A"));
    FormRegistry::open(QStringLiteral("F_A"));
    // The double click acts on the active page, so the navigation page is made current first; F_A
    // must survive it.
    form->AdvPageControl1->setCurrentIndex(0);
    QTabBar* bar = form->AdvPageControl1->tabBar();
    QTest::mouseDClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
    settle();
    EXPECT_EQ(pages(), 2);
    form->AdvPageControl1->setCurrentIndex(1);
    QTest::mouseDClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    settle();
    EXPECT_EQ(pages(), 1);
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(Host, EscOnADockedFormClosesOnlyThatForm)
{
    registerDocked(QStringLiteral("F_A"), QStringLiteral("F_A"));
    registerDocked(QStringLiteral("F_B"), QStringLiteral("F_B"));
    FormRegistry::open(QStringLiteral("F_A"));
    FormRegistry::open(QStringLiteral("F_B"));
    auto* b = qobject_cast<TF_Dummy*>(form->activeDockForm());
    ASSERT_TRUE(b);
    // The guarded pointer turns null on destruction, so it proves the form was freed and not just
    // taken off the tab control.
    QPointer<TF_Dummy> watch(b);
    QTest::keyClick(b, Qt::Key_Escape);
    settle();
    EXPECT_TRUE(watch.isNull());
    EXPECT_EQ(pages(), 2);
    // F_A is now the active form, which is why the next Esc, sent to the main window, closes it
    // instead of raising the quit question.
    EXPECT_EQ(current(), 1);
    EXPECT_EQ(boxes.count(), 0); // no quit question
    // Esc reaching the main window itself goes to the active form as well
    QTest::keyClick(form.get(), Qt::Key_Escape);
    settle();
    EXPECT_EQ(pages(), 1);
    EXPECT_EQ(TF_Dummy::live, 0);
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(Host, EscOnTheNavigationPageAsksBeforeClosing)
{
    registerDocked(QStringLiteral("F_A"), QStringLiteral("F_A"));
    FormRegistry::open(QStringLiteral("F_A"));
    form->AdvPageControl1->setCurrentIndex(0);
    // The answer is set beforehand because the question is asked and answered within the key press
    // itself.
    boxes.answerNo();
    QTest::keyClick(form->F_Purchase1, Qt::Key_Escape);
    settle();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().request.text, QStringLiteral("是否要退出该系统?"));
    EXPECT_EQ(boxes.last().request.caption, QStringLiteral("系统提示"));
    // With No as the default, a stray Enter keeps the program running.
    EXPECT_EQ(boxes.last().request.defaultButton, QMessageBox::No);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(pages(), 2); // the docked form stays open
    EXPECT_TRUE(boxes.errors().isEmpty());

    boxes.answerYes();
    form->AdvShapeButton1->click(); // the toolbar's exit button asks the same
    EXPECT_FALSE(form->isVisible());
}

TEST_F(Host, AFormWithoutTheConventionIsStillFreedWithItsTab)
{
    // The factory returns a bare QWidget, so the host can't count on anything TDockForm provides
    // when it shows, closes and frees this page.
    FormRegistry::Register(QStringLiteral("TF_Plain"), QStringLiteral("plain"), FormRegistry::docked(QStringLiteral("F_Plain"), [] {
        auto* w = new QWidget;
        w->setWindowTitle(QStringLiteral("无约定"));
        return w;
    }));
    FormRegistry::open(QStringLiteral("TF_Plain"));
    ASSERT_EQ(pages(), 2);
    QPointer<QWidget> plain(form->activeDockForm());
    QTest::keyClick(plain.data(), Qt::Key_Escape); // it has no key handler: nothing happens
    settle();
    EXPECT_EQ(pages(), 2);
    form->TabClose();
    settle();
    EXPECT_EQ(pages(), 1);
    EXPECT_TRUE(plain.isNull());
}

TEST_F(Host, FunctionKeysOnTheMainWindowDoNothing)
{
    // Two forms are registered so that a key which did open one would add a page; with an empty
    // registry the test would prove little.
    registerDocked(tp::forms::TF_KC_Stock, QStringLiteral("F_KC_Stock"));
    registerDocked(tp::forms::TF_yybb, QStringLiteral("F_yybb"));
    for (Qt::Key k : {Qt::Key_F2, Qt::Key_F3, Qt::Key_F4, Qt::Key_F6, Qt::Key_F7}) QTest::keyClick(form.get(), k);
    settle();
    EXPECT_EQ(pages(), 1);
    EXPECT_EQ(boxes.count(), 0);
    form->AdvShapeButton3->click(); // the toolbar button does what its table says
    EXPECT_EQ(form->activeDockForm()->objectName(), QStringLiteral("F_KC_Stock"));
}

TEST_F(Host, TheTemporaryDocumentsRegisterIsOneTabWhoseModeFollowsTheLastOpener)
{
    registerDocked(tp::forms::TF_Temp_dj, QStringLiteral("F_Temp_dj"));
    form->F_Purchase1->control(QStringLiteral("Label12"))->click();
    auto* reg = qobject_cast<TF_Dummy*>(form->activeDockForm());
    ASSERT_TRUE(reg);
    EXPECT_EQ(reg->zt, 6);
    form->F_Sale1->control(QStringLiteral("Label15"))->click();
    // Still two pages, and the pointer taken from the first opening reads the new mode: the open
    // form was updated, not replaced.
    EXPECT_EQ(pages(), 2);
    EXPECT_EQ(reg->zt, 7);
}

TEST_F(Host, StoredValueStatisticsHidesTheFirstPageOfTheOneForm)
{
    registerDocked(tp::forms::TF_member_hycz, QStringLiteral("F_member_hycz"));
    form->F_hygl1->control(QStringLiteral("AdvShapeButton5"))->click();
    auto* f = qobject_cast<TF_Dummy*>(form->activeDockForm());
    ASSERT_TRUE(f);
    auto* tabs = f->findChild<QTabWidget*>();
    EXPECT_TRUE(tabs->isTabVisible(0));
    form->F_hygl1->control(QStringLiteral("Label1"))->click();
    EXPECT_EQ(pages(), 2);
    // The page is hidden, not removed. Had it been removed, the second page would have moved to
    // index 0 and would be reported visible.
    EXPECT_FALSE(tabs->isTabVisible(0));
}

TEST_F(Host, TransferButtonOpensAtOnceOrOffersThePopup)
{
    registerDocked(tp::forms::TF_KC_Change, QStringLiteral("F_KC_Change"));
    QAbstractButton* b = form->F_KC1->control(QStringLiteral("AdvShapeButton1"));
    U_Public::Setup_Kcdb = false;
    b->click();
    EXPECT_EQ(pages(), 2);
    EXPECT_FALSE(form->F_KC1->PopupMenu1->isVisible());
    // Closing the form brings the count back to 1, so the check after the next click can tell a
    // popup from an opened form.
    form->TabClose();
    settle();

    U_Public::Setup_Kcdb = true;
    b->click();
    // The click has already returned while the menu is showing, so the popup must not block its
    // caller.
    EXPECT_TRUE(form->F_KC1->PopupMenu1->isVisible());
    EXPECT_EQ(pages(), 1);
    form->F_KC1->PopupMenu1->hide();
    // the menu's transfer item is always the plain transfer
    form->menuAction(QStringLiteral("库存调拨"))->trigger();
    // The setting that makes the button offer a popup is still on here, and the menu item opens
    // the form regardless.
    EXPECT_EQ(pages(), 2);
}

TEST_F(Host, BuyOneGetOneSwitchesTheOpenPromotionsWindowToItsPage)
{
    registerDocked(tp::forms::TF_cxfa, QStringLiteral("F_cxfa"));
    form->F_Setup1->control(QStringLiteral("AdvShapeButton9"))->click();
    auto* tabs = form->activeDockForm()->findChild<QTabWidget*>();
    EXPECT_EQ(tabs->currentIndex(), 0);
    // Leaving the promotions window first makes the second opener do two things: bring its tab
    // back to the front and turn its inner control to page 1.
    form->AdvPageControl1->setCurrentIndex(0);
    form->F_Setup1->control(QStringLiteral("AdvShapeButton11"))->click();
    EXPECT_EQ(pages(), 2);
    EXPECT_EQ(current(), 1);
    EXPECT_EQ(tabs->currentIndex(), 1);
}

TEST_F(Host, StripBringsTheFramesToTheFront)
{
    EXPECT_EQ(form->frontFrame(), static_cast<QWidget*>(form->F_Purchase1));
    form->AdvShapeButton5->click();
    EXPECT_EQ(form->frontFrame(), static_cast<QWidget*>(form->F_Wxgl1));
    form->AdvShapeButton15->click();
    EXPECT_EQ(form->frontFrame(), static_cast<QWidget*>(form->F_Setup1));
    EXPECT_FALSE(form->AdvShapeButton12->isVisible());
}

TEST_F(Host, DataBackupOnlyShowsItsMessage)
{
    U_Public::U_Name = QStringLiteral("zhang");
    // The string has twelve characters, so one right is its last character and the next lies past
    // the end. Both menu items must show their message all the same.
    U_Public::Qx[1] = QStringLiteral("111111111111"); // 1.12 granted, 1.13 beyond the end
    form->menuAction(QStringLiteral("数据备份"))->trigger();
    form->menuAction(QStringLiteral("数据恢复"))->trigger();
    EXPECT_EQ(boxes.texts(), QStringList({QStringLiteral("请使用数据服务端备份数据库！"), QStringLiteral("请使用数据服务端恢复数据库！")}));
    EXPECT_EQ(boxes.last().request.caption, QStringLiteral("系统信息"));
}

// An error that leaves an event handler: shown and the program goes on, or dropped.
class Thrower : public QObject {
public:
    QString text;
    // Throws for User events alone; everything else takes the normal path, so the object behaves
    // as usual until a test provokes it.
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::User) throw tp::Exception(text);
        return QObject::event(e);
    }
};

TEST_F(Host, LastResortFilterShowsOrDropsUncaughtErrors)
{
    Thrower t;
    t.text = QStringLiteral("磁盘已满");
    QEvent e(QEvent::User);
    // sendEvent delivers at once on this call stack, so an exception that nobody caught on the way
    // would come out here and fail the test.
    QCoreApplication::sendEvent(&t, &e);
    t.text = QStringLiteral("CDS_XS: Dataset not in edit or insert mode");
    QCoreApplication::sendEvent(&t, &e);
    // Two errors were thrown but one box is recorded, still with the first text: the dataset state
    // message was dropped silently.
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().request.text, QStringLiteral("磁盘已满"));
    EXPECT_EQ(boxes.last().request.icon, QMessageBox::Critical);
}

TEST_F(Host, FestivalWindowShowsThePictureOfTheDay)
{
    // A day without a festival yields no window at all, so callers must expect a null pointer.
    EXPECT_EQ(form->ShowFestival(QDate(2023, 6, 13)), nullptr);
    TF_Image_res* w = form->ShowFestival(QDate(2020, 10, 1)); // 10-01 and lunar 08-15: the higher entry
    ASSERT_TRUE(w);
    QPointer<TF_Image_res> watch(w);
    EXPECT_EQ(w->shownPicture(), 11);
    EXPECT_EQ(w->size(), QSize(487, 365));
    // Picture numbers start at 1 while the array starts at 0, so picture 11 is held in I[10].
    EXPECT_FALSE(w->I[10]->pixmap().isNull());
    // Esc must destroy the window, not just hide it; the guarded pointer tells the two apart.
    QTest::keyClick(w, Qt::Key_Escape);
    settle();
    EXPECT_TRUE(watch.isNull());
}

} // namespace

#include "test_shell_dock.moc"
