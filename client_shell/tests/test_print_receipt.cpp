// The member top-up receipt byte for byte, and the raw job reaching a device file and an IPP
// printer on loopback (ippeveprinter, which keeps what it receives).
#include "print_test_support.h"
#include "test_shell_support.h"

#include "client_shell/printing/RawPrint.h"
#include "client_shell/U_Print.h"
#include "protocol/IniFile.h"
#include "server_access/MsgService.h"

#include <QDeadlineTimer>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

using U_Print::Hycz_Bytes;
using U_Print::ReceiptSetup;
using tp::Currency;

namespace {

// The expected texts go through the same encoding the printer gets. The validity check tells a Qt
// without a GBK codec apart from a wrong receipt.
QByteArray gbk(const QString& s)
{
    QStringEncoder enc("GBK");
    EXPECT_TRUE(enc.isValid());
    return enc.encode(s);
}

// The length is given because the third byte is zero; taken as a plain C string the sequence would
// end after two bytes.
const QByteArray Drawer("\x1B\x70\x00\x3C\x3F", 5);
const QByteArray Sep = QByteArray(32, '*') + '\n';

// The balance of 320.5 has a fraction and the other amounts are whole, which shows that amounts
// print without padded zeros. The remark is empty, and its line must still appear.
U_Record::TPrint_Hycz topUp()
{
    U_Record::TPrint_Hycz r;
    r.hykh = "HY001";
    r.hymc = "王五";
    r.rq = "2024-05-01 10:00:00";
    r.knje = Currency::fromDouble(320.5);
    r.czje = Currency::fromInt(100);
    r.yhje = Currency::fromInt(20);
    r.czy = "admin";
    r.fkfs = "现金";
    r.bz = "";
    return r;
}

// The receipt body as the printer must get it, written out line by line.
QByteArray body(const QByteArray& titles, const QString& jz1, const QString& jz2, int kh)
{
    QByteArray b = titles;
    b += Sep + gbk("         会员充值") + '\n' + Sep;
    for (const char* l : {"充值时间：2024-05-01 10:00:00", "会员编号：HY001", "会员名称：王五", "卡内余额：320.5元"})
        b += gbk(QString::fromUtf8(l)) + '\n';
    b += Sep;
    // The amount stored is worked out by the receipt, not passed in: 100 paid and 20 given make
    // 120.
    for (const char* l : {"交费金额：100元", "赠送金额：20元", "实际存入：120元", "付款方式：现金"}) b += gbk(QString::fromUtf8(l)) + '\n';
    b += Sep;
    for (const char* l : {"操作员：admin", "打印时间：T", "备注："}) b += gbk(QString::fromUtf8(l)) + '\n';
    // Both footers take a line even when empty, and kh blank lines of paper feed follow; a
    // negative kh counts as 0.
    b += Sep + gbk(jz1) + '\n' + gbk(jz2) + '\n' + QByteArray(qMax(0, kh), '\n');
    return b;
}

} // namespace

TEST(TopUpReceipt, BytesForEachSetting)
{
    ReceiptSetup plain;
    // With the other settings at their defaults the receipt is one body without titles, footers or
    // drawer sequence.
    plain.kh = 3;
    const QByteArray one = body({}, "", "", 3);
    EXPECT_EQ(Hycz_Bytes(topUp(), plain, "T"), one);

    ReceiptSetup s = plain;
    s.fs = 2;
    s.qx = true;
    EXPECT_EQ(Hycz_Bytes(topUp(), s, "T"), Drawer + one + one); // drawer once, body twice

    // fs is the number of copies. With 0 the drawer sequence is still sent if qx is set; without
    // qx the job is empty.
    s.fs = 0;
    EXPECT_EQ(Hycz_Bytes(topUp(), s, "T"), Drawer);
    s.qx = false;
    EXPECT_EQ(Hycz_Bytes(topUp(), s, "T"), QByteArray());

    // The expected indent is half of what 16 characters leave free, counted in characters and not
    // in GBK bytes: "星河通讯" gives (16 - 4) / 2 = 6, "A" gives 7.5 and so 8, and the 18-character
    // title stays at 0 instead of going negative.
    const struct {
        const char* bt1;
        int spaces;
    } titles[] = {{"星河通讯", 6}, {"一二三四五六七八九十一二三四五六", 0}, {"一二三四五六七八九十一二三四五六七八", 0}, {"A", 8}};
    for (const auto& t : titles) {
        ReceiptSetup h = plain;
        h.bt1 = QString::fromUtf8(t.bt1);
        h.bt2 = "ab";
        // The second title is centred on 32 columns, the width of the star line: (32 - 2) / 2 =
        // 15. The lengths are explicit because the second prefix ends in a zero byte.
        const QByteArray head = QByteArray("\x1B\x21\x30", 3) + QByteArray(t.spaces, ' ') + gbk(h.bt1) + '\n' +
                                QByteArray("\x1B\x21\x00", 3) + QByteArray(15, ' ') + "ab\n";
        EXPECT_EQ(Hycz_Bytes(topUp(), h, "T"), body(head, "", "", 3)) << t.bt1;
    }

    ReceiptSetup f = plain;
    f.jz1 = "谢谢惠顾";
    f.jz2 = "欢迎再来";
    f.kh = 0;
    const QByteArray withFooter = Hycz_Bytes(topUp(), f, "T");
    EXPECT_EQ(withFooter, body({}, f.jz1, f.jz2, 0));
    f.jz1.clear();
    f.jz2.clear();
    EXPECT_TRUE(Hycz_Bytes(topUp(), f, "T").endsWith(Sep + "\n\n")); // empty footers, no feed
}

TEST(TopUpReceipt, SettingsAreReadWithTheirDefaults)
{
    shelltest::resetSession();
    ReceiptSetup d = U_Print::ReadReceiptSetup();
    EXPECT_EQ(d.kh, 10);
    EXPECT_EQ(d.fs, 1);
    EXPECT_FALSE(d.qx);
    EXPECT_TRUE(d.Print_Name.isEmpty());
    tp::IniFile ini = U_Public::SysSetupIni();
    ini.WriteString("F_Print_Setup", "Print_Name", "/dev/null");
    // A stored 0 has to come back as 0 and not turn into the default of 10.
    ini.WriteInteger("F_Print_Setup", "kh", 0);
    ini.WriteBool("F_Print_Setup", "qx", true);
    ini.WriteInteger("F_Print_Setup", "fs", 3);
    ini.WriteString("F_Print_Setup", "bt1", "店");
    d = U_Print::ReadReceiptSetup();
    EXPECT_EQ(d.Print_Name, "/dev/null");
    EXPECT_EQ(d.kh, 0);
    EXPECT_TRUE(d.qx);
    EXPECT_EQ(d.fs, 3);
    EXPECT_EQ(d.bt1, "店");
}

namespace {

// What the printer got, with the print time put back to "T" so it compares with Hycz_Bytes.
QByteArray withoutTime(QByteArray job)
{
    const QByteArray key = gbk("打印时间：");
    const int at = int(job.indexOf(key));
    // Without the time label the job is returned unchanged, so an empty or partly written one
    // simply compares unequal.
    if (at < 0) return job;
    const int end = int(job.indexOf('\n', at));
    return job.replace(at + key.size(), end - at - int(key.size()), "T");
}

// Starts from an empty session, so the settings not written here are at their defaults; the tests
// get their expected bytes from ReadReceiptSetup() for that reason.
void configure(const QString& target, bool qx)
{
    shelltest::resetSession();
    tp::IniFile ini = U_Public::SysSetupIni();
    ini.WriteString("F_Print_Setup", "Print_Name", target);
    ini.WriteBool("F_Print_Setup", "qx", qx);
}

} // namespace

TEST(TopUpReceipt, DeviceFileGetsTheJobAndARefusalIsShown)
{
    tp::MessageRecorder msgs;
    configure("", true);
    U_Print::Print_hycz(topUp()); // no printer: nothing, silently
    EXPECT_EQ(msgs.count(), 0);

    QTemporaryDir dir("/dev/shm/tp-receipt-XXXXXX");
    // Needs a writable /dev/shm; the assertion stops the test before it would use an empty path.
    ASSERT_TRUE(dir.isValid());
    const QString device = dir.filePath("lp0");
    configure(device, true);
    U_Print::Print_hycz(topUp());
    EXPECT_EQ(msgs.count(), 0);
    QFile f(device);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(withoutTime(f.readAll()), Hycz_Bytes(topUp(), U_Print::ReadReceiptSetup(), "T"));

    // The parent folder does not exist, so the file cannot be created and the print has to report
    // it.
    configure(dir.filePath("missing/lp0"), false);
    U_Print::Print_hycz(topUp());
    ASSERT_EQ(msgs.count(), 1);
    EXPECT_EQ(msgs.last().request.text, "打印失败:打印机驱动出错");
}

TEST(TopUpReceipt, IppPrinterOnLoopbackReceivesTheRawJob)
{
    const QString ippeve = QStandardPaths::findExecutable("ippeveprinter", {"/usr/sbin", "/usr/bin"});
    const QString dbus = QStandardPaths::findExecutable("dbus-daemon");
    if (ippeve.isEmpty() || dbus.isEmpty()) GTEST_SKIP() << "ippeveprinter or dbus-daemon missing";

    // ippeveprinter wants a message bus for its (disabled) announcements: a private one will do
    QProcess bus;
    // The bus writes its address to descriptor 1, where QProcess can read it, and --nofork keeps
    // it a direct child that terminate() reaches.
    bus.start(dbus, {"--session", "--print-address=1", "--nofork"});
    ASSERT_TRUE(bus.waitForReadyRead(5000));
    const QByteArray address = bus.readLine().trimmed();

    QTcpServer probe;
    // Port 0 lets the system choose a free port; the probe is closed again so that the printer can
    // bind the same number.
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();

    QTemporaryDir spool;
    QProcess printer;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The private session bus is passed off as the system bus, for this child process alone.
    env.insert("DBUS_SYSTEM_BUS_ADDRESS", QString::fromLatin1(address));
    printer.setProcessEnvironment(env);
    printer.start(ippeve, {"-p", QString::number(port), "-d", spool.path(), "-k", "-r", "off", "-f",
                           "application/vnd.cups-raw,application/octet-stream", "POSTest"});
    ASSERT_TRUE(printer.waitForStarted());
    bool up = false;
    // A started process is not yet a listening one, so connections are tried until one succeeds or
    // 30 seconds are over.
    for (QDeadlineTimer t(30000); !t.hasExpired() && !up; QThread::msleep(100)) {
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, port);
        up = s.waitForConnected(200);
    }
    ASSERT_TRUE(up);

    tp::MessageRecorder msgs;
    configure(QStringLiteral("ipp://127.0.0.1:%1/ipp/print").arg(port), true);
    U_Print::Print_hycz(topUp());
    EXPECT_EQ(msgs.count(), 0) << msgs.texts().join(',').toStdString();

    // the spooled job may still be being written when it first shows: read until it is whole; a
    // loaded machine can take seconds to get the printer to the job
    const QByteArray expected = Hycz_Bytes(topUp(), U_Print::ReadReceiptSetup(), "T");
    QByteArray received;
    // Each round reads the file from the start and replaces the earlier bytes. On a timeout the
    // comparison after the loop fails with whatever had arrived.
    for (QDeadlineTimer t(30000); !t.hasExpired() && withoutTime(received) != expected; QThread::msleep(100)) {
        const QFileInfoList files = QDir(spool.path()).entryInfoList({"*pos_print*"}, QDir::Files);
        if (!files.isEmpty()) {
            QFile f(files.first().filePath());
            if (f.open(QIODevice::ReadOnly)) received = f.readAll();
        }
    }
    EXPECT_EQ(withoutTime(received), expected);

    // a printer that is gone refuses: the message, not silence
    printer.terminate();
    // Waiting for the exit makes sure the port no longer answers when the next receipt is sent.
    printer.waitForFinished();
    U_Print::Print_hycz(topUp());
    ASSERT_EQ(msgs.count(), 1);
    EXPECT_EQ(msgs.last().request.text, "打印失败:打印机驱动出错");
    bus.terminate();
    bus.waitForFinished();
}
