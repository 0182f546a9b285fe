/*
 * Writes each event as one time-stamped line to an optional file and to standard error. info() and
 * warn() share write(), which escapes and formats the text first and then holds g_mutex while
 * writing, so lines from several threads do not mix. setFile() swaps the file under the same
 * mutex.
 */
#include "Log.h"
#include "OwnerOnly.h"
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
    g_file = nullptr;
    // With no path, or a file that fails to open, g_file stays null and write() skips the file.
    if (path.isEmpty()) return;
    ownerOnlyFile(path, /*create=*/true); // also a log an older server made readable to all
    g_file = new QFile(path);
    if (!g_file->open(QIODevice::Append | QIODevice::Text)) { delete g_file; g_file = nullptr; }
}

void setQuiet(bool quiet) { g_quiet = quiet; }

static bool breaksLine(char16_t c) { return c < 0x20 || c == 0x7f || (c >= 0x80 && c < 0xa0) || c == 0x2028 || c == 0x2029; }

static QString escaped(const QString& text, qsizetype limit)
{
    QString out;
    out.reserve(std::min(text.size(), limit) + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The limit counts output characters: "abcdef" with limit 4 gives "abcd…(2 more)", and an
        // escaped newline uses four.
        if (out.size() >= limit) { out += QStringLiteral("…(%1 more)").arg(text.size() - i); break; }
        const char16_t c = text[i].unicode();
        // Doubled so that a typed \x0a cannot be mistaken for an escaped newline.
        if (c == u'\\') out += QStringLiteral("\\\\");
        else if (breaksLine(c)) out += QStringLiteral("\\x%1").arg(uint(c), 2, 16, QLatin1Char('0'));
        else out += QChar(c);
    }
    return out;
}

QString quoted(const QString& text, int limit) { return escaped(text, limit); }

static void write(const char* level, const QString& text)
{
    // one event is one line, whatever a client managed to put into the text
    const QByteArray line = (QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss ")) +
                             QLatin1String(level) + QLatin1Char(' ') + escaped(text, 4000) + QLatin1Char('\n')).toUtf8();
    QMutexLocker l(&g_mutex);
    if (g_file) { g_file->write(line); g_file->flush(); }
    if (!g_quiet) { fwrite(line.constData(), 1, size_t(line.size()), stderr); fflush(stderr); }
}

void info(const QString& text) { write("INFO", text); }
void warn(const QString& text) { write("WARN", text); }

} // namespace srv::Log
