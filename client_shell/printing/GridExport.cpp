/*
 * Takes what a DBGridEh shows, its visible columns, titles and cell texts, to an xlsx workbook or
 * to printed pages. Both ways start from shownColumns(), whose list order is the column order of
 * the output. SaveExcel() and PrintGrid() are the interactive entries: they pass over an empty
 * grid, ask for a file or open a preview, and hand the work to ExportGridToXlsx() and
 * PrintGridTo(). Two replaceable hooks stand in for the file dialog and the preview when set.
 * Failures in the two workers are thrown as tp::Exception.
 */
#include "GridExport.h"

#include "client_shell/widgets/DBGridEh.h"
#include "PdfText.h"
#include "server_access/MsgService.h"
#include "server_access/ServerCall.h"
#include "protocol/Exception.h"

#include <QFile>
#include <QFileDialog>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <xlsxwriter.h>

namespace U_Public {

namespace {

// Built on first use and returned by reference, so setSaveFileChooser() can replace the stored
// function in place. An empty one means the ordinary file dialog.
SaveFileChooser& chooserHook()
{
    static SaveFileChooser c;
    return c;
}

PrintPreview& previewHook()
{
    static PrintPreview p;
    return p;
}

// A null grid, a grid without a dataset, a closed dataset and one with no rows all count as empty.
bool gridIsEmpty(const DBGridEh* grid)
{
    const tp::ClientDataSet* ds = grid ? grid->dataSet() : nullptr;
    return !ds || !ds->Active() || ds->IsEmpty();
}

bool isNumericType(tp::FieldType t)
{
    return t == tp::FieldType::Integer || t == tp::FieldType::LargeInt || t == tp::FieldType::Float ||
           t == tp::FieldType::Currency;
}

struct ColumnInfo {
    QString field;
    QString title;
    int width = 0;
    // Stays -1 when the dataset has no such field; the type then stays String and the export
    // leaves the column's cells blank under its title.
    int fieldIndex = -1; // in the dataset
    tp::FieldType type = tp::FieldType::String;
    ColumnKind kind = ColumnKind::Plain;
};

QList<ColumnInfo> shownColumns(const DBGridEh* grid)
{
    QList<ColumnInfo> out;
    const tp::ClientDataSet* ds = grid->dataSet();
    for (const QString& f : grid->visibleColumnFields()) {
        ColumnInfo c;
        c.field = f;
        c.title = grid->columnTitle(f);
        c.width = grid->fieldColumnWidth(f);
        c.fieldIndex = ds ? ds->FieldIndex(f) : -1;
        if (c.fieldIndex >= 0) c.type = ds->fields()[c.fieldIndex].type;
        c.kind = grid->columnKind(f);
        out.append(c);
    }
    return out;
}

// The returned array lives until the end of the full expression, so its constData() may be passed
// straight into a library call but must not be kept in a variable.
QByteArray utf8(const QString& s) { return s.toUtf8(); }

} // namespace

// ---------------------------------------------------------------- export

QString XlsxFileName(const QString& chosen)
{
    // "a.XLSX" stays as it is, while "a.xls" becomes "a.xls.xlsx".
    if (chosen.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive)) return chosen;
    return chosen + QStringLiteral(".xlsx");
}

void ExportGridToXlsx(const DBGridEh* grid, const QString& fileName)
{
    if (!grid) return;
    const QList<ColumnInfo> cols = shownColumns(grid);
    const tp::ClientDataSet* ds = grid->dataSet();
    const tp::DataSetModel* model = grid->dataModel();

    const QByteArray path = QFile::encodeName(fileName);
    // rows are written in order, so the worksheet need not stay in memory
    lxw_workbook_options options = {LXW_TRUE, nullptr, LXW_FALSE};
    lxw_workbook* wb = workbook_new_opt(path.constData(), &options);
    if (!wb) throw tp::Exception(QStringLiteral("无法创建文件 %1").arg(fileName));
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    lxw_format* titleFmt = workbook_add_format(wb);
    format_set_bold(titleFmt);
    format_set_align(titleFmt, LXW_ALIGN_CENTER);
    format_set_align(titleFmt, LXW_ALIGN_VERTICAL_CENTER);
    lxw_format* moneyFmt = workbook_add_format(wb);
    format_set_num_format(moneyFmt, "0.00");

    // Grid widths are pixels and the sheet's are characters, taken at 7 pixels each: 70 pixels
    // give 10, and anything under 28 pixels is raised to 4.
    for (int c = 0; c < cols.size(); ++c)
        worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), std::max(4.0, cols[c].width / 7.0), nullptr);

    // titles: one row, or two where titles have two levels (equal upper titles side by side merged)
    const bool twoLevel = grid->twoLevelTitles();
    lxw_row_t row = 0;
    if (twoLevel) {
        // rows go out one after the other: the whole first row, then the second; a title of one
        // level spans both rows (its merge only pads the second row)
        int c = 0;
        while (c < cols.size()) {
            const QString& t = cols[c].title;
            if (!t.contains(QLatin1Char('|'))) {
                worksheet_write_string(ws, 0, lxw_col_t(c), utf8(t).constData(), titleFmt);
                ++c;
                continue;
            }
            const QString top = t.section(QLatin1Char('|'), 0, 0);
            // Extends the run over neighbours with the same upper title: "A|x", "A|y", "B|z" give
            // A merged over two columns and B in a plain cell, since the library refuses to merge
            // a single cell.
            int end = c;
            while (end + 1 < cols.size() && cols[end + 1].title.contains(QLatin1Char('|')) &&
                   cols[end + 1].title.section(QLatin1Char('|'), 0, 0) == top)
                ++end;
            if (end > c) worksheet_merge_range(ws, 0, lxw_col_t(c), 0, lxw_col_t(end), utf8(top).constData(), titleFmt);
            else worksheet_write_string(ws, 0, lxw_col_t(c), utf8(top).constData(), titleFmt);
            c = end + 1;
        }
        for (int k = 0; k < cols.size(); ++k) {
            const QString& t = cols[k].title;
            if (t.contains(QLatin1Char('|')))
                worksheet_write_string(ws, 1, lxw_col_t(k), utf8(t.section(QLatin1Char('|'), 1)).constData(), titleFmt);
            else
                worksheet_merge_range(ws, 0, lxw_col_t(k), 1, lxw_col_t(k), utf8(t).constData(), titleFmt);
        }
        row = 2;
    } else {
        for (int c = 0; c < cols.size(); ++c) worksheet_write_string(ws, 0, lxw_col_t(c), utf8(cols[c].title).constData(), titleFmt);
        row = 1;
    }

    const int rows = model ? model->rowCount() : 0;
    // r numbers the model's rows, the dataset's raw values and the grid's texts alike; row runs
    // ahead of it by the one or two title rows.
    for (int r = 0; r < rows; ++r, ++row) {
        for (int c = 0; c < cols.size(); ++c) {
            const ColumnInfo& ci = cols[c];
            if (ci.fieldIndex < 0) continue;
            const QVariant& raw = ds->cellAt(r, ci.fieldIndex);
            // A null value leaves the cell blank instead of writing 0 or FALSE.
            if (!raw.isValid()) continue;
            const QString shown = grid->cellText(r, ci.field);
            // Tested before the other kinds so that a money column kept as text also becomes a
            // number: "12.5" is written as 12.5, and text that does not parse is written as the
            // grid shows it. An empty text in such a column writes nothing.
            if (ci.kind == ColumnKind::Money && (isNumericType(ci.type) || !shown.isEmpty())) {
                // the grid shows two decimals; the sheet gets the amount as kept
                bool ok = true;
                const double amount = ci.type == tp::FieldType::Currency ? raw.value<tp::Currency>().toDouble() : raw.toDouble(&ok);
                if (ok) worksheet_write_number(ws, row, lxw_col_t(c), amount, moneyFmt);
                else worksheet_write_string(ws, row, lxw_col_t(c), utf8(shown).constData(), nullptr);
            } else if (ci.kind == ColumnKind::Check) {
                // The shown text decides, not the raw value: any text is TRUE, none is FALSE.
                worksheet_write_boolean(ws, row, lxw_col_t(c), shown.isEmpty() ? 0 : 1, nullptr);
            } else if (isNumericType(ci.type) && shown == tp::DataSetModel::formatValue(ci.type, raw)) {
                // Reached only when the grid shows the plain formatted value. Where it shows
                // something else for a number, such as a word for a code, the last branch writes
                // that text instead.
                if (ci.type == tp::FieldType::Currency)
                    worksheet_write_number(ws, row, lxw_col_t(c), raw.value<tp::Currency>().toDouble(), moneyFmt);
                else
                    worksheet_write_number(ws, row, lxw_col_t(c), raw.toDouble(), nullptr);
            } else if (ci.type == tp::FieldType::Boolean && shown != tp::DataSetModel::formatValue(ci.type, raw) &&
                       (shown.isEmpty() || shown == QStringLiteral("√"))) {
                // The grid draws this boolean as a tick or a blank, so the sheet gets a real TRUE
                // or FALSE. Any other wording for a boolean goes out as text below.
                worksheet_write_boolean(ws, row, lxw_col_t(c), raw.toBool() ? 1 : 0, nullptr);
            } else if (!shown.isEmpty()) {
                worksheet_write_string(ws, row, lxw_col_t(c), utf8(shown).constData(), nullptr);
            }
        }
    }

    // Closing assembles the file and frees the workbook even when it fails, so wb and the sheet
    // and formats made from it must not be used after this call.
    const lxw_error err = workbook_close(wb);
    if (err != LXW_NO_ERROR)
        throw tp::Exception(QStringLiteral("无法写入文件 %1：%2").arg(fileName, QString::fromUtf8(lxw_strerror(err))));
}

// Hands back the previous chooser so the caller can restore it later; passing an empty function
// brings the file dialog back.
SaveFileChooser setSaveFileChooser(SaveFileChooser chooser)
{
    SaveFileChooser old = std::move(chooserHook());
    chooserHook() = std::move(chooser);
    return old;
}

void SaveExcel(DBGridEh* grid)
{
    if (gridIsEmpty(grid)) return;
    QString chosen;
    if (chooserHook()) {
        chosen = chooserHook()(grid);
    } else {
        chosen = QFileDialog::getSaveFileName(grid, QString(), QString(), QStringLiteral("*.xlsx"), nullptr,
                                              QFileDialog::DontConfirmOverwrite);
    }
    if (chosen.isEmpty()) return;
    // the dialog cannot ask: the extension is added after it
    const QString file = XlsxFileName(chosen);
    if (QFileInfo::exists(file) &&
        !tp::Msg::Question(QStringLiteral("文件 %1 已存在，是否覆盖？").arg(QDir::toNativeSeparators(file))))
        return;
    {
        // The inner block ends the busy cursor before the closing message appears. An exception
        // from the export leaves here too, so the message is shown only after a complete file.
        tp::BusyCursor busy;
        ExportGridToXlsx(grid, file);
    }
    tp::Msg::Info(QStringLiteral("导出完成！"));
}

// ---------------------------------------------------------------- print

QString GridPageFooter(int page, int pages, const QDateTime& when)
{
    return QStringLiteral("第%1页/共%2页     打印时间：%3 %4 ")
        .arg(page)
        .arg(pages)
        .arg(when.date().toString(QStringLiteral("yyyy-MM-dd")), when.time().toString(QStringLiteral("HH:mm:ss")));
}

// Lays the grid out for the given printer and returns the number of pages, or 0 without a grid or
// printer. All measuring is done in the printer's own pixels, so the same grid may break
// differently on another printer.
int PrintGridTo(const DBGridEh* grid, const QString& Title, QPrinter* printer)
{
    if (!grid || !printer) return 0;
    const QList<ColumnInfo> cols = shownColumns(grid);
    const tp::DataSetModel* model = grid->dataModel();
    const int rows = model ? model->rowCount() : 0;

    printer->setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    QPainter p;
    if (!p.begin(printer)) throw tp::Exception(QStringLiteral("无法打开打印机"));

    // Moved to start at 0,0 because the painter's origin is the corner of the printable area, not
    // of the paper.
    const QRect page = printer->pageLayout().paintRectPixels(printer->resolution()).translated(
        -printer->pageLayout().paintRectPixels(printer->resolution()).topLeft());
    const bool twoLevel = grid->twoLevelTitles();
    const bool hasFooterRow = grid->hasFooters();
    // Gives the part that stands in the column's own cell: "A|x" is measured as "x", since the
    // upper part is drawn across the whole group.
    const auto shownTitle = [&](const ColumnInfo& c) {
        return twoLevel && c.title.contains(QLatin1Char('|')) ? c.title.section(QLatin1Char('|'), 1) : c.title;
    };

    // Each column as wide as its widest text (title, cells, footer) needs, so no figure is cut: the
    // columns fill the page's width when they fit it, a smaller type (down to 6 points) makes them
    // fit, and beyond that the columns continue on further pages, as many as fit on each.
    QFont body = grid->font();
    body.setPointSizeF(9);
    const auto needs = [&](const QFont& f) {
        QFont b = f;
        b.setBold(true);
        const QFontMetrics fm(f, printer), bm(b, printer);
        // The 8 pixels match the 4 that drawCell() keeps free on either side; the width of one
        // digit is added as slack.
        const int pad = fm.horizontalAdvance(QLatin1Char('0')) + 8;
        QList<int> w;
        for (const ColumnInfo& c : cols) {
            int n = bm.horizontalAdvance(shownTitle(c));
            for (int r = 0; r < rows; ++r) n = std::max(n, fm.horizontalAdvance(grid->cellText(r, c.field)));
            if (hasFooterRow) n = std::max(n, bm.horizontalAdvance(grid->footerText(c.field)));
            w.append(n + pad);
        }
        return w;
    };
    QList<int> need = needs(body);
    const auto sum = [](const QList<int>& w, int from, int to) {
        int t = 0;
        for (int c = from; c < to; ++c) t += w[c];
        return t;
    };
    const int wanted = sum(need, 0, int(cols.size()));
    if (wanted > page.width()) {
        // With 1300 pixels wanted on a page of 1000, 9 points shrink to 6.92, cut down to 6.9. The
        // widths are then measured again, as text and the fixed padding do not shrink exactly in
        // step with the type size.
        const double smaller = std::max(6.0, 9.0 * page.width() / wanted);
        body.setPointSizeF(std::floor(smaller * 10) / 10);
        need = needs(body);
    }
    // the bands of columns, each a page wide
    QList<QPair<int, int>> bands;
    // A band takes at least one column, even one wider than the page, so the loop moves on. Needs
    // of 400, 500 and 300 on a page of 1000 give one band of two columns and one of a single
    // column.
    for (int c = 0; c < cols.size();) {
        int end = c + 1;
        while (end < cols.size() && sum(need, c, end + 1) <= page.width()) ++end;
        bands.append({c, end});
        c = end;
    }
    // Without visible columns one empty band remains, so a page with title and footer is still
    // printed.
    if (bands.isEmpty()) bands.append({0, 0});
    // a band's columns spread over the page's width in proportion to what they need
    QList<int> xs(cols.size() + 1, 0);
    for (const auto& [from, to] : bands) {
        const int t = std::max(1, sum(need, from, to));
        int x = 0;
        for (int c = from; c < to; ++c) {
            xs[c] = x;
            // Needs of 200 and 300 on a page of 1000 become 400 and 600. A lone column that needs
            // more than the page is squeezed to its width and its long texts are shortened by
            // drawCell().
            x += int(double(need[c]) * page.width() / t);
        }
        // The next band overwrites this entry with its own start, 0, which is why right() answers
        // the page width for a band's last column instead of reading it.
        xs[to] = page.width();
    }

    QFont bold = body;
    bold.setBold(true);
    QFont titleFont = body;
    titleFont.setPointSizeF(14);
    titleFont.setBold(true);
    p.setFont(body);
    const int rowH = int(p.fontMetrics().height() * 1.5);
    p.setFont(titleFont);
    const int titleH = int(p.fontMetrics().height() * 1.8);
    const int headH = rowH * (twoLevel ? 2 : 1);
    const int footH = rowH;

    const int avail = page.height() - titleH - headH - footH;
    const int perPage = std::max(1, avail / rowH);
    const int lines = rows + (hasFooterRow ? 1 : 0);
    // Rounds up, with the footer row counted as a line: 50 rows and a footer at 25 lines a page
    // are 51 lines, (51 + 24) / 25 = 3 pages. Each of these is printed once per band.
    const int rowPages = std::max(1, (lines + perPage - 1) / perPage);
    const int pages = rowPages * int(bands.size());
    // Read once, so all pages of a print carry the same time.
    const QDateTime when = QDateTime::currentDateTime();

    // the band's first column starts at the page's left edge (xs is kept per band)
    const auto right = [&](int c, int to) { return c + 1 == to ? page.width() : xs[c + 1]; };
    auto drawCell = [&](const QRect& r, const QString& text, Qt::Alignment align) {
        p.drawRect(r);
        p.drawText(r.adjusted(4, 0, -4, 0), int(align | Qt::AlignVCenter),
                   p.fontMetrics().elidedText(text, Qt::ElideRight, std::max(0, r.width() - 8)));
    };
    auto alignOf = [](tp::FieldType t) -> Qt::Alignment {
        return isNumericType(t) ? Qt::AlignRight : (t == tp::FieldType::Boolean ? Qt::AlignHCenter : Qt::AlignLeft);
    };

    int pg = 0;
    // All bands of one block of rows come out before the next block: with two bands, rows 1 to 25
    // take pages 1 and 2, rows 26 to 50 pages 3 and 4.
    for (int rp = 0; rp < rowPages; ++rp) {
        for (const QPair<int, int>& band : bands) {
            const int from = band.first, to = band.second;
            // begin() has already opened the first page, so only later ones ask for a new one.
            // After the increment pg is the page number, from 1, that the footer prints.
            if (pg++ > 0) printer->newPage();
            const auto cellRect = [&](int c, int y, int h) { return QRect(xs[c], y, right(c, to) - xs[c], h); };
            int y = 0;
            p.setFont(titleFont);
            p.drawText(QRect(0, y, page.width(), titleH), Qt::AlignCenter, Title);
            y += titleH;

            p.setFont(bold);
            for (int c = from; c < to; ++c) {
                const QString& t = cols[c].title;
                if (!twoLevel || !t.contains(QLatin1Char('|'))) {
                    drawCell(cellRect(c, y, headH), t, Qt::AlignHCenter);
                } else {
                    const QString top = t.section(QLatin1Char('|'), 0, 0);
                    // The first column of a band starts the upper title afresh, so a group split
                    // between two bands has its upper title on both pages.
                    const bool startsBand = c == from || !cols[c - 1].title.contains(QLatin1Char('|')) ||
                                            cols[c - 1].title.section(QLatin1Char('|'), 0, 0) != top;
                    if (startsBand) {
                        int end = c;
                        while (end + 1 < to && cols[end + 1].title.contains(QLatin1Char('|')) &&
                               cols[end + 1].title.section(QLatin1Char('|'), 0, 0) == top)
                            ++end;
                        drawCell(QRect(xs[c], y, right(end, to) - xs[c], rowH), top, Qt::AlignHCenter);
                    }
                    drawCell(cellRect(c, y + rowH, rowH), t.section(QLatin1Char('|'), 1), Qt::AlignHCenter);
                }
            }
            y += headH;

            p.setFont(body);
            // line counts through the whole grid: at 25 a page the third block starts at 50. The
            // line equal to rows is the grid's footer row, which directly follows the last data
            // row.
            for (int k = 0, line = rp * perPage; k < perPage && line < lines; ++k, ++line, y += rowH) {
                if (line < rows) {
                    for (int c = from; c < to; ++c)
                        drawCell(cellRect(c, y, rowH), grid->cellText(line, cols[c].field), alignOf(cols[c].type));
                } else {
                    p.setFont(bold);
                    for (int c = from; c < to; ++c) {
                        const FooterValueType ft = grid->footerType(cols[c].field);
                        drawCell(cellRect(c, y, rowH), grid->footerText(cols[c].field),
                                 ft == FooterValueType::StaticText ? Qt::AlignLeft : Qt::AlignRight);
                    }
                    p.setFont(body);
                }
            }

            p.drawText(QRect(0, page.height() - footH, page.width(), footH), Qt::AlignRight | Qt::AlignVCenter,
                       GridPageFooter(pg, pages, when));
        }
    }
    // The painter has to end before the next call, because Qt completes a PDF file only when
    // painting ends.
    p.end();
    tp::report::mendPrinterPdf(*printer);
    return pages;
}

PrintPreview setPrintPreview(PrintPreview preview)
{
    PrintPreview old = std::move(previewHook());
    previewHook() = std::move(preview);
    return old;
}

void PrintGrid(DBGridEh* grid, const QString& Title)
{
    if (gridIsEmpty(grid)) return;
    // Stands after the empty check, so a preview set by setPrintPreview() is not called for an
    // empty grid either.
    if (previewHook()) {
        previewHook()(grid, Title);
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog preview(&printer, grid);
    preview.setWindowTitle(Title);
    // The preview emits this whenever it needs the pages, and again for the actual print, so the
    // whole layout is redone for the printer it passes. The captured references hold because
    // exec() does not return before the dialog closes.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&](QPrinter* pr) {
        try {
            PrintGridTo(grid, Title, pr);
        } catch (const tp::Exception& e) {
            // Caught here because an exception must not travel through Qt's signal delivery; the
            // user gets it as a local message.
            tp::Msg::Info(U_Public::LocalMessage(e.message()));
        }
    });
    preview.exec();
}

} // namespace U_Public
