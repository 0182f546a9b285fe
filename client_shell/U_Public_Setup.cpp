/*
 * Brings the client's shared state into place at start-up and reads the server's options and
 * company record into the session globals. Set_Setup and Set_Company run the queries and hand the
 * answers to Load_SetupRow and Load_CompanyRow, which use the first row; the card-reader columns
 * go on into Sys_Setup.ini. One format record serves the whole program: SetDateFormat overwrites
 * it, and the text functions and the editor filter read it. The rest guards against a second
 * running copy and records that the program is ending.
 */
#include "U_Public_Setup.h"
#include "client_shell/devices/DES.h"
#include "MainStatus.h"
#include "U_Public_Session.h"
#include "protocol/StatementsLogin.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QHash>
#include <QLocale>
#include <QLockFile>
#include <QStandardPaths>
#include "server_access/MsgService.h"
#include <memory>

namespace U_Public {

const QString ProductTitle = QStringLiteral("手机连锁进销存管理系统 — Tavrix Pelmo");
const QString ProductShortTitle = QStringLiteral("Tavrix Pelmo");

// ---- formats ----

TFormatSettings& FormatSettings()
{
    // Built once, on the first call, from the system locale. Callers get a reference to this one
    // object, so what SetDateFormat writes is seen by everyone who asks later.
    static TFormatSettings s = [] {
        const QLocale sys = QLocale::system();
        TFormatSettings f;
        f.ShortDateFormat = sys.dateFormat(QLocale::ShortFormat);
        f.LongDateFormat = sys.dateFormat(QLocale::LongFormat);
        f.TimeFormat = sys.timeFormat(QLocale::LongFormat);
        f.DateSeparator = u'/';
        f.TimeSeparator = u':';
        return f;
    }();
    return s;
}

namespace {

// Qt's date and time editors show the locale's own formats (yyyy/M/d under Chinese); every editor
// whose form set no format of its own shows the machine format instead, from its first showing.
class MachineDateFormat : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Polish reaches a widget after its form has been set up and before it is first shown, so
        // a format chosen by the form is already in place and can be respected.
        if (event->type() == QEvent::Polish)
            if (auto* e = qobject_cast<QDateTimeEdit*>(watched)) apply(e);
        // The event is only observed; returning true would stop the widget from receiving its own
        // polish.
        return false;
    }
    // An editor counts as having no format of its own when it still shows its locale's short
    // format. A form that sets exactly that text is treated the same way, and any other format
    // stays as it is.
    static void apply(QDateTimeEdit* e)
    {
        const QLocale l = e->locale();
        const QString f = e->displayFormat();
        const TFormatSettings& m = FormatSettings();
        // QDateEdit and QTimeEdit both derive from QDateTimeEdit, so they must be tested before
        // the combined case, which would otherwise match them too.
        if (qobject_cast<QDateEdit*>(e)) {
            if (f == l.dateFormat(QLocale::ShortFormat)) e->setDisplayFormat(m.ShortDateFormat);
        } else if (qobject_cast<QTimeEdit*>(e)) {
            if (f == l.timeFormat(QLocale::ShortFormat)) e->setDisplayFormat(m.TimeFormat);
        } else if (f == l.dateTimeFormat(QLocale::ShortFormat)) {
            e->setDisplayFormat(m.ShortDateFormat + u' ' + m.TimeFormat);
        }
    }
};

} // namespace

void SetDateFormat()
{
    static MachineDateFormat* editors = nullptr;
    // The filter is installed once, however often this runs, and only under a QApplication, since
    // the editors are widgets. Without one just the formats change, and a later call can still
    // install it.
    if (!editors && qobject_cast<QApplication*>(QCoreApplication::instance())) {
        editors = new MachineDateFormat(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(editors);
    }
    TFormatSettings& f = FormatSettings();
    f.ShortDateFormat = QStringLiteral("yyyy-MM-dd");
    f.LongDateFormat = QStringLiteral("yyyy-MM-dd");
    f.TimeFormat = QStringLiteral("HH:mm:ss");
    f.DateSeparator = u'-';
    f.TimeSeparator = u':';
}

QString DateToStr(const QDate& d) { return d.toString(FormatSettings().ShortDateFormat); }
QString TimeToStr(const QTime& t) { return t.toString(FormatSettings().TimeFormat); }
QString DateTimeToStr(const QDateTime& dt) { return DateToStr(dt.date()) + u' ' + TimeToStr(dt.time()); }

// ---- start-up ----

void Set_Ys()
{
    // colour values as stored: blue in the high byte, red in the low byte
    static const quint32 values[9] = {0xFF, 0x80, 0x8000, 0xFF00FF, 0x800080, 0xFF0000, 0xFF00, 0xFFFF, 0xFFFF00};
    // Each value is taken apart from the low byte up: 0xFF0000 gives red 0, green 0, blue 255, and
    // 0x8000 gives red 0, green 128, blue 0.
    for (int i = 0; i < 9; ++i)
        ys[size_t(i)] = QColor(int(values[i] & 0xFF), int((values[i] >> 8) & 0xFF), int((values[i] >> 16) & 0xFF));
}

void Set_Initialization()
{
    // The caption only: the short title is not made Qt's application display name, which the
    // desktop would append to the caption of every window and message box.
    MainStatus::setCaption(ProductTitle);
    Ware_Name.clear();
    SetDateFormat();
    LoadScramblerKeys();
}

void LoadScramblerKeys()
{
    const tp::IniFile ini = SysSetupIni();
    DES::setDefaultKey(ini.ReadString(QStringLiteral("DES"), QStringLiteral("DefaultKey")));
    DES::setSettingsKey(ini.ReadString(QStringLiteral("DES"), QStringLiteral("SettingsKey")));
}

// ---- options and company ----

namespace {

// Each option on its own: a column the answer lacks gives the default and the others still load.
bool readBool(const tp::ClientDataSet& ds, const char* field, bool def = false)
{
    const tp::Field f = ds.FindField(QString::fromLatin1(field));
    return f ? f.AsBoolean() : def;
}

int readInt(const tp::ClientDataSet& ds, const char* field, int def = 0)
{
    const tp::Field f = ds.FindField(QString::fromLatin1(field));
    return f ? f.AsInteger() : def;
}

QString readText(const tp::ClientDataSet& ds, const char* field)
{
    const tp::Field f = ds.FindField(QString::fromLatin1(field));
    return f ? f.AsString() : QString();
}

} // namespace

void Set_Setup()
{
    tp::ClientDataSet ds;
    if (!Select_SQL(tp::Statements::login::text(tp::Statements::login::startupOptions()), ds)) return;
    Load_SetupRow(ds);
}

void Set_CardKey()
{
    tp::ClientDataSet ds;
    // An empty table ends here as a failed query does, so the ICPWD already in the file is not
    // overwritten.
    if (!Select_SQL(QStringLiteral("select IC_MM from Sys_Setup"), ds) || ds.IsEmpty()) return;
    ds.First();
    Sys_SetupIni().WriteString(QStringLiteral("IC"), QStringLiteral("ICPWD"), readText(ds, "IC_MM"));
}

void Load_SetupRow(tp::ClientDataSet& ds)
{
    ds.First();
    // With an empty answer every option below falls back to false or zero, unlike a failed query,
    // which never gets this far.
    const bool row = !ds.IsEmpty();
    // Needs both a row and the column. An empty answer therefore writes nothing to the file,
    // although it does reset the options in memory.
    auto has = [&](const char* f) { return row && ds.FindField(QString::fromLatin1(f)).isValid(); };

    const tp::Field price = ds.FindField(QStringLiteral("PurchasePrice_TS"));
    PurchasePrice_TS = row && price ? price.AsCurrency() : tp::Currency();
    P_MinimumPrice_TS = row && readBool(ds, "P_MinimumPrice_TS");
    Fkc = row && readBool(ds, "Fkc");
    CK_TS = row && readBool(ds, "CK_TS");
    SMS_TX = row && readBool(ds, "SMS_TX");
    Setup_ygxx = row && readBool(ds, "Setup_ygxx");
    Setup_Kcdb = row && readBool(ds, "Setup_Kcdb");
    Setup_Kcdb_Cbj = row && readBool(ds, "Setup_Kcdb_Cbj");
    Setup_Mrkh = row && readBool(ds, "Setup_Mrkh");

    Tm_lx = row ? readInt(ds, "Tm_lx") : 0;
    Setup_Xyed = row ? readInt(ds, "Setup_Xyed") : 0;
    Setup_JhdPrint = row ? readInt(ds, "Setup_JhdPrint") : 0;
    Setup_XsdPrint = row ? readInt(ds, "Setup_XsdPrint") : 0;
    // Must follow the reading of Setup_JhdPrint and Setup_XsdPrint, from which the template names
    // are chosen.
    SetReportName();

    // The column is a yes/no value, but the global is a number: 5 when it is set, otherwise 0.
    SPidws = row && readBool(ds, "SPid") ? 5 : 0;
    MemberID = row && readBool(ds, "MemberID");

    // every workstation follows the server's card-reader settings; a column the answer lacks
    // leaves the local key alone
    tp::IniFile ini = Sys_SetupIni();
    const QString ic = QStringLiteral("IC");
    if (has("IC")) ini.WriteBool(ic, QStringLiteral("ICzt"), readBool(ds, "IC"));
    if (has("IC_LX")) ini.WriteInteger(ic, QStringLiteral("IClx"), readInt(ds, "IC_LX"));
    if (has("IC_DK")) ini.WriteInteger(ic, QStringLiteral("ICdk"), readInt(ds, "IC_DK"));
    if (has("IC_MM")) ini.WriteString(ic, QStringLiteral("ICPWD"), readText(ds, "IC_MM"));
}

void SetReportName()
{
    if (Setup_JhdPrint == 0) {
        CgjhReportName = QStringLiteral("rkd.tpr");
        CgthReportName = QStringLiteral("thd.tpr");
    } else if (Setup_JhdPrint == 1) {
        CgjhReportName = QStringLiteral("rkd_wch.tpr");
        CgthReportName = QStringLiteral("thd_wch.tpr");
    }
    if (Setup_XsdPrint == 0) {
        PfxsReportName = QStringLiteral("xsd.tpr");
        XsthReportName = QStringLiteral("xsthd.tpr");
    } else if (Setup_XsdPrint == 1) {
        PfxsReportName = QStringLiteral("xsd_wch.tpr");
        XsthReportName = QStringLiteral("xsthd_wch.tpr");
    }
}

void Set_Company()
{
    tp::ClientDataSet ds;
    if (!Select_SQL(tp::Statements::login::text(tp::Statements::login::company()), ds)) return;
    Load_CompanyRow(ds);
}

void Load_CompanyRow(tp::ClientDataSet& ds)
{
    ds.First();
    const bool row = !ds.IsEmpty();
    C_Name = row ? readText(ds, "C_Name") : QString();
    C_Address = row ? readText(ds, "C_Address") : QString();
    C_PostalCode = row ? readText(ds, "C_PostalCode") : QString();
    C_Tel = row ? readText(ds, "C_Tel") : QString();
    C_Fax = row ? readText(ds, "C_Fax") : QString();
    C_Net = row ? readText(ds, "C_Net") : QString();
    // Cleared before the new picture is tried, so a missing, null or undecodable image cannot
    // leave the previous logo showing.
    C_Jpg = QImage();
    const tp::Field img = ds.FindField(QStringLiteral("C_Image"));
    if (row && img && !img.IsNull()) {
        const QByteArray bytes = img.AsBytes();
        QImage picture;
        if (!bytes.isEmpty() && picture.loadFromData(bytes, "JPEG")) C_Jpg = picture;
    }
}

// ---- settings files ----

tp::IniFile SysSetupIni() { return tp::IniFile(SettingsPath(QStringLiteral("SysSetup.ini"))); }
tp::IniFile Sys_SetupIni() { return tp::IniFile(SettingsPath(QStringLiteral("Sys_Setup.ini"))); }
tp::IniFile GridIni() { return tp::IniFile(SettingsPath(QStringLiteral("Grid.ini"))); }

// ---- single instance ----

bool CreateMutex(const QString& name)
{
    // Destroying a QLockFile releases its lock, so the table has to keep each one alive after the
    // function returns.
    static QHash<QString, std::shared_ptr<QLockFile>> held; // for the life of the process
    if (held.contains(name)) return false;                 // taken already by this process
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // The runtime folder may be undefined or impossible to create; the temporary folder then takes
    // the lock file.
    if (folder.isEmpty() || !QDir().mkpath(folder)) folder = QDir::tempPath();
    auto lock = std::make_shared<QLockFile>(QDir(folder).filePath(name + QStringLiteral(".lock")));
    lock->setStaleLockTime(0); // only a lock whose process has gone is stale, never an old one
    // A timeout of 0 gives the answer at once instead of waiting for the other process to finish.
    if (!lock->tryLock(0)) return false;
    held.insert(name, lock);
    return true;
}

bool CheckSingleInstance(const QString& name)
{
    if (CreateMutex(name)) return true;
    tp::Msg::Info(QStringLiteral("程序已经运行！"), QStringLiteral("提示信息"));
    return false;
}

// ---- the end ----

static bool g_ending = false;

void EndProgram(int code)
{
    // Set before the exit call, which normally does not return; if it does, the start-up steps can
    // already see the flag.
    g_ending = true;
    ExitProgram(code);
}

bool ProgramEnding() { return g_ending; }
void resetProgramEnding() { g_ending = false; }

} // namespace U_Public
