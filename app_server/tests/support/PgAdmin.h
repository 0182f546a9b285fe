#pragma once
// A connection of the tests to the PostgreSQL server's maintenance database.
#include "app_server/ServerSettings.h"
#include <QSqlDatabase>
#include <QString>

namespace testkit {

// Opened under connection name `name` to the server in `s`; check isOpen() for the outcome.
QSqlDatabase openPgAdmin(const srv::ServerSettings& s, const QString& name);

} // namespace testkit
