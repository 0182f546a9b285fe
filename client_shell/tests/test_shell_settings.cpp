// Settings files and their defaults, the loading of the options and the company record, the festival
// dates, the formats, and the single-instance lock.
#include "test_shell_support.h"
#include "client_shell/FormNames.h"
#include "client_shell/F_Festival.h"
#include "server_access/MsgService.h"

#include <QBuffer>
#include <QImage>
#include <QProcess>
#include <QTimer>
#include <QUuid>

using namespace shelltest;

namespace {

// Fills ds with a single row of options. Columns named in drop are not created at all, which
// imitates a server table that lacks them, as opposed to one that holds null.
void setupRow(tp::ClientDataSet& ds, const QStringList& drop = {})
{
    // Name, type and value stand together so that dropping a column removes its definition and its
    // value in one step.
    struct Col {
        const char* name;
        tp::FieldType type;
        QVariant value;
    };
    // Most values differ from what an unset option would hold, so a column that was not read shows
    // up. Setup_JhdPrint is 1 and Setup_XsdPrint 0 to tell the two print options apart.
    const Col cols[] = {{"PurchasePrice_TS", tp::FieldType::Currency, QVariant::fromValue(tp::Currency::fromDouble(12.5))},
                        {"P_MinimumPrice_TS", tp::FieldType::Boolean, true},
                        {"Fkc", tp::FieldType::Boolean, true},
                        {"CK_TS", tp::FieldType::Boolean, true},
                        {"SMS_TX", tp::FieldType::Boolean, true},
                        {"Setup_ygxx", tp::FieldType::Boolean, true},
                        {"Setup_Kcdb", tp::FieldType::Boolean, true},
                        {"Setup_Kcdb_Cbj", tp::FieldType::Boolean, true},
                        {"Setup_Mrkh", tp::FieldType::Boolean, true},
                        {"Tm_lx", tp::FieldType::Integer, 2},
                        {"Setup_Xyed", tp::FieldType::Integer, 1},
                        {"Setup_JhdPrint", tp::FieldType::Integer, 1},
                        {"Setup_XsdPrint", tp::FieldType::Integer, 0},
                        {"SPid", tp::FieldType::Boolean, true},
                        {"MemberID", tp::FieldType::Boolean, true},
                        {"IC", tp::FieldType::Boolean, true},
                        {"IC_LX", tp::FieldType::Integer, 1},
                        {"IC_DK", tp::FieldType::Integer, 3},
                        {"IC_MM", tp::FieldType::String, QStringLiteral("A1B2")}};
    // Holds the values of the kept columns only, so values[i] always belongs to field i. With
    // CK_TS dropped, SMS_TX moves from index 4 to index 3 in both.
    QVariantList values;
    for (const Col& c : cols) {
        if (drop.contains(QString::fromLatin1(c.name))) continue;
        // Strings are given a width of 50; the other types take 0, as their size follows from the
        // type.
        ds.addFieldDef(QString::fromLatin1(c.name), c.type, c.type == tp::FieldType::String ? 50 : 0);
        values << c.value;
    }
    // The dataset is created after the loop because the definitions gathered so far settle its
    // fields, and a row can be appended only once it is open.
    ds.CreateDataSet();
    ds.Append();
    for (int i = 0; i < values.size(); ++i) ds.Fields(i).setValue(values[i]);
    ds.Post();
}

// Clears the session and the form registry before each test, since both outlive a single test. The
// recorder collects the message boxes so that a test can count them and read their text.
class Settings : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetSession();
        clearRegistry();
    }
    tp::MessageRecorder boxes;
};

TEST_F(Settings, OptionsLoadOneByOneAndAMissingColumnGivesItsDefault)
{
    // stale values that a missing column must not leave behind
    U_Public::Setup_Xyed = 7;
    U_Public::CK_TS = true;
    // A local value that the row will not supply, since IC_MM is dropped below; it must survive
    // the loading.
    U_Public::Sys_SetupIni().WriteString(QStringLiteral("IC"), QStringLiteral("ICPWD"), QStringLiteral("LOCAL"));
    tp::ClientDataSet ds;
    // One integer, one boolean and one string are missing, and they lie in the middle and at the
    // end of the row, so loading that stopped at the first gap would be noticed.
    setupRow(ds, {QStringLiteral("Setup_Xyed"), QStringLiteral("CK_TS"), QStringLiteral("IC_MM")});
    U_Public::Load_SetupRow(ds);

    // The stale 7 and true are replaced by 0 and false: a missing column resets its option and
    // does not keep the earlier value.
    EXPECT_EQ(U_Public::Setup_Xyed, 0);
    EXPECT_FALSE(U_Public::CK_TS);
    // the columns after the missing ones loaded as well
    EXPECT_EQ(U_Public::PurchasePrice_TS, tp::Currency::fromDouble(12.5));
    EXPECT_TRUE(U_Public::P_MinimumPrice_TS);
    EXPECT_TRUE(U_Public::SMS_TX);
    EXPECT_TRUE(U_Public::Setup_Mrkh);
    EXPECT_EQ(U_Public::Tm_lx, 2);
    // The row has no column of this name, so the 5 is not a copy of a field.
    EXPECT_EQ(U_Public::SPidws, 5);
    EXPECT_TRUE(U_Public::MemberID);
    // Loading the row also settles the report names: the purchase option is 1 and gives the _wch
    // pair, the sales option is 0 and gives the plain pair.
    EXPECT_EQ(U_Public::CgjhReportName, QStringLiteral("rkd_wch.tpr"));
    EXPECT_EQ(U_Public::CgthReportName, QStringLiteral("thd_wch.tpr"));
    EXPECT_EQ(U_Public::PfxsReportName, QStringLiteral("xsd.tpr"));
    EXPECT_EQ(U_Public::XsthReportName, QStringLiteral("xsthd.tpr"));

    // the card settings follow the server; the key without a column stays as it was
    const tp::IniFile ini = U_Public::Sys_SetupIni();
    // Section and key are spelled here in another letter case than two lines below, and both reads
    // must reach the same entry.
    EXPECT_TRUE(ini.ReadBool(QStringLiteral("ic"), QStringLiteral("iczt"), false));
    // A boolean is kept as the text "1", so it can be read either as a bool or as a string.
    EXPECT_EQ(ini.ReadString(QStringLiteral("IC"), QStringLiteral("ICzt")), QStringLiteral("1"));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("IC"), QStringLiteral("IClx"), 0), 1);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("IC"), QStringLiteral("ICdk"), 0), 3);
    // For the card key a missing column means no write at all, unlike the options in memory, which
    // fall back to their defaults.
    EXPECT_EQ(ini.ReadString(QStringLiteral("IC"), QStringLiteral("ICPWD")), QStringLiteral("LOCAL"));
}

TEST_F(Settings, ReportNamesFollowTheTwoPrintOptions)
{
    // jhd decides rk and th, the purchase reports; xsd decides xs and xsth, the sales reports. The
    // two do not influence each other.
    struct Case {
        int jhd, xsd;
        const char *rk, *th, *xs, *xsth;
    };
    // The order of the rows matters. Values other than 0 and 1 leave the names as they are, so the
    // last row, 2 and 5, expects exactly what the row {0, 1} before it produced. Moving it or
    // adding a row between them changes its expected names.
    const Case cases[] = {{0, 0, "rkd.tpr", "thd.tpr", "xsd.tpr", "xsthd.tpr"},
                          {1, 0, "rkd_wch.tpr", "thd_wch.tpr", "xsd.tpr", "xsthd.tpr"},
                          {0, 1, "rkd.tpr", "thd.tpr", "xsd_wch.tpr", "xsthd_wch.tpr"},
                          {2, 5, "rkd.tpr", "thd.tpr", "xsd_wch.tpr", "xsthd_wch.tpr"}}; // others keep the pair
    // Nothing is reset between the rows, because the last one depends on the names left by its
    // predecessor.
    for (const Case& c : cases) {
        U_Public::Setup_JhdPrint = c.jhd;
        U_Public::Setup_XsdPrint = c.xsd;
        U_Public::SetReportName();
        EXPECT_EQ(U_Public::CgjhReportName, QString::fromLatin1(c.rk)) << c.jhd << "," << c.xsd;
        EXPECT_EQ(U_Public::CgthReportName, QString::fromLatin1(c.th));
        EXPECT_EQ(U_Public::PfxsReportName, QString::fromLatin1(c.xs));
        EXPECT_EQ(U_Public::XsthReportName, QString::fromLatin1(c.xsth));
    }
}

TEST_F(Settings, CompanyLogoIsAPictureOnlyWhenItDecodes)
{
    // Loads a company record with the given picture. With nullImage the field is never set and
    // stays null, which is a different input from bytes that are not a picture.
    auto company = [](const QByteArray& image, bool nullImage) {
        tp::ClientDataSet ds;
        for (const char* f : {"C_Name", "C_Address", "C_PostalCode", "C_Tel", "C_Fax", "C_Net"})
            ds.addFieldDef(QString::fromLatin1(f), tp::FieldType::String, 100);
        ds.addFieldDef(QStringLiteral("C_Image"), tp::FieldType::Blob);
        ds.CreateDataSet();
        ds.Append();
        ds.FieldByName(QStringLiteral("C_Name")).setAsString(QStringLiteral("泰维手机店"));
        ds.FieldByName(QStringLiteral("C_Tel")).setAsString(QStringLiteral("0755-1234"));
        if (!nullImage) ds.FieldByName(QStringLiteral("C_Image")).setValue(image);
        ds.Post();
        U_Public::Load_CompanyRow(ds);
    };
    // The picture is made and encoded here, so the test needs no file. JPEG is lossy, which is why
    // the size is compared below and not the colour.
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(Qt::red);
    QByteArray jpeg;
    QBuffer buf(&jpeg);
    buf.open(QIODevice::WriteOnly);
    // Without a working JPEG writer the rest would prove nothing, so the test stops here.
    ASSERT_TRUE(red.save(&buf, "JPEG"));

    company(jpeg, false);
    EXPECT_EQ(U_Public::C_Name, QStringLiteral("泰维手机店"));
    EXPECT_EQ(U_Public::C_Tel, QStringLiteral("0755-1234"));
    // The address was never set in the row; a null text field loads as an empty string.
    EXPECT_TRUE(U_Public::C_Address.isEmpty());
    EXPECT_EQ(U_Public::C_Jpg.size(), QSize(8, 8));

    // Runs after the good picture on purpose: the 8 by 8 image is still loaded, so a null result
    // shows that a record without a picture clears the old one.
    company(QByteArray(), true);
    EXPECT_TRUE(U_Public::C_Jpg.isNull());
    company(QByteArray("not a picture"), false);
    EXPECT_TRUE(U_Public::C_Jpg.isNull());
}

// Walks through three states of the settings file in turn: no file, the section without the key,
// and the key set to false. Each block adds to the file left by the one before, so they cannot be
// reordered.
TEST_F(Settings, MissingFileOrKeyGivesTheDefaults)
{
    // no file at all: the reminder is shown after login
    {
        // Every block builds its own form, because the timers are armed at the first show of a
        // form and a reused one would keep its earlier state.
        TForm1 form;
        form.show();
        EXPECT_TRUE(form.Timer_Mrtx->isActive());
        EXPECT_EQ(form.Timer_Mrtx->interval(), 1000);
        EXPECT_TRUE(form.Timer_jrtx->isActive());
        EXPECT_EQ(form.Timer_jrtx->interval(), 5000);
        // All three are single shot, so a reminder or birthday run happens once per start and does
        // not repeat at the interval.
        EXPECT_TRUE(form.Timer_Mrtx->isSingleShot() && form.Timer_jrtx->isSingleShot() && form.Timer5->isSingleShot());
        EXPECT_TRUE(TForm1::vendorUrl().isEmpty());
        // With no file to read, the default passed by the caller comes back.
        EXPECT_EQ(U_Public::SysSetupIni().ReadInteger(QStringLiteral("user"), QStringLiteral("SoftVer"), 0), 0);
    }
    // the section without the key: the same
    U_Public::SysSetupIni().WriteString(QStringLiteral("F_Remind"), QStringLiteral("Other"), QStringLiteral("x"));
    {
        TForm1 form;
        form.show();
        EXPECT_TRUE(form.Timer_Mrtx->isActive());
    }
    // written "0" by the reminder window: no reminder
    U_Public::SysSetupIni().WriteBool(QStringLiteral("f_remind"), QStringLiteral("checkbox1"), false);
    {
        TForm1 form;
        form.show();
        EXPECT_FALSE(form.Timer_Mrtx->isActive());
        // The setting holds back Timer_Mrtx alone; the other timer is armed as before.
        EXPECT_TRUE(form.Timer_jrtx->isActive());
        // a second show in the same run does not arm them again
        form.Timer_jrtx->stop();
        form.hide();
        form.show();
        EXPECT_FALSE(form.Timer_jrtx->isActive());
    }
}

TEST_F(Settings, TheRemindersAndTheBirthdayRunGoThroughTheRegistry)
{
    // The openers below count calls and hold references to these two locals, hence the
    // clearRegistry at the end of the test.
    int reminders = 0, birthdays = 0;
    FormRegistry::Register(tp::forms::TF_Remind, QStringLiteral("提醒查询"), [&](const FormRegistry::Prepare&) { ++reminders; });
    FormRegistry::Register(tp::forms::Send_Hysr, QStringLiteral("生日短信"), [&](const FormRegistry::Prepare&) { ++birthdays; });
    TForm1 form;
    // The timer handlers are called directly, so the test does not wait for the intervals to pass.
    form.Timer_MrtxTimer();
    EXPECT_EQ(reminders, 1);
    // The switch is looked at when the timer fires: the same handler does nothing with false and
    // opens the window with true, on the same form.
    U_Public::hysr_SMS = false;
    form.Timer5Timer();
    EXPECT_EQ(birthdays, 0);
    U_Public::hysr_SMS = true;
    form.Timer5Timer();
    EXPECT_EQ(birthdays, 1);
    // The second reminder comes from the button, so the count goes from 1 to 2.
    form.AdvShapeButton6->click(); // F6 on the toolbar: the same window, no rights test
    EXPECT_EQ(reminders, 2);
    clearRegistry();
}

TEST_F(Settings, FestivalEntries)
{
    // Pairs a calendar day with the number FestivalEntry must return for it; 0 means that the day
    // is no festival.
    struct Case {
        QDate day;
        int entry;
    };
    // Lunar festivals have no fixed solar date, so the year is part of each case: lunar new year
    // is 2021-02-12 here and would be another day in 2022. Where two festivals meet, as on
    // 2020-10-01, a single number comes back, here 11. 2023-06-13 is an ordinary day.
    const Case cases[] = {{QDate(2023, 5, 1), 4},   {QDate(2020, 10, 1), 11}, // 10-01 and lunar 08-15
                          {QDate(2023, 6, 13), 0},  {QDate(2021, 2, 12), 6},  // lunar new year
                          {QDate(2022, 1, 1), 8},   {QDate(2023, 6, 22), 1},  // lunar 05-05
                          {QDate(2024, 3, 12), 10}, {QDate(2023, 10, 23), 12}, // lunar 09-09
                          {QDate(2024, 2, 14), 5}};
    for (const Case& c : cases) EXPECT_EQ(U_Public::FestivalEntry(c.day), c.entry) << c.day.toString(Qt::ISODate).toStdString();
}

TEST_F(Settings, DateAndTimeFormatsAndColours)
{
    // The formats are set before they are used. Month, day, hour, minute and second below are
    // single digits, so the results also show the zero padding.
    U_Public::SetDateFormat();
    EXPECT_EQ(U_Public::DateToStr(QDate(2024, 3, 5)), QStringLiteral("2024-03-05"));
    EXPECT_EQ(U_Public::TimeToStr(QTime(7, 8, 9)), QStringLiteral("07:08:09"));
    EXPECT_EQ(U_Public::FormatSettings().DateSeparator, u'-');
    U_Public::Set_Ys();
    // The position in the table counts as well as the colour, since other code picks a colour by
    // its index. Dark green at 2 and bright green at 6 are easily swapped.
    const QColor expect[9] = {QColor(255, 0, 0), QColor(128, 0, 0), QColor(0, 128, 0), QColor(255, 0, 255), QColor(128, 0, 128),
                              QColor(0, 0, 255), QColor(0, 255, 0), QColor(255, 255, 0), QColor(0, 255, 255)};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(U_Public::ys[size_t(i)], expect[i]) << i;
}

TEST_F(Settings, ASecondCopyIsRefused)
{
    // A fresh name per run keeps the test apart from a running copy of the program and from
    // another test run on the same machine.
    const QString name = QStringLiteral("Tavrix_Test_") + QUuid::createUuid().toString(QUuid::Id128);
    // This call takes the lock and keeps it for the rest of the test; the checks below depend on
    // its still being held.
    ASSERT_TRUE(U_Public::CheckSingleInstance(name));
    EXPECT_EQ(boxes.count(), 0);

    // another process is refused while this one holds the lock; another name is free
    auto probe = [](const QString& lock) {
        // The child is this same test program, started again with the lock name in an environment
        // variable. A separate process is needed because the lock has to work between processes.
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TP_SHELL_LOCK_PROBE"), lock);
        p.setProcessEnvironment(env);
        p.start(QCoreApplication::applicationFilePath(), {});
        // Waits at most 20 seconds, so a child that hangs fails the check and does not stop the
        // run.
        p.waitForFinished(20000);
        return p.exitCode();
    };
    // Exit code 3 reports a refused lock and 0 one that was obtained. The second probe shows that
    // the 3 comes from the name being held and not from a child that fails for every name.
    EXPECT_EQ(probe(name), 3);
    EXPECT_EQ(probe(name + QStringLiteral("_other")), 0);

    // and within the process the second attempt shows the message
    EXPECT_FALSE(U_Public::CheckSingleInstance(name));
    // Stops here when no box was recorded, since last() below needs at least one entry. The count
    // was 0 after the first attempt, so this box belongs to the second.
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().request.text, QStringLiteral("程序已经运行！"));
    EXPECT_EQ(boxes.last().request.caption, QStringLiteral("提示信息"));
    EXPECT_EQ(boxes.last().request.icon, QMessageBox::Information);
}

} // namespace
