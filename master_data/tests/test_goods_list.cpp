// The goods list window against a server in the test process: the query and its conditions, the
// marked rows and what delete and drag do with them, disabling, the goods dialog opened for adding
// and changing, the code change, and the batch price change.
#include "protocol/StatementsMaster.h"
#include "F_Part.h"
#include "F_PartBasic.h"
#include "F_Part_ChangeSpid.h"
#include "F_SetPrice.h"
#include "TypePanel.h"
#include "master_test_support.h"

#include "client_shell/tests/grid_view_support.h"

#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/FormNames.h"
#include "client_shell/U_Public_Session.h"
#include "master_data/Module.h"
#include "server_access/ClientDataSet.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

using namespace U_Public;
using shelltest::ModalScript;

namespace {

// Fixture shared by all the tests here. seed() fills the server's database before a form is
// opened, open() gives each test its own window, and codes(), mark() and field() read or select
// goods by code, so a test doesn't depend on row numbers. Checks usually come in pairs: text() and
// number() ask the database, while codes() and field() ask the list the window holds. That shows
// whether a change reached both.
class GoodsList : public mdtest::ServerForm {
protected:
    // The base seed runs first. The goods below refer to category codes that this function doesn't
    // insert, and the tests look up their captions in the tree.
    void seed() override
    {
        ServerForm::seed();
        ts->exec("insert into WareBasic (W_Name) values ('仓库A'), ('仓库B')");
        // the clerk may only view goods (1.1)
        addOperator(QStringLiteral("02"), QStringLiteral("clerk"), {{QStringLiteral("U_Setup"), QStringLiteral("1000")}});
        // Each row serves certain cases. A02 holds the literal characters %_ for the wildcard
        // search, B02 is the one disabled goods, and C01 has no barcode and sits at the root. As
        // the tests read the categories, 00000001 is 所有类型, 00000002 is 手机, 00000003 is 智能机 below
        // it, and 00000004 is 配件. Changing a name, short code or category here changes the
        // expected lists further down.
        ts->exec("insert into PartBasic (P_ID, P_Name, P_NameShort, P_Type, P_Tm, P_Specifications, Kc_SP, P_StopUse, P_RetailPrice, "
                 "P_PurchasePrice1, P_TradePrice1) values "
                 "('A01', '苹果 手机', 'pgsj', '', '6901', '00000003', 0, 0, 5000, 4000, 4500), "
                 "('A02', '华为手机', 'hwsj', '100%_a', '6902', '00000002', 0, 0, 3000, 2500, 2800), "
                 "('B01', '手机壳', 'sjk', '', '6903', '00000004', 0, 0, 30, 10, 20), "
                 "('B02', '旧充电器', 'jcdq', '', '6904', '00000004', 0, 1, 20, 8, 15), "
                 "('C01', '贴膜', 'tm', '', '', '00000001', 1, 0, 10, 0, 0)");
    }
    // The caller owns the window, which is destroyed at the end of the test. It has to be shown
    // because a Qt child widget reports isVisible() only when its parents are visible too, and the
    // stock detail test checks that.
    std::unique_ptr<TF_Part> open()
    {
        auto f = std::make_unique<TF_Part>();
        f->show();
        return f;
    }
    // The result is sorted, so comparisons don't depend on the order of the list. A dataset that
    // isn't open gives an empty list, the same as a query without hits.
    QStringList codes(TF_Part& f)
    {
        QStringList out;
        tp::ClientDataSet* ds = f.CDS_Spxx();
        if (!ds->Active()) return out;
        const int c = ds->FieldIndex("P_ID");
        for (int r = 0; r < ds->RecordCount(); ++r) out << ds->cellAt(r, c).toString();
        out.sort();
        return out;
    }
    void mark(TF_Part& f, const QStringList& which)
    {
        // marks rows the way Ctrl-clicks do, without moving the current row
        QItemSelectionModel* sel = f.DBGridEh1->selectionModel();
        // Selections add up because select() below is called without a clearing flag. Starting
        // from none makes the marked set exactly the codes given.
        sel->clearSelection();
        tp::ClientDataSet* ds = f.CDS_Spxx();
        const int c = ds->FieldIndex("P_ID");
        for (const QString& code : which) {
            int row = -1;
            for (int r = 0; r < ds->RecordCount(); ++r)
                if (ds->cellAt(r, c).toString() == code) row = r;
            // A failed ASSERT leaves only this helper, not the test that called it. The test then
            // goes on with the rows marked so far.
            ASSERT_GE(row, 0) << code.toStdString();
            sel->select(f.DBGridEh1->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
    QString field(TF_Part& f, const QString& code, const char* name)
    {
        if (!f.locate(code)) return "<none>";
        return f.CDS_Spxx()->FieldByName(name).AsString();
    }
};

TEST_P(GoodsList, OpensEmptyAndQueriesWithSearchDisabledAndCategory)
{
    auto f = open();
    // Passes for a closed dataset as well as for an open one without rows. The record count is
    // only asked for when the dataset is open.
    EXPECT_FALSE(f->CDS_Spxx()->Active() && f->CDS_Spxx()->RecordCount() > 0);
    EXPECT_EQ(f->StatusBar1->text(), "  F2-隐藏类型 F3-添加商品 F4-修改商品 F5-删除商品 F6-批量调价 F7-导出商品 F8-导入商品 F9-打印 Esc-退出");
    ASSERT_NE(node(f->RzTreeView1, "智能机"), nullptr); // copied from the main window
    EXPECT_EQ(f->DBGridEh1->frozenColumnFields(), (QStringList{"P_ID", "P_Name"})) << "the code and the name stay in place";
    struct Case {
        const char* search;
        bool disabled;
        const char* category; // caption, or "" for none
        QStringList expected;
    };
    // The search is a substring match with its special characters taken literally. Treated as
    // wildcards, %_ would match any text of at least one character and list far more than A02. The
    // blank in " 手机" matters too: only 苹果 手机 has one before the word. Choosing 手机 brings A01 as
    // well, because its category 智能机 lies below 手机.
    const QList<Case> cases = {
        {"", false, "", {"A01", "A02", "B01", "C01"}},
        {"", true, "", {"A01", "A02", "B01", "B02", "C01"}},
        {"手机", false, "", {"A01", "A02", "B01"}},
        {" 手机", false, "", {"A01"}},      // blanks are searched as typed
        {"sj", false, "", {"A01", "A02", "B01"}}, // the short code
        {"6903", false, "", {"B01"}},       // barcode
        {"%_", false, "", {"A02"}},         // wildcards match themselves
        {"O'", false, "", {}},
        {"", false, "手机", {"A01", "A02"}}, // the subtree
        {"", false, "智能机", {"A01"}},
        {"", true, "配件", {"B01", "B02"}},
        {"", false, "所有类型", {"A01", "A02", "B01", "C01"}}, // the root: no filter
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.search) + "/" + c.category);
        // Both the tree's current item and SelectID are cleared, so the category of one case can't
        // filter the next. It also makes the choice below a real change of current item.
        f->RzTreeView1->setCurrentItem(nullptr);
        f->SelectID.clear();
        f->CheckBox1->setChecked(c.disabled);
        f->Edit1->setText(QString::fromUtf8(c.search));
        // Choosing a category runs the query by itself, so only the cases without one click the
        // button.
        if (*c.category) f->RzTreeView1->setCurrentItem(node(f->RzTreeView1, QString::fromUtf8(c.category)));
        else f->SpeedButton_Query->click();
        EXPECT_EQ(codes(*f), c.expected);
    }
    // No case may raise a message, including O', whose quote would end the string early in a
    // statement that didn't escape it.
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
}

TEST_P(GoodsList, DeletesTheMarkedRowsOnly)
{
    // This movement is what makes the server refuse to delete B01 further down. C01 has none and
    // can be deleted.
    ts->exec("insert into StockChange (id, zt, P_ID, W_Name, sl, dj, ch, T_SL) values ('QC1', 1, 'B01', '仓库A', 1, 10, '', 1)");
    auto f = open();
    f->SpeedButton_Query->click();
    // no row marked: the question names 0 and nothing is sent, not even the current row
    f->DBGridEh1->selectionModel()->clearSelection();
    ASSERT_TRUE(f->locate("A01"));
    // Cleared again because locate() may itself leave the row selected. The case needs A01 current
    // but not marked.
    f->DBGridEh1->selectionModel()->clearSelection();
    boxes.answerYes();
    f->SpeedButton4->click();
    EXPECT_EQ(boxes.last().request.text, "是否要删除选中的[0]条商品信息?");
    // Four, not five: the disabled B02 isn't listed while the checkbox is off.
    EXPECT_EQ(codes(*f).size(), 4);
    // one marked row: that one (not the current row), removed from the list without a query
    ASSERT_TRUE(f->locate("A01"));
    mark(*f, {"A02"});
    boxes.answerYes();
    QTest::keyClick(f->DBGridEh1, Qt::Key_F5);
    EXPECT_EQ(boxes.last().request.text, "是否要删除选中的[1]条商品信息?");
    EXPECT_EQ(text("select count(*) from PartBasic where P_ID='A02'"), "0");
    EXPECT_EQ(codes(*f), (QStringList{"A01", "B01", "C01"}));
    // No answer: nothing
    mark(*f, {"A01", "C01"});
    boxes.answerNo();
    f->DeleteGoods();
    EXPECT_EQ(text("select count(*) from PartBasic where P_ID in ('A01','C01')"), "2");
    // several: all or nothing on the server; a refusal keeps every row
    mark(*f, {"A01", "B01"});
    boxes.answerYes();
    f->DeleteGoods();
    EXPECT_TRUE(boxes.last().request.text.startsWith("服务器返回提示！"));
    // A01 could be deleted by itself, as the next step shows. That it is still there proves the
    // refusal of B01 undid the whole deletion.
    EXPECT_EQ(text("select count(*) from PartBasic where P_ID in ('A01','B01')"), "2");
    mark(*f, {"A01", "C01"});
    boxes.answerYes();
    f->DeleteGoods();
    // The question is still the last box, so no refusal followed it.
    EXPECT_EQ(boxes.last().request.text, "是否要删除选中的[2]条商品信息?");
    EXPECT_EQ(codes(*f), (QStringList{"B01"}));
    EXPECT_TRUE(boxes.errors().isEmpty());
}

TEST_P(GoodsList, RightsGuardTheCommands)
{
    auto f = open();
    f->SpeedButton_Query->click();
    // The operator changes after the window is open and filled. The test therefore shows that
    // rights are checked when a command runs, not just when the window opens.
    handOverTo(QStringLiteral("clerk"));
    int notices = 0;
    ModalScript script;
    // One step for each of the two commands below. A step answers only a TF_Popedom window and
    // returns false for any other, so notices counts just the rights notices.
    for (int i = 0; i < 2; ++i)
        script.then([&](QWidget* w) {
            if (QString(w->metaObject()->className()) != "TF_Popedom") return false;
            ++notices;
            ModalScript::click(w, "Button1");
            return true;
        });
    mark(*f, {"A01"});
    f->DeleteGoods();
    QTest::keyClick(f->DBGridEh1, Qt::Key_F3);
    EXPECT_EQ(notices, 2);
    // The rights check comes before the delete question, so not even that box appears.
    EXPECT_TRUE(boxes.texts().isEmpty());
    EXPECT_EQ(text("select count(*) from PartBasic where P_ID='A01'"), "1");
}

TEST_P(GoodsList, DraggedRowsMoveToTheNodeInPlace)
{
    auto f = open();
    // Ticking the box fills the list without a click on the query button. It is needed because B02
    // is disabled and mark() couldn't find it otherwise.
    f->CheckBox1->setChecked(true);
    mark(*f, {"A01", "B02"});
    const int before = f->CDS_Spxx()->RecordCount();
    f->dropOnNode(node(f->RzTreeView1, "配件"));
    EXPECT_EQ(text("select P_Specifications from PartBasic where P_ID='A01'"), "00000004");
    // The list holds both the category's code and its caption in cx, and a move has to change the
    // two together.
    EXPECT_EQ(field(*f, "A01", "cx"), "配件");
    EXPECT_EQ(field(*f, "A01", "P_Specifications"), "00000004");
    EXPECT_EQ(field(*f, "A02", "cx"), "手机"); // unmarked rows stay
    EXPECT_EQ(f->CDS_Spxx()->RecordCount(), before);
    // onto the root
    mark(*f, {"B01"});
    f->dropOnNode(node(f->RzTreeView1, "所有类型"));
    EXPECT_EQ(text("select P_Specifications from PartBasic where P_ID='B01'"), "00000001");
    EXPECT_EQ(field(*f, "B01", "cx"), "所有类型");
    // a refusal changes nothing
    ts->exec("delete from PartBasic where P_ID='A02'");
    // A02 is gone from the database but still in the list, so it can be marked and the server then
    // refuses the move. C01 is marked with it to show that a valid row isn't moved on its own.
    mark(*f, {"A02", "C01"});
    f->dropOnNode(node(f->RzTreeView1, "手机"));
    EXPECT_TRUE(boxes.last().request.text.startsWith("服务器返回提示！"));
    EXPECT_EQ(field(*f, "C01", "cx"), "所有类型");
    EXPECT_EQ(text("select P_Specifications from PartBasic where P_ID='C01'"), "00000001");
}

TEST_P(GoodsList, DisableToggleAndDisableGoodsWithoutStock)
{
    // A01 has two stock rows that sum to 0, A02 has 2 in stock and B01 has no stock row. The menu
    // command below treats these three differently.
    ts->exec("insert into Stock (P_ID, W_Name, Part_SL, Part_CB) values ('A01', '仓库A', 0, 100), ('A01', '仓库B', 0, 100), "
             "('A02', '仓库A', 2, 100)");
    auto f = open();
    f->SpeedButton_Query->click();
    ASSERT_TRUE(f->locate("A02"));
    f->N_Disable->trigger();
    EXPECT_EQ(number("select P_StopUse from PartBasic where P_ID=\'A02\'"), 1);
    ASSERT_TRUE(f->locate("A02")); // stays listed until the next query, with its new flag
    EXPECT_TRUE(f->CDS_Spxx()->FieldByName("P_StopUse").AsBoolean());
    f->N_Disable->trigger();
    EXPECT_EQ(number("select P_StopUse from PartBasic where P_ID=\'A02\'"), 0);

    boxes.answerNo();
    f->N_DisableEmpty->trigger();
    EXPECT_EQ(number("select P_StopUse from PartBasic where P_ID=\'A01\'"), 0);
    // Drops the question answered with No, so that the exact list of texts below covers the second
    // run only.
    boxes.clear();
    boxes.answerYes();
    f->N_DisableEmpty->trigger();
    EXPECT_EQ(boxes.texts(), (QStringList{"是否要禁用所有0库存的商品?\r禁用后的商品可以在商品设置中修改。", "操作完成！"}));
    EXPECT_EQ(number("select P_StopUse from PartBasic where P_ID=\'A01\'"), 1); // stock rows summing to 0
    EXPECT_EQ(number("select P_StopUse from PartBasic where P_ID=\'A02\'"), 0);
    EXPECT_EQ(number("select P_StopUse from PartBasic where P_ID=\'B01\'"), 0); // no stock row at all
    // This command refreshes the list, since A01 disappears without a query being clicked. The
    // single toggle above leaves its row listed.
    EXPECT_EQ(codes(*f), (QStringList{"A02", "B01", "C01"}));
    // a failed statement is not reported as done
    ts->server().stop();
    // Without this the 操作完成！ of the successful run would still be recorded and the check below
    // would fail.
    boxes.clear();
    boxes.answerYes();
    f->N_DisableEmpty->trigger();
    EXPECT_FALSE(boxes.texts().contains("操作完成！"));
}

TEST_P(GoodsList, StockDetailFollowsTheCurrentGoods)
{
    ts->exec("insert into Stock (P_ID, W_Name, Part_SL, Part_CB) values ('A01', '仓库A', 2, 100), ('A01', '仓库B', 1, 130)");
    auto f = open();
    f->SpeedButton_Query->click();
    f->locate("A01");
    f->N_StockDetail->setChecked(true);
    EXPECT_TRUE(f->DBGridEh2->isVisible());
    EXPECT_EQ(f->CDS_Stock->RecordCount(), 2);
    // The sum of quantity times cost over the warehouses: 2 × 100 + 1 × 130 = 330.
    EXPECT_EQ(f->DBGridEh2->footerText("Part_ZJE"), "330.00");
    f->locate("B01");
    EXPECT_EQ(f->CDS_Stock->RecordCount(), 0);
}

// Goods saved one after another under "保存后继续添加" are in the list when the dialog closes,
// although that dialog ends with 退出.
TEST_P(GoodsList, GoodsAddedUnderKeepAddingAreListedWhenTheDialogCloses)
{
    auto f = open();
    // Choosing the category lists B01 alone, as B02 is disabled. The count therefore starts at 1
    // and has to reach 3. The footer under P_Name shows the number of rows.
    f->RzTreeView1->setCurrentItem(node(f->RzTreeView1, "配件"));
    const int before = f->DBGridEh1->model()->rowCount();
    EXPECT_EQ(f->DBGridEh1->footerText("P_Name"), QString::number(before));
    ModalScript script;
    script.then([&](QWidget* w) {
        auto* d = qobject_cast<TF_PartBasic*>(w);
        if (!d) return false;
        EXPECT_TRUE(d->CheckBox3->isChecked());
        for (const char* code : {"K01", "K02"}) {
            d->AdvEdit1->setText(code);
            d->AdvEdit2->setText(QString("充电线") + code);
            d->BitBtn1->click(); // keep-adding: the dialog stays
        }
        EXPECT_TRUE(d->isVisible()) << "keep-adding keeps the dialog open";
        // The key is sent from the event loop after this step has returned, not from inside it.
        // With d as the context object, the timer doesn't fire if the dialog is already gone.
        QTimer::singleShot(0, d, [d] { QTest::keyClick(d, Qt::Key_Escape); });
        return true;
    });
    f->SpeedButton2->click();
    // Shows that the step really ran. Had the dialog not appeared, the checks inside the step
    // would have been skipped silently.
    EXPECT_EQ(script.remaining(), 0);
    EXPECT_EQ(text("select count(*) from PartBasic where P_ID in ('K01','K02')"), "2") << boxes.texts().join('|').toStdString();
    // Rows are read through the grid's model and cell texts, so the test covers what the operator
    // sees and not only the dataset behind it.
    const int rows = f->DBGridEh1->model()->rowCount();
    EXPECT_EQ(rows, before + 2);
    EXPECT_EQ(f->DBGridEh1->footerText("P_Name"), QString::number(before + 2));
    QStringList shown;
    for (int r = 0; r < rows; ++r) shown << f->DBGridEh1->cellText(r, "P_ID");
    EXPECT_TRUE(shown.contains("K01") && shown.contains("K02")) << shown.join(',').toStdString();
    EXPECT_EQ(f->CDS_Spxx()->FieldByName("P_ID").AsString(), "K02"); // the last one saved is current
}

TEST_P(GoodsList, AddAndEditThroughTheGoodsDialog)
{
    ts->exec("update Sys_Setup set SPid=1");
    auto f = open();
    f->SpeedButton_Query->click();
    // The category current in the list is the one the new goods starts with, as presetLb and
    // presetCaption confirm below.
    f->RzTreeView1->setCurrentItem(node(f->RzTreeView1, "配件"));
    QString presetLb, presetCaption;
    ModalScript script;
    script.then([&](QWidget* w) {
        auto* d = qobject_cast<TF_PartBasic*>(w);
        if (!d) return false;
        presetLb = d->lbID();
        presetCaption = d->AdvEditBtn1->text();
        d->AdvEdit1->setText(" N01 ");
        d->AdvEdit2->setText("新配件");
        // With keep-adding off, saving closes the dialog, and the click on SpeedButton2 below can
        // return.
        d->CheckBox3->setChecked(false);
        // a category added in the dialog reaches the list's tree
        d->typeTree()->setCurrentItem(node(d->typeTree(), "配件"));
        // Adds 新类型 below 配件. It has to show up in this window's tree and in the main window's tree
        // as well.
        d->typePanel()->editor()->addChild();
        ModalScript::click(d->BitBtn1);
        return true;
    });
    f->SpeedButton2->click();
    EXPECT_EQ(presetLb, "00000004");
    EXPECT_EQ(presetCaption, "配件");
    EXPECT_EQ(f->CDS_Spxx()->FieldByName("P_ID").AsString(), "N01"); // listed and current
    EXPECT_NE(node(f->RzTreeView1, "新类型"), nullptr);
    EXPECT_NE(node(main->RzTreeView1, "新类型"), nullptr);

    ASSERT_TRUE(f->locate("B01"));
    bool editing = false;
    script.then([&](QWidget* w) {
        auto* d = qobject_cast<TF_PartBasic*>(w);
        // If another window came up, editing would stay false and the check after the key press
        // would fail.
        if (!d) return false;
        editing = d->isEditMode() && d->AdvEdit1->text() == "B01";
        d->AdvEdit2->setText("透明手机壳");
        ModalScript::click(d->BitBtn1);
        return true;
    });
    QTest::keyClick(f->DBGridEh1, Qt::Key_F4);
    EXPECT_TRUE(editing);
    EXPECT_EQ(f->CDS_Spxx()->FieldByName("P_ID").AsString(), "B01");
    EXPECT_EQ(f->CDS_Spxx()->FieldByName("P_Name").AsString(), "透明手机壳");
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
}

TEST_P(GoodsList, CodeChangeReachesStockAndMovementsAndTheRow)
{
    // One row in each table that refers to goods by code. Both have to follow A01 to its new code.
    ts->exec("insert into Stock (P_ID, W_Name, Part_SL, Part_CB) values ('A01', '仓库A', 1, 100)");
    ts->exec("insert into StockChange (id, zt, P_ID, W_Name, sl, dj, ch, T_SL) values ('QC1', 1, 'A01', '仓库A', 1, 100, '', 1)");
    auto f = open();
    f->SpeedButton_Query->click();
    ASSERT_TRUE(f->locate("A01"));
    QString shownPrice;
    ModalScript script;
    script.then([&](QWidget* w) {
        auto* d = qobject_cast<TF_Part_ChangeSpid*>(w);
        if (!d) return false;
        shownPrice = d->Label_Price->text();
        d->Edit1->clear();
        d->Button1->click(); // refused on the client
        // The same dialog is still usable after the refusal. The blanks are trimmed, since the
        // database and the list hold A09 below.
        d->Edit1->setText("  A09 ");
        // Save is queued and runs once this step has returned, inside the dialog's own event loop.
        QMetaObject::invokeMethod(d, "Save", Qt::QueuedConnection);
        return true;
    });
    f->N_ChangeCode->trigger();
    EXPECT_EQ(shownPrice, "5000.00");
    EXPECT_EQ(boxes.texts(), QStringList{"商品编码不能为空，请重新输入！"});
    EXPECT_EQ(f->CDS_Spxx()->FieldByName("P_ID").AsString(), "A09");
    EXPECT_EQ(f->CDS_Spxx()->FieldByName("P_Name").AsString(), "苹果 手机");
    EXPECT_EQ(text("select count(*) from Stock where P_ID='A09'"), "1");
    EXPECT_EQ(text("select count(*) from StockChange where P_ID='A09'"), "1");
    EXPECT_EQ(text("select count(*) from PartBasic where P_ID='A01'"), "0");
    // the server refuses a code in use; the dialog stays open with its message
    script.then([&](QWidget* w) {
        auto* d = qobject_cast<TF_Part_ChangeSpid*>(w);
        if (!d) return false;
        d->Edit1->setText("B01");
        // Clicked directly this time, so that the next line can check that the dialog is still
        // open after the server's refusal.
        d->Button1->click();
        EXPECT_TRUE(d->isVisible());
        ModalScript::click(d->Button2);
        return true;
    });
    f->ChangeCode();
    EXPECT_TRUE(boxes.last().request.text.startsWith("服务器返回提示："));
    EXPECT_EQ(f->CDS_Spxx()->FieldByName("P_ID").AsString(), "A09");
}

TEST_P(GoodsList, BatchPriceChangeByFormula)
{
    // The cost of A01 is the average weighted by quantity: (1 × 3000 + 3 × 3400) / 4 = 3300. The
    // only stock row of A02 has quantity 0, so its cost counts as 0.
    ts->exec("insert into Stock (P_ID, W_Name, Part_SL, Part_CB) values ('A01', '仓库A', 1, 3000), ('A01', '仓库B', 3, 3400), "
             "('A02', '仓库A', 0, 2000)");
    auto f = open();
    f->SpeedButton_Query->click(); // A01 A02 B01 C01
    auto price = [&](const char* code, const char* column) {
        return number(QStringLiteral("select %1 from PartBasic where P_ID='%2'").arg(QLatin1String(column), QLatin1String(code)));
    };
    // The source number is one higher than the row of the same price, as source 0 means none. Row
    // 6 and source 7 are both P_RetailPrice, so {6, 7, 0, 110} takes 110% of the goods' own retail
    // price: 30 becomes 33.
    struct Formula {
        int row;    // target, 0-based in table order
        int source; // 1..9 prices, 10 cost
        int op;     // 0 *, 1 +, 2 -
        int value;
    };
    struct Case {
        const char* what;
        QList<Formula> formulas;
        const char* code;
        const char* column;
        double expected;
    };
    // Formulas run in row order and each sees what the earlier ones left. In the last case B01's
    // first purchase price goes from 10 to 1010, and row 6 then takes 120% of that, 1212. Reading
    // the old value would give 12.
    const QList<Case> cases = {
        {"own target at 110%", {{6, 7, 0, 110}}, "B01", "P_RetailPrice", 33},
        {"cost of two warehouses", {{0, 10, 0, 100}}, "A01", "P_PurchasePrice1", 3300},
        {"cost 0 without stock", {{0, 10, 0, 120}}, "B01", "P_PurchasePrice1", 0},
        {"cost 0 when stock sums to 0", {{0, 10, 1, 5}}, "A02", "P_PurchasePrice1", 5},
        {"0 with *", {{3, 4, 0, 0}}, "A01", "P_TradePrice1", 0},
        {"0 with + keeps it", {{6, 7, 1, 0}}, "A02", "P_RetailPrice", 3000},
        {"- an amount", {{8, 7, 2, 10}}, "A02", "P_Member_Price", 2990},
        {"row 7 reads row 1's new value", {{0, 1, 1, 1000}, {6, 1, 0, 120}}, "B01", "P_RetailPrice", 1212},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each change is really stored, so the goods that the cases check get their starting
        // prices back first.
        ts->exec("update PartBasic set P_RetailPrice=5000, P_PurchasePrice1=4000, P_TradePrice1=4500, P_Member_Price=0 where P_ID='A01'");
        ts->exec("update PartBasic set P_RetailPrice=3000, P_PurchasePrice1=2500, P_TradePrice1=2800, P_Member_Price=0 where P_ID='A02'");
        ts->exec("update PartBasic set P_RetailPrice=30, P_PurchasePrice1=10, P_TradePrice1=20, P_Member_Price=0 where P_ID='B01'");
        ASSERT_TRUE(f->locate("B01"));
        const int current = f->CDS_Spxx()->RecNo();
        // A new dialog for each case, so no formula carries over. It is never run modally; the
        // click below does the work and result() tells how it ended.
        TF_SetPrice d(f->CDS_Spxx());
        for (const Formula& x : c.formulas) {
            d.Source[x.row]->setCurrentIndex(x.source);
            // The operator has to be set before the value, because changing it resets the value,
            // as the end of this test shows.
            d.Operator[x.row]->setCurrentIndex(x.op);
            d.Value[x.row]->setValue(x.value);
        }
        boxes.clear();
        boxes.answerYes();
        d.Button1->click();
        EXPECT_EQ(boxes.texts(), QStringList{"您确定要对当前选中的4个商品进行调价吗？"});
        EXPECT_EQ(d.result(), QDialog::Accepted);
        EXPECT_DOUBLE_EQ(price(c.code, c.column), c.expected);
        // The price change has to leave the list on the record where it was.
        EXPECT_EQ(f->CDS_Spxx()->RecNo(), current);
    }
    {
        // a formula that takes a listed goods below 0 (贴膜 at 10 less 100) changes none of them
        ts->exec("update PartBasic set P_RetailPrice=3000, P_Member_Price=0 where P_ID='A02'");
        ts->exec("update PartBasic set P_RetailPrice=10, P_Member_Price=0 where P_ID='C01'");
        // The formula is retail price less 100. A02 alone would be valid at 2900 but C01 would
        // come to -90, so A02's member price has to stay 0.
        TF_SetPrice d(f->CDS_Spxx());
        d.Source[8]->setCurrentIndex(7);
        d.Operator[8]->setCurrentIndex(2);
        d.Value[8]->setValue(100);
        boxes.clear();
        boxes.answerYes();
        d.Button1->click();
        EXPECT_TRUE(boxes.texts().join(u'|').contains(QStringLiteral("调价后的价格不能小于0，也不能大于999999999！"))) << boxes.texts().join(u'|').toStdString();
        EXPECT_DOUBLE_EQ(price("A02", "P_Member_Price"), 0);
    }
    // the operator resets the value; a negative one cannot be entered, and none reaches the statement
    TF_SetPrice d(f->CDS_Spxx());
    d.Operator[0]->setCurrentIndex(2);
    // An amount starts at 0 and a percentage at 100, so a newly chosen * leaves the price as it
    // is.
    EXPECT_EQ(d.Value[0]->value(), 0);
    d.Operator[0]->setCurrentIndex(0);
    EXPECT_EQ(d.Value[0]->value(), 100);
    d.Value[0]->setValue(-5);
    EXPECT_EQ(d.Value[0]->value(), 0);
    // a failed cost query stops the walk with "调价失败"; what was sent stays
    d.Source[0]->setCurrentIndex(10);
    // Stopped only after the dialog is set up. Row 0 now takes the cost as its source, so the
    // click needs a query that can't be answered.
    ts->server().stop();
    boxes.clear();
    boxes.answerYes();
    d.Button1->click();
    EXPECT_EQ(boxes.last().request.caption, "调价失败");
    EXPECT_EQ(d.result(), 0);
}

// Over more goods than one batch, and a code with a quote, the batch change leaves exactly the
// prices that one cost query and one statement per goods and formula, in list order, leave.
TEST_P(GoodsList, BatchPriceChangeOverBatchesMatchesTheChangeGoodsByGoods)
{
    // More than one full batch, so the change needs at least a second, partly filled one. The
    // goods with the quoted code comes on top, hence goods + 1 below.
    const int goods = TF_SetPrice::kBatch + 20;
    // The beginning of a statement: n yields the numbers 1 to goods, and the inserts below select
    // one row for each.
    const QString numbers = QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) ").arg(goods);
    // Called twice, so that both ways of changing start from the same prices. Every name begins
    // with 批量, which the search, the price query and the delete rely on.
    auto fill = [&] {
        ts->exec(numbers + "insert into PartBasic (P_ID, P_Name, P_Specifications, Kc_SP, P_StopUse, P_RetailPrice, P_PurchasePrice1, "
                           "P_TradePrice1, P_Member_Price) select 'M' || i, '批量' || i, '00000004', 0, 0, (i * 37) % 1000 + (i % 4) * 0.25, "
                           "i % 97 + 0.5, i % 13, 1 from n");
        ts->exec("insert into PartBasic (P_ID, P_Name, P_Specifications, Kc_SP, P_StopUse, P_RetailPrice, P_PurchasePrice1, "
                 "P_TradePrice1) values ('M''Q', '批量引号', '00000004', 0, 0, 50, 40, 20)");
    };
    fill();
    // no stock, one warehouse (some at quantity 0), two warehouses with an average that rounds
    ts->exec(numbers + "insert into Stock (P_ID, W_Name, Part_SL, Part_CB) select 'M' || i, '仓库A', i % 5, 10 + (i % 7) * 0.01 from n "
                       "where i % 3 <> 0");
    // Quantities here run from -1 to 2 and add to the first warehouse where i % 3 is 2. Number 5
    // sums to 0, so its cost is 0. Number 8 has 3 at 10.01 and -1 at 12.345, which gives (30.03 -
    // 12.345) / 2 = 8.8425.
    ts->exec(numbers + "insert into Stock (P_ID, W_Name, Part_SL, Part_CB) select 'M' || i, '仓库B', i % 4 - 1, 12.345 from n where i % 3 = 2");
    ts->exec("insert into Stock (P_ID, W_Name, Part_SL, Part_CB) values ('M''Q', '仓库A', 1, 10.01), ('M''Q', '仓库B', 2, 10.02)");
    auto f = open();
    f->Edit1->setText("批量");
    f->SpeedButton_Query->click();
    ASSERT_EQ(f->CDS_Spxx()->RecordCount(), goods + 1);
    // Taken before the change, to give the second pass the goods in list order.
    QStringList listed;
    for (int r = 0; r < goods + 1; ++r) listed << f->CDS_Spxx()->cellAt(r, f->CDS_Spxx()->FieldIndex("P_ID")).toString();
    // Fills both dialogs, so the batch change and the goods by goods pass work from the same
    // inputs. Rows 0 and 8 keep the operator a new dialog starts with, *.
    auto formulas = [](TF_SetPrice& d) {
        d.Source[0]->setCurrentIndex(10); // 计划进价1 = 成本价 * 115%
        d.Value[0]->setValue(115);
        d.Source[6]->setCurrentIndex(1); // 零售价格 = 计划进价1 + 10, the new one
        d.Operator[6]->setCurrentIndex(1);
        d.Value[6]->setValue(10);
        d.Source[8]->setCurrentIndex(7); // 会员售价 = 零售价格 * 95%
        d.Value[8]->setValue(95);
        d.Source[3]->setCurrentIndex(4); // 批发价格1 = 批发价格1 + 3 (less would take some below 0, which the server refuses)
        d.Operator[3]->setCurrentIndex(1);
        d.Value[3]->setValue(3);
    };
    const QString prices = QStringLiteral("select P_ID, P_PurchasePrice1, P_PurchasePrice2, P_PurchasePrice3, P_TradePrice1, P_TradePrice2, "
                                          "P_TradePrice3, P_RetailPrice, P_MinimumPrice, P_Member_Price from PartBasic "
                                          "where P_Name like '批量%' order by P_ID");
    // Currency values are written with four decimals, so a difference too small to show in the
    // grid still fails the comparison.
    auto cells = [](const tp::DataPacket& p) {
        QList<QStringList> out;
        for (int r = 0; r < p.rowCount(); ++r) {
            QStringList row;
            for (int c = 0; c < p.fieldCount(); ++c) {
                const QVariant v = p.cell(r, c);
                row << (v.metaType() == QMetaType::fromType<tp::Currency>() ? v.value<tp::Currency>().toString4() : v.toString());
            }
            out << row;
        }
        return out;
    };

    // through the goods list's button, as the operator does it
    ModalScript script;
    script.then([&](QWidget* w) {
        auto* d = qobject_cast<TF_SetPrice*>(w);
        if (!d) return false;
        formulas(*d);
        boxes.answerYes();
        ModalScript::click(d->Button1);
        return true;
    });
    boxes.clear();
    f->SpeedButton5->click();
    EXPECT_EQ(script.remaining(), 0);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("您确定要对当前选中的%1个商品进行调价吗？").arg(goods + 1)});
    const QList<QStringList> batched = cells(ts->query(prices));
    ASSERT_EQ(batched.size(), goods + 1);
    // the quoted code by hand: cost (1 × 10.01 + 2 × 10.02) / 3 = 10.0167
    ASSERT_TRUE(f->locate("M'Q"));
    // From the cost 10.0167: 115% is 11.5192, plus 10 is 21.5192, and 95% of that is 20.4432; the
    // trade price is 20 + 3. The grid shows two decimals and has the new prices without another
    // query. RecNo counts from 1, the list of cells from 0.
    EXPECT_EQ(shelltest::shownCells(*f->DBGridEh1, {"P_PurchasePrice1", "P_RetailPrice", "P_Member_Price", "P_TradePrice1"})
                  .value(f->CDS_Spxx()->RecNo() - 1),
              (QStringList{"11.52", "21.52", "20.44", "23.00"}));

    // the same goods again, changed goods by goods
    ts->exec("delete from PartBasic where P_Name like '批量%'");
    // Only the goods were deleted. The stock rows are still there, so the costs are the same in
    // both passes.
    fill();
    // Only holds the inputs for the loop below. Its button is never clicked.
    TF_SetPrice d(f->CDS_Spxx());
    formulas(d);
    for (const QString& code : listed)
        for (int i = 0; i < TF_SetPrice::kRows; ++i) {
            if (d.Source[i]->currentIndex() <= 0) continue;
            namespace m = tp::Statements::master;
            const int op = d.Operator[i]->currentIndex();
            const double v = d.Value[i]->value();
            // The cost isn't a column of the goods, so the price is worked out here and sent as a
            // finished number. For the other sources the statement calculates from the column
            // itself.
            if (d.Source[i]->currentIndex() == 10) {
                // The average is rounded to Currency before the formula uses it. Leaving that out
                // could shift the last decimals against the batch result. The case in the query
                // avoids dividing by a stock of 0.
                const double cost = tp::Currency::fromDouble(number("select case sum(part_sl) when 0 then 0 else sum(Part_SL*Part_CB)/sum(Part_SL) end as cb "
                                                                    "from Stock  where p_id=" + QuotedStr(code)))
                                        .toDouble();
                const double price = op == 0 ? v * cost / 100 : op == 1 ? cost + v : cost - v;
                ts->exec(tp::Statements::render(m::priceSet(i), {tp::Currency::fromDouble(price).toDouble(), code}));
            } else {
                // A percentage is sent as a factor, 95 as 0.95, while an amount to add or subtract
                // goes as it is. The statement takes a list of codes, here a list of one.
                ts->exec(tp::Statements::render(m::priceFrom(i, d.Source[i]->currentIndex() - 1, m::PriceOp(op)),
                                                {op == 0 ? v / 100 : v, QVariantList{code}}));
            }
        }
    const QList<QStringList> oneByOne = cells(ts->query(prices));
    ASSERT_EQ(oneByOne.size(), batched.size());
    // Both queries order by P_ID, so equal row numbers mean the same goods.
    for (int r = 0; r < batched.size(); ++r) EXPECT_EQ(batched[r], oneByOne[r]) << "row " << r;
    EXPECT_TRUE(boxes.errors().isEmpty()) << boxes.errors().join('|').toStdString();
}

TEST_P(GoodsList, RegisteredDockedAndEscCloses)
{
    main->show();
    ASSERT_TRUE(FormRegistry::open(tp::forms::TF_Part));
    settle();
    QWidget* w = FindFormWidget("F_Part");
    ASSERT_NE(w, nullptr);
    EXPECT_NE(DockTab(w), nullptr);
    QTest::keyClick(w, Qt::Key_Escape);
    settle();
    // Looked up by name again, because w may no longer point to a live widget after Escape.
    EXPECT_EQ(FindFormWidget("F_Part"), nullptr);
}

// Runs each test of this fixture once for every engine that testEngines() returns, so the SQL
// written in the tests has to work on all of them.
INSTANTIATE_TEST_SUITE_P(Engines, GoodsList, ::testing::ValuesIn(testkit::testEngines()));

} // namespace
