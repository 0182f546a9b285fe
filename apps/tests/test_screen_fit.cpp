// Every form the client registers, opened through the real start-up on a 1366×768 screen: the
// maximised main window keeps its size and its status bar with any form docked, the navigation page
// and every docked form fit their page without scrolling, and every dialog fits the screen with each
// of its controls inside.
#include "ClientModules.h"

#include "client_shell/DockForm.h"
#include "client_shell/FormRegistry.h"
#include "client_shell/queries/QueryForm.h"
#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/tests/screen_fit.h"
#include "client_shell/tests/startup_fixture.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDialog>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

using shelltest::kMainRoom;
using shelltest::kShopScreen;
using shelltest::kTaskBar;
using shelltest::sizeText;

class ScreenFit : public shelltest::StartupFixture {
protected:
    void registerForms() override { registerClientModules(); }
};
// the layouts do not depend on the engine
INSTANTIATE_TEST_SUITE_P(Engines, ScreenFit, ::testing::Values(std::string("sqlite")));

TEST_P(ScreenFit, EveryWindowAndDialogFitsTheScreen)
{
    ASSERT_EQ(main->screen()->geometry().size(), kShopScreen) << "the test program's screen";
    // whatever window comes up modally is measured and closed, a dialog it opens at once as well
    shelltest::ModalMeasure modal;
    QStringList& faults = modal.faults;
    QStringList& seen = modal.seen;
    QString& opening = modal.opening;
    tp::MessageRecorder messages; // what an opener asks or tells is answered by its default

    // as the client's main shows it
    main->showMaximized();
    settle();
    QTabWidget* pages = main->AdvPageControl1;
    const QSize mainSize = main->size();
    EXPECT_LE(mainSize.width(), kShopScreen.width());
    EXPECT_LE(mainSize.height(), kShopScreen.height());
    EXPECT_GT(mainSize.height(), kShopScreen.height() - kTaskBar) << "maximised";
    // maximised, the main window keeps the screen but its task bar and its title bar
    const QSize mainRoom = kMainRoom;
    EXPECT_LE(main->minimumSizeHint().height(), mainRoom.height()) << sizeText(main->minimumSizeHint()).toStdString();
    // the navigation page needs no scrolling either
    QWidget* navigation = main->AdvTabSheet1;
    EXPECT_LE(navigation->minimumSizeHint().height(), navigation->parentWidget()->height() - (main->height() - mainRoom.height()));
    for (const QString& name : FormRegistry::names()) {
        opening = name;
        const int before = pages->count();
        FormRegistry::open(name);
        settle();
        if (pages->count() > before) {
            QWidget* form = U_Public::DockTabForm(pages->currentWidget());
            const QString what = name + QStringLiteral(" (docked)");
            seen << what;
            if (main->size() != mainSize || main->minimumSizeHint().height() > mainRoom.height() ||
                main->minimumSizeHint().width() > mainRoom.width())
                faults << what + QStringLiteral(": the main window grows to ") + sizeText(main->size()) +
                              QStringLiteral(", needs ") + sizeText(main->minimumSizeHint());
            const QRect bar(main->statusBar()->mapTo(main.get(), QPoint(0, 0)), main->statusBar()->size());
            if (!main->rect().contains(bar)) faults << what + QStringLiteral(": the status bar is off the window");
            if (form) {
                // on the real screen the page is shorter than here by what the task and title bars take
                const int room = form->parentWidget()->height() - (main->height() - mainRoom.height());
                if (form->minimumSizeHint().height() > room)
                    faults << what + QStringLiteral(": scrolls, needs %1 px of a page of %2").arg(form->minimumSizeHint().height()).arg(room);
                const QStringList cut = shelltest::controlsOutside(form);
                if (!cut.isEmpty()) faults << what + QStringLiteral(": cuts ") + cut.join(QStringLiteral(", "));
                form->close();
                settle();
            }
            // the main window keeps its size once the tab is gone
            if (main->size() != mainSize) faults << what + QStringLiteral(": after its tab closes the main window is ") + sizeText(main->size());
        }
        closeOtherWindows();
    }
    modal.stop();
    EXPECT_GT(seen.size(), 100) << seen.join(u'\n').toStdString();
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

// Where the user looks for a docked grid's totals: on the main window as large as the screen leaves
// it, every footer of every tab's grids lies inside the visible page, above the status bar.
TEST_P(ScreenFit, EveryDockedGridsFooterIsInsideThePageAboveTheStatusBar)
{
    shelltest::ModalMeasure modal; // a window that comes up modally is closed
    tp::MessageRecorder messages;
    main->showNormal();
    main->resize(kMainRoom);
    settle();
    QTabWidget* pages = main->AdvPageControl1;
    QStringList faults, checked;
    for (const QString& name : FormRegistry::names()) {
        modal.opening = name;
        const int before = pages->count();
        FormRegistry::open(name);
        settle();
        if (pages->count() <= before) continue;
        QWidget* form = U_Public::DockTabForm(pages->currentWidget());
        if (!form) continue;
        auto* page = qobject_cast<QAbstractScrollArea*>(form->parentWidget() ? form->parentWidget()->parentWidget() : nullptr);
        auto* query = qobject_cast<TQueryForm*>(form);
        const int tabs = query ? query->tabCount() : 1;
        for (int t = 0; t < tabs; ++t) {
            if (query) query->setCurrentTab(t);
            settle();
            for (DBGridEh* g : form->findChildren<DBGridEh*>()) {
                if (!g->isVisibleTo(main.get()) || !g->hasFooters() || g->footerHeight() == 0) continue;
                const QRect footer(g->mapTo(main.get(), QPoint(0, g->height() - g->footerHeight())), QSize(g->width(), g->footerHeight()));
                const QString what = name + (query ? QStringLiteral(" › ") + query->tabCaption(t) : QString()) + QStringLiteral(" › ") + g->objectName();
                checked << what;
                const QRect visible = page ? QRect(page->viewport()->mapTo(main.get(), QPoint(0, 0)), page->viewport()->size()) : main->rect();
                const int barTop = main->statusBar()->mapTo(main.get(), QPoint(0, 0)).y();
                if (footer.bottom() > visible.bottom() || footer.top() < visible.top() || footer.bottom() >= barTop)
                    faults << what + QStringLiteral(": footer at y %1…%2, the page shows %3…%4, the status bar from %5")
                                         .arg(footer.top()).arg(footer.bottom()).arg(visible.top()).arg(visible.bottom()).arg(barTop);
            }
        }
        form->close();
        settle();
        closeOtherWindows();
    }
    modal.stop();
    EXPECT_GT(checked.size(), 50) << checked.join(u'\n').toStdString();
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

} // namespace
