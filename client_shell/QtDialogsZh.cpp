/*
 * Carries a table of Chinese texts for Qt's own dialogs and feeds it to Qt as a translator.
 * DialogsTranslator turns the table into a hash, and Qt queries it through translate() whenever
 * one of its dialogs asks for a text. InstallQtTranslations puts that translator on the
 * application, adds FileDialogWatch as an application-wide event filter and can lay Qt's own
 * catalogue on top. The watch gives a file dialog drawn by Qt a FileDialogCells proxy, which
 * rewrites the size and date cells. The application object must exist before the call, and a file
 * dialog first shown earlier keeps its plain cells.
 */
#include "QtDialogsZh.h"

#include "U_Public_Setup.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHash>
#include <QIdentityProxyModel>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QTreeView>

namespace {

// One row of the table. Lookup compares bytes exactly, so a row works only while context and
// source equal what Qt passes, down to the "&", the line breaks and trailing blanks: "Show " with
// its blank would not be found as "Show". A row that no longer matches does no harm beyond leaving
// its text to the other translators or in English.
struct Text {
    // The class name Qt translates under. It has to be part of the lookup because the same English
    // text occurs in several dialogs: "Portrait" stands under both QPageSetupWidget and
    // QPrintPreviewDialog, and each needs its own row.
    const char* context;
    const char* source;
    // UTF-8 text. Placeholders such as %1 must be kept, since Qt puts the file name or number in
    // after translating. The shortcut letter follows in brackets, as in "打开(&O)", because the
    // Chinese word has no Latin letter to underline.
    const char* chinese;
};

// Context and source text as Qt's dialogs ask for them; the Chinese the shop sees.
const Text kTexts[] = {
    {"QFileDialog", "%1\nDirectory not found.\nPlease verify the correct directory name was given.", "%1\n找不到文件夹。\n请检查文件夹名称是否正确。"},
    {"QFileDialog", "%1\nFile not found.\nPlease verify the correct file name was given.", "%1\n找不到文件。\n请检查文件名是否正确。"},
    {"QFileDialog", "%1 File", "%1 文件"},
    {"QFileDialog", "%1 already exists.\nDo you want to replace it?", "%1 已存在。\n是否替换？"},
    {"QFileDialog", "&Choose", "选择(&C)"},
    {"QFileDialog", "&Delete", "删除(&D)"},
    {"QFileDialog", "&New Folder", "新建文件夹(&N)"},
    {"QFileDialog", "&Open", "打开(&O)"},
    {"QFileDialog", "&Rename", "重命名(&R)"},
    {"QFileDialog", "&Save", "保存(&S)"},
    {"QFileDialog", "'%1' is write protected.\nDo you want to delete it anyway?", "“%1”是只读的。\n仍要删除吗？"},
    {"QFileDialog", "Alias", "别名"},
    {"QFileDialog", "All Files (*)", "所有文件 (*)"},
    {"QFileDialog", "All files (*)", "所有文件 (*)"},
    {"QFileDialog", "Are you sure you want to delete '%1'?", "确实要删除“%1”吗？"},
    {"QFileDialog", "Back", "后退"},
    {"QFileDialog", "Change to detail view mode", "切换到详细信息视图"},
    {"QFileDialog", "Change to list view mode", "切换到列表视图"},
    {"QFileDialog", "Could not delete directory.", "无法删除文件夹。"},
    {"QFileDialog", "Create New Folder", "新建文件夹"},
    {"QFileDialog", "Create a New Folder", "新建一个文件夹"},
    {"QFileDialog", "Delete", "删除"},
    {"QFileDialog", "Detail View", "详细信息"},
    {"QFileDialog", "Directories", "文件夹"},
    {"QFileDialog", "Directory:", "文件夹："},
    {"QFileDialog", "Drive", "驱动器"},
    {"QFileDialog", "File", "文件"},
    {"QFileDialog", "File &name:", "文件名(&N)："},
    {"QFileDialog", "File Folder", "文件夹"},
    {"QFileDialog", "Files", "文件"},
    {"QFileDialog", "Files of type:", "文件类型："},
    {"QFileDialog", "Find Directory", "查找文件夹"},
    {"QFileDialog", "Folder", "文件夹"},
    {"QFileDialog", "Forward", "前进"},
    {"QFileDialog", "Go back", "后退"},
    {"QFileDialog", "Go forward", "前进"},
    {"QFileDialog", "Go to the parent directory", "转到上一级文件夹"},
    {"QFileDialog", "List View", "列表"},
    {"QFileDialog", "List of places and bookmarks", "位置和书签"},
    {"QFileDialog", "Look in:", "查找范围："},
    {"QFileDialog", "My Computer", "我的电脑"},
    {"QFileDialog", "New Folder", "新建文件夹"},
    {"QFileDialog", "Open", "打开"},
    {"QFileDialog", "Parent Directory", "上一级文件夹"},
    {"QFileDialog", "Recent Places", "最近访问的位置"},
    {"QFileDialog", "Remove", "移除"},
    {"QFileDialog", "Save As", "另存为"},
    {"QFileDialog", "Shortcut", "快捷方式"},
    {"QFileDialog", "Show ", "显示 "},
    {"QFileDialog", "Show &hidden files", "显示隐藏文件(&H)"},
    {"QFileDialog", "Sidebar", "侧边栏"},
    {"QFileDialog", "Unknown", "未知"},
    {"QAbstractFileIconProvider", "%1 File", "%1 文件"},
    {"QAbstractFileIconProvider", "Alias", "别名"},
    {"QAbstractFileIconProvider", "Drive", "驱动器"},
    {"QAbstractFileIconProvider", "File", "文件"},
    {"QAbstractFileIconProvider", "File Folder", "文件夹"},
    {"QAbstractFileIconProvider", "Folder", "文件夹"},
    {"QAbstractFileIconProvider", "Shortcut", "快捷方式"},
    {"QAbstractFileIconProvider", "Unknown", "未知"},
    {"QFileSystemModel", "<b>The name \"%1\" cannot be used.</b><p>Try using another name, with fewer characters or no punctuation marks.", "<b>不能使用名称“%1”。</b><p>请换一个名称，字符少一些或不含标点符号。"},
    {"QFileSystemModel", "Computer", "计算机"},
    {"QFileSystemModel", "Date Modified", "修改日期"},
    {"QFileSystemModel", "Invalid filename", "无效的文件名"},
    {"QFileSystemModel", "Kind", "种类"},
    {"QFileSystemModel", "My Computer", "我的电脑"},
    {"QFileSystemModel", "Name", "名称"},
    {"QFileSystemModel", "Size", "大小"},
    {"QFileSystemModel", "Type", "类型"},
    {"QInputDialog", "Enter a value:", "输入一个值："},
    {"QMessageBox", "Hide Details...", "隐藏详细信息..."},
    {"QMessageBox", "Show Details...", "显示详细信息..."},
    {"QPageSetupWidget", "Custom", "自定义"},
    {"QPageSetupWidget", "Height:", "高度："},
    {"QPageSetupWidget", "Inches (in)", "英寸 (in)"},
    {"QPageSetupWidget", "Landscape", "横向"},
    {"QPageSetupWidget", "Margins", "页边距"},
    {"QPageSetupWidget", "Millimeters (mm)", "毫米 (mm)"},
    {"QPageSetupWidget", "Orientation", "方向"},
    {"QPageSetupWidget", "Page Layout", "页面布局"},
    {"QPageSetupWidget", "Page order:", "页序："},
    {"QPageSetupWidget", "Page size:", "纸张大小："},
    {"QPageSetupWidget", "Pages per sheet:", "每张页数："},
    {"QPageSetupWidget", "Paper", "纸张"},
    {"QPageSetupWidget", "Paper source:", "纸张来源："},
    {"QPageSetupWidget", "Points (pt)", "点 (pt)"},
    {"QPageSetupWidget", "Portrait", "纵向"},
    {"QPageSetupWidget", "Reverse landscape", "反向横向"},
    {"QPageSetupWidget", "Reverse portrait", "反向纵向"},
    {"QPageSetupWidget", "Width:", "宽度："},
    {"QPageSetupWidget", "bottom margin", "下边距"},
    {"QPageSetupWidget", "left margin", "左边距"},
    {"QPageSetupWidget", "right margin", "右边距"},
    {"QPageSetupWidget", "top margin", "上边距"},
    {"QPageSetupWidget", "mm", "毫米"},
    {"QPageSetupWidget", "in", "英寸"},
    {"QPageSetupWidget", "pt", "点"},
    {"QPlatformTheme", "&No", "否(&N)"},
    {"QPlatformTheme", "&Yes", "是(&Y)"},
    {"QPlatformTheme", "Abort", "中止"},
    {"QPlatformTheme", "Apply", "应用"},
    {"QPlatformTheme", "Cancel", "取消"},
    {"QPlatformTheme", "Close", "关闭"},
    {"QPlatformTheme", "Discard", "放弃"},
    {"QPlatformTheme", "Help", "帮助"},
    {"QPlatformTheme", "Ignore", "忽略"},
    {"QPlatformTheme", "N&o to All", "全部否(&O)"},
    {"QPlatformTheme", "OK", "确定"},
    {"QPlatformTheme", "Open", "打开"},
    {"QPlatformTheme", "Reset", "重置"},
    {"QPlatformTheme", "Restore Defaults", "恢复默认值"},
    {"QPlatformTheme", "Retry", "重试"},
    {"QPlatformTheme", "Save", "保存"},
    {"QPlatformTheme", "Save All", "全部保存"},
    {"QPlatformTheme", "Yes to &All", "全部是(&A)"},
    {"QPrintDialog", "%1 already exists.\nDo you want to overwrite it?", "%1 已存在。\n是否覆盖？"},
    {"QPrintDialog", "%1 is a directory.\nPlease choose a different file name.", "%1 是一个文件夹。\n请换一个文件名。"},
    {"QPrintDialog", "&Options <<", "选项(&O) <<"},
    {"QPrintDialog", "&Options >>", "选项(&O) >>"},
    {"QPrintDialog", "&Print", "打印(&P)"},
    {"QPrintDialog", "All Pages", "所有页"},
    {"QPrintDialog", "Bottom to Top, Left to Right", "从下到上，从左到右"},
    {"QPrintDialog", "Bottom to Top, Right to Left", "从下到上，从右到左"},
    {"QPrintDialog", "Duplex Settings Conflicts", "双面打印设置冲突"},
    {"QPrintDialog", "Even Pages", "偶数页"},
    {"QPrintDialog", "File %1 is not writable.\nPlease choose a different file name.", "文件 %1 不可写。\n请换一个文件名。"},
    {"QPrintDialog", "Invalid Pages Definition", "页码范围无效"},
    {"QPrintDialog", "Left to Right, Bottom to Top", "从左到右，从下到上"},
    {"QPrintDialog", "Left to Right, Top to Bottom", "从左到右，从上到下"},
    {"QPrintDialog", "Local file", "本地文件"},
    {"QPrintDialog", "OK", "确定"},
    {"QPrintDialog", "Odd Pages", "奇数页"},
    {"QPrintDialog", "Options 'Pages Per Sheet' and 'Page Set' cannot be used together.\nPlease turn one of those options off.", "“每张页数”和“页面集”不能同时使用。\n请关闭其中一项。"},
    {"QPrintDialog", "Print", "打印"},
    {"QPrintDialog", "Print To File ...", "打印到文件..."},
    {"QPrintDialog", "Print to File (PDF)", "打印到文件 (PDF)"},
    {"QPrintDialog", "Right to Left, Bottom to Top", "从右到左，从下到上"},
    {"QPrintDialog", "Right to Left, Top to Bottom", "从右到左，从上到下"},
    {"QPrintDialog", "The 'From' value cannot be greater than the 'To' value.", "起始页不能大于结束页。"},
    {"QPrintDialog", "There are conflicts in duplex settings. Do you want to fix them?", "双面打印设置有冲突。是否修正？"},
    {"QPrintDialog", "Top to Bottom, Left to Right", "从上到下，从左到右"},
    {"QPrintDialog", "Top to Bottom, Right to Left", "从上到下，从右到左"},
    {"QPrintDialog", "Write PDF file", "写入 PDF 文件"},
    {"QPrintPreviewDialog", "Export to PDF", "导出为 PDF"},
    {"QPrintPreviewDialog", "First page", "第一页"},
    {"QPrintPreviewDialog", "Fit page", "适合页面"},
    {"QPrintPreviewDialog", "Fit width", "适合宽度"},
    {"QPrintPreviewDialog", "Landscape", "横向"},
    {"QPrintPreviewDialog", "Last page", "最后一页"},
    {"QPrintPreviewDialog", "Next page", "下一页"},
    {"QPrintPreviewDialog", "Page Setup", "页面设置"},
    {"QPrintPreviewDialog", "Page setup", "页面设置"},
    {"QPrintPreviewDialog", "Portrait", "纵向"},
    {"QPrintPreviewDialog", "Previous page", "上一页"},
    {"QPrintPreviewDialog", "Print", "打印"},
    {"QPrintPreviewDialog", "Print Preview", "打印预览"},
    {"QPrintPreviewDialog", "Show facing pages", "显示对开页"},
    {"QPrintPreviewDialog", "Show overview of all pages", "显示所有页的概览"},
    {"QPrintPreviewDialog", "Show single page", "显示单页"},
    {"QPrintPreviewDialog", "Zoom in", "放大"},
    {"QPrintPreviewDialog", "Zoom out", "缩小"},
    {"QPrintPropertiesDialog", "Advanced Option Conflicts", "高级选项冲突"},
    {"QPrintPropertiesDialog", "Job Options", "作业选项"},
    {"QPrintPropertiesDialog", "Page Setup Conflicts", "页面设置冲突"},
    {"QPrintPropertiesDialog", "Printer Properties", "打印机属性"},
    {"QPrintPropertiesDialog", "There are conflicts in page setup options. Do you want to fix them?", "页面设置选项有冲突。是否修正？"},
    {"QPrintPropertiesDialog", "There are conflicts in some advanced options. Do you want to fix them?", "部分高级选项有冲突。是否修正？"},
    {"QPrintPropertiesWidget", "Advanced", "高级"},
    {"QPrintPropertiesWidget", "Page", "页面"},
    {"QPrintPropertiesWidget", "There are conflicts in some options. Please fix them.", "部分选项有冲突，请修正。"},
    {"QPrintSettingsOutput", "Collate", "逐份打印"},
    {"QPrintSettingsOutput", "Color", "彩色"},
    {"QPrintSettingsOutput", "Color Mode", "颜色模式"},
    {"QPrintSettingsOutput", "Copies", "份数"},
    {"QPrintSettingsOutput", "Copies:", "份数："},
    {"QPrintSettingsOutput", "Current Page", "当前页"},
    {"QPrintSettingsOutput", "Double Sided Printing", "双面打印"},
    {"QPrintSettingsOutput", "Grayscale", "灰度"},
    {"QPrintSettingsOutput", "Long side binding", "长边装订"},
    {"QPrintSettingsOutput", "Off", "关闭"},
    {"QPrintSettingsOutput", "Options", "选项"},
    {"QPrintSettingsOutput", "Output Settings", "输出设置"},
    {"QPrintSettingsOutput", "Page Set:", "页面集："},
    {"QPrintSettingsOutput", "Pages", "页"},
    {"QPrintSettingsOutput", "Pages from", "页码范围从"},
    {"QPrintSettingsOutput", "Print all", "全部打印"},
    {"QPrintSettingsOutput", "Print range", "打印范围"},
    {"QPrintSettingsOutput", "Reverse", "倒序"},
    {"QPrintSettingsOutput", "Selection", "选定内容"},
    {"QPrintSettingsOutput", "Short side binding", "短边装订"},
    {"QPrintSettingsOutput", "to", "到"},
    {"QPrintWidget", "&Name:", "名称(&N)："},
    {"QPrintWidget", "Location:", "位置："},
    {"QPrintWidget", "Output &file:", "输出文件(&F)："},
    {"QPrintWidget", "P&roperties", "属性(&R)"},
    {"QPrintWidget", "Preview", "预览"},
    {"QPrintWidget", "Printer", "打印机"},
    {"QPrintWidget", "Type:", "类型："},
    {"QCupsJobWidget", "Job", "作业"},
    {"QCupsJobWidget", "Job Control", "作业控制"},
    {"QCupsJobWidget", "Job priority:", "作业优先级："},
    {"QCupsJobWidget", "Scheduled printing:", "定时打印："},
    {"QCupsJobWidget", "Print Immediately", "立即打印"},
    {"QCupsJobWidget", "Hold Indefinitely", "暂缓打印"},
    {"QCupsJobWidget", "Specific Time", "指定时间"},
    {"QCupsJobWidget", "Billing information:", "计费信息："},
    {"QCupsJobWidget", "Banner Pages", "标题页"},
    {"QCupsJobWidget", "Start:", "开始："},
    {"QCupsJobWidget", "End:", "结束："},
    {"QCupsJobWidget", "None", "无"},
};

// A translator without a .qm file: its texts come from the hash, which is filled in the
// constructor and only read afterwards. Both overrides are needed, as the base class knows nothing
// but loaded catalogue data.
class DialogsTranslator : public QTranslator {
public:
    DialogsTranslator()
    {
        // insert replaces the value of a key it already holds, so if a context and source pair
        // were listed twice, the later row would count. fromUtf8 relies on this source file being
        // compiled with UTF-8 literals.
        for (const Text& t : kTexts) m_texts.insert(key(t.context, t.source), QString::fromUtf8(t.chinese));
    }
    // Looks up context and source together: "QFileDialog" with "&Open" gives "打开(&O)", while
    // "QFileDialog" with "Close" has no row and gives a null string. The number n plays no part
    // because Chinese needs no plural forms, and the disambiguation is ignored, so texts that
    // differ only in it share one translation.
    QString translate(const char* context, const char* sourceText, const char* disambiguation, int n) const override
    {
        Q_UNUSED(disambiguation);
        Q_UNUSED(n);
        // A null QString means "not translated" to Qt, which then goes on to the next translator;
        // the check also keeps null pointers out of key().
        if (!context || !sourceText) return {};
        // For an unknown key value() returns a default QString, which is null and not merely
        // empty. That is what lets Qt ask further and in the end show the English source text.
        return m_texts.value(key(context, sourceText));
    }
    // The base class judges by loaded .qm data, of which there is none here. If this answered
    // true, installTranslator would report failure and send no LanguageChange event, so widgets
    // already built would not fetch their texts again.
    bool isEmpty() const override { return false; }

private:
    // The separator byte keeps the two parts apart: without it "QPrint" with "DialogPage" and
    // "QPrintDialog" with "Page" would make the same key. The first operand has to be a
    // QByteArray, as two plain char pointers cannot be added.
    static QByteArray key(const char* context, const char* source) { return QByteArray(context) + '\x04' + source; }
    QHash<QByteArray, QString> m_texts;
};

// The file dialog's list: the modification time as the program writes dates and the size in
// Chinese units; Qt writes both in the machine's locale, which a shop's machine often lacks.
class FileDialogCells : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    // Only the display text of two columns is replaced; icons, alignment and the other columns
    // come from the source model. Sorting is also passed on to that model, so rows are ordered by
    // real sizes and dates and not by the texts made here.
    QVariant data(const QModelIndex& index, int role) const override
    {
        // QFileSystemModel has the columns name, size, type and modification date, numbered from
        // 0, so 1 is the size and 3 the date. With any other kind of source model the cast gives
        // null and the cell stays as it was.
        if (role == Qt::DisplayRole && (index.column() == 1 || index.column() == 3))
            if (const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel())) {
                // The index handed in belongs to this proxy, while lastModified, isDir and size
                // accept only the file system model's own indexes.
                const QModelIndex source = mapToSource(index);
                if (index.column() == 3) return U_Public::DateTimeToStr(files->lastModified(source));
                // A folder has no size to format and falls through to the cell the model itself
                // supplies.
                if (!files->isDir(source))
                    return QLocale(QLocale::Chinese, QLocale::China).formattedDataSize(files->size(source));
            }
        return QIdentityProxyModel::data(index, role);
    }
};

// Gives every file dialog drawn by Qt itself (not the desktop's) those cells before it is shown.
class FileDialogWatch : public QObject {
public:
    using QObject::QObject;
    // Installed on the application object, so it sees the events of every object in the main
    // thread; the cheap type test comes first for that reason.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Qt sends Polish to a widget before it is first shown, when a dialog's child widgets
        // already exist. A proxy set by the form itself is left alone, and the same test makes a
        // second Polish harmless. The child named treeView belongs to Qt's own file dialog and is
        // missing where the desktop draws it. The new proxy has the dialog as its parent and is
        // deleted with it.
        if (event->type() == QEvent::Polish)
            if (auto* d = qobject_cast<QFileDialog*>(watched))
                if (!d->proxyModel() && d->findChild<QTreeView*>(QStringLiteral("treeView"))) d->setProxyModel(new FileDialogCells(d));
        // The event must travel on in every case; returning true would withhold it from its
        // receiver.
        return false;
    }
};

} // namespace

namespace U_Public {

// Returns the same object on each call and builds it on the first. The program keeps ownership, so
// a caller must not delete it, and asking for it installs nothing.
QTranslator* QtDialogsTranslator()
{
    static DialogsTranslator* t = new DialogsTranslator; // lives as long as the program
    return t;
}

// The first call that finds an application decides for good: after a call with false, a later one
// with true returns early and Qt's catalogue stays out. The flag is a plain static without a lock,
// so this belongs in the main thread.
void InstallQtTranslations(bool withQtCatalogue)
{
    static bool installed = false;
    // Without an application object the flag stays false, so a call made too early can be repeated
    // successfully later.
    if (installed || !QCoreApplication::instance()) return;
    installed = true;
    // Goes in first so that it ends up as the fallback: a text Qt's catalogue cannot translate
    // comes back null and is then looked up in this table.
    QCoreApplication::installTranslator(QtDialogsTranslator());
    // The application owns the filter, which therefore stays active until the application object
    // is destroyed.
    QCoreApplication::instance()->installEventFilter(new FileDialogWatch(QCoreApplication::instance()));
    if (!withQtCatalogue) return;
    // installed later, asked first: Qt's catalogue, where the machine has it, for everything it knows
    auto* qt = new QTranslator(QCoreApplication::instance());
    // The file name follows the default locale: for zh_CN, load tries qtbase_zh_CN.qm and then
    // shorter forms such as qtbase_zh.qm. If none loads, the unused translator is deleted and the
    // built-in table serves alone.
    if (qt->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
    else
        delete qt;
}

} // namespace U_Public
