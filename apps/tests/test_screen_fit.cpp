// Every form the client registers, opened through the real start-up on a 1366×768 screen: the
// maximised main window keeps its size and its status bar with any form docked, the navigation page
// and every docked form fit their page without scrolling, and every dialog fits the screen with each
// of its controls inside.
#include "ClientModules.h"

#include "client_shell/DockForm.h"
#include "client_shell/FormRegistry.h"
#include "client_shell/tests/screen_fit.h"
#include "client_shell/tests/startup_fixture.h"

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
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != main.get() && w->isVisible() && !w->inherits("QMenu")) {
                w->close();
            }
        settle();
    }
    modal.stop();
    EXPECT_GT(seen.size(), 100) << seen.join(u'\n').toStdString();
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

} // namespace
