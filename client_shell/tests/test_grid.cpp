// The grid: title-click sorting, footers, layouts in Grid.ini, the column chooser, export to .xlsx
// and the printed listing.
#include "client_shell/DBGridEh.h"
#include "client_shell/F_SeTtitle.h"
#include "client_shell/GridExport.h"
#include "server_access/U_Public_Net.h"
#include "server_access/MsgService.h"
#include "protocol/Exception.h"
#include "protocol/IniFile.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QListWidget>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtEndian>

#include <zlib.h>

using tp::ClientDataSet;
using tp::Currency;
using tp::FieldType;

namespace {

// A small list: code, name, quantity, amount, remark (memo).
void fill(ClientDataSet& ds)
{
    ds.clearFieldDefs();
    ds.addFieldDef("code", FieldType::String, 20);
    ds.addFieldDef("name", FieldType::String, 50);
    ds.addFieldDef("sl", FieldType::Float);
    ds.addFieldDef("je", FieldType::Currency);
    ds.addFieldDef("bz", FieldType::Memo);
    ds.CreateDataSet();
    const struct {
        const char* code;
        const char* name;
        double sl;
        double je;
        const char* bz;
    } rows[] = {{"A01", "苹果", 2, 10.5, "z"}, {"A02", "梨", 5, 3.25, "a"}, {"A03", "桃", 1, 100, "m"}};
    for (const auto& r : rows) {
        ds.Append();
        ds.FieldByName("code").setAsString(QString::fromUtf8(r.code));
        ds.FieldByName("name").setAsString(QString::fromUtf8(r.name));
        ds.FieldByName("sl").setAsFloat(r.sl);
        ds.FieldByName("je").setAsCurrency(Currency::fromDouble(r.je));
        ds.FieldByName("bz").setAsString(QString::fromUtf8(r.bz));
        ds.Post();
    }
}

QStringList codes(const DBGridEh& g)
{
    QStringList out;
    for (int r = 0; r < g.dataModel()->rowCount(); ++r) out << g.cellText(r, "code");
    return out;
}

// A form with one grid, set up as forms do.
struct GridForm {
    QWidget form;
    DBGridEh* grid;
    ClientDataSet ds;
    explicit GridForm(int tag = 0)
    {
        form.setObjectName("F_Test");
        grid = new DBGridEh(&form);
        grid->setObjectName("DBGridEh1");
        grid->setTag(tag);
        fill(ds);
        grid->setDataSet(&ds);
        grid->addColumn("code", "编码", 60);
        grid->addColumn("name", "名称", 90);
        grid->addColumn("sl", "数量", 50);
        grid->addColumn("je", "金额", 70);
        grid->addColumn("bz", "备注", 70);
        U_Public::SetDBGrid(&form);
        form.resize(500, 300);
        grid->resize(480, 280);
        form.show();
        QCoreApplication::processEvents();
    }
    void clickTitle(const QString& field)
    {
        QHeaderView* h = grid->horizontalHeader();
        const int c = grid->logicalColumn(field);
        const QPoint pos(h->sectionViewportPosition(c) + h->sectionSize(c) / 2, h->height() / 2);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, Qt::NoModifier, pos);
    }
};

// ---- a minimal zip reader for the checks of the exported file ----
QByteArray zipEntry(const QByteArray& zip, const QString& name)
{
    auto u16 = [&](qsizetype at) { return qFromLittleEndian<quint16>(zip.constData() + at); };
    auto u32 = [&](qsizetype at) { return qFromLittleEndian<quint32>(zip.constData() + at); };
    const qsizetype eocd = zip.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (eocd < 0) return {};
    const int entries = u16(eocd + 10);
    qsizetype at = u32(eocd + 16);
    for (int i = 0; i < entries; ++i) {
        const int method = u16(at + 10);
        const quint32 csize = u32(at + 20), usize = u32(at + 24);
        const int nlen = u16(at + 28), xlen = u16(at + 30), clen = u16(at + 32);
        const quint32 local = u32(at + 42);
        const QString n = QString::fromUtf8(zip.mid(at + 46, nlen));
        at += 46 + nlen + xlen + clen;
        if (n != name) continue;
        const qsizetype data = local + 30 + u16(local + 26) + u16(local + 28);
        const QByteArray comp = zip.mid(data, csize);
        if (method == 0) return comp;
        QByteArray out(int(usize), '\0');
        z_stream zs{};
        inflateInit2(&zs, -MAX_WBITS);
        zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(comp.constData()));
        zs.avail_in = uInt(comp.size());
        zs.next_out = reinterpret_cast<Bytef*>(out.data());
        zs.avail_out = uInt(out.size());
        inflate(&zs, Z_FINISH);
        inflateEnd(&zs);
        return out;
    }
    return {};
}

} // namespace

// ------------------------------------------------------------------------------------------------

TEST(GridSort, TitleClicksCycleDescendingAscendingAndReplaceTheIndex)
{
    GridForm f(0);
    f.clickTitle("sl");
    EXPECT_EQ(codes(*f.grid), (QStringList{"A02", "A01", "A03"})); // descending first
    EXPECT_EQ(f.ds.IndexName(), "px");
    EXPECT_EQ(f.grid->sortMarker("sl"), DBGridEh::SortMarker::Down);
    f.clickTitle("sl");
    EXPECT_EQ(codes(*f.grid), (QStringList{"A03", "A01", "A02"}));
    f.clickTitle("sl");
    EXPECT_EQ(codes(*f.grid), (QStringList{"A02", "A01", "A03"}));

    // another column starts again from descending; only one index "px" remains
    f.clickTitle("je");
    EXPECT_EQ(codes(*f.grid), (QStringList{"A03", "A01", "A02"}));
    EXPECT_EQ(f.ds.indexNames(), QStringList{"px"});
    EXPECT_EQ(f.grid->sortMarker("sl"), DBGridEh::SortMarker::None);
    f.clickTitle("je");
    EXPECT_EQ(codes(*f.grid), (QStringList{"A02", "A01", "A03"}));

    // a memo column leaves the order as it was
    f.clickTitle("bz");
    EXPECT_EQ(codes(*f.grid), (QStringList{"A02", "A01", "A03"}));
    EXPECT_EQ(f.grid->sortMarker("je"), DBGridEh::SortMarker::Up);
}

TEST(GridSort, NewAnswerDropsTheSortAndEditableGridsDoNotSort)
{
    GridForm f(0);
    f.clickTitle("code");
    ASSERT_EQ(f.grid->sortMarker("code"), DBGridEh::SortMarker::Down);
    // what the generic query does with a new answer
    const tp::DataPacket p = f.ds.ToPacket();
    f.ds.setIndexName(QString());
    f.ds.LoadFromPacket(p);
    EXPECT_EQ(f.grid->sortMarker("code"), DBGridEh::SortMarker::None);
    EXPECT_FALSE(f.grid->horizontalHeader()->isSortIndicatorShown());
    f.clickTitle("code"); // starts from descending again
    EXPECT_EQ(codes(*f.grid), (QStringList{"A03", "A02", "A01"}));

    GridForm e(1);
    e.clickTitle("sl");
    EXPECT_EQ(codes(*e.grid), (QStringList{"A01", "A02", "A03"}));
    EXPECT_TRUE(e.ds.IndexName().isEmpty());
    const QModelIndex idx = e.grid->dataModel()->index(0, e.grid->logicalColumn("name"));
    EXPECT_TRUE(e.grid->dataModel()->flags(idx) & Qt::ItemIsEditable);
    // Enter moves on to the next cell of an editable grid
    e.grid->setCurrentIndex(e.grid->dataModel()->index(0, e.grid->logicalColumn("code")));
    QTest::keyClick(e.grid, Qt::Key_Return);
    EXPECT_EQ(e.grid->currentIndex().column(), e.grid->logicalColumn("name"));
    EXPECT_FALSE(f.grid->dataModel()->flags(idx) & Qt::ItemIsEditable);
}

TEST(GridFooter, CountsAndSumsFollowTheRows)
{
    GridForm f(0);
    f.grid->setFooter("code", FooterValueType::StaticText, "记录数：");
    f.grid->setFooter("name", FooterValueType::Count);
    f.grid->setFooter("sl", FooterValueType::Sum);
    f.grid->setFooter("je", FooterValueType::Sum);
    EXPECT_EQ(f.grid->footerText("code"), "记录数：");
    EXPECT_EQ(f.grid->footerText("name"), "3");
    EXPECT_EQ(f.grid->footerText("sl"), "8");
    EXPECT_EQ(f.grid->footerText("je"), "113.75");
    EXPECT_EQ(f.grid->footerText("bz"), "");

    f.ds.Append();
    f.ds.FieldByName("code").setAsString("A04");
    f.ds.FieldByName("sl").setAsFloat(0.5);
    f.ds.FieldByName("je").setAsCurrency(Currency::fromDouble(0.25));
    f.ds.Post();
    EXPECT_EQ(f.grid->footerText("name"), "4");
    EXPECT_EQ(f.grid->footerText("sl"), "8.5");
    EXPECT_EQ(f.grid->footerText("je"), "114.00");

    // sums count the rows the grid shows
    f.ds.setFilter([](const tp::RecordRef& r) { return r.FieldByName("sl").AsFloat() > 1; });
    f.ds.setFiltered(true);
    EXPECT_EQ(f.grid->footerText("name"), "2");
    EXPECT_EQ(f.grid->footerText("je"), "13.75");

    // the footer takes room below the rows: the last of many rows still shows in full
    f.ds.setFiltered(false);
    for (int i = 0; i < 60; ++i) {
        f.ds.Append();
        f.ds.FieldByName("code").setAsString(QString("C%1").arg(i));
        f.ds.Post();
    }
    QCoreApplication::processEvents();
    f.grid->scrollToBottom();
    QCoreApplication::processEvents();
    const QModelIndex last = f.grid->dataModel()->index(f.grid->dataModel()->rowCount() - 1, 0);
    const QRect r = f.grid->visualRect(last);
    EXPECT_TRUE(r.isValid());
    EXPECT_LE(r.bottom(), f.grid->viewport()->height());
    QWidget* footer = nullptr;
    for (QWidget* w : f.grid->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!w->inherits("QHeaderView") && w != f.grid->viewport() && w->objectName().isEmpty() && !w->inherits("QAbstractButton"))
            footer = w;
    ASSERT_NE(footer, nullptr);
    EXPECT_TRUE(footer->isVisible());
    EXPECT_EQ(footer->geometry().top(), f.grid->viewport()->geometry().bottom() + 1);
}

TEST(GridLayout, OrderWidthAndVisibilitySurviveInGridIni)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath("Grid.ini");
    tp::IniFile(ini).WriteString("F_Test", "Other", "keep");
    {
        GridForm f(0);
        QHeaderView* h = f.grid->horizontalHeader();
        h->moveSection(h->visualIndex(f.grid->logicalColumn("je")), 0);
        f.grid->setFieldColumnWidth("name", 123);
        f.grid->setColumnVisible("sl", false);
        f.grid->SaveGridLayoutIni(ini, "F_Test");
    }
    EXPECT_EQ(tp::IniFile(ini).ReadString("F_Test", "Other"), "keep");

    GridForm g(0);
    // a reload in between must not undo the layout
    g.grid->RestoreGridLayoutIni(ini, "F_Test");
    const tp::DataPacket p = g.ds.ToPacket();
    g.ds.LoadFromPacket(p);
    EXPECT_EQ(g.grid->columnFields(), (QStringList{"je", "code", "name", "sl", "bz"}));
    EXPECT_EQ(g.grid->visibleColumnFields(), (QStringList{"je", "code", "name", "bz"}));
    EXPECT_EQ(g.grid->fieldColumnWidth("name"), 123);
    EXPECT_EQ(g.grid->fieldColumnWidth("sl"), 50); // hidden, keeps the width it will show with

    // a grid of every field, restored before its dataset is open
    {
        ClientDataSet later;
        DBGridEh all;
        all.setObjectName("DBGridEh1");
        all.setDataSet(&later);
        all.RestoreGridLayoutIni(ini, "F_Test");
        fill(later);
        EXPECT_EQ(all.visibleColumnFields(), (QStringList{"je", "code", "name", "bz"}));
        EXPECT_EQ(all.fieldColumnWidth("name"), 123);
    }

    // a second grid of the form has keys of its own in the same section
    DBGridEh other(&g.form);
    other.setObjectName("DBGridEh2");
    other.setDataSet(&g.ds);
    other.SaveGridLayoutIni(ini, "F_Test");
    GridForm h(0);
    h.grid->RestoreGridLayoutIni(ini, "F_Test");
    EXPECT_EQ(h.grid->visibleColumnFields(), (QStringList{"je", "code", "name", "bz"}));
}

TEST(GridColumnChooser, RefusedRightShowsNothingAndTicksDecideVisibility)
{
    GridForm f(0);
    bool dialogSeen = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (QApplication::activeModalWidget()) {
            dialogSeen = true;
            QApplication::activeModalWidget()->close();
        }
    });
    watch.start(10);
    U_Public::SeTtitle(f.grid, [] { return false; });
    QTest::qWait(30);
    watch.stop();
    EXPECT_FALSE(dialogSeen);

    // granted: untick "数量" and save
    QStringList listed;
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<TF_SeTtitle*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->windowTitle(), "设置显示列");
        for (int i = 0; i < dlg->CheckListBox1->count(); ++i) listed << dlg->CheckListBox1->item(i)->text();
        dlg->CheckListBox1->item(2)->setCheckState(Qt::Unchecked);
        dlg->BitBtn1->click();
    });
    U_Public::SeTtitle(f.grid, [] { return true; });
    EXPECT_EQ(listed, (QStringList{"编码", "名称", "数量", "金额", "备注"}));
    EXPECT_FALSE(f.grid->isColumnVisible("sl"));

    // "退出" changes nothing
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<TF_SeTtitle*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->CheckListBox1->item(2)->checkState(), Qt::Unchecked);
        dlg->CheckListBox1->item(0)->setCheckState(Qt::Unchecked);
        dlg->BitBtn2->click();
    });
    U_Public::SeTtitle(f.grid, [] { return true; });
    EXPECT_TRUE(f.grid->isColumnVisible("code"));

    // hidden again the next time the form opens (the forms' layout convention)
    QTemporaryDir dir;
    qputenv("TP_SETTINGS_DIR", dir.path().toUtf8());
    U_Public::SaveGridLayouts(&f.form);
    EXPECT_TRUE(tp::IniFile(dir.filePath("Grid.ini")).ValueExists("F_Test", "DBGridEh1.Columns"));
    GridForm g(0);
    U_Public::RestoreGridLayouts(&g.form);
    qunsetenv("TP_SETTINGS_DIR");
    EXPECT_FALSE(g.grid->isColumnVisible("sl"));
    EXPECT_TRUE(g.grid->isColumnVisible("je"));
}

TEST(GridExport, WritesARealWorkbookWithTitlesAndValues)
{
    QTemporaryDir dir;
    GridForm f(0);
    f.grid->setColumnTitle("sl", "库存|数量");
    f.grid->setColumnTitle("je", "库存|金额");
    f.grid->setColumnVisible("bz", false);
    f.ds.Append();
    f.ds.FieldByName("code").setAsString("O'<&>");
    f.ds.Post();
    const QString file = dir.filePath("out.xlsx");
    U_Public::ExportGridToXlsx(f.grid, file);

    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray zip = in.readAll();
    ASSERT_TRUE(zip.startsWith("PK\x03\x04"));
    const QString sheet = QString::fromUtf8(zipEntry(zip, "xl/worksheets/sheet1.xml"));
    ASSERT_FALSE(sheet.isEmpty());
    EXPECT_TRUE(sheet.contains("苹果"));
    EXPECT_TRUE(sheet.contains("库存"));                   // the band over the two columns
    EXPECT_TRUE(sheet.contains("<mergeCell ref=\"C1:D1\"/>"));
    EXPECT_TRUE(sheet.contains("<mergeCell ref=\"A1:A2\"/>")); // one-level title over both rows
    EXPECT_TRUE(sheet.contains("O&apos;&lt;&amp;&gt;") || sheet.contains("O'&lt;&amp;&gt;"));
    EXPECT_TRUE(sheet.contains("<v>10.5</v>"));               // money as a number
    EXPECT_FALSE(sheet.contains(">z<"));                      // the hidden remark column is not written

    EXPECT_THROW(U_Public::ExportGridToXlsx(f.grid, dir.filePath("no/such/dir/x.xlsx")), tp::Exception);
}

TEST(GridExport, SaveExcelAppendsTheEndingAndReportsDone)
{
    QTemporaryDir dir;
    GridForm f(0);
    tp::MessageRecorder rec;
    int asked = 0;
    QString answer;
    U_Public::setSaveFileChooser([&](QWidget*) {
        ++asked;
        return answer;
    });

    answer = dir.filePath("a");
    U_Public::SaveExcel(f.grid);
    EXPECT_TRUE(QFile::exists(dir.filePath("a.xlsx")));
    EXPECT_EQ(rec.texts(), QStringList{"导出完成！"});

    answer = dir.filePath("b.XLSX");
    U_Public::SaveExcel(f.grid);
    EXPECT_TRUE(QFile::exists(dir.filePath("b.XLSX")));
    EXPECT_FALSE(QFile::exists(dir.filePath("b.XLSX.xlsx")));

    answer.clear(); // cancelled
    rec.clear();
    U_Public::SaveExcel(f.grid);
    EXPECT_EQ(rec.count(), 0);

    f.ds.EmptyDataSet(); // an empty grid does not even ask
    const int before = asked;
    U_Public::SaveExcel(f.grid);
    EXPECT_EQ(asked, before);
    U_Public::setSaveFileChooser({});
}

TEST(GridExport, AnExistingFileIsReplacedOnlyAfterAYes)
{
    QTemporaryDir dir;
    GridForm f(0);
    const QString file = dir.filePath("old.xlsx");
    {
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("keep me");
    }
    U_Public::setSaveFileChooser([&](QWidget*) { return dir.filePath("old"); });
    tp::MessageRecorder rec;
    rec.answerNo();
    U_Public::SaveExcel(f.grid);
    ASSERT_EQ(rec.count(), 1);
    EXPECT_EQ(rec.last().request.caption, tp::Msg::CaptionQuestion);
    EXPECT_TRUE(rec.last().request.text.contains(QDir::toNativeSeparators(file)));
    QFile kept(file);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("keep me"));
    kept.close();

    rec.clear();
    rec.answerYes();
    U_Public::SaveExcel(f.grid);
    EXPECT_EQ(rec.texts().last(), "导出完成！");
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_TRUE(kept.readAll().startsWith("PK\x03\x04"));
    EXPECT_TRUE(rec.errors().isEmpty());
    U_Public::setSaveFileChooser({});
}

TEST(GridLayout, AGridIniThatCannotBeWrittenIsNamedToTheUser)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("Grid.ini")); // a folder where the file should be
    qputenv("TP_SETTINGS_DIR", dir.path().toUtf8());
    GridForm f(0);
    tp::MessageRecorder rec;
    U_Public::SaveGridLayouts(&f.form);
    qunsetenv("TP_SETTINGS_DIR");
    ASSERT_EQ(rec.count(), 1);
    EXPECT_TRUE(rec.last().request.text.contains("Grid.ini")) << rec.last().request.text.toStdString();
}

TEST(GridPrint, PagesCarryTheFooterTextAndEmptyGridsPrintNothing)
{
    EXPECT_EQ(U_Public::GridPageFooter(2, 7, QDateTime(QDate(2024, 3, 4), QTime(9, 5, 1))),
              "第2页/共7页     打印时间：2024-03-04 09:05:01 ");

    QTemporaryDir dir;
    GridForm f(0);
    f.grid->setFooter("je", FooterValueType::Sum);
    for (int i = 0; i < 150; ++i) {
        f.ds.Append();
        f.ds.FieldByName("code").setAsString(QString("B%1").arg(i));
        f.ds.Post();
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("grid.pdf"));
    const int pages = U_Public::PrintGridTo(f.grid, "商品列表", &printer);
    EXPECT_GT(pages, 1);
    QFile pdf(dir.filePath("grid.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page "), pages);

    int previews = 0;
    QString title;
    U_Public::setPrintPreview([&](DBGridEh*, const QString& t) {
        ++previews;
        title = t;
    });
    U_Public::PrintGrid(f.grid, "商品列表");
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(title, "商品列表");
    f.ds.EmptyDataSet();
    U_Public::PrintGrid(f.grid, "商品列表");
    EXPECT_EQ(previews, 1);
    U_Public::setPrintPreview({});
}

TEST(GridTitles, TwoLevelTitlesDoubleTheTitleRow)
{
    GridForm f(0);
    const int single = f.grid->horizontalHeader()->sizeHint().height();
    EXPECT_FALSE(f.grid->twoLevelTitles());
    f.grid->setColumnTitle("sl", "期初库存|数量");
    f.grid->setColumnTitle("je", "期初库存|总额");
    EXPECT_TRUE(f.grid->twoLevelTitles());
    EXPECT_EQ(f.grid->horizontalHeader()->sizeHint().height(), 2 * single);
    f.grid->setFooter("code", FooterValueType::StaticText, "记录数：");
    f.grid->setFooter("sl", FooterValueType::Sum);
    QCoreApplication::processEvents();
    EXPECT_FALSE(f.grid->grab().isNull()); // paints both levels and the footer without trouble
}

TEST(SetDBGrid, ActsOnlyOnTheFormsOwnGrids)
{
    QWidget main;
    main.setObjectName("Form1");
    auto* own = new DBGridEh(&main);
    auto* docked = new QWidget(&main);
    docked->setObjectName("F_Docked");
    auto* foreign = new DBGridEh(docked);
    U_Public::SetDBGrid(&main);
    EXPECT_TRUE(own->titleSorting());
    EXPECT_FALSE(foreign->titleSorting());
    EXPECT_EQ(own->palette().color(QPalette::Base), QColor(231, 245, 251));
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
