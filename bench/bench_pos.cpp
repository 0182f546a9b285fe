// The terminal with 50,000 goods and 100,000 in-stock serial units: a scan to a priced line
// off-line (local file) and on-line (server on loopback, SQLite and, with TP_TEST_PG, PostgreSQL),
// by serial number and by goods code; and an off-line 10-line posting.
#include "F_Form1.h"
#include "LocalDb.h"
#include "U_Pos.h"
#include "U_Pos_Login.h"
#include "U_Pos_Post.h"
#include "U_Pos_Sale.h"
#include "app_server/Server.h"
#include "app_server/db/Database.h"
#include "client_shell/U_Public_Session.h"
#include "protocol/IniFile.h"
#include "server_access/MsgService.h"
#include "server_access/U_Public_Net.h"
#include "support/TestServer.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>

namespace {

// Measures how fast the sale window turns a scan into a line, and how fast a finished sale is
// posted. benchPos points the program at a temporary folder, then runs offline against the local
// file and online against a loopback server for each engine. Both fill their database through the
// same buildFixture, set Net_zt before the window is built, and share setUpWindow and reportScans.
// Only the off-line run posts sales.
constexpr int kGoods = 50000;
constexpr int kUnits = 100000;
constexpr int kPhones = 1000; // goods G1..G1000 are the serial goods, the rest sold by quantity

// Opens a statement with a table n holding i = 1 to n; the caller appends the insert that selects
// from it.
QString numbers(int n) { return QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) ").arg(n); }

// The same rows on either side: statements run by exec.
void buildFixture(const std::function<void(const QString&)>& exec)
{
    // All stock goes to this one warehouse, the one setUpWindow selects and scanLines searches.
    exec(QStringLiteral("insert into WareBasic (W_Name) values ('总仓')"));
    exec(numbers(kGoods) + QStringLiteral("insert into PartBasic (P_ID, P_Name, P_Unit, P_RetailPrice, P_Member_Price, Kc_SP, P_Tm) "
                                          "select 'G' || i, '商品' || i, '个', 100, 90, 0, '69' || (1000000 + i) from n"));
    // The 100 for a serial goods matches its units below: 100,000 units over 1,000 goods. The
    // other goods get 100,000, far more than the scans can use up.
    exec(numbers(kGoods) + QStringLiteral("insert into Stock (P_ID, W_Name, Part_SL, Part_CB) "
                                          "select 'G' || i, '总仓', case when i <= %1 then 100 else 100000 end, 40 from n")
                               .arg(kPhones));
    // Unit i is SN followed by 10000000 + i and belongs to goods 1 + i % 1000, so SN10000001 is a
    // unit of G2.
    exec(numbers(kUnits) + QStringLiteral("insert into StockChange (id, zt, P_ID, dj, sl, T_SL, ch, ys, pz, W_Name) "
                                          "select 'RK' || (i / 50), 1, 'G' || (1 + i % %1), 40, 1, 1, 'SN' || (10000000 + i), '黑', '8G', '总仓' from n")
                               .arg(kPhones));
}

// Averages per scan, in milliseconds.
struct Figures {
    double serialMs = 0, codeMs = 0;
};

// Scans n serial numbers and n goods codes into the window, a fresh sale every 10 lines.
Figures scanLines(pos::TForm1& form, int n, int firstUnit)
{
    Figures f;
    QElapsedTimer t;
    qint64 serialNs = 0, codeNs = 0;
    for (int i = 0; i < n; ++i) {
        // Emptied before the clock starts, so clearing the sale costs the figures nothing. Each
        // round scans twice, which normally makes five rounds to a sale.
        if (form.CDS_Ls.RecordCount() >= 10) form.CDS_Ls.EmptyDataSet();
        const QString serial = QStringLiteral("SN%1").arg(10000000 + firstUnit + i);
        t.start();
        form.scan(serial);
        serialNs += t.nsecsElapsed();
        // Starts after the serial goods and steps by 37: G1001, G1038, G1075. The remainder keeps
        // the number at or below G50000.
        const QString code = QStringLiteral("G%1").arg(kPhones + 1 + (i * 37) % (kGoods - kPhones));
        t.start();
        form.scan(code);
        codeNs += t.nsecsElapsed();
    }
    // n must be above zero here, as it divides both sums.
    f.serialMs = serialNs / 1e6 / n;
    f.codeMs = codeNs / 1e6 / n;
    // where a goods code's time goes: the serial lookup that misses, then the goods lookup
    qint64 missNs = 0, goodsNs = 0;
    // Calls the two lookups directly, without the window. The step of 41 gives other goods than
    // the scans above, except for the first, G1001.
    for (int i = 0; i < 20; ++i) {
        const QString code = QStringLiteral("G%1").arg(kPhones + 1 + (i * 41) % (kGoods - kPhones));
        pos::SerialUnit unit;
        tp::DataPacket goods;
        t.start();
        pos::findSerialUnit(QStringLiteral("总仓"), code, unit);
        missNs += t.nsecsElapsed();
        t.start();
        pos::findGoods(QStringLiteral("总仓"), code, false, goods);
        goodsNs += t.nsecsElapsed();
    }
    std::printf("  a goods code: serial lookup %.2f ms, goods lookup %.2f ms\n", missNs / 1e6 / 20, goodsNs / 1e6 / 20);
    return f;
}

void setUpWindow(pos::TForm1& form)
{
    form.AdvComboBox_ck->addItem(QStringLiteral("总仓"));
    form.AdvComboBox_ck->setCurrentIndex(0);
    // Needs Net_zt to be set already, which both callers do before they build the window.
    pos::Load_Sys(&form); // the settings and the member query, as the log-in loads them
    form.show();
}

void reportScans(pos::TForm1& form, int n, int targetMs)
{
    const Figures f = scanLines(form, n, 1);
    std::printf("  scan to a priced line: %.2f ms by serial number, %.2f ms by goods code (target < %d ms)\n", f.serialMs, f.codeMs, targetMs);
    // Scans that added nothing would look very fast, so an empty sale at the end marks the figures
    // as void.
    if (form.CDS_Ls.RecordCount() == 0) std::printf("  (no line was added: the figures are not valid)\n");
}

void offline(const QString& folder)
{
    QString error;
    if (!pos::Conn_ClientADO(error)) {
        std::printf("  local file: %s\n", qPrintable(error));
        return;
    }
    const pos::LocalDb& db = pos::workingDb();
    QElapsedTimer t;
    t.start();
    db.begin();
    buildFixture([&db](const QString& sql) { db.exec(sql); });
    // Written in the fixture's transaction, before setUpWindow loads the settings.
    db.exec(QStringLiteral("insert into Sys_Setup (POSws, POSws_zt, xjyh) values (2, 0, '')"));
    db.commit();
    std::printf("off-line (local file)\n  fixture: %d goods, %d units in %.1f s\n", kGoods, kUnits, t.elapsed() / 1000.0);
    pos::Net_zt = pos::Offline;
    U_Public::Fkc = false;
    pos::TForm1 form;
    setUpWindow(form);
    reportScans(form, 200, 30);

    // 10-line postings: five serial units and five quantity lines each
    const int postings = 50;
    qint64 ns = 0;
    // The scans before used units 1 to 200. Fifty postings of five take units 5001 to 5250, so no
    // serial number is posted twice.
    int unit = 5001, failed = 0;
    for (int k = 0; k < postings; ++k) {
        form.CDS_Ls.EmptyDataSet();
        for (int l = 0; l < 5; ++l) {
            form.scan(QStringLiteral("SN%1").arg(10000000 + unit++));
            // Runs from G1001 to G1250, a different goods for each quantity line.
            form.scan(QStringLiteral("G%1").arg(kPhones + 1 + k * 5 + l));
        }
        pos::TJZ r;
        // The total is worked out before the clock starts, so only SaveXS_Client is timed.
        r.ysje = r.ssje = r.xj = r.zl = form.saleTotal();
        t.start();
        // A failed posting still counts in the average, which is why the printed line mentions
        // failures.
        if (!pos::SaveXS_Client(form, r)) ++failed;
        ns += t.nsecsElapsed();
    }
    std::printf("  10-line posting: %.2f ms (target < 50 ms)%s\n", ns / 1e6 / postings, failed ? " (some postings failed)" : "");
    Q_UNUSED(folder);
    pos::workingDb().close();
}

void online(const std::string& engine, const QString& folder)
{
    // Declared before the server, so the folder is removed only after the server has been
    // destroyed.
    QTemporaryDir dir;
    // The process id in the prefix keeps the databases of runs going on at the same time apart.
    const srv::ServerSettings st = testkit::serverSettings(engine, dir.path(), QStringLiteral("benchpos%1_").arg(QCoreApplication::applicationPid()));
    srv::AppServer server(st);
    server.start();
    const QString account = server.context().accounts->list().value(0).sName;
    QElapsedTimer t;
    t.start();
    {
        auto db = server.context().engine->open(account);
        db->begin();
        buildFixture([&db](const QString& sql) { db->exec(sql); });
        db->commit();
        // Run after the commit, so that PostgreSQL plans with figures for the filled tables rather
        // than for empty ones.
        if (engine == "postgresql") db->exec(QStringLiteral("analyze"));
    }
    std::printf("on-line, %s on loopback\n  fixture in %.1f s\n", engine.c_str(), t.elapsed() / 1000.0);
    tp::IniFile(folder + QStringLiteral("/SysSetup.ini")).WriteString(QStringLiteral("user"), QStringLiteral("server_password"), st.password);
    if (!U_Public::Load_Server(QStringLiteral("127.0.0.1"), QString::number(server.port()))) {
        std::printf("  no connection\n");
        return;
    }
    U_Public::Client_Database = account;
    QString msg;
    tp::OleVariant v0;
    // Logs in by direct server calls in place of the log-in window, for the account chosen above.
    U_Public::_Server->Yz_use(account, QStringLiteral("admin"), QString(), msg, v0);
    U_Public::_Server->czydl(account, msg, QStringLiteral("admin"), U_Public::sGUID, 51);
    U_Public::U_Name = QStringLiteral("admin");
    pos::Net_zt = pos::Online;
    pos::TForm1 form;
    setUpWindow(form);
    reportScans(form, 100, 60);
}

} // namespace

void benchPos()
{
    QTemporaryDir folder;
    // Set before anything else runs, so that settings are written to the temporary folder and not
    // to a real installation.
    U_Public::setProgramFolder(folder.path());
    qputenv("TP_SETTINGS_DIR", folder.path().toUtf8());
    tp::IniFile(folder.path() + QStringLiteral("/SysSetup.ini")).WriteInteger(QStringLiteral("user"), QStringLiteral("SoftVer"), 2);
    // a message box would stop the run: record them and say how many there were
    tp::MessageRecorder rec;
    offline(folder.path());
    online("sqlite", folder.path());
    if (!qgetenv("TP_TEST_PG").isEmpty()) online("postgresql", folder.path());
    if (rec.count()) std::printf("  messages: %s\n", qPrintable(rec.texts().mid(0, 3).join(QStringLiteral(" | "))));
    // The temporary folder disappears when this function returns, so the program must not go on
    // pointing at it.
    U_Public::setProgramFolder(QString());
}
