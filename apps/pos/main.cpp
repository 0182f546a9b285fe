// The point-of-sale terminal.
#include "pos_terminal/Module.h"
#include "protocol/HeapTuning.h"
#include "protocol/TimeZone.h"

#include <QApplication>

int main(int argc, char** argv)
{
    tp::heap::tune();
    tp::timezone::pin();
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("TavPelmo_POS"));
    registerPosTerminalForms();
    // Its result becomes the exit code; the QApplication above has to live until it returns.
    return runPosTerminal();
}
