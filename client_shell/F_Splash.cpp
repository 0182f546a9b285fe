/*
 * Shows the splash and runs the start-up on the GUI thread. Showing the window starts a one-shot
 * timer, and its timeout works through the steps in a fixed order: server, data link, account set,
 * settings, categories, SMS. The steps block the event loop, so the captions are painted by force
 * between them. The dialog ends with accept both after a full run and when the program is ending,
 * so a caller cannot tell the two apart by the result.
 */
#include "F_Splash.h"
#include "F_Account.h"
#include "CategoryTree.h"
#include "FramesArt.h"
#include "U_Public_Session.h"
#include "U_Public_Setup.h"
#include "U_SMS.h"
#include "server_access/U_Public_Net.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

int TF_Welcome::SplashDelayMs = 1000;
int TF_Welcome::ServerWaitMs = 1500;
int TF_Welcome::ServerStartLimitMs = 15000;

TF_Welcome::TF_Welcome(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("F_Welcome"));
    setFixedSize(520, 300);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(rect());
    Image1->setPixmap(FramesArt::bannerPixmap(size(), U_Public::ProductShortTitle, QStringLiteral("手机连锁进销存管理系统")));
    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(rect());
    Image2->hide();
    Label1 = new QLabel(QStringLiteral("正在启动....."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setStyleSheet(QStringLiteral("color:white;font-size:14px;"));
    // A 30 pixel strip that starts 50 pixels above the bottom edge, at y = 250 here. The label is
    // created after the images and so lies on top of them.
    Label1->setGeometry(0, height() - 50, width(), 30);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);
    Timer1->setInterval(SplashDelayMs);
    connect(Timer1, &QTimer::timeout, this, &TF_Welcome::Timer1Timer);
}

// The steps start from the timer, not from here, so that the splash can be painted first. The
// interval is read again, so a SplashDelayMs changed after construction still counts.
void TF_Welcome::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    Image1->show();
    Image2->hide();
    Timer1->setInterval(SplashDelayMs);
    Timer1->start();
}

void TF_Welcome::keyPressEvent(QKeyEvent* event)
{
    // the splash cannot be dismissed: the start-up closes it
    if (event->key() == Qt::Key_Escape) return;
    QDialog::keyPressEvent(event);
}

// With repaint set, the caption is drawn at once, before the next blocking step. User input is
// held back meanwhile, so a click or key cannot act in the middle of the start-up.
void TF_Welcome::setCaption(const QString& text, bool repaint)
{
    Label1->setText(text);
    if (repaint) {
        Label1->repaint();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

void TF_Welcome::Timer1Timer()
{
    Timer1->stop();
    U_Public::Set_Ys();
    U_Public::Set_Initialization();
    setCaption(QStringLiteral("正在连接服务器...."), true);
    const bool started = U_Public::Open_Server();
    // This wait applies whether or not a server was started. The lower bound matters, because a
    // negative value converted to ulong would become an enormous sleep.
    QThread::msleep(ulong(qMax(0, ServerWaitMs)));
    // a server started just now may need longer than the wait to open its account sets
    if (started) {
        QString host, port;
        U_Public::GetServer(host, port);
        U_Public::WaitForServer(host, port, ServerStartLimitMs);
    }
    U_Public::LinkData();
    // The later steps build on the link and the chosen account set, so the sequence stops as soon
    // as either step has ended the program.
    if (U_Public::ProgramEnding()) return accept();
    setCaption(QStringLiteral("正在加载账套信息...."), true);
    U_Public::Select_Account(0);
    if (U_Public::ProgramEnding()) return accept();
    setCaption(QStringLiteral("正在加载系统参数...."), false);
    U_Public::Set_Setup();
    U_Public::Set_Company();
    CategoryTrees::reload();
    setCaption(QStringLiteral("正在验证用户信息...."), true);
    U_Public::Load_Sms();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    accept();
}
