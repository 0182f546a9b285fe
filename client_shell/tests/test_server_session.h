#pragma once
// Shared by the tests that drive shell routines against a test server: the client's connection to
// it, with admin logged in, so the generic queries and statements are served.
#include "protocol/IniFile.h"
#include "server_access/U_Public_Net.h"
#include "support/TestServer.h"

#include <gtest/gtest.h>

namespace shelltest {

// Settings go to the folder TP_SETTINGS_DIR names; the caller sets it first.
inline void connectAsAdmin(testkit::TestServer& ts)
{
    using namespace U_Public;
    tp::IniFile(SettingsPath("SysSetup.ini")).WriteString("user", "server_password", ts.settings().password);
    ASSERT_TRUE(Load_Server("127.0.0.1", QString::number(ts.port())));
    Client_Database = ts.account();
    QString msg;
    tp::OleVariant row;
    ASSERT_EQ(_Server->Yz_use(Client_Database, QStringLiteral("admin"), QString(), msg, row), 0) << msg.toStdString();
    ASSERT_EQ(_Server->czydl(Client_Database, msg, QStringLiteral("admin"), sGUID, 50), 0) << msg.toStdString();
}

} // namespace shelltest
