#pragma once
// The server's log: one line per event, to the log file and to standard error.
#include <QString>

namespace srv::Log {
void setFile(const QString& path);
void setQuiet(bool quiet); // tests: no standard-error copy
void info(const QString& text);
void warn(const QString& text);
}
