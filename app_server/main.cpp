// Tavrix_Pelmo: the application server.
#include "Log.h"
#include "Server.h"
#include "ServerSettings.h"
#include "protocol/Exception.h"
#include "protocol/HeapTuning.h"
#include "protocol/TimeZone.h"
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QSocketNotifier>
#include <QDeadlineTimer>
#include <chrono>
#include <csignal>
#include <thread>
#include <unistd.h>

int main(int argc, char** argv)
{
    tp::heap::tune();
    tp::timezone::pin();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tavrix_Pelmo"));
    QCommandLineParser cli;
    cli.setApplicationDescription(QStringLiteral("Tavrix_Pelmo application server"));
    cli.addHelpOption();
    QCommandLineOption settingsOpt(QStringLiteral("settings"), QStringLiteral("Settings file (default Tavrix_Pelmo.ini beside the program)."), QStringLiteral("FILE"));
    QCommandLineOption portOpt(QStringLiteral("port"), QStringLiteral("Port to listen on (overrides the settings file)."), QStringLiteral("N"));
    cli.addOption(settingsOpt);
    cli.addOption(portOpt);
    // Ends the process itself on --help or an unknown option, so nothing below runs then.
    cli.process(app);

    // applicationDirPath() needs the QCoreApplication built above.
    const QString ini = cli.isSet(settingsOpt) ? cli.value(settingsOpt)
                                               : QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Tavrix_Pelmo.ini"));
    srv::ServerSettings settings = srv::ServerSettings::load(ini);
    if (cli.isSet(portOpt)) {
        bool ok = false;
        // "abc" and "-1" leave ok false; 0 and 70000 parse but fail the range check, without which
        // the cast to quint16 would turn 70000 into 4464.
        const uint p = cli.value(portOpt).toUInt(&ok);
        if (!ok || p == 0 || p > 65535) { fprintf(stderr, "bad --port\n"); return 2; }
        settings.port = quint16(p);
    }
    srv::Log::setFile(settings.logFile);

    srv::AppServer server(settings);
    try {
        server.start();
    } catch (const tp::Exception& e) {
        srv::Log::warn(QStringLiteral("cannot start: %1").arg(e.message()));
        return 1;
    }
    // a signal only writes to a pipe; the event loop then quits in order
    static int sigPipe[2] = {-1, -1};
    // Without a pipe no handlers are set, and both signals keep the action they had.
    if (::pipe(sigPipe) == 0) {
        auto* notifier = new QSocketNotifier(sigPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &app, [] {
            // whatever a session is busy with, the process ends within 5 s of the signal
            std::thread([] {
                // Runs on its own thread, since the main one may be blocked in stop(). The wait is
                // longer than the 3000 ms stop() is given, so an orderly end comes first.
                std::this_thread::sleep_for(std::chrono::milliseconds(3500));
                srv::Log::warn(QStringLiteral("sessions still busy: ending now"));
                ::_exit(0);
            }).detach();
            QCoreApplication::quit();
        });
        // Captures nothing, or it would not convert to the plain function pointer std::signal
        // takes; sigPipe is static for that reason. write() is one of the few calls allowed inside
        // a signal handler.
        auto onSignal = [](int) { char c = 1; [[maybe_unused]] auto n = ::write(sigPipe[1], &c, 1); };
        std::signal(SIGTERM, onSignal);
        std::signal(SIGINT, onSignal);
    }
    const int rc = app.exec();
    // Called once the event loop has returned; the deadline leaves about 500 ms before the forced
    // end above.
    server.stop(QDeadlineTimer(3000));
    srv::Log::info(QStringLiteral("stopped"));
    // a session left busy past the deadline still holds the server's state: do not unwind it
    ::_exit(rc);
}
