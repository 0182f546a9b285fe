// The point-of-sale terminal.
#include "pos_terminal/Module.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("TavPelmo_POS"));
    registerPosTerminalForms();
    return runPosTerminal();
}
