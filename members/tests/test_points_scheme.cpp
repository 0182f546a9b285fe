// The points scheme editor through the member frame of the main window, against a server in the
// test process on each engine: loading and saving each group, the type grid, the category rates
// with their cascade, the special goods, the clearing for admin only (client and server), and the
// member centre's copy, whose commands test their rights item first.
#include "TF_member_jffa.h"
#include "member_test_support.h"

#include "client_shell/CategoryTree.h"
#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/widgets/DecimalEdit.h"
#include "client_shell/F_Main.h"
#include "client_shell/Frames.h"
#include "client_shell/FormNames.h"
#include "client_shell/FormRegistry.h"
#include "client_shell/U_Public_Session.h"
#include "server_access/U_Public_Net.h"
#include "server_access/pCCU.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include "MemberTypes.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

using shelltest::ModalScript;
using shelltest::shownCells;
using shelltest::shownFooters;
using shelltest::shownRows;

// Tests change settings through the form and check them in the database with one() and num(), then
// in the form again where loading matters. The form docks in the main window, so a fresh load
// needs reopen(); the last test makes its own copy through the registry instead.
class PointsScheme : public membertest::MemberFormTest {
protected:
    // this shop's own member types, categories, goods and member, in place of the shared shop's;
    // Admin and op are operators beside admin, op without item 7.2
    void seed() override
    {
        ts->exec("insert into Member_Type (M_T_Name, Dzl, M_T_Jf, sx, xx, sjbz) values ('普通', 1, 20, 0, 1000, ''), ('金卡', 0.9, 5, 1000, 9000, '')");
        // Three levels in one chain, 手机 over 智能机 over 旗舰, with 配件 beside it. All start at rate 10,
        // so any other value shows exactly how far a change has reached.
        ts->exec("insert into Part_Class (Father_Num, Child_Num, NoteName, Folder, FileType, jf) values "
                 "('00000001', '00000002', '手机', 0, 0, 10), ('00000002', '00000003', '智能机', 0, 0, 10), "
                 "('00000003', '00000004', '旗舰', 0, 0, 10), ('00000001', '00000005', '配件', 0, 0, 10)");
        // P_Specifications holds the category number: P001 lies in 旗舰, two levels below 手机. P002
        // already has 5 special points, and P003 is stopped and must not be listed.
        ts->exec("insert into PartBasic (P_ID, P_Name, P_NameShort, P_Unit, P_Specifications, P_RetailPrice, P_Member_Price, P_StopUse, p_jf_zt, p_jf) "
                 "values ('P001', '手机A', 'SJA', '台', '00000004', 1999, 1899, 0, 0, 0), "
                 "('P002', '保护壳', 'BHK', '个', '00000005', 39, 35, 0, 1, 5), "
                 "('P003', '旧壳', 'JK', '个', '00000005', 9, 9, 1, 0, 0)");
        ts->exec("insert into Member (M_ID, M_Name, M_Type, M_State, M_Consume) values ('M001', '王五', '普通', 0, 500)");
        ts->exec("insert into M_Integral (M_ID, Date_Time, Integral, U_Name, Integral_bz) values ('M001', '2020-01-01 00:00:00', 40, 'admin', '期初积分')");
        // Differs from admin only in its capital letter, which is what the clearing test relies
        // on.
        addOperator(QStringLiteral("9A"), QStringLiteral("Admin"));
        addOperator(QStringLiteral("9B"), QStringLiteral("op"), {{QStringLiteral("U_Member"), refusing({2})}});
    }
    TF_member_jffa* open()
    {
        auto* b = main->F_hygl1->findChild<QAbstractButton*>(QStringLiteral("AdvShapeButton2"));
        EXPECT_TRUE(b);
        if (!b) return nullptr;
        b->click();
        auto* f = qobject_cast<TF_member_jffa*>(main->activeDockForm());
        EXPECT_TRUE(f);
        return f;
    }
    // Closes the form and opens a new one that loads from the database. The pointer is taken by
    // reference because the old form is gone afterwards; it is null if opening fails, so callers
    // must test it again.
    void reopen(TF_member_jffa*& f)
    {
        f->close();
        for (int i = 0; i < 3; ++i) {
            QApplication::processEvents();
            // processEvents alone does not deliver deferred deletes outside a running event loop,
            // so they are sent explicitly. Otherwise the closed form could linger and be mistaken
            // for a new one.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        f = open();
    }
    static QTreeWidgetItem* node(QTreeWidget* tree, const QString& caption)
    {
        // The iterator walks all levels of the tree, so nested categories are found as well. The
        // first match wins, which is enough because the seeded names are unique.
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if ((*it)->text(0) == caption) return *it;
        return nullptr;
    }
};

TEST_P(PointsScheme, SavesEachGroupAndLoadsItBack)
{
    ts->exec("update Member_JF set jf_zt=0, jf_je=10, jf_jf=1, jf_tjsp=1, jf_Double_zt=2, rq1='2026-01-01', rq2='2026-01-31', "
             "rq3='0100001', jf_Double_sr=1, jf_Double_sl=3, jfxf=100");
    TF_member_jffa* f = open();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->windowTitle(), "积分方案设置");
    EXPECT_TRUE(f->RadioButton1->isChecked());
    EXPECT_TRUE(f->AdvEdit1->isEnabled());
    EXPECT_EQ(f->AdvEdit1->text(), "10.00");
    EXPECT_EQ(f->AdvEdit2->text(), "1.00");
    EXPECT_TRUE(f->CheckBox1->isChecked());
    EXPECT_TRUE(f->CheckBox2->isChecked());
    // jf_Double_zt is 2 here: it ticks the multiplier box and selects weekdays rather than a date
    // range.
    EXPECT_TRUE(f->RadioButton5->isChecked());
    QStringList ticked;
    // CBox is counted from 1. The flags in rq3 start with Sunday: in 0100001 the second and the
    // seventh are set, which gives 星期一 and 星期六.
    for (int i = 1; i <= 7; ++i)
        if (f->CBox[i]->isChecked()) ticked << f->CBox[i]->text();
    EXPECT_EQ(ticked, (QStringList{"星期一", "星期六"}));
    // The stored range of January 2026 is not shown, because the weekday mode is active.
    EXPECT_EQ(f->DateTimePicker1->date(), QDate::currentDate()); // dates only with a date range
    EXPECT_TRUE(f->CheckBox3->isChecked());
    EXPECT_EQ(f->AdvEdit3->text(), "3");
    EXPECT_TRUE(f->CheckBox4->isChecked());
    EXPECT_EQ(f->AdvEdit4->text(), "100");

    // the basis group: another basis disables the amount boxes; an emptied box saves 0
    f->RadioButton3->click();
    EXPECT_FALSE(f->AdvEdit1->isEnabled());
    f->AdvEdit2->clear();
    f->CheckBox1->setChecked(false);
    f->Button1->click();
    EXPECT_EQ(boxes.last().request.text, "保存完成！");
    EXPECT_EQ(boxes.last().request.caption, "系统信息");
    // The third basis is stored as 2: jf_zt counts the choices from 0, as the load with 0 and
    // RadioButton1 showed.
    EXPECT_EQ(one("select jf_zt from Member_JF").toInt(), 2);
    EXPECT_DOUBLE_EQ(num("select jf_jf from Member_JF"), 0);
    EXPECT_EQ(one("select jf_tjsp from Member_JF").toInt(), 0);
    EXPECT_EQ(one("select rq3 from Member_JF").toString(), "0100001"); // other groups untouched

    // the multiplier group off: dates, weekdays, birthday flag and multiplier still stored
    f->CheckBox2->setChecked(false);
    for (int i = 1; i <= 7; ++i) f->CBox[i]->setChecked(false);
    f->DateTimePicker1->setDate(QDate(2026, 5, 1));
    f->DateTimePicker2->setDate(QDate(2026, 5, 7));
    f->AdvEdit3->setText("4");
    f->Button2->click();
    // The last two columns belong to the other groups. They must still hold 100 and 2, since each
    // button saves only its own group.
    const tp::DataPacket m = ts->query("select jf_Double_zt, rq1, rq2, rq3, jf_Double_sr, jf_Double_sl, jfxf, jf_zt from Member_JF");
    EXPECT_EQ(m.cell(0, 0).toInt(), 0);
    EXPECT_EQ(m.cell(0, 1).toString(), "2026-05-01");
    EXPECT_EQ(m.cell(0, 2).toString(), "2026-05-07");
    EXPECT_EQ(m.cell(0, 3).toString(), "0000000");
    EXPECT_EQ(m.cell(0, 4).toInt(), 1);
    EXPECT_EQ(m.cell(0, 5).toInt(), 4);
    EXPECT_EQ(m.cell(0, 6).toInt(), 100);
    EXPECT_EQ(m.cell(0, 7).toInt(), 2);

    // redemption off stores 0; the next load shows 0, disabled
    f->CheckBox4->setChecked(false);
    f->Button3->click();
    EXPECT_EQ(one("select jfxf from Member_JF").toInt(), 0);

    // a date range
    f->CheckBox2->setChecked(true);
    // Selects the date range before saving, so that the next load fills both date boxes from the
    // database, unlike the first load above.
    f->RadioButton4->setChecked(true);
    f->Button2->click();
    reopen(f);
    ASSERT_TRUE(f);
    // Comes from the jf_zt of 2 saved with the first group, so the later saves have not disturbed
    // it.
    EXPECT_TRUE(f->RadioButton3->isChecked());
    EXPECT_FALSE(f->CheckBox4->isChecked());
    EXPECT_EQ(f->AdvEdit4->text(), "0");
    EXPECT_FALSE(f->AdvEdit4->isEnabled());
    EXPECT_TRUE(f->RadioButton4->isChecked());
    EXPECT_EQ(f->DateTimePicker1->date(), QDate(2026, 5, 1));
    EXPECT_EQ(f->DateTimePicker2->date(), QDate(2026, 5, 7));
}

TEST_P(PointsScheme, TheTypeGridShowsItsRatesAndOpensTheTypeDialogByName)
{
    TF_member_jffa* f = open();
    ASSERT_TRUE(f);
    // The two limit columns exist and have titles, but are not among the visible ones.
    EXPECT_EQ(f->DBGridEh1->visibleColumnFields(), (QStringList{"M_T_Name", "M_T_Jf"}));
    EXPECT_EQ(f->DBGridEh1->columnTitle("sx"), "会员升级下限(元)");
    EXPECT_EQ(f->DBGridEh1->columnTitle("xx"), "会员升级上限(元)");
    EXPECT_EQ(shownCells(*f->DBGridEh1, {"M_T_Name", "M_T_Jf"}), (QList<QStringList>{{"普通", "20"}, {"金卡", "5"}}));
    // the type dialog the member module registers opens on the current row
    f->CDS_Type->setRecNo(2);
    // Values are collected while the dialog is open and compared after it has closed. If it never
    // opened, the map stays empty and the comparisons fail.
    QVariantMap seen;
    ModalScript script;
    script.then([&](QWidget* w) {
        auto* d = qobject_cast<TF_M_TypeBasic*>(w);
        if (!d) return false;
        seen["title"] = d->windowTitle();
        seen["Tag"] = d->Tag;
        seen["AdvEdit1"] = d->AdvEdit1->text();
        seen["AdvEdit2"] = d->AdvEdit2->text();
        seen["AdvEdit3"] = d->AdvEdit3->text();
        seen["AdvEdit4"] = d->AdvEdit4->text();
        seen["AdvEdit5"] = d->AdvEdit5->text();
        d->AdvEdit3->setText(QStringLiteral("8"));
        d->Button1->click();
        return true;
    });
    f->changeType();
    EXPECT_EQ(seen["title"].toString(), "修改会员类型");
    EXPECT_EQ(seen["AdvEdit1"].toString(), "金卡");
    EXPECT_EQ(seen["AdvEdit2"].toString(), "0.90");
    EXPECT_EQ(seen["AdvEdit3"].toString(), "5.00");
    EXPECT_EQ(seen["AdvEdit4"].toString(), "1000.00");
    EXPECT_EQ(seen["AdvEdit5"].toString(), "9000.00");
    // The dialog's Tag carries the id of the type being changed.
    EXPECT_EQ(seen["Tag"].toInt(), one("select id from Member_Type where M_T_Name='金卡'").toInt());
    EXPECT_EQ(shownCells(*f->DBGridEh1, {"M_T_Name", "M_T_Jf"}), (QList<QStringList>{{"普通", "20"}, {"金卡", "8"}}));
    // The list shows the new rate 8 and the cursor is still on the changed type, so refreshing
    // must not jump back to the first row.
    EXPECT_EQ(f->CDS_Type->RecNo(), 2);
}

TEST_P(PointsScheme, ACategoryRateReachesItsChildrenNotItsGrandchildren)
{
    TF_member_jffa* f = open();
    ASSERT_TRUE(f);
    // The item is used again after the first save, so the tree has to update its texts in place;
    // rebuilding it would leave this pointer dangling.
    QTreeWidgetItem* phones = node(f->TreeList1, "手机");
    ASSERT_TRUE(phones);
    EXPECT_EQ(phones->text(1), "10.00");
    struct Step {
        bool cascade;
        const char* rate;
    };
    // The order matters: the first step gives 手机 and 智能机 the rate 2.5, and the second checks that
    // the child still has it after its parent went to 0.
    for (const Step& s : {Step{true, "2.5"}, Step{false, ""}}) {
        SCOPED_TRACE(s.rate);
        ModalScript script;
        script.then([&](QWidget* w) {
            auto* d = qobject_cast<TF_splxjf*>(w);
            if (!d) return false;
            EXPECT_EQ(d->windowTitle(), "按商品类型积分");
            EXPECT_EQ(d->Label_Name->text(), "手机");
            d->AdvEdit1->setText(QString::fromLatin1(s.rate));
            d->CheckBox1->setChecked(s.cascade);
            QTest::keyClick(d, Qt::Key_F5);
            return true;
        });
        // The signal is emitted directly in place of a mouse double click, which would need the
        // item's position on screen.
        emit f->TreeList1->itemDoubleClicked(phones, 0);
        EXPECT_EQ(script.remaining(), 0);
        if (s.cascade) {
            EXPECT_DOUBLE_EQ(num("select jf from Part_Class where NoteName='手机'"), 2.5);
            EXPECT_DOUBLE_EQ(num("select jf from Part_Class where NoteName='智能机'"), 2.5);
            // The cascade ends after one level: 智能机 takes 2.5, while 旗舰 below it and 配件 beside it
            // stay at 10.
            EXPECT_DOUBLE_EQ(num("select jf from Part_Class where NoteName='旗舰'"), 10);
            EXPECT_DOUBLE_EQ(num("select jf from Part_Class where NoteName='配件'"), 10);
            EXPECT_EQ(phones->text(1), "2.50");
            EXPECT_EQ(node(f->TreeList1, "智能机")->text(1), "2.50");
            EXPECT_EQ(node(f->TreeList1, "旗舰")->text(1), "10.00");
        } else {
            // an emptied box is 0, the children keep theirs
            EXPECT_DOUBLE_EQ(num("select jf from Part_Class where NoteName='手机'"), 0);
            EXPECT_DOUBLE_EQ(num("select jf from Part_Class where NoteName='智能机'"), 2.5);
        }
    }
}

TEST_P(PointsScheme, SpecialGoodsAreSetAndClearedInTheList)
{
    TF_member_jffa* f = open();
    ASSERT_TRUE(f);
    ModalScript script;
    script.then([&](QWidget* w) {
        auto* list = qobject_cast<TF_tssp*>(w);
        if (!list) return false;
        EXPECT_EQ(list->windowTitle(), "特殊商品积分");
        // goods in use only
        QList<QStringList> rows = shownCells(*list->DBGridEh1, {"P_ID", "cx", "p_jf"});
        std::sort(rows.begin(), rows.end());
        // The cx column shows the category's name for the number stored with the goods, 00000004
        // becoming 旗舰.
        EXPECT_EQ(rows, (QList<QStringList>{{"P001", "旗舰", "0"}, {"P002", "配件", "5"}}));
        EXPECT_EQ(shownFooters(*list->DBGridEh1, {"P_ID", "P_Name"}), (QStringList{"记录数：", "2"}));
        // a category lists its own and its descendants' goods
        list->chooseNode(node(list->RzTreeView1, "手机"));
        // P001 lies two levels below 手机 and is still found, so this filter reaches deeper than the
        // rate cascade, which stops at the children.
        EXPECT_EQ(shownCells(*list->DBGridEh1, {"P_ID"}), (QList<QStringList>{{"P001"}}));
        // set P001 to 3 points a unit
        list->CDS_sp->First();
        // A second script for the dialog that opens on top of the list. It has to be ready before
        // Button2 is clicked, as the outer step is still running at that moment.
        ModalScript inner;
        inner.then([&](QWidget* d) {
            auto* s = qobject_cast<TF_tssp_set*>(d);
            if (!s) return false;
            EXPECT_EQ(s->Label_ID->text(), "P001");
            EXPECT_EQ(s->Label_Retail->text(), "1999.00");
            EXPECT_EQ(s->Label_Member->text(), "1899.00");
            EXPECT_FALSE(s->CheckBox1->isChecked());
            // The points box opens up only once the special rate is ticked, so the tick has to
            // come before the text.
            EXPECT_FALSE(s->AdvEdit1->isEnabled());
            s->CheckBox1->setChecked(true);
            s->AdvEdit1->setText("3");
            QTest::keyClick(s->AdvEdit1, Qt::Key_Return);
            return true;
        });
        list->Button2->click();
        // The list still shows only the 手机 branch and already has the new 3, so saving refreshes
        // the row and keeps the filter.
        EXPECT_EQ(shownCells(*list->DBGridEh1, {"P_ID", "p_jf"}), (QList<QStringList>{{"P001", "3"}}));
        // the root clears the search and lists everything again; clearing P002 stores 0 whatever was typed
        list->Edit1->setText("手机");
        list->chooseNode(list->RzTreeView1->topLevelItem(0));
        EXPECT_EQ(list->Edit1->text(), "");
        EXPECT_EQ(shownRows(*list->DBGridEh1), 2);
        // Makes P002 the current row, which is the one setGoods() works on.
        EXPECT_TRUE(list->CDS_sp->Locate("P_ID", "P002"));
        ModalScript clear;
        clear.then([&](QWidget* d) {
            auto* s = qobject_cast<TF_tssp_set*>(d);
            if (!s) return false;
            EXPECT_TRUE(s->CheckBox1->isChecked());
            EXPECT_EQ(s->AdvEdit1->text(), "5");
            // Typed while the box is still enabled; unticking afterwards must win, so 0 is stored
            // and not 9.
            s->AdvEdit1->setText("9");
            s->CheckBox1->setChecked(false);
            s->Button1->click();
            return true;
        });
        list->setGoods();
        // Closes the list, so that the click on Button5 below can return and the database checks
        // can run.
        ModalScript::click(list->Button3);
        return true;
    });
    f->Button5->click();
    EXPECT_EQ(script.remaining(), 0);
    EXPECT_EQ(one("select p_jf from PartBasic where P_ID='P001'").toInt(), 3);
    // The flag and the points are stored separately: ticking gives P001 1 and 3, unticking gives
    // P002 0 and 0.
    EXPECT_EQ(one("select p_jf_zt from PartBasic where P_ID='P001'").toInt(), 1);
    EXPECT_EQ(one("select p_jf from PartBasic where P_ID='P002'").toInt(), 0);
    EXPECT_EQ(one("select p_jf_zt from PartBasic where P_ID='P002'").toInt(), 0);
}

TEST_P(PointsScheme, ClearingIsForAdminExactly)
{
    TF_member_jffa* f = open();
    ASSERT_TRUE(f);
    // Both boxes are ticked, and the final run is expected to empty the points as well as the
    // consumption.
    f->CheckBox5->setChecked(true);
    f->CheckBox6->setChecked(true);

    // "Admin" is refused before anything is asked
    handOverTo(QStringLiteral("Admin"));
    f->Button4->click();
    // Exactly one message: the refusal. A question before it would make the count 2.
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().request.text, "该功能只能admin用户操作！");
    EXPECT_EQ(one("select M_Integral from Member").toInt(), 40);

    // No keeps everything
    handOverTo(QStringLiteral("admin"), QString());
    boxes.clear();
    boxes.answerNo();
    f->Button4->click();
    EXPECT_EQ(boxes.last().request.text, "确定要执行该功能吗?");
    EXPECT_EQ(one("select M_Integral from Member").toInt(), 40);

    // a connection the server knows under another operator is refused by the server
    QString msg;
    tp::OleVariant row;
    // msg goes through Yz_use and then into czydl, so the two calls must run in this order.
    // Afterwards the server knows the connection as Admin, while the client still works as admin
    // and lets the command through.
    ASSERT_EQ(U_Public::_Server->Yz_use(U_Public::Client_Database, QStringLiteral("Admin"), QStringLiteral("1"), msg, row), 0)
        << msg.toStdString();
    ASSERT_EQ(U_Public::_Server->czydl(U_Public::Client_Database, msg, QStringLiteral("Admin"), U_Public::sGUID, 50), 0) << msg.toStdString();
    boxes.clear();
    boxes.answerYes();
    f->Button4->click();
    // The prefix shows who refused: the client's own message, checked earlier, has the same
    // wording without it.
    EXPECT_EQ(boxes.last().request.text, "服务器返回提示！该功能只能admin用户操作！");
    EXPECT_EQ(one("select M_Integral from Member").toInt(), 40);
    // Puts the server side back to admin, without which the clearing below would be refused again.
    ASSERT_EQ(U_Public::_Server->Yz_use(U_Public::Client_Database, QStringLiteral("admin"), QString(), msg, row), 0) << msg.toStdString();
    ASSERT_EQ(U_Public::_Server->czydl(U_Public::Client_Database, msg, QStringLiteral("admin"), U_Public::sGUID, 50), 0) << msg.toStdString();

    boxes.clear();
    boxes.answerYes();
    f->Button4->click();
    EXPECT_EQ(boxes.last().request.text, "清除完成！");
    EXPECT_EQ(one("select M_Integral from Member").toInt(), 0);
    EXPECT_DOUBLE_EQ(num("select M_Consume from Member"), 0);
    // The history is balanced, not deleted: the opening 40 stays and a row of -40 joins it, so the
    // sum is 0 like the member's total.
    EXPECT_EQ(one("select sum(Integral) from M_Integral").toInt(), 0);
    EXPECT_EQ(one("select Integral_bz from M_Integral where Integral=-40").toString(), "积分清零");
}

TEST_P(PointsScheme, TheMemberCentresCopyTestsItsRightFirst)
{
    // Made through the registry and not docked in the main window, so the test owns the form and
    // the unique_ptr deletes it.
    std::unique_ptr<QWidget> made(FormRegistry::make(tp::forms::TF_member_jffa));
    auto* f = qobject_cast<TF_member_jffa*>(made.get());
    ASSERT_TRUE(f);
    // This property marks the copy as the member centre's, whose commands test the right before
    // doing anything.
    f->setProperty("memberCentre", true);
    f->show();
    handOverTo(QStringLiteral("op"));
    int notices = 0;
    ModalScript script;
    // Two steps for two refused commands: Enter in the redemption box and the click on Button1.
    for (int i = 0; i < 2; ++i)
        script.then([&](QWidget* w) {
            // Recognised by its class name only; its first push button closes it.
            if (QString(w->metaObject()->className()) != "TF_Popedom") return false;
            ++notices;
            ModalScript::click(w->findChild<QPushButton*>());
            return true;
        });
    // A disabled box would ignore the key press below, so it is enabled whatever state was loaded.
    f->AdvEdit4->setEnabled(true);
    f->CheckBox4->setChecked(true);
    f->AdvEdit4->setText("50");
    QTest::keyClick(f->AdvEdit4, Qt::Key_Return);
    f->Button1->click();
    EXPECT_EQ(notices, 2);
    // The value differs from the typed 50, so the refused Enter has saved nothing.
    EXPECT_NE(one("select jfxf from Member_JF").toInt(), 50);
    // granted: Enter in the redemption box saves its group
    handOverTo(QStringLiteral("admin"), QString());
    // The 50 typed before is still in the box; only the operator has changed, so the same key now
    // saves it.
    QTest::keyClick(f->AdvEdit4, Qt::Key_Return);
    EXPECT_EQ(boxes.last().request.text, "保存完成！");
    EXPECT_EQ(one("select jfxf from Member_JF").toInt(), 50);
}

INSTANTIATE_TEST_SUITE_P(Engines, PointsScheme, ::testing::ValuesIn(testkit::testEngines()));

} // namespace
