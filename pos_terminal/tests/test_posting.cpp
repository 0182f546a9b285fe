// Posting a till sale: off-line in one transaction with every row written, the number of the day,
// the points earned; on-line through the server with its posting key; held sales both ways.
#include "F_qd.h"
#include "F_LineDialogs.h"
#include "U_Pos_Post.h"
#include "pos_test_support.h"
#include "Module.h"
#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/devices/SmsGateway.h"
#include "client_shell/U_Public_Setup.h"

#include <QComboBox>
#include <QLabel>

using namespace pos;
using tp::Currency;
using postest::whenModal;

namespace {

// The amount due fills the payable, the received and the cash field, while zl starts as the money
// handed over. adjustCash later turns zl into the change: 88 due with 100 handed goes in as zl 100
// and comes out as 12.
TJZ cash(Currency due, Currency handed)
{
    TJZ r;
    r.ysje = r.ssje = due;
    r.xj = due;
    r.zl = handed;
    return r;
}

} // namespace

// The member is loaded before the goods are scanned, so the lines are priced for that member. The
// save is then judged by the rows it leaves in the local file, and last by the state of the
// emptied form, which must be ready for another sale.
TEST(Posting, OfflineSaleWritesEveryRowInOneTransaction)
{
    postest::OfflineTerminal t;
    tp::MessageRecorder rec;
    t.form->Edit_hy->setText("M1");
    QTest::keyClick(t.form->Edit_hy, Qt::Key_Return);
    t.scan("A1");       // 90 for the member
    t.scan("35800001"); // 1899 member price, rate 0.9 -> 1709.1
    t.form->ComboBox_jbr->addItem(QStringLiteral("李四"));
    t.form->ComboBox_jbr->setCurrentText(QStringLiteral("李四"));
    TJZ r = cash(Currency::fromDouble(1790.1), Currency::fromInt(1800));
    // The operator number goes into the sale number, so it has to be set before the save. Here
    // "02" stands between the date and "-5001".
    U_Public::Uses_ID = "02";
    ASSERT_TRUE(SaveXS_Client(*t.form, r)) << rec.texts().join("|").toStdString();
    const LocalDb& db = workingDb();
    const QString id = db.scalar("select id from PJ_CK").toString();
    EXPECT_EQ(id, "LS" + QDate::currentDate().toString("yyyyMMdd") + "02-5001");
    // Stock is lowered per goods, and for the serial-numbered piece the row with zt=1 that holds
    // its ch also drops to 0, so the same piece cannot stay available. The sale adds its own rows
    // with zt=4, one per line.
    EXPECT_EQ(db.scalar("select Part_SL from Stock where P_ID='A1'").toDouble(), 4);
    EXPECT_EQ(db.scalar("select Part_SL from Stock where P_ID='S1'").toDouble(), 1);
    EXPECT_EQ(db.scalar("select T_SL from StockChange where ch='35800001' and zt=1").toDouble(), 0);
    EXPECT_EQ(db.scalar("select count(*) from StockChange where id=? and zt=4 and ztsm='POS销售'", {id}).toInt(), 2);
    EXPECT_EQ(db.scalar("select bz from StockChange where id=? and P_ID='A1'", {id}).toString(), QStringLiteral("销售;"));
    // The cost on the header is the sum over both lines, 40 for A1 and 1200 for the
    // serial-numbered piece.
    EXPECT_EQ(db.scalar("select XS_CB from PJ_CK").toDouble(), 40 + 1200);
    EXPECT_EQ(db.scalar("select sm from PJ_CK").toString(), QStringLiteral("POS销售:[现金:1790.1;]"));
    EXPECT_EQ(db.scalar("select POSXS_ZT from PJ_CK").toInt(), 0);
    // Even an off-line sale is stored with a key. The form's own copy must be empty after the
    // save, as checked further down, or the next sale would go out under the key of this one.
    EXPECT_FALSE(db.scalar("select Client_Key from PJ_CK").toString().isEmpty());
    EXPECT_EQ(db.scalar("select Personnel_Name from PJ_CK").toString(), QStringLiteral("李四"));
    // points: mode 0, 10 yuan a point: 179; spend 900 + 1790.1 takes the member to the 1000-5000 band
    EXPECT_EQ(db.scalar("select jf from PJ_CK").toInt(), 179);
    // The member held 1000 points and the sale adds 179. The spend becomes 900 + 1790.1 = 2690.1,
    // and the type is chosen from that new total, not from the one before the sale.
    EXPECT_EQ(db.scalar("select M_Integral from Member").toInt(), 1179);
    EXPECT_EQ(db.scalar("select M_Type from Member").toString(), QStringLiteral("白金"));
    EXPECT_TRUE(t.form->CDS_Ls.IsEmpty());
    // The change shown is 1800 handed less 1790.1 due, which is 9.90. The label keeps its text
    // after the sale's lines are cleared.
    EXPECT_EQ(t.form->Label_sdzl->text(), QStringLiteral("9.90元"));
    EXPECT_TRUE(t.form->saleKey.isEmpty());
    // the next sale of the day
    t.scan("A1");
    ASSERT_TRUE(SaveXS_Client(*t.form, cash(Currency::fromInt(100), Currency::fromInt(100))));
    // Taking max(id) on text works here because both numbers have the same length and differ only
    // in the last digit.
    EXPECT_EQ(db.scalar("select max(id) from PJ_CK").toString(), "LS" + QDate::currentDate().toString("yyyyMMdd") + "02-5002");
}

// A good line and a short one are sold together. N1 alone could be posted, so finding no row at
// all afterwards shows that the lines share one transaction.
TEST(Posting, AShortageRollsEverythingBack)
{
    postest::OfflineTerminal t;
    tp::MessageRecorder rec;
    t.scan("N1");
    t.scan("A1");
    // Stock is emptied after the scan, so the shortage is met by the check made while saving. A
    // check at scanning time alone would let this sale through.
    workingDb().exec("update Stock set Part_SL=0 where P_ID='A1'"); // another sale took it meanwhile
    EXPECT_FALSE(SaveXS_Client(*t.form, cash(Currency::fromInt(120), Currency::fromInt(120))));
    EXPECT_EQ(rec.last().request.text, QStringLiteral("[手机壳]库存数量小于销售数量。"));
    EXPECT_EQ(rec.last().request.caption, QStringLiteral("保存失败"));
    // Neither the header nor a stock movement may remain, not even the movement of N1, which has
    // enough stock.
    EXPECT_EQ(workingDb().scalar("select count(*) from PJ_CK").toInt(), 0);
    EXPECT_EQ(workingDb().scalar("select count(*) from StockChange where zt=4").toInt(), 0);
    // A refused sale keeps its lines in the window, which lets the same form be saved again below
    // without a new scan.
    EXPECT_EQ(t.form->CDS_Ls.RecordCount(), 2);
    // a goods without a stock row counts as none
    workingDb().exec("delete from Stock where P_ID='A1'");
    EXPECT_FALSE(SaveXS_Client(*t.form, cash(Currency::fromInt(120), Currency::fromInt(120))));
    // With Fkc on, the same sale is accepted and stock may go below zero. A1 has no stock row at
    // this point, so the save has to create one, and 0 - 1 leaves -1.
    U_Public::Fkc = true;
    ASSERT_TRUE(SaveXS_Client(*t.form, cash(Currency::fromInt(120), Currency::fromInt(120))));
    EXPECT_EQ(workingDb().scalar("select Part_SL from Stock where P_ID='A1'").toDouble(), -1);
    // Fkc is a global that outlives the form, so it is put back for the tests that run after this
    // one.
    U_Public::Fkc = false;
}

// The upper limit of a band belongs to the band: 910 + 90 = 1000 leaves the member at 金卡. Only a
// spend above 1000 moves the type up, as in the first test.
TEST(Posting, MemberBandEdgeKeepsTheType)
{
    postest::OfflineTerminal t;
    tp::MessageRecorder rec;
    workingDb().exec("update Member set M_Consume=910");
    t.form->OpenMember("M1");
    t.scan("A1"); // 90: spend 1000 exactly
    ASSERT_TRUE(SaveXS_Client(*t.form, cash(Currency::fromInt(90), Currency::fromInt(90))));
    EXPECT_EQ(workingDb().scalar("select M_Consume from Member").toDouble(), 1000);
    EXPECT_EQ(workingDb().scalar("select M_Type from Member").toString(), QStringLiteral("金卡"));
}

// GetXSid builds the number from the date, the operator and one more than the highest number
// already stored for that pair. With nothing stored it starts at 5001.
TEST(Posting, TheNumberOfTheDay)
{
    postest::OfflineTerminal t;
    U_Public::Uses_ID = "01";
    const QDate d(2021, 3, 5);
    EXPECT_EQ(GetXSid(d), "LS2021030501-5001");
    auto add = [](const char* id) { workingDb().exec("insert into PJ_CK (id, dj_zt, Date_Time) values (?, 1, '2021-03-05 10:00:00')", {id}); };
    add("LS2021030501-5001");
    EXPECT_EQ(GetXSid(d), "LS2021030501-5002");
    add("LS2021030502-5007"); // another operator
    add("LS2021030401-5009"); // another day
    // The counter belongs to one day and one operator. If the other rows were counted, the answer
    // would follow 5007 or 5009 instead of staying at 5002.
    EXPECT_EQ(GetXSid(d), "LS2021030501-5002");
    add("LS2021030501-9999");
    EXPECT_EQ(GetXSid(d), "LS2021030501-10000"); // goes on past 9999
    add("LS2021030501-10000");
    // The highest number must be found by value, not by text. As text "9999" sorts after "10000",
    // so a text maximum would hand out 10000 a second time.
    EXPECT_EQ(GetXSid(d), "LS2021030501-10001");
}

// Each case pays 99.90. At 10 yuan a point that is 9.99, cut down to 9, and doubling works on the
// cut figure: 18, where doubling first would give 19. The date is passed in, so the results do not
// depend on the day of the run.
TEST(Posting, PointsEarnedByModeBonusDayAndBirthday)
{
    postest::OfflineTerminal t;
    const QDate today(2024, 6, 14); // a Friday; lunar 05-09
    // doubleKind picks the bonus rule: 1 reads the range rq1 to rq2, both ends included, and 2
    // reads the weekday mask rq3, whose first place is Sunday. Friday is therefore the sixth
    // place, "0000010". birState 1 compares the birthday with the lunar date instead of the solar
    // one.
    struct Case {
        const char* what;
        int mode, doubleKind;
        const char* rq1; const char* rq2; const char* rq3;
        bool birthdaySwitch; const char* birthday; int birState;
        int expected;
    } cases[] = {
        {"per amount", 0, 0, "", "", "", false, "", 0, 9},
        {"per amount, bonus range", 0, 1, "2024-06-14", "2024-06-14", "", false, "", 0, 18},
        {"per amount, range unreadable", 0, 1, "x", "2024-06-14", "", false, "", 0, 9},
        {"per amount, Friday", 0, 2, "", "", "0000010", false, "", 0, 18},
        {"per amount, Thursday only", 0, 2, "", "", "0000100", false, "", 0, 9},
        {"solar birthday", 0, 0, "", "", "", true, "06-14", 0, 18},
        {"lunar birthday", 0, 0, "", "", "", true, "05-09", 1, 18},
        {"lunar birthday on its solar day", 0, 0, "", "", "", true, "06-14", 1, 9},
        {"birthday switch off", 0, 0, "", "", "", false, "06-14", 0, 9},
        {"per member type", 1, 0, "", "", "", false, "", 0, 19},
        {"unknown mode", 7, 0, "", "", "", false, "", 0, 0},
    };
    for (const Case& c : cases) {
        // The rule table is emptied for each case, so exactly one rule row is in force when the
        // points are worked out.
        workingDb().exec("delete from Member_JF");
        workingDb().exec("insert into Member_JF (jf_zt, jf_je, jf_jf, jf_Double_zt, rq1, rq2, rq3, jf_Double_sr, jf_Double_sl, jfxf) "
                         "values (?, 10, 1, ?, ?, ?, ?, ?, 2, 100)",
                         {c.mode, c.doubleKind, c.rq1, c.rq2, c.rq3, c.birthdaySwitch});
        PointsBasis b;
        b.paidLessPoints = Currency::fromDouble(99.90);
        MemberForPoints m;
        // This rate is used by mode 1 only: 99.90 / 5 = 19.98, cut to 19. The other cases carry it
        // too, which shows that mode 0 takes its 10 yuan from the rule row and ignores it.
        m.yuanPerPoint = Currency::fromInt(5);
        m.birthday = c.birthday;
        m.birState = c.birState;
        EXPECT_EQ(GetBcjf(b, m, {}, today), c.expected) << c.what;
    }
    // fixed points are added before doubling; the category mode skips fixed-points goods
    workingDb().exec("update Member_JF set jf_zt=2, jf_Double_zt=0");
    workingDb().exec("insert into Part_Class (Child_Num, jf) values ('00000002', 20)");
    PointsBasis b;
    b.fixedPoints = 3;
    // The first line gives 100 / 20 = 5 points and the second, marked as fixed-points goods, gives
    // none, so 3 + 5 = 8. Counting the second line by its category as well would give 13. No bonus
    // is active in the rule row by now.
    EXPECT_EQ(GetBcjf(b, {}, {{"00000002", Currency::fromInt(100), false, false}, {"00000002", Currency::fromInt(100), false, true}}, today), 8);
}

// The tender text names only the tenders that hold an amount, each as name, colon, amount and
// semicolon, and writes whole amounts without decimals.
TEST(Posting, TenderTextAndCash)
{
    TJZ r;
    r.xj = Currency::fromInt(50);
    r.djq = Currency::fromInt(20);
    EXPECT_EQ(tenderText(r), QStringLiteral("POS销售:[现金:50;代金券:20;]"));
    TJZ c = cash(Currency::fromInt(88), Currency::fromInt(100));
    // Cash stays at the amount due and only the surplus becomes change: 100 - 88 = 12.
    adjustCash(c);
    EXPECT_EQ(c.xj, Currency::fromInt(88));
    EXPECT_EQ(c.zl, Currency::fromInt(12));
    TJZ ret = cash(Currency::fromInt(-30), Currency::fromInt(-30));
    adjustCash(ret);
    EXPECT_EQ(ret.xj, Currency::fromInt(-30)); // a return keeps its negative cash
}

// The End key does two jobs: with lines in the window it holds the sale, with an empty window it
// opens the held list. The steps below depend on that, so the window must be empty whenever the
// list is wanted.
TEST(Posting, OfflineHoldAndRecallKeepsRatesAndReplacesTheRows)
{
    postest::OfflineTerminal t;
    tp::MessageRecorder rec;
    t.scan("A1");
    // The rate is stored with the held row, not just the resulting amount. After the recall the
    // line must again come to 100 * 0.8 = 80.
    t.form->applyDiscount(0.8, TForm1::SingleRate);
    t.key(Qt::Key_End);
    EXPECT_TRUE(t.form->CDS_Ls.IsEmpty());
    const QString id = workingDb().scalar("select id from TempSheet").toString();
    EXPECT_TRUE(id.startsWith("T-"));
    EXPECT_EQ(workingDb().scalar("select dzl from TempSheet").toDouble(), 0.8);
    // The handler is set up before the key is pressed, because the key press does not return until
    // the modal dialog has closed.
    whenModal<TF_qd>([](TF_qd* d) {
        EXPECT_EQ(d->CDS_Head.RecordCount(), 1);
        d->recall();
    });
    t.key(Qt::Key_End);
    EXPECT_EQ(t.form->Temp_id, id);
    EXPECT_EQ(t.column("zje"), (QStringList{"80"}));
    t.scan("N1");
    t.key(Qt::Key_End); // held again under its number
    // Temp_id ties the recalled sale to its held number. Holding it again replaces the old rows:
    // A1 and N1 make two rows under one id, where adding to the old rows would make three.
    EXPECT_EQ(workingDb().scalar("select count(*) from TempSheet where id=?", {id}).toInt(), 2);
    EXPECT_EQ(workingDb().scalar("select count(distinct id) from TempSheet").toInt(), 1);
    // another operator's held sales are not listed; deleting asks first
    workingDb().exec("update TempSheet set U_Name='别人'");
    whenModal<TF_qd>([](TF_qd* d) { EXPECT_EQ(d->CDS_Head.RecordCount(), 0); d->reject(); });
    t.key(Qt::Key_End);
    // The rows go back to the current operator, so the list shows the sale again and there is
    // something to delete.
    workingDb().exec("update TempSheet set U_Name=?", {U_Public::U_Name});
    rec.answerYes();
    whenModal<TF_qd>([](TF_qd* d) { EXPECT_TRUE(d->deleteSelected()); EXPECT_EQ(d->CDS_Head.RecordCount(), 0); d->reject(); });
    t.key(Qt::Key_End);
    EXPECT_EQ(workingDb().scalar("select count(*) from TempSheet").toInt(), 0);
    // a recalled sale, once posted, retires its rows
    t.scan("A1");
    t.key(Qt::Key_End);
    whenModal<TF_qd>([](TF_qd* d) { d->recall(); });
    t.key(Qt::Key_End);
    // Posting removes the held rows in the local file too; otherwise the same sale could be
    // recalled and sold a second time.
    ASSERT_TRUE(SaveXS_Client(*t.form, cash(Currency::fromInt(100), Currency::fromInt(100))));
    EXPECT_EQ(workingDb().scalar("select count(*) from TempSheet").toInt(), 0);
}

// ---- on-line ----------------------------------------------------------------------------------------

class PostingOnline : public postest::OnlineTerminal {};

// The server is called directly for the first posting, so the form knows nothing of its success
// and still holds the lines. SaveXS then has to send the key already on the form; a fresh key
// would make a second sale.
TEST_P(PostingOnline, ASaleSentAgainUnderItsKeyIsPostedOnce)
{
    tp::MessageRecorder rec;
    scan("N1");
    ASSERT_EQ(form->CDS_Ls.RecordCount(), 1) << rec.texts().join("|").toStdString();
    // the first attempt's answer is lost after the server committed: the same key goes again
    form->saleKey = "7b0c7a52-2f5e-4a53-9a4e-2d1b5c1e0a11";
    const tp::DataPacket lines = form->CDS_Ls.ToPacket();
    QString djid;
    ASSERT_EQ(U_Public::_Server->Save_HyXs(ts->account(), U_Public::Result_Str, djid, tp::OleVariant(lines),
                                           tp::OleVariant(saleHeader(*form, cash(Currency::fromInt(20), Currency::fromInt(20)), form->saleKey))),
              0) << U_Public::Result_Str.toStdString();
    // The repeat must count as a success for the till: the window is cleared and the amount shown,
    // while the server still holds one posted sale.
    ASSERT_TRUE(SaveXS(*form, cash(Currency::fromInt(20), Currency::fromInt(20)))) << rec.texts().join("|").toStdString();
    EXPECT_EQ(ts->query("select count(*) as n from PJ_CK where dj_zt=1").cell(0, 0).toLongLong(), 1);
    EXPECT_TRUE(form->CDS_Ls.IsEmpty());
    EXPECT_EQ(form->Label_sdxf->text(), QStringLiteral("20.00元"));
}

TEST_P(PostingOnline, AHeldSalePostedFromTwoTerminalsIsRefusedTheSecondTime)
{
    tp::MessageRecorder rec;
    scan("N1");
    ASSERT_TRUE(holdSale(*form)) << rec.texts().join("|").toStdString();
    // both terminals recall it
    QString held;
    whenModal<TF_qd>([&](TF_qd* d) {
        EXPECT_EQ(d->CDS_Head.RecordCount(), 1);
        d->recall();
    });
    QTest::keyClick(form->Edit_sm, Qt::Key_End);
    held = form->Temp_id;
    ASSERT_FALSE(held.isEmpty());
    const tp::DataPacket lines = form->CDS_Ls.ToPacket();
    // The header is built from the form after the recall, so it describes the same held sale. Its
    // key differs from the form's, which makes this a second posting of one held sale and not a
    // repeat of the same request.
    const tp::DataPacket other = saleHeader(*form, cash(Currency::fromInt(20), Currency::fromInt(20)), "other-terminal-key");
    QString djid;
    ASSERT_EQ(U_Public::_Server->Save_HyXs(ts->account(), U_Public::Result_Str, djid, tp::OleVariant(lines), tp::OleVariant(other)), 0);
    // The held rows were used up by the first posting, so the server refuses this one, and its
    // reason reaches the cashier behind the usual server prefix.
    EXPECT_FALSE(SaveXS(*form, cash(Currency::fromInt(20), Currency::fromInt(20))));
    EXPECT_TRUE(rec.last().request.text.startsWith(QStringLiteral("服务器返回提示！"))) << rec.last().request.text.toStdString();
    EXPECT_EQ(form->CDS_Ls.RecordCount(), 1); // the sale stays
}

// The till's own statements on-line: a held sale deleted from the held list and the line remarks
// saved, under the till's log-in.
TEST_P(PostingOnline, TheHeldListsDeleteAndTheLineRemarksReachTheServer)
{
    tp::MessageRecorder rec;
    scan("N1");
    ASSERT_TRUE(holdSale(*form)) << rec.texts().join("|").toStdString();
    // Held sales are stored on the server with zt=41. This count makes sure there is a row to
    // delete before the empty table is checked below.
    ASSERT_EQ(ts->query("select count(*) from TempSheet where zt=41").cell(0, 0).toInt(), 1);
    rec.answerYes();
    whenModal<TF_qd>([](TF_qd* d) {
        EXPECT_EQ(d->CDS_Head.RecordCount(), 1);
        EXPECT_TRUE(d->deleteSelected());
        d->reject();
    });
    QTest::keyClick(form->Edit_sm, Qt::Key_End);
    EXPECT_EQ(ts->query("select count(*) from TempSheet").cell(0, 0).toInt(), 0);

    scan("N1");
    TF_xgbz remark(form->CDS_Ls, form.get());
    // The list is one text with a remark on each line. Two lines go to the server unchanged and
    // fill the combo box with two entries.
    remark.saveList(QStringLiteral("送膜\n加急"));
    EXPECT_EQ(ts->query("select POSbz from Sys_Setup").cell(0, 0).toString(), QStringLiteral("送膜\n加急"));
    EXPECT_EQ(remark.ComboBox_bz->count(), 2);
    EXPECT_TRUE(rec.texts().filter(QStringLiteral("服务器返回提示")).isEmpty()) << rec.texts().join("|").toStdString();
}

TEST_P(PostingOnline, MemberPurchaseSmsGoesToTheSharedSender)
{
    registerPosTerminalForms(); // the SMS routines' routed SQL
    auto owned = std::make_unique<tp::SmsGatewayDouble>();
    // setSmsGateway takes ownership of the double, so this plain pointer is kept for reading what
    // was sent. It must not be used once the gateway is replaced at the end.
    tp::SmsGatewayDouble* gw = owned.get();
    tp::setSmsGateway(std::move(owned));
    U_Public::SysSetupIni().WriteBool("SMS", "SMS_Send", true);
    const char* tpl = "<会员姓名>(<会员卡号>)实收<实收金额>元";
    ts->exec(QStringLiteral("insert into SMS_SYS (SMS_Name, SMS_Pass, Auto_dl, hyxf, hyxf_nr) values ('shop01', 'secret', 1, 1, '%1')").arg(QString::fromUtf8(tpl)));
    ts->exec("insert into Member_Type (M_T_Name, Dzl, M_T_Jf, sx, xx) values ('金卡', 1, 10, 0, 1000)");
    ts->exec("insert into Member (M_ID, M_Name, M_Type, M_Integral, M_Money, M_Consume, M_Tel, M_State) values "
             "('M1', '王五', '金卡', 1000, 0, 0, '13800000001', 0)");
    // The switch and the template are set in the till's globals as well as in the server's table.
    U_Public::hyxf_SMS = true;
    U_Public::hyxf_nr = QString::fromUtf8(tpl);
    tp::MessageRecorder rec;
    form->Edit_hy->setText("M1");
    QTest::keyClick(form->Edit_hy, Qt::Key_Return);
    ASSERT_EQ(form->memberId(), "M1") << rec.texts().join("|").toStdString();
    scan("N1");
    ASSERT_TRUE(SaveXS(*form, cash(Currency::fromInt(20), Currency::fromInt(20)))) << rec.texts().join("|").toStdString();
    // The message is sent by work that may still run after SaveXS returns. qWait keeps the event
    // loop turning meanwhile, and the loop gives up after about 2000 * 10 ms, or 20 seconds.
    for (int i = 0; i < 2000 && U_Public::SmsWorkRunning() > 0; ++i) QTest::qWait(10);
    ASSERT_EQ(U_Public::SmsWorkRunning(), 0);
    ASSERT_EQ(gw->sends().size(), 1) << rec.texts().join("|").toStdString();
    EXPECT_EQ(gw->sends()[0].a, "13800000001");
    // The template's places are filled from the sale: the name 王五, the card M1 and the 20
    // received.
    EXPECT_EQ(gw->sends()[0].b, QStringLiteral("王五(M1)实收20元"));
    EXPECT_EQ(ts->query("select bz from SMS_Record").cell(0, 0).toString(), QStringLiteral("会员消费"));
    U_Public::hyxf_SMS = false;
    tp::setSmsGateway(nullptr);
}

// On-line the receipt prints first and the member SMS follows, with the member's name and phone
// the sale had.
TEST_P(PostingOnline, TheReceiptPrintsBeforeTheMemberSms)
{
    ts->exec("insert into Member_Type (M_T_Name, Dzl, M_T_Jf, sx, xx) values ('金卡', 1, 10, 0, 1000)");
    ts->exec("insert into Member (M_ID, M_Name, M_Type, M_Integral, M_Money, M_Consume, M_Tel, M_State) values "
             "('M1', '王五', '金卡', 0, 0, 0, '13800000001', 0)");
    U_Public::hyxf_SMS = true;
    // The device hooks are shared by the whole program, so a copy is kept and put back at the end.
    // The replacements capture local variables by reference and must not outlive this test.
    const Devices keep = devices();
    QStringList order;
    devices().printReceipt = [&](const QString& djid, Currency) { order << QStringLiteral("receipt ") + djid.left(2); };
    devices().sendSms = [&](const Thyxx_SMS& sms) { order << QStringLiteral("sms ") + sms.hymc + u' ' + sms.lxdh; };
    tp::MessageRecorder rec;
    form->Edit_hy->setText("M1");
    QTest::keyClick(form->Edit_hy, Qt::Key_Return);
    scan("N1");
    TJZ r = cash(Currency::fromInt(20), Currency::fromInt(20));
    r.prxp = true;
    EXPECT_TRUE(SaveXS(*form, r)) << rec.texts().join("|").toStdString();
    EXPECT_EQ(order, (QStringList{QStringLiteral("receipt LS"), QStringLiteral("sms 王五 13800000001")}));
    devices() = keep;
    U_Public::hyxf_SMS = false;
}

// Each tender the terminal books to a settlement method of its own is accepted by a new account
// set; a method the shop removed is named in the refusal, and the sale stays in the window.
TEST_P(PostingOnline, EveryTendersSettlementMethodExistsAndAMissingOneIsNamed)
{
    // The member pointer lets one loop put the 20 into a different field of TJZ each time, next to
    // the method name that belongs to it.
    struct Case {
        const char* method;
        Currency TJZ::*tender;
    } cases[] = {{"支付宝", &TJZ::zfb}, {"微信", &TJZ::wx}, {"扫呗", &TJZ::qt1}, {"其它2", &TJZ::qt2}};
    tp::MessageRecorder rec;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        scan("N1");
        TJZ r = cash(Currency::fromInt(20), Currency::fromInt(20));
        // The helper puts the amount into cash, so cash is cleared first. Otherwise the tenders
        // would add up to 40 for a sale of 20.
        r.xj = Currency();
        r.*c.tender = Currency::fromInt(20);
        r.Fkfs = QString::fromUtf8(c.method);
        ASSERT_TRUE(SaveXS(*form, r)) << rec.texts().join("|").toStdString();
        EXPECT_TRUE(form->CDS_Ls.IsEmpty());
    }
    const tp::DataPacket p = ts->query("select Settlement from PJ_CK where dj_zt=1 order by id");
    ASSERT_EQ(p.rowCount(), 4);
    // Sale numbers rise in the order of posting, so sorting by id lines up row i with case i.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(p.cell(i, 0).toString(), QString::fromUtf8(cases[i].method));
    ts->exec("delete from Settlement where Settlement='其它2'");
    scan("N1");
    TJZ r = cash(Currency::fromInt(20), Currency::fromInt(20));
    r.xj = Currency();
    r.qt2 = Currency::fromInt(20);
    r.Fkfs = QStringLiteral("其它2");
    EXPECT_FALSE(SaveXS(*form, r));
    EXPECT_EQ(rec.last().request.text, QStringLiteral("服务器返回提示！结算方式[其它2]不存在！"));
    EXPECT_EQ(form->CDS_Ls.RecordCount(), 1);
}

// The held-sale list shows its own columns only, under their titles.
TEST_P(PostingOnline, TheRecallListShowsItsColumns)
{
    tp::MessageRecorder rec;
    scan("N1");
    ASSERT_TRUE(holdSale(*form)) << rec.texts().join("|").toStdString();
    QStringList head, lines, headTitles;
    whenModal<TF_qd>([&](TF_qd* d) {
        // The columns are read while the dialog is open, since the grids belong to it. Closing
        // with reject leaves the held sale where it is.
        head = d->Grid->visibleColumnFields();
        for (const QString& f : head) headTitles << d->Grid->columnTitle(f);
        lines = d->GridLines->visibleColumnFields();
        d->reject();
    });
    QTest::keyClick(form->Edit_sm, Qt::Key_End);
    EXPECT_EQ(headTitles, (QStringList{"单据号", "日期", "仓库名称", "会员编号", "会员姓名", "总金额"}));
    EXPECT_EQ(lines, (QStringList{"P_ID", "P_Name", "P_Unit", "dj", "dzl", "zhj", "sl", "zje", "ch", "ys"}));
}

// Without this line none of the TEST_P cases above would run; each is run once for every engine
// the test kit offers.
INSTANTIATE_TEST_SUITE_P(Engines, PostingOnline, ::testing::ValuesIn(testkit::testEngines()));
