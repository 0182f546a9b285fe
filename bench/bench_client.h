#pragma once
// The client side of the benchmarks that drive windows: the settings in a folder of their own and
// the connection to the benchmark's server, logged in as admin.
#include "protocol/IniFile.h"
#include "server_access/U_Public_Net.h"

#include <QByteArray>
#include <QString>

namespace bench {

// Points the settings at settingsDir and connects as admin; false when no connection was made.
inline bool connectAsAdmin(const QString& settingsDir, const QString& password, quint16 port, const QString& account)
{
    qputenv("TP_SETTINGS_DIR", settingsDir.toUtf8());
    using namespace U_Public;
    tp::IniFile(SettingsPath("SysSetup.ini")).WriteString("user", "server_password", password);
    if (!Load_Server("127.0.0.1", QString::number(port))) return false;
    Client_Database = account;
    QString msg;
    tp::OleVariant row;
    _Server->Yz_use(Client_Database, QStringLiteral("admin"), QString(), msg, row);
    _Server->czydl(Client_Database, msg, QStringLiteral("admin"), sGUID, 50);
    return true;
}

} // namespace bench
