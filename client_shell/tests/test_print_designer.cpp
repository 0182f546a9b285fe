// The template designer driven by its controls: placing and editing items, the catalogue and the
// marking of unknown names, saving to the writable copy and loading back, new templates, and the
// fifteen buttons of "报表设计".
#include "print_test_support.h"
#include "test_shell_support.h"

#include "client_shell/F_Report.h"
#include "server_access/MsgService.h"

#include <QAction>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

using namespace tp::report;
using shelltest::ModalScript;

namespace {

// Each test works on its own temporary copy of the two template folders, so saving and changing
// permissions leave the templates under binFolder() as they were.
class Designer : public ::testing::Test {
protected:
    void SetUp() override
    {
        shelltest::resetSession();
        // a copy of the installation: the designer writes beside the program when it may
        for (const char* folder : {"report", "BarCode"}) {
            // QFile::copy does not create folders, so the target folder has to exist before the
            // loop copies into it.
            QDir(program.path()).mkpath(folder);
            const QDir from(printtest::binFolder() + "/" + folder);
            for (const QString& f : from.entryList(QDir::Files))
                QFile::copy(from.filePath(f), program.path() + "/" + folder + "/" + f);
        }
        U_Public::setProgramFolder(program.path());
        U_Public::Setup_JhdPrint = U_Public::Setup_XsdPrint = 0;
        // Picks the template file names from the two switches, so it has to come after they are
        // set: 0 gives xsd.tpr, 1 gives xsd_wch.tpr.
        U_Public::SetReportName();
    }
    // The program folder is global and would go on naming this fixture's directory, which is
    // deleted with the `program` member.
    void TearDown() override { U_Public::setProgramFolder(QString()); }

    // setText() does not emit editingFinished, which a user causes with Enter or by leaving the
    // box, so it is emitted by hand here.
    static void edit(QLineEdit* e, const QString& text)
    {
        e->setText(text);
        emit e->editingFinished();
    }

    QTemporaryDir program;
};

} // namespace

TEST_F(Designer, ItemsPlacedAndEditedThroughTheControlsSaveAndLoadBackEqual)
{
    tp::MessageRecorder msgs;
    TReportDesigner d("report", "xsd.tpr");
    d.show();
    Template shipped;
    ASSERT_TRUE(loadFile(program.path() + "/report/xsd.tpr", shipped, nullptr));
    EXPECT_EQ(d.templ(), shipped);
    EXPECT_TRUE(d.unknownNames().isEmpty());
    EXPECT_GT(d.Catalogue->findItems("[出货仓库]", Qt::MatchExactly).size(), 0);
    EXPECT_GT(d.Catalogue->findItems("[P_Name]", Qt::MatchExactly).size(), 0);

    // a text placed with the mouse in the summary band
    int summary = -1; // the tallest summary band: the amounts under the lines
    // The strict > keeps the first of equally tall bands; without a summary band the index stays
    // -1, which the assertion below stops before it is used.
    for (int b = 0; b < d.templ().bands.size(); ++b)
        if (d.templ().bands[b].type == "summary" && (summary < 0 || d.templ().bands[b].height > d.templ().bands[summary].height))
            summary = b;
    ASSERT_GE(summary, 0);
    // The count before placing doubles as the index of the item about to be appended, and the rest
    // of the test finds the text item by it.
    const int before = int(d.templ().bands[summary].items.size());
    d.findChild<QAction*>("actAddText")->trigger();
    EXPECT_TRUE(d.placing());
    const QPoint at = d.Canvas->pointOf(summary, QPointF(150, 2));
    QTest::mouseClick(d.Canvas, Qt::LeftButton, {}, at);
    ASSERT_EQ(d.templ().bands[summary].items.size(), before + 1);
    EXPECT_EQ(d.currentItem(), before);
    // A click lands on whole pixels, so the position it maps back to may differ slightly from 150.
    EXPECT_NEAR(d.templ().bands[summary].items.last().rect.x(), 150, 0.5);

    edit(d.ItemText, "经手：");
    d.Catalogue->setCurrentRow(d.Catalogue->row(d.Catalogue->findItems("[经办人]", Qt::MatchExactly).first()));
    // Double-clicking a catalogue entry appends it to the current item's text, so the caption has
    // to be committed first: "经手：" and then "[经办人]".
    emit d.Catalogue->itemDoubleClicked(d.Catalogue->currentItem());
    EXPECT_EQ(d.templ().bands[summary].items.last().text, "经手：[经办人]");
    d.ItemX->setValue(120);
    d.ItemW->setValue(60);
    d.ItemSize->setValue(12);
    d.ItemBold->setChecked(true);
    edit(d.ItemFormat, "0.00");
    d.ItemFrame->setChecked(true);

    // a name the data does not have is listed and marked
    d.findChild<QAction*>("actAddBarcode")->trigger();
    // The barcode is appended behind the text item and becomes current, so the edits below go to
    // it while index `before` still means the text.
    QTest::mouseClick(d.Canvas, Qt::LeftButton, {}, d.Canvas->pointOf(summary, QPointF(10, 12)));
    edit(d.ItemText, "[客户编号]");
    EXPECT_EQ(d.unknownNames(), QStringList{"客户编号"});
    EXPECT_TRUE(d.LabelUnknown->text().contains("[客户编号]"));
    edit(d.ItemText, "[单号]");
    EXPECT_TRUE(d.unknownNames().isEmpty());

    edit(d.Description, "我的销售单");
    d.PageCopies->setValue(2);
    d.MarginL->setValue(12);
    edit(d.PagePrinter, "前台打印机");

    d.findChild<QAction*>("actSave")->trigger();
    EXPECT_EQ(msgs.last().request.text, "保存完成！");
    EXPECT_EQ(d.path(), program.path() + "/report/xsd.tpr");
    Template back;
    ASSERT_TRUE(loadFile(d.path(), back, nullptr));
    EXPECT_EQ(back, d.templ());
    const Item& placed = back.bands[summary].items[before];
    EXPECT_EQ(placed.text, "经手：[经办人]");
    // x and width come from the spin boxes, y from the click at (150, 2); the height of 5 is the
    // one the item was placed with.
    EXPECT_EQ(placed.rect, QRectF(120, 2, 60, 5));
    EXPECT_EQ(placed.fontSize, 12);
    EXPECT_TRUE(placed.bold && placed.frame);
    EXPECT_EQ(placed.format, "0.00");
    EXPECT_EQ(back.bands[summary].items.last().kind, Item::Kind::Barcode);
    EXPECT_EQ(back.description, "我的销售单");
    EXPECT_EQ(back.copies, 2);
    EXPECT_EQ(back.margins.left(), 12);
    EXPECT_EQ(back.printer, "前台打印机");

    // dragging an item moves it; deleting removes it
    const QPoint grab = d.Canvas->pointOf(summary, QPointF(121, 3));
    // The point (121, 3) lies inside the text's box, which runs from 120 to 180 and from 2 to 7,
    // so pressing there makes it current again instead of the barcode.
    QTest::mousePress(d.Canvas, Qt::LeftButton, {}, grab);
    EXPECT_EQ(d.currentItem(), before);
    // A move event names no button of its own; the held left button stands in the buttons state,
    // which is what tells a drag from plain hovering. Ten template units times the scale give the
    // pixels to travel.
    QMouseEvent move(QEvent::MouseMove, QPointF(grab + QPoint(int(10 * d.Canvas->scale()), 0)), QPointF(),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(d.Canvas, &move);
    QTest::mouseRelease(d.Canvas, Qt::LeftButton, {}, grab + QPoint(int(10 * d.Canvas->scale()), 0));
    EXPECT_NEAR(d.templ().bands[summary].items[before].rect.x(), 130, 0.6);
    d.findChild<QAction*>("actDeleteItem")->trigger();
    // Two items were added and the current one, the dragged text, is deleted, so the barcode is
    // what remains beyond the original count.
    EXPECT_EQ(d.templ().bands[summary].items.size(), before + 1);
}

TEST_F(Designer, ReadOnlyInstallationSavesToTheUserFolderAndMissingFilesStartNew)
{
    tp::MessageRecorder msgs;
    QFile::setPermissions(program.path() + "/report", QFile::ReadOwner | QFile::ExeOwner);
    QFile::setPermissions(program.path() + "/report/skd.tpr", QFile::ReadOwner);
    // Permissions do not bind root, so the fallback to the user folder can be checked only where
    // the file really refuses writing.
    if (!QFileInfo(program.path() + "/report/skd.tpr").isWritable()) { // not as root, who may write anyway
        TReportDesigner d("report", "skd.tpr");
        edit(d.Description, "改过");
        ASSERT_TRUE(d.save());
        EXPECT_EQ(d.path(), QDir(userFolder("report")).filePath("skd.tpr"));
        EXPECT_EQ(findPath("report", "skd.tpr"), QDir(userFolder("report")).filePath("skd.tpr"));
    }
    // The user copy lies outside the temporary directory and wins in findPath(), so left behind it
    // would be loaded by later tests too.
    QFile::remove(QDir(userFolder("report")).filePath("skd.tpr"));
    // Without write permission on the folder QTemporaryDir could not delete the files in it at the
    // end.
    QFile::setPermissions(program.path() + "/report", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    TReportDesigner missing("report", "Wxdj2.rmf");
    EXPECT_TRUE(missing.templ().bands.size() >= 3); // a new document template
    EXPECT_TRUE(missing.path().endsWith("/report/Wxdj2.tpr"));
    TReportDesigner label("BarCode", "我的标签");
    EXPECT_TRUE(label.templ().labels.enabled);
    // Starting a new template for a missing file is not an error, so neither designer may have
    // shown a message.
    EXPECT_EQ(msgs.count(), 0);

    // sample preview goes through the renderer with the catalogue's names
    printtest::JobRecorder rec;
    TReportDesigner sale("report", "xsd.tpr");
    sale.findChild<QAction*>("actPreview")->trigger();
    ASSERT_EQ(rec.jobs.size(), 1);
    EXPECT_TRUE(rec.last().doc.unknownNames.isEmpty());
    // In the sample data a variable's value is its own name, hence the caption "出货仓库：" followed by
    // the same word.
    EXPECT_TRUE(rec.allText().contains("出货仓库：出货仓库"));
}

TEST_F(Designer, FifteenButtonsOpenTheTemplatesPrintingUses)
{
    const QStringList files{"rkd", "thd", "xsd", "xsthd", "xshhd", "cgdd", "dbd", "bsd", "byd", "fkd", "skd", "xsdd", "khjh", "Wxjs1", "Wxdj"};
    // Buttons count from 1 and the list from 0: button 3 opens files[2], "xsd.tpr".
    for (int i = 1; i <= 15; ++i) EXPECT_EQ(TF_Report::templateOf(i), files[i - 1] + ".tpr") << i;
    U_Public::Setup_JhdPrint = U_Public::Setup_XsdPrint = 1;
    U_Public::SetReportName();
    EXPECT_EQ(TF_Report::templateOf(1), "rkd_wch.tpr");
    EXPECT_EQ(TF_Report::templateOf(4), "xsthd_wch.tpr");

    TF_Report dlg;
    EXPECT_EQ(dlg.Button(7)->text(), "调拔单");
    EXPECT_EQ(dlg.Button(14)->text(), "维修取机单");
    ModalScript script;
    QString opened;
    script.then([&](QWidget* w) {
        auto* d = qobject_cast<TReportDesigner*>(w);
        if (!d) return false;
        opened = d->path();
        // Queued, so the designer closes after this callback has returned and not underneath it.
        QMetaObject::invokeMethod(d, "reject", Qt::QueuedConnection);
        return true;
    });
    dlg.show();
    // Posted to the event loop that QTRY_VERIFY spins, so the test itself is not held inside
    // click() while the designer is open.
    QTimer::singleShot(0, dlg.Button(3), &QPushButton::click);
    QTRY_VERIFY_WITH_TIMEOUT(!opened.isEmpty(), 5000);
    EXPECT_TRUE(opened.endsWith("/report/xsd_wch.tpr")) << opened.toStdString();
}
