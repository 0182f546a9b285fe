// Who may write what from the member forms, against a server in the test process on each engine:
// each form's statements pass for an operator holding exactly its item and are refused, with
// nothing written, for one holding the neighbouring item only; the forms without an item work for
// an operator holding none; the values' rules refuse what the boxes could not take.
#include "Cards.h"
#include "TF_member_hyjf.h"
#include "TF_member_jffa.h"
#include "TopUp.h"
#include "member_test_support.h"

#include "client_shell/FormNames.h"
#include "client_shell/FormRegistry.h"
#include "client_shell/widgets/DecimalEdit.h"
#include "protocol/Rights.h"
#include "protocol/StatementsMembers.h"
#include "server_access/U_Public_Net.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

namespace R = tp::Rights;

class MemberWriteRights : public membertest::MemberFormTest {
protected:
    void seed() override
    {
        membertest::MemberFormTest::seed();
        ts->exec("insert into Part_Class (Father_Num, Child_Num, NoteName, Folder, FileType, jf) values ('00000001', '00000002', '手机', 0, 0, 10)");
        ts->exec("insert into PartBasic (P_ID, P_Name, P_Unit, P_Specifications, P_RetailPrice, P_Member_Price, p_jf_zt, p_jf) "
                 "values ('P001', '手机A', '台', '00000002', 1999, 1899, 0, 0)");
        ts->exec("update Member_JF set jf_zt=0, jf_je=10, jf_jf=1, jfxf=100");
        addOperatorHolding(QStringLiteral("91"), QStringLiteral("scheme"), {R::PointsScheme});
        addOperatorHolding(QStringLiteral("92"), QStringLiteral("points"), {R::PointsManagement});
        addOperatorHolding(QStringLiteral("93"), QStringLiteral("nobody"), {});
    }
    bool refused() const { return !boxes.texts().isEmpty() && boxes.texts().last().contains(QStringLiteral("您没有权限操作该功能！")); }
};

TEST_P(MemberWriteRights, ThePointsSchemeIsItsOwnItemsAndItsBoxesBound)
{
    std::unique_ptr<QWidget> made(FormRegistry::make(tp::forms::TF_member_jffa));
    auto* f = qobject_cast<TF_member_jffa*>(made.get());
    ASSERT_TRUE(f);
    f->show();

    // points management is not the scheme: each group refused, nothing stored
    handOverTo(QStringLiteral("points"));
    f->RadioButton2->setChecked(true);
    f->Button1->click();
    EXPECT_TRUE(refused()) << boxes.texts().join('|').toStdString();
    f->CheckBox4->setChecked(true);
    f->AdvEdit4->setText(QStringLiteral("5"));
    boxes.clear();
    f->Button3->click();
    EXPECT_TRUE(refused()) << boxes.texts().join('|').toStdString();
    EXPECT_EQ(one("select jf_zt from Member_JF").toInt(), 0);
    EXPECT_EQ(one("select jfxf from Member_JF").toInt(), 100);

    // the scheme's own item stores each group
    handOverTo(QStringLiteral("scheme"));
    boxes.clear();
    f->Button1->click();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("保存完成！")});
    f->Button2->click();
    f->Button3->click();
    EXPECT_EQ(one("select jf_zt from Member_JF").toInt(), 1);
    EXPECT_EQ(one("select jfxf from Member_JF").toInt(), 5);

    // special goods points: the dialog's box takes up to 999999999, and no more reaches the goods
    TF_tssp_set dlg(f);
    dlg.P_ID = QStringLiteral("P001");
    dlg.CheckBox1->setChecked(true);
    dlg.AdvEdit1->setText(QStringLiteral("1000000000"));
    boxes.clear();
    EXPECT_FALSE(dlg.save());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.texts().last().contains(QStringLiteral("999999999"))) << boxes.texts().last().toStdString();
    EXPECT_EQ(one("select p_jf_zt from PartBasic where P_ID='P001'").toInt(), 0);
    dlg.AdvEdit1->setText(QStringLiteral("999999999"));
    EXPECT_TRUE(dlg.save());
    EXPECT_EQ(one("select p_jf from PartBasic where P_ID='P001'").toLongLong(), 999999999);
}

// What the scheme's boxes cannot hold is refused from any client: a factor of more than two
// decimals or below 0, a category that does not exist, points below 0.
TEST_P(MemberWriteRights, AFactorOrPointsNoBoxTakesAreRefused)
{
    namespace S = tp::Statements::members;
    handOverTo(QStringLiteral("scheme"));
    const qint64 category = one("select id from Part_Class where NoteName='手机'").toLongLong();
    const struct {
        const tp::Statements::Statement& statement;
        QList<QVariant> values;
    } cases[] = {
        {S::categoryPoints, {QVariant::fromValue(tp::Currency::parse("0.0001").value()), category}},
        {S::categoryPoints, {QVariant::fromValue(tp::Currency::fromInt(-1)), category}},
        {S::categoryPoints, {QVariant::fromValue(tp::Currency::fromInt(5)), category + 1000}},
        {S::pointsBasis, {0, QVariant::fromValue(tp::Currency::parse("0.001").value()), QVariant::fromValue(tp::Currency::fromInt(1)), false}},
        {S::goodsPoints, {true, -5, QStringLiteral("P001")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statement.name);
        boxes.clear();
        EXPECT_FALSE(U_Public::Exec_SQL(c.statement, c.values));
        EXPECT_EQ(boxes.count(), 1);
    }
    EXPECT_DOUBLE_EQ(num("select jf from Part_Class where NoteName='手机'"), 10);
    EXPECT_DOUBLE_EQ(num("select jf_je from Member_JF"), 10);
    EXPECT_EQ(one("select p_jf from PartBasic where P_ID='P001'").toInt(), 0);
    // the same within the boxes is stored
    EXPECT_TRUE(U_Public::Exec_SQL(S::categoryPoints, {QVariant::fromValue(tp::Currency::parse("0.5").value()), category}));
    EXPECT_DOUBLE_EQ(num("select jf from Part_Class where NoteName='手机'"), 0.5);
}

TEST_P(MemberWriteRights, ThePointsRemarksArePointsManagements)
{
    for (const char* user : {"scheme", "points"}) {
        SCOPED_TRACE(user);
        handOverTo(QString::fromLatin1(user));
        TF_Integral_Add d;
        d.Memo1->setPlainText(QStringLiteral("生日赠送\n") + QString::fromLatin1(user));
        boxes.clear();
        d.savePresets();
        if (QByteArray(user) == "scheme") EXPECT_TRUE(refused()) << boxes.texts().join('|').toStdString();
        else EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
    }
    EXPECT_EQ(one("select jfbz_add from Sys_Setup").toString(), QStringLiteral("生日赠送\npoints"));
}

// The bonus tiers and the card settings have no item: an operator holding none keeps them; a
// negative amount is refused and the dialog keeps what was typed.
TEST_P(MemberWriteRights, TiersAndCardSettingsTakeNoItemButTheirRules)
{
    handOverTo(QStringLiteral("nobody"));
    TF_hyczyh add;
    add.AdvEdit1->setText(QStringLiteral("满100送10"));
    static_cast<DecimalEdit*>(add.AdvEdit2)->setText(QStringLiteral("-100"));
    static_cast<DecimalEdit*>(add.AdvEdit3)->setText(QStringLiteral("10"));
    EXPECT_FALSE(add.save());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.texts().last().contains(QStringLiteral("不能小于0"))) << boxes.texts().last().toStdString();
    EXPECT_EQ(add.AdvEdit2->text(), QStringLiteral("-100.00"));
    EXPECT_EQ(one("select count(*) from hyczyh").toInt(), 0);
    static_cast<DecimalEdit*>(add.AdvEdit2)->setText(QStringLiteral("100"));
    boxes.clear();
    EXPECT_TRUE(add.save());
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
    EXPECT_DOUBLE_EQ(num("select czje from hyczyh where mc='满100送10'"), 100);

    TF_ic cards;
    cards.CheckBox1->setChecked(false);
    cards.ComboBox2->setCurrentIndex(2);
    boxes.clear();
    EXPECT_TRUE(cards.save());
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("保存完成！")});
    EXPECT_EQ(one("select IC_DK from Sys_Setup").toInt(), 2);
}

INSTANTIATE_TEST_SUITE_P(Engines, MemberWriteRights, ::testing::ValuesIn(testkit::testEngines()));

} // namespace
