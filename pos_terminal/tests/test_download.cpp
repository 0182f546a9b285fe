// The download of server tables into the local file and the network switch: a fresh file filled
// from a real server, the type and value rules, a failing table keeping its old copy, the
// question while sales wait for upload, and switching on-line after an off-line start.
#include "F_Update_Server.h"
#include "U_Update_Client.h"
#include "pos_test_support.h"
#include "client_shell/U_Public_Session.h"
#include "protocol/PasswordHash.h"
#include "server_access/MsgService.h"

#include <QApplication>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QTest>

using namespace pos;

namespace {

// Runs the download into the local file once per server engine and then reads that file back. The
// Download fixture seeds a test server, connects the terminal to it, opens the local file and puts
// Net_zt on-line; its download() drives Update_Client, and the tests look at the log lines, the
// progress and the local rows it leaves. The two dialogs are driven by keys and by confirm()
// against the same server. The DownloadRules tests need no server: they pass hand-built packets to
// the conversion helpers and to Update_Table. Net_zt, askServerPassword and the server connection
// are shared by the whole program, so a test that changes the first two has to see them put back.
TUpdate_Client allGroups() { return {true, true, true, true, true, true}; }

// A server with goods (one with a quote in its name), stock, serial units (one sold), a member
// with a password in the clear and one without, and employees; the terminal on-line as admin.
class Download : public ::testing::TestWithParam<std::string> {
protected:
    // The order matters: the server has to exist before the terminal is connected to it, and the
    // local file is opened only after the seeding, so each test begins with server rows that have
    // not been downloaded yet.
    void SetUp() override
    {
        ts = std::make_unique<testkit::TestServer>(GetParam());
        postest::connectTerminal(*ts, folder);
        ts->exec("insert into WareBasic (W_Name) values ('总仓')");
        // The doubled quote is SQL's way to write one quote, so the name on the server is "O'Neil
        // 壳"; it must survive the copy unchanged. P002 also carries P_StopUse 1, which the local
        // file is expected to hold as -1.
        ts->exec("insert into PartBasic (P_ID, P_Name, P_Unit, P_RetailPrice, P_Member_Price, Kc_SP, P_StopUse) values "
                 "('P001', '手机', '台', 1999, 1899, 0, 0), ('P002', 'O''Neil 壳', '个', 39.5, 35, 0, 1)");
        // S1 and S2 are single units with their own serial in ch, while P002 is one row of 20
        // pieces with a blank ch. The blank one counts towards Stock but is not expected among the
        // downloaded units.
        ts->exec("insert into StockChange (id, zt, ztsm, P_ID, dj, sl, T_SL, cb, ch, ys, W_Name, Date_Time, U_Name) values "
                 "('RK1', 1, '采购进货', 'P001', 1000, 1, 1, 1000, 'S1', '黑', '总仓', '2024-01-01 09:00:00', 'admin'), "
                 "('RK1', 1, '采购进货', 'P001', 1000, 1, 1, 1000, 'S2', '白', '总仓', '2024-01-01 09:00:00', 'admin'), "
                 "('RK1', 1, '采购进货', 'P002', 20, 20, 20, 20, '', '', '总仓', '2024-01-01 09:00:00', 'admin')");
        ts->exec("update StockChange set T_SL = 0 where ch = 'S2'"); // sold meanwhile
        ts->exec("insert into Member_Type (M_T_Name, Dzl, M_T_Jf, sx, xx) values ('普通', 1, 10, 0, 0)");
        ts->exec("insert into Member (M_ID, M_Name, M_Type, M_Pass, M_State) values ('M001', '王五', '普通', 'abc', 0), "
                 "('M002', '赵六', '普通', '', 0)");
        ts->exec("insert into PersonnelBasic (Personnel_id, Personnel_Name) values ('P1', '李四')");
        postest::openLocal();
        Net_zt = Online;
        U_Public::U_Name = "admin";
    }
    // Net_zt outlives the fixture, and SwitchingOnlineAfterAnOfflineStart ends with it off-line,
    // so it is reset here for whatever test runs next.
    void TearDown() override { Net_zt = Online; }

    // Each call gets a new log and a new bar, so lines holds the entries of this run alone, one
    // per list item. The bar's value is saved before the bar goes out of scope. Pass no lines when
    // only the result counts.
    bool download(const TUpdate_Client& g, QStringList* lines = nullptr)
    {
        QPlainTextEdit log;
        QProgressBar bar;
        const bool ok = Update_Client(g, &log, &bar, nullptr);
        if (lines) *lines = log.toPlainText().split(u'\n');
        lastProgress = bar.value();
        return ok;
    }
    QVariant local(const QString& sql) { return workingDb().scalar(sql); }
    int count(const QString& table) { return local("select count(*) from " + table).toInt(); }

    // Declared before ts, so on destruction the server goes first and the folder with the local
    // file after it.
    postest::ProgramFolder folder;
    std::unique_ptr<testkit::TestServer> ts;
    // Stays -1 until a download has run, so it cannot be mistaken for a bar left at 0.
    int lastProgress = -1;
};

} // namespace

TEST_P(Download, FillsAFreshFileFromTheServer)
{
    tp::MessageRecorder rec;
    const LocalDb& db = workingDb();
    // a sale made off-line stays, a unit copied earlier goes
    db.exec("insert into StockChange (id, zt, ztsm, P_ID, sl, ch) values ('LS2024030502-5001', 4, 'POS销售', 'P002', 1, '')");
    // Has another zt than the sale above, which is what separates the two: the download clears the
    // units but leaves rows with zt 4 alone.
    db.exec("insert into StockChange (id, zt, P_ID, sl, T_SL, ch) values ('RK0', 1, 'P001', 1, 1, 'OLD1')");
    db.exec("insert into PartBasic (P_ID, P_Name) values ('GONE', '旧商品')");
    QStringList log;
    ASSERT_TRUE(download(allGroups(), &log)) << log.join("\n").toStdString();
    EXPECT_EQ(lastProgress, 100);
    EXPECT_EQ(log.first(), QStringLiteral("连接本地数据库成功！"));
    EXPECT_EQ(log[1], QStringLiteral("升级本地数据库结构完成！"));
    // With every group on, sixteen tables report completion. The last four of them also come when
    // no group is chosen, as the next test shows.
    for (const char* t : {"PartBasic", "Part_Class", "Part_Money", "cxfa", "cxfamx", "Stock", "Member", "Member_dzl", "Member_JF", "Users",
                          "WareBasic", "Member_Type", "PersonnelBasic", "Sys_Setup", "U_Ware", "StockChange"})
        EXPECT_TRUE(log.contains(QStringLiteral("更新表完成，表：") + QString::fromLatin1(t))) << t;
    // The inner select sorts first because group_concat promises no order of its own. GONE missing
    // from the result shows that the table was replaced and not merged.
    EXPECT_EQ(local("select group_concat(P_ID) from (select P_ID from PartBasic order by P_ID)").toString(), "P001,P002");
    EXPECT_EQ(local("select P_Name from PartBasic where P_ID = 'P002'").toString(), QStringLiteral("O'Neil 壳"));
    // True is stored locally as -1, not as the server's 1, so a local query that compares such a
    // column with 1 would miss it.
    EXPECT_EQ(local("select P_StopUse from PartBasic where P_ID = 'P002'").toInt(), -1);
    EXPECT_EQ(local("select P_RetailPrice from PartBasic where P_ID = 'P002'").toDouble(), 39.5);
    // SetUp writes no Stock row itself; the 20 agrees with the T_SL of P002's StockChange row.
    EXPECT_EQ(local("select Part_SL from Stock where P_ID = 'P002'").toDouble(), 20);
    // the off-line sale's row and the units in stock, nothing else
    EXPECT_EQ(local("select group_concat(ch) from (select ch from StockChange where zt <> 4 order by ch)").toString(), "S1");
    EXPECT_EQ(local("select count(*) from StockChange where zt = 4").toInt(), 1);
    EXPECT_EQ(local("select Unit_SL from StockChange where ch = 'S1'").toDouble(), 1);
    EXPECT_EQ(local("select ys from StockChange where ch = 'S1'").toString(), QStringLiteral("黑"));
    // passwords only as salted hashes; none stays none
    const QString m1 = local("select M_Pass from Member where M_ID = 'M001'").toString();
    // The server holds "abc" in the clear, so the hash is made on the way into the local file. It
    // is salted, so the test has to verify the password against it and cannot compare it with a
    // fixed text.
    EXPECT_TRUE(tp::PasswordHash::isHash(m1));
    EXPECT_TRUE(tp::PasswordHash::verify("abc", m1));
    EXPECT_EQ(local("select M_Pass from Member where M_ID = 'M002'").toString(), "");
    EXPECT_TRUE(tp::PasswordHash::isHash(local("select U_Pass from Users where U_Name = 'admin'").toString()));
    // The file remembers which account its copies came from; the switch to on-line later refuses
    // an account the server does not have.
    EXPECT_EQ(localSource(db), ts->account());
    // No upload question appears although a zt 4 row is there: this test made no PJ_CK row with
    // POSXS_ZT 0 for it, unlike the test of waiting sales.
    EXPECT_EQ(rec.count(), 0) << rec.texts().join("|").toStdString();
    // a second run replaces the copies again, the same
    ASSERT_TRUE(download(allGroups()));
    EXPECT_EQ(count("PartBasic"), 2);
    // The off-line sale and unit S1. If the second run added its units without clearing the first
    // copies, this would be 3.
    EXPECT_EQ(local("select count(*) from StockChange").toInt(), 2);
}

// The empty braces leave all six group flags false.
TEST_P(Download, WithNoGroupTheCommonTablesAndUnitsStillCome)
{
    workingDb().exec("insert into PartBasic (P_ID, P_Name) values ('KEEP', '本地')");
    QStringList log;
    ASSERT_TRUE(download({}, &log)) << log.join("\n").toStdString();
    QStringList done;
    // The prefix is 8 characters long, so mid(8) leaves the bare table name: "更新表完成，表：U_Ware"
    // becomes "U_Ware". The comparison below checks the order of the tables as well as their
    // names.
    for (const QString& l : log)
        if (l.startsWith(QStringLiteral("更新表完成，表："))) done << l.mid(8);
    EXPECT_EQ(done, (QStringList{"PersonnelBasic", "Sys_Setup", "U_Ware", "StockChange"}));
    EXPECT_EQ(count("PartBasic"), 1);
    EXPECT_EQ(local("select Personnel_Name from PersonnelBasic").toString(), QStringLiteral("李四"));
}

TEST_P(Download, AFailingTableKeepsItsOldCopyAndTheRunSaysSo)
{
    const LocalDb& db = workingDb();
    db.exec("insert into Member (M_ID, M_Name) values ('OLD', '旧会员')");
    db.exec("insert into PartBasic (P_ID, P_Name) values ('OLD', '旧商品')");
    // The trigger makes every insert into the local Member table fail with the text SQLite gives
    // for a full disk, so the failure strikes while the new rows are being written, after the
    // server has already answered.
    db.exec("create trigger no_room before insert on Member begin select raise(abort, 'database or disk is full'); end");
    QStringList log;
    EXPECT_FALSE(download(allGroups(), &log));
    EXPECT_TRUE(log.contains(QStringLiteral("插入数据出错：表Member;database or disk is full"))) << log.join("\n").toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("更新表完成，表：Member")));
    EXPECT_TRUE(log.contains(QStringLiteral("更新表结构出错，表：Member")));
    // OLD is the only member left: neither the removal of old rows nor a part of the new ones may
    // outlast the failed insert.
    EXPECT_EQ(local("select group_concat(M_ID) from Member").toString(), "OLD");
    // the other tables went on
    EXPECT_EQ(local("select count(*) from PartBasic where P_ID = 'OLD'").toInt(), 0);
    EXPECT_TRUE(log.contains(QStringLiteral("更新表完成，表：StockChange")));
    tp::MessageRecorder rec;
    TF_Update_Server dialog;
    dialog.show();
    // F5 starts the run with the boxes as the dialog opens them. They include the members, since
    // the trigger still makes this run fail.
    QTest::keyClick(&dialog, Qt::Key_F5);
    EXPECT_EQ(rec.last().request.text, QStringLiteral("更新数据时出现错误，请查看日志！"));
    // The trigger is part of the local file and would fail every later run too. With it gone the
    // same dialog can simply be started again, and OLD is finally replaced.
    db.exec("drop trigger no_room");
    QTest::keyClick(&dialog, Qt::Key_F5);
    EXPECT_EQ(rec.last().request.text, QStringLiteral("更新完成！"));
    EXPECT_EQ(rec.last().request.caption, QStringLiteral("系统信息"));
    EXPECT_EQ(local("select count(*) from Member where M_ID = 'OLD'").toInt(), 0);
}

TEST_P(Download, SalesWaitingForUploadGoFirst)
{
    const LocalDb& db = workingDb();
    db.exec("insert into PartBasic (P_ID, P_Name, P_Unit, Kc_SP) values ('P002', '壳', '个', 0)");
    // 19 is the terminal's own figure, the server's 20 less the one piece sold below.
    db.exec("insert into Stock (P_ID, W_Name, Part_SL) values ('P002', '总仓', 19)");
    db.exec("insert into StockChange (id, zt, ztsm, P_ID, dj, sl, dzl, bz, W_Name, Date_Time, U_Name) values "
            "('LS2024030502-5001', 4, 'POS销售', 'P002', 39, 1, 1, '销售;', '总仓', '2024-03-05 10:00:00', 'admin')");
    // POSXS_ZT 0 marks the sale as waiting for upload; it shares its id with the StockChange row
    // above. After a successful upload the flag reads 1.
    db.exec("insert into PJ_CK (id, Dj_zt, Date_Time, W_Name, YS_je, SS_je, Settlement, FK_Xj, U_Name, POSXS_ZT, Client_Key) values "
            "('LS2024030502-5001', 1, '2024-03-05 10:00:00', '总仓', 39, 39, '现金', 39, 'admin', 0, 'key-1')");
    tp::MessageRecorder rec;
    rec.answerNo();
    QStringList log;
    EXPECT_FALSE(download(allGroups(), &log));
    EXPECT_EQ(rec.last().request.text, QStringLiteral("本地数据库中有数据需要上传，现在需要上传吗?"));
    // The cancelled run logs this one line and nothing else, so it stopped before touching any
    // table.
    EXPECT_EQ(log, QStringList{QStringLiteral("下载已取消：本地数据库中有数据需要上传！")});
    EXPECT_EQ(local("select Part_SL from Stock").toDouble(), 19);
    // the server refuses the sale (no stock for it there): stock, members and units stay
    ts->exec("update StockChange set T_SL = 0, sl = 0 where P_ID = 'P002'");
    // The new name makes it visible that PartBasic is still refreshed in the run that holds back
    // Stock and StockChange.
    ts->exec("update PartBasic set P_Name = '新名' where P_ID = 'P002'");
    rec.answerYes();
    EXPECT_FALSE(download(allGroups(), &log));
    EXPECT_TRUE(log.contains(QStringLiteral("本地还有销售数据没有上传，未更新表：Stock"))) << log.join("\n").toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("本地还有销售数据没有上传，未更新表：StockChange")));
    // Replacing Stock now would bring in figures that know nothing of the waiting sale, and
    // replacing StockChange would endanger the sale's own row, so both keep their local state.
    EXPECT_EQ(local("select Part_SL from Stock").toDouble(), 19);
    EXPECT_EQ(local("select count(*) from StockChange where zt = 4").toInt(), 1);
    EXPECT_EQ(local("select P_Name from PartBasic where P_ID = 'P002'").toString(), QStringLiteral("新名"));
    // once the sale is on the server the copies are replaced
    ts->exec("update StockChange set T_SL = 20, sl = 20 where P_ID = 'P002'");
    rec.answerYes();
    EXPECT_TRUE(download(allGroups(), &log)) << log.join("\n").toStdString();
    // The upload comes before any table is fetched. The stock that follows therefore already
    // includes the sale: 20 on the server less 1 gives 19.
    EXPECT_EQ(log.first(), QStringLiteral("上传数据成功！单据号：LS2024030502-5001"));
    EXPECT_EQ(local("select POSXS_ZT from PJ_CK").toInt(), 1);
    EXPECT_EQ(local("select Part_SL from Stock where P_ID = 'P002'").toDouble(), 19);
    EXPECT_TRUE(rec.errors().isEmpty()) << rec.errors().join("|").toStdString();
}

TEST_P(Download, AnOfflineRunConnectsItselfAndClosesAgain)
{
    folder.sysSetup().WriteString("Server", "S_Name", "127.0.0.1");
    folder.sysSetup().WriteString("Server", "S_Port", QString::number(ts->port()));
    // SetUp left the terminal connected. Closing the connection here forces the run to open its
    // own, which it must also close when it is done.
    U_Public::Con1().close();
    Net_zt = Offline;
    // the server hands its tables to a logged-in cashier only: the run asks for his password
    const auto prompt = askServerPassword;
    int asked = 0;
    askServerPassword = [&asked](const QString& name, QString& password) {
        EXPECT_EQ(name, "admin");
        ++asked;
        password.clear();
        return true;
    };
    // Puts the old prompt back even when the ASSERT below leaves the test early. Without that, the
    // global would keep a lambda that refers to the dead local variable asked.
    struct Restore { decltype(askServerPassword)& f; decltype(askServerPassword) keep; ~Restore() { f = keep; } } restore{askServerPassword, prompt};
    QStringList log;
    ASSERT_TRUE(download(allGroups(), &log)) << log.join("\n").toStdString();
    // One prompt serves the whole run, however many tables it fetches.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(log.first(), QStringLiteral("连接服务器成功！"));
    EXPECT_FALSE(U_Public::Con1().connected());
    EXPECT_EQ(count("PartBasic"), 2);
    // out of reach: nothing happens
    folder.sysSetup().WriteString("Server", "S_Port", "1");
    // Port 1 stands for a server that cannot be reached. The run gives up with a single log line,
    // and the copies from the run before stay in place.
    EXPECT_FALSE(download(allGroups(), &log));
    EXPECT_EQ(log, QStringList{QStringLiteral("更新数据失败：连接服务器失败！")});
    EXPECT_EQ(count("PartBasic"), 2);
}

TEST_P(Download, SwitchingOnlineAfterAnOfflineStart)
{
    tp::MessageRecorder rec;
    folder.sysSetup().WriteString("Server", "S_Name", "127.0.0.1");
    folder.sysSetup().WriteString("Server", "S_Port", "1");
    U_Public::Con1().close();
    // Cleared so that the account found in it at the end can only have been set by the successful
    // switch.
    U_Public::Client_Database.clear();
    Net_zt = Offline;
    {
        TF_Net_ZT d;
        EXPECT_TRUE(d.RadioButton_dw->isChecked());
        // F1 chooses on-line and F4 confirms, the same as setting RadioButton_lw and calling
        // confirm(). A failed attempt leaves both Net_zt and the dialog's result as they were.
        QTest::keyClick(&d, Qt::Key_F1);
        QTest::keyClick(&d, Qt::Key_F4);
        EXPECT_EQ(rec.last().request.text, QStringLiteral("连接服务器失败！"));
        EXPECT_EQ(Net_zt, Offline);
        EXPECT_NE(d.result(), QDialog::Accepted);
    }
    folder.sysSetup().WriteString("Server", "S_Port", QString::number(ts->port()));
    // The server can be reached this time, but the account noted in the local file does not exist
    // there. The switch must then be refused and the connection closed again.
    setLocalSource(workingDb(), "another");
    {
        TF_Net_ZT d;
        d.RadioButton_lw->setChecked(true);
        d.confirm();
        EXPECT_EQ(rec.last().request.text, QStringLiteral("账套[another]不存在！"));
        EXPECT_EQ(Net_zt, Offline);
        EXPECT_FALSE(U_Public::Con1().connected());
    }
    setLocalSource(workingDb(), ts->account());
    // Put back by hand further down. Only EXPECTs stand in between, so the test gets there even
    // after a failed check; an early return would leave the global prompt referring to the local
    // variable typed.
    const auto prompt = askServerPassword;
    QString typed = "wrong";
    askServerPassword = [&typed](const QString& name, QString& password) {
        EXPECT_EQ(name, "admin");
        password = typed;
        return true;
    };
    {
        // the server checks the cashier's password before it logs the cashier in
        TF_Net_ZT d;
        d.RadioButton_lw->setChecked(true);
        d.confirm();
        EXPECT_TRUE(rec.last().request.text.startsWith(QStringLiteral("服务器返回提示！"))) << rec.last().request.text.toStdString();
        EXPECT_EQ(Net_zt, Offline);
    }
    typed.clear();
    // Emptied so that the single admin row counted afterwards can only come from the login made by
    // this confirm().
    ts->execDirect("delete from Czy_Login");
    {
        TF_Net_ZT d;
        d.RadioButton_lw->setChecked(true);
        d.confirm();
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_EQ(Net_zt, Online);
        EXPECT_EQ(U_Public::Client_Database, ts->account());
    }
    askServerPassword = prompt;
    // the cashier is logged in on the server
    EXPECT_EQ(numberOf(ts->query(QStringLiteral("select count(*) from Czy_Login where U_Name = 'admin' and Client_Ver = 51")).cell(0, 0)), 1);
    {
        TF_Net_ZT d;
        EXPECT_TRUE(d.RadioButton_lw->isChecked());
        // F2 chooses off-line. F3 merely tries the local connection and reports on it, so Net_zt
        // changes only when F4 confirms.
        QTest::keyClick(&d, Qt::Key_F2);
        QTest::keyClick(&d, Qt::Key_F3);
        EXPECT_EQ(rec.last().request.text, QStringLiteral("连接本地数据库成功！"));
        EXPECT_EQ(Net_zt, Online);
        QTest::keyClick(&d, Qt::Key_F4);
        EXPECT_EQ(Net_zt, Offline);
    }
}

TEST(DownloadRules, ColumnTypesOfServerFields)
{
    using FT = tp::FieldType;
    // The cases include the limit on string length: 255 is kept and 300 is cut to 255. Integer and
    // LargeInt share one local type, as do Date and DateTime, and the size is ignored for
    // everything but strings.
    const struct { tp::FieldDef f; const char* type; } cases[] = {
        {{"a", FT::String, 300}, "varchar(255)"}, {{"a", FT::String, 255}, "varchar(255)"}, {{"a", FT::String, 20}, "varchar(20)"},
        {{"a", FT::Integer, 0}, "int"},           {{"a", FT::LargeInt, 0}, "int"},         {{"a", FT::Float, 0}, "float"},
        {{"a", FT::Boolean, 0}, "bit"},           {{"a", FT::Currency, 0}, "money"},      {{"a", FT::Date, 0}, "datetime"},
        {{"a", FT::DateTime, 0}, "datetime"},     {{"a", FT::Blob, 0}, "image"},          {{"a", FT::Memo, 0}, "text"},
    };
    for (const auto& c : cases) EXPECT_EQ(Get_FieldStr(c.f), QString::fromLatin1(c.type)) << c.type;
}

TEST(DownloadRules, ValuesAsTheyAreStored)
{
    using FT = tp::FieldType;
    tp::DataPacket p;
    p.fields = {{"t", FT::String, 20}, {"n", FT::Integer, 0}, {"m", FT::Currency, 0}, {"b", FT::Boolean, 0}, {"d", FT::DateTime, 0}, {"U_Pass", FT::String, 200}};
    // The first row holds nulls, a true and a clear password; the second holds real values, a
    // false and a password that is already hashed.
    p.appendRow({QVariant(), QVariant(), QVariant(), true, QStringLiteral("2024-03-05 10:00:00"), QStringLiteral("secret")});
    p.appendRow({QStringLiteral("it's"), qint64(7), QVariant::fromValue(tp::Currency::fromDouble(1.5)), false, QVariant(), tp::PasswordHash::make("x", 1000)});
    const QVariantList a = Get_FieldsValue(p, 0, "Users");
    EXPECT_EQ(a[0].toString(), "");
    // Qt treats a null string and an empty one as equal, so the check above would pass for either.
    // This one makes sure the value is truly an empty text.
    EXPECT_FALSE(a[0].toString().isNull());
    EXPECT_EQ(a[1].toLongLong(), 0);
    EXPECT_EQ(a[2].toDouble(), 0);
    EXPECT_EQ(a[3].toLongLong(), -1);
    EXPECT_EQ(a[4].toString(), "2024-03-05 10:00:00");
    // The table name "Users" is what makes the U_Pass column a password here; the same cell read
    // for "PartBasic" comes back as plain text.
    EXPECT_TRUE(tp::PasswordHash::verify("secret", a[5].toString()));
    const QVariantList b = Get_FieldsValue(p, 1, "Users");
    EXPECT_EQ(b[0].toString(), "it's");
    EXPECT_EQ(b[1].toLongLong(), 7);
    EXPECT_EQ(b[2].toDouble(), 1.5);
    EXPECT_EQ(b[3].toLongLong(), 0);
    // Hashing it a second time would leave a value that the real password no longer matches.
    EXPECT_EQ(b[5].toString(), p.cell(1, 5).toString()); // a hash is kept
    // elsewhere a column of that name is no password
    EXPECT_EQ(Get_FieldsValue(p, 0, "PartBasic")[5].toString(), "secret");
    EXPECT_EQ(Get_TableFields(p), "t varchar(20), n int, m money, b bit, d datetime, U_Pass varchar(200)");
    EXPECT_EQ(Get_FieldsName(p), "t,n,m,b,d,U_Pass");
}

TEST(DownloadRules, TheLocalTableWidensAndRefusesStrangeNames)
{
    postest::ProgramFolder folder;
    postest::openLocal();
    const LocalDb& db = workingDb();
    db.exec("insert into WareBasic (W_Name) values ('旧仓')");
    using FT = tp::FieldType;
    tp::DataPacket p;
    p.fields = {{"W_Name", FT::String, 50}, {"W_Memo", FT::String, 300}, {"W_Flag", FT::Boolean, 0}};
    p.appendRow({QStringLiteral("总仓"), QStringLiteral("一楼"), true});
    // Passing no log is allowed. The packet brings fields besides W_Name, and the existing table
    // must end up with columns for them.
    ASSERT_TRUE(Update_Table(db, nullptr, "WareBasic", p));
    EXPECT_EQ(db.scalar("select type from pragma_table_info('WareBasic') where name = 'W_Memo'").toString(), "varchar(255)");
    // One exact value proves three things: the old row is gone, the text arrived, and true became
    // -1. A null in any column would drop that row from the result.
    EXPECT_EQ(db.scalar("select group_concat(W_Name || ':' || W_Memo || ':' || W_Flag) from WareBasic").toString(), QStringLiteral("总仓:一楼:-1"));
    // a new table is made from the fields
    ASSERT_TRUE(Update_Table(db, nullptr, "New_Copy", p));
    EXPECT_EQ(db.scalar("select count(*) from New_Copy").toInt(), 1);
    // a field name that would change the statement is refused before anything is touched
    p.fields[1].name = QStringLiteral("W_Memo) values (1); drop table PartBasic; --");
    QPlainTextEdit log;
    // The manipulated name stands in the middle of otherwise valid fields, so the names have to be
    // checked before the first statement runs. PartBasic and the one WareBasic row are still there
    // afterwards.
    EXPECT_FALSE(Update_Table(db, &log, "WareBasic", p));
    EXPECT_TRUE(log.toPlainText().startsWith(QStringLiteral("更新表结构失败，表WareBasic"))) << log.toPlainText().toStdString();
    EXPECT_TRUE(db.hasTable("PartBasic"));
    EXPECT_EQ(db.scalar("select count(*) from WareBasic").toInt(), 1);
}

// Only the Download tests are repeated for each engine; the DownloadRules tests run once.
INSTANTIATE_TEST_SUITE_P(Engines, Download, ::testing::ValuesIn(testkit::testEngines()));
