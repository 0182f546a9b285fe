// The query window's fold: 100,000 grouped rows (50,000 goods, a receipt row and a return row
// each) into a summary ordered by net amount, under 0.5 s.
#include "client_shell/queries/QueryForm.h"
#include "server_access/ClientDataSet.h"

#include <QElapsedTimer>

#include <cstdio>

// Builds the grouped rows in memory, declares the summary's fields by hand and times a single call
// of Fold. The clock starts after the packet is loaded, so building the input is not counted.
void benchFold()
{
    constexpr int kRows = 100000;
    tp::DataPacket p;
    p.fields = {{"P_ID", tp::FieldType::String, 50}, {"P_Name", tp::FieldType::String, 100}, {"zt", tp::FieldType::Integer, 0},
                {"sl", tp::FieldType::Float, 0},     {"je", tp::FieldType::Float, 0}};
    p.reserveRows(kRows);
    for (int i = 0; i < kRows; ++i) {
        // 7919 shares no factor with 50,000, so the first 50,000 rows meet each k once in
        // scattered order and the second half repeats them: rows 1 and 50,001 both give 7919.
        const int k = int((qint64(i) * 7919) % (kRows / 2));
        p.appendRow({QStringLiteral("SP%1").arg(k, 6, 10, QLatin1Char('0')), QStringLiteral("商品%1").arg(k), qint64(i % 2 ? 3 : 2),
                     double(1 + k % 9), double((1 + k % 9) * 100)});
    }
    tp::ClientDataSet rows, summary;
    rows.LoadFromPacket(p);
    for (const char* f : {"spid", "spmc"}) summary.addFieldDef(QString::fromLatin1(f), tp::FieldType::String, 100);
    // Money columns are told by the j of je: third letter in jhje and thje, second in zje. The sl
    // columns match neither test and become Float.
    for (const char* f : {"jhsl", "jhje", "thsl", "thje", "zsl", "zje"})
        summary.addFieldDef(QString::fromLatin1(f), f[2] == 'j' || f[1] == 'j' ? tp::FieldType::Currency : tp::FieldType::Float);
    TQueryForm::FoldRule rule = TQueryForm::inReturnRule("P_ID", "spid", 2, 3, {"jhsl", "jhje"}, {"thsl", "thje"});
    rule.copy = {{"spmc", "P_Name"}};
    QElapsedTimer t;
    t.start();
    TQueryForm::Fold(rows, summary, rule);
    const qint64 ms = t.elapsed();
    std::printf("fold %d grouped rows into %d        %6lld ms  (limit 500 ms)  %s\n", kRows, summary.RecordCount(),
                static_cast<long long>(ms), ms < 500 ? "ok" : "TOO SLOW");
}
