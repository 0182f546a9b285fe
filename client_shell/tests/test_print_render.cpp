// The template format, the renderer (bands, pages, sums, formats, unknown names) and the document
// print routines as their templates receive them, read back from the pages and from PDF.
#include "print_test_support.h"
#include "test_shell_support.h"

#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/printing/GridExport.h"
#include "client_shell/printing/ReportPreview.h"
#include "client_shell/U_Print.h"
#include "client_shell/printing/U_Public_Money.h"
#include "protocol/IniFile.h"
#include "server_access/MsgService.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPrinter>
#include <functional>
#include <QTemporaryDir>

using namespace tp::report;
using printtest::JobRecorder;
using tp::ClientDataSet;
using tp::Currency;

namespace {

// Works on the templates under binFolder() themselves. C_Name and C_Tel are set because the
// documents and vouchers print them as the company's own name and telephone.
class PrintRender : public ::testing::Test {
protected:
    void SetUp() override
    {
        shelltest::resetSession();
        U_Public::setProgramFolder(printtest::binFolder());
        U_Public::Setup_JhdPrint = U_Public::Setup_XsdPrint = 0;
        // Has to follow the two switches, because it takes the layout names such as xsd or xsd_wch
        // from them.
        U_Public::SetReportName();
        U_Public::C_Name = "星河通讯";
        U_Public::C_Tel = "0571-8888";
    }
    void TearDown() override { U_Public::setProgramFolder(QString()); }
};

// A small page whose positions can be worked out by hand: 60 high with margins of 5 leaves 50 for
// the bands, and one line of text takes 5.
Template simpleTemplate()
{
    Template t;
    t.pageSize = QSizeF(100, 60);
    t.margins = QMarginsF(5, 5, 5, 5);
    Band head{"reportHeader", "", 10, {{Item::Kind::Text, QRectF(0, 0, 90, 10), "单号：[单号]"}}};
    Band ph{"header", "", 5, {{Item::Kind::Text, QRectF(0, 0, 30, 5), "名称"}}};
    // The field names here differ in case from the columns P_Name and zje in rows(), so the tests
    // also depend on lookup ignoring case.
    Item name{Item::Kind::Text, QRectF(0, 0, 30, 5), "[p_name]"};
    Item amount{Item::Kind::Text, QRectF(30, 0, 30, 5), "[ZJE]", "0.00"};
    Band data{"data", "lines", 5, {name, amount}};
    Band sum{"summary", "lines", 5, {{Item::Kind::Text, QRectF(0, 0, 60, 5), "合计：[SUM(zje)] 共[COUNT]行"}}};
    // The page total is known only once all the rows are laid out, so this band checks that it is
    // filled in on the earlier pages too.
    Band foot{"pageFooter", "", 5, {{Item::Kind::Text, QRectF(0, 0, 60, 5), "[PAGE]/[PAGES]"}}};
    t.bands = {head, ph, data, sum, foot};
    return t;
}

// Row i, counted from 0, is named "机" and i + 1 and has the amount i.5, so the sum over n rows is
// n * n / 2: 72 for 12 rows.
RowTable rows(int n)
{
    RowTable r;
    r.names = {"P_Name", "zje"};
    for (int i = 0; i < n; ++i) r.rows.append({QStringLiteral("机%1").arg(i + 1), QStringLiteral("%1.5").arg(i)});
    return r;
}

// Gives the top of the first item whose whole text matches. No match gives -1, which the tests use
// to show that something is absent from a page.
double yOf(const Document& d, int page, const QString& text)
{
    for (const Primitive& p : d.pages[page].items)
        if (p.text == text) return p.rect.y();
    return -1;
}

} // namespace

TEST_F(PrintRender, DataBandRepeatsPerRowAcrossPagesWithHeadersSumsAndPageNumbers)
{
    ReportData data;
    data.variables.insert("单号", "CK001");
    data.sources.insert("lines", rows(12));
    const Document d = layout(simpleTemplate(), data);
    // content 5..55, the footer leaves 5..50: page 1 holds the report header, the column header
    // and 6 rows; page 2 the column header again, the other 6 rows and the summary
    ASSERT_EQ(d.pages.size(), 2);
    EXPECT_TRUE(d.unknownNames.isEmpty()) << d.unknownNames.join(',').toStdString();
    EXPECT_DOUBLE_EQ(yOf(d, 0, "单号：CK001"), 5);
    // The margin of 5, the report header of 10 and the column header of 5 put the first row at 20.
    // The sixth starts at 20 + 5 * 5 = 45 and ends at 50, where the page footer begins.
    EXPECT_DOUBLE_EQ(yOf(d, 0, "机1"), 20);
    EXPECT_DOUBLE_EQ(yOf(d, 0, "机6"), 45);
    EXPECT_EQ(yOf(d, 0, "机7"), -1);
    EXPECT_EQ(yOf(d, 1, "单号：CK001"), -1); // the report header prints once
    EXPECT_DOUBLE_EQ(yOf(d, 1, "名称"), 5);
    // Without the report header the rows start 10 higher than on the first page, straight below
    // the repeated column header.
    EXPECT_DOUBLE_EQ(yOf(d, 1, "机7"), 10);
    // The sixth row's 5.5 comes out as 5.50 because the item has the format 0.00; the sum below
    // has no format and prints as plain 72.
    EXPECT_TRUE(d.texts(0).contains("5.50")); // number format on the field
    // 0.5+1.5+...+11.5 = 72
    EXPECT_TRUE(d.texts(1).contains("合计：72 共12行")) << d.texts(1).join('|').toStdString();
    EXPECT_TRUE(d.texts(0).contains("1/2"));
    EXPECT_TRUE(d.texts(1).contains("2/2"));
}

TEST_F(PrintRender, NumberFormatsAndUnknownNames)
{
    const struct {
        const char* value;
        const char* format;
        const char* out;
    } cases[] = {{"1234.5", "0.00", "1234.50"}, {"1234567.456", "#,##0.00", "1,234,567.46"}, {"-1234", "#,##0", "-1,234"},
                 {"2.5", "0", "3"},             {"abc", "0.00", "abc"},                 {"7", "", "7"}};
    // A half rounds up, as 2.5 becomes 3 and not the even 2. Text that is no number and an empty
    // format both leave the value as it was.
    for (const auto& c : cases) EXPECT_EQ(formatNumber(c.value, c.format), QString::fromUtf8(c.out)) << c.value;

    Template t = simpleTemplate();
    t.bands[2].items.append({Item::Kind::Text, QRectF(60, 0, 30, 5), "[颜色][p_missing]"});
    ReportData data;
    data.sources.insert("lines", rows(1));
    const Document d = layout(t, data);
    // 单号 is in the list because this data sets no variables, and it comes first because the report
    // header is laid out before the rows.
    EXPECT_EQ(d.unknownNames, (QStringList{"单号", "颜色", "p_missing"}));
    EXPECT_TRUE(d.texts(0).contains("单号：")); // printed empty
}

TEST_F(PrintRender, TemplateSurvivesJsonAndRejectsStrangeFiles)
{
    Template t = simpleTemplate();
    t.description = "测试";
    t.landscape = true;
    t.printer = "前台";
    t.copies = 2;
    // The values differ from those of a plain template, so a setting lost on the way through JSON
    // makes the comparison fail.
    t.labels = {true, 35, 25.5, 3, 1, 0};
    t.bands[2].items.append({Item::Kind::Barcode, QRectF(1, 2, 3, 4), "[条码]"});
    t.bands[2].items.last().symbology = "ean13";
    Template back;
    ASSERT_TRUE(fromJson(toJson(t), back, nullptr));
    EXPECT_EQ(back, t);

    QString error;
    EXPECT_FALSE(fromJson("{\"format\":\"other\"}", back, &error));
    // The format name is accepted here and the version is not; the message has to give the number
    // found.
    EXPECT_FALSE(fromJson(QByteArray("{\"format\":\"tavrix-pelmo-template\",\"version\":99,\"page\":{}}"), back, &error));
    EXPECT_TRUE(error.contains("99"));
    EXPECT_EQ(fileName("rkd.rmf"), "rkd.tpr");
    // The dot in 10.5*2.55 is not the start of a file extension: the name keeps all its text and
    // just gains .tpr, while .rmf and .fr3 are replaced.
    EXPECT_EQ(fileName("一行三枚(10.5*2.55)"), "一行三枚(10.5*2.55).tpr");
    EXPECT_EQ(fileName("一行三枚(10.5*2.55).fr3"), "一行三枚(10.5*2.55).tpr");
}

// Every shipped template shows each variable of its kind, names nothing else, and renders.
TEST_F(PrintRender, ShippedTemplatesShowEveryVariableAndNameNothingUnknown)
{
    const QStringList docs{"rkd", "rkd_wch", "thd", "thd_wch", "xsd", "xsd_wch", "xsthd", "xsthd_wch", "cgdd",
                           "xsdd", "khjh", "xshhd", "bsd", "byd", "dbd", "skd", "fkd", "POSXP", "POSDJ", "Wxdj", "Wxjs1"};
    const QStringList labels{"一行三枚(10.5*2.55)", "一行一枚(4*3)", "一行一枚(4*8)", "一行二枚(10*3.5)"};
    // The counts tie these lists to the folders, so a template added to a folder but not named
    // here fails the test instead of going unchecked.
    EXPECT_EQ(list("report").size(), docs.size());
    EXPECT_EQ(list("BarCode").size(), labels.size());
    // The assertions inside leave this lambda and not the test, so one broken template does not
    // keep the others from being checked.
    auto check = [](const QString& folder, const QString& name) {
        SCOPED_TRACE((folder + "/" + name).toStdString());
        Template t;
        QString error;
        ASSERT_TRUE(loadFile(findPath(folder, name), t, &error)) << error.toStdString();
        const Catalogue c = catalogueFor(folder, name);
        ReportData data;
        // Each variable's value is its own name in angle brackets, which can be found in the
        // printed text and does not match a mere caption.
        for (const QString& v : c.variables) data.variables.insert(v, "<" + v + ">");
        // The three possible row sources are filled from the catalogue; the first is called
        // "labels" for label sheets and "lines" for documents.
        for (const auto& [src, fields] : {std::pair{QString(folder == "BarCode" ? "labels" : "lines"), c.lineFields},
                                          std::pair{QString("issued"), c.issuedFields},
                                          std::pair{QString("member"), c.memberFields}}) {
            RowTable r;
            r.names = fields;
            QStringList row;
            // The barcode field needs a value that can be encoded: 13 digits whose last one is the
            // right check digit. For the other fields any text will do.
            for (const QString& f : fields) row << (f == "条码" ? "6901234567892" : "1");
            r.rows = {row, row};
            data.sources.insert(src, r);
        }
        const Document d = layout(t, data);
        EXPECT_TRUE(d.unknownNames.isEmpty()) << d.unknownNames.join(',').toStdString();
        ASSERT_FALSE(d.pages.isEmpty());
        QString all;
        for (int p = 0; p < d.pages.size(); ++p) all += d.texts(p).join('\n');
        for (const QString& v : c.variables) EXPECT_TRUE(all.contains("<" + v + ">")) << v.toStdString();
        if (folder == "BarCode") {
            for (const QString& f : c.lineFields)
                if (f != "条码" && name == "一行一枚(4*8)") EXPECT_TRUE(all.contains("1")) << f.toStdString();
            // The sheet settings window shows this description for the chosen sheet, so a label
            // template may not leave it empty.
            EXPECT_FALSE(t.description.isEmpty());
        }
        EXPECT_FALSE(renderImage(d, 0, 96).isNull());
    };
    for (const QString& n : docs) check("report", n);
    for (const QString& n : labels) check("BarCode", n);
}

TEST_F(PrintRender, DocumentPrintsSetTheirVariablesInTheGeneralFormat)
{
    JobRecorder rec;
    ClientDataSet lines;
    printtest::formLines(lines, {{"G1", "苹果手机", "SN1", 1, 100, 100}});
    U_Record::TPrintck r;
    r.khmc = "张三";
    r.yfje = Currency::fromInt(100);
    r.sfje = Currency::fromDouble(1234.5);
    r.khqk = "客户欠款：0.00";
    // djid is not set, so the variable 单号 is passed but empty; the caption still prints, and the
    // name does not count as unknown.
    U_Print::Print_Xsck(r, lines, true); // unsaved: no number
    ASSERT_EQ(rec.jobs.size(), 1);
    EXPECT_TRUE(rec.last().templatePath.endsWith("report/xsd.tpr"));
    EXPECT_TRUE(rec.last().preview);
    EXPECT_EQ(rec.var("应收金额"), "100");
    // Amounts go out without padded zeros: 100, 1234.5, and 0 for the discount that was not set.
    EXPECT_EQ(rec.var("实收金额"), "1234.5");
    EXPECT_EQ(rec.var("优惠金额"), "0");
    EXPECT_EQ(rec.var("单号"), "");
    EXPECT_EQ(rec.var("单位名称"), "星河通讯");
    EXPECT_EQ(rec.var("单位联系电话"), "0571-8888");
    const QStringList page = rec.last().doc.texts(0);
    EXPECT_TRUE(page.contains("单号：")) << page.join('|').toStdString();
    EXPECT_TRUE(page.contains("苹果手机"));
    EXPECT_TRUE(page.contains(U_Public::UpperMoney(Currency::fromInt(100)))); // capital figures of the due amount

    // the routines' variable names by kind, and the option switching the layout file
    const struct {
        // One row for each print routine with its file and two variable names it must pass. The
        // stock documents at the end have no amount due, so 经办人 stands in that column.
        std::function<void()> print;
        const char* file;
        const char* due;
        const char* ware;
    } kinds[] = {
        {[&] { U_Print::Print_Cgjh({}, lines, false); }, "rkd.tpr", "应付金额", "收货仓库"},
        {[&] { U_Print::Print_Cgth({}, lines, false); }, "thd.tpr", "应收金额", "收货仓库"},
        {[&] { U_Print::Print_Xsth({}, lines, false); }, "xsthd.tpr", "应付金额", "收货仓库"},
        {[&] { U_Print::Print_Khjh({}, lines, false); }, "khjh.tpr", "应收金额", "借出仓库"},
        {[&] { U_Print::Print_Xsdd({}, lines, false); }, "xsdd.tpr", "订货金额", "出货仓库"},
        {[&] { U_Print::Print_Cgdd({}, lines, false); }, "cgdd.tpr", "订货金额", "收货仓库"},
        {[&] { U_Print::Print_Kcbs({}, lines, false); }, "bsd.tpr", "经办人", "报损仓库"},
        {[&] { U_Print::Print_Kcby({}, lines, false); }, "byd.tpr", "经办人", "报溢仓库"},
        {[&] { U_Print::Print_Kcdb({}, lines, false); }, "dbd.tpr", "经办人", "发货仓库"},
    };
    for (const auto& k : kinds) {
        k.print();
        SCOPED_TRACE(k.file);
        // The slash makes the comparison cover the whole file name; without it xsthd.tpr would
        // also pass for thd.tpr.
        EXPECT_TRUE(rec.last().templatePath.endsWith(QString("/") + k.file));
        EXPECT_FALSE(rec.last().preview);
        // The records are default ones, so it is the presence of the names that is checked and not
        // their values.
        EXPECT_TRUE(rec.last().data.variables.contains(QString::fromUtf8(k.due)));
        EXPECT_TRUE(rec.last().data.variables.contains(QString::fromUtf8(k.ware)));
        EXPECT_TRUE(rec.last().doc.unknownNames.isEmpty()) << rec.last().doc.unknownNames.join(',').toStdString();
    }
    U_Public::Setup_JhdPrint = 1;
    // The switch takes effect once the names are picked again; the print routine then uses the
    // rkd_wch layout.
    U_Public::SetReportName();
    U_Print::Print_Cgjh({}, lines, false);
    EXPECT_TRUE(rec.last().templatePath.endsWith("/rkd_wch.tpr"));
}

TEST_F(PrintRender, ExchangePutsTheCaptionInsideTheAmount)
{
    JobRecorder rec;
    ClientDataSet back, out;
    // The goods coming back and the goods going out are separate data sets, and the template
    // prints them as two sets of lines.
    printtest::formLines(back, {{"G1", "旧机", "SN1", 1, 300, 300}});
    printtest::formLines(out, {{"G2", "新机", "SN2", 1, 200, 200}});
    U_Record::TPrintck r;
    r.yfje = Currency::fromInt(100);
    r.sfje = Currency::fromInt(100);
    r.hh_tje = Currency::fromInt(300);
    r.hh_sje = Currency::fromInt(200);
    // hhfkzt decides the wording: 1 prints a refund (应退, 实退), 0 a payment (应收, 实收). The variable
    // names stay the same, so the template needs no condition of its own.
    for (int refund : {1, 0}) {
        r.hhfkzt = refund;
        U_Print::Print_Xshh(r, back, out, true);
        EXPECT_EQ(rec.var("应收金额"), refund ? "应退金额：100" : "应收金额：100");
        EXPECT_EQ(rec.var("实收金额"), refund ? "实退金额：100" : "实收金额：100");
    }
    EXPECT_EQ(rec.var("退回总额"), "300");
    const QString all = rec.allText();
    EXPECT_TRUE(all.contains("旧机") && all.contains("新机")); // both line sets
    EXPECT_TRUE(rec.last().doc.unknownNames.isEmpty());
}

TEST_F(PrintRender, VouchersPrintFixedAmountsAndCapitalFiguresToPdf)
{
    JobRecorder rec;
    U_Record::TPrint_Khskd k;
    k.Skje = Currency::fromInt(100);
    k.khmc = "李四";
    k.rq = "2024-05-01";
    U_Print::Print_Khskd(k);
    ASSERT_EQ(rec.jobs.size(), 1);
    EXPECT_TRUE(rec.last().preview);
    // Unlike the documents, vouchers always show two decimals behind the currency sign: 100
    // becomes ￥100.00 and 0.5 below becomes ￥0.50.
    EXPECT_EQ(rec.var("金额小写"), "￥100.00");
    EXPECT_EQ(rec.var("金额大写"), U_Public::UpperMoney(Currency::fromInt(100)));
    // The company receives the money on this voucher and pays it on the supplier's, so its name
    // appears there as 付款单位.
    EXPECT_EQ(rec.var("收款单位"), "星河通讯");

    QTemporaryDir dir;
    const QString pdf = dir.filePath("skd.pdf");
    ASSERT_TRUE(writePdf(rec.last().doc, pdf, nullptr));
    const QString text = printtest::pdfText(pdf);
    EXPECT_TRUE(text.contains("￥100.00")) << text.toStdString();
    EXPECT_TRUE(text.contains("金额大写")) << text.toStdString();
    // The capital figures spell out the zero places: one hundred, no tens, no units.
    EXPECT_TRUE(text.contains("壹佰零拾零元"));
    EXPECT_TRUE(text.contains("零分整"));
    EXPECT_TRUE(text.contains("李四"));

    U_Record::TPrint_Ghsfkd g;
    g.fkje = Currency::fromDouble(0.5);
    U_Print::Print_Ghsfkd(g);
    EXPECT_EQ(rec.var("金额小写"), "￥0.50");
    EXPECT_EQ(rec.var("付款单位"), "星河通讯");
    EXPECT_TRUE(rec.last().templatePath.endsWith("/fkd.tpr"));

    // a sale to PDF: the due amount of 100 prints as 100
    ClientDataSet lines;
    printtest::formLines(lines, {{"G1", "苹果手机", "SN1", 1, 100, 100}});
    U_Record::TPrintck s;
    s.yfje = Currency::fromInt(100);
    s.djid = "CK0001";
    U_Print::Print_Xsck(s, lines, true);
    ASSERT_TRUE(writePdf(rec.last().doc, dir.filePath("xsd.pdf"), nullptr));
    const QString sale = printtest::pdfText(dir.filePath("xsd.pdf"));
    // The space after 100 matters: it tells this amount from 100.00, which would begin with the
    // same characters.
    EXPECT_TRUE(sale.contains("应收金额：100 ")) << sale.toStdString();
    EXPECT_TRUE(sale.contains("CK0001"));
}

// Every way a PDF leaves the programs: the preview's "导出PDF", printing to a PDF file from the
// print dialog, and a grid's print; each must give back the characters it shows when searched.
TEST_F(PrintRender, PdfsGiveBackTheCharactersTheyShowNotRadicals)
{
    const QString shown = printtest::kRadicalGlyphText;
    ReportData data;
    data.variables.insert("单号", shown);
    RowTable lines;
    lines.names = {"P_Name", "zje"};
    lines.rows.append(QStringList{"手机", "1999"});
    data.sources.insert("lines", lines);
    const Document doc = layout(simpleTemplate(), data);

    // The grid prints from a data set and not from a laid-out document, so the same text is put
    // into a record of its own.
    ClientDataSet ds;
    ds.addFieldDef("name", tp::FieldType::String, 100);
    ds.CreateDataSet();
    ds.Append();
    ds.FieldByName("name").setAsString(shown);
    ds.Post();
    // Owns the grid and is declared after the data set, so the grid is destroyed before the data
    // it shows.
    QWidget form;
    auto* grid = new DBGridEh(&form);
    grid->setDataSet(&ds);
    grid->addColumn("name", "名称", 400);

    QTemporaryDir dir;
    // Each way writes the text to the given path and returns whether that worked, so one loop can
    // check them all.
    const struct {
        const char* way;
        std::function<bool(const QString&)> write;
    } ways[] = {
        {"preview export", [&](const QString& path) { return TReportPreview(doc).exportPdf(path); }},
        {"print to file",
         [&](const QString& path) {
             QPrinter printer(QPrinter::HighResolution);
             printer.setOutputFormat(QPrinter::PdfFormat);
             printer.setOutputFileName(path);
             return print(doc, printer);
         }},
        {"grid print",
         [&](const QString& path) {
             QPrinter printer(QPrinter::HighResolution);
             printer.setOutputFormat(QPrinter::PdfFormat);
             printer.setOutputFileName(path);
             return U_Public::PrintGridTo(grid, "商品信息", &printer) == 1;
         }},
    };
    for (const auto& w : ways) {
        const QString path = dir.filePath(QString::fromLatin1(w.way) + ".pdf");
        ASSERT_TRUE(w.write(path)) << w.way;
        const QString text = printtest::pdfText(path);
        // An empty text would pass the radical check below without a single character being looked
        // at.
        ASSERT_FALSE(text.isEmpty()) << w.way << ": pdftotext read nothing";
        // The words are looked for one by one, because pdftotext may separate them differently
        // from the original spaces.
        for (const QString& word : shown.split(u' '))
            EXPECT_TRUE(text.contains(word)) << w.way << ": " << word.toStdString() << " not in " << text.toStdString();
        // The ranges are the Unicode radicals (2E80 to 2FDF) and strokes (31C0 to 31EF). Many look
        // just like an ordinary character, as U+2F00 does like U+4E00, but a search for the
        // ordinary one does not find them.
        for (QChar c : text)
            EXPECT_FALSE((c.unicode() >= 0x2E80 && c.unicode() <= 0x2FDF) || (c.unicode() >= 0x31C0 && c.unicode() <= 0x31EF))
                << w.way << ": radical U+" << QString::number(c.unicode(), 16).toStdString() << " in " << text.toStdString();
    }
}

// The shipped document templates: no two framed boxes of a band overlap, each sum stands in the
// box of the column it sums with 合计 ending where the first sum begins, and a serial number of
// fifteen digits (a phone's IMEI) fits its column.
TEST_F(PrintRender, ShippedTemplatesSumUnderTheirColumnsAndKeepSerialsWhole)
{
    QFont font;
    font.setFamilies({"DejaVu Sans", tp::report::defaultFontFamily()}); // the renderer's digits
    for (const QString& name : list("report")) {
        SCOPED_TRACE(name.toStdString());
        Template t;
        QString error;
        // completeBaseName() takes off the last extension alone, and findPath() adds it again.
        ASSERT_TRUE(loadFile(findPath("report", QFileInfo(name).completeBaseName()), t, &error)) << error.toStdString();
        QHash<QString, QRectF> columns; // a data band's box by its field
        for (const Band& b : t.bands) {
            QList<Item> framed;
            for (const Item& it : b.items)
                if (it.frame) framed << it;
            // Compares each pair once. Boxes that merely share an edge do not intersect for
            // QRectF, so adjoining columns pass.
            for (int i = 0; i < framed.size(); ++i)
                for (int j = i + 1; j < framed.size(); ++j)
                    EXPECT_FALSE(framed[i].rect.intersects(framed[j].rect))
                        << b.type.toStdString() << ": " << framed[i].text.toStdString() << " over " << framed[j].text.toStdString();
            // Filled as the bands go by, so the data band has to stand before the summary that
            // looks its columns up.
            if (b.type == "data")
                for (const Item& it : framed) columns.insert(it.text, it.rect);
            if (b.type != "summary") continue;
            // Larger than any box position, so a summary with a framed 合计 but no sum fails the
            // comparison below.
            double firstSum = 1e9;
            for (const Item& it : framed) {
                if (!it.text.startsWith("[SUM(")) continue;
                // Cuts the field out of the sum: "[SUM(zje)]" has 10 characters, mid(5, 3) gives
                // "zje", and the brackets turn it into the key "[zje]".
                const QString field = "[" + it.text.mid(5, it.text.size() - 7) + "]";
                ASSERT_TRUE(columns.contains(field)) << it.text.toStdString();
                EXPECT_EQ(it.rect.left(), columns[field].left()) << it.text.toStdString();
                EXPECT_EQ(it.rect.width(), columns[field].width()) << it.text.toStdString();
                firstSum = std::min(firstSum, it.rect.left());
            }
            // A second pass, because the leftmost sum is known only after all the boxes have been
            // seen.
            for (const Item& it : framed)
                if (it.text == "合计") EXPECT_EQ(it.rect.right(), firstSum);
        }
        // Templates without a framed serial number column have nothing to measure.
        if (columns.contains("[ch]")) {
            const Item* serial = nullptr;
            for (const Band& b : t.bands)
                for (const Item& it : b.items)
                    if (b.type == "data" && it.text == "[ch]") serial = &it;
            ASSERT_TRUE(serial);
            // at 100 dots a millimetre, as the renderer sizes its type
            font.setPixelSize(qRound(serial->fontSize * 25.4 / 72.0 * 100));
            const double mm = QFontMetricsF(font).horizontalAdvance("869123456789012") / 100.0;
            // One millimetre is kept as room beside the digits.
            EXPECT_LE(mm + 1, serial->rect.width()) << "a serial number needs " << mm << " mm";
        }
    }
}

TEST_F(PrintRender, MissingOrBrokenTemplateSaysSoAndPrintsNothing)
{
    JobRecorder rec;
    tp::MessageRecorder msgs;
    QTemporaryDir dir;
    // Points the program at an empty folder, so the template cannot be found there.
    U_Public::setProgramFolder(dir.path());
    ClientDataSet lines;
    printtest::formLines(lines, {});
    U_Print::Print_Xsck({}, lines, true);
    EXPECT_TRUE(rec.jobs.isEmpty());
    // One message that names the file, and no job: a failed load must not reach the printer or the
    // preview.
    ASSERT_EQ(msgs.count(), 1);
    EXPECT_TRUE(msgs.last().request.text.contains("xsd.tpr")) << msgs.last().request.text.toStdString();

    QDir(dir.path()).mkpath("report");
    QFile f(dir.filePath("report/skd.tpr"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not json");
    // Closing writes the buffered text out before the print routine reads the file.
    f.close();
    U_Print::Print_Khskd({});
    EXPECT_TRUE(rec.jobs.isEmpty());
    EXPECT_TRUE(msgs.last().request.text.contains("skd.tpr"));
}

TEST_F(PrintRender, UserCopyOfATemplateWinsAndTheDesignerWritesThere)
{
    const QString userCopy = QDir(userFolder("report")).filePath("xsd.tpr");
    // A copy left over from an earlier run would win over the installed template and spoil the
    // first check.
    QFile::remove(userCopy);
    // The old .rmf name is asked for and the .tpr file is found.
    EXPECT_EQ(findPath("report", "xsd.rmf"), QDir(printtest::binFolder()).filePath("report/xsd.tpr"));
    Template t;
    t.description = "mine";
    ASSERT_TRUE(saveFile(userCopy, t, nullptr));
    EXPECT_EQ(findPath("report", "xsd.tpr"), userCopy);
    EXPECT_EQ(writablePath("report", "xsd.tpr"), userCopy);
    // Removed again, because this nearly empty template would otherwise be used wherever a sale is
    // printed.
    QFile::remove(userCopy);
}

TEST_F(PrintRender, PreviewPagesZoomsAndExports)
{
    ReportData data;
    // The first page holds 6 rows and a later one at most 8, so 30 rows take at least four pages,
    // enough for the page commands.
    data.sources.insert("lines", rows(30));
    TReportPreview dlg(layout(simpleTemplate(), data));
    ASSERT_GT(dlg.pageCount(), 2);
    dlg.findChild<QAction*>("actLast")->trigger();
    // Pages count from 0, so the last one is pageCount() - 1.
    EXPECT_EQ(dlg.page(), dlg.pageCount() - 1);
    dlg.findChild<QAction*>("actPrior")->trigger();
    EXPECT_EQ(dlg.page(), dlg.pageCount() - 2);
    dlg.findChild<QAction*>("actZoomIn")->trigger();
    EXPECT_DOUBLE_EQ(dlg.zoom(), 1.25);
    QTemporaryDir dir;
    ASSERT_TRUE(dlg.exportPdf(dir.filePath("p.pdf")));
    const QString text = printtest::pdfText(dir.filePath("p.pdf"));
    // The thirtieth row is the last, so finding it shows that the export reaches the end of the
    // data.
    EXPECT_TRUE(text.contains("机30"));
}
