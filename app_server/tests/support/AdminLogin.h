#pragma once
// A connection to a test server on which admin has logged in, for tests that need a connection of
// their own (business methods are served only with an operator logged in).
#include "support/TestServer.h"

namespace testkit {

std::unique_ptr<tp::DSConnection> connectAsAdmin(TestServer& ts, const QString& user = QStringLiteral("tavrix-TEST"));
// The same on a server of another process, on `port` of this machine with the default connection
// password, for the account set `account`.
std::unique_ptr<tp::DSConnection> connectAsAdmin(quint16 port, const QString& account, const QString& user = QStringLiteral("tavrix-TEST"));
// Logs admin (password `adminPassword`) in on `c` for `account`, as workstation `user`.
void logInAdmin(tp::DSConnection& c, const QString& account, const QString& adminPassword, const QString& user);

} // namespace testkit
