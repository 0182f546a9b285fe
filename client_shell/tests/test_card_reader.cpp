// Member cards: the reading steps and their messages on the reader double, F12 in a member-number
// box, and the PC/SC reader against a running pcscd with the virtual reader driver, the test
// itself acting as the card.
#include "client_shell/devices/CardReader.h"
#include "client_shell/devices/DES.h"
#include "client_shell/IC4442.h"
#include "server_access/U_Public_Net.h"
#include "client_shell/U_Public_Setup.h"
#include "server_access/MsgService.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMutex>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <PCSC/winscard.h>
#include <PCSC/wintypes.h>
#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace U_Public;

namespace {

// Fixture that gives a test its own settings directory and a reader double: the test changes the
// ini and the double, calls Read_IC, then compares the box, rec and the recorded calls.
class Cards : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("TP_SETTINGS_DIR", settings.path().toUtf8());
        auto d = std::make_unique<tp::CardReaderDouble>();
        // Ownership moves to setCardReader, so the raw pointer is taken first; it must not be used
        // once another reader is installed.
        reader = d.get();
        tp::setCardReader(std::move(d));
    }
    void TearDown() override
    {
        tp::setCardReader(nullptr);
        qunsetenv("TP_SETTINGS_DIR");
    }
    // Kind 0 takes the contact-card path and 1 the contactless one; 2 serves as a kind that reads
    // nothing. The port shows up again in the double's "open 3" call.
    void configure(bool on, int kind, int port = 3)
    {
        tp::IniFile ini = Sys_SetupIni();
        ini.WriteBool("IC", "ICzt", on);
        ini.WriteInteger("IC", "IClx", kind);
        ini.WriteInteger("IC", "ICdk", port);
    }
    QTemporaryDir settings;
    tp::CardReaderDouble* reader = nullptr;
    tp::MessageRecorder rec;
};

// The last recorded call shows where the sequence stopped: close, open, present, code, read. A
// failing step ends the run with its own message and leaves the box alone. "read 32 20" is
// therefore last once the code was accepted, also when the read itself fails.
TEST_F(Cards, ContactCardSteps)
{
    const struct {
        const char* name;
        std::function<void(tp::CardReaderDouble&, tp::IniFile&)> setup;
        bool ok;
        const char* message; // empty: none
        const char* lastCall;
    } cases[] = {
        {"number", [](auto& r, auto&) { r.writeNumber("000123"); }, true, "", "read 32 20"},
        {"blank padded", [](auto& r, auto&) { r.writeNumber("  8800 \0\0 tail"); }, true, "", "read 32 20"},
        {"no reader", [](auto& r, auto&) { r.readerThere = false; }, false, "打开读卡器失败！", "open 3"},
        {"no card", [](auto& r, auto&) { r.inserted = false; }, false, "没找到卡片，请插入4442卡！", "present"},
        {"other code", [](auto& r, auto&) { r.code = QByteArray::fromHex("123456"); }, false, "卡片密码错误！", "code c4e1b7"},
        {"read fails", [](auto& r, auto&) { r.readFails = true; }, false, "读IC卡数据失败！", "read 32 20"},
        {"stored code",
         [](auto& r, auto& ini) {
             r.code = QByteArray::fromHex("a1b2c3");
             r.writeNumber("42");
             ini.WriteString("IC", "ICPWD", DES::EncrypStr("a1b2c3", DES::settingsKey()));
         },
         true, "", "read 32 20"},
        {"default code setting",
         [](auto& r, auto& ini) {
             r.code = QByteArray::fromHex("0f0e0d");
             r.writeNumber("7");
             ini.WriteString("IC", "DefaultPWD", "0F0E0D");
         },
         true, "", "read 32 20"},
        // a damaged stored code is presented to no card
        {"damaged code", [](auto&, auto& ini) { ini.WriteString("IC", "ICPWD", "zz"); }, false, "卡片密码错误！", "present"},
    };
    // Matched to cases by position, so a new case needs its entry here at the same place; for
    // failing cases the entry is not used, as the box must still read "before".
    const char* numbers[] = {"000123", "8800", "", "", "", "", "42", "7", ""};
    int i = 0;
    for (const auto& c : cases) {
        *reader = tp::CardReaderDouble();
        rec.clear();
        // Codes must not carry over between cases: the ICPWD of "stored code" would otherwise
        // still be in the ini for "default code setting".
        QFile::remove(SettingsPath("Sys_Setup.ini"));
        configure(true, 0);
        tp::IniFile ini = Sys_SetupIni();
        c.setup(*reader, ini);
        QLineEdit box;
        box.setText("before");
        EXPECT_EQ(Read_IC(nullptr, &box), c.ok) << c.name;
        EXPECT_EQ(box.text(), c.ok ? QString::fromLatin1(numbers[i]) : QStringLiteral("before")) << c.name;
        if (c.ok) EXPECT_EQ(box.selectedText(), box.text()) << c.name;
        if (*c.message) {
            ASSERT_EQ(rec.count(), 1) << c.name;
            EXPECT_EQ(rec.last().request.text, QString::fromUtf8(c.message)) << c.name;
            EXPECT_EQ(rec.last().request.caption, "系统信息");
            EXPECT_EQ(rec.last().request.icon, QMessageBox::Information);
        } else {
            EXPECT_EQ(rec.count(), 0) << c.name;
        }
        ASSERT_FALSE(reader->calls.isEmpty());
        EXPECT_EQ(reader->calls.first(), "close") << c.name; // the previous handle goes first
        EXPECT_EQ(reader->calls.last(), QString::fromLatin1(c.lastCall)) << c.name;
        ++i;
    }
}

TEST_F(Cards, SwitchedOffContactlessAndOtherKinds)
{
    QLineEdit box;
    box.setText("keep");
    configure(false, 0);
    EXPECT_FALSE(Read_IC(nullptr, &box));
    EXPECT_TRUE(reader->calls.isEmpty());

    configure(true, 1);
    EXPECT_FALSE(Read_IC(nullptr, &box)); // nothing read: no message
    // Block 4 and this key apply when the ini names neither. Comparing the whole list also shows
    // that no contact-card step ran.
    EXPECT_EQ(reader->calls, QStringList{"m1 4 ffffffffffff"});
    reader->m1Number = "M000321";
    Sys_SetupIni().WriteInteger("IC", "M1Block", 8);
    Sys_SetupIni().WriteString("IC", "M1Key", "A0A1A2A3A4A5");
    EXPECT_TRUE(Read_IC(nullptr, &box));
    EXPECT_EQ(box.text(), "M000321");
    EXPECT_EQ(reader->calls.last(), "m1 8 a0a1a2a3a4a5");

    configure(true, 2);
    box.setText("keep");
    EXPECT_FALSE(Read_IC(nullptr, &box));
    EXPECT_EQ(box.text(), "keep");
    EXPECT_EQ(rec.count(), 0);
}

// The callback runs only after a successful read: the count stays 0 while switched off, becomes 1
// with a card, and stays 1 when the card is gone, with the old number still in the box.
TEST_F(Cards, F12InAMemberBox)
{
    QWidget form;
    auto* box = new QLineEdit(&form);
    int searches = 0;
    BindReadIC(box, [&] { ++searches; });
    form.show();
    reader->writeNumber("000777");

    configure(false, 0);
    QTest::keyClick(box, Qt::Key_F12);
    EXPECT_EQ(box->text(), "");
    EXPECT_EQ(searches, 0);

    configure(true, 0);
    QTest::keyClick(box, Qt::Key_F12);
    EXPECT_EQ(box->text(), "000777");
    EXPECT_EQ(searches, 1);

    reader->inserted = false;
    QTest::keyClick(box, Qt::Key_F12);
    EXPECT_EQ(box->text(), "000777");
    EXPECT_EQ(searches, 1);
    EXPECT_EQ(rec.last().request.text, "没找到卡片，请插入4442卡！");
}

// ---- PC/SC through the virtual reader ---------------------------------------------------------

// The card side of the virtual reader driver: it connects to the driver's port and answers the
// driver's messages (2-byte length, then 1 byte of power/ATR control or a command).
class VirtualCard {
public:
    enum class Kind { Sle4442, M1 };
    Kind kind = Kind::Sle4442;
    QByteArray code = QByteArray::fromHex("c4e1b7");
    QByteArray key = QByteArray::fromHex("ffffffffffff");
    // Addressed by byte for Sle4442 and by 16-byte block for M1, so 256 bytes make blocks 0 to 15.
    QByteArray memory = QByteArray(256, '\0');

    ~VirtualCard() { remove(); }

    // Connects as a client and returns false, with nothing left open, if nobody listens. Call
    // remove() before inserting again: assigning to a joinable std::thread terminates the program.
    bool insert(quint16 port = 0x8C7B)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(m_fd);
            m_fd = -1;
            return false;
        }
        m_thread = std::thread([this] { run(); });
        return true;
    }
    // The order matters: shutdown wakes the thread blocked in recv, join waits until run() has
    // returned, and only then is the descriptor closed, so its number cannot be reused under the
    // thread. A second call finds -1 and does nothing.
    void remove()
    {
        if (m_fd < 0) return;
        ::shutdown(m_fd, SHUT_RDWR);
        if (m_thread.joinable()) m_thread.join();
        ::close(m_fd);
        m_fd = -1;
    }
    QList<QByteArray> commands() const
    {
        QMutexLocker l(&m_mutex);
        return m_commands;
    }

private:
    bool readExact(char* p, int n)
    {
        while (n > 0) {
            const ssize_t r = ::recv(m_fd, p, size_t(n), 0);
            if (r <= 0) return false;
            p += r;
            n -= int(r);
        }
        return true;
    }
    // Puts the length in front, high byte first: the two bytes 9000 go out as 00 02 90 00.
    // MSG_NOSIGNAL makes a write to a closed connection return an error instead of raising
    // SIGPIPE.
    void send(const QByteArray& b)
    {
        QByteArray out;
        out.append(char(b.size() >> 8));
        out.append(char(b.size() & 0xff));
        out.append(b);
        ::send(m_fd, out.constData(), size_t(out.size()), MSG_NOSIGNAL);
    }
    static QByteArray atr()
    {
        // a storage card announced the PC/SC way, offering T=1
        QByteArray a = QByteArray::fromHex("3B8F8001804F0CA000000306030006000000");
        a.append(QByteArray::fromHex("00"));
        char tck = 0;
        // The check byte is the XOR of the bytes after the first; it is required because a
        // protocol other than T=0 is offered.
        for (int i = 1; i < a.size(); ++i) tck ^= a.at(i);
        a.append(tck);
        return a;
    }
    // The first two bytes pick the command, and the answer ends in a two-byte status. A command of
    // the other kind falls through to 6D00, such as a key load sent to an Sle4442.
    QByteArray answer(const QByteArray& c)
    {
        const QByteArray ok = QByteArray::fromHex("9000");
        if (c.size() >= 5 && uchar(c[0]) == 0xFF && uchar(c[1]) == 0x20 && kind == Kind::Sle4442)
            return c.mid(5, 3) == code ? ok : QByteArray::fromHex("6300");
        if (c.size() >= 5 && uchar(c[0]) == 0xFF && uchar(c[1]) == 0x82 && kind == Kind::M1) {
            m_loaded = c.mid(5, 6);
            return ok;
        }
        if (c.size() >= 10 && uchar(c[0]) == 0xFF && uchar(c[1]) == 0x86 && kind == Kind::M1) {
            if (m_loaded != key) return QByteArray::fromHex("6300");
            m_authBlock = uchar(c[7]);
            return ok;
        }
        if (c.size() >= 5 && uchar(c[0]) == 0xFF && uchar(c[1]) == 0xB0) {
            const int at = uchar(c[3]);
            const int n = uchar(c[4]);
            if (kind == Kind::M1) {
                // Only the block last authenticated can be read; m_authBlock starts at -1, which
                // no block number equals, so a read before authentication is refused.
                if (at != m_authBlock) return QByteArray::fromHex("6982");
                return memory.mid(at * 16, 16) + ok;
            }
            // For the command ffb0002014, at is 32 and n is 20, giving bytes 32 to 51.
            return memory.mid(at, n) + ok;
        }
        return QByteArray::fromHex("6D00");
    }
    void run()
    {
        for (;;) {
            char len[2];
            if (!readExact(len, 2)) return;
            const int n = (uchar(len[0]) << 8) | uchar(len[1]);
            QByteArray msg(n, '\0');
            if (n > 0 && !readExact(msg.data(), n)) return;
            if (n == 1) {
                if (msg.at(0) == 4) send(atr()); // power on, off and reset need no answer
                continue;
            }
            {
                // Recorded before the answer goes out, so a command whose answer has arrived is
                // already in commands().
                QMutexLocker l(&m_mutex);
                m_commands.append(msg);
            }
            send(answer(msg));
        }
    }

    int m_fd = -1;
    std::thread m_thread;
    mutable QMutex m_mutex;
    QList<QByteArray> m_commands;
    QByteArray m_loaded;
    int m_authBlock = -1;
};

// Runs Read_IC through the real service, with card sitting in the virtual reader. SetUp replaces
// the inherited double, so these tests must not use the reader pointer.
class Pcsc : public Cards {
protected:
    void SetUp() override
    {
        Cards::SetUp();
        tp::setCardReader(nullptr); // the PC/SC reader
        // A non-empty TP_REQUIRE_PCSC turns a missing service or virtual reader into a failure;
        // without it the test is skipped.
        const bool required = !qEnvironmentVariableIsEmpty("TP_REQUIRE_PCSC");
        if (SCardEstablishContext(SCARD_SCOPE_SYSTEM, nullptr, nullptr, &m_ctx) != SCARD_S_SUCCESS) {
            if (required) FAIL() << "pcscd is not running";
            GTEST_SKIP() << "pcscd is not running";
        }
        m_hasCtx = true;
        DWORD len = 0;
        QByteArray names;
        // The first call gives the length, the second the names, each ended by a NUL and the list
        // by one more. A length of 1 is thus an empty list.
        if (SCardListReaders(m_ctx, nullptr, nullptr, &len) == SCARD_S_SUCCESS && len > 1) {
            names.resize(int(len));
            SCardListReaders(m_ctx, nullptr, names.data(), &len);
        }
        m_reader = QByteArray(names.constData());
        if (!m_reader.startsWith("Virtual PCD")) {
            if (required) FAIL() << "the virtual reader (vsmartcard-vpcd) is not the first reader";
            GTEST_SKIP() << "the virtual reader (vsmartcard-vpcd) is not the first reader";
        }
        configure(true, 0, tp::PcscCardReader::UsbPort);
    }
    // googletest calls this after a skip or failure in SetUp too, hence the m_hasCtx checks. The
    // card goes first and the wait follows, so the next test does not start with this card still
    // reported.
    void TearDown() override
    {
        card.remove();
        waitFor(false);
        tp::cardReader().close();
        if (m_hasCtx) SCardReleaseContext(m_ctx);
        Cards::TearDown();
    }
    // Until the service sees the card come or go.
    void waitFor(bool present)
    {
        if (!m_hasCtx) return;
        SCARD_READERSTATE st = {};
        st.szReader = m_reader.constData();
        // UNAWARE makes the first call report the current state at once instead of waiting for a
        // change.
        st.dwCurrentState = SCARD_STATE_UNAWARE;
        for (int i = 0; i < 50; ++i) {
            SCardGetStatusChange(m_ctx, 100, &st, 1);
            const bool now = st.dwEventState & SCARD_STATE_PRESENT;
            if (now == present) return;
            // Handing back the state just seen makes the next call wait, up to 100 ms, for a
            // different one.
            st.dwCurrentState = st.dwEventState & ~SCARD_STATE_CHANGED;
        }
        ADD_FAILURE() << "the card did not " << (present ? "arrive" : "leave");
    }
    void insert()
    {
        ASSERT_TRUE(card.insert()) << "the virtual reader does not listen";
        waitFor(true);
    }

    VirtualCard card;
    SCARDCONTEXT m_ctx = 0;
    bool m_hasCtx = false;
    QByteArray m_reader;
};

TEST_F(Pcsc, ContactCardThroughTheService)
{
    // Filled before insert() starts the thread that reads it; the number begins at byte 32, where
    // the read command starts.
    card.memory.replace(32, 8, QByteArray("000123\0\0", 8));
    insert();
    QLineEdit box;
    EXPECT_TRUE(Read_IC(nullptr, &box)) << rec.texts().join(" | ").toStdString();
    EXPECT_EQ(box.text(), "000123");
    const QList<QByteArray> cmds = card.commands();
    ASSERT_EQ(cmds.size(), 2);
    EXPECT_EQ(cmds[0].toHex(), "ff20000003c4e1b7");
    EXPECT_EQ(cmds[1].toHex(), "ffb0002014");

    // a card with another code: refused, and nothing is read
    card.code = QByteArray::fromHex("010203");
    box.setText("keep");
    EXPECT_FALSE(Read_IC(nullptr, &box));
    EXPECT_EQ(rec.last().request.text, "卡片密码错误！");
    // Two commands from the first read plus one code check, so no read command followed the
    // refusal.
    EXPECT_EQ(card.commands().size(), 3);
    EXPECT_EQ(box.text(), "keep");

    // the card taken out
    card.remove();
    waitFor(false);
    EXPECT_FALSE(Read_IC(nullptr, &box));
    EXPECT_EQ(rec.last().request.text, "没找到卡片，请插入4442卡！");

    // a serial reader's port cannot be opened here
    Sys_SetupIni().WriteInteger("IC", "ICdk", 0);
    EXPECT_FALSE(Read_IC(nullptr, &box));
    EXPECT_EQ(rec.last().request.text, "打开读卡器失败！");
}

TEST_F(Pcsc, ContactlessCardThroughTheService)
{
    card.kind = VirtualCard::Kind::M1;
    card.memory.replace(4 * 16, 8, QByteArray("M000321\0", 8));
    insert();
    configure(true, 1);
    QLineEdit box;
    EXPECT_TRUE(Read_IC(nullptr, &box));
    EXPECT_EQ(box.text(), "M000321");
    EXPECT_EQ(card.commands().first().toHex(), "ff82000006ffffffffffff");

    // a card under another key gives nothing, silently
    card.key = QByteArray::fromHex("a0a1a2a3a4a5");
    box.clear();
    EXPECT_FALSE(Read_IC(nullptr, &box));
    EXPECT_EQ(box.text(), "");
    EXPECT_EQ(rec.count(), 0);
}

} // namespace
