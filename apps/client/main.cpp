// The back-office client.
#include "ClientModules.h"
#include "client_shell/F_Main.h"
#include "client_shell/QtDialogsZh.h"
#include "client_shell/TDM.h"
#include "client_shell/U_Public_Setup.h"
#include "protocol/HeapTuning.h"
#include "protocol/TimeZone.h"

#include <QLocale>

int main(int argc, char** argv)
{
    tp::heap::tune();
    tp::timezone::pin();
    TApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tavrix_Pelmo_Client"));
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    U_Public::InstallQtTranslations();

    // A second start ends here with code 0, before any form is registered or the data module made.
    if (!U_Public::CheckSingleInstance(QStringLiteral("Tavrix_Pelmo1"))) return 0;

    registerClientModules();

    // Declared before the form so that it outlives it: locals are destroyed in reverse order.
    TDM dm;
    TForm1 form;
    form.FormCreate();
    // FormCreate may already have ended the program.
    if (U_Public::ProgramEnding()) return 0;
    form.showMaximized();
    return app.exec();
}
