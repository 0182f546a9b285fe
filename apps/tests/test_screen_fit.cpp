// Every form the client registers, opened through the real start-up on a 1366×768 screen: the
// maximised main window keeps its size and its status bar with any form docked, the navigation page
// and every docked form fit their page without scrolling, and every dialog fits the screen with each
// of its controls inside.
#include "ClientModules.h"

#include "client_shell/DockForm.h"
#include "client_shell/FormRegistry.h"
#include "client_shell/tests/startup_fixture.h"

#include <QApplication>
#include <QDialog>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The screen the test program runs on (its main configures it).
constexpr QSize kScreen(1366, 768);
// What a window may take of it: the task bar keeps the bottom 40 px, a window's title bar and frame
// take about 32 px and 8 px of the rest.
constexpr int kTaskBar = 40, kTitleBar = 32, kFrame = 8;
constexpr QSize kRoom(kScreen.width() - kFrame, kScreen.height() - kTaskBar - kTitleBar - kFrame);

// The visible controls of a window that reach beyond its client area.
QStringList outside(QWidget* window)
{
    QStringList out;
    const QRect area = window->rect();
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window) || w->isWindow()) continue;
        // inside a scroll area (a scrolling page, a grid's cell) a control is reached by scrolling
        bool scrolled = false;
        for (QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
            scrolled = scrolled || p->inherits("QAbstractScrollArea");
        if (scrolled) continue;
        const QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
        if (!area.contains(r)) out << QStringLiteral("%1 %2 at %3,%4 %5×%6")
                                          .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName())
                                          .arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    }
    return out;
}

QString sizeText(QSize s) { return QStringLiteral("%1×%2").arg(s.width()).arg(s.height()); }

class ScreenFit : public shelltest::StartupFixture {
protected:
    void registerForms() override { registerClientModules(); }
};
// the layouts do not depend on the engine
INSTANTIATE_TEST_SUITE_P(Engines, ScreenFit, ::testing::Values(std::string("sqlite")));

TEST_P(ScreenFit, EveryWindowAndDialogFitsTheScreen)
{
    ASSERT_EQ(main->screen()->geometry().size(), kScreen) << "the test program's screen";
    QStringList faults;
    QStringList seen;
    // whatever window comes up modally is measured and closed, a dialog it opens at once as well
    QTimer watcher;
    QString opening;
    watcher.setInterval(20);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || !w->isVisible() || w->property("tp_measured").toBool()) return;
        w->setProperty("tp_measured", true);
        const QString what = opening + QStringLiteral(" › ") + w->windowTitle() + QStringLiteral(" (") +
                             QString::fromLatin1(w->metaObject()->className()) + u')';
        seen << what;
        if (w->width() > kRoom.width() || w->height() > kRoom.height())
            faults << what + QStringLiteral(": opens ") + sizeText(w->size());
        else if (w->minimumSizeHint().height() > kRoom.height() || w->minimumSizeHint().width() > kRoom.width())
            faults << what + QStringLiteral(": needs ") + sizeText(w->minimumSizeHint());
        const QStringList cut = outside(w);
        if (!cut.isEmpty()) faults << what + QStringLiteral(": cuts ") + cut.join(QStringLiteral(", "));
        QTimer::singleShot(0, w, [w] {
            if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
            else w->close();
        });
    });
    watcher.start();
    tp::MessageRecorder messages; // what an opener asks or tells is answered by its default

    // as the client's main shows it
    main->showMaximized();
    settle();
    QTabWidget* pages = main->AdvPageControl1;
    const QSize mainSize = main->size();
    EXPECT_LE(mainSize.width(), kScreen.width());
    EXPECT_LE(mainSize.height(), kScreen.height());
    EXPECT_GT(mainSize.height(), kScreen.height() - kTaskBar) << "maximised";
    // maximised, the main window keeps the screen but its task bar and its title bar
    const QSize mainRoom(kScreen.width(), kScreen.height() - kTaskBar - kTitleBar);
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
                const QStringList cut = outside(form);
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
    watcher.stop();
    EXPECT_GT(seen.size(), 100) << seen.join(u'\n').toStdString();
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

} // namespace
