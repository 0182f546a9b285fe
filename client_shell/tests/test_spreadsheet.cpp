// Reading the first sheet of .xlsx, .xls and .csv files as the imports see it, and the export to
// the desktop's spreadsheet program.
#include "client_shell/SpreadsheetReader.h"
#include "fixtures/sheet_xls.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>
#include <zip.h>

using tp::SpreadsheetReader;

namespace {

// The sample sheet every kind holds: titles, numbers, a date, a blank row and sparse cells.
struct Expected {
    // Both are 1-based as the reader counts them. The sample also asks for row 0 and column 0,
    // which must read as empty text and not fail.
    int row, column;
    // UTF-8, turned into a QString before comparing. An empty string stands for a blank cell and
    // for a position outside the sheet alike.
    const char* text;
};
// Row 4 is blank and row 5 holds only its third cell, so a reader that drops blank rows or packs
// cells to the left puts 0.1 in the wrong place. Row 6 and column 6 lie just past the data. The
// 15-digit number must come back in full, without an exponent.
const Expected kSample[] = {
    {1, 1, "商品编码"}, {1, 2, "单价"}, {1, 3, "数量"}, {1, 4, "串号"}, {1, 5, "日期"},
    {2, 1, "G1"},      {2, 2, "12.5"}, {2, 3, "2"},    {2, 4, "358000000000001"}, {2, 5, "2024-03-05"},
    {3, 1, "G2"},      {3, 2, "100"},  {3, 3, ""},     {3, 4, "O'Neil 壳"},       {3, 5, ""},
    {4, 1, ""},        {4, 3, ""},     {5, 1, ""},     {5, 2, ""},               {5, 3, "0.1"},
    {6, 1, ""},        {1, 6, ""},     {0, 1, ""},     {1, 0, ""},
};

// googletest builds a new fixture object for each test, so the tests don't see each other's files,
// and names such as forms.xlsx can recur.
class Spreadsheet : public ::testing::Test {
protected:
    // Removes the directory and its files when the fixture is destroyed, so a path from the
    // helpers is good only within its own test.
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }
    QString write(const QString& name, const QByteArray& bytes) const
    {
        // The file is flushed and closed when f goes out of scope on return, so the caller can
        // open the returned path at once. An existing file of that name is overwritten.
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    // The sample through libxlsxwriter: shared strings, or inline strings in its streaming mode.
    QString writeXlsx(const QString& name, bool inlineStrings) const
    {
        const QString file = path(name);
        lxw_workbook_options opt = {};
        // In constant-memory mode libxlsxwriter flushes each row once a later one begins, so the
        // cells below have to be written in row order. A cell added for an earlier row would be
        // lost in the inline variant.
        opt.constant_memory = inlineStrings ? LXW_TRUE : LXW_FALSE;
        lxw_workbook* wb = workbook_new_opt(QFile::encodeName(file).constData(), &opt);
        lxw_worksheet* ws = workbook_add_worksheet(wb, "商品");
        lxw_format* date = workbook_add_format(wb);
        format_set_num_format(date, "yyyy-mm-dd");
        const char* titles[] = {"商品编码", "单价", "数量", "串号", "日期"};
        // libxlsxwriter counts rows and columns from 0, the reader from 1: what is written at (1,
        // 3) below is expected at row 2, column 4.
        for (int c = 0; c < 5; ++c) worksheet_write_string(ws, 0, lxw_col_t(c), titles[c], nullptr);
        worksheet_write_string(ws, 1, 0, "G1", nullptr);
        worksheet_write_number(ws, 1, 1, 12.5, nullptr);
        worksheet_write_number(ws, 1, 2, 2, nullptr);
        worksheet_write_number(ws, 1, 3, 358000000000001.0, nullptr);
        // Stored as a plain day number; only the cell's format marks it as a date. The reader has
        // to look up the style to give 2024-03-05 and not 45356.
        lxw_datetime d = {2024, 3, 5, 0, 0, 0};
        worksheet_write_datetime(ws, 1, 4, &d, date);
        worksheet_write_string(ws, 2, 0, "G2", nullptr);
        worksheet_write_number(ws, 2, 1, 100, nullptr);
        worksheet_write_string(ws, 2, 3, "O'Neil 壳", nullptr);
        // Index 3 is skipped, so the file has no cells for sheet row 4, and this value must still
        // be found at row 5.
        worksheet_write_number(ws, 4, 2, 0.1, nullptr);
        // Shares position A1 with the first sheet's title, so reading the wrong sheet shows up as
        // "not read" in the first comparison.
        worksheet_write_string(workbook_add_worksheet(wb, "第二页"), 0, 0, "not read", nullptr);
        // Closing is what assembles the file on disk, and it also frees the workbook with its
        // sheets and formats; none of these pointers may be used afterwards.
        EXPECT_EQ(workbook_close(wb), LXW_NO_ERROR);
        return file;
    }
    // A hand-made workbook with the cell forms libxlsxwriter does not write.
    QString writeZip(const QString& name, const QList<QPair<QString, QByteArray>>& entries) const
    {
        const QString file = path(name);
        int err = 0;
        // Truncating lets a test call this in a loop with one name: each call starts from an empty
        // archive and no entries remain from the previous case.
        zip_t* z = zip_open(QFile::encodeName(file).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
        EXPECT_TRUE(z);
        QList<QByteArray> keep; // libzip reads the buffers when it closes
        for (const auto& e : entries) {
            // The list shares the bytes with the entry and does not move them when it grows, so
            // pointers taken for earlier entries stay valid.
            keep.append(e.second);
            // The final 0 tells libzip not to free the buffer, which still belongs to the
            // QByteArray.
            zip_source_t* s = zip_source_buffer(z, keep.last().constData(), zip_uint64_t(keep.last().size()), 0);
            zip_file_add(z, e.first.toUtf8().constData(), s, ZIP_FL_OVERWRITE);
        }
        // Compression and writing happen here, so a bad entry may show only now, and the file is
        // not complete before this call returns.
        EXPECT_EQ(zip_close(z), 0);
        return file;
    }
};

// The ASSERT inside leaves only this function, so a kind that fails to open does not keep the
// caller from trying the next one. The kind is added to each message because the same checks run
// for many files.
void expectSample(const QString& file, const char* kind)
{
    SpreadsheetReader r;
    QString error;
    ASSERT_TRUE(r.open(file, &error)) << kind << ": " << error.toStdString();
    for (const Expected& e : kSample)
        EXPECT_EQ(r.cell(e.row, e.column), QString::fromUtf8(e.text)) << kind << " row " << e.row << " column " << e.column;
    // The title row is the widest with five cells. The reads beyond it just above must not have
    // widened the sheet.
    EXPECT_EQ(r.columnCount(), 5) << kind;
}

TEST_F(Spreadsheet, OneSheetReadsTheSameInEveryKind)
{
    // The size is passed explicitly because binary data may contain zero bytes, at which a C
    // string would end.
    expectSample(write("sheet.xls", QByteArray(reinterpret_cast<const char*>(kSheetXls), sizeof kSheetXls)), "xls");
    expectSample(writeXlsx("shared.xlsx", false), "xlsx shared strings");
    expectSample(writeXlsx("inline.xlsx", true), "xlsx inline strings");
    // The empty line between the two line ends counts as row 4, which puts 0.1 at row 5, column 3.
    // The two commas after 100 make the empty cell in row 3, column 3.
    const QByteArray csv = "商品编码,单价,数量,串号,日期\r\nG1,12.5,2,358000000000001,2024-03-05\r\nG2,100,,\"O'Neil 壳\",\r\n\r\n,,0.1\r\n";
    // The mark must be dropped before the first cell is taken, or the first title would start with
    // an invisible character and differ.
    expectSample(write("bom.csv", "\xEF\xBB\xBF" + csv), "csv UTF-8 with BOM");
    expectSample(write("plain.csv", csv), "csv UTF-8");
    // The same table in GBK. Its first two bytes, C9 CC, cannot be UTF-8, since C9 would need a
    // following byte between 80 and BF; the encoding can thus be told from the content.
    expectSample(write("gbk.csv", "\xc9\xcc\xc6\xb7\xb1\xe0\xc2\xeb,\xb5\xa5\xbc\xdb,\xca\xfd\xc1\xbf,\xb4\xae\xba\xc5,"
                                  "\xc8\xd5\xc6\xda\r\nG1,12.5,2,358000000000001,2024-03-05\r\nG2,100,,\"O'Neil \xbf\xc7\",\r\n"
                                  "\r\n,,0.1\r\n"),
                 "csv GBK");
    // the kind comes from the content: a workbook saved under another extension still reads
    QFile::copy(path("shared.xlsx"), path("renamed.xls"));
    // Uses the copy of shared.xlsx made above, so it depends on that file having been written
    // earlier in this test.
    expectSample(path("renamed.xls"), "xlsx named .xls");
}

TEST_F(Spreadsheet, XlsxCellForms)
{
    // The first sheet is the one listed first, here A. Its sheetId is 2 and its relationship rId7,
    // so choosing by lowest id, or by the file name sheet1.xml, ends up on sheet B.
    const QByteArray workbook =
        "<?xml version=\"1.0\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
        "<sheet name=\"A\" sheetId=\"2\" r:id=\"rId7\"/><sheet name=\"B\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
    // Targets come in two forms: relative to the xl folder, and absolute from the package root
    // with a leading slash. The wanted entry is second in the list, so it must be matched by its
    // Id and not by position.
    const QByteArray rels =
        "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
        "<Relationship Id=\"rId7\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"/xl/worksheets/first.xml\"/>"
        "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" Target=\"styles.xml\"/>"
        "<Relationship Id=\"rId4\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" Target=\"sharedStrings.xml\"/>"
        "</Relationships>";
    // Entry 1 joins its two runs to "苹果 X " with the spaces kept, and leaves out the phonetic text
    // in rPh. Entry 2 is empty but still takes an index.
    const QByteArray strings =
        "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<si><t>plain</t></si>"
        "<si><r><t>苹果</t></r><r><rPr><b/></rPr><t xml:space=\"preserve\"> X </t></r><rPh><t>ピン</t></rPh></si>"
        "<si><t/></si></sst>";
    // xf 0 general, 1 custom date with Chinese words, 2 date and time (22), 3 time (20), 4 a
    // number format with quoted letters that is no date, 5 built-in date 14
    const QByteArray styles =
        "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><numFmts>"
        "<numFmt numFmtId=\"176\" formatCode=\"yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;\"/>"
        "<numFmt numFmtId=\"177\" formatCode=\"[Red]0.00&quot;days&quot;\"/></numFmts>"
        "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"176\"/><xf numFmtId=\"22\"/><xf numFmtId=\"20\"/>"
        "<xf numFmtId=\"177\"/><xf numFmtId=\"14\"/></cellXfs></styleSheet>";
    // Day 45356 is 2024-03-05, and the fraction .75 adds 18 hours. Days 59 and 61 lie on either
    // side of day 60, the 29 February 1900 that Excel counts though it never existed, so they must
    // give 28 February and 1 March. Column AB is 26 + 2 = 28.
    const QByteArray first =
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"C1\" t=\"s\"><v>1</v></c><c r=\"D1\" t=\"s\"><v>2</v></c></row>"
        // cells without references follow each other
        "<row r=\"2\"><c t=\"b\"><v>1</v></c><c t=\"b\"><v>0</v></c><c t=\"str\"><f>A1&amp;\"!\"</f><v>plain!</v></c>"
        "<c t=\"e\"><v>#N/A</v></c><c t=\"inlineStr\"><is><r><t>行</t></r><r><t>内</t></r></is></c></row>"
        "<row r=\"3\"><c r=\"A3\" s=\"1\"><v>45356</v></c><c r=\"B3\" s=\"2\"><v>45356.75</v></c>"
        "<c r=\"C3\" s=\"3\"><v>0.5</v></c><c r=\"D3\" s=\"4\"><v>7</v></c><c r=\"E3\" s=\"5\"><v>59</v></c>"
        "<c r=\"F3\" s=\"5\"><v>61</v></c></row>"
        // a row without its number follows the last
        "<row><c r=\"A4\"><v>0.30000000000000004</v></c><c r=\"B4\"><v>1E+20</v></c><c r=\"C4\"><v>-5</v></c>"
        "<c r=\"D4\"><v>13800138000</v></c><c r=\"E4\"><v>1.5E-3</v></c><c r=\"F4\"></c></row>"
        "<row r=\"9\"><c r=\"AB9\"><v>3</v></c></row>"
        "</sheetData></worksheet>";
    const QByteArray other =
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
        "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>second sheet</t></is></c></row></sheetData></worksheet>";
    const QString file = writeZip("forms.xlsx", {{"xl/workbook.xml", workbook},
                                                 {"xl/_rels/workbook.xml.rels", rels},
                                                 {"xl/sharedStrings.xml", strings},
                                                 {"xl/styles.xml", styles},
                                                 {"xl/worksheets/first.xml", first},
                                                 {"xl/worksheets/sheet1.xml", other}});
    SpreadsheetReader r;
    QString error;
    ASSERT_TRUE(r.open(file, &error)) << error.toStdString();
    // Numbers come out as plain decimals: the rounding tail of 0.30000000000000004 goes, and 1E+20
    // is written out in digits. Row 8 lies in the gap before row 9 and reads as empty.
    const Expected cases[] = {
        {1, 1, "plain"},       {1, 2, ""},         {1, 3, "苹果 X "},       {1, 4, ""},
        {2, 1, "TRUE"},        {2, 2, "FALSE"},    {2, 3, "plain!"},        {2, 4, "#N/A"},
        {2, 5, "行内"},        {3, 1, "2024-03-05"}, {3, 2, "2024-03-05 18:00:00"}, {3, 3, "12:00:00"},
        {3, 4, "7"},           {3, 5, "1900-02-28"}, {3, 6, "1900-03-01"},   {4, 1, "0.3"},
        {4, 2, "100000000000000000000"}, {4, 3, "-5"}, {4, 4, "13800138000"}, {4, 5, "0.0015"},
        {4, 6, ""},            {9, 28, "3"},       {8, 1, ""},
    };
    for (const Expected& e : cases)
        EXPECT_EQ(r.cell(e.row, e.column), QString::fromUtf8(e.text)) << "row " << e.row << " column " << e.column;
    // The number of the last row, not a count of row elements, of which there are only five.
    EXPECT_EQ(r.rowCount(), 9);
    EXPECT_EQ(r.columnCount(), 28);
}

// A workbook of one sheet, with shared strings when given.
QList<QPair<QString, QByteArray>> oneSheet(const QByteArray& sheet, const QByteArray& strings = {})
{
    // The sheet entry has no relationship id and the package no relationships or styles part, so
    // these tests also need the reader to find xl/worksheets/sheet1.xml without them.
    QList<QPair<QString, QByteArray>> e = {
        {"xl/workbook.xml", "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheets>"
                            "<sheet name=\"A\" sheetId=\"1\"/></sheets></workbook>"},
        {"xl/worksheets/sheet1.xml", sheet}};
    // Without strings the part is left out altogether, as a workbook with only inline text and
    // numbers may do.
    if (!strings.isEmpty()) e.append({"xl/sharedStrings.xml", strings});
    return e;
}

QByteArray utf16le(const QByteArray& utf8)
{
    const QString s = QString::fromUtf8(utf8);
    // The length 2 belongs to the byte-order mark. size() counts 16-bit units, hence twice as many
    // bytes; they are copied in the host's byte order, which matches the mark on little-endian
    // machines.
    return QByteArray("\xFF\xFE", 2) + QByteArray(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
}

TEST_F(Spreadsheet, XlsxMarkupFormsReadAsTheirText)
{
    const QByteArray ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
    const QByteArray plain = "<worksheet " + ns + "><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>p</t></is></c></row></sheetData></worksheet>";
    // Each case gives the texts expected in A1 and B1. In the CDATA case &amp; stays as written,
    // because entities are not resolved there, while \r\n and a lone \r outside it both become \n.
    // The > inside the note attribute must not end the tag.
    const struct {
        const char* name;
        QByteArray sheet, strings;
        const char* a1;
        const char* b1;
    } cases[] = {
        {"namespace prefixes",
         "<x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><x:sheetData><x:row r=\"1\">"
         "<x:c r=\"A1\" t=\"s\"><x:v>0</x:v></x:c><x:c r=\"B1\" t=\"inlineStr\"><x:is><x:t>q</x:t></x:is></x:c></x:row></x:sheetData></x:worksheet>",
         "<x:sst xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><x:si><x:t>p</x:t></x:si></x:sst>", "p", "q"},
        {"entities and character references",
         "<worksheet " + ns + "><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>&lt;a&amp;b&gt; &quot;&apos;&#x4E2D;&#25991;</t></is></c>"
         "<c r=\"B1\" t=\"s\"><v>0</v></c></row></sheetData></worksheet>",
         "<sst " + ns + "><si><t>R&amp;D</t></si></sst>", "<a&b> \"'中文", "R&D"},
        {"CDATA, comments, instructions and line ends",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><!-- saved by hand --><worksheet " + ns + "><sheetData><row r='1'>"
         "<c r = 'A1' t = 'inlineStr'><is><t><![CDATA[<b>&amp;]]></t><!-- between --><t>\r\nx\ry</t></is></c>"
         "<?pi skipped?><c r=\"B1\" t=\"str\" note=\"a>b\"><v>two\r\nlines</v ></c></row></sheetData></worksheet >",
         {}, "<b>&amp;\nx\ny", "two\nlines"},
        {"self-closing cells and rows", "<worksheet " + ns + "><sheetData><row r=\"1\"><c r=\"A1\"/><c r=\"B1\"><v>2</v></c></row><row r=\"2\"/>"
                                          "</sheetData></worksheet>", {}, "", "2"},
        {"byte-order mark", "\xEF\xBB\xBF" + plain, {}, "p", ""},
        {"a part in UTF-16", utf16le("<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + plain), {}, "p", ""},
    };
    for (const auto& c : cases) {
        SpreadsheetReader r;
        QString error;
        // The same file name is rewritten for each case; the reader is new each time, so no cell
        // can carry over from the one before.
        ASSERT_TRUE(r.open(writeZip("forms.xlsx", oneSheet(c.sheet, c.strings)), &error)) << c.name << ": " << error.toStdString();
        EXPECT_EQ(r.cell(1, 1), QString::fromUtf8(c.a1)) << c.name;
        EXPECT_EQ(r.cell(1, 2), QString::fromUtf8(c.b1)) << c.name;
    }
}

TEST_F(Spreadsheet, XlsxThatIsNotWellFormedIsRefused)
{
    const QByteArray ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
    // Wraps the rows in a correct worksheet, so that a case differs from a readable sheet only by
    // the fault placed in it.
    const auto sheet = [&](const QByteArray& row) { return "<worksheet " + ns + "><sheetData>" + row + "</sheetData></worksheet>"; };
    const QByteArray good = "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>";
    // Chopping 12 bytes removes exactly the closing worksheet tag: the cells are complete and only
    // the root is still open. That case and the ones with content after the root need the check to
    // go on to the end of the part, past the last cell.
    const struct {
        const char* name;
        QByteArray sheet;
    } cases[] = {
        {"end tag of another element", sheet("<row r=\"1\"><c r=\"A1\"><v>1</c></v></row>")},
        {"cut short", sheet(good).chopped(12)},
        {"unknown entity", sheet("<row r=\"1\"><c r=\"A1\" t=\"str\"><v>&nbsp;</v></c></row>")},
        {"entity without its end", sheet("<row r=\"1\"><c r=\"A1\" t=\"str\"><v>a &amp b</v></c></row>")},
        {"character reference to nothing", sheet("<row r=\"1\"><c r=\"A1\" t=\"str\"><v>&#0;</v></c></row>")},
        {"bytes that are no UTF-8", sheet("<row r=\"1\"><c r=\"A1\" t=\"str\"><v>\xC3\x28</v></c></row>")},
        {"attribute without quotes", sheet("<row r=1><c r=\"A1\"><v>1</v></c></row>")},
        {"text after the root", sheet(good) + "tail"},
        {"a second root", sheet(good) + "<worksheet/>"},
        {"a document type, which the package format forbids", "<!DOCTYPE worksheet [<!ENTITY e \"x\">]>" + sheet(good)},
        {"a cell left open", sheet("<row r=\"1\"><c r=\"A1\"><v>1</v></row>")},
    };
    for (const auto& c : cases) {
        SpreadsheetReader r;
        QString error;
        EXPECT_FALSE(r.open(writeZip("bad.xlsx", oneSheet(c.sheet)), &error)) << c.name;
        EXPECT_EQ(error, "文件已损坏，或不是Excel文件") << c.name;
        // Several cases have a complete A1 before the fault appears, so cells already read must be
        // discarded when the open fails.
        EXPECT_EQ(r.cell(1, 1), "") << c.name;
    }
    // the same sheet well-formed reads
    SpreadsheetReader r;
    // Shows that the refusals above come from the faults and not from the package around them. It
    // also opens without an error argument, which is optional.
    ASSERT_TRUE(r.open(writeZip("good.xlsx", oneSheet(sheet(good)))));
    EXPECT_EQ(r.cell(1, 1), "1");
}

// The sheet is read in chunks: every markup form, wherever a chunk ends in it, reads the same.
TEST_F(Spreadsheet, XlsxReadsTheSameWhereverItsChunksEnd)
{
    const QByteArray ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
    // rows and cells without references, so that every row is the same bytes
    const QByteArray row = "<row><c t=\"inlineStr\" note=\"a>b\"><is><t>x&amp;y&#x4E2D;文</t></is></c><c><v>12.5</v></c>"
                           "<c t=\"s\"><v> 0 </v></c><!-- note --><c t=\"inlineStr\"><is><t><![CDATA[<b>]]></t></is></c>"
                           "<c/><c t='str'><v>a\r\nb</v ></c></row>";
    const char* expected[] = {"x&y中文", "12.5", "plain", "<b>", "", "a\nb"};
    // 1 << 18 is 262144 bytes. With a row of 250 bytes this gives 1048 + 2 = 1050 rows or 262500
    // bytes, so the body runs more than one whole row beyond that point.
    const int rows = (1 << 18) / int(row.size()) + 2; // past the first chunk
    QByteArray body;
    for (int i = 0; i < rows; ++i) body += row;
    const QByteArray strings = "<sst " + ns + "><si><t>plain</t></si></sst>";
    // a leading comment moves the ends of the chunks through every byte of a row
    for (int shift = 0; shift < row.size(); ++shift) {
        const QByteArray sheet = "<!--" + QByteArray(shift, ' ') + "--><worksheet " + ns + "><sheetData>" + body +
                                 "</sheetData></worksheet>";
        SpreadsheetReader r;
        QString error;
        // ASSERT is used throughout the loop, so the first difference ends the test and its
        // message names the shift, instead of the same failure repeating for thousands of cells.
        ASSERT_TRUE(r.open(writeZip("chunks.xlsx", oneSheet(sheet, strings)), &error)) << "shift " << shift << ": " << error.toStdString();
        ASSERT_EQ(r.rowCount(), rows) << "shift " << shift;
        for (int i = 1; i <= rows; ++i)
            for (int c = 1; c <= 6; ++c)
                ASSERT_EQ(r.cell(i, c), QString::fromUtf8(expected[c - 1])) << "shift " << shift << " row " << i << " column " << c;
    }
}

TEST_F(Spreadsheet, CsvQuotesAndLineEnds)
{
    // A doubled quote inside quotes stands for one, and a line end inside quotes belongs to the
    // cell. The text covers four lines but makes three rows, ended by \n, by \r\n and by the end
    // of the file.
    const QString file = write("q.csv", "a,\"b,c\",\"say \"\"hi\"\"\"\n\"two\nlines\",x\r\nlast,without end");
    SpreadsheetReader r;
    ASSERT_TRUE(r.open(file));
    EXPECT_EQ(r.cell(1, 1), "a");
    EXPECT_EQ(r.cell(1, 2), "b,c");
    EXPECT_EQ(r.cell(1, 3), "say \"hi\"");
    EXPECT_EQ(r.cell(2, 1), "two\nlines");
    EXPECT_EQ(r.cell(2, 2), "x");
    EXPECT_EQ(r.cell(3, 2), "without end");
}

TEST_F(Spreadsheet, BrokenFilesAreRefusedWithAReason)
{
    QByteArray xls(reinterpret_cast<const char*>(kSheetXls), sizeof kSheetXls);
    const QString cut = write("cut.xls", xls.left(700));
    // Could pass for a one-cell text file, but under the name .xlsx it must be refused and not
    // read as CSV.
    const QString noise = write("noise.xlsx", QByteArray(3000, 'x'));
    // A valid zip archive, so the refusal has to come from the workbook part not being there.
    const QString emptyZip = writeZip("empty.xlsx", {{"readme.txt", "no workbook"}});
    QByteArray zipBytes;
    {
        QFile f(writeXlsx("whole.xlsx", false));
        f.open(QIODevice::ReadOnly);
        zipBytes = f.readAll();
    }
    // A zip archive keeps its directory at the end, so the first half has lost the list of entries
    // even though its start looks right.
    const QString truncated = write("truncated.xlsx", zipBytes.left(zipBytes.size() / 2));
    for (const QString& file : {cut, noise, emptyZip, truncated}) {
        SpreadsheetReader r;
        QString error;
        EXPECT_FALSE(r.open(file, &error)) << file.toStdString();
        EXPECT_EQ(error, "文件已损坏，或不是Excel文件") << file.toStdString();
        EXPECT_FALSE(r.isOpen());
        EXPECT_EQ(r.cell(1, 1), "");
    }
    SpreadsheetReader r;
    QString error;
    // A file that cannot be opened gets a different message from a damaged one. Only its beginning
    // is compared, leaving room for a detail after it.
    EXPECT_FALSE(r.open(path("missing.xlsx"), &error));
    EXPECT_TRUE(error.startsWith("无法打开文件")) << error.toStdString();
    // a failed open drops what an earlier file held
    ASSERT_TRUE(r.open(writeXlsx("ok.xlsx", false)));
    // The reader still holds ok.xlsx here, whose A1 is not empty, so the check below fails if the
    // old cells survive.
    EXPECT_FALSE(r.open(noise));
    EXPECT_EQ(r.cell(1, 1), "");
}

TEST(SpreadsheetNumbers, PlainDecimalText)
{
    // The sum 0.1 + 0.2 is stored as 0.30000000000000004 and must give 0.3, while the 15 digits of
    // 123456789012345 must all stay. The very small and very large values must be written without
    // an exponent.
    const struct {
        double value;
        const char* text;
    } cases[] = {{0, "0"},          {12.5, "12.5"},  {100, "100"},       {-0.25, "-0.25"},
                 {1e-7, "0.0000001"}, {123456789012345.0, "123456789012345"}, {0.1 + 0.2, "0.3"},
                 {2.675, "2.675"},    {1e16, "10000000000000000"}};
    for (const auto& c : cases) EXPECT_EQ(SpreadsheetReader::numberText(c.value), c.text) << c.value;
}

TEST_F(Spreadsheet, ExportOpensAWorkbookThatReadsBack)
{
    QString opened;
    // Records the path instead of starting a program. The lambda refers to the local variable, so
    // it must be taken out again before this test returns.
    tp::setSpreadsheetOpener([&](const QString& f) { opened = f; });
    const QString file = tp::ShowInSpreadsheet({"项目", "金额"}, {{"销售收入", "1200.5"}, {"", "3"}});
    tp::setSpreadsheetOpener({});
    // The opener must receive the same path that the call returns to its caller.
    EXPECT_EQ(opened, file);
    SpreadsheetReader r;
    ASSERT_TRUE(r.open(file));
    EXPECT_EQ(r.cell(1, 1), "项目");
    // The titles take row 1, so the first data row is sheet row 2. The empty text in the second
    // data row must not shift the 3 out of column 2.
    EXPECT_EQ(r.cell(2, 1), "销售收入");
    EXPECT_EQ(r.cell(2, 2), "1200.5");
    EXPECT_EQ(r.cell(3, 1), "");
    EXPECT_EQ(r.cell(3, 2), "3");
    // The export chose this path itself and was not given the fixture's directory, so the test
    // deletes the file on its own.
    QFile::remove(file);
}

} // namespace
