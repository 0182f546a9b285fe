/*
 * Exercises the message helpers in two ways: against a recorder that notes each request and
 * answers from a script, and against real modal boxes driven by a polling timer. A real box blocks
 * its caller, so onNextBox has to be armed before the Msg call; the timer then fires inside the
 * box's own event loop and presses a key or button there. The last test treats the wait cursor as
 * a stack and follows it through nesting, early restore, an exception and use on a worker thread.
 */
#include "server_access/MsgService.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QPushButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QPointer>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <functional>
#include <ostream>
#include <stdexcept>

// QString is in the global namespace and googletest finds PrintTo by argument-dependent lookup, so
// this overload must stay outside the anonymous namespace to be picked up.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace tp;

namespace {

// Runs `act` on the next message box shown (polled from the event loop the box runs). If no box
// appears within five seconds the test fails instead of hanging.
void onNextBox(std::function<void(QMessageBox*)> act)
{
    auto* timer = new QTimer;
    const QDeadlineTimer deadline(5000);
    QObject::connect(timer, &QTimer::timeout, [timer, act, deadline] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); box && box->isVisible()) {
            // Stopped before act runs, because act may spin the event loop and would then re-enter
            // this handler. Deletion is deferred since the timer is still emitting its signal at
            // this point.
            timer->stop();
            timer->deleteLater();
            act(box);
        } else if (deadline.hasExpired()) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "no message box appeared";
        }
    });
    // A zero interval fires whenever the event loop has nothing else pending, so the box is
    // handled soon after it shows.
    timer->start(0);
}

TEST(MessageRecorder, RecordsEveryBoxWithCaptionIconAndButtons)
{
    MessageRecorder rec;
    Msg::Info(QString::fromUtf8("连接服务器成功！"));
    Msg::Warning("w");
    Msg::Error(QString::fromUtf8("删除失败"), Msg::CaptionTree);
    // The entries are indexed below, so a wrong count has to end the test here.
    ASSERT_EQ(rec.count(), 3);
    const auto e = rec.entries();
    EXPECT_EQ(e[0].request.caption, QString::fromUtf8("系统信息"));
    EXPECT_EQ(e[0].request.icon, QMessageBox::Information);
    EXPECT_EQ(e[0].request.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    EXPECT_EQ(e[0].answer, QMessageBox::Ok);
    EXPECT_EQ(e[1].request.icon, QMessageBox::Warning);
    EXPECT_EQ(e[2].request.caption, QString::fromUtf8("信息提示"));
    EXPECT_EQ(e[2].request.icon, QMessageBox::Critical);
    EXPECT_EQ(rec.texts(), (QStringList{QString::fromUtf8("连接服务器成功！"), "w", QString::fromUtf8("删除失败")}));
    EXPECT_TRUE(rec.errors().isEmpty());
}

TEST(MessageRecorder, AnswersQuestionsFromTheScriptAndFlagsUnscriptedOnes)
{
    MessageRecorder rec;
    // Scripted answers are used in the order they were queued: the first question gets Yes, the
    // second No.
    rec.answerYes();
    rec.answerNo();
    EXPECT_TRUE(Msg::Question(QString::fromUtf8("是否删除？")));
    EXPECT_FALSE(Msg::Question("again?"));
    const auto q = rec.last().request;
    EXPECT_EQ(q.caption, QString::fromUtf8("系统提示"));
    EXPECT_EQ(q.buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(q.defaultButton, QMessageBox::No);
    EXPECT_TRUE(rec.errors().isEmpty());

    // No script left: recorded as an error, answered with the default (No).
    EXPECT_FALSE(Msg::Question("unexpected?"));
    ASSERT_EQ(rec.errors().size(), 1);
    EXPECT_TRUE(rec.errors().first().contains("unexpected?"));

    // A scripted answer that is not offered is an error too.
    rec.clear();
    // clear() also emptied the error list, which is why the count below is 1 and not 2. Cancel is
    // not among Yes and No, so the default No comes back, yet the script entry is used up.
    rec.answer(QMessageBox::Cancel);
    EXPECT_EQ(Msg::Box("t", "c", QMessageBox::Yes | QMessageBox::No, QMessageBox::Question, QMessageBox::No), QMessageBox::No);
    EXPECT_EQ(rec.errors().size(), 1);
    EXPECT_EQ(rec.pendingAnswers(), 0);
}

TEST(MessageRecorder, NestedRecordersRestoreTheOuterOne)
{
    MessageRecorder outer;
    {
        MessageRecorder inner;
        Msg::Info("inner");
        EXPECT_EQ(inner.count(), 1);
    }
    Msg::Info("outer");
    // The text recorded by the inner recorder must not show up here.
    EXPECT_EQ(outer.texts(), QStringList{"outer"});
}

TEST(RealMessageBox, QuestionDefaultsToNoAndEscapeAnswersNo)
{
    QString caption;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool defaultIsNo = false;
    onNextBox([&](QMessageBox* box) {
        caption = box->windowTitle();
        icon = box->icon();
        defaultIsNo = box->defaultButton() == box->button(QMessageBox::No);
        QTest::keyClick(box, Qt::Key_Escape);
    });
    EXPECT_FALSE(Msg::Question(QString::fromUtf8("确定要退出系统吗？")));
    EXPECT_EQ(caption, QString::fromUtf8("系统提示"));
    EXPECT_EQ(icon, QMessageBox::Question);
    EXPECT_TRUE(defaultIsNo);

    onNextBox([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); }); // Enter takes the default
    EXPECT_FALSE(Msg::Question("enter?"));

    onNextBox([](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
    EXPECT_TRUE(Msg::Question("yes?"));
}

TEST(RealMessageBox, InformationBoxAndACallFromAnotherThread)
{
    QString text, caption;
    onNextBox([&](QMessageBox* box) {
        text = box->text();
        caption = box->windowTitle();
        box->button(QMessageBox::Ok)->click();
    });
    Msg::Info(QString::fromUtf8("导出完成！"));
    EXPECT_EQ(text, QString::fromUtf8("导出完成！"));
    EXPECT_EQ(caption, QString::fromUtf8("系统信息"));

    // From a worker thread the box still appears on the user-interface thread.
    bool onUiThread = false;
    onNextBox([&](QMessageBox* box) {
        onUiThread = box->thread() == qApp->thread() && QThread::currentThread() == qApp->thread();
        box->button(QMessageBox::Yes)->click();
    });
    bool answer = false;
    QThread* worker = QThread::create([&] { answer = Msg::Question("from worker?"); });
    // The worker's question has to be shown by this thread, so this thread must keep processing
    // events; calling wait() straight away would leave both threads blocked.
    QEventLoop loop;
    QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    loop.exec();
    // finished is emitted shortly before the thread really ends, and a QThread must not be deleted
    // while it is running.
    worker->wait();
    delete worker;
    EXPECT_TRUE(onUiThread);
    EXPECT_TRUE(answer);
}

TEST(BusyCursor, ShowsTheWaitCursorAndRestoresItOnEveryPath)
{
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    {
        BusyCursor busy;
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        {
            BusyCursor nested;
        }
        // Override cursors form a stack: the nested object pops its own entry and leaves the outer
        // one in place.
        EXPECT_NE(QGuiApplication::overrideCursor(), nullptr);
        busy.restore();
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    } // a second restore by the destructor changes nothing
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    try {
        BusyCursor busy;
        throw std::runtime_error("server call failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // Off the user-interface thread it does nothing.
    bool sawCursor = true;
    // sawCursor starts out true, so a worker body that never ran would fail the test as well.
    QThread* worker = QThread::create([&] {
        BusyCursor busy;
        sawCursor = QGuiApplication::overrideCursor() != nullptr;
    });
    worker->start();
    worker->wait();
    delete worker;
    EXPECT_FALSE(sawCursor);
}

} // namespace
