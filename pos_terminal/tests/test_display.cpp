// The customer display: the bytes a pole display gets over its serial port (a pseudo-terminal pair
// stands in for the port), the port from the settings, and the receipt settings' open and close.
#include "COM_KX.h"
#include "F_xp.h"
#include "Module.h"
#include "pos_test_support.h"
#include "client_shell/U_Public_Setup.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

using namespace pos;

namespace {

// The display's end of the line: what arrives on the master side of a pty whose slave is "COM3".
struct Pty {
    int master = -1, slave = -1;
    QString slaveName;
    Pty()
    {
        char name[128] = {};
        if (openpty(&master, &slave, name, nullptr, nullptr) != 0) return;
        slaveName = QString::fromLocal8Bit(name);
        fcntl(master, F_SETFL, O_NONBLOCK);
    }
    ~Pty()
    {
        if (master >= 0) ::close(master);
        if (slave >= 0) ::close(slave);
    }
    QByteArray read(int want, int waitMs = 3000)
    {
        QByteArray got;
        QElapsedTimer t;
        t.start();
        while (got.size() < want && t.elapsed() < waitMs) {
            char buf[256];
            const ssize_t n = ::read(master, buf, sizeof buf);
            if (n > 0) got.append(buf, int(n));
            else usleep(2000);
        }
        return got;
    }
};

} // namespace

TEST(CustomerDisplay, BytesOverTheSerialLine)
{
    postest::ProgramFolder folder;
    Pty pty;
    ASSERT_FALSE(pty.slaveName.isEmpty());
    folder.sysSetup().WriteString("COM_KX", "COM3", pty.slaveName);
    EXPECT_EQ(COM_KX::portDevice(3), pty.slaveName);
    EXPECT_EQ(COM_KX::portDevice(10), "/dev/ttyS9");

    ASSERT_TRUE(COM_KX::COM_Open(3, 2400));
    EXPECT_EQ(pty.read(1), QByteArray("\x0C"));
    ASSERT_TRUE(COM_KX::COM_Data(2, 25.80));
    EXPECT_EQ(pty.read(10), QByteArray("\x1Bs2\x1BQA25.8\r"));
    struct Row { int kind; double value; QByteArray text; };
    const Row rows[] = {{1, 12.5, "12.5"}, {3, 100, "100"}, {4, 0.1 + 0.2, "0.3"}, {2, 1234567.89, "1234567.89"}, {4, -3, "-3"}};
    for (const Row& r : rows) {
        ASSERT_TRUE(COM_KX::COM_Data(r.kind, r.value));
        const QByteArray want = "\x1Bs" + QByteArray::number(r.kind) + "\x1BQA" + r.text + '\r';
        EXPECT_EQ(pty.read(int(want.size())), want) << r.value;
    }
    // the decimal point stays "." whatever the machine's locale
    QLocale::setDefault(QLocale(QLocale::German));
    ASSERT_TRUE(COM_KX::COM_Data(2, 9.99));
    EXPECT_EQ(pty.read(10), QByteArray("\x1Bs2\x1BQA9.99\r"));
    QLocale::setDefault(QLocale::c());
    ASSERT_TRUE(COM_KX::COM_Close());
    EXPECT_EQ(pty.read(1), QByteArray("\x0C"));
    EXPECT_FALSE(COM_KX::isOpen());
    EXPECT_FALSE(COM_KX::COM_Data(2, 1)); // closed: false, nothing raised
}

TEST(CustomerDisplay, SettingsOpenTestAndCloseThePort)
{
    postest::ProgramFolder folder;
    tp::MessageRecorder msgs;
    Pty pty;
    folder.sysSetup().WriteString("COM_KX", "COM2", pty.slaveName);

    // no port set: never opened
    openDisplayFromSettings();
    EXPECT_FALSE(KX_Open);
    EXPECT_FALSE(COM_KX::isOpen());
    EXPECT_TRUE(pty.read(1, 200).isEmpty());

    {
        TF_xp d;
        d.ComboBox_com->setCurrentIndex(2); // "COM2" opens it at once
        EXPECT_TRUE(COM_KX::isOpen());
        EXPECT_EQ(pty.read(1), QByteArray("\x0C"));
        d.Edit_test[1]->setText("25.80");
        d.Button_test[1]->click();
        EXPECT_EQ(pty.read(10), QByteArray("\x1Bs2\x1BQA25.8\r"));
        d.Button_saveCom->click();
        EXPECT_EQ(folder.sysSetup().ReadInteger("F_xp", "COM_KX", 0), 2);
        EXPECT_EQ(msgs.last().request.text, QStringLiteral("保存成功！"));
        d.reject();
        EXPECT_FALSE(COM_KX::isOpen()); // closing the dialog releases the port
        EXPECT_EQ(pty.read(1), QByteArray("\x0C"));
    }
    openDisplayFromSettings(); // what the settings command does after the dialog
    EXPECT_TRUE(KX_Open);
    EXPECT_TRUE(COM_KX::isOpen());
    COM_KX::COM_Close();
    KX_Open = false;
}

TEST(CustomerDisplay, SaleWindowShowsTheRunningTotal)
{
    postest::OfflineTerminal t;
    tp::MessageRecorder msgs;
    registerPosTerminalForms();
    Pty pty;
    t.folder.sysSetup().WriteString("COM_KX", "COM1", pty.slaveName);
    t.folder.sysSetup().WriteInteger("F_xp", "COM_KX", 1);
    openDisplayFromSettings();
    ASSERT_TRUE(KX_Open);
    EXPECT_EQ(pty.read(1), QByteArray("\x0C"));
    t.scan("A1");
    EXPECT_EQ(pty.read(10), QByteArray("\x1Bs2\x1BQA100\r"));
    t.scan("A1");
    EXPECT_EQ(pty.read(10), QByteArray("\x1Bs2\x1BQA200\r"));
    COM_KX::COM_Close();
    KX_Open = false;
}
