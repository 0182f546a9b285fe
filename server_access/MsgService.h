#pragma once
// The one way every message box of the programs is shown, and the busy cursor of server calls.
//
// Captions: "系统信息" for information and validation messages, "系统提示" for yes/no questions
// (default answer No), "信息提示" in the category-tree editors. The handler behind Box() can be
// replaced; tests install a MessageRecorder, which records every box and answers questions from a
// script. The real handler shows a QMessageBox on the user-interface thread; a call from another
// thread waits there for the answer.
#include <QList>
#include <QMessageBox>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <functional>

namespace tp::Msg {

inline const QString CaptionInfo = QStringLiteral("系统信息");
inline const QString CaptionQuestion = QStringLiteral("系统提示");
inline const QString CaptionTree = QStringLiteral("信息提示");

struct Request {
    QString text;
    QString caption;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::Icon icon = QMessageBox::Information;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

// Answers a request with the button pressed.
using Handler = std::function<QMessageBox::StandardButton(const Request&)>;

// Installs a handler; an empty one restores the real one. Returns the handler that was installed.
Handler setHandler(Handler handler);

// The real handler (QMessageBox, on the user-interface thread). Without a QApplication it shows
// nothing, logs the text and answers the default button (or the escape answer of the buttons).
QMessageBox::StandardButton showMessageBox(const Request& request);

// Shows one box; the answer is the button pressed (the escape answer when the box is closed).
QMessageBox::StandardButton Box(const QString& text, const QString& caption, QMessageBox::StandardButtons buttons,
                                QMessageBox::Icon icon, QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

void Info(const QString& text, const QString& caption = CaptionInfo);
void Warning(const QString& text, const QString& caption = CaptionInfo);
void Error(const QString& text, const QString& caption = CaptionInfo);
// Yes/No with No as the default button and the answer to Esc; true for Yes.
bool Question(const QString& text, const QString& caption = CaptionQuestion);

} // namespace tp::Msg

namespace tp {

// Installed for its lifetime (restores the previous handler when destroyed): records every box and
// answers from a scripted queue. A question that comes when the queue is empty, or a scripted answer
// that is not one of the offered buttons, is recorded as an error (errors()) and answered with the
// box's default button; tests check errors() is empty.
class MessageRecorder {
public:
    struct Entry {
        Msg::Request request;
        QMessageBox::StandardButton answer = QMessageBox::NoButton;
    };

    MessageRecorder();
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    // Script the answers of the next questions (boxes offering more than one button), in order.
    void answer(QMessageBox::StandardButton button);
    void answerYes() { answer(QMessageBox::Yes); }
    void answerNo() { answer(QMessageBox::No); }

    QList<Entry> entries() const;
    QStringList texts() const;
    int count() const;
    Entry last() const; // empty entry when nothing was shown
    QStringList errors() const;
    int pendingAnswers() const;
    void clear(); // entries and errors; the script stays

private:
    QMessageBox::StandardButton handle(const Msg::Request& r);

    mutable QMutex m_mutex;
    QList<Entry> m_entries;
    QList<QMessageBox::StandardButton> m_script;
    QStringList m_errors;
    Msg::Handler m_previous;
};

// Busy cursor for the lifetime of the object (or until restore()); nests. Does nothing without a GUI
// application or off the user-interface thread.
class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor() { restore(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
    void restore();

private:
    bool m_active = false;
};

} // namespace tp
