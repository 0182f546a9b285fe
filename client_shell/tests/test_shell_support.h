#pragma once
// Shared by the shell's tests: the main with a QApplication, a script for modal dialogs, and the
// reset of the session between tests.
#include "client_shell/F_Main.h"
#include "client_shell/FormRegistry.h"
#include "client_shell/TDM.h"
#include "client_shell/U_Public_Session.h"
#include "client_shell/U_Public_Setup.h"
#include "client_shell/documents/PostingRoad.h"
#include "protocol/Exception.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QToolButton>
#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace shelltest {

// Plays its steps, in order, on the modal dialogs as they come up. A step gets the active modal
// widget and answers whether it handled it; the next step waits for another dialog, unless it was
// added with sameDialog. Actions that close the dialog or open another must be queued (click()).
class ModalScript : public QObject {
public:
    using Step = std::function<bool(QWidget*)>;
    ModalScript()
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
        m_timer.start();
    }
    ModalScript& then(Step s, bool sameDialog = false)
    {
        m_steps.append({std::move(s), sameDialog});
        return *this;
    }
    int remaining() const { return int(m_steps.size()); }
    QStringList seen; // class names of the dialogs the steps handled

    // Queues a click, so the dialog is left from the event loop, not from inside the step.
    static void click(QAbstractButton* b)
    {
        ASSERT_TRUE(b);
        QMetaObject::invokeMethod(b, "click", Qt::QueuedConnection);
    }
    template <class B = QAbstractButton>
    static void click(QWidget* w, const char* name)
    {
        click(w->findChild<B*>(QString::fromLatin1(name)));
    }

private:
    struct Entry {
        Step step;
        bool same;
    };
    void tick()
    {
        if (m_steps.isEmpty()) return;
        QWidget* w = QApplication::activeModalWidget();
        if (!w || !w->isVisible()) {
            m_candidate = nullptr;
            return;
        }
        if (w == m_last && !m_steps.first().same) return;
        // A dialog that just closed may still be inside its own exec (the timer can fire before that
        // loop returns), so the window beneath is taken only once it is still on top a tick later:
        // by then the code after exec() has run.
        if (w != m_last && w != m_candidate) {
            m_candidate = w;
            return;
        }
        Entry e = m_steps.first();
        if (e.step(w)) {
            seen << QString::fromLatin1(w->metaObject()->className());
            m_last = w;
            m_steps.removeFirst();
        }
    }
    QTimer m_timer;
    QList<Entry> m_steps;
    QPointer<QWidget> m_last;
    QPointer<QWidget> m_candidate;
};

// Clears the session globals and the settings folder, and records exits instead of ending.
// The next `count` postings reach the server, which commits them, and their answers are lost as on
// a broken line (the window shows "本地提示：" + CR + "连接服务器失败！"). Ends with the scope.
class LoseAnswers {
public:
    explicit LoseAnswers(int count = 1) : m_left(count)
    {
        tp::doc::PostingRoad::answerProbe = [this](const QString&) {
            if (m_left-- > 0) throw tp::Exception(QStringLiteral("连接服务器失败！"));
        };
    }
    ~LoseAnswers() { tp::doc::PostingRoad::answerProbe = nullptr; }
    LoseAnswers(const LoseAnswers&) = delete;
    LoseAnswers& operator=(const LoseAnswers&) = delete;
    int left() const { return m_left; }

private:
    int m_left;
};

inline QList<int>& exits()
{
    static QList<int> e;
    return e;
}

inline void resetSession()
{
    using namespace U_Public;
    Client_Database.clear();
    U_Name.clear();
    Uses_ID.clear();
    Ht_Myyg.clear();
    Chain_ID.clear();
    Chain_Name.clear();
    for (QString& q : Qx) q.clear();
    Ware_Name.clear();
    Dl_Date.clear();
    Setup_Kcdb = false;
    Setup_JhdPrint = Setup_XsdPrint = 0;
    CgjhReportName.clear();
    CgthReportName.clear();
    PfxsReportName.clear();
    XsthReportName.clear();
    hysr_SMS = false;
    resetProgramEnding();
    exits().clear();
    setExitHook([](int code) { exits().append(code); });
    QDir dir(qEnvironmentVariable("TP_SETTINGS_DIR"));
    for (const QString& f : dir.entryList(QDir::Files)) dir.remove(f);
}

// Removes every form registered by a test.
inline void clearRegistry()
{
    for (const QString& n : FormRegistry::names()) FormRegistry::Unregister(n);
}

inline int runTests(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QTemporaryDir settings;
    qputenv("TP_SETTINGS_DIR", settings.path().toUtf8());
    TApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

} // namespace shelltest

#define TP_SHELL_TEST_MAIN() \
    int main(int argc, char** argv) { return shelltest::runTests(argc, argv); }
