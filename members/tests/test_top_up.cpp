// The top-up dialog after the real start-up: the bonus from the tiers as the paid box is left, the
// confirmation, the top-up recorded once, its receipt on a receipt printer and its text through the
// gateway; a refused top-up prints and texts nothing. The bonus tier dialog and the receipt settings.
#include "member_test_support.h"

#include "TopUp.h"

#include "client_shell/FormNames.h"
#include "client_shell/printing/RawPrint.h"
#include "client_shell/devices/SmsGateway.h"
#include "client_shell/U_SMS.h"
#include "client_shell/U_Print.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QSpinBox>
#include <QTemporaryDir>

namespace {

using namespace membertest;

class TopUp : public MemberFormTest {
protected:
    void SetUp() override
    {
        auto d = std::make_unique<tp::SmsGatewayDouble>();
        gw = d.get();
        tp::setSmsGateway(std::move(d));
        MemberFormTest::SetUp();
    }
    void TearDown() override
    {
        waitForSenders();
        MemberFormTest::TearDown();
        tp::setSmsGateway(nullptr);
    }
    void seed() override
    {
        MemberFormTest::seed();
        ts->exec("insert into Member (M_ID, M_Name, M_Type, M_Money, M_Integral, M_Consume, M_Tel, M_State) values "
                 "('0001', '张三', '普通会员', 0, 0, 0, '13900000001', 0), ('0002', '李四', '普通会员', 0, 0, 0, '', 1)");
        ts->exec("insert into hyczyh (mc, czje, yhje, bz) values ('满100', 100, 10, ''), ('满500', 500, 80, '')");
        // the top-up text on, sent without asking
        ts->exec("update SMS_SYS set SMS_Name='shop', SMS_Pass='pw', Auto_dl=0, hyjf=1, "
                 "hyjf_nr='<会员姓名>交费<交费金额>元，赠送<赠送金额>元，余额<卡内余额>元'");
        U_Public::SysSetupIni().WriteBool("SMS", "SMS_Send", true);
    }
    std::unique_ptr<TF_M_Money> dialog(const char* number = "0001", const char* name = "张三")
    {
        std::unique_ptr<TF_M_Money> d(qobject_cast<TF_M_Money*>(FormRegistry::make(tp::forms::TF_M_Money)));
        EXPECT_TRUE(d);
        if (!d) return d;
        d->setMember(QString::fromLatin1(number), QString::fromUtf8(name), QStringLiteral("普通会员"), QStringLiteral("0.00"));
        d->show();
        d->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(d.get()));
        return d;
    }
    // Types the paid amount and leaves the box with Enter, as the cashier does.
    static void pay(TF_M_Money& d, const QString& paid)
    {
        type(d.AdvEdit2, paid);
        QTest::keyClick(d.AdvEdit2, Qt::Key_Return);
    }
    void waitForSenders()
    {
        QElapsedTimer t;
        t.start();
        while (U_Public::SmsWorkRunning() > 0 && t.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    tp::SmsGatewayDouble* gw = nullptr;
};
INSTANTIATE_TEST_SUITE_P(Engines, TopUp, ::testing::ValuesIn(testkit::testEngines()));

TEST_P(TopUp, TheBonusIsTheLargestTierThePaidAmountReaches)
{
    auto d = dialog();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->windowTitle(), "会员交费");
    EXPECT_EQ(d->Label_hyid->text(), "0001");
    EXPECT_EQ(d->AdvEdit2->text(), "0.00");
    struct Step {
        const char* paid;
        const char* bonus;
    };
    for (const Step& s : {Step{"99", "0"}, Step{"100", "10"}, Step{"600", "80"}, Step{"50", "0"}}) {
        pay(*d, QString::fromLatin1(s.paid));
        EXPECT_EQ(d->AdvEdit1->text(), QString::fromLatin1(s.bonus)) << s.paid;
        EXPECT_TRUE(d->AdvEdit1->hasFocus()) << s.paid;
    }
    // the largest bonus, whatever its threshold
    ts->exec("insert into hyczyh (mc, czje, yhje, bz) values ('满300', 300, 100, '')");
    pay(*d, QStringLiteral("600"));
    EXPECT_EQ(d->AdvEdit1->text(), "100");
    EXPECT_EQ(d->AdvEdit3->text(), "700.00");
    // a typed bonus stands until the paid box is left again
    type(d->AdvEdit1, QStringLiteral("5"));
    QTest::keyClick(d->AdvEdit1, Qt::Key_Return);
    EXPECT_EQ(d->AdvEdit1->text(), "5");
    EXPECT_EQ(d->AdvEdit3->text(), "605.00");
    pay(*d, QStringLiteral("600"));
    EXPECT_EQ(d->AdvEdit1->text(), "100");
    // an emptied paid box becomes 0 and no tier holds
    d->AdvEdit2->setFocus();
    d->AdvEdit2->clear();
    QTest::keyClick(d->AdvEdit2, Qt::Key_Return);
    EXPECT_EQ(d->AdvEdit2->text(), "0");
    EXPECT_EQ(d->AdvEdit1->text(), "0");

    ts->exec("delete from hyczyh");
    pay(*d, QStringLiteral("1000"));
    EXPECT_EQ(d->AdvEdit1->text(), "0");
}

TEST_P(TopUp, RecordedTopUpPrintsItsReceiptAndTextsTheMember)
{
    QTemporaryDir dir("/dev/shm/tp-topup-XXXXXX");
    ASSERT_TRUE(dir.isValid());
    const QString device = dir.filePath("lp0");
    tp::IniFile ini = U_Public::SysSetupIni();
    ini.WriteString("F_Print_Setup", "Print_Name", device);
    ini.WriteInteger("F_Print_Setup", "fs", 2);
    ini.WriteBool("F_Print_Setup", "qx", true);
    ini.WriteString("F_Print_Setup", "bt1", "手机专卖");
    ts->exec("update Member set M_Money=20 where M_ID='0001'");

    auto d = dialog();
    ASSERT_TRUE(d);
    pay(*d, QStringLiteral("100.5"));
    EXPECT_EQ(d->AdvEdit1->text(), "10");
    d->AdvComboBox1->setCurrentText(QStringLiteral("银行"));
    type(d->AdvEdit4, QStringLiteral("cash"));
    d->CheckBox1->click();
    EXPECT_TRUE(ini.ReadBool("F_M_Money", "CheckBox1", false));

    // No ends at the question
    boxes.answerNo();
    QTest::keyClick(d->AdvEdit4, Qt::Key_F5);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().request.text,
              "会员编号：0001\r\n实收金额：100.5\r\n优惠金额：10\r\n收款账户：银行\r\n请确定以前的交费信息是否正确？");
    EXPECT_EQ(boxes.last().request.caption, "系统提示");
    EXPECT_EQ(boxes.last().request.defaultButton, QMessageBox::No);
    EXPECT_EQ(num("select count(*) from M_Money"), 0);

    boxes.answerYes();
    QTest::mouseClick(d->Button1, Qt::LeftButton);
    EXPECT_EQ(boxes.count(), 2) << boxes.texts().join("|").toStdString();
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_EQ(num("select M_Money from Member where M_ID='0001'"), 130.5);
    const tp::DataPacket row = q("select M_M_Money, M_Yh_Money, Settlement, M_M_bz, U_Name, Chain_ID from M_Money");
    ASSERT_EQ(row.rowCount(), 1);
    EXPECT_EQ(row.value(0, "M_M_Money").value<tp::Currency>().toDouble(), 100.5);
    EXPECT_EQ(row.value(0, "Settlement").toString(), "银行");
    EXPECT_EQ(row.value(0, "M_M_bz").toString(), "cash");
    EXPECT_EQ(row.value(0, "U_Name").toString(), "admin");
    EXPECT_EQ(row.value(0, "Chain_ID").toString(), "01");

    // the receipt: drawer, then two copies naming the stored value read back
    QFile f(device);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray got = f.readAll();
    const QByteArray drawer("\x1B\x70\x00\x3C\x3F", 5);
    EXPECT_TRUE(got.startsWith(drawer));
    const QByteArray title = QByteArray("\x1B!0", 3) + "      " + tp::rawprint::toPrinterText("手机专卖") + "\n\x1B!" + QByteArray(1, '\0');
    EXPECT_EQ(got.count(title), 2);
    for (const char* line : {"会员编号：0001\n", "会员名称：张三\n", "卡内余额：130.5元\n", "交费金额：100.5元\n", "赠送金额：10元\n",
                             "实际存入：110.5元\n", "付款方式：银行\n", "备注：cash\n", "操作员：admin\n"})
        EXPECT_EQ(got.count(tp::rawprint::toPrinterText(QString::fromUtf8(line))), 2) << line;

    // the top-up text with the values after the top-up
    waitForSenders();
    ASSERT_EQ(gw->sends().size(), 1);
    EXPECT_EQ(gw->sends().at(0).a, "13900000001");
    EXPECT_EQ(gw->sends().at(0).b, "张三交费100.5元，赠送10元，余额130.5元");
}

TEST_P(TopUp, ARefusedTopUpPrintsAndTextsNothing)
{
    QTemporaryDir dir("/dev/shm/tp-topup-XXXXXX");
    const QString device = dir.filePath("lp0");
    U_Public::SysSetupIni().WriteString("F_Print_Setup", "Print_Name", device);
    U_Public::SysSetupIni().WriteBool("F_M_Money", "CheckBox1", true);
    auto d = dialog("0002", "李四"); // disabled
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->CheckBox1->isChecked());
    // no account: asked for first
    d->AdvComboBox1->setCurrentIndex(-1);
    QTest::mouseClick(d->Button1, Qt::LeftButton);
    EXPECT_EQ(boxes.texts(), QStringList{"请先选择收款账户！"});
    boxes.clear();
    d->AdvComboBox1->setCurrentText(QStringLiteral("现金"));
    pay(*d, QStringLiteral("100"));
    boxes.answerYes();
    QTest::mouseClick(d->Button1, Qt::LeftButton);
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_TRUE(boxes.last().request.text.startsWith("服务器返回提示！")) << boxes.last().request.text.toStdString();
    EXPECT_TRUE(d->isVisible());
    EXPECT_FALSE(QFile::exists(device));
    waitForSenders();
    EXPECT_TRUE(gw->sends().isEmpty());
    EXPECT_EQ(num("select count(*) from M_Money"), 0);
}

TEST_P(TopUp, TheCashierTypesOverTheOpeningAmountAndALoneMinusIsNoAmount)
{
    auto d = dialog();
    ASSERT_TRUE(d);
    // opened on the paid box with its 0.00 selected: the digits typed are the amount
    ASSERT_EQ(QApplication::focusWidget(), d->AdvEdit2);
    EXPECT_EQ(d->AdvEdit2->selectedText(), "0.00");
    QTest::keyClicks(d->AdvEdit2, QStringLiteral("100"));
    EXPECT_EQ(d->AdvEdit2->text(), "100");
    // Enter selects the bonus the tiers give, so it is typed over as well
    QTest::keyClick(d->AdvEdit2, Qt::Key_Return);
    ASSERT_TRUE(d->AdvEdit1->hasFocus());
    EXPECT_EQ(d->AdvEdit1->selectedText(), "10");
    QTest::keyClicks(d->AdvEdit1, QStringLiteral("12.5"));
    EXPECT_EQ(d->AdvEdit3->text(), "112.50");
    // Ctrl+A selects the box, the next key replaces it
    QTest::keyClick(d->AdvEdit1, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(d->AdvEdit1, QStringLiteral("-"));
    EXPECT_EQ(d->AdvEdit1->text(), "-");
    // and a lone minus is refused when the top-up is recorded, not booked as 0
    d->AdvComboBox1->setCurrentText(QStringLiteral("现金"));
    QTest::keyClick(d.get(), Qt::Key_F5);
    EXPECT_EQ(boxes.texts(), QStringList{"请输入正确的赠送金额！"});
    EXPECT_TRUE(d->AdvEdit1->hasFocus());
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(num("select count(*) from M_Money"), 0);
    // the paid box holds no more whole digits than an amount can
    d->AdvEdit2->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(d->AdvEdit2, QStringLiteral("9999999999999999"));
    EXPECT_EQ(d->AdvEdit2->text(), "99999999999999");
}

TEST_P(TopUp, TierDialogAndReceiptSettings)
{
    // a tier with its remark, a nameless one refused
    std::unique_ptr<TF_hyczyh> t(qobject_cast<TF_hyczyh*>(FormRegistry::make(tp::forms::TF_hyczyh)));
    ASSERT_TRUE(t);
    t->show();
    QTest::mouseClick(t->Button1, Qt::LeftButton);
    EXPECT_EQ(boxes.texts(), QStringList{"优惠名称不能为空！"});
    t->AdvEdit1->setText(QStringLiteral("满1'000"));
    type(t->AdvEdit2, QStringLiteral("1000"));
    type(t->AdvEdit3, QStringLiteral("150"));
    QTest::keyClick(t->AdvEdit3, Qt::Key_Return); // Enter in the bonus saves
    EXPECT_EQ(t->result(), QDialog::Accepted);
    EXPECT_EQ(text("select bz from hyczyh where mc='满1''000'"), "储值[1000.00]元，赠送[150.00]元");

    std::unique_ptr<TF_Print_Setup> s(qobject_cast<TF_Print_Setup*>(FormRegistry::make(tp::forms::TF_Print_Setup)));
    ASSERT_TRUE(s);
    s->show();
    EXPECT_EQ(s->SpinEdit_kh->value(), 10);
    EXPECT_EQ(s->SpinEdit_fs->value(), 1);
    EXPECT_FALSE(s->CheckBox_qx->isChecked());
    boxes.clear();
    s->ComboBox1->setCurrentIndex(-1);
    QTest::mouseClick(s->Button1, Qt::LeftButton);
    EXPECT_EQ(boxes.texts(), QStringList{"请选择打印机！"});
    s->ComboBox1->addItem(QStringLiteral("/dev/usb/lp9"));
    s->ComboBox1->setCurrentText(QStringLiteral("/dev/usb/lp9"));
    s->Edit_bt1->setText(QStringLiteral("标题"));
    s->SpinEdit_fs->setValue(3);
    boxes.clear();
    QTest::mouseClick(s->Button1, Qt::LeftButton);
    EXPECT_EQ(boxes.texts(), QStringList{"保存成功！"});
    const U_Print::ReceiptSetup r = U_Print::ReadReceiptSetup();
    EXPECT_EQ(r.Print_Name, "/dev/usb/lp9");
    EXPECT_EQ(r.bt1, "标题");
    EXPECT_EQ(r.fs, 3);
    EXPECT_EQ(r.kh, 10);
}

} // namespace
