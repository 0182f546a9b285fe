#pragma once
// Ten clients posting while an administrator backs the account set up, and the figures the
// stock, accounts and cash windows show of the copy: for the backup tests of both engines.
#include "test_postings_fixture.h"
#include "support/AdminLogin.h"
#include <QThread>
#include <atomic>
#include <mutex>
#include <thread>

namespace pt {

inline const QString kBackupWarehouse = QStringLiteral("仓库A");

// Ten clients, each on its own connection, posting purchase receipts and sales in turn until told to
// stop; what was sent and what was answered as saved are counted.
class PostingClients {
public:
    PostingClients(quint16 port, const QString& account)
    {
        for (int i = 0; i < 10; ++i)
            m_threads.emplace_back([this, port, account, i] {
                try {
                    auto conn = testkit::connectAsAdmin(port, account, QStringLiteral("tavrix-C%1").arg(i));
                    TServerMethods1Client p(conn.get());
                    for (int n = 0; !m_stop; ++n) {
                        Answer a;
                        ++m_sent;
                        if (n % 2 == 0)
                            a.status = p.Save_cgjh(account, a.msg, a.djid, ole(packet({line("P002", QString(), 20, 2)})),
                                                   ole(packet({head("G001", kBackupWarehouse, 40, 20)})));
                        else
                            a.status = p.Save_PfXs(account, a.msg, a.djid, ole(packet({line("P002", QString(), 50, 1)})),
                                                   ole(packet({head("K001", kBackupWarehouse, 50, 30)})));
                        if (a.status == 0) ++m_saved;
                        else refused(a.msg);
                    }
                } catch (const std::exception& e) {
                    refused(QString::fromUtf8(e.what()));
                }
            });
    }
    ~PostingClients() { stop(); }
    int saved() const { return m_saved; }
    // a document committed is in a copy before its client has read the answer
    int sent() const { return m_sent; }
    bool waitForSaved(int n)
    {
        for (int i = 0; i < 6000 && m_saved < n; ++i) QThread::msleep(10);
        return m_saved >= n;
    }
    QStringList stop()
    {
        m_stop = true;
        for (std::thread& t : m_threads)
            if (t.joinable()) t.join();
        return m_refusals;
    }

private:
    void refused(const QString& msg)
    {
        std::lock_guard l(m_mutex);
        m_refusals << msg;
    }
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_saved{0};
    std::atomic<int> m_sent{0};
    std::mutex m_mutex;
    QStringList m_refusals;
    std::vector<std::thread> m_threads;
};

struct Figures {
    int receipts = 0, sales = 0;
    double stock = 0, customer = 0, supplier = 0, cash = 0;
};

// What the stock, accounts and cash windows of an account set show, through a client's queries.
inline Figures figures(TServerMethods1Client& p, const QString& account)
{
    const auto value = [&](const QString& sql) {
        QString msg;
        tp::OleVariant v;
        EXPECT_EQ(p.GetSearchData(account, msg, sql, v), 0) << msg.toStdString() << " — " << sql.toStdString();
        return v.isPacket() && v.packet().rowCount() ? num(v.packet().cell(0, 0)) : 0.0;
    };
    Figures f;
    f.receipts = int(value(QStringLiteral("select count(*) from PJ_RK")));
    f.sales = int(value(QStringLiteral("select count(*) from PJ_CK")));
    f.stock = value(QStringLiteral("select Part_SL from Stock where P_ID = 'P002' and W_Name = '%1'").arg(kBackupWarehouse));
    f.customer = value(QStringLiteral("select C_Money from CustomerBasic where C_ID = 'K001'"));
    f.supplier = value(QStringLiteral("select Provide_Money from ProvideBasic where Provide_id = 'G001'"));
    f.cash = value(QStringLiteral("select dqje from Settlement where Settlement = '现金'"));
    return f;
}

// The copy of an account set made while the clients posted, from `start` on: whole documents only,
// none missing that was answered before the copy began (`savedBefore`) and none sent after it ended
// (`sentAfter`), its balances those of its documents.
inline void expectWholeCopy(TServerMethods1Client& p, const QString& account, const Figures& start, int savedBefore, int sentAfter)
{
    const Figures copy = figures(p, account);
    const int receipts = copy.receipts - start.receipts, sales = copy.sales - start.sales;
    EXPECT_GE(receipts + sales, savedBefore) << "the copy misses documents saved before it began";
    EXPECT_LE(receipts + sales, sentAfter) << "the copy holds documents sent after it ended";
    EXPECT_DOUBLE_EQ(copy.stock, start.stock + 2 * receipts - sales);
    EXPECT_DOUBLE_EQ(copy.supplier, start.supplier + 20 * receipts);
    EXPECT_DOUBLE_EQ(copy.customer, start.customer + 20 * sales);
    EXPECT_DOUBLE_EQ(copy.cash, start.cash + 30 * sales - 20 * receipts);
}

} // namespace pt
