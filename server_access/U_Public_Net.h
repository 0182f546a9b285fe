#pragma once
#include "protocol/Statements.h"
// The client's one connection to the application server and the routines of U_Public around it:
// the connection component Con1, the client instance id, the start-up connect loop, the start of a
// local server program, the connection test with its single reconnect, the standard server-call
// pattern, the server-call lock, the generic query and statement, the quoting of values in SQL
// text, and where the settings files live.
//
// Settings read here, SysSetup.ini section [user]:
//   server_name      host of the application server (written by the server-address dialog)
//   server_port      its TCP port (written by the dialog); empty means the server's default, 8081
//   SoftVer          installation type; 1 and 2 start the local server program when it is not running
//   server_password  the connection password, default "quvemb"; the server must be set to the same
//                    value. It is only ever handed to the connection: never shown, logged or written.
#include "ClientDataSet.h"
#include "DSConnection.h"
#include "pCCU.h"

#include <QRecursiveMutex>
#include <QString>
#include <functional>

namespace U_Public {

// --- session globals of the connection (user-interface thread; the lock below guards them
//     during a call) ---

// The current proxy. A new one is made after every successful connect and every reconnect; the
// previous one is abandoned (kept alive until the program ends, never called again). Empty before
// the first connect.
extern TServerMethods1Client* _Server;
extern QString sGUID;           // client instance id: "tavrix-" + 32 upper-case hex digits
extern QString Client_Database; // the chosen account set, first argument of nearly every call
extern QString Result_Str;      // message text of the last server call
extern int iRet;                // status of the last server call

// The data module's connection component. Parameters: CommunicationProtocol "tcp/ip", HostName
// (design value "127.0.0.1"), Port (design value "8081"), DatasnapContext "datasnap/",
// DSAuthenticationUser, DSAuthenticationPassword, Filters "{}". Made on first use, on the
// user-interface thread; lives until the program ends.
tp::DSConnection& Con1();

// Held for every server call, connection test and reconnect (recursive: the standard call holds
// it across Test_Net and the call). Only the user-interface thread calls the server: a background
// task goes through ServerCallQuiet, never through _Server directly.
QRecursiveMutex& ServerLock();

// --- settings files and program folder ---

// The folder of the running program. setProgramFolder overrides it (tests); an empty text restores
// the real folder.
QString ProgramFolder();
void setProgramFolder(const QString& folder);

// Where a settings file (SysSetup.ini, Sys_Setup.ini, Grid.ini) lives: the program's folder; when
// that folder (or the file in it) is not writable, the per-user configuration folder
// (QStandardPaths::AppConfigLocation), which is created and, on first use, seeded with the copy
// the installation left in the program's folder. The environment variable TP_SETTINGS_DIR, when
// set, names the folder instead (tests).
QString SettingsPath(const QString& fileName);

// --- ending the program ---

// Ends the program at once with the given exit code, without clean-up or question. The hook
// replaces what happens (tests observe the code); an empty hook restores the real exit.
void ExitProgram(int code);
void setExitHook(std::function<void(int)> hook);

// --- quoting of values in SQL text: the one way a typed or imported text enters SQL ---

// A string literal: single quotes doubled, the whole wrapped in single quotes.
//   QuotedStr("O'Neil") == "'O''Neil'"
QString QuotedStr(const QString& s);

// A LIKE pattern that matches the text literally: backslash, '%' and '_' are escaped with a
// backslash, single quotes doubled, the wildcards of the match added outside the text, the whole
// wrapped in single quotes. The caller always appends LikeEscape after the pattern; the escape
// clause is what makes the backslash mean the same on SQLite and on PostgreSQL:
//   "p_name like " + LikeStr(text) + LikeEscape           -> p_name like '%50\%%' escape '\'
//   "p_id like " + LikeStr(code, LikeMatch::Prefix) + LikeEscape
enum class LikeMatch { Contains, Prefix, Suffix, Exact };
QString LikeStr(const QString& s, LikeMatch match = LikeMatch::Contains);
inline const QString LikeEscape = QStringLiteral(" escape '\\'");

// --- connection ---

// Makes the client instance id and stores it in sGUID.
void GetGUID();

// Reads [user] server_name and server_port (empty when missing); always true.
bool GetServer(QString& server_name, QString& server_port);

// The start-up connect loop: returns with an open connection and a proxy. After every failed
// connect it says why ("连接服务器失败！", the reason, and what the start of the local server did),
// then shows the server-address dialog. The program ends inside the dialog when the user closes
// it without saving.
void LinkData();

// Connects Con1 to host and port (an empty port: the server's default) with sGUID and the
// connection password, and makes a new proxy. True when the connection is open; never shows a
// message, never throws. why, when given, receives the reason of a failure.
bool Load_Server(const QString& HostName, const QString& port, QString* why = nullptr);

// True when something accepts a TCP connection on host and port within timeoutMs (an empty host:
// this machine; an empty port: tp::kDefaultServerPort).
bool ServerAnswers(const QString& host, const QString& port, int timeoutMs = 500);

// For installation types 1 and 2: when nothing answers on host and port (empty: the configured
// [user] server_name and server_port), starts the server program "Tavrix_Pelmo" from the program's
// folder on that port. Whether a process of that name runs elsewhere says nothing: it may be
// another installation on another port. True when the program was started. Failures are
// swallowed; ServerStartNote tells what happened, for the message of a connect that still fails.
bool Open_Server(const QString& host = QString(), const QString& port = QString());
QString ServerStartNote();

// After Open_Server started the program: waits until host and port answer, at most limitMs.
void WaitForServer(const QString& host, const QString& port, int limitMs);

// True when a running process has that executable name (compared without regard to case, with or
// without ".exe").
bool FindProcess(const QString& AFileName);

// Probes the connection (EchoString) and, when the probe fails, reconnects once with the
// parameters Con1 holds and makes a new proxy. False only when the reconnect failed too. Shows
// nothing, leaves the cursor alone.
bool Test_Net();

// --- the standard server-call pattern ---

// Busy cursor on every path; under the server-call lock: Test_Net (false raises the local error
// "连接服务器失败！"), then the call on the current proxy, whose status goes to iRet. A tp::Exception
// from the test or the call shows LocalMessage(its message); a non-zero status shows serverPrefix +
// Result_Str. True only when the call answered 0. Messages are shown after the lock is released.
// User-interface thread only. A call site names its method through the call form (ServerCall.h),
// which adds the session's arguments:
//   U_Public::ServerCall(&TServerMethods1Client::Save_PfXs, djid, lines.Data(), head.Data());
// `cursor` Normal leaves the cursor alone, for the few calls that must not show busy.
enum class CallCursor { Busy, Normal };
bool ServerCall(const QString& serverPrefix, const std::function<int(TServerMethods1Client&)>& call, CallCursor cursor = CallCursor::Busy);

// The same for background tasks, which pass their own message variable inside `call` and leave
// Result_Str and iRet alone. Shows nothing and touches no cursor. The test and the call run under
// the lock on the thread that owns the connection (the user-interface thread, which must not be
// waiting for the calling thread). Afterwards: status := the call's answer when the call ran;
// localError := empty when the call ran, else why it did not ("连接服务器失败！" or the
// exception's message). True only when the call answered 0.
bool ServerCallQuiet(int& status, QString& localError, const std::function<int(TServerMethods1Client&)>& call);

#ifndef TP_POS_BUILD
// The generic query (GetSearchData) and statement (Exe_SQL) of the back office, through the
// standard pattern with the prefix "服务器返回提示！". On success the query clears the dataset's index
// name and replaces its data with the answer; on failure the dataset is left as it was. (The
// terminal routes these two itself.)
bool Select_SQL(const QString& SQL_Str, tp::ClientDataSet& CDS_Select);
// A declared statement of the catalogue (protocol/Statements.h) with its values: the only way a
// form writes through the generic statement.
bool Exec_SQL(const tp::Statements::Statement& statement, const QList<QVariant>& values);
// Sees the text of every query Select_SQL sends (the benchmarks time it on the engine); unset in
// the programs.
extern std::function<void(const QString& sql)> searchProbe;
#endif

} // namespace U_Public
