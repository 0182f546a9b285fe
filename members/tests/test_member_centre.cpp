// The member centre from the member frame after the real start-up: its pages, the list query and
// its filters, delete of the selected rows (one through the single call, several through the list
// call), add and change through the member dialog from another page, and the type page keeping the
// type filter in step.
#include "member_test_support.h"

#include "Cards.h"
#include "MemberCentre.h"
#include "MemberRecord.h"
#include "MemberTypes.h"
#include "StoredValue.h"
#include "TF_member_hyjf.h"
#include "TopUp.h"

#include <tuple>

#include <QAction>
#include <QCheckBox>
#include <QItemSelectionModel>
#include <QLabel>

namespace {

using namespace membertest;

// Drives the member centre the way an operator does, by tile, keys, buttons and menu actions, on
// four seeded members that differ in type, branch and state. Dialogs opened on the way are modal,
// so a ModalScript is prepared first, fills and closes the dialog while the triggering call is
// still running, and its remaining count of 0 proves that the dialog appeared. Answers to
// questions are likewise set before the action that asks. Afterwards the tests compare the grid,
// the current record of CDS_Hy and the tables, since the list has to follow what the server
// stored.
class MemberCentre : public MemberFormTest {
protected:
    void seed() override
    {
        // The base seed comes first because it creates the two member types that the members below
        // refer to.
        MemberFormTest::seed();
        ts->exec("insert into Chain (Chain_ID, Chain_Name) values ('02', '分店')");
        // Each filter has a member that stands out: 0002 alone has the gold type and branch 02,
        // 0003 alone is disabled (M_State 1), and 0004 is found by its short name zl. 0001 starts
        // with a password in clear text.
        ts->exec("insert into Member (M_ID, M_Name, M_NameShort, M_Type, M_Money, M_Integral, M_Consume, M_Tel, M_State, Chain_ID, M_Pass) values "
                 "('0001', '张三', 'zs', '普通会员', 0, 0, 0, '13900000001', 0, '01', 'x'), "
                 "('0002', '李四', 'ls', '金卡会员', 0, 0, 0, '13900000002', 0, '02', ''), "
                 "('0003', '王五', 'ww', '普通会员', 0, 0, 0, '', 1, '01', ''), "
                 "('0004', '赵六', 'zl', '普通会员', 0, 0, 0, '', 0, '01', '')");
    }
    TF_Member* open()
    {
        clickFrame("AdvShapeButton4");
        return docked<TF_Member>("F_Member");
    }
    // Opens the centre, lists everyone and makes the member `id` current.
    TF_Member* openOn(const char* id)
    {
        TF_Member* f = open();
        if (!f) return nullptr;
        // The centre opens with an empty list, so Locate would find nothing before this query.
        QTest::mouseClick(f->Button_cx, Qt::LeftButton);
        // A member that is not listed gives null too, so one ASSERT_TRUE in the caller covers both
        // the form and its current record.
        return f->CDS_Hy.Locate("M_ID", id) ? f : nullptr;
    }
    static QStringList ids(TF_Member& f)
    {
        QStringList out;
        for (const QStringList& r : shownCells(*f.DBGridEh1, {"M_ID"})) out << r.first();
        std::sort(out.begin(), out.end()); // no order is asked
        return out;
    }
    static void select(TF_Member& f, std::initializer_list<int> rows)
    {
        // Selecting through the selection model leaves Qt's current index alone, which lets a test
        // have one row selected and another current.
        QItemSelectionModel* sel = f.DBGridEh1->selectionModel();
        // Rows left selected from an earlier step would otherwise be counted in the delete
        // question.
        sel->clearSelection();
        for (int r : rows)
            sel->select(f.DBGridEh1->model()->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
};
INSTANTIATE_TEST_SUITE_P(Engines, MemberCentre, ::testing::ValuesIn(testkit::testEngines()));

TEST_P(MemberCentre, OpensWithItsPagesAndQueriesByItsFilters)
{
    TF_Member* f = open();
    ASSERT_TRUE(f);
    QStringList tabs;
    // The order matters beyond this test: others switch pages by position, 1 for the payment
    // records and 3 for the types and bonus tiers.
    for (int i = 0; i < f->PageControl1->count(); ++i) tabs << f->PageControl1->tabText(i);
    EXPECT_EQ(tabs, (QStringList{"会员信息", "会员交费记录", "会员积分记录", "会员类型及储值优惠", "会员积分方案", "会员IC卡设置"}));
    // the points forms of this module on their pages: the points history only, and the scheme
    EXPECT_TRUE(f->PageControl1->isTabEnabled(2));
    EXPECT_TRUE(f->PageControl1->isTabEnabled(4));
    ASSERT_TRUE(f->PointsRecords);
    ASSERT_TRUE(f->PointsScheme);
    EXPECT_TRUE(f->PointsScheme->property("memberCentre").toBool());
    auto* pointsTabs = f->PointsRecords->findChild<QTabWidget*>("PageControl1");
    ASSERT_TRUE(pointsTabs);
    EXPECT_FALSE(pointsTabs->isTabVisible(0));
    EXPECT_TRUE(f->N_PointsAdd->isEnabled());
    EXPECT_TRUE(f->N_PointsDec->isEnabled());
    ASSERT_TRUE(f->Cards); // the card settings inside the last page, without "退出"
    EXPECT_TRUE(f->Cards->Button2->isHidden());
    EXPECT_EQ(f->StatusBar1->text(), "  F2-添加会员 F3-修改会员 F4-删除会员 F5-会员交费 F6-导出会员 F7-导入会员 F8-打印 Esc-退出");
    // Nothing is queried on opening; the rows come with the first query.
    EXPECT_EQ(shownRows(*f->DBGridEh1), 0);
    // The password must not be offered as a column of the list.
    EXPECT_FALSE(f->DBGridEh1->columnFields().contains("M_Pass"));
    EXPECT_EQ(shownCells(*f->Types->DBGridEh3, {"M_T_Name"}), (QList<QStringList>{{"普通会员"}, {"金卡会员"}}));
    QStringList types;
    // The entry for all types stands at index 0, which is why setting index 0 further down removes
    // the filter.
    for (int i = 0; i < f->AdvComboBox1->count(); ++i) types << f->AdvComboBox1->itemText(i);
    EXPECT_EQ(types, (QStringList{"所有类型", "普通会员", "金卡会员"}));
    EXPECT_EQ(f->AdvComboBox2->itemText(0), "所有分店");

    QTest::mouseClick(f->Button_cx, Qt::LeftButton);
    // Three of the four: 0003 is disabled and stays out until the check box is set.
    EXPECT_EQ(ids(*f), (QStringList{"0001", "0002", "0004"}));
    EXPECT_EQ(shownFooters(*f->DBGridEh1, {"M_ID", "M_Name"}), (QStringList{"记录数：", "3"}));
    // The box queries by itself, as do the two filter lists below; the query button is not pressed
    // again.
    f->CheckBox1->click(); // the disabled member too
    EXPECT_EQ(ids(*f), (QStringList{"0001", "0002", "0003", "0004"}));
    f->CheckBox1->click();
    f->AdvComboBox1->setCurrentText(QStringLiteral("金卡会员"));
    EXPECT_EQ(ids(*f), QStringList{"0002"});
    f->AdvComboBox1->setCurrentIndex(0);
    f->AdvComboBox2->setCurrentText(QStringLiteral("分店"));
    EXPECT_EQ(ids(*f), QStringList{"0002"});
    f->AdvComboBox2->setCurrentIndex(0);
    // Each Enter replaces the previous search, so the check after the loop sees the result for the
    // last text, 王.
    for (const char* t : {"zl", "13900000001", "王"}) {
        type(f->AdvEdit1, QString::fromUtf8(t));
        QTest::keyClick(f->AdvEdit1, Qt::Key_Return);
    }
    EXPECT_EQ(ids(*f), QStringList{}); // 王五 is disabled
    type(f->AdvEdit1, QStringLiteral("zl"));
    QTest::keyClick(f->AdvEdit1, Qt::Key_Return);
    EXPECT_EQ(ids(*f), QStringList{"0004"});
}

TEST_P(MemberCentre, DeletesTheSelectedRows)
{
    TF_Member* f = open();
    ASSERT_TRUE(f);
    // Ticking the box both runs the first query and brings in the disabled member, which makes
    // four rows.
    f->CheckBox1->click();
    ASSERT_EQ(shownRows(*f->DBGridEh1), 4);
    // one row selected that is not the current one: that row's member goes
    f->CDS_Hy.setRecNo(1);
    const QString first = f->DBGridEh1->cellText(0, "M_ID");
    const QString chosen = f->DBGridEh1->cellText(1, "M_ID");
    select(*f, {1});
    // Set again after selecting, so that the current record is surely the first while the second
    // is the selected one. A delete that went by the current record would remove the wrong member
    // and fail the two counts below.
    f->CDS_Hy.setRecNo(1);
    // The question is answered while the key press is still being handled, so the answer has to be
    // ready before it.
    boxes.answerYes();
    QTest::keyClick(f, Qt::Key_F4);
    ASSERT_EQ(boxes.count(), 1) << boxes.texts().join("|").toStdString();
    EXPECT_EQ(boxes.last().request.text, "是否要删除选中的[1]条会员信息?");
    // With No as the default, pressing Enter by habit deletes nothing.
    EXPECT_EQ(boxes.last().request.defaultButton, QMessageBox::No);
    EXPECT_EQ(num(QStringLiteral("select count(*) from Member where M_ID='%1'").arg(chosen)), 0);
    EXPECT_EQ(num(QStringLiteral("select count(*) from Member where M_ID='%1'").arg(first)), 1);
    EXPECT_EQ(shownRows(*f->DBGridEh1), 3);

    // three rows, asked from another page: one call for all, the list queried again
    f->PageControl1->setCurrentIndex(3);
    // Emptied so that the count of 1 below stands for this round's question alone.
    boxes.clear();
    // One of the four rows is gone, so indexes 0 to 2 are all that remain.
    select(*f, {0, 1, 2});
    boxes.answerYes();
    QTest::keyClick(f, Qt::Key_F4);
    ASSERT_EQ(boxes.count(), 1) << boxes.texts().join("|").toStdString();
    EXPECT_EQ(boxes.last().request.text, "是否要删除选中的[3]条会员信息?");
    EXPECT_EQ(num("select count(*) from Member"), 0);
    EXPECT_EQ(shownRows(*f->DBGridEh1), 0);

    // an empty list: nothing to ask
    boxes.clear();
    QTest::keyClick(f, Qt::Key_F4);
    EXPECT_EQ(boxes.count(), 0);
}

TEST_P(MemberCentre, AServerRefusalOfADeleteKeepsTheList)
{
    // The balance of 5 is what sets this member apart from those that the previous test deletes
    // without objection.
    ts->exec("update Member set M_Money=5 where M_ID='0001'");
    TF_Member* f = open();
    ASSERT_TRUE(f);
    // Narrowing the list to this member makes a row that vanished despite the refusal show up as a
    // count of 0.
    type(f->AdvEdit1, QStringLiteral("0001"));
    QTest::keyClick(f->AdvEdit1, Qt::Key_Return);
    ASSERT_EQ(shownRows(*f->DBGridEh1), 1);
    select(*f, {0});
    boxes.answerYes();
    f->N_Delete->trigger();
    // The first box is the delete question, the second the server's refusal.
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_TRUE(boxes.last().request.text.startsWith("服务器返回提示！"));
    EXPECT_EQ(shownRows(*f->DBGridEh1), 1);
}

TEST_P(MemberCentre, AddsAndChangesThroughTheMemberDialog)
{
    TF_Member* f = open();
    ASSERT_TRUE(f);
    QTest::mouseClick(f->Button_cx, Qt::LeftButton);
    f->PageControl1->setCurrentIndex(1); // the keys act on the member list from any page
    ModalScript add;
    add.then([](QWidget* w) {
        auto* d = qobject_cast<TF_MemberBasic*>(w);
        if (!d) return false;
        d->CheckBox3->setChecked(false);
        d->AdvEdit1->setText(QStringLiteral("0100"));
        d->AdvEdit2->setText(QStringLiteral("钱七"));
        ModalScript::click(d->Button1);
        return true;
    });
    QTest::keyClick(f, Qt::Key_F2);
    EXPECT_EQ(add.remaining(), 0);
    // The new number is listed although nobody pressed the query button: a successful add queries
    // the list again.
    EXPECT_EQ(ids(*f), (QStringList{"0001", "0002", "0004", "0100"}));
    EXPECT_EQ(f->CDS_Hy.FieldByName("M_ID").AsString(), "0100"); // the last row is current
    EXPECT_EQ(f->CDS_Hy.RecNo(), f->CDS_Hy.RecordCount());

    // change the first member: filled from its record, the list back on it afterwards
    ASSERT_TRUE(f->CDS_Hy.Locate("M_ID", "0001"));
    QStringList seen;
    ModalScript change;
    // The boxes are read before anything is typed, so they show what the opener filled in. The
    // number box is disabled here; a member gets another number through the card change.
    change.then([&](QWidget* w) {
        auto* d = qobject_cast<TF_MemberBasic*>(w);
        if (!d) return false;
        seen << d->windowTitle() << d->AdvEdit1->text() << d->AdvEdit2->text() << d->ColumnComboBox1->currentText()
             << d->AdvEdit10->text() << (d->AdvEdit1->isEnabled() ? "enabled" : "disabled");
        d->AdvEdit2->setText(QStringLiteral("张三丰"));
        ModalScript::click(d->Button1);
        return true;
    });
    QTest::keyClick(f, Qt::Key_F3);
    EXPECT_EQ(change.remaining(), 0);
    EXPECT_EQ(seen, (QStringList{"修改会员信息", "0001", "张三", "普通会员", "13900000001", "disabled"}));
    EXPECT_EQ(f->CDS_Hy.FieldByName("M_Name").AsString(), "张三丰");
    // the clear password on file was hashed; a further change sends that hash back and it stays
    const QString hash = text("select M_Pass from Member where M_ID='0001'");
    EXPECT_NE(hash, "x");
    ModalScript again;
    again.then([](QWidget* w) {
        auto* d = qobject_cast<TF_MemberBasic*>(w);
        if (!d) return false;
        ModalScript::click(d->Button1);
        return true;
    });
    // The same dialog through the menu action instead of F3, confirmed without an edit.
    f->N_Change->trigger();
    EXPECT_EQ(again.remaining(), 0);
    EXPECT_EQ(text("select M_Pass from Member where M_ID='0001'"), hash);
    // Covers the whole test: adding and changing succeed without any message.
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join("|").toStdString();
}

TEST_P(MemberCentre, TheTypePageKeepsTheTypeFilterInStep)
{
    TF_Member* f = open();
    ASSERT_TRUE(f);
    f->PageControl1->setCurrentIndex(3);
    ModalScript add;
    add.then([](QWidget* w) {
        auto* d = qobject_cast<TF_M_TypeBasic*>(w);
        if (!d) return false;
        d->AdvEdit1->setText(QStringLiteral("银卡会员"));
        ModalScript::click(d->Button1);
        return true;
    });
    QTest::mouseClick(f->Button_TypeAdd, Qt::LeftButton);
    EXPECT_EQ(add.remaining(), 0);
    // At least 1, because index 0 belongs to the entry for all types.
    EXPECT_GE(f->AdvComboBox1->findText("银卡会员"), 1);
    EXPECT_EQ(shownRows(*f->Types->DBGridEh3), 3);
    boxes.answerYes();
    QTest::mouseClick(f->Button_TypeDelete, Qt::LeftButton); // the new last row
    // findText gives -1 for a text that is absent, so the deleted type has left the filter as well
    // as the grid.
    EXPECT_EQ(f->AdvComboBox1->findText("银卡会员"), -1);
    EXPECT_EQ(shownRows(*f->Types->DBGridEh3), 2);
    EXPECT_EQ(f->Tiers->DBGridEh6->visibleColumnFields(), (QStringList{"mc", "czje", "yhje", "bz"}));
}

} // namespace

namespace {

TEST_P(MemberCentre, TopUpAndCardChangeComeBackToTheirMember)
{
    TF_Member* f = openOn("0002");
    ASSERT_TRUE(f);
    ModalScript top;
    top.then([](QWidget* w) {
        auto* d = qobject_cast<TF_M_Money*>(w);
        if (!d) return false;
        // The seed has no bonus tier, so 30 paid is exactly 30.00 stored.
        d->AdvEdit2->setText(QStringLiteral("30"));
        d->AdvComboBox1->setCurrentText(QStringLiteral("现金"));
        ModalScript::click(d->Button1);
        return true;
    });
    boxes.answerYes();
    QTest::keyClick(f, Qt::Key_F5);
    EXPECT_EQ(top.remaining(), 0);
    // The top-up makes the list load again, and the current record must be 0002 once more, not the
    // first or last row.
    EXPECT_EQ(f->CDS_Hy.FieldByName("M_ID").AsString(), "0002");
    EXPECT_EQ(f->CDS_Hy.FieldByName("M_Money").AsCurrency().toString(2), "30.00");

    QStringList shown;
    ModalScript card;
    // The labels are collected while the dialog is open and compared after it closed. The number
    // appears twice because two labels carry it, and the balance is the one just topped up, with
    // its unit added.
    card.then([&](QWidget* w) {
        auto* d = qobject_cast<TF_M_Change*>(w);
        if (!d) return false;
        shown << d->Label_hykh->text() << d->Label_ykh->text() << d->Label_hymc->text() << d->Label_knje->text() << d->Label_hyjf->text();
        d->AdvEdit1->setText(QStringLiteral("0200"));
        ModalScript::click(d->Button1);
        return true;
    });
    f->N_Card->trigger();
    EXPECT_EQ(card.remaining(), 0);
    EXPECT_EQ(shown, (QStringList{"0002", "0002", "李四", "30.00元", "0分"}));
    // The old number no longer exists after the change, so the list has to look for the new one to
    // return to this member.
    EXPECT_EQ(f->CDS_Hy.FieldByName("M_ID").AsString(), "0200");
    // The top-up made in the first half of the test has moved to the new number.
    EXPECT_EQ(num("select count(*) from M_Money where M_ID='0200'"), 1);
    // Only errors are ruled out, since the top-up asks a question that is in the box list too.
    EXPECT_TRUE(boxes.errors().isEmpty());
}

} // namespace

namespace {

TEST_P(MemberCentre, TheBonusTiersAreAddedChangedAndDeleted)
{
    TF_Member* f = open();
    ASSERT_TRUE(f);
    TBonusTierList* tiers = f->Tiers;
    auto tierDialog = [](const char* name, const char* threshold, const char* bonus) {
        // The step runs after tierDialog has returned, so it captures by value. The copied
        // pointers stay valid because they point to string literals.
        return [=](QWidget* w) {
            auto* d = qobject_cast<TF_hyczyh*>(w);
            if (!d) return false;
            d->AdvEdit1->setText(QString::fromUtf8(name));
            d->AdvEdit2->setText(QString::fromLatin1(threshold));
            d->AdvEdit3->setText(QString::fromLatin1(bonus));
            ModalScript::click(d->Button1);
            return true;
        };
    };
    for (auto [name, threshold, bonus] : {std::tuple{"满100", "100", "10"}, std::tuple{"满500", "500", "80"}}) {
        ModalScript add;
        add.then(tierDialog(name, threshold, bonus));
        QTest::mouseClick(tiers->Button_Add, Qt::LeftButton);
        EXPECT_EQ(add.remaining(), 0);
    }
    // The dialog has no box for bz: it is built from the two amounts, which is why "100" and "10"
    // appear there as 100.00 and 10.00.
    EXPECT_EQ(shownCells(*tiers->DBGridEh6, {"mc", "czje", "yhje", "bz"}),
              (QList<QStringList>{{"满100", "100.00", "10.00", "储值[100.00]元，赠送[10.00]元"},
                                  {"满500", "500.00", "80.00", "储值[500.00]元，赠送[80.00]元"}}));
    EXPECT_EQ(shownFooters(*tiers->DBGridEh6, {"mc"}), QStringList{"记录数："});
    // After an add the new tier, here the second, is the current one.
    EXPECT_EQ(tiers->CDS_Yh.RecNo(), 2);

    // change the first: the dialog comes filled, the list comes back to that tier
    tiers->CDS_Yh.setRecNo(1);
    QStringList seen;
    ModalScript change;
    change.then([&](QWidget* w) {
        auto* d = qobject_cast<TF_hyczyh*>(w);
        if (!d) return false;
        seen << d->AdvEdit1->text() << d->AdvEdit2->text() << d->AdvEdit3->text();
        d->AdvEdit3->setText(QStringLiteral("15"));
        ModalScript::click(d->Button1);
        return true;
    });
    QTest::mouseClick(tiers->Button_Change, Qt::LeftButton);
    // The amounts arrive as the list shows them, with two decimals, not as they were typed.
    EXPECT_EQ(seen, (QStringList{"满100", "100.00", "10.00"}));
    // A change returns to the changed tier, while an add goes to the last; the delete below relies
    // on this one being current.
    EXPECT_EQ(tiers->CDS_Yh.FieldByName("mc").AsString(), "满100");
    EXPECT_EQ(tiers->DBGridEh6->cellText(0, "yhje"), "15.00");

    boxes.answerYes();
    QTest::mouseClick(tiers->Button_Delete, Qt::LeftButton);
    EXPECT_EQ(boxes.last().request.text, "是否要删除该储值优惠?");
    EXPECT_EQ(shownCells(*tiers->DBGridEh6, {"mc"}), (QList<QStringList>{{"满500"}}));
    // Counted in the table as well, so the tier is gone from the server and not just from the
    // grid.
    EXPECT_EQ(num("select count(*) from hyczyh"), 1);
}

TEST_P(MemberCentre, TheStatusLineNamesTheCardKeyWhileCardsAreOn)
{
    // Written before the centre opens, because the status line is compared right after opening.
    // Without this entry the same line has no F12 part, as the first test expects.
    U_Public::Sys_SetupIni().WriteBool("IC", "ICzt", true);
    TF_Member* f = open();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->StatusBar1->text(),
              "  F2-添加会员 F3-修改会员 F4-删除会员 F5-会员交费 F6-导出会员 F7-导入会员 F8-打印  F12-读IC卡 Esc-退出");
}

} // namespace

namespace {

TEST_P(MemberCentre, ThePointsIncreaseGetsTheMemberAndTheListFollows)
{
    TF_Member* f = openOn("0004");
    ASSERT_TRUE(f);
    QStringList shown;
    ModalScript script;
    script.then([&](QWidget* w) {
        auto* d = qobject_cast<TF_Integral*>(w);
        if (!d) return false;
        shown << d->windowTitle() << d->Label_ID->text() << d->Label_Name->text() << d->Label_Points->text();
        // The seeded member has 0 points, so an increase of 25 must give 25 in the table and in
        // the list.
        d->AdvEdit1->setText(QStringLiteral("25"));
        d->AdvComboBox1->setCurrentText(QStringLiteral("补录"));
        ModalScript::click(d->Btn_Save);
        return true;
    });
    f->N_PointsAdd->trigger();
    EXPECT_EQ(script.remaining(), 0);
    EXPECT_EQ(shown, (QStringList{"会员积分增加", "0004", "赵六", "0分"}));
    EXPECT_EQ(num("select M_Integral from Member where M_ID='0004'"), 25);
    // The list has been read again by now, since it shows the new points, and still stands on the
    // same member.
    EXPECT_EQ(f->CDS_Hy.FieldByName("M_ID").AsString(), "0004");
    EXPECT_EQ(f->CDS_Hy.FieldByName("M_Integral").AsInteger(), 25);
}

} // namespace
