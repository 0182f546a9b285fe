// The main of the shell's tests: the shell's application on a settings folder of its own
// (shelltest::runTests), or the child process a test starts.
#include "test_shell_support.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    // the child of Settings.ASecondCopyIsRefused: 0 when it got the lock, 3 when a running copy holds it
    const QString probe = qEnvironmentVariable("TP_SHELL_LOCK_PROBE");
    if (!probe.isEmpty()) {
        QCoreApplication app(argc, argv);
        return U_Public::CreateMutex(probe) ? 0 : 3;
    }
    return shelltest::runTests(argc, argv);
}
