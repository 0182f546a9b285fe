// The amounts row part over the amount rules, read through its boxes: what the operator types
// runs the rules and keeps its text, the other boxes follow, and a box without a caption is left out.
#include "client_shell/documents/AmountsRow.h"
#include "client_shell/widgets/DecimalEdit.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

using tp::Currency;
using tp::doc::AmountsRow;
using tp::doc::DocumentAmounts;

TEST(AmountsRow, TypingPaidRunsTheRuleAndTheTypedBoxKeepsItsText)
{
    QWidget owner;
    auto* h = new QHBoxLayout(&owner);
    DocumentAmounts amounts(DocumentAmounts::Style::Sale);
    AmountsRow row(amounts, {QStringLiteral("应收金额："), QStringLiteral("实收金额："), QStringLiteral("优惠金额："), QStringLiteral("欠款金额：")},
                   false, &owner, h);
    amounts.setDue(Currency::fromInt(100));
    EXPECT_EQ(row.AdvEdit_ys->text(), "100.00");
    EXPECT_EQ(row.AdvEdit_ss->text(), "100.00");
    row.AdvEdit_ss->clear();
    QTest::keyClicks(row.AdvEdit_ss, "60.5");
    EXPECT_EQ(amounts.paid(), Currency::fromDouble(60.5));
    EXPECT_EQ(row.AdvEdit_ss->text(), "60.5");
    EXPECT_EQ(row.AdvEdit_qkje->text(), "39.50");
    // a discount typed digit by digit: each keystroke runs the rule, paid := due - discount
    row.AdvEdit_yh->clear();
    QTest::keyClicks(row.AdvEdit_yh, "70");
    EXPECT_EQ(row.AdvEdit_ss->text(), "30.00");
    EXPECT_EQ(row.AdvEdit_yh->text(), "70");
    EXPECT_EQ(row.AdvEdit_qkje->text(), "0.00");
}

TEST(AmountsRow, ABoxWithoutACaptionAndAnUnusedDeductionAreLeftOut)
{
    QWidget owner;
    auto* h = new QHBoxLayout(&owner);
    DocumentAmounts amounts(DocumentAmounts::Style::Deposit);
    AmountsRow row(amounts, {QStringLiteral("订单金额："), QStringLiteral("预付定金："), QString(), QString()}, false, &owner, h);
    owner.show();
    EXPECT_TRUE(row.AdvEdit_ys->isVisible());
    EXPECT_TRUE(row.AdvEdit_ss->isVisible());
    for (QWidget* w : std::initializer_list<QWidget*>{row.Label_yh, row.AdvEdit_yh, row.Label_qkje, row.AdvEdit_qkje, row.CheckBox_yfk, row.AdvEdit_yfk})
        EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
}
