#include "Module.h"
#include "F_Form1.h"
#include "LocalDb.h"
#include "U_Pos.h"
#include "client_shell/U_Public_Setup.h"
#include "client_shell/U_SMS.h"
#include "server_access/U_Public_Net.h"

#include <QApplication>
#include <QLocale>

void registerPosTerminalForms()
{
    // the terminal's own forms open directly; the dialogs of its keys register here as they come
    // the shared SMS routines read their settings and log what they sent through the routed SQL
    U_Public::setSmsSql({[](const QString& sql, tp::ClientDataSet& ds) { return pos::Select_SQL(sql, ds); },
                         [](const QString& sql) { return pos::Exec_SQL(sql); }});
}

int runPosTerminal()
{
    QLocale::setDefault(QLocale::system());
    if (!U_Public::CheckSingleInstance(QStringLiteral("TavPelmo_POS1"))) return 0;
    pos::TForm1 form;
    if (!form.FormCreate()) return 0; // cancelling the wizard ends the program
    form.showMaximized();
    return QApplication::exec();
}
