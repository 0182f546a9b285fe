// Reading a full import sheet, 65,535 rows of 20 columns, as .xlsx and .xls: each must stay under
// 3 s (the goal for .xlsx is 2 s) and 300 MiB. The .xls file is made with python3-xlwt when it is
// installed. Each read is set against its floor in turns, so that both meet the same load: for .xlsx
// inflating the parts the reader reads without parsing them, for .xls fetching every cell from the
// library without making its text.
#include "client_shell/SpreadsheetReader.h"

#include <QDir>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <freexl.h>
#include <functional>
#include <malloc.h>
#include <vector>
#include <xlsxwriter.h>
#include <zip.h>

namespace {

constexpr int kRows = 65535, kColumns = 20;
constexpr int kTurns = 5;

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

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The floor of .xlsx: every part the reader reads, inflated and dropped.
void inflateParts(const QString& file)
{
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(file).constData(), ZIP_RDONLY, &err);
    if (!z) return;
    std::vector<char> buf(1 << 18);
    for (const char* part : {"xl/workbook.xml", "xl/_rels/workbook.xml.rels", "xl/sharedStrings.xml", "xl/styles.xml",
                             "xl/worksheets/sheet1.xml"}) {
        zip_file_t* f = zip_fopen(z, part, 0);
        if (!f) continue;
        while (zip_fread(f, buf.data(), buf.size()) > 0) {
        }
        zip_fclose(f);
    }
    zip_discard(z);
}

// The floor of .xls: every cell fetched from the library.
void fetchCells(const QString& file)
{
    const void* h = nullptr;
    if (freexl_open(QFile::encodeName(file).constData(), &h) != FREEXL_OK) return;
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_select_active_worksheet(h, 0) == FREEXL_OK && freexl_worksheet_dimensions(h, &rows, &columns) == FREEXL_OK) {
        long long sink = 0;
        for (unsigned int r = 0; r < rows; ++r)
            for (unsigned short c = 0; c < columns; ++c) {
                FreeXL_CellValue v;
                if (freexl_get_cell_value(h, r, c, &v) == FREEXL_OK) sink += v.type;
            }
        if (sink == 42) std::printf(" ");
    }
    freexl_close(h);
}

void measure(const char* kind, const QString& file, const std::function<void(const QString&)>& floor, const char* floorName, int limitMs)
{
    // the heap the sheet holds, from the first read
    const double before = heapBytes();
    int rows = 0, columns = 0;
    bool ok = false;
    QString error;
    double mib = 0;
    {
        tp::SpreadsheetReader r;
        ok = r.open(file, &error);
        rows = r.rowCount();
        columns = r.columnCount();
        mib = (heapBytes() - before) / (1024.0 * 1024.0);
    }
    // the read and its floor in turns
    std::vector<double> reads, cpus, floors, ratios;
    for (int i = 0; i < kTurns; ++i) {
        QElapsedTimer t;
        t.start();
        const std::clock_t cpu0 = std::clock();
        {
            tp::SpreadsheetReader r;
            r.open(file);
            reads.push_back(t.nsecsElapsed() / 1e6);
            cpus.push_back(double(std::clock() - cpu0) * 1000.0 / CLOCKS_PER_SEC);
        }
        t.start();
        floor(file);
        floors.push_back(t.nsecsElapsed() / 1e6);
        ratios.push_back(reads.back() / floors.back());
    }
    // the peak while reading, in a process that did nothing else
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("spreadsheet-child"), file});
    child.waitForFinished(120000);
    const double peakMib = child.readAllStandardOutput().trimmed().toDouble() / 1024.0;
    const double ms = median(reads);
    const bool fast = ms < limitMs;
    std::printf("spreadsheet %-5s %d rows x %d columns: %6.0f ms (%.0f-%.0f over %d turns; limit %d; %.0f ms of processor time)  "
                "%6.1f MiB held, peak %6.1f MiB (limit 300)  %s%s\n",
                kind, rows, columns, ms, *std::min_element(reads.begin(), reads.end()), *std::max_element(reads.begin(), reads.end()),
                kTurns, limitMs, median(cpus), mib, peakMib, ok && fast && peakMib < 300 ? "ok" : "TOO SLOW OR TOO BIG",
                ok ? "" : qPrintable(QStringLiteral(" ") + error));
    std::printf("  against %s: %.0f ms (%.0f-%.0f); the read is %.2fx its floor (turns %.2f-%.2f)\n", floorName, median(floors),
                *std::min_element(floors.begin(), floors.end()), *std::max_element(floors.begin(), floors.end()), median(ratios),
                *std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end()));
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
    measure("xlsx", xlsx, inflateParts, "inflating its parts unparsed", 2000);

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
    measure("xls", xls, fetchCells, "fetching its cells from the library", 3000);
}
