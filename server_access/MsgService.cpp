/*
 * Routes message boxes through one replaceable handler and gives long work a wait cursor. Box
 * packs its arguments into a Request, copies the installed handler under a mutex and runs it
 * unlocked; with none installed, showMessageBox shows the box on the application's thread.
 * MessageRecorder takes the handler's place for its lifetime and answers from a queue under its
 * own mutex. BusyCursor pushes one override cursor and pops it once, which keeps nested ones
 * balanced.
 */
#include "MsgService.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMetaObject>
#include <QMutexLocker>
#include <QPushButton>
#include <QThread>
#include <bit>

namespace tp::Msg {

namespace {

// Held just long enough to copy or swap g_handler, not while a handler runs: a box can stay open
// for a long time.
QMutex g_handlerMutex;
Handler g_handler; // empty: the real handler

// Each standard button is one bit, so Yes | No counts 2 and NoButton counts 0.
int buttonCount(QMessageBox::StandardButtons b) { return std::popcount(uint(b.toInt())); }

// What closing the box without a button press answers.
QMessageBox::StandardButton escapeAnswer(const Request& r)
{
    // The order decides: Yes | No | Cancel answers Cancel, Yes | No answers No, Ok alone answers
    // Ok. Retry | Ignore reaches the last line and answers the default button, which may be
    // NoButton.
    if (r.buttons & QMessageBox::Cancel) return QMessageBox::Cancel;
    if (r.buttons & QMessageBox::No) return QMessageBox::No;
    if (r.buttons & QMessageBox::Abort) return QMessageBox::Abort;
    if (buttonCount(r.buttons) == 1) return QMessageBox::StandardButton(r.buttons.toInt());
    return r.defaultButton;
}

// Creates a widget, so it has to run on the application's thread; showMessageBox sees to that.
QMessageBox::StandardButton showOnUiThread(const Request& r)
{
    // the messages break lines with a lone carriage return; the box needs a line feed
    QString shown = r.text;
    // The pairs go first, otherwise "\r\n" would turn into two line feeds. "a\r\nb\rc" becomes
    // "a\nb\nc".
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    QMessageBox box(r.icon, r.caption, shown, r.buttons, QApplication::activeWindow());
    // the buttons read the same in both programs, whatever catalogue the machine has
    static const struct {
        QMessageBox::StandardButton button;
        const char* text;
    } kTexts[] = {{QMessageBox::Ok, "确定"}, {QMessageBox::Yes, "是"}, {QMessageBox::No, "否"}, {QMessageBox::Cancel, "取消"}};
    // box.button() gives null for a button that is not offered, so the table may list more buttons
    // than the box has.
    for (const auto& t : kTexts)
        if (QAbstractButton* b = box.button(t.button)) b->setText(QString::fromUtf8(t.text));
    if (r.defaultButton != QMessageBox::NoButton && (r.buttons & r.defaultButton)) box.setDefaultButton(r.defaultButton);
    const QMessageBox::StandardButton esc = escapeAnswer(r);
    // Makes Esc and the window's close button agree with the answer returned below.
    if (esc != QMessageBox::NoButton && (r.buttons & esc)) box.setEscapeButton(esc);
    // a question asked during long work shows the arrow while it waits for the answer
    const bool busy = QGuiApplication::overrideCursor() != nullptr;
    // Override cursors stack: the arrow covers the wait cursor, and the restore after exec() pops
    // the arrow alone.
    if (busy) QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    box.exec();
    if (busy) QGuiApplication::restoreOverrideCursor();
    const QMessageBox::StandardButton pressed = box.standardButton(box.clickedButton());
    return pressed == QMessageBox::NoButton ? esc : pressed;
}

} // namespace

// Swaps under the lock, so a Box on another thread sees either the old handler or the new one. A
// Box that has already copied the old one finishes with it.
Handler setHandler(Handler handler)
{
    QMutexLocker lock(&g_handlerMutex);
    Handler previous = std::move(g_handler);
    g_handler = std::move(handler);
    return previous;
}

QMessageBox::StandardButton showMessageBox(const Request& request)
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    // The cast also gives null for an application without widgets, such as a plain
    // QCoreApplication, where no QMessageBox can be made.
    if (!app) {
        qWarning("%s: %s", qPrintable(request.caption), qPrintable(request.text));
        return request.defaultButton != QMessageBox::NoButton ? request.defaultButton : escapeAnswer(request);
    }
    // A blocking queued call to the current thread would deadlock, so this thread shows the box
    // directly.
    if (QThread::currentThread() == app->thread()) return showOnUiThread(request);
    QMessageBox::StandardButton answer = QMessageBox::NoButton;
    // Returns after the lambda has run, which keeps its references to request and answer valid.
    // The application's thread must be processing events, or the caller goes on waiting.
    QMetaObject::invokeMethod(app, [&] { answer = showOnUiThread(request); }, Qt::BlockingQueuedConnection);
    return answer;
}

QMessageBox::StandardButton Box(const QString& text, const QString& caption, QMessageBox::StandardButtons buttons,
                                QMessageBox::Icon icon, QMessageBox::StandardButton defaultButton)
{
    Request r;
    r.text = text;
    r.caption = caption;
    r.buttons = buttons;
    r.icon = icon;
    r.defaultButton = defaultButton;
    Handler h;
    {
        // Copied so that the handler runs unlocked: it may call Box or setHandler itself, and this
        // mutex is not recursive.
        QMutexLocker lock(&g_handlerMutex);
        h = g_handler;
    }
    return h ? h(r) : showMessageBox(r);
}

void Info(const QString& text, const QString& caption)
{
    Box(text, caption, QMessageBox::Ok, QMessageBox::Information);
}

void Warning(const QString& text, const QString& caption)
{
    Box(text, caption, QMessageBox::Ok, QMessageBox::Warning);
}

void Error(const QString& text, const QString& caption)
{
    Box(text, caption, QMessageBox::Ok, QMessageBox::Critical);
}

bool Question(const QString& text, const QString& caption)
{
    // Whatever is not Yes counts as No, a NoButton answer included.
    return Box(text, caption, QMessageBox::Yes | QMessageBox::No, QMessageBox::Question, QMessageBox::No) == QMessageBox::Yes;
}

} // namespace tp::Msg

namespace tp {

MessageRecorder::MessageRecorder()
{
    // The handler captures this, so the recorder must stay at its address while installed.
    m_previous = Msg::setHandler([this](const Msg::Request& r) { return handle(r); });
}

MessageRecorder::~MessageRecorder()
{
    // Puts back the handler found at construction, so nested recorders must be destroyed in
    // reverse order of creation.
    Msg::setHandler(std::move(m_previous));
    QMutexLocker lock(&m_mutex);
    if (!m_script.isEmpty()) qWarning("MessageRecorder: %d scripted answer(s) never used", int(m_script.size()));
}

QMessageBox::StandardButton MessageRecorder::handle(const Msg::Request& r)
{
    QMutexLocker lock(&m_mutex);
    Entry e;
    e.request = r;
    // Unlike the real handler this does not use the escape answer: Yes | No without a default
    // gives NoButton here.
    const QMessageBox::StandardButton fallback = r.defaultButton != QMessageBox::NoButton
        ? r.defaultButton
        : (Msg::buttonCount(r.buttons) == 1 ? QMessageBox::StandardButton(r.buttons.toInt()) : QMessageBox::NoButton);
    // A box with one button takes nothing from the script, so messages between questions do not
    // shift the answers.
    if (Msg::buttonCount(r.buttons) <= 1) {
        e.answer = fallback;
    } else if (m_script.isEmpty()) {
        const QString err = QStringLiteral("question without a scripted answer: [%1] %2").arg(r.caption, r.text);
        m_errors.append(err);
        qCritical("MessageRecorder: %s", qPrintable(err));
        e.answer = fallback;
    } else {
        // Removed even when it does not fit, so the answers after it still meet the questions they
        // were meant for.
        const QMessageBox::StandardButton a = m_script.takeFirst();
        if (r.buttons & a) {
            e.answer = a;
        } else {
            const QString err = QStringLiteral("scripted answer %1 is not a button of: [%2] %3")
                                    .arg(int(a)).arg(r.caption, r.text);
            m_errors.append(err);
            qCritical("MessageRecorder: %s", qPrintable(err));
            e.answer = fallback;
        }
    }
    m_entries.append(e);
    return e.answer;
}

void MessageRecorder::answer(QMessageBox::StandardButton button)
{
    QMutexLocker lock(&m_mutex);
    m_script.append(button);
}

QList<MessageRecorder::Entry> MessageRecorder::entries() const
{
    QMutexLocker lock(&m_mutex);
    return m_entries;
}

QStringList MessageRecorder::texts() const
{
    QMutexLocker lock(&m_mutex);
    QStringList out;
    for (const Entry& e : m_entries) out.append(e.request.text);
    return out;
}

int MessageRecorder::count() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_entries.size());
}

MessageRecorder::Entry MessageRecorder::last() const
{
    QMutexLocker lock(&m_mutex);
    return m_entries.isEmpty() ? Entry() : m_entries.last();
}

QStringList MessageRecorder::errors() const
{
    QMutexLocker lock(&m_mutex);
    return m_errors;
}

int MessageRecorder::pendingAnswers() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_script.size());
}

void MessageRecorder::clear()
{
    QMutexLocker lock(&m_mutex);
    m_entries.clear();
    m_errors.clear();
}

BusyCursor::BusyCursor()
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    // m_active stays false here, so restore() will not pop a cursor that was not pushed.
    if (!app || QThread::currentThread() != app->thread()) return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    m_active = true;
}

void BusyCursor::restore()
{
    if (!m_active) return;
    // Cleared first so that the destructor, after an explicit restore(), does not pop another
    // object's cursor.
    m_active = false;
    QGuiApplication::restoreOverrideCursor();
}

} // namespace tp
