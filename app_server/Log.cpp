#include "Log.h"
#include <QDateTime>
#include <QFile>
#include <QMutex>
#include <cstdio>

namespace srv::Log {

static QMutex g_mutex;
static QFile* g_file = nullptr;
static bool g_quiet = false;

void setFile(const QString& path)
{
    QMutexLocker l(&g_mutex);
    delete g_file;
    g_file = new QFile(path);
    if (!g_file->open(QIODevice::Append | QIODevice::Text)) { delete g_file; g_file = nullptr; }
}

void setQuiet(bool quiet) { g_quiet = quiet; }

static void write(const char* level, const QString& text)
{
    const QByteArray line = (QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss ")) +
                             QLatin1String(level) + QLatin1Char(' ') + text + QLatin1Char('\n')).toUtf8();
    QMutexLocker l(&g_mutex);
    if (g_file) { g_file->write(line); g_file->flush(); }
    if (!g_quiet) { fwrite(line.constData(), 1, size_t(line.size()), stderr); fflush(stderr); }
}

void info(const QString& text) { write("INFO", text); }
void warn(const QString& text) { write("WARN", text); }

} // namespace srv::Log
