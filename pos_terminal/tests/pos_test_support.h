#pragma once
// What the terminal's tests share: a program folder of their own with its settings, a local file in
// it, and a connection of U_Public to a server in the test process with the operator logged in.
#include "LocalDb.h"
#include "U_Pos.h"
#include "protocol/IniFile.h"
#include "server_access/U_Public_Net.h"
#include "support/TestServer.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace postest {

class ProgramFolder {
public:
    ProgramFolder()
    {
        U_Public::setProgramFolder(dir.path());
        qputenv("TP_SETTINGS_DIR", dir.path().toUtf8());
    }
    ~ProgramFolder()
    {
        pos::workingDb().close();
        U_Public::setProgramFolder(QString());
        qunsetenv("TP_SETTINGS_DIR");
    }
    tp::IniFile sysSetup() const { return tp::IniFile(U_Public::SettingsPath(QStringLiteral("SysSetup.ini"))); }
    QTemporaryDir dir;
};

// Connects U_Public to the server and logs "admin" in, as the wizard does.
inline void connectTerminal(testkit::TestServer& ts, const ProgramFolder& folder)
{
    folder.sysSetup().WriteString(QStringLiteral("user"), QStringLiteral("server_password"), ts.settings().password);
    ASSERT_TRUE(U_Public::Load_Server(QStringLiteral("127.0.0.1"), QString::number(ts.port())));
    U_Public::Client_Database = ts.account();
    QString msg;
    tp::OleVariant v0;
    ASSERT_EQ(U_Public::_Server->Yz_use(ts.account(), QStringLiteral("admin"), QString(), msg, v0), 0) << msg.toStdString();
    ASSERT_EQ(U_Public::_Server->czydl(ts.account(), msg, QStringLiteral("admin"), U_Public::sGUID, 51), 0) << msg.toStdString();
}

inline void openLocal()
{
    QString result;
    ASSERT_TRUE(pos::Conn_ClientADO(result)) << result.toStdString();
}

} // namespace postest
