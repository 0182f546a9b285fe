// The foundation's figures: EchoString round trip, GetSearchData against the engine itself, and
// the client's memory for a decoded packet against its raw bytes.
#include "support/TestServer.h"
#include "app_server/db/Database.h"
#include "app_server/db/QueryRunner.h"
#include "protocol/HeapTuning.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const int kRows = 100000;
const char* kQuery = "select Auto_ID, id, zt, P_ID, dj, sl, ch, W_Name, Date_Time, dzl from StockChange";

// Inserts the rows in one transaction through a single prepared statement, so values must be bound
// in the order of the column list. The remainders make values repeat, 5,000 ids and 3,000 goods,
// while ch differs in each row.
void fill(testkit::TestServer& ts)
{
    auto db = ts.server().context().accounts->open(ts.account());
    srv::Transaction tx(*db);
    QSqlQuery q(db->qdb());
    q.prepare("insert into StockChange (id, zt, P_ID, dj, sl, ch, W_Name, Date_Time, dzl) values (?,?,?,?,?,?,?,?,?)");
    for (int i = 0; i < kRows; ++i) {
        q.addBindValue(QStringLiteral("CK20261215%1").arg(i % 5000, 4, 10, QChar('0')));
        q.addBindValue(i % 17);
        q.addBindValue(QStringLiteral("P%1").arg(i % 3000, 5, 10, QChar('0')));
        q.addBindValue(1999.5 + i % 100);
        q.addBindValue(1.0 + i % 3);
        q.addBindValue(QStringLiteral("86%1").arg(i, 13, 10, QChar('0')));
        q.addBindValue(QStringLiteral("主仓库"));
        q.addBindValue(QStringLiteral("2026-12-15 10:%1:00").arg(i % 60, 2, 10, QChar('0')));
        q.addBindValue(0.95);
        q.exec();
    }
    tx.commit();
}

// Takes a copy, so sorting leaves the caller's list in turn order, which pairing the ratios needs.
// The list must not be empty; with an even count the upper of the two middle values is returned.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Finds a line of Linux's process status by its prefix, colon included: a line "VmRSS: 2048 kB"
// gives 2048. A key that is not there gives 0.
long vmKb(const char* key)
{
    QFile f("/proc/self/status");
    f.open(QIODevice::ReadOnly);
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key)) return line.mid(int(strlen(key))).trimmed().split(' ').value(0).toLong();
    return 0;
}

// Times the remote call alone; the row count is read after the clock. An answer that holds no
// packet gives -1 rows, and its time is returned all the same.
double searchOnce(testkit::TestServer& ts, int* rows)
{
    QString msg;
    tp::OleVariant v;
    QElapsedTimer t;
    t.start();
    ts.proxy().GetSearchData(ts.account(), msg, kQuery, v);
    const double ms = t.nsecsElapsed() / 1e6;
    *rows = v.isPacket() ? v.packet().rowCount() : -1;
    return ms;
}

// Steps over every item of a CBOR item sequence: each head read, strings passed by their length.
// The least any decoder of the packet does; answers the number of items.
long long walkItems(const QByteArray& raw)
{
    const auto* p = reinterpret_cast<const uchar*>(raw.constData());
    const auto* end = p + raw.size();
    long long items = 0;
    while (p < end) {
        const uchar b = *p++;
        // The top three bits of a head are the type; the low five are the value itself or, from 24
        // to 27, tell the size of the big-endian argument that follows. For the hex bytes 19 01 F4
        // info is 25, so two bytes are read and arg is 500.
        const int major = b >> 5, info = b & 31;
        quint64 arg = info;
        if (info >= 24 && info <= 27) {
            const int n = 1 << (info - 24);
            if (end - p < n) break;
            arg = 0;
            for (int i = 0; i < n; ++i) arg = (arg << 8) | p[i];
            p += n;
        }
        // Byte and text strings of known length are jumped over. Arrays, maps and tags count as
        // one item and their members come up as later items, so no nesting has to be tracked.
        if ((major == 2 || major == 3) && info != 31) {
            // Compared unsigned before p moves, so a length beyond the buffer ends the walk with
            // the items counted so far instead of carrying the pointer past the end.
            if (quint64(end - p) < arg) break;
            p += arg;
        }
        ++items;
    }
    return items;
}

} // namespace

void benchEcho()
{
    testkit::TestServer ts;
    auto& p = ts.proxy();
    // These 200 calls are not recorded, which keeps first-call costs out of the median.
    for (int i = 0; i < 200; ++i) p.EchoString(QString());
    std::vector<double> times;
    for (int i = 0; i < 3000; ++i) {
        QElapsedTimer t;
        t.start();
        p.EchoString(QString());
        times.push_back(t.nsecsElapsed() / 1e6);
    }
    std::printf("EchoString round trip on loopback: median %.3f ms (target < 0.2 ms)\n", median(times));
}

void benchSearch()
{
    for (const std::string& engine : testkit::testEngines()) {
        testkit::TestServer ts(engine);
        fill(ts);
        int rows = 0;
        searchOnce(ts, &rows); // warm
        const bool lite = engine == "sqlite";
        sqlite3* h = nullptr;
        if (lite)
            sqlite3_open_v2(QString(ts.dataDir() + "/" + ts.account() + ".sqlite").toUtf8().constData(), &h, SQLITE_OPEN_READONLY, nullptr);
        // One run of the same query without the server: on SQLite stepping through the account's
        // own file, on PostgreSQL a psql process, whose start and connection are part of the time.
        auto directOnce = [&] {
            QElapsedTimer t;
            t.start();
            if (lite) {
                sqlite3_stmt* st = nullptr;
                sqlite3_prepare_v2(h, kQuery, -1, &st, nullptr);
                // Summing what is read gives the column calls a use, and the test on sink after
                // the loop gives the sum one. The inner loop's bound of 10 is the number of
                // columns in kQuery and has to change with it.
                long long sink = 0;
                while (sqlite3_step(st) == SQLITE_ROW)
                    for (int c = 0; c < 10; ++c) {
                        switch (sqlite3_column_type(st, c)) {
                        case SQLITE_INTEGER: sink += sqlite3_column_int64(st, c); break;
                        case SQLITE_FLOAT: sink += (long long)sqlite3_column_double(st, c); break;
                        case SQLITE_TEXT: sink += sqlite3_column_bytes(st, c); sqlite3_column_text(st, c); break;
                        default: break;
                        }
                    }
                sqlite3_finalize(st);
                if (sink == 42) std::printf(" ");
            } else {
                const auto& s = ts.settings();
                QProcess psql;
                QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
                env.insert("PGPASSWORD", s.pgPassword);
                psql.setProcessEnvironment(env);
                psql.setStandardOutputFile("/dev/null");
                // unaligned (-At), without ~/.psqlrc: the engine's own text, not psql's column layout
                psql.start("psql", {"-X", "-At", "-h", s.pgHost, "-p", QString::number(s.pgPort), "-U", s.pgUser, "-d",
                                    s.pgPrefix + ts.account().toLower(), "-c", kQuery});
                psql.waitForFinished(-1);
            }
            return t.nsecsElapsed() / 1e6;
        };
        // the two in turns, so that both meet the same load on a shared machine
        std::vector<double> viaServer, d;
        for (int i = 0; i < 7; ++i) {
            viaServer.push_back(searchOnce(ts, &rows));
            d.push_back(directOnce());
        }
        if (h) sqlite3_close(h);
        // the ratio of each turn, whose two runs met the same load; their median
        std::vector<double> ratios;
        // A ratio taken within a turn cancels load that slowed both runs: 30 over 20 ms and 60
        // over 40 ms both give 1.5.
        for (size_t i = 0; i < d.size(); ++i) ratios.push_back(viaServer[i] / d[i]);
        if (lite)
            std::printf("sqlite: GetSearchData %d rows x 10 columns: %.1f ms; stepping the rows on the engine: %.1f ms; ratio %.2f (target <= 1.5)\n",
                        rows, median(viaServer), median(d), median(ratios));
        else
            std::printf("postgresql: GetSearchData %d rows x 10 columns: %.1f ms; psql -At to /dev/null: %.1f ms; ratio %.2f (target <= 1.2)\n",
                        rows, median(viaServer), median(d), median(ratios));
        std::printf("  (7 turns of both; medians of the times and of the turns' ratios; best %.1f / %.1f ms)\n",
                    *std::min_element(viaServer.begin(), viaServer.end()), *std::min_element(d.begin(), d.end()));
    }
}

void benchSearchParts()
{
    testkit::TestServer ts;
    fill(ts);
    auto db = ts.server().context().accounts->open(ts.account());
    std::vector<double> sels;
    QByteArray raw;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        raw = srv::QueryRunner::selectPacket(*db, kQuery);
        sels.push_back(t.nsecsElapsed() / 1e6);
    }
    // decoding against its floor in turns, so that both meet the same load: the floor steps over
    // the packet's items, reading every head, keeping nothing and checking nothing
    constexpr int kTurns = 21;
    std::vector<double> decs, floors, ratios;
    for (int i = 0; i < kTurns; ++i) {
        QElapsedTimer t;
        t.start();
        {
            tp::DataPacket q;
            QString err;
            tp::decodePacket(raw, &q, &err);
            // Read while q still lives, so freeing the decoded packet is not counted; the clock is
            // restarted for the floor once the block has released it.
            decs.push_back(t.nsecsElapsed() / 1e6);
        }
        t.start();
        const long long items = walkItems(raw);
        floors.push_back(t.nsecsElapsed() / 1e6);
        if (items == 42) std::printf(" ");
        ratios.push_back(decs.back() / floors.back());
    }
    const double dec = median(decs);
    const auto [decMin, decMax] = std::minmax_element(decs.begin(), decs.end());
    const auto [ratioMin, ratioMax] = std::minmax_element(ratios.begin(), ratios.end());
    // Bytes / 1e3 / ms comes to megabytes a second: 10,000,000 bytes in 25 ms give 400 MB/s.
    std::printf("parts: server select written straight as the packet %.1f ms, decode %.1f ms (%.1f-%.1f over %d turns; %lld bytes); "
                "decoding at %.0f MB/s (goal >= 300)\n",
                median(sels), dec, *decMin, *decMax, kTurns, (long long)raw.size(), raw.size() / 1e3 / dec);
    std::printf("  against stepping over its items unchecked: %.2f ms; decoding is %.2fx its floor (turns %.2f-%.2f)\n",
                median(floors), median(ratios), *ratioMin, *ratioMax);
}

// Run in a fresh process so that nothing freed earlier hides the decoder's memory.
void benchMemoryChild(const char* file)
{
    QFile f(QString::fromLocal8Bit(file));
    f.open(QIODevice::ReadOnly);
    const QByteArray raw = f.readAll();
    // Taken once raw is loaded, so the packet's own bytes are not charged to the decoder. The peak
    // read afterwards is a high-water mark and so also covers buffers freed while decoding.
    const long before = vmKb("VmRSS:");
    tp::DataPacket p;
    QString err;
    tp::decodePacket(raw, &p, &err);
    const long peak = vmKb("VmHWM:");
    // The status figures are in KiB: a rise of 20,480 over a raw packet of 10,485,760 bytes prints
    // 20.0 MiB and a ratio of 2.00.
    std::printf("client decoding a %d-row packet: %.1f MiB for the raw %.1f MiB, ratio %.2f (target <= 3)\n", p.rowCount(),
                (peak - before) / 1024.0, raw.size() / 1048576.0, (peak - before) * 1024.0 / raw.size());
    // what the heap settings keep once the packet is gone: free memory held for the next answer
    p = tp::DataPacket();
    // Has to come after p is emptied: fordblks counts the bytes that are free but still held by
    // glibc's allocator.
    const struct mallinfo2 mi = mallinfo2();
    std::printf("after freeing it: %.1f MiB still resident above the start, %.1f MiB of it free in the heap (kept at most %.0f MiB per arena)\n",
                (vmKb("VmRSS:") - before) / 1024.0, mi.fordblks / 1048576.0, tp::heap::kTrimThreshold / 1048576.0);
}

// Fetches the packet through the server, encodes it again into a file and hands that file to this
// same program, started anew with the argument memory-child.
void benchMemory()
{
    testkit::TestServer ts;
    fill(ts);
    QString msg;
    tp::OleVariant v;
    ts.proxy().GetSearchData(ts.account(), msg, kQuery, v);
    const QString file = ts.dataDir() + "/packet.cbor";
    QFile f(file);
    f.open(QIODevice::WriteOnly);
    f.write(tp::encodePacket(v.packet()));
    f.close();
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {"memory-child", file});
    // Waits without a time limit. ts has to outlive the child, whose file lies in its data
    // directory, and destroying a running QProcess would kill it.
    child.waitForFinished(-1);
}
