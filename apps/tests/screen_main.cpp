// The main of the client's tests: the shell's, on an offscreen screen of 1366×768, the smallest a
// shop's computer has.
#include "client_shell/tests/test_shell_support.h"

#include <QFile>
#include <QTemporaryDir>

int main(int argc, char** argv)
{
    static QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screen.json"));
    QFile f(config);
    if (f.open(QIODevice::WriteOnly))
        f.write(R"({"screens": [{"name": "shop", "x": 0, "y": 0, "width": 1366, "height": 768, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    f.close();
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toUtf8());
    return shelltest::runTests(argc, argv);
}
