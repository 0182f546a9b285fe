// Every window of the terminal, opened after its real start-up on a 1366×768 screen: the maximised
// sale window keeps its status bar, and every dialog (from its key, or from the dialog that opens
// it) fits the screen with each of its controls inside.
#include "F_LineDialogs.h"
#include "F_POS_th.h"
#include "F_PrintStyle.h"
#include "F_dl_zt.h"
#include "F_jz.h"
#include "F_Sbzf.h"
#include "F_ZfbFk.h"
#include "Module.h"
#include "U_Pay.h"
#include "client_shell/FormNames.h"
#include "client_shell/FormRegistry.h"
#include "client_shell/tests/screen_fit.h"
#include "client_shell/widgets/DBGridEh.h"
#include "tests/pos_test_support.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QScreen>
#include <QStatusBar>

using namespace pos;
using shelltest::kMainRoom;
using shelltest::kShopScreen;
using shelltest::sizeText;

TEST(ScreenFit, EveryWindowAndDialogFitsTheScreen)
{
    postest::OfflineTerminal t;
    registerPosTerminalForms();
    TForm1& form = *t.form;
    ASSERT_EQ(form.screen()->geometry().size(), kShopScreen) << "the test program's screen";
    // whatever window comes up modally is measured and left
    shelltest::ModalMeasure modal;
    QStringList& faults = modal.faults;
    QString& opening = modal.opening;
    modal.leave = [](QWidget* w) {
        auto* lock = qobject_cast<TF_Lock*>(w);
        if (!lock) return false;
        lock->Edit->setText(QStringLiteral("pw")); // the lock screen opens only to the password
        QTest::keyClick(lock->Edit, Qt::Key_Return);
        return true;
    };
    tp::MessageRecorder messages; // what an opener asks or tells is answered by its default

    // the sale window as the terminal's main shows it: it keeps its status bar with a sale and a member
    form.showMaximized();
    auto saleWindowFits = [&](const char* state) {
        QApplication::processEvents();
        const QSize need = form.minimumSizeHint();
        if (need.width() > kMainRoom.width() || need.height() > kMainRoom.height())
            faults << QStringLiteral("sale window %1: needs %2").arg(QString::fromUtf8(state), sizeText(need));
        const QRect bar(form.statusBar()->mapTo(&form, QPoint(0, 0)), form.statusBar()->size());
        if (!form.rect().contains(bar)) faults << QStringLiteral("sale window %1: the status bar is off the window").arg(QString::fromUtf8(state));
        for (const QString& cut : shelltest::controlsOutside(&form))
            faults << QStringLiteral("sale window %1: cuts %2").arg(QString::fromUtf8(state), cut);
    };
    saleWindowFits("empty");

    // the start-up wizard (its pages share one stack, which needs room for the largest)
    {
        opening = QStringLiteral("start-up");
        TF_dl_zt wizard(&form);
        wizard.show();
        QApplication::processEvents();
        modal.measure(&wizard);
    }
    auto key = [&](int k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        t.key(k, m);
        QApplication::processEvents();
    };
    // opened from the keys of the sale window: first those of an empty sale
    struct Opener {
        const char* what;
        std::function<void()> open;
    };
    const Opener empty[] = {
        {"End (recall)", [&] { key(Qt::Key_End); }},
        {"Ctrl+F2 (return)", [&] { key(Qt::Key_F2, Qt::ControlModifier); }},
        {"Ctrl+1 (network)", [&] { key(Qt::Key_1, Qt::ControlModifier); }},
        {"Ctrl+2 (upload)", [&] { key(Qt::Key_2, Qt::ControlModifier); }},
        {"Ctrl+3 (download)", [&] { key(Qt::Key_3, Qt::ControlModifier); }},
        {"F2 (reprint)", [&] { key(Qt::Key_F2); }},
        {"F5 (sales)", [&] { key(Qt::Key_F5); }},
        {"F6 (settings)", [&] { key(Qt::Key_F6); }},
        {"F7 (lock)", [&] { key(Qt::Key_F7); }},
        {"F8 (shift)", [&] { key(Qt::Key_F8); }},
        {"serial goods", [&] { t.scan(QStringLiteral("S1")); }},
    };
    for (const Opener& o : empty) {
        opening = QString::fromUtf8(o.what);
        o.open();
    }
    // then those of a sale with a line
    t.scan(QStringLiteral("A1"));
    ASSERT_EQ(form.CDS_Ls.RecordCount(), 1);
    saleWindowFits("with a line");
    // a bar code two goods share: their list opens
    workingDb().exec("insert into PartBasic (P_ID, P_Name, P_Unit, P_RetailPrice, Kc_SP, P_Tm) values ('A2', '保护套', '个', 120, 1, '6900001')");
    t.scan(QStringLiteral("6900001"));
    EXPECT_TRUE(form.DBGridEh_sp->isVisible());
    saleWindowFits("with the goods list");
    key(Qt::Key_Escape);
    const Opener line[] = {
        {"[ (price)", [&] { key(Qt::Key_BracketLeft); }},
        {"] (quantity)", [&] { key(Qt::Key_BracketRight); }},
        {"\\ (discount)", [&] { key(Qt::Key_Backslash); }},
        {"PageUp (sale mode)", [&] { key(Qt::Key_PageUp); }},
        {"F3 (remark)", [&] { key(Qt::Key_F3); }},
        {"= (checkout)", [&] { key(Qt::Key_Equal); }},
    };
    for (const Opener& o : line) {
        opening = QString::fromUtf8(o.what);
        o.open();
    }
    // the dialogs other dialogs open, as they open them
    auto run = [&](QDialog& d) {
        d.exec();
        QApplication::processEvents();
    };
    const Opener nested[] = {
        {"settings › style", [&] { TF_PrintStyle d(&form); run(d); }},
        {"settings › payment", [&] { FormRegistry::open(tp::forms::TF_PaySetup); }},
        {"shift › log-in", [&] { TF_Login d(&form, &form); run(d); }},
        {"return › change a line", [&] {
             TF_POS_th r(form, &form);
             r.Edit_sp->setText(QStringLiteral("手机壳"));
             QTest::keyClick(r.Edit_sp, Qt::Key_Return);
             ASSERT_EQ(r.CDS_th.RecordCount(), 1);
             TF_POS_th_xg d(r.CDS_th, &r);
             run(d);
         }},
        {"member › choice", [&] {
             form.memberLookup(QStringLiteral("M1"));
             saleWindowFits("with a member");
             TF_selecthy d(&form);
             run(d);
         }},
        {"member › password", [&] { TF_hymm d(pos::DM().CDS_hy, &form); run(d); }},
        {"checkout › Alipay", [&] { TF_ZfbFk d(&form); run(d); }},
        {"checkout › WeChat Pay", [&] { TF_WxFk d(&form); run(d); }},
        {"checkout › other", [&] { TF_Qtfk d(&form); run(d); }},
        {"checkout › scan to pay", [&] { TF_Sbzf d(&form); run(d); }},
    };
    for (const Opener& o : nested) {
        opening = QString::fromUtf8(o.what);
        o.open();
    }
    modal.stop();
    // every window class of the terminal came up
    const QStringList classes = {"TF_dl_zt", "TF_qd", "TF_POS_th", "TF_Net_ZT", "TF_Data_Update", "TF_Update_Server",
                                 "TF_bdxp", "TF_xsjl", "TF_xp", "TF_Lock", "TF_jb", "TF_XSCH", "TF_xgdj", "TF_xgsl",
                                 "TF_xgzk", "TF_xsms", "TF_xgbz", "TF_jz", "TF_PrintStyle", "TF_PaySetup", "TF_Login",
                                 "TF_POS_th_xg", "TF_selecthy", "TF_hymm", "TF_ZfbFk", "TF_WxFk", "TF_Qtfk", "TF_Sbzf"};
    const QString all = modal.seen.join(u'\n');
    for (const QString& c : classes)
        EXPECT_TRUE(all.contains(QStringLiteral("(pos::") + c + u')')) << c.toStdString() << " never came up:\n" << all.toStdString();
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}
