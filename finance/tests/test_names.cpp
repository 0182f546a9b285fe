// The expense and income names: the list opened from a record dialog for its kind, adding,
// changing and deleting a name, the dialog's checks and the server's refusal.
#include "finance_fixture.h"

#include "client_shell/FormNames.h"
#include "client_shell/FormRegistry.h"
#include "F_Set_Fy_Sr.h"
#include "MoneyRecordDialog.h"

#include <QPushButton>
#include <QToolButton>

namespace {

using namespace fintest;
using shelltest::shownCells;
using shelltest::shownFooters;

// Drives the name list and its name dialog through their own widgets, then compares the grid, the
// message boxes and the rows of Fy_Sr. Where a window opens modally, its ModalScript steps are
// queued before the click or key press that opens it, because that call does not return until the
// window closes. The steps only collect values into locals, and the checks follow once the windows
// are gone. The expected lists build on rows already present: 房租 and 水电 for 费用, 返利 for 收入.
class Names : public FinanceTest {
protected:
    // The list for a kind, shown as its opener leaves it.
    std::unique_ptr<TF_Set_Fy_Sr> list(const char* kind)
    {
        std::unique_ptr<TF_Set_Fy_Sr> l(qobject_cast<TF_Set_Fy_Sr*>(FormRegistry::make(tp::forms::TF_Set_Fy_Sr)));
        EXPECT_TRUE(l);
        // The kind travels as a dynamic property and is set before show(), so the form already has
        // it when it appears.
        l->setProperty("zt", QString::fromUtf8(kind));
        l->show();
        QApplication::setActiveWindow(l.get());
        return l;
    }
    // Each row comes back as {name, remark}; a row without a remark gives an empty second text.
    static QList<QStringList> rows(const TF_Set_Fy_Sr& l) { return shownCells(*l.DBGridEh1, {"mc", "bz"}); }
    // The name dialog's step: type, then 保存.
    static ModalScript::Step typeName(const QString& name, const QString& remark, QString* caption = nullptr,
                                      QStringList* shownLabels = nullptr)
    {
        // Captures by value because the step runs after typeName has returned. The two optional
        // pointers are copied too, so what they point to must outlive the script.
        return [=](QWidget* w) {
            auto* d = qobject_cast<TF_Fy_Sr*>(w);
            if (!d) return false;
            if (caption) *caption = d->windowTitle();
            if (shownLabels) *shownLabels = labels(d);
            // The numbering runs against the order: AdvEdit2 takes the name, AdvEdit1 the remark.
            d->AdvEdit2->setText(name);
            d->AdvEdit1->setText(remark);
            ModalScript::click(d->Button1);
            return true;
        };
    }
};

TEST_P(Names, OpenFromTheRecordDialogForItsKindAndAddANameTrimmed)
{
    struct Case {
        QString form, kind, caption, title;
        QList<QStringList> before;
        QString added;
    };
    const Case cases[] = {
        {tp::forms::TF_Money_OutAdd, "费用", "费用设置", "费用名称", {{"房租", ""}, {"水电", ""}}, "网费"},
        {tp::forms::TF_Money_InAdd, "收入", "收入设置", "收入名称", {{"返利", ""}}, "佣金"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind.toStdString());
        QString dialogCaption, listCaption, columnTitle, status;
        QStringList nameLabels;
        QList<QStringList> shownBefore, shownAfter;
        int currentAfter = -1;
        QStringList namesAfter;
        ModalScript script;
        // The windows are nested, so the list and the record dialog each get two steps: one on the
        // way in, one after the window above them has closed.
        script.then([&](QWidget* w) {
                  auto* d = qobject_cast<TMoneyRecordDialog*>(w);
                  if (!d) return false;
                  ModalScript::click(d->SpeedButton1);
                  return true;
              })
            .then([&](QWidget* w) {
                auto* l = qobject_cast<TF_Set_Fy_Sr*>(w);
                if (!l) return false;
                listCaption = l->windowTitle();
                columnTitle = l->DBGridEh1->columnTitle("mc");
                status = l->StatusBar1->text();
                shownBefore = rows(*l);
                keyLater(l, Qt::Key_F2);
                return true;
            })
            .then(typeName("  " + c.added + " ", " 备 注", &dialogCaption, &nameLabels))
            .then([&](QWidget* w) {
                auto* l = qobject_cast<TF_Set_Fy_Sr*>(w);
                if (!l) return false;
                shownAfter = rows(*l);
                currentAfter = l->DBGridEh1->currentIndex().row();
                ModalScript::click(l->SpeedButton13);
                return true;
            })
            .then([&](QWidget* w) {
                auto* d = qobject_cast<TMoneyRecordDialog*>(w);
                if (!d) return false;
                // Read in the still open record dialog, so the new name must have reached its box
                // without reopening it.
                namesAfter = items(d->AdvComboBox1);
                ModalScript::click(d->Button2);
                return true;
            });
        ASSERT_TRUE(FormRegistry::open(c.form));
        // Zero means that all five steps ran; otherwise the values compared below could still be
        // unset.
        EXPECT_EQ(script.remaining(), 0);
        EXPECT_EQ(listCaption, c.caption);
        EXPECT_EQ(columnTitle, c.title);
        EXPECT_EQ(status, "  F2-添加 F3-修改 F4-删除 Esc-退出");
        EXPECT_EQ(shownBefore, c.before);
        EXPECT_EQ(dialogCaption, c.caption);
        EXPECT_TRUE(nameLabels.contains(c.kind + "名称：")) << nameLabels.join('|').toStdString();
        QList<QStringList> expected = c.before;
        expected << QStringList{c.added, " 备 注"}; // the name trimmed, the remark as typed
        EXPECT_EQ(shownAfter, expected);
        // The added row becomes current: for 费用 two rows grow to three, so row 2; for 收入 row 1.
        EXPECT_EQ(currentAfter, expected.size() - 1);
        EXPECT_EQ(namesAfter.last(), c.added);
        EXPECT_EQ(one("select zt from Fy_Sr where mc='" + c.added + "'").toString(), c.kind);
    }
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
}

TEST_P(Names, AChangeKeepsItsRowCurrentAndANameInUseIsNotDeleted)
{
    auto l = list("费用");
    // F3 works on the current row; row 1 is 水电.
    l->DBGridEh1->setCurrentIndex(l->DBGridEh1->model()->index(1, 0));
    ModalScript script;
    QString shownName;
    script.then([&](QWidget* w) {
        auto* d = qobject_cast<TF_Fy_Sr*>(w);
        if (!d) return false;
        // Taken before the text is overwritten, to show that the dialog opens with the stored
        // name.
        shownName = d->AdvEdit2->text();
        d->AdvEdit2->setText("水电费");
        ModalScript::click(d->Button1);
        return true;
    });
    QTest::keyClick(l.get(), Qt::Key_F3);
    EXPECT_EQ(script.remaining(), 0);
    EXPECT_EQ(shownName, "水电");
    EXPECT_EQ(rows(*l), (QList<QStringList>{{"房租", ""}, {"水电费", ""}}));
    EXPECT_EQ(l->DBGridEh1->currentIndex().row(), 1);

    // an income record spelt like the expense name: the count looks at the name alone
    ts->exec("insert into Fy_Sr_jl (mc, je, zt, Settlement, rq) values ('房租', 5, 1, '现金', '2026-01-05')");
    l->DBGridEh1->setCurrentIndex(l->DBGridEh1->model()->index(0, 0));
    QTest::keyClick(l.get(), Qt::Key_F4);
    // Exactly one box: the refusal comes in place of the delete question, not after it.
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().request.text, "费用已经在使用，不能删除！");
    EXPECT_EQ(boxes.last().request.caption, "系统信息");
    EXPECT_EQ(shownCells(*l->DBGridEh1, {"mc"}).size(), 2);

    // an unused name: No keeps it, Yes deletes it
    l->DBGridEh1->setCurrentIndex(l->DBGridEh1->model()->index(1, 0));
    // The answer is set beforehand because the box is answered while the key press is still being
    // handled.
    boxes.answer(QMessageBox::No);
    QTest::keyClick(l.get(), Qt::Key_F4);
    EXPECT_EQ(boxes.last().request.text, "是否要删除该信息吗?");
    EXPECT_EQ(boxes.last().request.caption, "系统提示");
    EXPECT_EQ(rows(*l).size(), 2);
    boxes.answer(QMessageBox::Yes);
    // The second attempt uses the button instead of F4; after the No, row 1 is still current.
    l->SpeedButton8->click();
    EXPECT_EQ(rows(*l), (QList<QStringList>{{"房租", ""}}));
    EXPECT_EQ(shownFooters(*l->DBGridEh1, {"mc"}), QStringList{"记录数："});
    // The table agrees with the grid: two names, one renamed in place, one deleted, leaves 1.
    EXPECT_EQ(one("select count(*) from Fy_Sr where zt='费用'").toInt(), 1);
    // Only errors are checked here, since the refusal and the questions are expected boxes.
    EXPECT_TRUE(boxes.errors().isEmpty());
}

TEST_P(Names, TheDialogAsksForANameAndShowsTheServersRefusal)
{
    auto l = list("收入");
    struct Case {
        QString typed, message;
    };
    // Spaces alone count as an empty name; 返利 is already stored for this kind.
    const Case cases[] = {
        {"   ", "收入名称不能为空！"},
        {"返利", "服务器返回提示！收入名称[返利]已经存在！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // A new dialog for each case. It is declared after its parent l and so destroyed first,
        // which keeps the parent from deleting a stack object.
        TF_Fy_Sr d("收入", QString(), 0, l.get());
        d.show();
        QApplication::setActiveWindow(&d);
        d.AdvEdit2->setText(c.typed);
        // Drops the previous case's box, so the count of 1 below belongs to this case.
        boxes.clear();
        d.Button1->click();
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().request.text, c.message);
        EXPECT_TRUE(d.isVisible());
        // 0 is QDialog::Rejected and also the initial result, so together with the visible window
        // it shows that the dialog was not accepted.
        EXPECT_EQ(d.result(), 0);
    }
    // Neither attempt stored a row; the one counted is 返利.
    EXPECT_EQ(one("select count(*) from Fy_Sr where zt='收入'").toInt(), 1);
}

// Runs each test above once for every engine that testEngines() returns.
INSTANTIATE_TEST_SUITE_P(Engines, Names, ::testing::ValuesIn(testkit::testEngines()));

} // namespace
