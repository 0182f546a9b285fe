#pragma once
// A command line tool (the sqlite3 shell, PostgreSQL's pg_dump ...) run as an administrator runs
// it, to its end, with what it printed.
#include <QProcess>

namespace testkit {

struct ToolRun {
    int exitCode = -1; // -1 when it crashed or did not end in time
    QString out;       // its output and errors, trimmed
};

inline ToolRun runTool(const QString& program, const QStringList& args,
                       const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setProcessEnvironment(env);
    p.start(program, args);
    ToolRun r;
    if (!p.waitForFinished(120000)) {
        r.out = program + QStringLiteral(" did not end: ") + p.errorString();
        p.kill();
        p.waitForFinished(5000);
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAll()).trimmed();
    return r;
}

} // namespace testkit
