// The sale window off-line, driven by keys: scanning goods, barcodes and serial numbers, the stock
// rule, the gift rule, members with repricing, the line commands and the lock screen.
#include "F_LineDialogs.h"
#include "client_shell/widgets/DBGridEh.h"
#include "pos_test_support.h"
#include <QPushButton>
#include <QScreen>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QRadioButton>

using namespace pos;
using tp::Currency;
using postest::whenModal;

TEST(SaleWindow, ScanFindsGoodsByCodeAndBarcodeAndRefusesWhatIsNotThere)
{
    postest::OfflineTerminal t;
    tp::MessageRecorder rec;
    // the command characters never enter the scan box (on an empty sale they do nothing)
    t.form->Edit_sm->setFocus();
    // Five keys are typed but only A and 1 may arrive, because the others serve as command keys in
    // this window.
    QTest::keyClicks(t.form->Edit_sm, "A[]\\1");
    EXPECT_EQ(t.form->Edit_sm->text(), "A1");
    EXPECT_EQ(rec.count(), 0);
    t.scan("A1");
    // This is the barcode of A1. It resolves to the same goods but adds a second line, as scanning
    // does not merge equal goods.
    t.scan("6900001");
    t.scan("N1");
    EXPECT_EQ(t.column("P_id"), (QStringList{"A1", "A1", "N1"}));
    EXPECT_EQ(t.column("zje"), (QStringList{"100", "100", "20"}));
    // The second A1 line still shows 5: the figure is the stored stock, not reduced by lines
    // already in the sale. N1 sells with a stock of 0, so the stock rule does not stop it.
    EXPECT_EQ(t.column("Part_SL"), (QStringList{"5", "5", "0"}));
    EXPECT_EQ(t.form->Label_zje->text(), "220.00");
    EXPECT_EQ(t.form->Label_zsl->text(), "3.00");
    EXPECT_TRUE(t.form->Edit_sm->text().isEmpty());
    EXPECT_FALSE(t.form->AdvComboBox_ck->isEnabled()); // lines exist
    // The quote and the SQL after it must be treated as a search text; the table check below
    // proves that they were not run.
    t.scan("nothing'; drop table PartBasic; --");
    EXPECT_EQ(rec.last().request.text, QStringLiteral("要查询的商品不存在，请重新输入！"));
    EXPECT_TRUE(workingDb().hasTable("PartBasic"));
}

TEST(SaleWindow, SerialNumberTypedInFullWinsOverOneEndingWithIt)
{
    postest::OfflineTerminal t;
    tp::MessageRecorder rec;
    // "99800001" ends with "800001" as "35800001" does; the second is found first by suffix
    t.scan("800001");
    // An exact match is preferred, so the unit found by the first scan does not get in the way
    // here.
    t.scan("99800001");
    EXPECT_EQ(t.column("ch"), (QStringList{"35800001", "99800001"}));
    EXPECT_EQ(t.column("Part_SL"), (QStringList{"1", "1"}));
    EXPECT_EQ(t.column("ys"), (QStringList{QStringLiteral("黑"), QStringLiteral("白")}));
}

TEST(SaleWindow, StockGoodsWithoutStockIsRefusedUnlessSellingBeyondStockIsAllowed)
{
    postest::OfflineTerminal t;
    // Stock 0 against a sale of 1 is the smallest case that breaks the rule.
    workingDb().exec("update Stock set Part_SL=0 where P_ID='A1'");
    tp::MessageRecorder rec;
    t.scan("A1");
    EXPECT_TRUE(t.form->CDS_Ls.IsEmpty());
    EXPECT_EQ(rec.last().request.text, QStringLiteral("[手机壳]销售数量大于库存数量，不能销售！"));
    // This flag is global: it lifts the rule at once for the open window, and it is put back at
    // the end so that other tests keep the rule.
    U_Public::Fkc = true;
    t.scan("A1");
    EXPECT_EQ(t.form->CDS_Ls.RecordCount(), 1);
    U_Public::Fkc = false;
}

TEST(SaleWindow, StockGoodsScannedGoesThroughTheSerialChooser)
{
    postest::OfflineTerminal t;
    tp::MessageRecorder rec;
    // The answer is arranged before the scan because the chooser is modal and scan() returns only
    // after it closes.
    whenModal<TF_XSCH>([](TF_XSCH* d) {
        d->CDS.setRecNo(2);
        QTest::keyClick(d->Grid, Qt::Key_Return);
    });
    t.scan("S1");
    EXPECT_EQ(t.column("ch"), (QStringList{"99800001"}));
    // cancelled: nothing added
    whenModal<TF_XSCH>([](TF_XSCH* d) { d->reject(); });
    t.scan("S1");
    // Still the one line from the first scan: closing the chooser without a choice adds no line
    // for the goods.
    EXPECT_EQ(t.form->CDS_Ls.RecordCount(), 1);
}

TEST(SaleWindow, GiftRuleAddsOneGiftLineAndGrowsItWithTheSoldQuantity)
{
    postest::OfflineTerminal t;
    // Raised to 10 so that the stock rule cannot interfere with the four scans below.
    workingDb().exec("update Stock set Part_SL=10 where P_ID='A1'");
    // For every 2 sold (xssl) the rule gives 1 of G1 (zssl). The row in cxfamx refers to this one
    // as id 1, so this has to be the first row in cxfa.
    workingDb().exec("insert into cxfa (p_id, ksrq, jzrq, zt, xssl) values ('A1', '', '', 1, 2)");
    workingDb().exec("insert into cxfamx (cxfa_id, p_id, zssl) values (1, 'G1', 1)");
    tp::MessageRecorder rec;
    t.scan("A1");
    EXPECT_EQ(t.form->CDS_Ls.RecordCount(), 1);
    t.scan("A1");
    EXPECT_EQ(t.column("bz"), (QStringList{QStringLiteral("销售"), QStringLiteral("销售"), QStringLiteral("赠送")}));
    EXPECT_EQ(t.column("sl").last(), "1");
    EXPECT_EQ(t.column("zje").last(), "0");
    // Three sold still earn one gift: 3 / 2 is rounded down.
    t.scan("A1");
    EXPECT_EQ(t.column("sl").last(), "1");
    t.scan("A1");
    // Four sales and one gift line. The gift's quantity grows to 4 / 2 = 2 in its old place at
    // index 2, and the fourth sale is added after it.
    EXPECT_EQ(t.form->CDS_Ls.RecordCount(), 5);
    EXPECT_EQ(t.column("bz").indexOf(QStringLiteral("赠送")), 2);
    EXPECT_EQ(t.column("sl").at(2), "2");
}

TEST(SaleWindow, OpeningAMemberRepricesAllButGiftLinesAndClearingPricesThemBack)
{
    postest::OfflineTerminal t;
    tp::MessageRecorder rec;
    t.scan("A1");
    t.scan("N1");
    // Adding goods leaves the last line current, so the first is selected before its kind is
    // changed.
    t.form->CDS_Ls.First();
    t.form->setLineKind(QStringLiteral("赠送"));
    t.form->Edit_hy->setFocus();
    t.form->Edit_hy->setText("13800000001");
    QTest::keyClick(t.form->Edit_hy, Qt::Key_Return);
    EXPECT_EQ(t.form->memberId(), "M1");
    EXPECT_EQ(t.form->Edit_hymc->text(), QStringLiteral("王五"));
    EXPECT_EQ(t.form->Label_hyzk->text(), QStringLiteral("0.9折"));
    EXPECT_EQ(t.column("dj"), (QStringList{"100", "18"})); // the gift line keeps its price
    // N1 goes to the price of 18 and then gets the member's rate: 18 × 0.9 = 16.2. The gift line
    // stays at 0.
    EXPECT_EQ(t.column("zje"), (QStringList{"0", "16.2"}));
    t.key(Qt::Key_F9);
    EXPECT_TRUE(t.form->memberId().isEmpty());
    // Without a member N1 is back at its full 20, while the gift stays a gift.
    EXPECT_EQ(t.column("zje"), (QStringList{"0", "20"}));
    // an unknown member
    t.form->Edit_hy->setText("nobody");
    QTest::keyClick(t.form->Edit_hy, Qt::Key_Return);
    EXPECT_EQ(rec.last().request.text, QStringLiteral("要查询的会员不存在！"));
}

TEST(SaleWindow, MemberWithAPasswordOpensOnlyWithIt)
{
    postest::OfflineTerminal t;
    // The password is stored as a hash, so the dialog has to verify the typed text against it
    // instead of comparing strings.
    workingDb().exec("update Member set M_Pass=?", {tp::PasswordHash::make("1234", 1000)});
    tp::MessageRecorder rec;
    // Both attempts run in the same dialog: a wrong password must leave it open for another try.
    // Exactly one message is expected, for the first attempt.
    whenModal<TF_hymm>([](TF_hymm* d) {
        d->Edit->setText("0000");
        d->confirm();
        d->Edit->setText("1234");
        d->confirm();
    });
    t.form->Edit_hy->setText("M1");
    QTest::keyClick(t.form->Edit_hy, Qt::Key_Return);
    EXPECT_EQ(rec.texts(), (QStringList{QStringLiteral("密码不正确，请重新输入！")}));
    EXPECT_EQ(t.form->memberId(), "M1");
}

TEST(SaleWindow, F12ReadsAMemberCardIntoTheMemberBox)
{
    postest::OfflineTerminal t;
    tp::MessageRecorder rec;
    // The reader is shared by the whole program, so the original is kept and put back before its
    // replacement, which refers to local variables, goes out of scope.
    const auto reader = devices().readCard;
    bool present = false;
    devices().readCard = [&](QWidget*, QLineEdit* box) {
        // Returning false means that no card was read; F12 must then leave the member and the box
        // alone, without a message.
        if (!present) return false;
        box->setText("M1");
        return true;
    };
    t.key(Qt::Key_F12);
    EXPECT_TRUE(t.form->memberId().isEmpty());
    present = true;
    t.key(Qt::Key_F12);
    EXPECT_EQ(t.form->memberId(), "M1") << rec.texts().join("|").toStdString();
    devices().readCard = reader;
    // the reader that is plugged in by default reads nothing while cards are switched off
    t.form->ClearMember();
    t.key(Qt::Key_F12);
    EXPECT_TRUE(t.form->memberId().isEmpty());
    EXPECT_EQ(rec.count(), 0) << rec.texts().join("|").toStdString();
}

TEST(SaleWindow, LineCommandsByKeys)
{
    postest::OfflineTerminal t;
    tp::MessageRecorder rec;
    t.scan("A1");
    t.scan("N1");
    whenModal<TF_XSCH>([](TF_XSCH* d) { d->accept(); });
    t.scan("S1");
    // price of the current (last) line by numpad '*'
    t.form->CDS_Ls.setRecNo(1);
    // The typed price is rounded to two decimals, 88.88888 to 88.89, and the amount is worked out
    // from the rounded price: 88.89 × 2 = 177.78.
    whenModal<TF_xgdj>([](TF_xgdj* d) { d->Edit->setValue(88.88888); d->accept(); });
    t.key(Qt::Key_Asterisk, Qt::KeypadModifier);
    EXPECT_EQ(t.column("dj").first(), "88.89");
    // quantity by ']' then discounts
    whenModal<TF_xgsl>([](TF_xgsl* d) { d->Edit->setValue(2); d->accept(); });
    t.key(Qt::Key_BracketRight);
    EXPECT_EQ(t.column("zje").first(), "177.78");
    // The rate 1.2 is refused with a message and the dialog stays open. The second entry, with
    // Modes[1], sets 0.5 on all three lines, not just the current one.
    whenModal<TF_xgzk>([](TF_xgzk* d) { d->Edit->setText("1.2"); d->confirm(); d->Edit->setText("0.5"); d->Modes[1]->setChecked(true); d->confirm(); });
    t.key(Qt::Key_Backslash);
    EXPECT_EQ(rec.last().request.text, QStringLiteral("折扣率不在正确的范围内，请重新输入！"));
    EXPECT_EQ(t.column("DZL"), (QStringList{"0.5", "0.5", "0.5"}));
    // Modes[3] multiplies the rate each line already has instead of replacing it: 0.5 × 0.5 =
    // 0.25.
    whenModal<TF_xgzk>([](TF_xgzk* d) { d->Edit->setText("0.5"); d->Modes[3]->setChecked(true); d->confirm(); });
    t.key(Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(t.column("DZL"), (QStringList{"0.25", "0.25", "0.25"}));
    // sale mode: return twice stays negative, back to sale positive
    for (int i = 0; i < 2; ++i) {
        // Choosing return a second time must not flip the sign back: the quantity has to be -2
        // after both rounds.
        whenModal<TF_xsms>([](TF_xsms* d) { QTest::keyClick(d, Qt::Key_F2); });
        t.key(Qt::Key_PageUp);
    }
    EXPECT_EQ(t.column("sl").first(), "-2");
    whenModal<TF_xsms>([](TF_xsms* d) { QTest::keyClick(d, Qt::Key_F1); });
    t.key(Qt::Key_PageUp);
    EXPECT_EQ(t.column("sl").first(), "2");
    // rights: item 1 refused
    Posqx = "0";
    t.key(Qt::Key_BracketLeft);
    EXPECT_EQ(rec.last().request.text, QStringLiteral("您没有权限操作该功能！"));
    Posqx = "111111111";
    // delete, then delete all; the warehouse box comes back
    t.key(Qt::Key_Delete);
    // Delete removes only the current line, leaving two of three; Insert then clears the rest.
    EXPECT_EQ(t.form->CDS_Ls.RecordCount(), 2);
    t.key(Qt::Key_Insert);
    EXPECT_TRUE(t.form->CDS_Ls.IsEmpty());
    EXPECT_TRUE(t.form->AdvComboBox_ck->isEnabled());
    t.key(Qt::Key_PageUp);
    EXPECT_EQ(rec.last().request.text, QStringLiteral("没有商品在销售，不能选择销售方式！"));
}

TEST(SaleWindow, SerialLineQuantityCannotChange)
{
    postest::OfflineTerminal t;
    tp::MessageRecorder rec;
    t.scan("35800001");
    // The line was added by its serial number and stands for one particular unit, so its quantity
    // is fixed at 1.
    t.key(Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_EQ(rec.last().request.text, QStringLiteral("有串号的商品不能修改数量！"));
    // the main keyboard's '-' is no command: it just never enters the scan box
    rec.clear();
    t.key(Qt::Key_Minus);
    EXPECT_EQ(rec.count(), 0);
}

TEST(SaleWindow, LockScreenKeepsTheKeyboardUntilTheCashiersPassword)
{
    postest::OfflineTerminal t;
    tp::MessageRecorder rec;
    bool sawEscIgnored = false;
    QRect shown, screen;
    bool fullScreen = true;
    whenModal<TF_Lock>([&](TF_Lock* d) {
        // The geometry has to be read while the lock window is open, because it is closed by the
        // time the checks run.
        shown = d->frameGeometry();
        screen = d->screen()->availableGeometry();
        fullScreen = d->windowState() & Qt::WindowFullScreen;
        QTest::keyClick(d, Qt::Key_Escape);
        sawEscIgnored = d->isVisible();
        // Closing the window must fail just as Escape did, since the password is typed into the
        // same window afterwards.
        d->close();
        d->Edit->setText("wrong");
        QTest::keyClick(d->Edit, Qt::Key_Return);
        d->Edit->setText("pw");
        QTest::keyClick(d->Edit, Qt::Key_Return);
    });
    t.key(Qt::Key_F7);
    // a small window in the middle of the screen
    EXPECT_FALSE(fullScreen);
    EXPECT_LT(shown.width(), screen.width() / 2);
    EXPECT_LE((shown.center() - screen.center()).manhattanLength(), 4) << shown.x() << "," << shown.y();
    EXPECT_TRUE(sawEscIgnored);
    // One message for the wrong password and none for Escape, the close attempt or the right
    // password.
    EXPECT_EQ(rec.texts(), (QStringList{QStringLiteral("密码不正确，请重新输入！")}));
}

// Every line dialog confirms with Enter: in its box, and on "确定".
TEST(SaleWindow, LineDialogsConfirmWithEnter)
{
    postest::OfflineTerminal t;
    tp::MessageRecorder rec;
    t.scan("A1");
    ASSERT_EQ(t.form->CDS_Ls.RecordCount(), 1) << rec.texts().join("|").toStdString();
    // quantity: typed into the box, Enter
    whenModal<TF_xgsl>([](TF_xgsl* d) {
        // Selecting everything makes the typed digit replace the present quantity instead of
        // joining it.
        d->Edit->selectAll();
        QTest::keyClicks(d->Edit, "3");
        QTest::keyClick(d->Edit, Qt::Key_Return);
        // Closes a dialog that ignored Enter, as the modal call would otherwise never return; the
        // check on the quantity then fails instead of the test hanging.
        if (d->isVisible()) d->reject(); // Enter did not confirm
    });
    t.key(Qt::Key_BracketRight);
    EXPECT_EQ(t.form->DBGridEh_ls->cellText(0, "sl").toDouble(), 3);
    // quantity: Enter on the focused OK button
    whenModal<TF_xgsl>([](TF_xgsl* d) {
        d->Edit->setValue(2);
        QPushButton* ok = nullptr;
        for (QPushButton* b : d->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("确定")) ok = b;
        ASSERT_NE(ok, nullptr);
        // Focus is moved to the button so that Enter acts there and not in the quantity box.
        ok->setFocus();
        QTest::keyClick(ok, Qt::Key_Return);
        if (d->isVisible()) d->reject(); // Enter did not confirm
    });
    t.key(Qt::Key_BracketRight);
    EXPECT_EQ(t.form->DBGridEh_ls->cellText(0, "sl").toDouble(), 2);
    // price: Enter in the box
    whenModal<TF_xgdj>([](TF_xgdj* d) {
        d->Edit->selectAll();
        QTest::keyClicks(d->Edit, "95");
        // Key_Enter is the one on the numeric keypad; the quantity box above was confirmed with
        // the main keyboard's Key_Return.
        QTest::keyClick(d->Edit, Qt::Key_Enter);
        if (d->isVisible()) d->reject();
    });
    t.key(Qt::Key_Asterisk, Qt::KeypadModifier);
    EXPECT_EQ(t.form->DBGridEh_ls->cellText(0, "dj").toDouble(), 95.00);
    // The quantity is still 2 from the step before, so the new price gives 95 × 2 = 190.
    EXPECT_EQ(t.form->DBGridEh_ls->cellText(0, "zje").toDouble(), 190.00);
}
