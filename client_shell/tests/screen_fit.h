#pragma once
// The smallest screen a shop's computer has (1366×768) for a test program, and what a window on it
// may take: the tests that open every window of a program measure them with these.
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace shelltest {

constexpr QSize kShopScreen(1366, 768);
// the task bar keeps the bottom 40 px, a window's title bar and frame take about 32 px and 8 px of
// the rest
constexpr int kTaskBar = 40, kTitleBar = 32, kFrame = 8;
// what a dialog may take of the screen
constexpr QSize kDialogRoom(kShopScreen.width() - kFrame, kShopScreen.height() - kTaskBar - kTitleBar - kFrame);
// what a maximised main window keeps: the screen but its task bar and its title bar
constexpr QSize kMainRoom(kShopScreen.width(), kShopScreen.height() - kTaskBar - kTitleBar);

// Makes the offscreen platform a screen of kShopScreen; called in a test program's main before
// its application object exists.
inline void useShopScreen()
{
    static QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screen.json"));
    QFile f(config);
    if (f.open(QIODevice::WriteOnly))
        f.write(QStringLiteral(R"({"screens": [{"name": "shop", "x": 0, "y": 0, "width": %1, "height": %2, )"
                               R"("logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                    .arg(kShopScreen.width())
                    .arg(kShopScreen.height())
                    .toUtf8());
    f.close();
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toUtf8());
}

inline QString sizeText(QSize s) { return QStringLiteral("%1×%2").arg(s.width()).arg(s.height()); }

// The visible controls of a window that reach beyond its client area.
inline QStringList controlsOutside(QWidget* window)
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

// What keeps a dialog (named what) from fitting the screen: its size, the size its layout needs,
// the controls it cuts. Empty when it fits.
inline QStringList dialogFaults(QWidget* w, const QString& what)
{
    QStringList faults;
    if (w->width() > kDialogRoom.width() || w->height() > kDialogRoom.height())
        faults << what + QStringLiteral(": opens ") + sizeText(w->size());
    else if (w->minimumSizeHint().height() > kDialogRoom.height() || w->minimumSizeHint().width() > kDialogRoom.width())
        faults << what + QStringLiteral(": needs ") + sizeText(w->minimumSizeHint());
    const QStringList cut = controlsOutside(w);
    if (!cut.isEmpty()) faults << what + QStringLiteral(": cuts ") + cut.join(QStringLiteral(", "));
    return faults;
}

// Measures every window that comes up modally while it lives (named by what opened it), and
// cancels it, or leaves it by `leave` when that answers true (a window that refuses to be cancelled).
class ModalMeasure {
public:
    QString opening;    // what opens the next windows, for their names
    QStringList seen;   // every window measured: "opening › title (class)"
    QStringList faults; // what keeps them from fitting
    std::function<bool(QWidget*)> leave;

    ModalMeasure()
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w || !w->isVisible() || w->property("tp_measured").toBool()) return;
            w->setProperty("tp_measured", true);
            measure(w);
            QTimer::singleShot(0, w, [this, w] {
                if (leave && leave(w)) return;
                if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
                else w->close();
            });
        });
        m_timer.start();
    }
    // Measures a window shown some other way.
    void measure(QWidget* w)
    {
        const QString what = opening + QStringLiteral(" › ") + w->windowTitle() + QStringLiteral(" (") +
                             QString::fromLatin1(w->metaObject()->className()) + u')';
        seen << what;
        faults << dialogFaults(w, what);
    }
    void stop() { m_timer.stop(); }

private:
    QTimer m_timer;
};

} // namespace shelltest
