#pragma once
// A connection to a test server on which admin has logged in, for tests that need a connection of
// their own (business methods are served only with an operator logged in).
#include "support/TestServer.h"

namespace testkit {

std::unique_ptr<tp::DSConnection> connectAsAdmin(TestServer& ts, const QString& user = QStringLiteral("tavrix-TEST"));

} // namespace testkit
