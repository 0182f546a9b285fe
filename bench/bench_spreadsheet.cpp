// Reading a full import sheet, 65,535 rows of 20 columns, as .xlsx and .xls: each must stay under
// 3 s and 300 MiB. The .xls file is made with python3-xlwt when it is installed.
#include "client_shell/SpreadsheetReader.h"

#include <QDir>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>
#include <malloc.h>
#include <xlsxwriter.h>

namespace {

constexpr int kRows = 65535, kColumns = 20;

// Heap in use, in bytes (freed memory that the allocator keeps does not count).
double heapBytes() { return double(mallinfo2().uordblks) + double(mallinfo2().hblkhd); }

long peakKiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

void measure(const char* kind, const QString& file)
{
    const double before = heapBytes();
    QElapsedTimer t;
    t.start();
    const std::clock_t cpu0 = std::clock();
    tp::SpreadsheetReader r;
    QString error;
    const bool ok = r.open(file, &error);
    const qint64 ms = t.elapsed();
    const long long cpuMs = (long long)((std::clock() - cpu0) * 1000 / CLOCKS_PER_SEC);
    const double mib = (heapBytes() - before) / (1024.0 * 1024.0);
    // the peak while reading, in a process that did nothing else
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("spreadsheet-child"), file});
    child.waitForFinished(120000);
    const double peakMib = child.readAllStandardOutput().trimmed().toDouble() / 1024.0;
    const bool fast = ms < 3000;
    std::printf("spreadsheet %-5s %d rows x %d columns: %6lld ms (limit 3000, %lld ms of processor time)  %6.1f MiB held, peak %6.1f MiB (limit 300)  %s%s\n", kind,
                r.rowCount(), r.columnCount(), static_cast<long long>(ms), cpuMs, mib, peakMib,
                ok && fast && peakMib < 300 ? "ok" : "TOO SLOW OR TOO BIG", ok ? "" : qPrintable(QStringLiteral(" ") + error));
}

} // namespace

void benchSpreadsheetChild(const char* file)
{
    tp::SpreadsheetReader r;
    r.open(QString::fromLocal8Bit(file));
    std::printf("%ld\n", peakKiB());
}

void benchSpreadsheet()
{
    QTemporaryDir dir;
    const QString xlsx = dir.filePath(QStringLiteral("big.xlsx"));
    lxw_workbook_options opt = {};
    opt.constant_memory = LXW_FALSE; // shared strings, as a spreadsheet program saves them
    lxw_workbook* wb = workbook_new_opt(QFile::encodeName(xlsx).constData(), &opt);
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    for (int c = 0; c < kColumns; ++c)
        worksheet_write_string(ws, 0, lxw_col_t(c), QStringLiteral("列%1").arg(c + 1).toUtf8().constData(), nullptr);
    for (int r = 1; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            if (c % 2) worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(c), r * 1.5 + c, nullptr);
            else worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), QStringLiteral("SP%1-%2").arg(r).arg(c).toUtf8().constData(), nullptr);
        }
    workbook_close(wb);
    measure("xlsx", xlsx);

    const QString xls = dir.filePath(QStringLiteral("big.xls"));
    const QString script = QStringLiteral(
        "import sys, xlwt\n"
        "b = xlwt.Workbook(encoding='utf-8'); s = b.add_sheet('s')\n"
        "for c in range(%2): s.write(0, c, '列%d' % (c + 1))\n"
        "for r in range(1, %1):\n"
        "    for c in range(%2): s.write(r, c, r * 1.5 + c if c % 2 else 'SP%d-%d' % (r, c))\n"
        "b.save(sys.argv[1])\n").arg(kRows).arg(kColumns);
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, xls});
    if (!py.waitForFinished(300000) || py.exitCode() != 0) {
        std::printf("spreadsheet xls: skipped (python3-xlwt is needed to make the file)\n");
        return;
    }
    measure("xls", xls);
}
