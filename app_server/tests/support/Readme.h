#pragma once
// The README's commands, as an administrator copies them: the tests run them as printed, with the
// few words a machine has of its own (the data folder, the backup folder) put in.
#include <QFile>
#include <QStringList>

#ifndef TP_SOURCE_DIR
#error "TP_SOURCE_DIR names the checkout"
#endif

namespace testkit {

// The lines of the README's first fenced block whose text holds `marker` (empty when none does).
inline QStringList readmeBlock(const QString& marker)
{
    QFile f(QStringLiteral(TP_SOURCE_DIR "/README.md"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
    QStringList block;
    bool in = false;
    for (const QString& l : lines) {
        if (l.startsWith(QLatin1String("```"))) {
            if (in && block.join(u'\n').contains(marker)) return block;
            in = !in;
            block.clear();
            continue;
        }
        if (in) block << l;
    }
    return {};
}

// The same block with each (word, replacement) of `put` put in, as one shell script.
inline QString readmeScript(const QString& marker, const QList<std::pair<QString, QString>>& put)
{
    QString text = readmeBlock(marker).join(u'\n');
    for (const auto& [word, replacement] : put) text.replace(word, replacement);
    return QStringLiteral("set -e\n") + text + u'\n';
}

} // namespace testkit
