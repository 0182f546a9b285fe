// The grid: title-click sorting, footers, layouts in Grid.ini, the column chooser, export to .xlsx
// and the printed listing.
#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/F_SeTtitle.h"
#include "client_shell/printing/GridExport.h"
#include "client_shell/tests/grid_view_support.h"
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
#include <QLineEdit>
#include <QListWidget>
#include "client_shell/tests/print_test_support.h"
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyledItemDelegate>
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
    // Clearing the definitions first lets the same dataset be filled again. The fields must be
    // defined before CreateDataSet builds the table from them.
    ds.clearFieldDefs();
    ds.addFieldDef("code", FieldType::String, 20);
    ds.addFieldDef("name", FieldType::String, 50);
    ds.addFieldDef("sl", FieldType::Float);
    ds.addFieldDef("je", FieldType::Currency);
    ds.addFieldDef("bz", FieldType::Memo);
    ds.CreateDataSet();
    // Each sortable column gives its own order: by quantity A02, A01, A03 descending, by amount
    // A03, A01, A02. A sort on the remark would give A01, A03, A02 descending or A02, A03, A01
    // ascending, so a wrong column shows up in the codes. The totals are 8 and 113.75.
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
    // Read through the grid's model and not from the dataset, so the list has the order and the
    // rows that the grid shows and the dataset's cursor stays put.
    QStringList out;
    for (int r = 0; r < g.dataModel()->rowCount(); ++r) out << g.cellText(r, "code");
    return out;
}

// A form with one grid, set up as forms do.
struct GridForm {
    // The grid is a child of the form and is deleted with it. Tests must not delete it themselves.
    QWidget form;
    DBGridEh* grid;
    ClientDataSet ds;
    explicit GridForm(int tag = 0)
    {
        form.setObjectName("F_Test");
        grid = new DBGridEh(&form);
        grid->setObjectName("DBGridEh1");
        // The tag is set before SetDBGrid runs, since it decides how the grid behaves: the tests
        // below rely on 0 for a read-only grid that sorts by title and 1 for an editable one that
        // does not.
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
        // Lets the show and resize events through, so that title positions are final before a test
        // clicks on them.
        QCoreApplication::processEvents();
    }
    void clickTitle(const QString& field)
    {
        // The section is looked up by logical index, so the click still finds the field after
        // columns were moved, and the viewport position takes horizontal scrolling into account.
        // The title has to be on screen for the click to reach it.
        QHeaderView* h = grid->horizontalHeader();
        const int c = grid->logicalColumn(field);
        const QPoint pos(h->sectionViewportPosition(c) + h->sectionSize(c) / 2, h->height() / 2);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, Qt::NoModifier, pos);
    }
};

// ---- a minimal zip reader for the checks of the exported file ----
QByteArray zipEntry(const QByteArray& zip, const QString& name)
{
    // Zip numbers are little-endian whatever the machine. All offsets count from the start of the
    // archive.
    auto u16 = [&](qsizetype at) { return qFromLittleEndian<quint16>(zip.constData() + at); };
    auto u32 = [&](qsizetype at) { return qFromLittleEndian<quint32>(zip.constData() + at); };
    // The directory of a zip is found from its end, so the search runs backwards. The length of 4
    // is given because the signature contains control bytes.
    const qsizetype eocd = zip.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (eocd < 0) return {};
    // The end record holds the number of entries at offset 10 and the position of the central
    // directory at offset 16.
    const int entries = u16(eocd + 10);
    qsizetype at = u32(eocd + 16);
    for (int i = 0; i < entries; ++i) {
        const int method = u16(at + 10);
        // The sizes are taken from the central directory because a writer that streams its output
        // may leave them zero in the local header and put them after the data.
        const quint32 csize = u32(at + 20), usize = u32(at + 24);
        const int nlen = u16(at + 28), xlen = u16(at + 30), clen = u16(at + 32);
        const quint32 local = u32(at + 42);
        const QString n = QString::fromUtf8(zip.mid(at + 46, nlen));
        // Stepping on before the name is compared lets "continue" go straight to the next entry. A
        // directory entry is 46 fixed bytes followed by name, extra field and comment.
        at += 46 + nlen + xlen + clen;
        if (n != name) continue;
        // The local header repeats the name and has an extra field of its own, whose length can
        // differ from the directory's, so both lengths are read again. For
        // "xl/worksheets/sheet1.xml", 24 bytes long, with no extra field the data begins 30 + 24 =
        // 54 bytes after the local header.
        const qsizetype data = local + 30 + u16(local + 26) + u16(local + 28);
        const QByteArray comp = zip.mid(data, csize);
        // Method 0 is stored without compression; anything else is taken to be deflate.
        if (method == 0) return comp;
        QByteArray out(int(usize), '\0');
        z_stream zs{};
        // Negative window bits select raw deflate data. Zip entries have no zlib header, and
        // inflate would reject them with the positive value.
        inflateInit2(&zs, -MAX_WBITS);
        zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(comp.constData()));
        zs.avail_in = uInt(comp.size());
        zs.next_out = reinterpret_cast<Bytef*>(out.data());
        zs.avail_out = uInt(out.size());
        // The output buffer has the full uncompressed size, so one call with Z_FINISH is enough.
        inflate(&zs, Z_FINISH);
        inflateEnd(&zs);
        return out;
    }
    // A missing entry gives the same empty array as a missing directory, so callers check for
    // emptiness before they look for text.
    return {};
}

} // namespace

// ------------------------------------------------------------------------------------------------

TEST(GridSort, TitleClicksCycleDescendingAscendingAndReplaceTheIndex)
{
    // The order of the codes after each click shows the direction. The index name "px" is the one
    // the grid creates and reuses for every column.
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
    // Sorting by the amount must replace the index of the quantity sort, not add a second one
    // beside it.
    EXPECT_EQ(f.ds.indexNames(), QStringList{"px"});
    EXPECT_EQ(f.grid->sortMarker("sl"), DBGridEh::SortMarker::None);
    f.clickTitle("je");
    EXPECT_EQ(codes(*f.grid), (QStringList{"A02", "A01", "A03"}));

    // a memo column leaves the order as it was
    f.clickTitle("bz");
    // Sorting by the remark would have put A03 in the middle. The order and the marker both still
    // belong to the amount column.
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
    // The index is cleared before the packet is loaded, the order in which a query delivers its
    // answer. The grid has to notice and forget both the marker and the direction; had it
    // remembered "descending", the next click would sort ascending and A01 would come first.
    f.ds.setIndexName(QString());
    f.ds.LoadFromPacket(p);
    EXPECT_EQ(f.grid->sortMarker("code"), DBGridEh::SortMarker::None);
    EXPECT_FALSE(f.grid->horizontalHeader()->isSortIndicatorShown());
    f.clickTitle("code"); // starts from descending again
    EXPECT_EQ(codes(*f.grid), (QStringList{"A03", "A02", "A01"}));

    GridForm e(1);
    e.clickTitle("sl");
    EXPECT_EQ(codes(*e.grid), (QStringList{"A01", "A02", "A03"}));
    // No index at all, so the click was ignored and did not merely happen to keep the order.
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
    // 2 + 5 + 1. A float total shows only the decimals it has, while the currency total below
    // always gets two.
    EXPECT_EQ(f.grid->footerText("sl"), "8");
    EXPECT_EQ(f.grid->footerText("je"), "113.75");
    EXPECT_EQ(f.grid->footerText("bz"), "");

    f.ds.Append();
    f.ds.FieldByName("code").setAsString("A04");
    f.ds.FieldByName("sl").setAsFloat(0.5);
    f.ds.FieldByName("je").setAsCurrency(Currency::fromDouble(0.25));
    f.ds.Post();
    // The new record has no name and is counted all the same: the footer counts records, not
    // filled cells.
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
    // The filter is off by now; with it on, these records without a quantity would not show and
    // there would be nothing to scroll.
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
    // The footer has no name to search by, so it is found by elimination: the direct child without
    // an object name that is neither a header, the viewport nor the corner button. Another unnamed
    // child widget in the grid would confuse this search.
    QWidget* footer = nullptr;
    for (QWidget* w : f.grid->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!w->inherits("QHeaderView") && w != f.grid->viewport() && w->objectName().isEmpty() && !w->inherits("QAbstractButton"))
            footer = w;
    ASSERT_NE(footer, nullptr);
    EXPECT_TRUE(footer->isVisible());
    // QRect's bottom() is the last row of pixels inside the rectangle, so one more is the first
    // row below it: the footer touches the rows with no gap and no overlap.
    EXPECT_EQ(footer->geometry().top(), f.grid->viewport()->geometry().bottom() + 1);
}

TEST(GridFooter, SettingTheSameDataSetAgainShowsWhatChangedUnheard)
{
    GridForm f(0);
    f.grid->setFooter("name", FooterValueType::Count);
    f.grid->setFooter("je", FooterValueType::Sum);
    // Checks what is on show before the change, so that values cached by the grid really are the
    // old ones.
    EXPECT_EQ(shelltest::shownFooters(*f.grid, {"name", "je"}), (QStringList{"3", "113.75"}));
    {
        // While blocked, the dataset tells the grid nothing about the emptied and new records. The
        // block ends with the scope, before the dataset is set again.
        const QSignalBlocker block(&f.ds);
        f.ds.EmptyDataSet();
        f.ds.Append();
        f.ds.FieldByName("code").setAsString("B01");
        f.ds.FieldByName("je").setAsCurrency(Currency::fromDouble(7));
        f.ds.Post();
    }
    // The pointer is the one the grid already has. Returning early because nothing seems to have
    // changed would leave three old rows and 113.75 on show.
    f.grid->setDataSet(&f.ds);
    EXPECT_EQ(shelltest::shownCells(*f.grid, {"code", "je"}), (QList<QStringList>{{"B01", "7.00"}}));
    EXPECT_EQ(shelltest::shownFooters(*f.grid, {"name", "je"}), (QStringList{"1", "7.00"}));
}

TEST(GridLayout, OrderWidthAndVisibilitySurviveInGridIni)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath("Grid.ini");
    // A foreign key in the same section, written beforehand, shows that saving a layout adds its
    // own keys and does not rewrite the section.
    tp::IniFile(ini).WriteString("F_Test", "Other", "keep");
    {
        GridForm f(0);
        QHeaderView* h = f.grid->horizontalHeader();
        // moveSection takes visual positions, so the logical column is converted first.
        h->moveSection(h->visualIndex(f.grid->logicalColumn("je")), 0);
        f.grid->setFieldColumnWidth("name", 123);
        f.grid->setColumnVisible("sl", false);
        f.grid->SaveGridLayoutIni(ini, "F_Test");
    }
    EXPECT_EQ(tp::IniFile(ini).ReadString("F_Test", "Other"), "keep");

    GridForm g(0);
    // a reload in between must not undo the layout
    g.grid->RestoreGridLayoutIni(ini, "F_Test");
    // Reloading the dataset resets the model. The order, widths and visibility just restored have
    // to outlive that.
    const tp::DataPacket p = g.ds.ToPacket();
    g.ds.LoadFromPacket(p);
    // The first list includes hidden columns at their place in the order; the second leaves out
    // the quantity.
    EXPECT_EQ(g.grid->columnFields(), (QStringList{"je", "code", "name", "sl", "bz"}));
    EXPECT_EQ(g.grid->visibleColumnFields(), (QStringList{"je", "code", "name", "bz"}));
    EXPECT_EQ(g.grid->fieldColumnWidth("name"), 123);
    EXPECT_EQ(g.grid->fieldColumnWidth("sl"), 50); // hidden, keeps the width it will show with

    // a grid of every field, restored before its dataset is open
    {
        // This grid has no columns of its own and its dataset no fields yet, so the layout has to
        // be kept until fill() brings the fields. The dataset is declared first so that it
        // outlives the grid.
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
    // The object name is part of the ini key. This grid shows the quantity, so if both grids
    // shared a key, the restored first grid below would show it too.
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
    // Polls for a modal window and closes it, so that a dialog opened by mistake fails the test
    // instead of blocking it for good.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (QApplication::activeModalWidget()) {
            dialogSeen = true;
            QApplication::activeModalWidget()->close();
        }
    });
    watch.start(10);
    // The callback answers whether the user has the right to change columns. On false the call
    // returns at once, and the wait afterwards gives the timer a few ticks to see a dialog that
    // should not be there.
    U_Public::SeTtitle(f.grid, [] { return false; });
    QTest::qWait(30);
    watch.stop();
    EXPECT_FALSE(dialogSeen);

    // granted: untick "数量" and save
    QStringList listed;
    // SeTtitle blocks while its dialog is open, so the steps are queued beforehand and run in the
    // dialog's own event loop. A failed ASSERT here only leaves the lambda, not the test.
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<TF_SeTtitle*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->windowTitle(), "设置显示列");
        for (int i = 0; i < dlg->CheckListBox1->count(); ++i) listed << dlg->CheckListBox1->item(i)->text();
        // Items count from 0 in column order, so item 2 is the quantity.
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
        // This tick is removed and then abandoned: only the save button may carry the ticks over
        // to the grid, so the code column has to stay visible.
        dlg->CheckListBox1->item(0)->setCheckState(Qt::Unchecked);
        dlg->BitBtn2->click();
    });
    U_Public::SeTtitle(f.grid, [] { return true; });
    EXPECT_TRUE(f.grid->isColumnVisible("code"));

    // hidden again the next time the form opens (the forms' layout convention)
    QTemporaryDir dir;
    // The layout helpers take no path. The variable leads them to a Grid.ini in the temporary
    // folder, where the section is the form's object name.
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
    // The bar separates two title levels. Neighbouring columns with the same upper part share one
    // merged cell above their own titles, here C1:D1, since quantity and amount are the third and
    // fourth columns.
    f.grid->setColumnTitle("sl", "库存|数量");
    f.grid->setColumnTitle("je", "库存|金额");
    f.grid->setColumnVisible("bz", false);
    f.ds.Append();
    // Characters with a meaning in XML: written unescaped they would make the sheet unreadable.
    f.ds.FieldByName("code").setAsString("O'<&>");
    f.ds.Post();
    const QString file = dir.filePath("out.xlsx");
    U_Public::ExportGridToXlsx(f.grid, file);

    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray zip = in.readAll();
    ASSERT_TRUE(zip.startsWith("PK\x03\x04"));
    // The texts are looked for in the sheet part itself, so the check relies on the export writing
    // strings inline and not into a shared string table.
    const QString sheet = QString::fromUtf8(zipEntry(zip, "xl/worksheets/sheet1.xml"));
    ASSERT_FALSE(sheet.isEmpty());
    EXPECT_TRUE(sheet.contains("苹果"));
    EXPECT_TRUE(sheet.contains("库存"));                   // the band over the two columns
    EXPECT_TRUE(sheet.contains("<mergeCell ref=\"C1:D1\"/>"));
    EXPECT_TRUE(sheet.contains("<mergeCell ref=\"A1:A2\"/>")); // one-level title over both rows
    // The apostrophe may be written either way in XML text. The other three characters have to be
    // escaped.
    EXPECT_TRUE(sheet.contains("O&apos;&lt;&amp;&gt;") || sheet.contains("O'&lt;&amp;&gt;"));
    EXPECT_TRUE(sheet.contains("<v>10.5</v>"));               // money as a number
    // "z" is the remark of the first record, so finding it as a cell's text would mean the hidden
    // column was exported.
    EXPECT_FALSE(sheet.contains(">z<"));                      // the hidden remark column is not written

    // The folder does not exist, and the failure reaches the caller as an exception instead of a
    // silent return.
    EXPECT_THROW(U_Public::ExportGridToXlsx(f.grid, dir.filePath("no/such/dir/x.xlsx")), tp::Exception);
}

TEST(GridExport, SaveExcelAppendsTheEndingAndReportsDone)
{
    QTemporaryDir dir;
    GridForm f(0);
    tp::MessageRecorder rec;
    int asked = 0;
    QString answer;
    // Captures by reference, so changing "answer" steers the next call. It has to be taken out
    // again before this test ends, because the captured locals die with it.
    U_Public::setSaveFileChooser([&](QWidget*) {
        ++asked;
        return answer;
    });

    answer = dir.filePath("a");
    U_Public::SaveExcel(f.grid);
    EXPECT_TRUE(QFile::exists(dir.filePath("a.xlsx")));
    EXPECT_EQ(rec.texts(), QStringList{"导出完成！"});

    // The ending is recognised in capitals too, so no second one is added.
    answer = dir.filePath("b.XLSX");
    U_Public::SaveExcel(f.grid);
    EXPECT_TRUE(QFile::exists(dir.filePath("b.XLSX")));
    EXPECT_FALSE(QFile::exists(dir.filePath("b.XLSX.xlsx")));

    // An empty name stands for a closed file dialog: nothing is written and no message appears.
    answer.clear(); // cancelled
    rec.clear();
    U_Public::SaveExcel(f.grid);
    EXPECT_EQ(rec.count(), 0);

    f.ds.EmptyDataSet(); // an empty grid does not even ask
    // The count is compared, and not just the messages, to show that the check for rows comes
    // before the file dialog.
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
    // The name comes without its ending. The question about overwriting has to be asked for
    // old.xlsx, the file that would really be written, and not for "old".
    U_Public::setSaveFileChooser([&](QWidget*) { return dir.filePath("old"); });
    tp::MessageRecorder rec;
    rec.answerNo();
    U_Public::SaveExcel(f.grid);
    // Just the question: after a "no" there is neither a done message nor an error.
    ASSERT_EQ(rec.count(), 1);
    EXPECT_EQ(rec.last().request.caption, tp::Msg::CaptionQuestion);
    EXPECT_TRUE(rec.last().request.text.contains(QDir::toNativeSeparators(file)));
    QFile kept(file);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("keep me"));
    // Closed so that the file can be replaced and then opened again through the same object.
    kept.close();

    rec.clear();
    rec.answerYes();
    U_Public::SaveExcel(f.grid);
    // Only the last text is compared, since the question about replacing comes before it.
    EXPECT_EQ(rec.texts().last(), "导出完成！");
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // The zip signature in place of "keep me" proves the content was replaced.
    EXPECT_TRUE(kept.readAll().startsWith("PK\x03\x04"));
    EXPECT_TRUE(rec.errors().isEmpty());
    U_Public::setSaveFileChooser({});
}

TEST(GridLayout, AGridIniThatCannotBeWrittenIsNamedToTheUser)
{
    QTemporaryDir dir;
    // A folder of that name makes the write fail whatever rights the test runs with, which a
    // read-only file would not ensure.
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
    // The time is passed in, so the text can be compared exactly: hours, minutes, seconds, month
    // and day are padded to two digits, and the trailing space belongs to it.
    EXPECT_EQ(U_Public::GridPageFooter(2, 7, QDateTime(QDate(2024, 3, 4), QTime(9, 5, 1))),
              "第2页/共7页     打印时间：2024-03-04 09:05:01 ");

    QTemporaryDir dir;
    GridForm f(0);
    f.grid->setFooter("je", FooterValueType::Sum);
    // With the three records from fill() this makes 153 rows, more than one page holds.
    for (int i = 0; i < 150; ++i) {
        f.ds.Append();
        f.ds.FieldByName("code").setAsString(QString("B%1").arg(i));
        f.ds.Post();
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("grid.pdf"));
    // The returned number is what the caller is told. It is compared with the page objects in the
    // PDF below.
    const int pages = U_Public::PrintGridTo(f.grid, "商品列表", &printer);
    EXPECT_GT(pages, 1);
    QFile pdf(dir.filePath("grid.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    // Counting only names followed by a line end or a space leaves out "/Type /Pages", the node of
    // the page tree, which would make the count too high.
    EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page "), pages);

    int previews = 0;
    QString title;
    // Replaces the preview window, so PrintGrid does not wait for a user, and records the title it
    // hands on.
    U_Public::setPrintPreview([&](DBGridEh*, const QString& t) {
        ++previews;
        title = t;
    });
    U_Public::PrintGrid(f.grid, "商品列表");
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(title, "商品列表");
    f.ds.EmptyDataSet();
    U_Public::PrintGrid(f.grid, "商品列表");
    // Still one: an empty grid returns before any preview is opened.
    EXPECT_EQ(previews, 1);
    U_Public::setPrintPreview({});
}

// A grid far wider than the page: every figure printed whole, by a smaller type or on further
// pages, each page naming its number among all.
TEST(GridPrint, WideGridsKeepEveryFigureWhole)
{
    for (const int columns : {8, 16, 30}) {
        SCOPED_TRACE(columns);
        QWidget form;
        auto* grid = new DBGridEh(&form);
        ClientDataSet ds;
        ds.addFieldDef("id", FieldType::String, 20);
        for (int c = 0; c < columns; ++c) ds.addFieldDef(QString("je%1").arg(c), FieldType::Currency);
        ds.CreateDataSet();
        QStringList figures;
        for (int r = 0; r < 3; ++r) {
            ds.Append();
            ds.FieldByName("id").setAsString(QString("SK2026121800%1").arg(r));
            for (int c = 0; c < columns; ++c) {
                // Every cell gets a figure of its own: column 2 in row 1 holds 171234567.89 + 2000
                // + 1 = 171236568.89. A figure found in the print therefore cannot be a
                // neighbour's.
                const double v = 171234567.89 + c * 1000 + r;
                ds.FieldByName(QString("je%1").arg(c)).setAsCurrency(tp::Currency::fromDouble(v));
            }
            ds.Post();
        }
        grid->setDataSet(&ds);
        grid->addColumn("id", "单据号", 60);
        for (int c = 0; c < columns; ++c) grid->addColumn(QString("je%1").arg(c), QString("金额%1").arg(c), 40);
        for (int c = 0; c < columns; ++c) grid->setColumnKind(QString("je%1").arg(c), ColumnKind::Money);
        // Column -1 stands for the document number, so the ids are checked along with the amounts.
        // The expected texts come from the grid, formatted as it shows them.
        for (int r = 0; r < 3; ++r)
            for (int c = -1; c < columns; ++c) figures << grid->cellText(r, c < 0 ? QString("id") : QString("je%1").arg(c));
        QTemporaryDir dir;
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath("wide.pdf"));
        const int pages = U_Public::PrintGridTo(grid, "收款单列表", &printer);
        const QString text = printtest::pdfText(dir.filePath("wide.pdf"));
        ASSERT_FALSE(text.isEmpty()) << "pdftotext read nothing";
        for (const QString& f : figures) EXPECT_TRUE(text.contains(f)) << f.toStdString() << " not whole in the print";
        // U+2026 is the ellipsis that Qt puts in place of text it cuts short.
        EXPECT_FALSE(text.contains(QChar(0x2026))) << "a cut cell";
        // Both numbers are the page count, so this is the footer of the last page and shows that
        // numbering and total agree.
        EXPECT_TRUE(text.contains(QString("第%1页/共%1页").arg(pages)));
        if (columns == 30) EXPECT_GT(pages, 1) << "thirty columns of nine-digit figures cannot share one page";
    }
}

TEST(GridTitles, TwoLevelTitlesDoubleTheTitleRow)
{
    GridForm f(0);
    // Measured while all titles have one level, as the unit for the comparison below.
    const int single = f.grid->horizontalHeader()->sizeHint().height();
    EXPECT_FALSE(f.grid->twoLevelTitles());
    f.grid->setColumnTitle("sl", "期初库存|数量");
    f.grid->setColumnTitle("je", "期初库存|总额");
    EXPECT_TRUE(f.grid->twoLevelTitles());
    EXPECT_EQ(f.grid->horizontalHeader()->sizeHint().height(), 2 * single);
    f.grid->setFooter("code", FooterValueType::StaticText, "记录数：");
    f.grid->setFooter("sl", FooterValueType::Sum);
    QCoreApplication::processEvents();
    // grab() paints the whole widget into a pixmap, so the paint code for header and footer runs
    // even without a visible screen.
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
    // Both grids are descendants of the main window, so a plain search for children would find
    // them both. The one inside the docked form has to be left for that form's own call.
    U_Public::SetDBGrid(&main);
    EXPECT_TRUE(own->titleSorting());
    EXPECT_FALSE(foreign->titleSorting());
    // The background colour is part of what SetDBGrid gives a grid.
    EXPECT_EQ(own->palette().color(QPalette::Base), QColor(231, 245, 251));
}


// ---- frozen columns ----

namespace {

// Ten columns of 80 over 50 rows in a grid narrower than them: c0..c8 texts, n a number; the first
// two titled on two levels like the goods columns of the stock pivot.
struct WideForm {
    QWidget form;
    DBGridEh* grid;
    ClientDataSet ds;
    // 0 frozen columns makes an ordinary grid for comparison, and tag 1 makes it editable. Ten
    // columns of 80 need 800 pixels in a grid of 400, so there is always something to scroll.
    explicit WideForm(int frozen, int tag = 0)
    {
        form.setObjectName("F_Test");
        ds.clearFieldDefs();
        for (int c = 0; c < 9; ++c) ds.addFieldDef(QString("c%1").arg(c), FieldType::String, 20);
        ds.addFieldDef("n", FieldType::Float);
        ds.CreateDataSet();
        for (int r = 0; r < 50; ++r) {
            ds.Append();
            // Rows are padded to two digits, as in "r07c3", so that sorting the texts gives the
            // same order as the row numbers. Unpadded, "r9" would come after "r49".
            for (int c = 0; c < 9; ++c) ds.FieldByName(QString("c%1").arg(c)).setAsString(QString("r%1c%2").arg(r, 2, 10, QChar('0')).arg(c));
            ds.FieldByName("n").setAsFloat(r);
            ds.Post();
        }
        // Filling leaves the last record current. Going back to the first keeps the grid from
        // opening scrolled down.
        ds.First();
        grid = new DBGridEh(&form);
        grid->setObjectName("DBGridEh1");
        grid->setTag(tag);
        grid->setDataSet(&ds);
        grid->addColumn("c0", "商品信息|编码", 80);
        grid->addColumn("c1", "商品信息|名称", 80);
        for (int c = 2; c < 9; ++c) grid->addColumn(QString("c%1").arg(c), QString("仓库|c%1").arg(c), 80);
        grid->addColumn("n", "数量", 80);
        grid->setFooter("c0", FooterValueType::StaticText, "记录数：");
        grid->setFooter("n", FooterValueType::Sum);
        grid->setFrozenCols(frozen);
        U_Public::SetDBGrid(&form);
        form.resize(420, 300);
        grid->setGeometry(0, 0, 400, 280);
        form.show();
        QCoreApplication::processEvents();
    }
    // Null while no column is frozen.
    QTableView* frozen() const { return grid->frozenView(); }
    QScrollBar* hbar() const { return grid->horizontalScrollBar(); }
    // where a column's cells start on screen, in the grid's coordinates, whichever part shows them
    int cellX(const QString& field) const
    {
        // Frozen columns exist in both views, but the frozen one is what the user sees, so it is
        // asked first. Each viewport has its own origin, hence the mapping to the grid's
        // coordinates before positions are compared.
        const int l = grid->logicalColumn(field);
        if (grid->frozenColumnFields().contains(field))
            return frozen()->viewport()->mapTo(grid, QPoint(frozen()->columnViewportPosition(l), 0)).x();
        return grid->viewport()->mapTo(grid, QPoint(grid->columnViewportPosition(l), 0)).x();
    }
};

} // namespace

TEST(GridFrozen, FrozenColumnsStayWhileTheOthersScrollAndTheFooterFollows)
{
    WideForm f(2);
    ASSERT_NE(f.frozen(), nullptr);
    EXPECT_EQ(f.grid->frozenColumnFields(), (QStringList{"c0", "c1"}));
    EXPECT_TRUE(f.frozen()->isVisible());
    const int left = f.grid->viewport()->geometry().left();
    // The frozen part lies on top of the grid's cell area, not beside it: both start at the same
    // left edge. The grid keeps laying out the frozen columns underneath.
    EXPECT_EQ(f.frozen()->geometry().left(), left);
    // Two columns of 80.
    EXPECT_EQ(f.frozen()->width(), 160);
    // the title row and the rows line up with the grid's
    EXPECT_EQ(f.frozen()->horizontalHeader()->height(), f.grid->horizontalHeader()->height());
    EXPECT_EQ(f.frozen()->viewport()->mapTo(f.grid, QPoint()).y(), f.grid->viewport()->geometry().top());
    EXPECT_EQ(f.frozen()->rowHeight(0), f.grid->rowHeight(0));
    // Both views show the same model, so the frozen one has every column and hides those that
    // scroll.
    EXPECT_TRUE(f.frozen()->horizontalHeader()->isSectionHidden(f.grid->logicalColumn("c2")));

    const int c0 = f.cellX("c0"), c1 = f.cellX("c1"), n0 = f.cellX("n");
    const QRect foot0 = f.grid->footerCellRect("c0");
    EXPECT_EQ(foot0.left(), c0);
    f.hbar()->setValue(f.hbar()->maximum());
    QCoreApplication::processEvents();
    // The value is in pixels. Scrolling by whole columns could never give more than the number of
    // columns, and the next checks subtract the value from positions directly.
    ASSERT_GT(f.hbar()->value(), 200);
    EXPECT_EQ(f.cellX("c0"), c0);
    EXPECT_EQ(f.cellX("c1"), c1);
    EXPECT_EQ(f.cellX("n"), n0 - f.hbar()->value());
    // footers: the frozen one stays, a scrolling one moves with its column and is never drawn over
    // the frozen part
    EXPECT_EQ(f.grid->footerCellRect("c0"), foot0);
    const QRect footN = f.grid->footerCellRect("n");
    EXPECT_EQ(footN.left(), f.cellX("n"));
    EXPECT_EQ(footN.width(), 80);
    f.grid->setFooter("c2", FooterValueType::Count);
    // At full scroll c2 has gone to the left under the frozen part, so its footer cell is either
    // nothing or cut to begin at 160 or further right.
    const QRect footC2 = f.grid->footerCellRect("c2");
    EXPECT_TRUE(footC2.isEmpty() || footC2.left() >= left + 160);
    EXPECT_FALSE(f.grid->grab().isNull());

    // widening a frozen column on either part widens it on both
    f.grid->setFieldColumnWidth("c1", 100);
    EXPECT_EQ(f.frozen()->columnWidth(f.grid->logicalColumn("c1")), 100);
    // 80 + 100: the frozen part grows with its columns.
    EXPECT_EQ(f.frozen()->width(), 180);
    // The other direction: dragging a title of the frozen part has to reach the grid's own column,
    // from which the layout is saved.
    f.frozen()->horizontalHeader()->resizeSection(f.grid->logicalColumn("c0"), 90);
    EXPECT_EQ(f.grid->fieldColumnWidth("c0"), 90);
    EXPECT_EQ(f.frozen()->width(), 190);
}

TEST(GridFrozen, VerticalScrollRowHeightAndOrderMoveBothParts)
{
    WideForm f(2);
    QScrollBar* v = f.grid->verticalScrollBar();
    ASSERT_GT(v->maximum(), 20);
    v->setValue(20);
    QCoreApplication::processEvents();
    // Vertical scrolling counts rows, so the value 20 puts row 20 on top in both parts.
    EXPECT_EQ(f.frozen()->verticalScrollBar()->value(), 20);
    EXPECT_EQ(f.frozen()->rowAt(0), f.grid->rowAt(0));
    EXPECT_EQ(f.frozen()->rowAt(0), 20);
    // scrolling on the frozen part (the wheel over it) moves the grid
    f.frozen()->verticalScrollBar()->setValue(v->maximum());
    EXPECT_EQ(v->value(), v->maximum());
    QCoreApplication::processEvents();
    EXPECT_EQ(f.frozen()->rowAt(0), f.grid->rowAt(0));
    // the last row shows in full above the footer on both parts
    const QRect last = f.frozen()->visualRect(f.grid->dataModel()->index(49, 0));
    EXPECT_TRUE(last.isValid());
    // Both parts have to leave the same room for the footer, or the frozen rows would run lower
    // than the scrolling ones.
    EXPECT_LE(last.bottom(), f.grid->viewport()->height());

    // a restored layout: another column moved first, the row height, a frozen column hidden
    QTemporaryDir dir;
    const QString ini = dir.filePath("Grid.ini");
    // Each entry is field, width and visibility, in display order. Two columns are frozen, and the
    // hidden c1 does not count, which makes them c3 and c0 with 70 + 80 = 150 pixels. c0 was
    // frozen before, c3 was not.
    tp::IniFile(ini).WriteString("F_Test", "DBGridEh1.Columns", "c3,70,1;c0,80,1;c1,80,0;c2,80,1");
    tp::IniFile(ini).WriteInteger("F_Test", "DBGridEh1.RowHeight", 30);
    f.grid->RestoreGridLayoutIni(ini, "F_Test");
    QCoreApplication::processEvents();
    EXPECT_EQ(f.grid->frozenColumnFields(), (QStringList{"c3", "c0"}));
    EXPECT_EQ(f.frozen()->rowHeight(0), 30);
    EXPECT_EQ(f.grid->rowHeight(0), 30);
    EXPECT_EQ(f.frozen()->width(), 150);
    EXPECT_LT(f.cellX("c3"), f.cellX("c0"));
    // and a new answer keeps it
    const tp::DataPacket p = f.ds.ToPacket();
    // Loading resets the model for both views. The frozen part has to hide its columns again, or
    // it would show all of them.
    f.ds.LoadFromPacket(p);
    QCoreApplication::processEvents();
    EXPECT_EQ(f.grid->frozenColumnFields(), (QStringList{"c3", "c0"}));
    EXPECT_FALSE(f.frozen()->horizontalHeader()->isSectionHidden(f.grid->logicalColumn("c3")));
    EXPECT_TRUE(f.frozen()->horizontalHeader()->isSectionHidden(f.grid->logicalColumn("c1")));
}

TEST(GridFrozen, CountsHiddenColumnsAndSwitchingOff)
{
    // Hidden columns use up none of the count: three frozen with c1 hidden gives c0, c2 and c3. A
    // count above the number of columns means all of them.
    const struct {
        int frozen;
        const char* hidden; // a column hidden before
        QStringList fields;
    } cases[] = {
        {1, "", {"c0"}},
        {3, "c1", {"c0", "c2", "c3"}},
        {3, "c0", {"c1", "c2", "c3"}},
        {99, "", {"c0", "c1", "c2", "c3", "c4", "c5", "c6", "c7", "c8", "n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frozen);
        WideForm f(0);
        // An empty name means that no column is hidden in this case.
        if (*c.hidden) f.grid->setColumnVisible(c.hidden, false);
        f.grid->setFrozenCols(c.frozen);
        QCoreApplication::processEvents();
        EXPECT_EQ(f.grid->frozenColumnFields(), c.fields);
        // never wider than the cells' area
        EXPECT_LE(f.frozen()->width(), f.grid->viewport()->width());
        // One column gives 80 and three give 240. Ten would need 800, so the width is held at that
        // of the cell area.
        EXPECT_EQ(f.frozen()->width(), std::min<int>(80 * int(c.fields.size()), f.grid->viewport()->width()));
        for (const QString& field : c.fields)
            EXPECT_FALSE(f.frozen()->horizontalHeader()->isSectionHidden(f.grid->logicalColumn(field)));
    }
    // showing a hidden column again takes its place among the frozen ones
    WideForm f(2);
    f.grid->setColumnVisible("c0", false);
    // The count stays at two, so c2 moves in when c0 is hidden and goes back to scrolling when c0
    // returns.
    EXPECT_EQ(f.grid->frozenColumnFields(), (QStringList{"c1", "c2"}));
    f.grid->setColumnVisible("c0", true);
    EXPECT_EQ(f.grid->frozenColumnFields(), (QStringList{"c0", "c1"}));
    // new columns (a query that lays them out again)
    f.grid->clearColumns();
    for (const char* c : {"n", "c5", "c6"}) f.grid->addColumn(c, QString(), 80);
    // The setting is a number, not a list of fields, so it outlives clearColumns() and applies to
    // whichever columns come first afterwards.
    EXPECT_EQ(f.grid->frozenColumnFields(), (QStringList{"n", "c5"}));
    // back to none: no frozen part, columns scroll as before
    f.grid->setFrozenCols(0);
    EXPECT_EQ(f.grid->frozenView(), nullptr);
    EXPECT_TRUE(f.grid->frozenColumnFields().isEmpty());
    // Freezing needs scrolling by pixels. Taking it back has to restore the mode of a grid that
    // never had a frozen part.
    EXPECT_EQ(f.grid->horizontalScrollMode(), WideForm(0).grid->horizontalScrollMode());
}

TEST(GridFrozen, SortingSelectionKeysAndSignalsGoThroughTheGrid)
{
    WideForm f(2);
    // The click goes 4 pixels above the lower edge of the title row, on the lower of its two
    // levels, which belongs to the single column.
    QHeaderView* fh = f.frozen()->horizontalHeader();
    const int c1 = f.grid->logicalColumn("c1");
    // a title click on the frozen part sorts like one on the grid, and both show the marker
    QTest::mouseClick(fh->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(fh->sectionViewportPosition(c1) + 10, fh->height() - 4));
    EXPECT_EQ(f.ds.IndexName(), "px");
    EXPECT_EQ(f.grid->sortMarker("c1"), DBGridEh::SortMarker::Down);
    // Descending by text puts row 49 on top, thanks to the two-digit numbers.
    EXPECT_EQ(f.grid->cellText(0, "c1"), "r49c1");
    EXPECT_TRUE(fh->isSortIndicatorShown());
    EXPECT_EQ(fh->sortIndicatorSection(), c1);
    EXPECT_EQ(f.grid->horizontalHeader()->sortIndicatorSection(), c1);

    // the current record (now last) was kept in sight on both parts
    EXPECT_EQ(f.frozen()->verticalScrollBar()->value(), f.grid->verticalScrollBar()->value());
    EXPECT_GT(f.grid->verticalScrollBar()->value(), 0);
    // Sorting took the current record to the end and the view with it. Row 3 has to be on screen
    // again for the click.
    f.grid->scrollToTop();
    // a click on a frozen cell makes that row current for the grid and the dataset, with the focus
    int doubleClicks = 0;
    QObject::connect(f.grid, &QAbstractItemView::doubleClicked, [&](const QModelIndex& i) { doubleClicks += i.row() == 3; });
    const QRect cell = f.frozen()->visualRect(f.grid->dataModel()->index(3, c1));
    QTest::mouseClick(f.frozen()->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    EXPECT_EQ(f.grid->currentIndex().row(), 3);
    // In descending order row 3 holds 49 - 3 = 46.
    EXPECT_EQ(f.ds.FieldByName("c1").AsString(), "r46c1");
    EXPECT_TRUE(f.grid->selectionModel()->isRowSelected(3, QModelIndex()));
    // One selection model serves both views, which keeps the current row and the selection the
    // same without copying them back and forth.
    EXPECT_EQ(f.frozen()->selectionModel(), f.grid->selectionModel());
    // Focus goes to the grid even when the frozen part is clicked, so the grid alone handles the
    // keys.
    EXPECT_TRUE(f.grid->hasFocus());
    QTest::mouseDClick(f.frozen()->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    emit f.frozen()->doubleClicked(f.grid->dataModel()->index(3, c1)); // offscreen QTest double clicks give no signal
    EXPECT_GE(doubleClicks, 1);
    // moving the current row from the grid moves the frozen part's too
    f.ds.setRecNo(40);
    // Record numbers count from 1 and rows from 0.
    EXPECT_EQ(f.frozen()->currentIndex().row(), 39);

    // keys across the boundary: out of the frozen part the next column comes out from under it
    f.hbar()->setValue(f.hbar()->maximum());
    f.grid->setCurrentIndex(f.grid->dataModel()->index(39, c1));
    QTest::keyClick(f.grid, Qt::Key_Right);
    EXPECT_EQ(f.grid->currentIndex().column(), f.grid->logicalColumn("c2"));
    // With the grid scrolled to its end, c2 lies under the frozen part. For the grid's view alone
    // that may count as visible, so the grid has to scroll until c2 starts at or beyond the frozen
    // width.
    EXPECT_GE(f.grid->columnViewportPosition(f.grid->logicalColumn("c2")), f.frozen()->width());
    // Taken after that scroll, as the value which the step back must not change.
    const int shown = f.hbar()->value();
    QTest::keyClick(f.grid, Qt::Key_Left); // back into the frozen part: nothing scrolls
    EXPECT_EQ(f.grid->currentIndex().column(), c1);
    EXPECT_EQ(f.hbar()->value(), shown);
    // a column far off to the right is brought fully into sight
    f.grid->setCurrentIndex(f.grid->dataModel()->index(39, f.grid->logicalColumn("n")));
    const int nx = f.grid->columnViewportPosition(f.grid->logicalColumn("n"));
    // In sight means between the frozen part and the right edge, so both ends of the column are
    // checked.
    EXPECT_GE(nx, f.frozen()->width());
    EXPECT_LE(nx + 80, f.grid->viewport()->width());

    // the grid's menu is asked for over the frozen part too
    f.grid->setContextMenuPolicy(Qt::CustomContextMenu);
    int menus = 0;
    // The point must arrive unchanged, since both cell areas begin at the same corner. A different
    // point would not be counted.
    QObject::connect(f.grid, &QWidget::customContextMenuRequested, [&](const QPoint& at) { menus += at == QPoint(5, 5); });
    emit f.frozen()->customContextMenuRequested(QPoint(5, 5));
    EXPECT_EQ(menus, 1);
}

namespace {
// Qt's message handler is a plain function and cannot capture anything, so the warnings are
// gathered in a variable outside the test.
QStringList g_warnings;
void collectWarnings(QtMsgType type, const QMessageLogContext&, const QString& msg)
{
    if (type == QtWarningMsg) g_warnings << msg;
}
} // namespace

TEST(GridFrozen, FrozenCellsAreEditedWhereTheyCanBeSeen)
{
    WideForm f(2, 1); // editable grid
    const int c1 = f.grid->logicalColumn("c1"), c2 = f.grid->logicalColumn("c2");
    f.grid->setFocus();
    f.grid->setCurrentIndex(f.grid->dataModel()->index(0, c1));
    g_warnings.clear();
    // Installed after the form is built, so only warnings from editing are gathered, and the
    // earlier handler is put back as soon as the editing is done.
    const QtMessageHandler before = qInstallMessageHandler(collectWarnings);
    QTest::keyClick(f.grid, Qt::Key_X); // typing starts the editor
    // The editor has to be a child of the frozen part's viewport. One opened in the grid's
    // viewport would lie hidden under the frozen columns.
    auto* editor = f.frozen()->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(f.grid->viewport()->findChild<QLineEdit*>(), nullptr);
    QTest::keyClicks(editor, "yz");
    QTest::keyClick(editor, Qt::Key_Tab); // on to the next cell, a scrolling one: edited on the grid
    QCoreApplication::processEvents();
    // The "x" that opened the editor is part of the text, and Tab stores it before moving on.
    EXPECT_EQ(f.ds.FieldByName("c1").AsString(), "xyz");
    EXPECT_EQ(f.grid->currentIndex().column(), c2);
    auto* next = f.grid->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(next, nullptr);
    // Replaces the text in the editor at once; Enter then stores it.
    next->setText("in c2");
    QTest::keyClick(next, Qt::Key_Return);
    QCoreApplication::processEvents();
    qInstallMessageHandler(before);
    EXPECT_EQ(f.ds.FieldByName("c2").AsString(), "in c2");
    // Qt warns when a view is told to commit or close an editor that is not its own. With two
    // views on one model, silence shows that each editor went back through the view that opened
    // it.
    EXPECT_TRUE(g_warnings.isEmpty()) << g_warnings.join('\n').toStdString();
}

// ------------------------------------------------------------------------------------------------
namespace {

// Amounts that answers bring as floats and integers, a 0/1 status and serials, as a list shows them.
struct KindsForm {
    QWidget form;
    DBGridEh* grid;
    ClientDataSet ds;
    KindsForm()
    {
        form.setObjectName("F_Test");
        grid = new DBGridEh(&form);
        grid->setObjectName("DBGridEh1");
        ds.addFieldDef("id", FieldType::String, 20);
        ds.addFieldDef("sl", FieldType::Float);
        ds.addFieldDef("dj", FieldType::Float);
        ds.addFieldDef("je", FieldType::Integer);
        ds.addFieldDef("SaveZT", FieldType::Integer);
        ds.addFieldDef("ch", FieldType::String, 50);
        ds.CreateDataSet();
        const struct {
            const char* id;
            double sl;
            // A QVariant so that a row can have no price at all, which is different from a price
            // of 0.
            QVariant dj;
            int je, zt;
            const char* ch;
        } rows[] = {{"A", 2, 1999.0, 0, 1, "SN1"}, {"B", 0.5, 399.9998, 500, 0, "SN2"}, {"C", 1, QVariant(), -999, 1, ""}};
        for (const auto& r : rows) {
            ds.Append();
            ds.FieldByName("id").setAsString(r.id);
            ds.FieldByName("sl").setAsFloat(r.sl);
            // The third record's price stays null: a money column shows it as an empty cell, where
            // a stored 0 would show as 0.00.
            if (r.dj.isValid()) ds.FieldByName("dj").setAsFloat(r.dj.toDouble());
            ds.FieldByName("je").setAsInteger(r.je);
            ds.FieldByName("SaveZT").setAsInteger(r.zt);
            ds.FieldByName("ch").setAsString(r.ch);
            ds.Post();
        }
        // as a window does: kinds with the columns, before the dataset is open in the grid
        grid->addColumn("id", "单据号", 60);
        grid->addColumn("sl", "数量", 50);
        grid->addColumn("dj", "单价", 60, ColumnKind::Money);
        grid->addColumn("je", "金额", 60);
        // The amount gets its kind in a separate call after addColumn, the price in the same one.
        // The tests expect the same display from both ways.
        grid->setColumnKind(QStringList{"je"}, ColumnKind::Money);
        grid->addColumn("SaveZT", "过账状态", 60, ColumnKind::Check);
        grid->addColumn("ch", "串号", 60, ColumnKind::Serial);
        grid->setFooter("sl", FooterValueType::Sum);
        grid->setFooter("dj", FooterValueType::Sum);
        grid->setFooter("je", FooterValueType::Sum);
        grid->setDataSet(&ds);
        U_Public::SetDBGrid(&form);
        form.resize(600, 300);
        grid->resize(580, 280);
        form.show();
        QCoreApplication::processEvents();
    }
    // what the view shows in a cell
    QVariant shown(int row, const QString& field, int role = Qt::DisplayRole) const
    {
        // The role lets a test ask for the tick of a status cell as well as for its text.
        QAbstractItemModel* m = grid->model();
        return m->data(m->index(row, grid->logicalColumn(field)), role);
    }
    // whether the view shows the cell's text in full
    bool fits(int row, const QString& field) const
    {
        // Qt's styles leave the focus frame margin plus one pixel on each side of a cell's text.
        // The same allowance is made here, so "fits" means that the style does not have to shorten
        // the text.
        const int margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
        return grid->fontMetrics().horizontalAdvance(shown(row, field).toString()) + 2 * margin <=
               grid->columnWidth(grid->logicalColumn(field));
    }
};

} // namespace

TEST(GridKinds, MoneyShowsTwoDecimalsWhateverTheFieldAndQuantitiesStayAsTheyAre)
{
    KindsForm f;
    // 399.9998 is rounded for display to 400.00, whole numbers get two zeros, and the null price
    // stays empty. The quantity has no kind and shows just the decimals it has.
    const struct {
        int row;
        const char* field;
        const char* text;
    } cells[] = {{0, "dj", "1999.00"}, {1, "dj", "400.00"}, {2, "dj", ""},       {0, "je", "0.00"},
                 {1, "je", "500.00"},  {2, "je", "-999.00"}, {1, "sl", "0.5"},    {0, "sl", "2"}};
    for (const auto& c : cells) EXPECT_EQ(f.shown(c.row, c.field).toString(), QString(c.text)) << c.row << " " << c.field;
    // 1999 + 399.9998 = 2398.9998, shown with two decimals; the null price adds nothing. The
    // amounts give 0 + 500 - 999 = -499.
    EXPECT_EQ(f.grid->footerText("dj"), "2399.00");
    EXPECT_EQ(f.grid->footerText("je"), "-499.00");
    EXPECT_EQ(f.grid->footerText("sl"), "3.5");
    // a kind set on a grid already showing its rows, and taken back
    f.grid->setColumnKind("sl", ColumnKind::Money);
    EXPECT_EQ(f.shown(1, "sl").toString(), "0.50");
    EXPECT_EQ(f.grid->footerText("sl"), "3.50");
    // Going back to plain must leave no trace of the money format in the rows already shown.
    f.grid->setColumnKind("sl", ColumnKind::Plain);
    EXPECT_EQ(f.shown(1, "sl").toString(), "0.5");
    // a new answer keeps the kind
    f.ds.LoadFromPacket(f.ds.ToPacket());
    EXPECT_EQ(f.shown(1, "dj").toString(), "400.00");
}

TEST(GridKinds, StatusColumnsAreCheckBoxesAndSerialColumnsShowTheLongestSerial)
{
    KindsForm f;
    EXPECT_EQ(f.shown(0, "SaveZT").toString(), "") << "no 0 or 1 text beside the box";
    EXPECT_EQ(f.shown(0, "SaveZT", Qt::CheckStateRole).toInt(), int(Qt::Checked));
    EXPECT_EQ(f.shown(1, "SaveZT", Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    // cellText has to express the box in text, so a tick becomes "√" and an unticked box nothing.
    EXPECT_EQ(f.grid->cellText(0, "SaveZT"), "√");
    EXPECT_EQ(f.grid->cellText(1, "SaveZT"), "");
    // read-only list: the box cannot be ticked
    EXPECT_FALSE(f.grid->model()->flags(f.grid->model()->index(1, f.grid->logicalColumn("SaveZT"))) & Qt::ItemIsUserCheckable);

    EXPECT_TRUE(f.fits(0, "ch"));
    EXPECT_EQ(f.grid->columnWidth(f.grid->logicalColumn("ch")), 60) << "short serials keep the width the form gave";
    // a 15-digit serial arriving in a new line, in an edited line and in a new answer is shown whole
    f.ds.Append();
    f.ds.FieldByName("ch").setAsString("861234560012345");
    f.ds.Post();
    EXPECT_TRUE(f.fits(3, "ch"));
    // Fatal, because Edit() would otherwise change whichever record happens to be current.
    ASSERT_TRUE(f.ds.Locate("id", "A"));
    f.ds.Edit();
    f.ds.FieldByName("ch").setAsString("86123456001234567890");
    f.ds.Post();
    EXPECT_TRUE(f.fits(0, "ch"));
    // The column is already wide from the two serials. Setting it back to 60 makes the reload do
    // the widening by itself.
    f.grid->setFieldColumnWidth("ch", 60);
    f.ds.LoadFromPacket(f.ds.ToPacket());
    EXPECT_TRUE(f.fits(0, "ch"));
    EXPECT_TRUE(f.fits(3, "ch"));
}

TEST(GridKinds, ASerialColumnFitsItsWidestSerialNotOnlyItsLongest)
{
    KindsForm f;
    // a short serial of wide letters beside longer ones of narrow digits, and one in other script,
    // in a new answer: every one is shown whole
    const QStringList serials{"111111111111111", "WWWWWWWWWWWWW", "MW-0001", "串号甲乙丙丁戊己庚辛"};
    for (const QString& s : serials) {
        f.ds.Append();
        f.ds.FieldByName("ch").setAsString(s);
        f.ds.Post();
    }
    // Undoes the widening that the appended records may have caused, so the new answer alone is
    // tested. A choice by number of characters would take the fifteen narrow digits, although
    // thirteen W's need more room in a proportional font.
    f.grid->setFieldColumnWidth("ch", 60);
    f.ds.LoadFromPacket(f.ds.ToPacket());
    for (int r = 0; r < f.ds.RecordCount(); ++r) EXPECT_TRUE(f.fits(r, "ch")) << r << " " << f.shown(r, "ch").toString().toStdString();
    int widest = 0;
    for (const QString& s : serials) widest = std::max(widest, f.grid->fontMetrics().horizontalAdvance(s));
    // The 40 pixels leave room for margins while still catching a column that was made far too
    // wide.
    EXPECT_LT(f.grid->columnWidth(f.grid->logicalColumn("ch")), widest + 40) << "as wide as the widest serial needs, not wider";
}

// Numbers, dates, amounts and names open as wide as their widest cell, in a short list (every text
// measured) and in a long one (the stored column scanned), with the widest cell anywhere in it; a
// long remark stops at a limit, and no column gets narrower than the form made it.
TEST(GridKinds, ColumnsOpenAsWideAsTheirContent)
{
    const QString longRemark = QString(60, QChar(0x5907));
    // Three rows and five hundred cover both ways of finding the widest cell.
    for (const int rows : {3, 500}) {
        SCOPED_TRACE(rows);
        QWidget form;
        form.setObjectName("F_Test");
        auto* grid = new DBGridEh(&form);
        ClientDataSet ds;
        ds.addFieldDef("id", FieldType::String, 20);
        ds.addFieldDef("rq", FieldType::DateTime);
        ds.addFieldDef("je", FieldType::Currency);
        ds.addFieldDef("sl", FieldType::Integer);
        ds.addFieldDef("ghs", FieldType::String, 100);
        ds.addFieldDef("sj", FieldType::String, 40);
        ds.addFieldDef("bz", FieldType::String, 200);
        ds.addFieldDef("zt", FieldType::Boolean);
        ds.CreateDataSet();
        // Row 1 of 3 and row 498 of 500: looking only at the first or last rows, or at a sample
        // from the top, would miss it.
        const int widestAt = rows - 2; // not the first row, nor the last
        for (int r = 0; r < rows; ++r) {
            const bool w = r == widestAt;
            ds.Append();
            ds.FieldByName("id").setAsString(w ? "WX2026121800123" : "WX1");
            ds.FieldByName("rq").setAsString("2026-12-18 10:15:00");
            ds.FieldByName("je").setAsCurrency(w ? tp::Currency::fromInt(-123456789) : tp::Currency::fromInt(5));
            ds.FieldByName("sl").setAsInteger(w ? 1234567890 : 1);
            ds.FieldByName("ghs").setAsString(w ? QStringLiteral("深圳市华强北通讯器材有限公司") : QStringLiteral("甲"));
            ds.FieldByName("sj").setAsString(w ? "1000.00-50000.00" : "0-1");
            ds.FieldByName("bz").setAsString(w ? longRemark : QString());
            ds.FieldByName("zt").setAsBoolean(true);
            ds.Post();
        }
        grid->addColumn("id", "单据号", 60);
        grid->addColumn("rq", "日期", 60);
        grid->addColumn("je", "金额", 50, ColumnKind::Money);
        grid->addColumn("sl", "数量", 40);
        grid->addColumn("ghs", "供货商", 60);
        grid->addColumn("sj", "升级区间", 50);
        grid->addColumn("bz", "备注", 120);
        grid->addColumn("zt", "状态", 30);
        grid->setDataSet(&ds);
        U_Public::SetDBGrid(&form);
        form.resize(900, 300);
        grid->resize(880, 280);
        form.show();
        QCoreApplication::processEvents();
        const QAbstractItemModel* m = grid->model();
        const int margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
        for (const char* field : {"id", "rq", "je", "sl", "ghs", "sj"}) {
            const int c = grid->logicalColumn(field);
            const QString text = m->data(m->index(widestAt, c)).toString();
            EXPECT_LE(grid->fontMetrics().horizontalAdvance(text) + 2 * margin, grid->columnWidth(c)) << field << " " << text.toStdString();
            // Lower and upper bound together: the text fits, and the column is less than 40 pixels
            // wider than the text.
            EXPECT_LT(grid->columnWidth(c), grid->fontMetrics().horizontalAdvance(text) + 40) << field << ": not wider than it needs";
        }
        EXPECT_EQ(m->data(m->index(widestAt, grid->logicalColumn("je"))).toString(), "-123456789.00");
        // Sixty wide characters would need far more; widening ends at 320 although the form asked
        // for just 120.
        EXPECT_EQ(grid->columnWidth(grid->logicalColumn("bz")), 320) << "a long remark stops at the limit";
        EXPECT_EQ(grid->columnWidth(grid->logicalColumn("zt")), 30) << "a check box keeps its width";
        // a narrow answer afterwards leaves the columns as they are
        ds.EmptyDataSet();
        ds.Append();
        ds.FieldByName("id").setAsString("A");
        ds.Post();
        // Columns only widen by themselves. The width found for the long document number stays, so
        // the columns do not jump from one answer to the next.
        EXPECT_GT(grid->columnWidth(grid->logicalColumn("id")), 60);
    }
}

// A cell over a number field takes what can become a number of it, as the money boxes do; a text
// cell takes anything.
TEST(GridKinds, NumberCellsTakeOnlyWhatCanBecomeTheirNumber)
{
    QWidget form;
    form.setObjectName("F_Test");
    ClientDataSet ds;
    ds.addFieldDef("je", FieldType::Currency);
    ds.addFieldDef("sl", FieldType::Integer);
    ds.addFieldDef("bz", FieldType::String, 50);
    ds.CreateDataSet();
    // One empty record gives every case a cell to edit.
    ds.Append();
    ds.Post();
    auto* grid = new DBGridEh(&form);
    grid->setTag(1);
    grid->setDataSet(&ds);
    for (const char* f : {"je", "sl", "bz"}) grid->addColumn(f, f, 150);
    U_Public::SetDBGrid(&form);
    form.resize(520, 200);
    grid->setGeometry(0, 0, 500, 180);
    form.show();
    QCoreApplication::processEvents();
    // The keys are filtered while they are typed, not when the value is stored: letters drop out
    // of "12a.5x", and a whole-number field refuses the point, so "3.5" becomes 35. The text field
    // keeps dashes and points anywhere.
    const struct {
        const char* field;
        const char* keys;
        const char* typed; // what the editor shows before Enter
    } cases[] = {{"je", "12a.5x", "12.5"},
                 {"je", "-9999999999999999", "-99999999999999"}, // no more whole digits than an amount holds
                 {"sl", "3.5", "35"},
                 {"bz", "a-1.2.3", "a-1.2.3"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        grid->setFocus();
        grid->setCurrentIndex(grid->dataModel()->index(0, grid->logicalColumn(c.field)));
        const QString keys = QString::fromLatin1(c.keys);
        // Only the first key goes to the grid, which opens the editor with it; the others go to
        // the editor. In the second case that first key is the minus sign, so the filter has to
        // let it open the cell.
        QTest::keyClicks(grid, keys.left(1)); // typing starts the editor
        auto* editor = grid->viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        QTest::keyClicks(editor, keys.mid(1));
        EXPECT_EQ(editor->text(), QString::fromLatin1(c.typed));
        // Escape drops the text, so each case leaves the record as it was.
        QTest::keyClick(editor, Qt::Key_Escape);
        QCoreApplication::processEvents();
        // A closed editor is only marked for deletion, and processEvents() need not carry that
        // out. Without this line findChild could return the editor of the case before.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST(GridKinds, ExportKeepsTheFullAmountAndTheTicks)
{
    QTemporaryDir dir;
    KindsForm f;
    const QString file = dir.filePath("kinds.xlsx");
    U_Public::ExportGridToXlsx(f.grid, file);
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QString sheet = QString::fromUtf8(zipEntry(in.readAll(), "xl/worksheets/sheet1.xml"));
    // The file gets the stored value, so sums made in the spreadsheet are not built from rounded
    // amounts.
    EXPECT_TRUE(sheet.contains("<v>399.9998</v>")) << "the amount as kept, not the two decimals shown";
    EXPECT_TRUE(sheet.contains("<v>-999</v>"));
    EXPECT_FALSE(sheet.contains("400.00"));
    // In a sheet's XML, t="b" marks a boolean cell.
    EXPECT_TRUE(sheet.contains("t=\"b\"")) << "the status as true or false";
}

// Laying out a list of columns again: whatever differs from what the grid shows is applied (a
// query's columns change with its criteria), a width the operator dragged goes back to the list's.
TEST(GridColumns, LayingOutColumnsAgainAppliesEveryDifference)
{
    const QList<GridColumn> base{{"code", "编码", 60, FooterValueType::StaticText, "记录数："},
                                 {"name", "名称", 90, FooterValueType::Count, {}},
                                 {"sl", "数量", 50, FooterValueType::Sum, {}},
                                 {"je", "金额", 70, FooterValueType::Sum, {}, ColumnKind::Money}};
    // Returns a copy of the base list with one edit made to it, so each case differs from the base
    // in one respect.
    const auto changed = [&base](auto edit) {
        QList<GridColumn> c = base;
        edit(c);
        return c;
    };
    const struct {
        const char* what;
        QList<GridColumn> columns;
    } cases[] = {
        {"the same again", base},
        {"a title", changed([](QList<GridColumn>& c) { c[1].title = "商品名称"; })},
        {"a width", changed([](QList<GridColumn>& c) { c[2].width = 80; })},
        {"a footer", changed([](QList<GridColumn>& c) { c[0].footerText = "共："; })},
        {"a kind", changed([](QList<GridColumn>& c) { c[2].kind = ColumnKind::Money; })},
        {"the order", changed([](QList<GridColumn>& c) { c.swapItemsAt(0, 3); })},
        {"one column less", changed([](QList<GridColumn>& c) { c.removeLast(); })},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GridForm f;
        f.grid->setColumns(base);
        // Every case starts from a width of 150 that is in no list. Even "the same again" has to
        // bring it back to 90, so comparing the new list only with the list laid out before would
        // not be enough.
        f.grid->setFieldColumnWidth("name", 150); // the operator widened it
        f.grid->setColumns(c.columns);
        QStringList fields;
        for (const GridColumn& col : c.columns) {
            fields << col.field;
            EXPECT_EQ(f.grid->columnTitle(col.field), col.title);
            EXPECT_EQ(f.grid->fieldColumnWidth(col.field), col.width) << col.field.toStdString();
        }
        EXPECT_EQ(f.grid->columnFields(), fields);
        // In the case of changed order the amount comes first and has no footer text, while the
        // code column, now last, keeps the one from the base. In the other cases the code column
        // leads and its own entry gives the expected text.
        EXPECT_EQ(f.grid->footerText("code"), c.columns.first().field == "code" ? c.columns.first().footerText : QString("记录数："));
        // The quantity is at index 2 in every case: the swap exchanges only the ends, and removing
        // the last column leaves it as the last one.
        const bool slMoney = c.columns.size() > 2 && c.columns[2].kind == ColumnKind::Money;
        // In the first record the quantity 2 becomes "2.00" only as money, and the amount reads as
        // an empty text once its column is gone.
        EXPECT_EQ(shelltest::shownCells(*f.grid, {"sl", "je"}).value(0), (QStringList{slMoney ? "2.00" : "2", fields.contains("je") ? "10.50" : ""}));
    }
}

// The cells look as the style paints them, pixel for pixel: left and right aligned texts, Chinese
// text, a text too long for its column, an empty cell, a selected row and the focused cell, in the
// Fusion style and in another one.
TEST(GridCells, PaintedAsTheStylePaintsThem)
{
    for (const char* styleName : {"Fusion", "Windows"}) {
        SCOPED_TRACE(styleName);
        // setStyle does not take ownership. The style is declared before the form so that it is
        // destroyed after the grid that uses it.
        std::unique_ptr<QStyle> style(QStyleFactory::create(styleName));
        ASSERT_TRUE(style);
        GridForm f;
        f.grid->setStyle(style.get());
        f.ds.Append();
        f.ds.FieldByName("code").setAsString("A04-A-CODE-TOO-LONG-FOR-ITS-COLUMN");
        f.ds.FieldByName("name").setAsString(QString());
        f.ds.Post();
        f.grid->setFocus();
        // The current cell is in the second row, so one picture holds a selected row, the focused
        // cell and unselected rows.
        f.grid->setCurrentIndex(f.grid->model()->index(1, f.grid->logicalColumn("name")));
        QCoreApplication::processEvents();
        // The first picture is painted by the grid's own delegate, the second by Qt's standard one
        // over the same cells, in the same state and size. Any difference therefore comes from the
        // delegate.
        const QImage ours = f.grid->viewport()->grab().toImage();
        QAbstractItemDelegate* own = f.grid->itemDelegate();
        QStyledItemDelegate plain;
        f.grid->setItemDelegate(&plain);
        const QImage styles = f.grid->viewport()->grab().toImage();
        // A view does not own its delegate, so the grid's own goes back before "plain" is
        // destroyed at the end of the pass.
        f.grid->setItemDelegate(own);
        EXPECT_FALSE(ours.isNull());
        // QImage compares size and pixels, so a text shifted by a single pixel already fails.
        EXPECT_TRUE(ours == styles) << "the cells differ from the style's own";
    }
}
