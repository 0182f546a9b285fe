// The intake dialog against a server in the test process on each engine, after the program's
// start-up: the warranty and its route preset, the serial lookup over sold units with the owner
// by the document, the customer and member pickers, the checks, the save and its receipt.
#include "TF_SelectCh.h"
#include "TF_SelectMember.h"
#include "TF_Wxdj_Add.h"
#include "repair_test_support.h"

#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/F_SelectKh.h"
#include "client_shell/FormNames.h"
#include "client_shell/FormRegistry.h"
#include "client_shell/tests/print_test_support.h"
#include "server_access/ClientDataSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

using namespace repairtest;
using shelltest::ModalScript;

namespace {

// Rows for the suite: goods with different warranty terms, one customer, two members and four
// serials that differ in how they left or entered stock. dialog() opens the intake form,
// typeSerial() starts a lookup and enabledRoutes() reads which routes may be chosen.
class Intake : public Shop {
protected:
    // Set in the constructor because the test framework runs it before SetUp.
    Intake() { programFolder = printtest::binFolder(); } // the print templates
    void seed() override
    {
        Shop::seed();
        // P1 has twelve months' warranty and P2 one, so the same sale two months ago is inside the
        // term for one and outside it for the other.
        ts->exec("insert into PartBasic (P_ID, P_Name, P_Unit, bxq, P_StopUse) values ('P1', 'A100手机', '台', 12, 0), ('P2', 'B200手机', '台', 1, 0)");
        ts->exec("insert into CustomerBasic (C_ID, C_Name, C_Linkman, C_Tel, C_Address, C_Stop) values "
                 "('C1', '华星公司', '王经理', '0755-1', '深南路1号', 0)");
        ts->exec("insert into Member (M_ID, M_Name, M_Type, M_Tel, M_Address, M_State) values "
                 "('M1', '李会员', '金卡', '13700000001', '会员路2号', 0), ('M2', '赵会员', '银卡', '13700000002', '', 0)");
        ts->exec("insert into Member_Type (M_T_Name) values ('金卡'), ('银卡')");
        // The insert adds a row when Sys_Setup is empty, and the update then sets the values
        // whether the row is new or was there. Each line break separates two entries of a list.
        ts->exec("insert into Sys_Setup (p_ys, P_Gzsm) select '黑\n白', '不开机\n屏碎' where not exists (select 1 from Sys_Setup)");
        ts->exec("update Sys_Setup set p_ys = '黑\n白', P_Gzsm = '不开机\n屏碎'");
        // Counted back from today, so the sale stays two months old whenever the test runs.
        const QString recent = QDate::currentDate().addMonths(-2).toString("yyyy-MM-dd");
        // All four serials contain 0001. The first three are sales (zt 4): to a customer, to a
        // member, and to a buyer known by the name on the document alone. The fourth is a purchase
        // (zt 2) and must not be found as a sold unit.
        ts->exec("insert into StockChange (id, zt, ztsm, P_ID, dj, sl, ch, ys, pz, W_Name, Date_Time, DW_ID, DW_Name, InvoiceNO) values "
                 "('CK0001', 4, '销售出库', 'P1', 1999, 1, 'SN10001', '黑', '8G', '总仓', '" + recent + " 10:00:00', 'C1', '华星公司', ''), "
                 "('LS0001', 4, '零售', 'P1', 1999, 1, 'SN20001', '白', '4G', '总仓', '2020-01-01 10:00:00', 'M1', '李会员', ''), "
                 "('LS0002', 4, '零售', 'P2', 999, 1, 'SN30001', '红', '', '总仓', '" + recent + " 09:00:00', '', '路人甲', '13600000003'), "
                 "('RK0001', 2, '采购进货', 'P1', 1500, 1, 'SN40001', '黑', '', '总仓', '2020-01-01 10:00:00', '', '', '')");
    }
    // The form is made through the registry and handed to the caller, who owns it. The window must
    // be active before it is returned, because the tests send keys and check which box has the
    // focus.
    std::unique_ptr<TF_Wxdj_Add> dialog()
    {
        std::unique_ptr<TF_Wxdj_Add> d(qobject_cast<TF_Wxdj_Add*>(FormRegistry::make(tp::forms::TF_Wxdj_Add)));
        EXPECT_TRUE(d);
        if (d) {
            d->show();
            d->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(d.get()));
        }
        return d;
    }
    // Setting the text alone stands for typing; the Return key is what starts the lookup.
    static void typeSerial(TF_Wxdj_Add& d, const QString& text)
    {
        d.AdvComboBox_ch->setEditText(text);
        QTest::keyClick(d.AdvComboBox_ch->lineEdit(), Qt::Key_Return);
    }
    // In button order; index 2 is the in-shop route, 店内维修.
    static QList<bool> enabledRoutes(const TF_Wxdj_Add& d)
    {
        return {d.RadioButton_Wx[0]->isEnabled(), d.RadioButton_Wx[1]->isEnabled(), d.RadioButton_Wx[2]->isEnabled()};
    }
};

// inWarranty gets the day as an argument and needs no dialog, so these cases run once, without a
// server or the clock.
TEST(IntakeWarranty, CalendarMonthsFromTheSaleAtItsTimeOfDay)
{
    // The results fit a comparison of today's 00:00 with the sale moved on by bxq months, where
    // equal counts as expired. A sale on 2025-03-15 at 10:00 plus 12 ends on 2026-03-15 at 10:00
    // and still covers that day; one at 00:00 does not. Short months end on their last day: 29
    // February 2024 plus 12 gives 28 February 2025.
    const struct {
        const char* sold;
        int bxq;
        QDate today;
        bool in;
    } cases[] = {{"2026-01-31 10:00:00", 1, QDate(2026, 2, 28), true},   // expires 28 February 10:00
                 {"2026-01-31 10:00:00", 1, QDate(2026, 3, 1), false},
                 {"2025-03-15 00:00:00", 12, QDate(2026, 3, 15), false}, // exactly bxq months ago at 00:00
                 {"2025-03-15 10:00:00", 12, QDate(2026, 3, 15), true},  // the same day at 10:00
                 {"2025-03-15 10:00:00", 12, QDate(2026, 3, 16), false},
                 {"2024-02-29 12:00:00", 12, QDate(2025, 2, 28), true},
                 {"2026-03-01 08:00:00", 0, QDate(2026, 3, 1), true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.sold) + " +" + std::to_string(c.bxq) + " on " + c.today.toString("yyyy-MM-dd").toStdString());
        EXPECT_EQ(TF_Wxdj_Add::inWarranty(QDateTime::fromString(c.sold, "yyyy-MM-dd hh:mm:ss"), c.bxq, c.today), c.in);
    }
}

TEST_P(Intake, TheWarrantyPresetsTheRouteAndOtherLocksIt)
{
    auto d = dialog();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->windowTitle(), "添加维修登记");
    EXPECT_TRUE(d->RadioButton_Bx[0]->isChecked());
    EXPECT_EQ(d->DateTimePicker_Djrq->date(), QDate::currentDate());
    // Which warranty button is clicked, which route must then be chosen, and which routes stay
    // enabled. Button 0 comes last, to show that the locks set by the other two are lifted again.
    const struct {
        int button, route;
        QList<bool> enabled;
    } cases[] = {{1, 2, {false, true, true}}, {2, 2, {false, false, true}}, {0, 0, {true, true, true}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        d->RadioButton_Bx[c.button]->click();
        EXPECT_TRUE(d->RadioButton_Wx[c.route]->isChecked());
        EXPECT_EQ(enabledRoutes(*d), c.enabled);
    }
    // the lists of Sys_Setup and the active handlers of the branch
    EXPECT_EQ(d->AdvComboBox_ys->count(), 2);
    EXPECT_EQ(d->AdvComboBox_gzsm->itemText(1), "屏碎");
    EXPECT_EQ(d->AdvComboBox_jbr->count(), 2);
}

TEST_P(Intake, TheSerialLookupFillsTheDeviceTheOwnerAndTheWarranty)
{
    auto d = dialog();
    ASSERT_TRUE(d);
    // a customer typed by hand gives way to the owner of a wholesale-sold unit
    d->AdvEdit_Khmc->setText("手输客户");
    typeSerial(*d, "SN10001");
    // The stock row holds just the customer's number and name. The contact and the address checked
    // next are in CustomerBasic, so the lookup must have followed the number C1.
    EXPECT_EQ(d->AdvEdit_Khmc->text(), "华星公司");
    EXPECT_EQ(d->AdvEdit_Lxr->text(), "王经理");
    EXPECT_EQ(d->AdvEdit_Lxdz->text(), "深南路1号");
    EXPECT_EQ(d->AdvComboBox_ys->currentText(), "黑");
    EXPECT_EQ(d->AdvEdit_Spmc->text(), "A100手机");
    EXPECT_EQ(d->AdvEdit_Pz->text(), "8G");
    EXPECT_EQ(d->DateTimePicker_Xsrq->date(), QDate::currentDate().addMonths(-2));
    EXPECT_TRUE(d->RadioButton_Bx[0]->isChecked()) << "sold two months ago, twelve months' warranty";
    EXPECT_TRUE(d->RadioButton_Wx[0]->isChecked());
    EXPECT_TRUE(d->AdvComboBox_ys->hasFocus()) << "Enter goes on to the colour";

    // a member's terminal sale, long out of warranty
    typeSerial(*d, "SN20001");
    // A member has no separate contact person, so the name is expected in both boxes. The phone
    // and address come from the Member row.
    EXPECT_EQ((QStringList{d->AdvEdit_Khmc->text(), d->AdvEdit_Lxr->text(), d->AdvEdit_Lxdh->text(), d->AdvEdit_Lxdz->text()}),
              (QStringList{"李会员", "李会员", "13700000001", "会员路2号"}));
    // Sold at the start of 2020 with twelve months' warranty, so the unit is out of warranty and
    // the in-shop route is preset.
    EXPECT_TRUE(d->RadioButton_Bx[1]->isChecked());
    EXPECT_TRUE(d->RadioButton_Wx[2]->isChecked());

    // a sale without a party: the name on the document and its invoice number as the phone
    typeSerial(*d, "SN30001");
    EXPECT_EQ((QStringList{d->AdvEdit_Khmc->text(), d->AdvEdit_Lxr->text(), d->AdvEdit_Lxdh->text(), d->AdvEdit_Lxdz->text()}),
              (QStringList{"路人甲", "路人甲", "13600000003", ""}));
    EXPECT_TRUE(d->RadioButton_Bx[1]->isChecked()) << "one month's warranty, sold two months ago";

    // never sold here (a received unit is no sale): 其它, only the in-shop route
    typeSerial(*d, "SN40001");
    EXPECT_TRUE(d->RadioButton_Bx[2]->isChecked());
    EXPECT_EQ(enabledRoutes(*d), (QList<bool>{false, false, true}));
    EXPECT_EQ(d->AdvEdit_Khmc->text(), "路人甲") << "the other boxes keep their contents";

    // a fragment found in several sold units: the picker chooses one
    QStringList offered;
    ModalScript script;
    script.then([&](QWidget* w) {
        auto* p = qobject_cast<TF_SelectCh*>(w);
        if (!p) return false;
        for (const QStringList& r : shelltest::shownCells(*p->DBGridEh1, {"ch"})) offered << r.first();
        // The wanted unit is made current before the button takes it, so the result does not
        // depend on the order of the rows.
        p->DBGridEh1->dataSet()->Locate("ch", "SN20001");
        ModalScript::click(p->SpeedButton1);
        return true;
    });
    typeSerial(*d, "0001");
    // Sorted because the order in which the units are offered is not what is tested.
    offered.sort();
    // SN40001 contains the fragment too, but it was received and not sold, so it is missing here.
    EXPECT_EQ(offered, (QStringList{"SN10001", "SN20001", "SN30001"}));
    EXPECT_EQ(d->AdvComboBox_ch->currentText(), "SN20001");
    EXPECT_EQ(d->AdvEdit_Khmc->text(), "李会员");
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
}

TEST_P(Intake, ChoosingACustomerOrAMemberOffersTheirSoldUnits)
{
    auto d = dialog();
    ASSERT_TRUE(d);
    // Leftover text, there to show that taking a customer clears the device boxes first.
    d->AdvEdit_Spbz->setText("旧信息");
    ModalScript script;
    script.then([&](QWidget* w) {
        auto* p = qobject_cast<TF_SelectKh*>(w);
        if (!p) return false;
        EXPECT_EQ(shelltest::shownRows(*p->DBGridEh1), 1);
        ModalScript::click(p->SpeedButton2);
        return true;
    });
    // The first entry of the menu opens the customer picker; the second, used further down, opens
    // the member picker.
    d->PopupMenu_Kh->actions().at(0)->trigger();
    EXPECT_EQ(script.remaining(), 0);
    EXPECT_EQ(d->AdvEdit_Khmc->text(), "华星公司");
    EXPECT_EQ(d->AdvEdit_Lxdh->text(), "0755-1");
    EXPECT_EQ(d->AdvEdit_Spbz->text(), "") << "cleared before the customer is taken";
    // One of the three sales was made to C1, so its serial is the whole list and is chosen without
    // a question.
    EXPECT_EQ(d->AdvComboBox_ch->count(), 1);
    EXPECT_EQ(d->AdvComboBox_ch->currentText(), "SN10001");
    EXPECT_EQ(d->AdvEdit_Spmc->text(), "A100手机") << "the first unit is looked up";

    // the member picker: its type filter, then a member with a terminal sale
    ModalScript members;
    // Rows shown at three moments: unfiltered, by type, and by name.
    QList<int> counts;
    members.then([&](QWidget* w) {
        auto* p = qobject_cast<TF_SelectMember*>(w);
        if (!p) return false;
        EXPECT_EQ(p->AdvComboBox1->itemText(0), "所有类型");
        counts << shelltest::shownRows(*p->DBGridEh1);
        p->AdvComboBox1->setCurrentText("银卡");
        p->SpeedButton1->click();
        counts << shelltest::shownRows(*p->DBGridEh1);
        // The type goes back to 所有类型 before the name is searched. The member wanted is of type 金卡
        // and would stay hidden behind the 银卡 filter.
        p->AdvComboBox1->setCurrentIndex(0);
        p->Edit1->setText("李");
        QTest::keyClick(p->Edit1, Qt::Key_Return);
        counts << shelltest::shownRows(*p->DBGridEh1);
        ModalScript::click(p->SpeedButton2);
        return true;
    });
    d->PopupMenu_Kh->actions().at(1)->trigger();
    // Both members, the single 银卡 member, then the single name that matches.
    EXPECT_EQ(counts, (QList<int>{2, 1, 1}));
    EXPECT_EQ(d->AdvEdit_Khmc->text(), "李会员");
    EXPECT_EQ(d->AdvComboBox_ch->currentText(), "SN20001");
    EXPECT_TRUE(d->RadioButton_Bx[1]->isChecked());
}

TEST_P(Intake, SavingChecksThenStoresTheOrderAndPrintsWhenAsked)
{
    // Collects the print jobs, so that the test can count them and read their variables.
    printtest::JobRecorder jobs;
    auto d = dialog();
    ASSERT_TRUE(d);
    d->AdvComboBox_jbr->setCurrentIndex(-1);
    d->AdvComboBox_gzsm->setEditText("");
    // Each row breaks one field and leaves the other two valid, so the message and the focus can
    // be tied to that field. Blanks alone count as empty.
    const struct {
        const char* name;
        const char* fault;
        int handler;
        const char* message;
        QWidget* focus;
    } checks[] = {{"   ", "屏碎", 0, "请选择或输入客户名称！", d->AdvEdit_Khmc},
                  {"张三", "  ", 0, "请选择或输入故障说明！", d->AdvComboBox_gzsm},
                  {"张三", "屏碎", -1, "请选择经办人！", d->AdvComboBox_jbr}};
    // Qt reports a focus widget for the active window, so the dialog is made active before the
    // focus is checked.
    d->activateWindow();
    for (const auto& c : checks) {
        boxes.clear();
        d->AdvEdit_Khmc->setText(QString::fromUtf8(c.name));
        d->AdvComboBox_gzsm->setEditText(QString::fromUtf8(c.fault));
        d->AdvComboBox_jbr->setCurrentIndex(c.handler);
        EXPECT_FALSE(d->save());
        EXPECT_EQ(boxes.texts(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(boxes.last().request.caption, "系统信息");
        EXPECT_EQ(QApplication::focusWidget(), c.focus) << c.message;
    }
    EXPECT_EQ(one("select count(*) from Wxjl").toInt(), 0);

    boxes.clear();
    // The blanks around the name are there to be trimmed; the stored name is expected without
    // them.
    d->AdvEdit_Khmc->setText(" 张三 ");
    d->AdvEdit_Lxdh->setText("13800000001");
    // An apostrophe would end a quoted SQL text, so reading the same serial back shows that it was
    // stored as plain data.
    d->AdvComboBox_ch->setEditText("IMEI'9");
    // Button 1 also presets the in-shop route, which is why the stored row is expected to hold
    // Wxjl_Bxzt 1 and Wxjl_Wxzt 2 without a click on a route.
    d->RadioButton_Bx[1]->click();
    d->AdvComboBox_jbr->setCurrentText("王五");
    d->AdvComboBox_gzsm->setEditText("屏碎");
    d->AdvEdit_Wxbz->setText("加急");
    // This box asks for the receipt to be printed on saving, and its state is kept for the next
    // opening.
    d->CheckBox2->click();
    // Enter in the remark saves
    d->AdvEdit_Wxbz->setFocus();
    QTest::keyClick(d->AdvEdit_Wxbz, Qt::Key_Return);
    EXPECT_EQ(d->result(), QDialog::Accepted);
    // The dialog learns its order number from the save; the rows and the receipt below are looked
    // up by it.
    const QString id = d->orderId();
    EXPECT_TRUE(id.startsWith("WX")) << id.toStdString();
    EXPECT_EQ(stateOf(id), 0);
    EXPECT_EQ((QStringList{col(id, "Wxjl_Khmc"), col(id, "Wxjl_Ch"), col(id, "Wxjl_Bxzt"), col(id, "Wxjl_Wxzt"), col(id, "Wxjl_jbr"),
                           col(id, "U_Name"), col(id, "Chain_ID"), col(id, "Wxjl_djrq")}),
              (QStringList{"张三", "IMEI'9", "1", "2", "王五", "wx", "01", today()}));
    ASSERT_EQ(jobs.jobs.size(), 1);
    EXPECT_FALSE(jobs.last().preview) << "printed at once";
    EXPECT_EQ(jobs.var("维修单号"), id);
    EXPECT_EQ(jobs.var("保修状态"), "过保");
    EXPECT_EQ(jobs.var("维修状态"), "店内维修");
    // A successful save also writes the fault, the handler and the print choice under F_Wxdj_Add,
    // where a new dialog finds them.
    tp::IniFile ini = U_Public::SysSetupIni();
    EXPECT_EQ(ini.ReadString("F_Wxdj_Add", "AdvComboBox_gzsm", ""), "屏碎");
    EXPECT_TRUE(ini.ReadBool("F_Wxdj_Add", "CheckBox2", false));
    EXPECT_EQ(ini.ReadString("F_Wxdj_Add", "AdvComboBox_jbr", ""), "王五");

    // the next opening restores the choices
    auto again = dialog();
    EXPECT_EQ(again->AdvComboBox_jbr->currentText(), "王五");
    EXPECT_EQ(again->AdvComboBox_gzsm->currentText(), "屏碎");
    EXPECT_TRUE(again->CheckBox2->isChecked());
    // a preview before the first save has no order number
    again->Button3->click();
    EXPECT_TRUE(jobs.last().preview);
    EXPECT_EQ(jobs.var("维修单号"), "");
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
}

TEST_P(Intake, AChangeOfAnOrderMovedOnIsRefusedAndTheDialogStays)
{
    order("WX1", 0, 0);
    auto d = dialog();
    ASSERT_TRUE(d);
    // The values of an existing order. Handing them over with setOrder turns the dialog from
    // adding to changing, as its title then shows.
    repair::IntakeValues v;
    v.id = "WX1";
    v.khmc = "张三";
    v.gzsm = "不开机";
    v.jbr = "李四";
    v.djrq = today();
    d->setOrder(v);
    EXPECT_EQ(d->windowTitle(), "修改维修登记");
    EXPECT_EQ(d->AdvComboBox_jbr->currentText(), "李四");
    // The state changes after the dialog was filled, so the refusal must come from the save and
    // not from the opening.
    ts->exec("update Wxjl set Wxjl_Khwxzt = 1 where Wxjl_ID = 'WX1'"); // sent meanwhile
    d->AdvEdit_Khmc->setText("李四");
    EXPECT_FALSE(d->save());
    ASSERT_EQ(boxes.count(), 1);
    // Just the opening words are compared; the rest of the text is left open.
    EXPECT_TRUE(boxes.last().request.text.startsWith("服务器返回提示！")) << boxes.last().request.text.toStdString();
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(col("WX1", "Wxjl_Khmc"), "张三");
    // With the state back at 0 the same dialog saves on the second attempt, and the name typed
    // before the refusal is the one stored.
    ts->exec("update Wxjl set Wxjl_Khwxzt = 0 where Wxjl_ID = 'WX1'");
    boxes.clear();
    EXPECT_TRUE(d->save());
    EXPECT_EQ(col("WX1", "Wxjl_Khmc"), "李四");
    EXPECT_EQ(one("select count(*) from Wxjl").toInt(), 1) << "a change makes no new order";
}

// Runs the dialog tests once for each engine; the calendar test above stands outside this suite.
INSTANTIATE_TEST_SUITE_P(Engines, Intake, ::testing::ValuesIn(testkit::testEngines()));

} // namespace
