// The rights test, the operator's rights from the login row, and the no-permission notice on the
// guarded controls of the frames and the menu.
#include "test_shell_support.h"
#include "client_shell/FormNames.h"
#include "client_shell/F_Login.h"
#include "client_shell/F_Popedom.h"
#include "client_shell/Frames.h"

#include <QAction>
#include <QLabel>

using namespace shelltest;

namespace {

// One row of the rule table: the operator's name, the group and its rights string, the item asked
// for and the answer expected. Items count from 1, so item 2 of "10" is its second character, the
// '0'.
struct RightCase {
    const char* user;
    int group;
    const char* rights;
    int item;
    bool granted;
};

class Rights : public ::testing::TestWithParam<RightCase> {};

TEST_P(Rights, FollowsTheOneRule)
{
    // The name and the rights strings are static members of U_Public, so a case starts from a
    // reset session and not from what the case before it left there.
    resetSession();
    const RightCase& c = GetParam();
    U_Public::U_Name = QString::fromLatin1(c.user);
    U_Public::Qx[size_t(c.group)] = QString::fromLatin1(c.rights);
    // The message names user, group, string and item, because the generated case names alone do
    // not tell which row failed.
    EXPECT_EQ(U_Public::HasRight(c.group, c.item), c.granted)
        << c.user << " group " << c.group << " \"" << c.rights << "\" item " << c.item;
}

// The rows separate the two halves of the rule: for an ordinary operator only a '0' at the item's
// position refuses, so a short or empty string grants what lies past its end. In "0000000000" item
// 10 is the last character and still refuses. "Admin" and "ADMIN" are read from the string like
// "zhang": item 2 is '0' in "000" and '1' in "010".
INSTANTIATE_TEST_SUITE_P(Table, Rights,
                         ::testing::Values(RightCase{"zhang", 2, "", 1, true},        // empty string grants
                                           RightCase{"zhang", 2, "10", 1, true},
                                           RightCase{"zhang", 2, "10", 2, false},     // '0' refuses
                                           RightCase{"zhang", 2, "10", 3, true},      // beyond the end grants
                                           RightCase{"zhang", 3, "1x0", 2, true},     // any other character grants
                                           RightCase{"zhang", 3, "1x0", 3, false},
                                           RightCase{"zhang", 8, "0000000000", 10, false},
                                           RightCase{"admin", 1, "000", 2, true},     // admin holds every item
                                           RightCase{"admin", 4, "", 70, true},       // beyond any group's size too
                                           RightCase{"Admin", 1, "000", 2, false},    // other letter case: ordinary
                                           RightCase{"ADMIN", 1, "010", 2, true}));

// DM->CDS_Czy as the login dialog leaves it: one row per operator.
void fillOperators()
{
    // The dataset is reached through the global DM, so a TDM must be alive before this is called;
    // both callers create one first.
    tp::ClientDataSet& czy = *DM->CDS_Czy;
    czy.Close();
    czy.clearFieldDefs();
    // The order of these names is a contract with add() below, which fills by position: five
    // descriptive columns, then the rights of groups 1 to 8 from U_Setup to U_Wx.
    for (const char* f : {"U_Name", "id", "Chain_ID", "Chain_Name", "Ht_Myyg", "U_Setup", "U_Purchase", "U_Sale", "U_Kc",
                          "U_Money", "U_Other", "U_Member", "U_Wx"})
        czy.addFieldDef(QString::fromLatin1(f), tp::FieldType::String, 50);
    czy.CreateDataSet();
    auto add = [&](const QStringList& v) {
        czy.Append();
        for (int i = 0; i < v.size(); ++i) czy.Fields(i).setAsString(v[i]);
        czy.Post();
    };
    // The admin row holds id 07, an employee name and refusing strings on purpose, so a test can
    // tell whether these values were taken from the row or replaced.
    add({"admin", "07", "02", "东门店", "老王", "000", "0", "0", "0", "0", "0", "0", "0"});
    // Differs from the row above by name only in the letter case. Group 1 is "0101", group 3 is
    // empty and group 8 is "0", so a shift by one column would show.
    add({"Admin", "08", "03", "西门店", "小李", "0101", "11", "", "1", "1", "1", "1", "0"});
}

TEST(SetCzyQx, AdminGetsEveryRightAndTheFixedId)
{
    resetSession();
    TDM dm;
    fillOperators();
    // Set_Czy_Qx takes no argument, so the cursor and U_Name are both put on the same operator
    // before it runs.
    ASSERT_TRUE(DM->CDS_Czy->Locate(QStringLiteral("U_Name"), QStringLiteral("admin")));
    U_Public::U_Name = QStringLiteral("admin");
    U_Public::Set_Czy_Qx();
    // The row holds "000" and "0", yet each group becomes 65 ones. Groups run from 1 to 8, and the
    // slots 0 and 9 on either side must stay empty.
    for (int g = 1; g <= 8; ++g) EXPECT_EQ(U_Public::Qx[size_t(g)], QString(65, u'1')) << g;
    EXPECT_TRUE(U_Public::Qx[0].isEmpty());
    EXPECT_TRUE(U_Public::Qx[9].isEmpty());
    // The fixed id replaces the 07 of the row, and the employee name of the row is not taken over
    // either.
    EXPECT_EQ(U_Public::Uses_ID, QStringLiteral("01"));
    EXPECT_TRUE(U_Public::Ht_Myyg.isEmpty());
    // the branch is that of admin's row
    EXPECT_EQ(U_Public::Chain_ID, QStringLiteral("02"));
    EXPECT_EQ(U_Public::Chain_Name, QStringLiteral("东门店"));
}

TEST(SetCzyQx, AdminInOtherLetterCaseTakesTheRowsRights)
{
    resetSession();
    TDM dm;
    fillOperators();
    // The search has to respect letter case: admin's row comes first, and stopping there would
    // give id 07 in place of the 08 expected below.
    ASSERT_TRUE(DM->CDS_Czy->Locate(QStringLiteral("U_Name"), QStringLiteral("Admin")));
    U_Public::U_Name = QStringLiteral("Admin");
    U_Public::Set_Czy_Qx();
    EXPECT_EQ(U_Public::Qx[1], QStringLiteral("0101"));
    EXPECT_EQ(U_Public::Qx[2], QStringLiteral("11"));
    EXPECT_EQ(U_Public::Qx[8], QStringLiteral("0"));
    EXPECT_EQ(U_Public::Uses_ID, QStringLiteral("08"));
    EXPECT_EQ(U_Public::Ht_Myyg, QStringLiteral("小李"));
    // In "0101" the first and third items are refused and the second and fourth granted, so the
    // two goods rights must fall on different characters.
    EXPECT_FALSE(U_Public::HasRight(tp::Rights::GoodsView));
    EXPECT_TRUE(U_Public::HasRight(tp::Rights::GoodsAdd));
    EXPECT_TRUE(U_Public::HasRight(tp::Rights::SalesQuery)); // empty group
}

// A guarded control that is refused shows the notice and opens nothing, from the frame and the menu.
TEST(Notice, RefusedControlShowsNoticeAndOpensNothing)
{
    resetSession();
    clearRegistry();
    TForm1 form;
    int opened = 0;
    // The registered opener counts calls in place of showing a window. It holds a reference to the
    // local counter, so the entry must be removed before the test returns.
    FormRegistry::Register(tp::forms::TF_P_Purchase, QStringLiteral("商品入库单"), [&](const FormRegistry::Prepare&) { ++opened; });
    U_Public::U_Name = QStringLiteral("zhang");
    // Only the first character refuses. Both controls must therefore ask for item 1 of group 2; a
    // test of another item in it would open the form.
    U_Public::Qx[2] = QStringLiteral("0111");

    QStringList notices;
    ModalScript script;
    // A step returns false for a window that is not its own and true once it has dealt with it.
    // The text is read before the click, while the notice still exists.
    auto closeNotice = [&](QWidget* w) {
        auto* n = qobject_cast<TF_Popedom*>(w);
        if (!n) return false;
        notices << n->windowTitle() + u'|' + n->Label1->text();
        ModalScript::click(n->Button1);
        return true;
    };
    // One step for each refused control, queued before the clicks, because a modal notice keeps
    // click() and trigger() from returning until something closes it.
    script.then(closeNotice).then(closeNotice);

    form.F_Purchase1->control(QStringLiteral("AdvShapeButton1"))->click();
    QAction* item = form.menuAction(QStringLiteral("采购进货"));
    ASSERT_TRUE(item);
    // The menu item stays enabled without the right; the refusal comes when it is triggered, not
    // by greying it out.
    EXPECT_TRUE(item->isEnabled());
    item->trigger();
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(notices, QStringList({QStringLiteral("提示|您没有权限操作该功能！"), QStringLiteral("提示|您没有权限操作该功能！")}));

    // the right granted: the same two roads open the form
    U_Public::Qx[2] = QStringLiteral("1");
    form.F_Purchase1->control(QStringLiteral("AdvShapeButton1"))->click();
    item->trigger();
    // One opening from the button and one from the menu; the two refused attempts before added
    // nothing.
    EXPECT_EQ(opened, 2);
    clearRegistry();
}

TEST(Notice, CheckRightAnswersWithoutNoticeWhenGranted)
{
    resetSession();
    U_Public::U_Name = QStringLiteral("zhang");
    // The '1' serves the granted call and the '0' the refused one, both within the same group.
    U_Public::Qx[5] = QStringLiteral("10");
    EXPECT_TRUE(U_Public::CheckRight(tp::Rights::ExpenseAdd)); // no dialog: a modal one would block here
    bool shown = false;
    ModalScript script;
    // Any dialog is closed here, even one of the wrong class, so a mistake ends in a failed check
    // on shown and does not leave the test waiting in a modal loop.
    script.then([&](QWidget* w) {
        shown = qobject_cast<TF_Popedom*>(w) != nullptr;
        ModalScript::click(w, "Button1");
        return true;
    });
    EXPECT_FALSE(U_Public::CheckRight(tp::Rights::IncomeAdd));
    EXPECT_TRUE(shown);
}

} // namespace
