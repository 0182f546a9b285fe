// The shell as a user meets it: captions, date editors, controls that cannot act and say why, the
// festival greeting beside the window being typed in, the standard dialogs in Chinese, the
// scrambler's keys from the settings.
#include "test_shell_support.h"
#include "client_shell/DockForm.h"
#include "client_shell/devices/DES.h"
#include "client_shell/F_Festival.h"
#include "client_shell/FormNames.h"
#include "client_shell/QtDialogsZh.h"
#include "server_access/MsgService.h"
#include "server_access/U_Public_Net.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QRegularExpression>
#include <QTreeView>
#include <QAction>
#include <QTemporaryDir>
#include <QDir>
#include "client_shell/U_Public_Setup.h"
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

using namespace shelltest;

namespace {

// Work done in one round may post more, hence several rounds. Deferred deletes are sent by hand
// because processEvents() leaves them for a return to an outer event loop, which a test body does
// not give them.
void settle()
{
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A docked form with a button that asks in a dialog of its own.
class TF_Asking : public TDockForm {
public:
    TF_Asking()
    {
        setWindowTitle(QStringLiteral("商品销售"));
        auto* b = new QPushButton(QStringLiteral("问"), this);
        // The test finds the button by this name, as the form is built by the registry and reached
        // as a plain QWidget.
        b->setObjectName(QStringLiteral("Ask"));
        (new QVBoxLayout(this))->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this] {
            QDialog d(this);
            d.setWindowTitle(QStringLiteral("选择仓库"));
            // Queued before exec(), so it runs inside the dialog's own event loop: it notes the
            // title and rejects the dialog, which lets exec() return. Without it the click would
            // block for good.
            QTimer::singleShot(0, &d, [&d] {
                seenTitle = d.windowTitle();
                d.reject();
            });
            d.exec();
        });
    }
    // Static because the dialog lives on the stack of the click handler and is gone by the time
    // the test reads its title.
    static inline QString seenTitle;
};

// Gives each test a main window that starts from a cleared session, an empty registry and an empty
// program folder.
class Shell : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetSession();
        clearRegistry();
        folder = std::make_unique<QTemporaryDir>();
        // The folder is set before the main window is built and holds no files, which is what
        // ControlsThatCannotActSayWhy relies on.
        U_Public::setProgramFolder(folder->path());
        form = std::make_unique<TForm1>();
        U_Public::Set_Initialization();
        form->show();
        settle();
    }
    void TearDown() override
    {
        // The window goes first, while the registry and program folder it was used with are still
        // in place. The last settle() carries out deletes that closing it deferred.
        form.reset();
        clearRegistry();
        U_Public::setProgramFolder(QString());
        settle();
    }
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<TForm1> form;
};

// QGuiApplication falls back to the application name when no display name was set, so equality of
// the two shows that none is in force.
TEST_F(Shell, MessageBoxesAndDialogsCarryExactlyTheirOwnCaption)
{
    // Qt's display name would be appended by the desktop to every caption ("系统信息 — …")
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());

    QString boxTitle, boxText;
    // Info() does not return until its box is closed, so the check is queued beforehand and runs
    // inside the box's event loop. Clicking OK there lets the test go on, and the captured strings
    // are compared afterwards.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_TRUE(box);
        boxTitle = box->windowTitle();
        boxText = box->text();
        box->button(QMessageBox::Ok)->click();
    });
    tp::Msg::Info(QStringLiteral("请选择要登录的操作员！")); // the real box, no recorder
    EXPECT_EQ(boxTitle, QStringLiteral("系统信息"));
    EXPECT_EQ(boxText, QStringLiteral("请选择要登录的操作员！"));

    FormRegistry::Register(tp::forms::TF_S_XS, QStringLiteral("商品销售"), FormRegistry::docked<TF_Asking>(QStringLiteral("F_S_XS")));
    ASSERT_TRUE(FormRegistry::open(tp::forms::TF_S_XS));
    QWidget* docked = form->activeDockForm();
    ASSERT_TRUE(docked);
    EXPECT_EQ(form->AdvPageControl1->tabText(form->AdvPageControl1->currentIndex()), QStringLiteral("商品销售"));
    // click() returns only after the handler, including the dialog's exec(), has finished, so
    // seenTitle is filled by the next line.
    docked->findChild<QPushButton*>(QStringLiteral("Ask"))->click();
    EXPECT_EQ(TF_Asking::seenTitle, QStringLiteral("选择仓库"));
}

TEST_F(Shell, DateAndTimeEditorsShowTheMachineFormat)
{
    // One-digit hour, minute and second values show whether zeros are padded: 8:5:9 has to read
    // 08:05:09.
    const QDateTime when(QDate(2026, 12, 16), QTime(8, 5, 9));
    QWidget host;
    auto* d = new QDateEdit(when.date(), &host);
    auto* t = new QTimeEdit(when.time(), &host);
    auto* dt = new QDateTimeEdit(when, &host);
    auto* own = new QDateEdit(when.date(), &host);
    own->setDisplayFormat(QStringLiteral("yyyy年MM月")); // a form's own choice stays
    auto* l = new QVBoxLayout(&host);
    for (QWidget* w : std::initializer_list<QWidget*>{d, t, dt, own}) l->addWidget(w);
    // The texts are compared only after the window has been shown and its events processed, not
    // straight after construction.
    host.show();
    settle();
    EXPECT_EQ(d->text(), QStringLiteral("2026-12-16"));
    EXPECT_EQ(t->text(), QStringLiteral("08:05:09"));
    EXPECT_EQ(dt->text(), QStringLiteral("2026-12-16 08:05:09"));
    EXPECT_EQ(own->text(), QStringLiteral("2026年12月"));
}

TEST_F(Shell, ControlsThatCannotActSayWhy)
{
    // Takes the place of the real boxes, which would wait for a click. The three messages are
    // matched by position, so the order of the actions below matters.
    tp::MessageRecorder boxes;
    // no web address configured
    form->AdvShapeButton8->click();
    // no terminal program beside the client
    form->AdvPOS->click();
    // no manual beside the client
    QAction* help = form->menuAction(QStringLiteral("软件帮助"));
    ASSERT_TRUE(help);
    help->trigger();
    const QStringList texts = boxes.texts();
    ASSERT_EQ(texts.size(), 3) << qPrintable(texts.join(u'|'));
    EXPECT_TRUE(texts[0].contains(QStringLiteral("网站地址"))) << qPrintable(texts[0]);
    // The message must name the full path that was looked for, written with the separators of the
    // platform.
    EXPECT_TRUE(texts[1].contains(QDir::toNativeSeparators(TForm1::terminalPath()))) << qPrintable(texts[1]);
    EXPECT_TRUE(texts[2].contains(QDir::toNativeSeparators(TForm1::manualPath()))) << qPrintable(texts[2]);
    for (const tp::MessageRecorder::Entry& e : boxes.entries()) EXPECT_EQ(e.request.caption, tp::Msg::CaptionInfo);
}

TEST_F(Shell, TheFestivalGreetingLeavesTheKeyboardWhereItWas)
{
    QWidget typing;
    auto* edit = new QLineEdit(&typing);
    (new QVBoxLayout(&typing))->addWidget(edit);
    typing.show();
    typing.activateWindow();
    edit->setFocus();
    settle();
    // A precondition: unless the field really has the focus now, the checks after the greeting
    // would prove nothing.
    ASSERT_EQ(QApplication::focusWidget(), edit);

    // A fixed date is passed in, so the greeting appears on whatever day the tests run.
    TF_Image_res* w = form->ShowFestival(QDate(2020, 10, 1));
    ASSERT_TRUE(w);
    settle();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(QApplication::activeWindow(), &typing);
    EXPECT_EQ(QApplication::focusWidget(), edit);
    // The key goes to whichever widget holds the focus, not to the field directly, so the 8 lands
    // in the field only if the greeting left the focus alone.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("8"));
    EXPECT_EQ(edit->text(), QStringLiteral("8"));
    w->close();
    settle();
}

TEST_F(Shell, TheScramblerKeysComeFromTheSettings)
{
    tp::IniFile ini = U_Public::SysSetupIni();
    ini.WriteString(QStringLiteral("DES"), QStringLiteral("DefaultKey"), QStringLiteral("k1"));
    ini.WriteString(QStringLiteral("DES"), QStringLiteral("SettingsKey"), QStringLiteral("k2"));
    // The keys written to the settings take effect when they are loaded, so each change to the
    // section is followed by this call.
    U_Public::LoadScramblerKeys();
    EXPECT_EQ(DES::defaultKey(), QStringLiteral("k1"));
    EXPECT_EQ(DES::settingsKey(), QStringLiteral("k2"));
    // EncrypStr() and UncrypStr() are called without a key here, and the pair must give back the
    // original text while the configured keys are loaded.
    EXPECT_EQ(DES::UncrypStr(DES::EncrypStr(QStringLiteral("A1B2"))), QStringLiteral("A1B2"));
    // With the section gone, loading has to fall back to the built-in keys, not keep k1 and k2. It
    // also leaves the built-in ones in force for tests that run later.
    ini.EraseSection(QStringLiteral("DES"));
    U_Public::LoadScramblerKeys();
    EXPECT_EQ(DES::defaultKey(), QStringLiteral("worbex"));
    EXPECT_EQ(DES::settingsKey(), QStringLiteral("quvemb"));
}

TEST(QtDialogs, TheStandardDialogsSpeakChineseWithTheProjectsOwnCatalogue)
{
    // Qt's own catalogue is left out, so a Chinese text found below can only come from the
    // project's.
    U_Public::InstallQtTranslations(/*withQtCatalogue=*/false);
    QFileDialog d(nullptr, QStringLiteral("导出"));
    // A native dialog would have no Qt child widgets to read the buttons from.
    d.setOption(QFileDialog::DontUseNativeDialog);
    d.setAcceptMode(QFileDialog::AcceptSave);
    QStringList buttons;
    for (QPushButton* b : d.findChildren<QPushButton*>()) buttons << b->text();
    EXPECT_TRUE(buttons.contains(QStringLiteral("保存(&S)"))) << qPrintable(buttons.join(u'|'));
    EXPECT_TRUE(buttons.contains(QStringLiteral("取消"))) << qPrintable(buttons.join(u'|'));
    // Looks the text up by context and source string, so the print dialogs need not be opened.
    EXPECT_EQ(QCoreApplication::translate("QPrintPreviewDialog", "Print Preview"), QStringLiteral("打印预览"));
    EXPECT_EQ(QCoreApplication::translate("QPageSetupWidget", "Portrait"), QStringLiteral("纵向"));
}

// Every text a save dialog shows the shop: labels, buttons, tips, menus, the column titles and the
// cells of the detail view. Only the names of files and folders, the paths and the filter the
// program gave may be in Latin letters; the modification time is written as the program writes
// dates.
TEST(QtDialogs, TheFileDialogShowsNoEnglishAndItsDatesInTheProgramsFormat)
{
    U_Public::InstallQtTranslations(/*withQtCatalogue=*/false);
    // The format settings are global to the program, so they are kept here and put back at the end
    // of the test.
    const U_Public::TFormatSettings before = U_Public::FormatSettings();
    U_Public::SetDateFormat(); // as the start-up does
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
    QFile file(dir.filePath("a.xlsx"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();

    QFileDialog d(nullptr, QStringLiteral("导出"), dir.path(), QStringLiteral("Excel文件 (*.xlsx)"));
    d.setOption(QFileDialog::DontUseNativeDialog);
    d.setAcceptMode(QFileDialog::AcceptSave);
    d.setViewMode(QFileDialog::Detail);
    d.show();
    auto* view = d.findChild<QTreeView*>("treeView");
    ASSERT_TRUE(view);
    QAbstractItemModel* model = view->model();
    QModelIndex root = view->rootIndex();
    // The file system model fills from a background thread. This waits at most 200 times 10 ms,
    // about two seconds, for the folder and the file, and reads the root index again each time
    // because it may change as the listing loads.
    for (int i = 0; i < 200 && model->rowCount(root) < 2; ++i) {
        QTest::qWait(10);
        root = view->rootIndex();
    }
    ASSERT_EQ(model->rowCount(root), 2);

    QStringList texts;
    // Each text is stored behind its source, such as "tip: ...", to make a failure readable. Empty
    // texts are dropped.
    auto add = [&](const QString& where, const QString& t) {
        if (!t.isEmpty()) texts << where + ": " + t;
    };
    add("title", d.windowTitle());
    for (QLabel* l : d.findChildren<QLabel*>()) add("label", l->text());
    for (QAbstractButton* b : d.findChildren<QAbstractButton*>()) {
        add("button", b->text());
        add("tip", b->toolTip());
    }
    for (QAction* a : d.findChildren<QAction*>()) add("menu", a->text());
    for (QComboBox* c : d.findChildren<QComboBox*>())
        if (c->objectName() != "lookInCombo" && c->objectName() != "fileTypeCombo")
            for (int i = 0; i < c->count(); ++i) add("list", c->itemText(i));
    for (int c = 0; c < model->columnCount(root); ++c) add("column", model->headerData(c, Qt::Horizontal).toString());
    QString shownDate;
    QString folderType;
    for (int r = 0; r < model->rowCount(root); ++r) {
        const bool isFile = model->index(r, 0, root).data().toString() == "a.xlsx";
        // Starts at column 1, because column 0 holds the names of the file and the folder, which
        // may be Latin. Column 2 is the type and column 3 the modification time.
        for (int c = 1; c < model->columnCount(root); ++c) {
            const QString t = model->index(r, c, root).data().toString();
            // a file's kind is the machine's file-type description, in the program's language
            if (!(isFile && c == 2)) add("cell", t);
            if (isFile && c == 3) shownDate = t;
            if (!isFile && c == 2) folderType = t;
        }
    }
    EXPECT_EQ(folderType, "文件夹");

    // Two Latin letters in a row count as English. A single one does not, so the shortcut in
    // 保存(&S) passes.
    static const QRegularExpression latin("[A-Za-z]{2,}");
    QStringList english;
    for (const QString& t : texts) {
        // Cuts off the source put in front by add(), which is itself English. Everything after the
        // first ": " is kept, even if the text holds another.
        const QString body = t.section(": ", 1);
        if (body.contains(latin)) english << t;
    }
    EXPECT_TRUE(english.isEmpty()) << english.join(u'\n').toStdString();
    EXPECT_EQ(shownDate, U_Public::DateTimeToStr(QFileInfo(dir.filePath("a.xlsx")).lastModified()));
    // The comparison above would also hold if the formatter and the dialog shared a wrong format,
    // so the pattern pins the shape itself.
    EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}$").match(shownDate).hasMatch()) << shownDate.toStdString();
    U_Public::FormatSettings() = before;
}

} // namespace
