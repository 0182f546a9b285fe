// Printing: a 500-line sale laid out and written to PDF (under 2 s), its preview's first page
// (under 0.5 s), and 1,000 labels on the three-per-row sheet laid out and written to PDF (under 3 s).
#include "client_shell/printing/ReportPreview.h"
#include "client_shell/printing/ReportRenderer.h"
#include "client_shell/printing/ReportTemplate.h"
#include "server_access/U_Public_Net.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

using namespace tp::report;

namespace {

// Times three print jobs one after another, each against its own limit. Both templates are loaded
// first, and if either fails the run ends with a printed notice before anything is measured. Row
// data is built outside the timed spans, while layout runs inside them together with the PDF or
// preview work. A figure above its limit is only marked SLOW; the caller gets no result back.
void report(const char* what, qint64 ms, qint64 limit)
{
    std::printf("  %-52s %6lld ms (limit %lld ms) %s\n", what, static_cast<long long>(ms), static_cast<long long>(limit),
                ms <= limit ? "ok" : "SLOW");
}

} // namespace

void benchPrint()
{
    Template sale, labels;
    QString error;
    if (!loadFile(findPath("report", "xsd.tpr"), sale, &error) ||
        !loadFile(findPath("BarCode", "一行三枚(10.5*2.55).tpr"), labels, &error)) {
        std::printf("print benchmark skipped: %s\n", qPrintable(error));
        return;
    }
    QTemporaryDir dir;

    ReportData data;
    for (const QString& v : catalogueFor("report", "xsd.tpr").variables) data.variables.insert(v, v);
    RowTable lines;
    lines.names = {"P_ID", "P_Name", "ch", "ys", "pz", "p_gn", "T_P_Unit", "dj", "dzl", "sl", "zje", "bz"};
    // Values are given in the order of lines.names, twelve to a row; i = 7 yields SP00007, 手机7 and
    // 86 followed by 0000000000007.
    for (int i = 0; i < 500; ++i)
        lines.rows.append({QStringLiteral("SP%1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("手机%1").arg(i),
                           QStringLiteral("86%1").arg(i, 13, 10, QLatin1Char('0')), "黑", "8G+256G", "5G", "台", "1999", "1", "1",
                           "1999", ""});
    data.sources.insert("lines", lines);

    QElapsedTimer t;
    t.start();
    const Document doc = layout(sale, data);
    writePdf(doc, dir.filePath("sale.pdf"), nullptr);
    report(qPrintable(QStringLiteral("500-line sale to PDF (%1 pages)").arg(doc.pages.size())), t.elapsed(), 2000);

    t.restart();
    {
        // Laid out afresh instead of reusing doc, so layout counts here too; the block ends before
        // the clock is read, which adds the preview's destruction.
        TReportPreview preview(layout(sale, data));
        preview.show();
    }
    report("500-line sale, preview with its first page", t.elapsed(), 500);

    ReportData l;
    RowTable rows;
    rows.names = catalogueFor("BarCode", QString()).lineFields;
    // The remainder makes 40 distinct goods, each on 25 labels: i = 47 yields SP7 and
    // 6901234500007.
    for (int i = 0; i < 1000; ++i)
        rows.rows.append({QStringLiteral("SP%1").arg(i % 40), "样机", QStringLiteral("69012345%1").arg(i % 40, 5, 10, QLatin1Char('0')),
                          "1999.00", "1899.00", "台", "A1", "X10", "深圳", "手机", "8G"});
    l.sources.insert("labels", rows);
    t.restart();
    const Document sheet = layout(labels, l);
    writePdf(sheet, dir.filePath("labels.pdf"), nullptr);
    report(qPrintable(QStringLiteral("1,000 labels, three to a row, to PDF (%1 rows)").arg(sheet.pages.size())), t.elapsed(), 3000);
}
