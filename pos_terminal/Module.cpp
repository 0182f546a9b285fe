#include "Module.h"
#include "F_Data_Update.h"
#include "F_Form1.h"
#include "F_POS_th.h"
#include "F_jb.h"
#include "F_xsjl.h"
#include "F_Update_Server.h"
#include "F_dl_zt.h"
#include "LocalDb.h"
#include "U_Pos.h"
#include "U_Update_Client.h"
#include "client_shell/FormNames.h"
#include "client_shell/FormRegistry.h"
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
    // download, upload, network switch, returns and shift
    FormRegistry::Register(tp::forms::TF_Data_Update, QStringLiteral("数据上传"), FormRegistry::modal<pos::TF_Data_Update>());
    FormRegistry::Register(tp::forms::TF_Update_Server, QStringLiteral("下载服务器数据"), FormRegistry::modal<pos::TF_Update_Server>());
    FormRegistry::Register(tp::forms::TF_Net_ZT, QStringLiteral("切换网络状态"), FormRegistry::modal<pos::TF_Net_ZT>());
    FormRegistry::Register(tp::forms::TF_POS_th, QStringLiteral("选择退货商品"),
                           FormRegistry::modal([] { return static_cast<QWidget*>(new pos::TF_POS_th(*pos::mainForm(), pos::mainForm())); }));
    FormRegistry::Register(tp::forms::TF_jb, QStringLiteral("交班统计"),
                           FormRegistry::modal([] { return static_cast<QWidget*>(new pos::TF_jb(pos::mainForm(), pos::mainForm())); }, true));
    FormRegistry::Register(tp::forms::TF_xsjl, QStringLiteral("当班销售记录"),
                           FormRegistry::modal([] { return static_cast<QWidget*>(new pos::TF_xsjl(pos::mainForm())); }, true));
    pos::TF_dl_zt::updateClient = [](const bool g[6], QPlainTextEdit* log, QProgressBar* bar) {
        return pos::Update_Client({g[0], g[1], g[2], g[3], g[4], g[5]}, log, bar, pos::mainForm());
    };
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
