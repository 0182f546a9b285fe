// The shell's own statements through the program's start-up: each is taken from an operator holding
// the item of a form that sends it and refused, nothing written, for one holding a neighbouring
// item; and what the server holds its values to.
#include "client_shell/CategoryTree.h"
#include "client_shell/F_TM_SL.h"
#include "client_shell/F_XG_SL.h"
#include "client_shell/tests/startup_fixture.h"
#include "client_shell/widgets/CheckListEdit.h"

#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using namespace shelltest;
namespace R = tp::Rights;
using Kind = CategoryTreeEditor::Kind;

namespace {

// Checks look for this text with contains, so the message shown may carry more words around it.
const QString kRefused = QStringLiteral("您没有权限操作该功能！");

// One operator and one item per row. Taken and refused rows alternate for each kind, so a failure
// points at the rule for that item rather than at the editor as a whole.
struct TreeCase {
    const char* op; // the operator's name
    Kind kind;
    R::Item holds;
    bool taken;
};

// The category editors: goods categories under the goods list's item, customer and supplier types
// under the items of the documents whose party picker opens the party's dialog.
const TreeCase kTreeCases[] = {
    {"goods_view", Kind::Goods, R::GoodsView, true},
    {"goods_output", Kind::Goods, R::GoodsOutput, false},
    {"sale_add", Kind::Customer, R::SaleAdd, true},
    {"sales_query", Kind::Customer, R::SalesQuery, false},
    {"payment_add", Kind::Supplier, R::PaymentAdd, true},
    {"supplier_accounts", Kind::Supplier, R::SupplierAccounts, false},
};

// Runs against a server of its own through ts. The operators are set up in seed(), and a test then
// works as one of them after handOverTo().
class ShellStatements : public StartupFixture {
public:
    void seed() override
    {
        // Each category table gets one child, 甲类, under node 00000001, so that a refused operator
        // has a stored node to rename and delete. The top row 所有类型 is not inserted here, yet the
        // tests count on it.
        for (const char* t : {"Part_Class", "Customer_Type", "Provide_Type"})
            ts->exec(QStringLiteral("insert into %1 (Father_Num,Child_Num,NoteName,Folder,FileType) values ('00000001','00000002','甲类',0,0)")
                         .arg(QLatin1String(t)));
        for (const TreeCase& c : kTreeCases) addOperatorHolding(QString::fromLatin1(c.op), QString::fromLatin1(c.op), {c.holds});
        // The second argument is the name handOverTo() takes later, here line_sale and nobody. The
        // tree cases use one string for both arguments.
        addOperatorHolding(QStringLiteral("s1"), QStringLiteral("line_sale"), {R::SaleAdd});
        addOperatorHolding(QStringLiteral("s3"), QStringLiteral("nobody"), {});
        ts->exec("insert into PartBasic (P_ID, P_Name, P_Unit, Kc_SP, P_StopUse) values ('P1', '手机', '台', 0, 0)");
    }

    // The switch has no default, so a compiler can warn when a new Kind is left out. The empty
    // string after it is reached only by a value outside the enumeration.
    static QString table(Kind k)
    {
        switch (k) {
        case Kind::Goods: return QStringLiteral("Part_Class");
        case Kind::Customer: return QStringLiteral("Customer_Type");
        case Kind::Supplier: return QStringLiteral("Provide_Type");
        }
        return {};
    }
    static void load(Kind k, QTreeWidget* t)
    {
        if (k == Kind::Goods) U_Public::LoadTree_Splx(t);
        else if (k == Kind::Customer) U_Public::LoadTree_Khlx(t);
        else U_Public::LoadTree_Ghslx(t);
    }
    // Sets both the selection and the current item, so the editor finds the node whichever of the
    // two it reads. A failed assertion leaves this helper only, and the calling test runs on.
    static void pick(QTreeWidget& tree, const QString& caption)
    {
        tree.clearSelection();
        const auto found = tree.findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_FALSE(found.isEmpty()) << caption.toStdString();
        found.first()->setSelected(true);
        tree.setCurrentItem(found.first());
    }
    // Types the caption into the editor the rename opened and commits it.
    static void typeCaption(QTreeWidget& tree, const QString& text)
    {
        // The tree may own several line edits, so the one on screen is taken as the open editor.
        // Without a visible one the assertion reports that no rename was started.
        QLineEdit* editor = nullptr;
        for (QLineEdit* e : tree.findChildren<QLineEdit*>())
            if (e->isVisible()) editor = e;
        ASSERT_NE(editor, nullptr);
        editor->setText(text);
        // Return commits the caption, and the events are then processed so that work queued by the
        // commit is done before the caller looks at the tree or the table.
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    QStringList rows(const QString& table)
    {
        QStringList out;
        const tp::DataPacket p = ts->query(QStringLiteral("select Child_Num||'/'||NoteName from %1 order by id").arg(table));
        for (int r = 0; r < p.rowCount(); ++r) out << p.cell(r, 0).toString();
        return out;
    }
    QString configurationList() { return ts->query("select p_pz from Sys_Setup").cell(0, 0).toString(); }
};

} // namespace

TEST_P(ShellStatements, CategoryEditsAreTakenUnderTheItemsOfTheFormsThatWriteTheTable)
{
    for (const TreeCase& c : kTreeCases) {
        SCOPED_TRACE(c.op);
        handOverTo(QString::fromLatin1(c.op));
        const QString t = table(c.kind);
        const QStringList before = rows(t);
        QTreeWidget tree;
        load(c.kind, &tree);
        tree.show();
        CategoryTreeEditor ed(&tree, c.kind);
        // A new recorder for each case, so the message counts below start from zero.
        tp::MessageRecorder rec;

        // add under the top node, rename what was added, delete it
        tree.topLevelItem(0)->setSelected(true);
        ed.addChild();
        if (!c.taken) {
            // Two messages are due, in this order: the refusal, then the editor's own failure
            // text. The same pair is expected from the rename further down.
            ASSERT_EQ(rec.count(), 2) << rec.texts().join(u'|').toStdString();
            EXPECT_TRUE(rec.texts()[0].contains(kRefused)) << rec.texts()[0].toStdString();
            EXPECT_EQ(rec.texts()[1], "添加类型失败!");
            EXPECT_EQ(tree.topLevelItem(0)->childCount(), 1) << "the tree shows what is stored";

            // renaming and deleting a stored node are refused as well
            rec.clear();
            pick(tree, "甲类");
            ed.rename();
            typeCaption(tree, "乙类");
            ASSERT_EQ(rec.count(), 2) << rec.texts().join(u'|').toStdString();
            EXPECT_TRUE(rec.texts()[0].contains(kRefused));
            EXPECT_EQ(rec.texts()[1], "修改类型失败!");
            EXPECT_EQ(tree.findItems("甲类", Qt::MatchExactly | Qt::MatchRecursive).size(), 1);
            rec.clear();
            // The answer has to be in place before remove() asks. The refusal is looked for in the
            // last message, since the question may be recorded ahead of it.
            rec.answerYes();
            pick(tree, "甲类");
            ed.remove();
            EXPECT_TRUE(rec.texts().last().contains(kRefused)) << rec.texts().join(u'|').toStdString();
            EXPECT_EQ(tree.findItems("甲类", Qt::MatchExactly | Qt::MatchRecursive).size(), 1);
            EXPECT_EQ(rows(t), before) << "nothing written";
            continue;
        }
        EXPECT_TRUE(rec.texts().isEmpty()) << rec.texts().join(u'|').toStdString();
        // No rename() is needed here: a successful addChild() leaves the new node's caption open
        // for typing.
        typeCaption(tree, "乙类");
        EXPECT_EQ(rows(t).size(), before.size() + 1);
        EXPECT_TRUE(rows(t).last().endsWith("/乙类")) << rows(t).last().toStdString();
        rec.answerYes();
        // Deleting the added node brings the table back to its earlier rows, which is checked
        // below and leaves the next case on the same table the same start.
        pick(tree, "乙类");
        ed.remove();
        EXPECT_TRUE(rec.errors().isEmpty()) << rec.texts().join(u'|').toStdString();
        EXPECT_EQ(rows(t), before);
    }
}

TEST_P(ShellStatements, ACategoryNameLongerThanItsColumnIsRefusedAndTheTreeKeepsTheStoredOne)
{
    handOverTo("goods_view");
    QTreeWidget tree;
    load(Kind::Goods, &tree);
    tree.show();
    CategoryTreeEditor ed(&tree, Kind::Goods);
    tp::MessageRecorder rec;
    pick(tree, "甲类");
    ed.rename();
    // Fifty-one characters, one over the limit. The first message must name the limit, 50, and
    // both the tree and the table must still hold 甲类.
    typeCaption(tree, QString(51, u'长'));
    ASSERT_EQ(rec.count(), 2) << rec.texts().join(u'|').toStdString();
    EXPECT_TRUE(rec.texts()[0].contains("50")) << rec.texts()[0].toStdString();
    EXPECT_EQ(rec.texts()[1], "修改类型失败!");
    EXPECT_EQ(tree.findItems("甲类", Qt::MatchExactly | Qt::MatchRecursive).size(), 1);
    EXPECT_EQ(rows("Part_Class"), (QStringList{"00000001/所有类型", "00000002/甲类"}));

    // fifty characters fit
    rec.clear();
    pick(tree, "甲类");
    ed.rename();
    // The limit counts characters, not bytes: fifty of these take 150 bytes in UTF-8 and are still
    // stored whole.
    typeCaption(tree, QString(50, u'长'));
    EXPECT_TRUE(rec.texts().isEmpty()) << rec.texts().join(u'|').toStdString();
    EXPECT_EQ(rows("Part_Class").last(), "00000002/" + QString(50, u'长'));
}

// The line editor's configuration list is the one the main menu's list editor keeps, which opens
// under no item: a document's clerk and an operator holding nothing save it alike.
TEST_P(ShellStatements, TheLineEditorsConfigurationListIsTheMainMenusListOpenToEveryOperator)
{
    for (const char* op : {"line_sale", "nobody"}) {
        SCOPED_TRACE(op);
        handOverTo(QString::fromLatin1(op));
        tp::MessageRecorder rec;
        TF_XG_SL d;
        d.show();
        d.editConfigList();
        // The text ends in the operator's name, so each pass saves something different. With equal
        // texts, a second save that wrote nothing would still find the first one's list and pass.
        d.Memo1->setPlainText(QStringLiteral("8G\n%1").arg(QLatin1String(op)));
        QTest::mouseClick(d.Button3, Qt::LeftButton);
        EXPECT_TRUE(rec.texts().isEmpty()) << rec.texts().join(u'|').toStdString();
        EXPECT_EQ(configurationList(), QStringLiteral("8G\n%1").arg(QLatin1String(op)));
        // The list is stored as one text with a line break between entries and comes back as
        // separate items: "8G\nnobody" gives 8G and nobody.
        EXPECT_EQ(d.CheckListEdit1->items(), (QStringList{"8G", QString::fromLatin1(op)}));
    }
}

TEST_P(ShellStatements, LabelCountsAreEveryOperatorsAndHeldToWholeNumbersOfGoodsThatExist)
{
    handOverTo("nobody");
    tp::MessageRecorder rec;
    TF_TM_SL d;
    d.setGoods("P1", "手机", "台", "", "", 0);
    d.Edit1->setText("3");
    QTest::mouseClick(d.BitBtn1, Qt::LeftButton);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_TRUE(rec.texts().isEmpty()) << rec.texts().join(u'|').toStdString();
    EXPECT_EQ(ts->query("select tm_sl from PartBasic where P_ID='P1'").cell(0, 0).toInt(), 3);

    // a goods that is not there: refused, the dialog stays
    TF_TM_SL gone;
    // seed() adds P1 and no P9, so this count has no row to go to. The recorder is shared with the
    // first dialog, which left it empty, hence exactly one message below.
    gone.setGoods("P9", "无", "台", "", "", 0);
    gone.Edit1->setText("2");
    QTest::mouseClick(gone.BitBtn1, Qt::LeftButton);
    EXPECT_NE(gone.result(), QDialog::Accepted);
    EXPECT_EQ(rec.count(), 1);
    // Looks through the whole table instead of at P9, so a count written to some other goods by
    // mistake would show up too.
    EXPECT_EQ(ts->query("select count(*) from PartBasic where tm_sl=2").cell(0, 0).toInt(), 0);
}

// Repeats each test of the fixture for every engine that testEngines() names.
INSTANTIATE_TEST_SUITE_P(Engines, ShellStatements, ::testing::ValuesIn(testkit::testEngines()));
