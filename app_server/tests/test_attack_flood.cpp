// A flood of connections that never say hello, from one address without the password, while an
// honest client on another address keeps connecting: the strangers crowd out only each other.
#include "support/RawClient.h"
#include "support/TestServer.h"
#include <QThread>
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <atomic>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using testkit::RawClient;
using testkit::TestServer;

namespace {

class AttackFlood : public ::testing::TestWithParam<std::string> {};
INSTANTIATE_TEST_SUITE_P(Engines, AttackFlood, ::testing::ValuesIn(testkit::testEngines()));

// Every 2 s closes its sockets and opens `count` new ones from 127.0.0.2, each silent.
class Flood {
public:
    Flood(quint16 port, int count) : m_thread([this, port, count] { run(port, count); }) {}
    ~Flood()
    {
        m_stop = true;
        m_thread.join();
    }
    int opened() const { return m_opened; }

private:
    void run(quint16 port, int count)
    {
        std::vector<int> fds;
        auto closeAll = [&] {
            for (int fd : fds) ::close(fd);
            fds.clear();
        };
        while (!m_stop) {
            closeAll();
            for (int i = 0; i < count; ++i) {
                const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
                if (fd < 0) break;
                sockaddr_in from{};
                from.sin_family = AF_INET;
                from.sin_addr.s_addr = htonl(0x7f000002);
                sockaddr_in to{};
                to.sin_family = AF_INET;
                to.sin_port = htons(port);
                to.sin_addr.s_addr = htonl(0x7f000001);
                ::fcntl(fd, F_SETFL, O_NONBLOCK);
                if (::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) == 0) {
                    ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to);
                    ++m_opened;
                }
                fds.push_back(fd);
            }
            for (int t = 0; t < 20 && !m_stop; ++t) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        closeAll();
    }

    std::atomic<bool> m_stop{false};
    std::atomic<int> m_opened{0};
    std::thread m_thread;
};

} // namespace

TEST_P(AttackFlood, StrangersWithoutHelloCannotLockTheShopOut)
{
    TestServer ts(GetParam());
    Flood flood(ts.port(), 120);
    QThread::msleep(2500); // the flood at its full size
    int served = 0;
    for (int i = 0; i < 30; ++i) {
        RawClient c(ts.port());
        if (!c.hello(QStringLiteral("tavrix-HONEST%1").arg(i)).isEmpty() && c.echoes(QStringLiteral("served"))) ++served;
        QThread::msleep(200);
    }
    EXPECT_GE(flood.opened(), 360);
    EXPECT_GE(served, 29);
}
