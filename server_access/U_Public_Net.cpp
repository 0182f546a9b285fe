/*
 * Keeps the program's one connection and its current proxy, and runs server calls on them.
 * LinkData makes the session id and connects with the stored address or one typed into the dialog.
 * After that, ServerCall and ServerCallQuiet take ServerLock, let Test_Net check or renew the
 * connection, and run the caller's function on _Server; the first shows a failure, the second
 * returns it. The other functions find the settings files, quote SQL text, and start or look for a
 * server process.
 */
#include "U_Public_Net.h"
#include "ServerCall.h"
#include "F_Set_Data.h"
#include "MsgService.h"
#include "protocol/Exception.h"
#include "protocol/IniFile.h"
#include "protocol/Wire.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QMutexLocker>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QElapsedTimer>
#include <QThread>
#include <QUuid>

#include <cstdio>
#include <memory>
#include <optional>
#include <unistd.h>
#include <vector>

namespace U_Public {

// Null until a connect succeeds and again after a failed Load_Server. It points into proxies(),
// which owns the object.
TServerMethods1Client* _Server = nullptr;
QString sGUID;
QString Client_Database;
QString Result_Str;
int iRet = 0;

namespace {

const QString kUser = QStringLiteral("user");
const QString kSysSetup = QStringLiteral("SysSetup.ini");
const QString kServerProgram = QStringLiteral("Tavrix_Pelmo");
const QString kDefaultPassword = QStringLiteral("quvemb");
const QString kConnectFailed = QStringLiteral("连接服务器失败！");

QString g_programFolder;
QString g_startNote;
std::function<void(int)> g_exitHook;

// Every proxy ever made. Abandoned ones stay here until the program ends: a caller may still hold
// a reference from before a reconnect, and their commands belong to a closed connection.
std::vector<std::unique_ptr<TServerMethods1Client>>& proxies()
{
    static std::vector<std::unique_ptr<TServerMethods1Client>> list;
    return list;
}

TServerMethods1Client* newProxy()
{
    // The list holds pointers, so its growth moves no proxy and earlier references stay valid.
    proxies().push_back(std::make_unique<TServerMethods1Client>(&Con1()));
    return proxies().back().get();
}

QString connectionPassword()
{
    return tp::IniFile(SettingsPath(kSysSetup)).ReadString(kUser, QStringLiteral("server_password"), kDefaultPassword);
}

// The certificate authority of a server reached over TLS (key server_ca, beside the settings file
// when relative); empty for plain TCP.
QString serverCaFile()
{
    const QString path = SettingsPath(kSysSetup);
    const QString ca = tp::IniFile(path).ReadString(kUser, QStringLiteral("server_ca"), QString()).trimmed();
    // An empty or absolute value is returned as it is; "ca.pem" beside settings in /opt/app
    // becomes /opt/app/ca.pem.
    if (ca.isEmpty() || !QDir::isRelativePath(ca)) return ca;
    return QFileInfo(path).dir().filePath(ca);
}

// Upper case, without a trailing ".EXE": process names compare the same with or without it.
QString processKey(const QString& name)
{
    // Trimming comes first, so " server.exe " still ends in ".EXE" and gives "SERVER".
    QString n = name.trimmed().toUpper();
    if (n.endsWith(QLatin1String(".EXE"))) n.chop(4);
    return n;
}

} // namespace

tp::DSConnection& Con1()
{
    // Never destroyed: the connection closes when the program ends.
    static tp::DSConnection* con = [] {
        auto* c = new tp::DSConnection;
        c->setObjectName(QStringLiteral("Con1"));
        // The first caller may be on any thread, so the new object is moved to the application's
        // thread, where ServerCallQuiet hands its calls. Without an application it stays on the
        // thread that made it.
        if (QCoreApplication::instance()) c->moveToThread(QCoreApplication::instance()->thread());
        // Starting values; Load_Server replaces the host and port before it opens the connection.
        c->setParam(QStringLiteral("CommunicationProtocol"), QStringLiteral("tcp/ip"));
        c->setParam(QStringLiteral("HostName"), QStringLiteral("127.0.0.1"));
        c->setParam(QStringLiteral("Port"), QString::number(tp::kDefaultServerPort));
        c->setParam(QStringLiteral("DatasnapContext"), QStringLiteral("datasnap/"));
        c->setParam(QStringLiteral("Filters"), QStringLiteral("{}"));
        return c;
    }();
    return *con;
}

QRecursiveMutex& ServerLock()
{
    // Recursive because ServerCall and ServerCallQuiet hold it while Test_Net takes it again on
    // the same thread; a plain mutex would deadlock there.
    static QRecursiveMutex lock;
    return lock;
}

// --- settings files and program folder ---

QString ProgramFolder()
{
    if (!g_programFolder.isEmpty()) return g_programFolder;
    return QCoreApplication::applicationDirPath();
}

void setProgramFolder(const QString& folder) { g_programFolder = folder; }

QString SettingsPath(const QString& fileName)
{
    // The environment variable overrides both the program folder and the per-user folder, and the
    // folder it names is created when needed.
    const QString forced = qEnvironmentVariable("TP_SETTINGS_DIR");
    if (!forced.isEmpty()) {
        QDir().mkpath(forced);
        return QDir(forced).filePath(fileName);
    }
    const QString folder = ProgramFolder();
    const QString inProgram = QDir(folder).filePath(fileName);
    const QFileInfo dirInfo(folder), fileInfo(inProgram);
    // The folder must be writable, and so must the file if it exists. A file that does not exist
    // yet can be created, so it does not stand in the way.
    if (dirInfo.isWritable() && (!fileInfo.exists() || fileInfo.isWritable())) return inProgram;

    const QString userFolder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    // With no usable per-user folder the program folder's path is still returned, so reading the
    // installed settings goes on working.
    if (userFolder.isEmpty() || !QDir().mkpath(userFolder)) return inProgram;
    const QString perUser = QDir(userFolder).filePath(fileName);
    // Copied just once, while no per-user file exists, so settings saved there are not
    // overwritten. Later edits to the installation's file therefore do not reach a user who has a
    // copy.
    if (!QFileInfo::exists(perUser) && fileInfo.exists() && QFile::copy(inProgram, perUser)) {
        // the installation's copy may be read-only; ours must take writes
        QFile::setPermissions(perUser, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }
    return perUser;
}

// --- ending the program ---

void ExitProgram(int code)
{
    // With a hook set this function returns, so code after a call to ExitProgram can run.
    if (g_exitHook) {
        g_exitHook(code);
        return;
    }
    // _exit runs no destructors or exit handlers and does not flush the C streams, so buffered
    // output would be lost without this.
    std::fflush(nullptr);
    ::_exit(code);
}

void setExitHook(std::function<void(int)> hook) { g_exitHook = std::move(hook); }

// --- quoting ---

QString QuotedStr(const QString& s)
{
    QString out = s;
    // A doubled quote stands for one quote inside an SQL literal: O'Neil becomes 'O''Neil'.
    out.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}

QString LikeStr(const QString& s, LikeMatch match)
{
    QString e;
    e.reserve(s.size() + 8);
    for (const QChar c : s) {
        // The wildcards and the backslash itself get a backslash, so typed text matches literally;
        // this relies on backslash being LIKE's escape character. A Contains match for 50%'s gives
        // '%50\%''s%'.
        if (c == u'\\' || c == u'%' || c == u'_') e += u'\\';
        if (c == u'\'') e += u'\'';
        e += c;
    }
    // These wildcards are added outside the escaped text and so keep their meaning: for abc,
    // Prefix gives 'abc%' and Suffix gives '%abc'.
    const bool before = match == LikeMatch::Contains || match == LikeMatch::Suffix;
    const bool after = match == LikeMatch::Contains || match == LikeMatch::Prefix;
    return QLatin1Char('\'') + (before ? QStringLiteral("%") : QString()) + e + (after ? QStringLiteral("%") : QString()) +
           QLatin1Char('\'');
}

// --- connection ---

void GetGUID()
{
    // Id128 gives 32 hexadecimal digits without hyphens. Load_Server sends the result as the
    // authentication user, so it has to exist before the first connect.
    sGUID = QStringLiteral("tavrix-") + QUuid::createUuid().toString(QUuid::Id128).toUpper();
}

// Returns true in every case; LinkData recognises a missing address by the empty host.
bool GetServer(QString& server_name, QString& server_port)
{
    const tp::IniFile ini(SettingsPath(kSysSetup));
    server_name = ini.ReadString(kUser, QStringLiteral("server_name"));
    server_port = ini.ReadString(kUser, QStringLiteral("server_port"));
    return true;
}

void LinkData()
{
    GetGUID();
    QString host, port;
    GetServer(host, port);
    if (host.isEmpty()) {
        // OK is only possible after a successful test, which has connected already
        TF_Set_Data dialog;
        dialog.exec();
        return;
    }
    QString why;
    // Each round tries the address, shows why it failed and offers the same values for editing. An
    // accepted dialog leads to another try with what was typed.
    while (!Load_Server(host, port, &why)) {
        QString text = kConnectFailed + QChar(13) + why;
        if (!g_startNote.isEmpty()) text += QChar(13) + g_startNote;
        tp::Msg::Info(text);
        auto dialog = std::make_unique<TF_Set_Data>();
        dialog->Edit1->setText(host);
        dialog->Edit2->setText(port);
        // any close but OK has ended the program inside the dialog (unless an exit hook let it go on)
        if (dialog->exec() != QDialog::Accepted) return;
        host = dialog->Edit1->text().trimmed();
        port = dialog->Edit2->text().trimmed();
    }
}

// Connects anew under the lock. The old connection is closed and _Server cleared first, so a
// failed attempt leaves no proxy that seems usable.
bool Load_Server(const QString& HostName, const QString& port, QString* why)
{
    if (why) why->clear();
    QMutexLocker lock(&ServerLock());
    try {
        tp::DSConnection& con = Con1();
        con.close();
        _Server = nullptr;
        // The parameters are set between close and open so that this connection uses them. They
        // stay on the connection, and Test_Net reopens with the same ones.
        con.setParam(QStringLiteral("HostName"), HostName);
        con.setParam(QStringLiteral("Port"), port);
        con.setParam(QStringLiteral("DSAuthenticationUser"), sGUID);
        con.setParam(QStringLiteral("DSAuthenticationPassword"), connectionPassword());
        con.setParam(QStringLiteral("TlsCaFile"), serverCaFile());
        con.open();
        // A failed open can show as an exception or as a connection that is still down; both end
        // in false.
        if (!con.connected()) {
            if (why) *why = QStringLiteral("服务器没有应答");
            return false;
        }
        _Server = newProxy();
        return true;
    } catch (const tp::Exception& e) {
        if (why) *why = e.message();
        return false;
    } catch (...) {
        return false;
    }
}

namespace {

QString hostOrLocal(const QString& host) { return host.trimmed().isEmpty() ? QStringLiteral("127.0.0.1") : host.trimmed(); }

quint16 portOrDefault(const QString& port)
{
    bool ok = false;
    const quint16 p = port.trimmed().toUShort(&ok);
    // Zero, text and numbers above 65535 fall back to the default port: "70000" does, while " 8080
    // " gives 8080.
    return ok && p ? p : tp::kDefaultServerPort;
}

} // namespace

// Tests just that something accepts a TCP connection at the address; nothing is sent, and abort()
// drops the socket at once.
bool ServerAnswers(const QString& host, const QString& port, int timeoutMs)
{
    QTcpSocket probe;
    probe.connectToHost(hostOrLocal(host), portOrDefault(port));
    const bool answered = probe.waitForConnected(timeoutMs);
    probe.abort();
    return answered;
}

// True means that a server process was started, not that it accepts connections yet; WaitForServer
// gives it time. The reason for a failed start is left in g_startNote for LinkData to show.
bool Open_Server(const QString& host, const QString& port)
{
    g_startNote.clear();
    try {
        const tp::IniFile ini(SettingsPath(kSysSetup));
        const int softVer = ini.ReadInteger(kUser, QStringLiteral("SoftVer"), 0);
        if (softVer != 1 && softVer != 2) return false;
        QString h = host, p = port;
        // The stored address is used only when both values are blank. A host given without a port
        // keeps the host and gets the default port.
        if (h.trimmed().isEmpty() && p.trimmed().isEmpty()) GetServer(h, p);
        // When something already answers there, no second server is started on that port.
        if (ServerAnswers(h, p)) return false;
        const quint16 listen = portOrDefault(p);
        const QString program = QDir(ProgramFolder()).filePath(kServerProgram);
        if (!QFileInfo(program).isExecutable()) {
            g_startNote = QStringLiteral("程序目录中没有服务器程序：") + program;
            return false;
        }
        if (!QProcess::startDetached(program, {QStringLiteral("--port"), QString::number(listen)}, QString())) {
            g_startNote = QStringLiteral("服务器程序无法启动：") + program;
            return false;
        }
        // Set even though the start succeeded: LinkData adds the note only after a failed connect,
        // and by then its wording fits.
        g_startNote = QStringLiteral("已启动服务器程序%1（端口%2），它没有应答，请查看它的设置文件 %1.ini 和日志。")
                          .arg(program).arg(listen);
        return true;
    } catch (...) {
        // a failed start shows up as the message and the server-address dialog of the connect loop
        return false;
    }
}

QString ServerStartNote() { return g_startNote; }

void WaitForServer(const QString& host, const QString& port, int limitMs)
{
    // The limit is checked before each probe, so the wait can overrun by one probe of 200 ms and
    // one pause of 100 ms: a limit of 1000 may end near 1300. The caller is not told whether the
    // server answered.
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < limitMs && !ServerAnswers(host, port, 200)) QThread::msleep(100);
}

// Looks through /proc for a process by name, ignoring case and a trailing ".exe". A process that
// ends during the scan fails to open or parse and is skipped.
bool FindProcess(const QString& AFileName)
{
    const QString wanted = processKey(AFileName);
    if (wanted.isEmpty()) return false;
    const QDir proc(QStringLiteral("/proc"));
    const QStringList entries = proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& pid : entries) {
        bool numeric = false;
        pid.toLongLong(&numeric);
        // Only the folders with numeric names in /proc are processes.
        if (!numeric) continue;
        // "pid (name) state ...": the name as the kernel reports it, cut to 15 characters
        QFile statFile(proc.filePath(pid + QStringLiteral("/stat")));
        if (!statFile.open(QIODevice::ReadOnly)) continue;
        const QString stat = QString::fromLocal8Bit(statFile.readAll());
        // The last closing bracket is used because the name may contain brackets itself: "12 (a)
        // b) S" gives the name "a) b".
        const qsizetype open = stat.indexOf(u'('), close = stat.lastIndexOf(u')');
        // The state letter stands two places after the bracket, so text that ends earlier is
        // skipped before it is read.
        if (open < 0 || close < open || close + 2 >= stat.size()) continue;
        if (stat.at(close + 2) == u'Z') continue; // ended, not yet reaped: no longer runs
        // first the file-name part of the executable (readable for our own processes)...
        QString exe = QFile::symLinkTarget(proc.filePath(pid + QStringLiteral("/exe")));
        // The kernel adds these 10 characters when the file of a running program has been removed
        // or replaced; the process still counts.
        if (exe.endsWith(QLatin1String(" (deleted)"))) exe.chop(10);
        if (!exe.isEmpty() && processKey(QFileInfo(exe).fileName()) == wanted) return true;
        // ...then the reported name
        const QString comm = processKey(stat.mid(open + 1, close - open - 1));
        if (comm.isEmpty()) continue;
        if (comm == wanted) return true;
        // The kernel's name may be cut, so a full 15 characters also match as the start of a
        // longer wanted name: ABCDEFGHIJKLMNO matches ABCDEFGHIJKLMNOPQ.
        if (comm.size() == 15 && wanted.size() > 15 && wanted.startsWith(comm)) return true;
    }
    return false;
}

// Leaves a working connection behind or returns false. It may replace _Server, so callers read the
// pointer after this call and not before.
bool Test_Net()
{
    QMutexLocker lock(&ServerLock());
    try {
        if (_Server) {
            // A small round trip proves that the connection still works; any exception from it
            // leads to the reconnect below.
            _Server->EchoString(QString());
            return true;
        }
    } catch (...) {
        // lost connection: reconnect below
    }
    try {
        tp::DSConnection& con = Con1();
        con.close();
        con.open();
        if (!con.connected()) return false;
        _Server = nullptr;
        _Server = newProxy();
        return true;
    } catch (...) {
        return false;
    }
}

// --- the standard server-call pattern ---

bool ServerCall(const QString& serverPrefix, const std::function<int(TServerMethods1Client&)>& call, CallCursor cursor)
{
    // Lives until the function returns, so it is still active while a message is shown; the
    // message box puts an arrow over it.
    std::optional<tp::BusyCursor> busy;
    if (cursor == CallCursor::Busy) busy.emplace();
    QString localError;
    // Tells a failure on this side from a server's refusal. While it is false, iRet still holds an
    // earlier call's status and must not be judged.
    bool ran = false;
    {
        // The block ends before the messages below, so an open box does not keep other threads
        // from calling the server.
        QMutexLocker lock(&ServerLock());
        try {
            // Thrown so that a failed connection takes the same path as an error raised during the
            // call: a local message and false.
            if (!Test_Net()) throw tp::Exception(kConnectFailed);
            iRet = call(*_Server);
            ran = true;
        } catch (const tp::Exception& e) {
            localError = e.message();
        }
    }
    if (!ran) {
        tp::Msg::Info(LocalMessage(localError));
        return false;
    }
    if (iRet != 0) {
        tp::Msg::Info(serverPrefix + Result_Str);
        return false;
    }
    return true;
}

// On false, a filled localError means that the call failed on this side, and an empty one that the
// server refused with status. When the call did not complete, status keeps the caller's value.
bool ServerCallQuiet(int& status, QString& localError, const std::function<int(TServerMethods1Client&)>& call)
{
    bool ok = false;
    auto run = [&] {
        // Taken inside run, on the thread that executes it. A caller on another thread must not
        // hold ServerLock already: the connection's thread would wait for the lock while the
        // caller waits for that thread.
        QMutexLocker lock(&ServerLock());
        try {
            if (!Test_Net()) {
                localError = kConnectFailed;
                return;
            }
            status = call(*_Server);
            localError.clear();
            ok = status == 0;
        } catch (const std::exception& e) {
            // nothing may escape onto the thread that ran the call for us
            localError = QString::fromUtf8(e.what());
        }
    };
    tp::DSConnection& owner = Con1();
    // the socket belongs to the connection's thread: calls from elsewhere are handed over to it
    if (QCoreApplication::instance() && QThread::currentThread() != owner.thread())
        QMetaObject::invokeMethod(&owner, run, Qt::BlockingQueuedConnection);
    else
        run();
    return ok;
}

#ifndef TP_POS_BUILD
std::function<void(const QString& sql)> searchProbe;

bool Select_SQL(const QString& SQL_Str, tp::ClientDataSet& CDS_Select)
{
    if (searchProbe) searchProbe(SQL_Str);
    // The answer is also loaded inside the pattern, so a tp::Exception from setData is shown as a
    // local message and gives false.
    return ServerCall(ServerPrefix, [&](TServerMethods1Client& s) {
        tp::OleVariant V1;
        const int status = Send(s, &TServerMethods1Client::GetSearchData, SQL_Str, V1);
        // A refusal leaves before the dataset is touched, so its rows and its sort stay.
        if (status != 0) return status;
        // Read before the sort is cleared, because the catch below needs these values to put it
        // back.
        const QString indexName = CDS_Select.IndexName();
        const QString indexFields = CDS_Select.IndexFieldNames();
        const bool descending = CDS_Select.isIndexDescending();
        // a sort set on the grid no longer applies to the new answer
        CDS_Select.setIndexName(QString());
        try {
            CDS_Select.setData(V1);
        } catch (...) {
            // an answer that cannot be loaded leaves the dataset as it was, its sort included
            if (!indexName.isEmpty()) CDS_Select.setIndexName(indexName);
            else if (!indexFields.isEmpty()) CDS_Select.setIndexFieldNames(indexFields, descending);
            throw;
        }
        return status;
    });
}

bool Exec_SQL(const tp::Statements::Statement& statement, const QList<QVariant>& values)
{
    // The statement is rendered before the pattern starts, so an exception from render goes to the
    // caller and is not shown as a local message.
    return ServerCall(&TServerMethods1Client::Exe_SQL, tp::Statements::render(statement, values));
}
#endif

} // namespace U_Public
