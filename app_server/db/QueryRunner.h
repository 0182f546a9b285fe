#pragma once
// The reads of the server and the generic query a client's SQL travels through.
#include "Database.h"
#include "protocol/DataPacket.h"
#include <QStringList>

namespace srv::QueryRunner {
// Runs exactly one read-only SELECT, with text values bound to its "?" placeholders; field names and types come from the schema where the column is
// known. Raises tp::Exception with a message for the user when the text is refused or fails.
tp::DataPacket select(Database& db, const QString& sql, const QStringList& binds = {});
// The same query's packet as its CBOR item, written as the rows are read: what GetSearchData sends.
// With the rest of its answer it stays within the result limit.
QByteArray selectPacket(Database& db, const QString& sql, const QStringList& binds = {});
// The generic query of a client, on the connection Session::genericDatabase gives, under the
// dialect's rules for a client with or without `operatorName` logged in.
QByteArray genericSelect(Database& db, const QString& sql, const QString& operatorName);
// Largest answer frame, in bytes, that a query may build (the server's frame limit).
void setResultLimit(qint64 bytes);
// The first keyword of a statement, lower case, after blanks, comments and opening parentheses.
QString firstKeyword(const QString& sql);
}
