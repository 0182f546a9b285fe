// The upload of sales made off-line: every sale reaches the server exactly once whatever stops a
// run (a dropped answer, a failed mark, a stopped or killed run at each step), refused sales stay
// for the next run, the packets as the server needs them, and the account-set guard.
#include "F_Data_Update.h"
#include "F_Form1.h"
#include "pos_test_support.h"
#include "client_shell/U_Public_Session.h"
#include "server_access/MsgService.h"

#include <QApplication>
#include <QDir>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QUuid>
#include <atomic>
#include <csignal>
#include <unistd.h>

using namespace pos;

namespace {

const QString kWare = QStringLiteral("总仓");

// Forwards a client's connection to the server; when armed, the answer to the next Save_HyXs is
// dropped and the connection cut, after the server has committed.
class DropRelay : public QThread {
public:
    explicit DropRelay(quint16 target) : m_target(target)
    {
        start();
        m_ready.acquire();
    }
    ~DropRelay() override
    {
        quit();
        wait();
    }
    quint16 port() const { return m_port; }
    std::atomic<bool> armed{false};
    std::atomic<int> dropped{0};

protected:
    void run() override
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        m_port = server.serverPort();
        QObject::connect(&server, &QTcpServer::newConnection, [&] {
            while (QTcpSocket* c = server.nextPendingConnection()) bridge(c);
        });
        m_ready.release();
        exec();
    }

private:
    void bridge(QTcpSocket* c)
    {
        auto* s = new QTcpSocket(c);
        s->connectToHost(QHostAddress::LocalHost, m_target);
        s->waitForConnected(5000);
        auto pending = std::make_shared<bool>(false);
        QObject::connect(c, &QTcpSocket::readyRead, c, [this, c, s, pending] {
            const QByteArray b = c->readAll();
            if (armed && b.contains("Save_HyXs")) *pending = true;
            s->write(b);
        });
        QObject::connect(s, &QTcpSocket::readyRead, c, [this, c, s, pending] {
            const QByteArray b = s->readAll();
            if (*pending) {
                *pending = false;
                armed = false;
                ++dropped;
                s->abort();
                c->abort();
                return;
            }
            c->write(b);
        });
        QObject::connect(c, &QTcpSocket::disconnected, c, &QObject::deleteLater);
        QObject::connect(s, &QTcpSocket::disconnected, c, [c] { c->disconnectFromHost(); });
    }
    quint16 m_target;
    quint16 m_port = 0;
    QSemaphore m_ready;
};

struct Line {
    const char* pid;
    const char* ch;
    double dj, sl, dzl;
    const char* bz;
};

// A shop on the server and its terminal's local copies: serial phones S1, S2 (P001) and 20 cases
// (P002) in 总仓, member M001 with 500 of stored value and 1000 points, 1 point per 10 yuan.
class Upload : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override
    {
        ts = std::make_unique<testkit::TestServer>(GetParam());
        postest::connectTerminal(*ts, folder);
        ts->exec("insert into WareBasic (W_Name) values ('总仓')");
        ts->exec("insert into PartBasic (P_ID, P_Name, P_Unit, P_RetailPrice, P_Member_Price, Kc_SP) values "
                 "('P001', '手机', '台', 1999, 1899, 0), ('P002', '手机壳', '个', 39, 35, 0)");
        ts->exec("insert into StockChange (id, zt, ztsm, P_ID, dj, sl, T_SL, cb, ch, W_Name, Date_Time, U_Name) values "
                 "('RK1', 1, '采购进货', 'P001', 1000, 1, 1, 1000, 'S1', '总仓', '2024-01-01 09:00:00', 'admin'), "
                 "('RK1', 1, '采购进货', 'P001', 1000, 1, 1, 1000, 'S2', '总仓', '2024-01-01 09:00:00', 'admin'), "
                 "('RK1', 1, '采购进货', 'P002', 20, 20, 20, 20, '', '总仓', '2024-01-01 09:00:00', 'admin')");
        ts->exec("insert into Member_Type (M_T_Name, Dzl, M_T_Jf, sx, xx) values ('普通', 1, 10, 0, 0)");
        ts->exec("insert into Member (M_ID, M_Name, M_Type, M_Consume, M_State, zdsj) values ('M001', '王五', '普通', 0, 0, 0)");
        ts->exec("insert into M_Money (M_ID, M_M_Money, M_Yh_Money, M_DataTime, Settlement, U_Name) values "
                 "('M001', 500, 0, '2024-01-01 09:00:00', '现金', 'admin')");
        ts->exec("insert into M_Integral (M_ID, Date_Time, Integral, U_Name) values ('M001', '2024-01-01 09:00:00', 1000, 'admin')");
        ts->exec("update Member_JF set jf_zt = 0, jf_je = 10, jf_jf = 1, jf_tjsp = 0, jf_Double_zt = 0, jf_Double_sr = 0, jfxf = 100");
        postest::openLocal();
        const LocalDb& db = workingDb();
        db.exec("insert into PartBasic (P_ID, P_Name, P_Unit, P_RetailPrice, P_Member_Price, Kc_SP) values "
                "('P001', '手机', '台', 1999, 1899, 0), ('P002', '手机壳', '个', 39, 35, 0)");
        db.exec("insert into Users (id, U_Name) values ('02', '张三')");
        setLocalSource(db, ts->account());
        Net_zt = Online;
        U_Public::U_Name = "admin";
    }
    void TearDown() override
    {
        uploadProbe = nullptr;
        Net_zt = Online;
    }
    // A new shop and a new local file, for the next case of a table.
    void restart()
    {
        TearDown();
        ts.reset();
        workingDb().close();
        QDir(folder.dir.filePath("data")).removeRecursively();
        SetUp();
    }

    // A sale as the off-line posting writes it.
    static void localSale(const QString& id, const QString& member, const QList<Line>& lines, double xj, double czk = 0,
                          const QString& key = QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
        const LocalDb& db = workingDb();
        double total = 0;
        for (const Line& l : lines) {
            total += l.dj * l.sl * l.dzl;
            db.exec("insert into StockChange (id, zt, ztsm, P_ID, dj, sl, dzl, ch, bz, W_Name, Date_Time, U_Name, DW_ID, T_SL) "
                    "values (?, 4, 'POS销售', ?, ?, ?, ?, ?, ?, ?, '2024-03-05 10:00:00', '张三', ?, ?)",
                    {id, l.pid, l.dj, l.sl, l.dzl, l.ch, QString::fromUtf8(l.bz), kWare, member, l.sl});
        }
        db.exec("insert into PJ_CK (id, Dj_zt, Date_Time, C_id, C_Name, W_Name, InvoiceNO, YS_je, SS_je, YH_je, Personnel_Name, Settlement, "
                "FK_Xj, FK_Czk, U_Name, Chain_ID, POSXS_ZT, Client_Key, bz) values (?, 1, '2024-03-05 10:00:00', ?, ?, ?, '13900000000', ?, ?, 0, "
                "'李四', '现金', ?, ?, '张三', 'C1', 0, ?, 'POS销售')",
                {id, member, member.isEmpty() ? QString() : QStringLiteral("王五"), kWare, total, total, xj, czk, key});
    }
    // Three sales: a member's phone and two cases (100 from the card), a walk-in case, a phone.
    static void threeSales()
    {
        localSale("LS2024030502-5001", "M001", {{"P001", "S1", 1999, 1, 1, "销售;"}, {"P002", "", 39, 2, 1, "销售;送膜"}}, 1977, 100);
        localSale("LS2024030502-5002", "", {{"P002", "", 39, 1, 1, "销售;"}}, 39);
        localSale("LS2024030502-5003", "M001", {{"P001", "S2", 1999, 1, 1, "销售;"}}, 1999);
    }

    QStringList run()
    {
        QPlainTextEdit log;
        Data_Upload(&log, nullptr, nullptr);
        return log.toPlainText().split(u'\n');
    }
    double server(const QString& sql) { return numberOf(ts->query(sql).cell(0, 0)); }
    int local(const QString& sql) { return workingDb().scalar(sql).toInt(); }

    // Each local sale is on the server once, under one number, with its effects once; a sale is
    // at 1 only when the server holds its key.
    void expectEachSaleOnce(int uploaded)
    {
        EXPECT_EQ(server("select count(*) from PJ_CK where Dj_zt = 1"), uploaded);
        const tp::DataPacket keys = workingDb().select("select Client_Key, POSXS_ZT from PJ_CK");
        for (int i = 0; i < keys.rowCount(); ++i) {
            const double onServer = server(QStringLiteral("select count(*) from Sys_PostKey where Client_Key = '%1'").arg(keys.cell(i, 0).toString()));
            EXPECT_LE(onServer, 1);
            if (keys.cell(i, 1).toInt() == 1) EXPECT_EQ(onServer, 1) << "marked without being on the server";
        }
        EXPECT_TRUE(ts->cacheDifferences().isEmpty()) << ts->cacheDifferences().join("; ").toStdString();
        EXPECT_EQ(ts->summaryDifferences(), QStringList());
    }
    void expectAllThreeOnce()
    {
        expectEachSaleOnce(3);
        EXPECT_EQ(local("select count(*) from PJ_CK where POSXS_ZT = 1"), 3);
        EXPECT_EQ(server("select count(*) from StockChange where zt = 4"), 4);
        EXPECT_EQ(server("select Part_SL from Stock where P_ID = 'P002' and W_Name = '总仓'"), 17);
        EXPECT_EQ(server("select Part_SL from Stock where P_ID = 'P001' and W_Name = '总仓'"), 0);
        EXPECT_EQ(server("select count(*) from StockChange where zt = 1 and T_SL > 0 and ch <> ''"), 0);
        EXPECT_EQ(server("select M_Money from Member where M_ID = 'M001'"), 400);
        // 2077 and 1999 paid: 207 and 199 points
        EXPECT_EQ(server("select M_Integral from Member where M_ID = 'M001'"), 1000 + 207 + 199);
    }

    postest::ProgramFolder folder;
    std::unique_ptr<testkit::TestServer> ts;
};

struct Stop {};

} // namespace

TEST_P(Upload, PostsEverySaleOnceAndASecondRunNothing)
{
    tp::MessageRecorder rec;
    threeSales();
    const int flushing = local("pragma synchronous");
    const QStringList log = run();
    // the run's marks go to disk unflushed; the sales made off-line afterwards are flushed again
    EXPECT_EQ(local("pragma synchronous"), flushing);
    EXPECT_EQ(log, (QStringList{"上传数据成功！单据号：LS2024030502-5001", "上传数据成功！单据号：LS2024030502-5002",
                                "上传数据成功！单据号：LS2024030502-5003", "上传数据完成！"}));
    expectAllThreeOnce();
    // the line kind and the goods remark arrive apart and are stored as an on-line sale stores them
    EXPECT_EQ(ts->query("select bz from StockChange where zt = 4 and P_ID = 'P002' and sl = 2").cell(0, 0).toString(), QStringLiteral("销售;送膜"));
    // a walk-in sale carries the typed telephone
    EXPECT_EQ(ts->query("select InvoiceNO, C_id from PJ_CK where SS_je = 39").cell(0, 0).toString(), "13900000000");
    EXPECT_EQ(run(), QStringList{"上传数据完成！"});
    expectAllThreeOnce();
    EXPECT_EQ(rec.count(), 0) << rec.texts().join("|").toStdString();
}

// Stopped (in the process) at each step of the second sale, then two more runs.
TEST_P(Upload, AStoppedRunNeverPostsTwice)
{
    const UploadStep steps[] = {UploadStep::BeforeCall, UploadStep::AfterAnswer, UploadStep::BeforeMark, UploadStep::AfterMark};
    for (UploadStep step : steps) {
        SCOPED_TRACE(int(step));
        if (step != steps[0]) restart();
        threeSales();
        uploadProbe = [step](UploadStep s, const QString& id) {
            if (s == step && id.endsWith("5002")) throw Stop{};
        };
        EXPECT_THROW(run(), Stop);
        EXPECT_FALSE(uploadRunning());
        uploadProbe = nullptr;
        expectEachSaleOnce(step == UploadStep::BeforeCall ? 1 : 2);
        run();
        expectAllThreeOnce();
        run();
        expectAllThreeOnce();
    }
}

TEST_P(Upload, ADroppedAnswerIsAnsweredWithTheFirstNumber)
{
    DropRelay relay(ts->port());
    ASSERT_TRUE(U_Public::Load_Server(QStringLiteral("127.0.0.1"), QString::number(relay.port())));
    QString msg;
    tp::OleVariant v0;
    ASSERT_EQ(U_Public::_Server->Yz_use(ts->account(), "admin", QString(), msg, v0), 0);
    ASSERT_EQ(U_Public::_Server->czydl(ts->account(), msg, "admin", U_Public::sGUID, 51), 0);
    threeSales();
    uploadProbe = [&](UploadStep s, const QString& id) {
        if (s == UploadStep::BeforeCall && id.endsWith("5002")) relay.armed = true;
    };
    const QStringList log = run();
    uploadProbe = nullptr;
    EXPECT_EQ(relay.dropped, 1);
    ASSERT_EQ(log.size(), 4);
    EXPECT_TRUE(log[1].startsWith("上传失败，出错信息：")) << log[1].toStdString();
    // the server committed it; the terminal does not know and keeps it
    expectEachSaleOnce(3);
    EXPECT_EQ(local("select POSXS_ZT from PJ_CK where id = 'LS2024030502-5002'"), 0);
    const QString key = workingDb().scalar("select Client_Key from PJ_CK where id = 'LS2024030502-5002'").toString();
    const QString first = ts->query(QStringLiteral("select djid from Sys_PostKey where Client_Key = '%1'").arg(key)).cell(0, 0).toString();
    ASSERT_FALSE(first.isEmpty());
    EXPECT_EQ(run(), (QStringList{"上传数据成功！单据号：LS2024030502-5002", "上传数据完成！"}));
    expectAllThreeOnce();
    EXPECT_EQ(ts->query("select id from PJ_CK where SS_je = 39").cell(0, 0).toString(), first);
    run();
    expectAllThreeOnce();
}

TEST_P(Upload, AFailedMarkIsMendedByTheNextRun)
{
    threeSales();
    // the local write fails as a full disk would
    workingDb().exec("create trigger full_disk before update of POSXS_ZT on PJ_CK when new.id = 'LS2024030502-5002' "
                     "begin select raise(abort, 'disk I/O error'); end");
    const QStringList log = run();
    ASSERT_EQ(log.size(), 4);
    EXPECT_TRUE(log[1].startsWith("单据[LS2024030502-5002]已上传（服务器单据号：LS")) << log[1].toStdString();
    EXPECT_TRUE(log[1].endsWith("本地上传状态更新失败：disk I/O error")) << log[1].toStdString();
    expectEachSaleOnce(3);
    EXPECT_EQ(local("select POSXS_ZT from PJ_CK where id = 'LS2024030502-5002'"), 0);
    workingDb().exec("drop trigger full_disk");
    run();
    expectAllThreeOnce();
    run();
    expectAllThreeOnce();
}

// The upload's process killed at each step of the second sale, then two more runs.
TEST_P(Upload, AKilledRunNeverPostsTwice)
{
    const char* steps[] = {"0", "1", "2", "3"};
    for (const char* step : steps) {
        SCOPED_TRACE(step);
        if (step != steps[0]) restart();
        threeSales();
        workingDb().close();
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TP_UPLOAD_CHILD", QString::fromLatin1(step));
        env.insert("TP_CHILD_DIR", folder.dir.path());
        env.insert("TP_CHILD_PORT", QString::number(ts->port()));
        env.insert("TP_CHILD_ACCOUNT", ts->account());
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        ASSERT_TRUE(child.waitForFinished(60000));
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAllStandardError().toStdString();
        postest::openLocal();
        expectEachSaleOnce(std::string_view(step) == "0" ? 1 : 2);
        run();
        expectAllThreeOnce();
        run();
        expectAllThreeOnce();
    }
}

TEST_P(Upload, RefusedAndBrokenSalesStayWhileTheOthersGoOn)
{
    // S9 is in no warehouse of the server; P404 vanished from the local goods
    localSale("LS2024030502-5001", "", {{"P001", "S9", 1999, 1, 1, "销售;"}}, 1999);
    localSale("LS2024030502-5002", "", {{"P002", "", 39, 1, 1, "销售;"}, {"P404", "", 10, 1, 1, "销售;"}}, 49);
    localSale("LS2024030502-5003", "", {{"P002", "", 39, 1, 1, "销售;"}}, 39);
    const QStringList log = run();
    ASSERT_EQ(log.size(), 4);
    EXPECT_TRUE(log[0].startsWith("服务器返回提示！")) << log[0].toStdString();
    EXPECT_TRUE(log[0].contains("S9")) << log[0].toStdString();
    EXPECT_EQ(log[1], QStringLiteral("上传失败，出错明细单据[LS2024030502-5002]，出错信息：商品[P404]在本地商品资料中不存在！"));
    EXPECT_EQ(log[2], QStringLiteral("上传数据成功！单据号：LS2024030502-5003"));
    EXPECT_EQ(local("select count(*) from PJ_CK where POSXS_ZT = 0"), 2);
    expectEachSaleOnce(1);
    EXPECT_EQ(server("select Part_SL from Stock where P_ID = 'P002' and W_Name = '总仓'"), 19);
}

TEST_P(Upload, TwoTerminalsWithTheSameLocalNumberGiveTwoSales)
{
    localSale("LS2024030502-5001", "", {{"P002", "", 39, 1, 1, "销售;"}}, 39);
    run();
    const QString second = folder.dir.filePath("second/POS_Date.dat");
    QString error;
    ASSERT_TRUE(workingDb().open(second, &error)) << error.toStdString();
    workingDb().exec("insert into PartBasic (P_ID, P_Name, P_Unit, Kc_SP) values ('P002', '手机壳', '个', 0)");
    localSale("LS2024030502-5001", "", {{"P002", "", 39, 2, 1, "销售;"}}, 78);
    EXPECT_EQ(run(), (QStringList{"上传数据成功！单据号：LS2024030502-5001", "上传数据完成！"}));
    EXPECT_EQ(server("select count(*) from PJ_CK where Dj_zt = 1"), 2);
    EXPECT_EQ(server("select Part_SL from Stock where P_ID = 'P002' and W_Name = '总仓'"), 17);
}

TEST_P(Upload, GoesOnlyToTheAccountSetTheLocalDataCameFrom)
{
    tp::MessageRecorder rec;
    threeSales();
    setLocalSource(workingDb(), "another");
    EXPECT_EQ(run(), QStringList{QStringLiteral("上传失败：本地数据来自账套[another]，当前账套为[%1]，不能上传到其他账套！").arg(ts->account())});
    EXPECT_EQ(server("select count(*) from PJ_CK"), 0);
    // off-line the run connects to that account set itself, and to no other
    folder.sysSetup().WriteString("Server", "S_Name", "127.0.0.1");
    folder.sysSetup().WriteString("Server", "S_Port", QString::number(ts->port()));
    Net_zt = Offline;
    U_Public::U_Name = "admin";
    const auto prompt = askServerPassword;
    askServerPassword = [](const QString&, QString& password) {
        password.clear();
        return true;
    };
    EXPECT_EQ(run(), (QStringList{"取账套记录失败：账套[another]不存在！"}));
    EXPECT_EQ(server("select count(*) from PJ_CK"), 0);
    setLocalSource(workingDb(), ts->account());
    U_Public::Client_Database.clear();
    const QStringList log = run();
    EXPECT_EQ(log.first(), QStringLiteral("连接服务器成功！"));
    EXPECT_EQ(log.last(), QStringLiteral("上传数据完成！"));
    EXPECT_EQ(U_Public::Client_Database, ts->account());
    EXPECT_FALSE(U_Public::Con1().connected());
    askServerPassword = prompt;
    expectAllThreeOnce();
    EXPECT_EQ(rec.count(), 0) << rec.texts().join("|").toStdString();
}

TEST_P(Upload, PacketsAsTheServerNeedsThem)
{
    localSale("LS2024030502-5001", "", {{"P002", "", 39.12346, 2, 0.8, "赠送;红色"}}, 62.6, 0, "k1");
    workingDb().exec("update PJ_CK set U_Name = '无此人', FK_Zfb = 1.23456");
    const tp::DataPacket heads = workingDb().select("select * from PJ_CK");
    tp::DataPacket header, lines;
    QString message;
    ASSERT_TRUE(InsertData(heads, 0, header, message)) << message.toStdString();
    EXPECT_EQ(header.value(0, "ghs_id").toString(), "13900000000");
    EXPECT_EQ(header.value(0, "u_id").toString(), "");
    EXPECT_EQ(header.value(0, "Client_Key").toString(), "k1");
    EXPECT_EQ(header.value(0, "zfb").value<tp::Currency>().toString(4), "1.2346");
    EXPECT_EQ(header.value(0, "rq").toString(), "2024-03-05 10:00:00");
    EXPECT_EQ(Get_Uid("张三"), "02");
    ASSERT_TRUE(InsertData_Mx("LS2024030502-5001", lines, message)) << message.toStdString();
    ASSERT_EQ(lines.rowCount(), 1);
    EXPECT_EQ(lines.value(0, "bz").toString(), QStringLiteral("赠送"));
    EXPECT_EQ(lines.value(0, "spbz").toString(), QStringLiteral("红色"));
    EXPECT_EQ(lines.value(0, "dj").value<tp::Currency>().toString(4), "39.1235");
    EXPECT_EQ(lines.value(0, "zhj").value<tp::Currency>().toString(4), "31.2988");
    EXPECT_EQ(lines.value(0, "zje").value<tp::Currency>().toString(4), "62.5976");
    EXPECT_EQ(lines.value(0, "Part_SL").toDouble(), 1);
    EXPECT_EQ(lines.value(0, "T_P_Unit").toString(), QStringLiteral("个"));
    // a sale without movement rows is not sent empty
    workingDb().exec("delete from StockChange");
    EXPECT_FALSE(InsertData_Mx("LS2024030502-5001", lines, message));
    EXPECT_EQ(message, QStringLiteral("上传失败，出错明细单据[LS2024030502-5001]，出错信息：本单没有销售明细！"));
}

TEST_P(Upload, ASaleWithoutAKeyGetsOneKeptForEveryAttempt)
{
    localSale("LS2024030502-5001", "", {{"P002", "", 39, 1, 1, "销售;"}}, 39, 0, QString());
    uploadProbe = [](UploadStep s, const QString&) {
        if (s == UploadStep::AfterAnswer) throw Stop{};
    };
    EXPECT_THROW(run(), Stop);
    uploadProbe = nullptr;
    const QString key = workingDb().scalar("select Client_Key from PJ_CK").toString();
    EXPECT_FALSE(key.isEmpty());
    run();
    EXPECT_EQ(workingDb().scalar("select Client_Key from PJ_CK").toString(), key);
    expectEachSaleOnce(1);
    EXPECT_EQ(local("select POSXS_ZT from PJ_CK"), 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, Upload, ::testing::ValuesIn(testkit::testEngines()));

// The child of AKilledRunNeverPostsTwice: uploads and kills itself at the step of the second sale.
int uploadChild() // run by the program's main (main.cpp)
{
    const UploadStep step = UploadStep(qEnvironmentVariable("TP_UPLOAD_CHILD").toInt());
    U_Public::setProgramFolder(qEnvironmentVariable("TP_CHILD_DIR"));
    if (U_Public::sGUID.isEmpty()) U_Public::GetGUID();
    if (!U_Public::Load_Server(QStringLiteral("127.0.0.1"), qEnvironmentVariable("TP_CHILD_PORT"))) return 2;
    U_Public::Client_Database = qEnvironmentVariable("TP_CHILD_ACCOUNT");
    QString msg;
    tp::OleVariant v0;
    if (U_Public::_Server->Yz_use(U_Public::Client_Database, "admin", QString(), msg, v0) != 0) return 2;
    if (U_Public::_Server->czydl(U_Public::Client_Database, msg, "admin", U_Public::sGUID, 51) != 0) return 2;
    Net_zt = Online;
    U_Public::U_Name = "admin";
    uploadProbe = [step](UploadStep s, const QString& id) {
        if (s == step && id.endsWith("5002")) ::kill(::getpid(), SIGKILL);
    };
    Data_Upload(nullptr, nullptr, nullptr);
    return 3; // never killed
}
