#pragma once
// Start-up preparations (colour table, date and time formats), the server-side options and the
// company record, and the settings files of the workstation.
#include "protocol/IniFile.h"
#include "server_access/ClientDataSet.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

namespace U_Public {

// The product title (main window caption) and its short form (application title).
extern const QString ProductTitle;
extern const QString ProductShortTitle;

// ---- formats: the one application-wide place dates and times are written for display ----
struct TFormatSettings {
    QString ShortDateFormat;
    QString LongDateFormat;
    QString TimeFormat;
    QChar DateSeparator;
    QChar TimeSeparator;
};
// Until SetDateFormat runs these are the system locale's formats.
TFormatSettings& FormatSettings();
// Short date "yyyy-MM-dd", long date "yyyy-MM-dd", time "HH:mm:ss", separators "-" and ":"; date
// and time editors whose form set no format of their own show these from their first showing.
void SetDateFormat();
QString DateToStr(const QDate& d);         // short date format
QString TimeToStr(const QTime& t);         // time format
QString DateTimeToStr(const QDateTime& dt); // short date, blank, time

// ---- start-up ----
// The chart colours ys[0..8]: red, maroon, green, fuchsia, purple, blue, lime, yellow, aqua.
void Set_Ys();
// Main window caption, an empty Ware_Name, SetDateFormat, then LoadScramblerKeys.
void Set_Initialization();
// The scrambler's keys from SysSetup.ini [DES] DefaultKey and SettingsKey (missing or empty: the
// built-in keys).
void LoadScramblerKeys();

// ---- server-side options and company record ----
// Loads the Sys_Setup options (each column on its own: a column the answer lacks gives that
// option's default), the template names, and copies the card-reader settings into Sys_Setup.ini
// [IC]. A failed query leaves every option as it was. The card reader's password is not among
// them: the server answers it only once an operator has logged in (Set_CardKey).
void Set_Setup();
// Copies the card reader's password of Sys_Setup into Sys_Setup.ini [IC] ICPWD (after log-in).
void Set_CardKey();
// The four template names from Setup_JhdPrint and Setup_XsdPrint (0 with serial numbers, 1
// without); any other value leaves that pair unchanged.
void SetReportName();
// The company record: six texts and the logo (a picture that cannot be decoded gives none).
void Set_Company();
// What the two loaders do with the answer of their query (its first row).
void Load_SetupRow(tp::ClientDataSet& ds);
void Load_CompanyRow(tp::ClientDataSet& ds);

// ---- settings files (each use opens the file anew; see SettingsPath) ----
tp::IniFile SysSetupIni();  // SysSetup.ini
tp::IniFile Sys_SetupIni(); // Sys_Setup.ini
tp::IniFile GridIni();      // Grid.ini

// The single-instance lock of a program ("Tavrix_Pelmo1"): a lock file in the runtime folder, held
// until the process ends. False when another running process holds it.
bool CreateMutex(const QString& name);
// The start of the program: false (after the message "程序已经运行！") when a copy runs already.
bool CheckSingleInstance(const QString& name);

// Ends the program at once (ExitProgram) and remembers that it was asked to, so the start-up steps
// stop where a test's exit hook lets the call return.
void EndProgram(int code);
bool ProgramEnding();
void resetProgramEnding(); // tests

} // namespace U_Public
