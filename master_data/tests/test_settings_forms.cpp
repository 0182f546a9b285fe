// The settings dialogs against a server in the test process: parameters, company record, pick
// lists, operation log, initialisation and the own password.
#include "master_test_support.h"

#include "F_ChangePassword.h"
#include "F_Company.h"
#include "F_Log.h"
#include "F_Set_Initialization.h"
#include "F_Set_Parameter.h"
#include "F_Ys_Set.h"
#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/widgets/DecimalEdit.h"
#include "client_shell/F_Popedom.h"
#include "client_shell/widgets/PickerSupport.h"
#include "protocol/PasswordHash.h"
#include "server_access/ClientDataSet.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

using namespace U_Public;

namespace {

// Adds nothing to the base fixture; it only gives these tests a suite name of their own, so that
// the next line can run each of them once per engine in testkit::testEngines().
class SettingsForms : public mdtest::ServerForm {};
INSTANTIATE_TEST_SUITE_P(Engines, SettingsForms, ::testing::ValuesIn(testkit::testEngines()));

// ---- parameters ---------------------------------------------------------------------------------

TEST_P(SettingsForms, ParametersRoundTripAndReachTheSession)
{
    // The account has to be in Settlement before the dialog is built: findText below looks it up
    // in a list that is already filled, and without a match it would return -1, which the save
    // refuses.
    ts->exec("insert into Settlement (Settlement, S_Money, jhqk, xsqk, dqje) values ('建行卡',0,0,0,0)");
    tp::MessageRecorder rec;
    {
        TF_Set_Parameter d;
        ASSERT_TRUE(d.BitBtn1->isEnabled());
        EXPECT_EQ(d.ComboBox2->count(), 6); // cash, the till's four tender methods and the shop's card
        d.CheckBox1->setChecked(true);
        d.AdvEdit1->setValue(50);
        // These boxes are all ticked while CheckBox6 is unticked, so the one false column expected
        // afterwards, POSws_zt, would give away a save that exchanged it with another flag.
        for (QCheckBox* c : {d.CheckBox2, d.CheckBox3, d.CheckBox4, d.CheckBox5, d.CheckBox7, d.CheckBox8, d.CheckBox9, d.CheckBox10,
                             d.CheckBox11, d.CheckBox12, d.CheckBox13})
            c->setChecked(true);
        d.CheckBox6->setChecked(false);
        d.ComboBox1->setCurrentIndex(1);
        d.ComboBox2->setCurrentIndex(d.ComboBox2->findText(QStringLiteral("建行卡")));
        d.RadioGroup1->button(1)->setChecked(true);
        d.RadioGroup2->button(1)->setChecked(true);
        d.RadioGroup3->button(0)->setChecked(true);
        d.BitBtn1->click();
    }
    EXPECT_EQ(rec.texts(), QStringList{"保存成功！"});
    const tp::DataPacket s = ts->query("select * from Sys_Setup");
    // The column arrives as tp::Currency, so it is taken out of the variant as that type first and
    // only then turned into a double.
    EXPECT_DOUBLE_EQ(s.value(0, "PurchasePrice_TS").value<tp::Currency>().toDouble(), 50);
    for (const char* f : {"P_MinimumPrice_TS", "Fkc", "CK_TS", "SelectMH", "SPid", "MemberID", "SMS_TX", "Setup_ygxx", "Setup_Kcdb",
                          "Setup_Kcdb_Cbj", "Setup_Mrkh"})
        EXPECT_TRUE(s.value(0, f).toBool()) << f;
    EXPECT_FALSE(s.value(0, "POSws_zt").toBool());
    EXPECT_EQ(s.value(0, "POSws").toInt(), 1);
    // 5 is what the save stores while CheckBox7 is ticked; after it is unticked in the second half
    // the session's SPidws is 0.
    EXPECT_EQ(s.value(0, "SPidws").toInt(), 5);
    EXPECT_EQ(s.value(0, "xjyh").toString(), QString("建行卡"));
    EXPECT_EQ(s.value(0, "Setup_Xyed").toInt(), 1);
    EXPECT_EQ(s.value(0, "Setup_JhdPrint").toInt(), 1);
    EXPECT_EQ(s.value(0, "Setup_XsdPrint").toInt(), 0);
    // the session follows at once, template names included
    EXPECT_TRUE(Setup_Kcdb && Fkc && CK_TS && MemberID && SMS_TX && Setup_Mrkh && P_MinimumPrice_TS);
    EXPECT_EQ(Setup_Xyed, 1);
    EXPECT_EQ(SPidws, 5);
    EXPECT_DOUBLE_EQ(PurchasePrice_TS.toDouble(), 50);
    // The template name follows RadioGroup2: choice 1 was stored as Setup_JhdPrint = 1 and gives
    // rkd_wch.tpr, and choice 0 in the second half turns it back into rkd.tpr.
    EXPECT_EQ(CgjhReportName, QString("rkd_wch.tpr"));
    EXPECT_EQ(CgthReportName, QString("thd_wch.tpr"));
    EXPECT_EQ(PfxsReportName, QString("xsd.tpr"));

    // reopened: the controls show what was stored; unticking the warning stores 0
    rec.clear();
    {
        // A new instance is needed because the first one would only show its own controls; this
        // one has to fill them from the stored row.
        TF_Set_Parameter d;
        EXPECT_TRUE(d.CheckBox1->isChecked());
        EXPECT_DOUBLE_EQ(d.AdvEdit1->value(), 50);
        EXPECT_EQ(d.ComboBox1->currentIndex(), 1);
        EXPECT_EQ(d.ComboBox2->currentText(), QString("建行卡"));
        EXPECT_FALSE(d.CheckBox6->isChecked());
        EXPECT_EQ(d.RadioGroup1->checkedId(), 1);
        EXPECT_EQ(d.RadioGroup2->checkedId(), 1);
        // AdvEdit1 held 50 when the box was unticked. The save has to write 0 and not that
        // leftover amount, and the last dialog of this test must then come up unticked.
        d.CheckBox1->setChecked(false);
        EXPECT_FALSE(d.AdvEdit1->isEnabled());
        d.CheckBox7->setChecked(false);
        d.RadioGroup2->button(0)->setChecked(true);
        d.BitBtn1->click();
    }
    EXPECT_DOUBLE_EQ(ts->query("select PurchasePrice_TS from Sys_Setup").value(0, "PurchasePrice_TS").value<tp::Currency>().toDouble(), 0);
    EXPECT_EQ(SPidws, 0);
    EXPECT_EQ(CgjhReportName, QString("rkd.tpr"));
    TF_Set_Parameter again;
    EXPECT_FALSE(again.CheckBox1->isChecked());
}

// Two separate guards: a stored account that is no longer among the choices blocks the save until
// one is picked, and a dialog that could not load its values must not write its design values over
// the stored ones.
TEST_P(SettingsForms, ParametersNeedAnAccountAndAreNotSavedWhenTheyCouldNotBeLoaded)
{

    // No such account is in the list, so the dialog finds no match, leaves the combo box at -1 and
    // does not fall back to the first entry.
    ts->exec("update Sys_Setup set xjyh='旧账户', SMS_TX=1");
    tp::MessageRecorder rec;
    {
        TF_Set_Parameter d;
        EXPECT_EQ(d.ComboBox2->currentIndex(), -1);
        d.BitBtn1->click();
        EXPECT_EQ(rec.texts(), QStringList{"请选择信用卡存入账户！"});
    }
    // The refused save must leave the old value in place, neither emptied nor replaced.
    EXPECT_EQ(text("select xjyh from Sys_Setup"), QString("旧账户"));

    rec.clear();
    // The server goes down before the dialog is constructed, so it is the loading that fails and
    // not just the later save.
    ts->server().stop();
    TF_Set_Parameter d;
    EXPECT_FALSE(d.BitBtn1->isEnabled());
    // the design values stay and nothing is stored
    EXPECT_TRUE(d.CheckBox6->isChecked());
    EXPECT_EQ(d.ComboBox1->currentText(), QString("分"));
    EXPECT_FALSE(d.CheckBox9->isChecked());
    // Qt ignores click() on a disabled button, so Save() is called directly to show that it copes
    // by itself. With the server stopped the table cannot be queried; the messages are what is
    // left to check, and each must carry the local prefix.
    d.Save();
    ASSERT_GE(rec.count(), 1);
    for (const QString& t : rec.texts()) EXPECT_TRUE(t.startsWith("本地提示：")) << t.toStdString();
}

// ---- company ------------------------------------------------------------------------------------

TEST_P(SettingsForms, CompanyLogoIsStoredAsJpegAndAnUntouchedOneGoesBackAsStored)
{
    QTemporaryDir dir;
    // Width and height differ so that the size check on the decoded logo would notice them being
    // swapped.
    QImage img(40, 20, QImage::Format_RGB32);
    img.fill(Qt::red);
    const QString bmp = dir.filePath("logo.bmp"), jpg = dir.filePath("logo.jpg"), txt = dir.filePath("logo.txt");
    ASSERT_TRUE(img.save(bmp, "BMP"));
    ASSERT_TRUE(img.save(jpg, "JPEG"));
    QFile f(txt);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
    // Closing flushes the text to disk, so OpenPicture meets real bytes that are no picture and
    // not an empty file.
    f.close();
    tp::MessageRecorder rec;
    // Queries anew on each call, so it gives the logo as it is after the latest save and not a
    // copy taken once.
    auto storedLogo = [&] { return ts->query("select C_Image from Company").value(0, "C_Image").toByteArray(); };

    {
        TF_Company d;
        d.AdvEdit1->setText("东门手机店");
        d.AdvEdit4->setText("0755-1111");
        d.AdvEdit5->setText("0755-2222");
        // A refused file leaves the picture null, and the same dialog must still take the bitmap
        // that follows.
        EXPECT_FALSE(d.OpenPicture(txt));
        EXPECT_TRUE(d.picture().isNull());
        ASSERT_TRUE(d.OpenPicture(bmp));
        d.BitBtn1->click();
    }
    EXPECT_EQ(rec.texts().last(), QString("保存成功！"));
    const tp::DataPacket c = ts->query("select * from Company");
    EXPECT_EQ(c.value(0, "C_Name").toString(), QString("东门手机店"));
    EXPECT_EQ(c.value(0, "C_Tel").toString(), QString("0755-1111"));
    EXPECT_EQ(c.value(0, "C_Fax").toString(), QString("0755-2222"));
    const QByteArray fromBmp = storedLogo();
    // FF D8 is the marker a JPEG stream starts with, whereas a BMP file starts with the letters
    // BM. JPEG is lossy, so after decoding only the size is compared and not the pixels.
    EXPECT_TRUE(fromBmp.startsWith("\xFF\xD8")) << "a bitmap is stored as JPEG";
    QImage back;
    EXPECT_TRUE(back.loadFromData(fromBmp, "JPEG"));
    EXPECT_EQ(back.size(), QSize(40, 20));
    EXPECT_EQ(C_Name, QString("东门手机店"));
    EXPECT_EQ(C_Fax, QString("0755-2222"));
    EXPECT_FALSE(C_Jpg.isNull());

    // a JPEG file goes in as it is
    {
        TF_Company d;
        EXPECT_FALSE(d.picture().isNull());
        ASSERT_TRUE(d.OpenPicture(jpg));
        d.Save();
    }
    QFile jf(jpg);
    ASSERT_TRUE(jf.open(QIODevice::ReadOnly));
    // Byte for byte equality rules out a second encoding, which would cost quality and almost
    // surely change the bytes.
    EXPECT_EQ(storedLogo(), jf.readAll());

    // bytes this client cannot decode are kept when the logo is not touched
    ts->loginAdmin();
    QString msg;
    // The bytes are stored by a direct server call, where 0 means success, since OpenPicture
    // refuses what it cannot decode. The escape \x02 ends before the g, which is no hex digit, so
    // the value is two control bytes followed by the word.
    ASSERT_EQ(ts->proxy().Update_Company(ts->account(), msg, "东门手机店", "", "", "", "", "", tp::OleVariant::fromBytes("\x01\x02garbage")), 0);
    rec.clear();
    {
        TF_Company d;
        EXPECT_TRUE(d.picture().isNull());
        ASSERT_EQ(rec.count(), 1); // the picture could not be shown
        // Another field is edited and the picture is not. The frame is empty here, so Save has to
        // send the bytes it loaded and not what the frame shows.
        d.AdvEdit2->setText("深圳");
        d.Save();
    }
    EXPECT_EQ(storedLogo(), QByteArray("\x01\x02garbage"));
    EXPECT_TRUE(C_Jpg.isNull());

    // an emptied frame sends an empty logo
    {
        TF_Company d;
        // picture() was null in the block before as well, yet the stored bytes stayed. It is the
        // explicit delete that makes Save send an empty logo.
        d.DeletePicture();
        d.Save();
    }
    EXPECT_TRUE(storedLogo().isEmpty());
    EXPECT_TRUE(C_Jpg.isNull());
}

// ---- pick lists ---------------------------------------------------------------------------------

TEST_P(SettingsForms, PickListsStoreTheMemoAndReadersSplitEveryLineBreak)
{
    tp::MessageRecorder rec;
    {
        TF_Ys_Set d;
        // The tag chooses the column, so it is set before Load. It is given as a Qt property here
        // and through setTag() further down, and both ways must lead to p_ys.
        d.setProperty("Tag", 1);
        d.Load();
        EXPECT_TRUE(d.Memo1->toPlainText().isEmpty());
        // Covers the edges at once: the leading spaces and the trailing line breaks are dropped,
        // the blank line in the middle stays, each line break becomes CR LF, and the quote must
        // not break the statement that stores the text.
        d.Memo1->setPlainText("  红色\n黑色\n\nO'Neil蓝\n\n\n");
        d.BitBtn1->click();
        EXPECT_EQ(d.result(), QDialog::Accepted);
    }
    EXPECT_EQ(rec.texts(), QStringList{"保存成功！"});
    const QString stored = text("select p_ys from Sys_Setup");
    EXPECT_EQ(stored, QString("红色\r\n黑色\r\n\r\nO'Neil蓝"));
    // The reader skips the blank line the memo keeps, so four stored lines give three words.
    EXPECT_EQ(Picker::wordList(stored), (QStringList{"红色", "黑色", "O'Neil蓝"}));
    // A lone CR, a lone LF and CR LF each end a word. The spaces around the third word are
    // trimmed, and the empty pieces between and after the breaks give no entries.
    EXPECT_EQ(Picker::wordList("甲\r乙\n 丙 \r\n\r\n丁\r"), (QStringList{"甲", "乙", "丙", "丁"}));
    {
        TF_Ys_Set d;
        d.setTag(1);
        d.Load();
        EXPECT_EQ(d.Memo1->toPlainText(), QString("红色\n黑色\n\nO'Neil蓝"));
    }
    // each tag its own column; an empty memo stores an empty list
    for (int tag = 2; tag <= 5; ++tag) {
        TF_Ys_Set d;
        d.setTag(tag);
        d.Memo1->setPlainText(QString("项%1").arg(tag));
        d.Save();
    }
    EXPECT_EQ(text("select p_pz from Sys_Setup"), QString("项2"));
    EXPECT_EQ(text("select p_gn from Sys_Setup"), QString("项3"));
    EXPECT_EQ(text("select P_Gzsm from Sys_Setup"), QString("项4"));
    EXPECT_EQ(text("select P_Wxcs from Sys_Setup"), QString("项5"));
    // Neither Load nor any text comes before this Save, so the memo is empty and the list stored
    // by the first block is wiped. A QString comparison treats null and empty as equal, so either
    // result passes.
    TF_Ys_Set d;
    d.setTag(1);
    d.Save();
    EXPECT_EQ(text("select p_ys from Sys_Setup"), QString());
}

// ---- operation log ------------------------------------------------------------------------------

// zhang may not purge the log (1.17), li's rights string ends before that item.
class OperationLog : public SettingsForms {
protected:
    void seed() override
    {
        // The base rows come first; the two operators are added to them and do not replace them.
        SettingsForms::seed();
        // Item 17 is the 17th character: a 0 for zhang, which refuses it. The string of li has 16
        // characters, and an item beyond the end counts as granted.
        addOperator("02", "zhang", {{"U_Setup", "11111111111111110"}});
        addOperator("03", "li", {{"U_Setup", "1111111111111111"}});
    }
};
// Parameters are bound per suite name, so the derived fixture needs its own line; the one for
// SettingsForms does not cover it.
INSTANTIATE_TEST_SUITE_P(Engines, OperationLog, ::testing::ValuesIn(testkit::testEngines()));

TEST_P(OperationLog, LogListsThePeriodInclusiveByOperatorAndPurgesWithItsRight)
{
    // The times sit on the edges of 2 to 3 March: one second before the first midnight, exactly on
    // it, in the evening of the last day, and one second into the day after. Only the middle two
    // belong to the period, which shows that the end date counts as a whole day.
    ts->exec("insert into UseLog (Date_Time, U_Name, Content) values "
             "('2026-03-01 23:59:59','admin','甲'), ('2026-03-02 00:00:00','zhang','乙'), "
             "('2026-03-03 18:00:00','admin','丙'), ('2026-03-04 00:00:01','zhang','丁')");
    tp::MessageRecorder rec;
    TF_Log d;
    EXPECT_EQ(d.ComboBox1->itemText(0), QString("所有操作员"));
    EXPECT_NE(d.ComboBox1->findText("zhang"), -1);
    EXPECT_EQ(d.DateTimePicker1->date(), QDate::currentDate());
    // Reads the text the grid displays, so a wrong column binding would fail here even if the data
    // set were right.
    auto contents = [&] {
        QStringList out;
        for (int r = 0; r < d.CDS_Log->RecordCount(); ++r) out << d.DBGridEh1->cellText(r, "Content");
        return out;
    };
    d.DateTimePicker1->setDate(QDate(2026, 3, 2));
    d.DateTimePicker2->setDate(QDate(2026, 3, 3));
    d.BitBtn1->click();
    EXPECT_EQ(contents(), (QStringList{"乙", "丙"}));
    d.ComboBox1->setCurrentIndex(d.ComboBox1->findText("zhang"));
    d.BitBtn1->click();
    EXPECT_EQ(contents(), QStringList{"乙"});
    // A period whose start lies after its end gives an empty list and, as the last check of this
    // test confirms, no error.
    d.DateTimePicker1->setDate(QDate(2026, 3, 4));
    d.DateTimePicker2->setDate(QDate(2026, 3, 1));
    d.BitBtn1->click();
    EXPECT_TRUE(contents().isEmpty());
    d.ComboBox1->setCurrentIndex(0);
    // One day as both start and end still catches its last second, 23:59:59.
    d.DateTimePicker1->setDate(QDate(2026, 3, 1));
    d.DateTimePicker2->setDate(QDate(2026, 3, 1));
    d.BitBtn1->click();
    EXPECT_EQ(contents(), QStringList{"甲"});

    // purging: the notice without 1.17; No keeps; Yes removes every line, shown or not
    handOverTo("zhang");
    int notices = 0;
    shelltest::ModalScript script;
    script.then([&](QWidget* w) {
        auto* n = qobject_cast<TF_Popedom*>(w);
        if (!n) return false;
        ++notices;
        shelltest::ModalScript::click(n->Button1);
        return true;
    });
    d.BitBtn2->click();
    EXPECT_EQ(notices, 1);
    // The dialog stays open while the operator changes, so the right has to be tested at the click
    // and not when the window is built.
    handOverTo("li");
    rec.answerNo();
    d.BitBtn2->click();
    EXPECT_EQ(number("select count(*) from UseLog"), 4);
    rec.answerYes();
    d.BitBtn2->click();
    // Only the two clicks by li asked the question; the refused click by zhang ended at the
    // notice.
    EXPECT_EQ(rec.texts(), (QStringList{"是否要删除所有日志吗?", "是否要删除所有日志吗?"}));
    // The filter still stands at 1 March with one line shown, yet all four are gone from the
    // table.
    EXPECT_EQ(number("select count(*) from UseLog"), 0);
    EXPECT_EQ(d.CDS_Log->RecordCount(), 0);
    EXPECT_TRUE(rec.errors().isEmpty());
}

// ---- initialisation and upgrade -----------------------------------------------------------------

TEST_P(SettingsForms, InitialisationAsksFirstAndSendsTheChosenMode)
{
    // This second operator is the marker: he survives the answer No and is gone after Yes.
    ts->exec("insert into Users (id, U_Name, U_Pass, U_Ht) values ('02','zhang','x',1)");
    tp::MessageRecorder rec;
    TF_Set_Initialization d;
    EXPECT_TRUE(d.RadioButton1->isChecked());
    EXPECT_FALSE(d.DateTimePicker1->isEnabled());
    // Only the mode of RadioButton4 works with a period, so the date fields follow it on and off.
    // RadioButton2 stays chosen and is the mode sent below.
    d.RadioButton4->setChecked(true);
    EXPECT_TRUE(d.DateTimePicker1->isEnabled() && d.DateTimePicker2->isEnabled());
    d.RadioButton2->setChecked(true);
    EXPECT_FALSE(d.DateTimePicker2->isEnabled());

    rec.answerNo();
    d.BitBtn1->click();
    ASSERT_EQ(rec.count(), 1);
    EXPECT_EQ(rec.last().request.caption, QString("系统提示"));
    // With No as the default, pressing Enter alone cannot start the wipe.
    EXPECT_EQ(rec.last().request.defaultButton, QMessageBox::No);
    EXPECT_EQ(number("select count(*) from Users where U_Name='zhang'"), 1);
    EXPECT_NE(d.result(), QDialog::Accepted);

    rec.answerYes();
    d.BitBtn1->click();
    EXPECT_EQ(rec.texts().last(), QString("初始化数据库完成，请重新启动软件，以免数据出错！"));
    EXPECT_EQ(number("select count(*) from Users where U_Name='zhang'"), 0);
    EXPECT_EQ(d.result(), QDialog::Accepted);

    rec.clear();
    TF_SET_UpdateDB u;
    // Unlike the initialisation, the upgrade asks nothing first: the completion message is the
    // only one recorded.
    u.BitBtn1->click();
    EXPECT_EQ(rec.texts(), QStringList{"升级数据库完成！"});
}

// ---- own password -------------------------------------------------------------------------------

TEST_P(SettingsForms, OwnPasswordIsVerifiedByTheServerAndStoredOnlyAsAHash)
{
    ts->proxy(); // the test kit's own admin login happens before the password changes
    tp::MessageRecorder rec;
    TF_ChangePassword d;
    d.AdvEdit1->setText("admin");
    EXPECT_FALSE(d.AdvEdit1->isEnabled());
    // The two entries differ only by the trailing space and must count as different. The old
    // password is still blank, which is right for this admin, so nothing but the mismatch can stop
    // the change.
    d.AdvEdit3->setText("new pw ");
    d.AdvEdit4->setText("new pw");
    d.BitBtn1->click();
    EXPECT_EQ(rec.texts(), QStringList{"新密码与确认密码不相同，请重新输入！"});
    rec.clear();
    d.AdvEdit2->setText("wrong");
    d.AdvEdit4->setText("new pw ");
    d.BitBtn1->click();
    EXPECT_EQ(rec.texts(), QStringList{"旧密码不正确，请重新输入！"});
    EXPECT_NE(d.result(), QDialog::Accepted);
    rec.clear();
    d.AdvEdit2->setText(""); // the test server's admin has an empty password
    d.BitBtn1->click();
    EXPECT_EQ(rec.texts(), QStringList{"密码修改完成！"});
    EXPECT_EQ(d.result(), QDialog::Accepted);
    const QString stored = ts->queryDirect("select U_Pass from Users where U_Name='admin'").cell(0, 0).toString();
    EXPECT_TRUE(tp::PasswordHash::isHash(stored));
    EXPECT_TRUE(tp::PasswordHash::verify("new pw ", stored)); // kept as typed
    EXPECT_FALSE(stored.contains("new pw"));
    QString msg;
    tp::OleVariant row;
    // A real login settles it: the new password is accepted with 0, and the empty one that worked
    // before is now refused.
    EXPECT_EQ(_Server->Yz_use(Client_Database, "admin", "new pw ", msg, row), 0) << msg.toStdString();
    EXPECT_NE(_Server->Yz_use(Client_Database, "admin", "", msg, row), 0);
}

} // namespace
