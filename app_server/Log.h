#pragma once
// The server's log: one line per event, to the log file and to standard error.
#include <QString>

namespace srv::Log {
void setFile(const QString& path);
void setQuiet(bool quiet); // tests: no standard-error copy
void info(const QString& text);
void warn(const QString& text);
// Text a client sent, made fit for one log line: control characters and line separators as
// escapes, and at most `limit` characters.
QString quoted(const QString& text, int limit = 200);
}
