// The member type list and its dialog, opened from the member frame after the real start-up: the
// list shown, the dialog's checks as one table, add, change (the same row number, the rename reaching
// the members) and delete (refused for a type in use).
#include "member_test_support.h"

#include "MemberTypes.h"

#include "client_shell/widgets/DecimalEdit.h"
#include "client_shell/FormNames.h"

#include <QToolButton>

namespace {

using namespace membertest;

// Needs nothing beyond the shared start-up, whose data already holds the two types 普通会员 and 金卡会员.
class MemberTypes : public MemberFormTest {};
INSTANTIATE_TEST_SUITE_P(Engines, MemberTypes, ::testing::ValuesIn(testkit::testEngines()));

// Field names in the order the list must show its columns.
const QStringList kColumns{"M_T_Name", "Dzl", "M_T_Jf", "sjbz"};

// Each row opens its own dialog, saves, and looks the type up by name, so a refusal is proved by
// the missing record as well as by the message.
TEST_P(MemberTypes, TheDialogChecksRateAndBandAndWritesTheBandText)
{
    struct Case {
        const char *name, *rate, *lower, *upper;
        const char* message; // empty: saved
        const char* band;
    };
    // The rates 0 and 1 are both accepted, while 1.01 and -0.01 just outside them are refused. For
    // the band, 0 to 0 is stored as "无", 500 to 100 is refused, and equal limits such as 100 to
    // 100 are allowed and written out with two decimals.
    const Case cases[] = {
        {"", "1", "0", "0", "会员类型不能为空！", ""},
        {"零折", "0", "0", "0", "", "无"},
        {"原价", "1", "0", "0", "", "无"},
        {"超一", "1.01", "0", "0", "折扣率应该大于0小于1，请重新输入！", ""},
        {"负折", "-0.01", "0", "0", "折扣率应该大于0小于1，请重新输入！", ""},
        {"倒区间", "0.9", "500", "100", "升级区间上限不能大于下限，请重新输入！", ""},
        {"等区间", "0.9", "100", "100", "", "升级区间为：100.00元至100.00元"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        std::unique_ptr<TF_M_TypeBasic> d(qobject_cast<TF_M_TypeBasic*>(FormRegistry::make(tp::forms::TF_M_TypeBasic)));
        ASSERT_TRUE(d);
        d->show();
        EXPECT_EQ(d->windowTitle(), "添加会员类型");
        EXPECT_EQ(d->AdvEdit2->text(), "1.00");
        type(d->AdvEdit1, QString::fromUtf8(c.name));
        type(d->AdvEdit2, QString::fromLatin1(c.rate));
        type(d->AdvEdit4, QString::fromLatin1(c.lower));
        type(d->AdvEdit5, QString::fromLatin1(c.upper));
        type(d->AdvEdit3, QStringLiteral("8"));
        QTest::mouseClick(d->Button1, Qt::LeftButton);
        // The band text also tells whether the type exists: a saved type has at least "无" here, so
        // an empty text means that nothing was stored.
        const QString stored = text(QStringLiteral("select sjbz from Member_Type where M_T_Name='%1'").arg(QString::fromUtf8(c.name)));
        if (*c.message) {
            ASSERT_EQ(boxes.count(), 1);
            EXPECT_EQ(boxes.last().request.text, QString::fromUtf8(c.message));
            EXPECT_EQ(boxes.last().request.caption, "系统信息");
            EXPECT_TRUE(d->isVisible());
            EXPECT_TRUE(stored.isEmpty());
        } else {
            EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join("|").toStdString();
            EXPECT_EQ(d->result(), QDialog::Accepted);
            EXPECT_EQ(stored, QString::fromUtf8(c.band));
        }
    }
    // The loop has already shown that this type is on file, so the 0 is its stored rate and not a
    // missing row.
    EXPECT_EQ(num("select Dzl from Member_Type where M_T_Name='零折'"), 0);
    EXPECT_EQ(num("select M_T_Jf from Member_Type where M_T_Name='原价'"), 8);
}

// One run through the list's three buttons. Each step builds on the record positions and types
// left by the one before, so their order matters.
TEST_P(MemberTypes, ListAddsChangesAndDeletesFromTheMemberFrame)
{
    // Gives 金卡会员 a member, needed twice below: the rename must reach this member, and the delete
    // must be refused because of it.
    ts->exec("insert into Member (M_ID, M_Name, M_Type, M_State) values ('0001', '张三', '金卡会员', 0)");
    clickFrame("AdvShapeButton1");
    auto* f = docked<TF_member_hylx>("F_member_hylx");
    ASSERT_TRUE(f);
    EXPECT_EQ(form->AdvPageControl1->tabText(form->AdvPageControl1->currentIndex()), "会员类型设置");
    DBGridEh* grid = f->List->DBGridEh3;
    EXPECT_EQ(grid->visibleColumnFields(), kColumns);
    EXPECT_EQ(shownCells(*grid, {"M_T_Name", "sjbz"}),
              (QList<QStringList>{{"普通会员", "无"}, {"金卡会员", "升级区间为：1000.00元至5000.00元"}}));
    EXPECT_EQ(shownFooters(*grid, {"M_T_Name"}), QStringList{"记录数："});
    EXPECT_TRUE(shelltest::cutCells(*grid, {"sjbz"}).isEmpty()) << "the band is shown whole";

    // add: the new type is the last row and current
    ModalScript add;
    add.then([](QWidget* w) {
        auto* d = qobject_cast<TF_M_TypeBasic*>(w);
        if (!d) return false;
        // The blanks around the name must be gone in the list and in the table, where it is looked
        // up without them.
        d->AdvEdit1->setText(QStringLiteral(" 银卡会员 "));
        d->AdvEdit2->setText(QStringLiteral("0.95"));
        ModalScript::click(d->Button1);
        return true;
    });
    QTest::mouseClick(f->ToolButton1, Qt::LeftButton);
    EXPECT_EQ(add.remaining(), 0);
    ASSERT_EQ(shownRows(*grid), 3);
    EXPECT_EQ(grid->cellText(2, "M_T_Name"), "银卡会员");
    // RecNo counts from 1 and cellText rows from 0, so record 3 is grid row 2.
    EXPECT_EQ(f->List->CDS_Hylx.RecNo(), 3);

    // change the second row: the dialog comes filled, the rename reaches the member
    f->List->CDS_Hylx.setRecNo(2);
    // The texts are kept outside the step because the dialog is closed by the time they are
    // compared.
    QString seenName, seenRate, seenLower, seenUpper, seenCaption;
    ModalScript change;
    change.then([&](QWidget* w) {
        auto* d = qobject_cast<TF_M_TypeBasic*>(w);
        if (!d) return false;
        seenCaption = d->windowTitle();
        seenName = d->AdvEdit1->text();
        seenRate = d->AdvEdit2->text();
        seenLower = d->AdvEdit4->text();
        seenUpper = d->AdvEdit5->text();
        d->AdvEdit1->setText(QStringLiteral("钻石会员"));
        ModalScript::click(d->Button1);
        return true;
    });
    QTest::mouseClick(f->ToolButton2, Qt::LeftButton);
    EXPECT_EQ(change.remaining(), 0);
    EXPECT_EQ(seenCaption, "修改会员类型");
    EXPECT_EQ(seenName, "金卡会员");
    EXPECT_EQ(seenRate, "0.90");
    EXPECT_EQ(seenLower, "1000.00");
    EXPECT_EQ(seenUpper, "5000.00");
    // The reload after the change must come back to the same record and not jump to the first.
    EXPECT_EQ(f->List->CDS_Hylx.RecNo(), 2);
    EXPECT_EQ(grid->cellText(1, "M_T_Name"), "钻石会员");
    EXPECT_EQ(text("select M_Type from Member where M_ID='0001'"), "钻石会员");
    // Still three, so the rename changed the record and did not add another.
    EXPECT_EQ(num("select count(*) from Member_Type"), 3);

    // delete: a type in use is refused with the server's reason, a free one leaves the list
    boxes.answerYes();
    // The current record is still the second, now 钻石会员 and in use by member 0001.
    QTest::mouseClick(f->ToolButton3, Qt::LeftButton);
    // Two boxes: the question, answered with yes, and then the server's refusal.
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.entries().at(0).request.text, "是否要删除该会员类型?");
    // With No as the default, a stray Enter deletes nothing.
    EXPECT_EQ(boxes.entries().at(0).request.defaultButton, QMessageBox::No);
    EXPECT_TRUE(boxes.last().request.text.startsWith("服务器返回提示！")) << boxes.last().request.text.toStdString();
    EXPECT_EQ(shownRows(*grid), 3);
    boxes.clear();
    // Record 3 is 银卡会员, which no member uses.
    f->List->CDS_Hylx.setRecNo(3);
    boxes.answerYes();
    QTest::mouseClick(f->ToolButton3, Qt::LeftButton);
    // Only the question this time, so the server raised no objection.
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(shownCells(*grid, {"M_T_Name"}), (QList<QStringList>{{"普通会员"}, {"钻石会员"}}));
    EXPECT_EQ(num("select count(*) from Member_Type where M_T_Name='银卡会员'"), 0);
    EXPECT_TRUE(boxes.errors().isEmpty());
}

// The refusal has to come before the list is opened: the message appears and no frame is left
// behind.
TEST_P(MemberTypes, TheListNeedsRightSevenOne)
{
    // log in again as an operator without item 7.1
    addOperator(QStringLiteral("09"), QStringLiteral("clerk"), {{QStringLiteral("U_Member"), refusing({1})}});
    // Changes the operator of the running client, so the click below is judged by the clerk's
    // rights.
    handOverTo(QStringLiteral("clerk"));
    bool refused = false;
    ModalScript script;
    // The step reports through the pointer, so refused turns true only if the expected message was
    // met.
    script.then(noPermission(&refused));
    clickFrame("AdvShapeButton1");
    EXPECT_EQ(script.remaining(), 0);
    EXPECT_TRUE(refused);
    // Looked up by name among the open forms, where a list opened in spite of the message would be
    // found.
    EXPECT_FALSE(U_Public::FindForm("F_member_hylx"));
}

} // namespace
