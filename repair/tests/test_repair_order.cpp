// What every repair list and stage shares, against a server in the test process on each engine,
// after the program's start-up and login: the list's scope, search and branch; the checked moves
// (a stale list changes nothing); the repair SMS; the receipts' variables.
#include "OrderPanels.h"
#include "RepairList.h"
#include "RepairOrder.h"
#include "RepairReceipt.h"
#include "RepairSms.h"
#include "repair_test_support.h"

#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/F_Send_SMS.h"
#include "client_shell/tests/print_test_support.h"
#include "protocol/StatementsRepair.h"
#include "server_access/ClientDataSet.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

using namespace repairtest;

namespace {

// A list of the repair-point route's first two states, as the send list is made.
class TestList : public TRepairList {
public:
    // addScope() returns the index by which the grid is reached, so the columns can be set only
    // after it, and finishSetup() closes the construction. The state texts in s.states are what
    // the state column shows, and s.filter supplies the filter buttons in the same order, after
    // one button for no filter.
    TestList() : TRepairList(listSetup(QStringLiteral("F_Test_List"), QStringLiteral("测试列表")))
    {
        repair::Scope s;
        s.routes = repair::PointRoutes;
        s.states = {{0, QStringLiteral("已登记待返厂")}, {1, QStringLiteral("已返厂")}};
        s.filter = {{QStringLiteral("待返厂"), 0}, {QStringLiteral("已返厂"), 1}};
        s.stageColumns = {QStringLiteral("Wxjl_Fc_Fcrq"), QStringLiteral("Wxjl_Fc_Wxdmc")};
        const int t = addScope(windowTitle(), QStringLiteral("DBGridEh1"), QStringLiteral("CDS_Wx"), s);
        grid(t)->setColumns({{"Wxjl_ID", "单据信息|维修单号", 0, FooterValueType::StaticText, "记录数："},
                             {"Wxjl_jrrq", "单据信息|添加日期", 0, FooterValueType::Count},
                             {"Wxjl_Khwxztsm", "返厂信息|返厂状态"},
                             {"Wxjl_Fc_Wxdmc", "返厂信息|维修点"},
                             {"Wxjl_Khmc", "客户信息|客户名称"},
                             {"Wxjl_Bxztsm", "手机信息|保修状态"},
                             {"Wxjl_Wxztsm", "维修登记信息|维修状态"}});
        finishSetup();
    }
    DBGridEh* g() const { return grid(0); }
};

class RepairOrder : public Shop {
protected:
    // A fixture's constructor runs before SetUp(), so the folder is already set by then. The
    // receipt test needs it to find the templates under report/.
    RepairOrder() { programFolder = printtest::binFolder(); } // the print templates
};

// One order differs from the list's scope in exactly one respect at a time: WX3 by route, WX4 by
// state, WX5 by date. WX1, WX2 and WX6 fit, and between them cover both routes and both states of
// the list.
TEST_P(RepairOrder, AListOpensEmptyOnTodayAndListsItsRoutesStatesAndSearch)
{
    order("WX1", 0, 0);
    order("WX2", 1, 1);
    order("WX3", 2, 0);                        // in-shop: never on a repair-point list
    order("WX4", 0, 2);                        // back: not this list's state
    order("WX5", 0, 0, "2020-03-01");          // an older intake
    order("WX6", 1, 0, today(), "01", "O'Neil");
    TestList w;
    w.show();
    EXPECT_EQ(w.DateTimePicker1->date(), QDate::currentDate());
    EXPECT_EQ(w.DateTimePicker2->date(), QDate::currentDate());
    EXPECT_EQ(shelltest::shownRows(*w.g()), 0) << "nothing is read until the first query";

    w.BitBtn1->click();
    // no order is asked for: the rows as the server gives them
    QStringList ids = shownColumn(*w.g(), "Wxjl_ID");
    ids.sort();
    EXPECT_EQ(ids, (QStringList{"WX1", "WX2", "WX6"}));
    // ids has been sorted and no longer matches the grid's rows, so the position is looked up in a
    // fresh, unsorted column. A missing order gives -1, which the assertion stops before it
    // reaches at().
    const int wx2 = shownColumn(*w.g(), "Wxjl_ID").indexOf("WX2");
    ASSERT_GE(wx2, 0);
    // The state text comes from the scope's own table, where 1 is 已返厂, and the route text from the
    // order's route 1.
    EXPECT_EQ(shelltest::shownCells(*w.g(), {"Wxjl_Khwxztsm", "Wxjl_Bxztsm", "Wxjl_Wxztsm"}).at(wx2),
              (QStringList{"已返厂", "在保", "过保手机返厂(维修站)维修"}));
    EXPECT_EQ(shelltest::shownFooters(*w.g(), {"Wxjl_ID", "Wxjl_jrrq"}), (QStringList{"记录数：", "3"}));

    // the state filter runs the query at once
    w.filterButtons(0).at(2)->click();
    EXPECT_EQ(shownColumn(*w.g(), "Wxjl_ID"), (QStringList{"WX2"}));
    // Without this reset the next search would find nothing, because WX6 is in state 0 and the
    // filter still asks for state 1.
    w.filterButtons(0).at(0)->click();

    // a quote in the search is a character of the name
    w.AdvEdit_cx->setText(QStringLiteral("O'N"));
    QTest::keyClick(w.AdvEdit_cx, Qt::Key_Return);
    EXPECT_EQ(shownColumn(*w.g(), "Wxjl_ID"), (QStringList{"WX6"}));
    // Pasted into a statement unquoted, this text would end the string and make the condition true
    // for every order. An empty grid shows that it is compared as plain text.
    w.AdvEdit_cx->setText(QStringLiteral("0001' or '1'='1"));
    w.BitBtn1->click();
    EXPECT_EQ(shelltest::shownRows(*w.g()), 0);

    // the period is the intake date's range
    w.AdvEdit_cx->clear();
    w.DateTimePicker1->setDate(QDate(2020, 3, 1));
    w.DateTimePicker2->setDate(QDate(2020, 3, 1));
    w.BitBtn1->click();
    EXPECT_EQ(shownColumn(*w.g(), "Wxjl_ID"), (QStringList{"WX5"}));
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
}

TEST_P(RepairOrder, WithoutRightTwelveAListShowsOnlyTheOperatorsBranch)
{
    order("WX1", 0, 0, today(), "01");
    order("WX2", 0, 0, today(), "02");
    // wx logged in at the start; wx2 takes over at the shift handover
    for (const char* user : {"wx", "wx2"}) {
        SCOPED_TRACE(user);
        // The handover is skipped for wx, who is already logged in. It has to come before the list
        // is built, so that each pass opens a new list under its own operator.
        if (U_Public::U_Name != QLatin1String(user)) handOverTo(QString::fromLatin1(user));
        TestList w;
        w.show();
        w.BitBtn1->click();
        QStringList ids = shownColumn(*w.g(), "Wxjl_ID");
        ids.sort();
        EXPECT_EQ(ids, QByteArray(user) == "wx" ? QStringList({"WX1", "WX2"}) : QStringList({"WX1"}));
    }
}

// The send columns in the send statement's order.
QList<repair::Column> sendColumns(const QString& point, const QString& remark)
{
    const QStringList values{today(), point, QString(), QString(), QString(), QStringLiteral("李四"), remark};
    QList<repair::Column> out;
    for (int i = 0; i < values.size(); ++i) out << repair::Column::text(repair::SendGroup.texts.at(i), values.at(i));
    return out;
}

// A move succeeds only if the stored order still has the state, and belongs to the routes, that
// the caller's Shown names. Otherwise it returns Stale, shows one message and writes nothing. The
// test takes WX1 through states 0, 1, 0, 1, 2, 1 and 0 and tries mismatched moves on the way.
TEST_P(RepairOrder, AMoveCountsOnlyWhenTheOrderWasStillAsTheListShowedIt)
{
    namespace S = tp::Statements::repair;
    ts->exec("insert into Wxd (Wxd_ID, Wxd_Mc) values ('D1', '华强维修站'), ('D2', '别的站')");
    order("WX1", 0, 0);
    // Both lists read WX1 in state 0 before anything changes, like two workstations looking at the
    // same order.
    TestList a, b;
    for (TestList* w : {&a, &b}) {
        w->show();
        w->BitBtn1->click();
        ASSERT_EQ(shownColumn(*w->g(), "Wxjl_ID"), (QStringList{"WX1"}));
    }
    // The quote in the remark checks that column values, like search texts, are stored character
    // for character.
    const QList<repair::Column> send = sendColumns(QStringLiteral("华强维修站"), QStringLiteral("屏'碎"));
    ASSERT_EQ(repair::move(S::send, a.shown(), repair::Sent, send), repair::Moved::Done);
    EXPECT_EQ(stateOf("WX1"), 1);
    EXPECT_EQ(col("WX1", "Wxjl_Fc_bz"), "屏'碎");
    // Only a is read again. It now shows state 1, which its later cancel depends on, while b
    // deliberately keeps the outdated state 0.
    a.requery("WX1");
    EXPECT_EQ(shelltest::shownCells(*a.g(), {"Wxjl_Khwxztsm", "Wxjl_Fc_Wxdmc"}).at(0), (QStringList{"已返厂", "华强维修站"}));
    EXPECT_TRUE(boxes.texts().isEmpty());

    // b still shows the order registered: its move and the intake delete change nothing
    EXPECT_EQ(repair::move(S::send, b.shown(), repair::Sent, sendColumns(QStringLiteral("别的站"), QString())), repair::Moved::Stale);
    // removeIntake() receives just the id, so the refusal comes from the stored state: an order
    // that has been sent can no longer be deleted.
    EXPECT_EQ(repair::removeIntake(b.shown().id), repair::Moved::Stale);
    EXPECT_EQ(boxes.texts(), (QStringList{repair::StaleText, repair::StaleText}));
    EXPECT_EQ(stateOf("WX1"), 1);
    EXPECT_EQ(col("WX1", "Wxjl_Fc_Wxdmc"), "华强维修站");

    // a's cancel clears the send columns
    boxes.clear();
    ASSERT_EQ(repair::move(S::sendCancel, a.shown(), repair::Registered, repair::SendGroup.cleared()), repair::Moved::Done);
    EXPECT_EQ(stateOf("WX1"), 0);
    EXPECT_EQ(col("WX1", "Wxjl_Fc_Wxdmc"), "");

    // an in-shop stage's statement never moves an order of the repair point's route
    const QList<repair::Column> estimate{repair::Column::text("Wxjl_Gj_Gjrq", today()), repair::Column::text("Wxjl_Gj_Gjjbr", "李四"),
                                         repair::Column::text("Wxjl_Gj_bz", ""),        repair::Column::text("Wxjl_Gj_Wxxm", ""),
                                         repair::Column::money("Wxjl_Gj_Cb", {}),       repair::Column::money("Wxjl_Gj_Je", {})};
    // State 0 is what the order really has, so the refusal can only come from the route: WX1 has
    // route 0, which is not an in-shop one.
    EXPECT_EQ(repair::move(S::estimate, repair::Shown{"WX1", 0, repair::ShopRoutes}, repair::Estimated, estimate), repair::Moved::Stale);
    EXPECT_EQ(boxes.texts(), (QStringList{repair::StaleText}));
    EXPECT_EQ(stateOf("WX1"), 0);

    // money is compared as written; each cancel goes one stage back, and the delete of a registered
    // order is read back as gone
    boxes.clear();
    // From here the expected id, state and routes are written by hand, so the steps need no list
    // to be read again in between.
    const repair::Shown fresh{"WX1", 0, repair::PointRoutes};
    ASSERT_EQ(repair::move(S::send, fresh, repair::Sent, send), repair::Moved::Done);
    const QList<repair::Column> back{repair::Column::text("Wxjl_Fh_Fhrq", today()), repair::Column::text("Wxjl_Fh_jbr", "李四"),
                                     repair::Column::money("Wxjl_Fh_je", tp::Currency::fromDouble(12.5)),
                                     repair::Column::money("Wxjl_Fh_cb", tp::Currency::fromDouble(3)), repair::Column::text("Wxjl_Fh_wxcs", "换屏"),
                                     repair::Column::text("Wxjl_Fh_ch", "")};
    ASSERT_EQ(repair::move(S::returned, repair::Shown{"WX1", 1, repair::PointRoutes}, repair::Back, back), repair::Moved::Done);
    EXPECT_EQ(col("WX1", "Wxjl_Fh_je"), "12.50");
    // The order is in state 2, so the delete is refused and leaves a message behind. That is why
    // the boxes are cleared before the final delete is checked.
    EXPECT_EQ(repair::removeIntake("WX1"), repair::Moved::Stale);
    ASSERT_EQ(repair::move(S::returnedCancel, repair::Shown{"WX1", 2, repair::PointRoutes}, repair::Sent, repair::ReturnGroup.cleared()),
              repair::Moved::Done);
    // Clearing a money column leaves it at zero, read as 0.00, while a cleared text column reads
    // as an empty string.
    EXPECT_EQ(col("WX1", "Wxjl_Fh_je"), "0.00");
    ASSERT_EQ(repair::move(S::sendCancel, repair::Shown{"WX1", 1, repair::PointRoutes}, repair::Registered, repair::SendGroup.cleared()),
              repair::Moved::Done);
    boxes.clear();
    EXPECT_EQ(repair::removeIntake("WX1"), repair::Moved::Done);
    EXPECT_FALSE(one("select count(*) from Wxjl").toInt());
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
}

// The repair SMS template as stored before the start.
class RepairSmsTemplate : public Shop {
protected:
    // The template is written during seeding, so that it is already stored when the program
    // starts.
    void seed() override
    {
        Shop::seed();
        repairSms(true, QStringLiteral("<客户名称>您好，手机已修好，欠款<欠款金额>元。<当前日期>"));
    }
};
class BlankRepairSmsTemplate : public Shop {
protected:
    // Two spaces instead of an empty string: a template of nothing but blanks has to count as
    // empty too.
    void seed() override
    {
        Shop::seed();
        repairSms(true, QStringLiteral("  "));
    }
};

TEST_P(RepairSmsTemplate, TheRepairSmsFillsOnlyDateAndTimeAndGoesToTheOrdersPhone)
{
    QString phone, text;
    // sendRepairSms() does not return while its modal dialog is open, so the dialog is read and
    // closed from a timer that fires inside the dialog's own event loop. It has to be started
    // before the call.
    QTimer::singleShot(50, [&] {
        auto* dlg = qobject_cast<TF_Send_SMS*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dlg);
        phone = dlg->AdvEdit1->text();
        text = dlg->Memo1->toPlainText();
        dlg->RzBitBtn2->click();
    });
    repair::sendRepairSms(QStringLiteral("13900000009"));
    EXPECT_EQ(phone, "13900000009");
    // The customer name is replaced by nothing and the amount by 0, as the call passes only a
    // phone number. Just the date receives a real value.
    EXPECT_EQ(text, "您好，手机已修好，欠款0元。" + today());
}

TEST_P(BlankRepairSmsTemplate, AnEmptyTemplateSendsNothingAndOpensNothing)
{
    bool opened = false;
    QTimer::singleShot(50, [&] { opened = QApplication::activeModalWidget() != nullptr; });
    repair::sendRepairSms(QStringLiteral("13900000009"));
    // With no dialog the call returns at once, before the 50 ms timer has fired. Waiting 80 ms
    // lets the timer look for a window; without it the check would pass without having tested
    // anything, and the timer would outlive the variable it refers to.
    QTest::qWait(80);
    EXPECT_FALSE(opened);
}

TEST_P(RepairOrder, TheReceiptsSetBothNamesOfEachPathsFields)
{
    printtest::JobRecorder jobs;
    repair::IntakeValues v;
    v.id = "WX9";
    v.khmc = "张三";
    v.ch = "SN77";
    v.spmc = "A100";
    v.bxzt = 2;
    v.wxzt = 1;
    v.wxbz = "登记备注";
    ASSERT_TRUE(repair::printIntake(v, true));
    ASSERT_EQ(jobs.jobs.size(), 1);
    EXPECT_TRUE(jobs.last().preview);
    EXPECT_TRUE(jobs.last().templatePath.endsWith("report/Wxdj.tpr"));
    // One value is set under both the handset name and the part name, so a template may use either
    // wording.
    for (const char* name : {"手机串号", "配件序列号"}) EXPECT_EQ(jobs.var(name), "SN77") << name;
    for (const char* name : {"手机品牌", "配件品牌"}) EXPECT_EQ(jobs.var(name), "A100") << name;
    EXPECT_EQ(jobs.var("保修状态"), "其它");
    EXPECT_EQ(jobs.var("维修状态"), "过保手机返厂(维修站)维修");
    EXPECT_EQ(jobs.var("备注信息"), "登记备注");
    // unknownNames lists names that the template uses but nobody set, so an empty list shows that
    // the receipt fills the whole template.
    EXPECT_TRUE(jobs.last().doc.unknownNames.isEmpty()) << jobs.last().doc.unknownNames.join('|').toStdString();
    EXPECT_TRUE(jobs.allText().contains("SN77"));

    struct Case {
        repair::PickupValues p;
        QString newSerial, technician;
    };
    repair::PickupValues point;
    point.newSerial = "SN88";
    point.amount = "120.00";
    point.remark = "取机备注";
    repair::PickupValues shop;
    shop.inShop = true;
    shop.technician = "王五";
    // Both routes print on the same template and differ in which field is filled: the repair point
    // gives a new serial and no technician, the shop a technician and no new serial. The unused
    // field has to be set to empty, not left out.
    for (const Case& c : {Case{point, "SN88", ""}, Case{shop, "", "王五"}}) {
        ASSERT_TRUE(repair::printPickup(v, c.p, false));
        EXPECT_FALSE(jobs.last().preview);
        EXPECT_TRUE(jobs.last().templatePath.endsWith("report/Wxjs1.tpr"));
        for (const char* name : {"新串号", "新序列号"}) EXPECT_EQ(jobs.var(name), c.newSerial) << name;
        EXPECT_EQ(jobs.var("维修员工"), c.technician);
        // v still carries the intake remark 登记备注. In the shop case the pickup remark is empty, and
        // the receipt has to print it empty without falling back to the intake one.
        EXPECT_EQ(jobs.var("备注信息"), c.p.remark) << "the pickup remark";
        EXPECT_TRUE(jobs.last().doc.unknownNames.isEmpty()) << jobs.last().doc.unknownNames.join('|').toStdString();
    }
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
}

TEST_P(RepairOrder, TheOrderPanelsShowTheRowInTheirWording)
{
    const QHash<QString, QString> row{{"Wxjl_Khmc", "张三"}, {"Wxjl_Ch", "SN1"}, {"Wxjl_Xsrq", "2026-01-05"}, {"Wxjl_Bxzt", "1"},
                                      {"Wxjl_djrq", "2026-02-01"}, {"Wxjl_Wxzt", "2"}, {"Wxjl_jbr", "王五"}, {"Wxjl_Gzsm", "不开机"}};
    // fill() asks for values by column name through this function. A column missing from the row
    // gives an empty string, so the panels also have to cope with absent values.
    auto value = [&](const char* c) { return row.value(QString::fromLatin1(c)); };
    TOrderPanels handset(TOrderPanels::Wording::Handset), part(TOrderPanels::Wording::Part);
    handset.fill(value);
    part.fill(value);
    EXPECT_EQ(handset.GroupBox_Sj->title(), "手机信息(以下内容不能编辑)");
    EXPECT_EQ(part.GroupBox_Sj->title(), "配件信息(以下内容不能编辑)");
    for (TOrderPanels* p : {&handset, &part}) {
        EXPECT_FALSE(p->GroupBox_Kh->isEnabled());
        EXPECT_EQ(p->AdvEdit_Khmc->text(), "张三");
        EXPECT_EQ(p->DateTimePicker_Xsrq->date(), QDate(2026, 1, 5));
        // The coded columns choose the buttons: Wxjl_Bxzt 1 checks this one, and Wxjl_Wxzt 2 is
        // used directly as the index into the route buttons.
        EXPECT_TRUE(p->RadioButton_Gb->isChecked());
        EXPECT_TRUE(p->RadioButton_Route[2]->isChecked());
        EXPECT_EQ(p->AdvComboBox_jbr->currentText(), "王五");
    }
    QStringList labels;
    for (QLabel* l : part.findChildren<QLabel*>()) labels << l->text();
    for (const char* l : {"序列号：", "配件品牌：", "配件配置："}) EXPECT_TRUE(labels.contains(QString::fromUtf8(l))) << l;
}

// A derived fixture is a test suite of its own in GoogleTest, so each of the three needs its own
// instantiation to run on the engines.
INSTANTIATE_TEST_SUITE_P(Engines, RepairOrder, ::testing::ValuesIn(testkit::testEngines()));
INSTANTIATE_TEST_SUITE_P(Engines, RepairSmsTemplate, ::testing::ValuesIn(testkit::testEngines()));
INSTANTIATE_TEST_SUITE_P(Engines, BlankRepairSmsTemplate, ::testing::ValuesIn(testkit::testEngines()));

} // namespace
