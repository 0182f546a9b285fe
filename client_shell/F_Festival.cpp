/*
 * Turns a calendar date into one of twelve festival numbers and shows the matching picture in a
 * frameless window at the bottom right of the primary screen's work area. FestivalEntry and
 * showPicture share the 1..12 numbering, so the number found goes straight to the window. The
 * window avoids taking the keyboard: it notes the active window and focus control as it is shown
 * and hands both back if the desktop activates it. A mouse release on a picture or the hot spot
 * closes it, as does Esc, and closing also deletes it.
 */
#include "F_Festival.h"

#include <QApplication>
#include "protocol/Calendar.h"

#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>

// Q_INIT_RESOURCE cannot be expanded inside a namespace, so it has a file-scope function of its
// own, run before the pictures are loaded.
static void initShellImages() { Q_INIT_RESOURCE(shell_images); }

namespace U_Public {

int FestivalEntry(const QDate& date)
{
    struct Festival {
        bool lunar;
        const char* md;
    };
    static const Festival table[12] = {{true, "05-05"},  {false, "03-08"}, {false, "10-01"}, {false, "05-01"},
                                       {false, "02-14"}, {true, "01-01"},  {false, "04-01"}, {false, "01-01"},
                                       {true, "01-15"},  {false, "03-12"}, {true, "08-15"},  {true, "09-09"}};
    const QString solar = date.toString(QStringLiteral("MM-dd"));
    const QString lunar = Calendar::FormatDate(date, 1);
    int found = 0;
    // There is no break, so the last match stays: a day that is solar 02-14 (entry 5) and also
    // lunar 01-15 (entry 9) gives 9.
    for (int i = 0; i < 12; ++i) {
        const QString md = QString::fromLatin1(table[i].md);
        if ((table[i].lunar ? lunar : solar) == md) found = i + 1;
    }
    return found;
}

} // namespace U_Public

TF_Image_res::TF_Image_res(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
{
    initShellImages();
    setObjectName(QStringLiteral("F_Image_res"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating); // the operator keeps typing where he was
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(487, 365);
    for (int n = 1; n <= 12; ++n) {
        auto* l = new QLabel(this);
        l->setObjectName(QStringLiteral("I%1").arg(n));
        l->setGeometry(0, 0, 487, 365);
        l->setPixmap(QPixmap(QStringLiteral(":/images/I%1.png").arg(n)));
        l->setScaledContents(true);
        l->hide();
        l->installEventFilter(this);
        I[size_t(n - 1)] = l;
    }
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(405, 11, 68, 27);
    Label1->setAttribute(Qt::WA_TranslucentBackground);
    Label1->setCursor(Qt::PointingHandCursor);
    Label1->installEventFilter(this);
    Label1->raise();
    // bottom right corner of the work area
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect wa = s->availableGeometry();
        move(wa.left() + wa.width() - width(), wa.top() + wa.height() - height());
    }
}

void TF_Image_res::showPicture(int n)
{
    for (int i = 0; i < 12; ++i) I[size_t(i)]->setVisible(i + 1 == n);
    Label1->raise();
}

int TF_Image_res::shownPicture() const
{
    // isHidden reflects the explicit show or hide of the label, so the answer is right even before
    // the window itself is on screen; isVisible would be false then.
    for (int i = 0; i < 12; ++i)
        if (!I[size_t(i)]->isHidden()) return i + 1;
    return 0;
}

bool TF_Image_res::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        close();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TF_Image_res::showEvent(QShowEvent* event)
{
    if (QApplication::activeWindow() != this) {
        m_returnTo = QApplication::activeWindow();
        m_returnFocus = QApplication::focusWidget();
    }
    QWidget::showEvent(event);
}

bool TF_Image_res::event(QEvent* event)
{
    // where the desktop activates it anyway, the keyboard goes straight back
    if (event->type() == QEvent::WindowActivate && m_returnTo && m_returnTo->isVisible()) {
        QPointer<QWidget> focus = m_returnFocus;
        m_returnTo->activateWindow();
        if (focus) focus->setFocus(Qt::ActiveWindowFocusReason);
    }
    return QWidget::event(event);
}

void TF_Image_res::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) close();
    else QWidget::keyPressEvent(event);
}
