// Category trees against a server in the test process: filling, copying, the codes of a node, and
// the editors' add, rename and delete with their refusals.
#include "client_shell/CategoryTree.h"
#include "server_access/MsgService.h"
#include "server_access/U_Public_Net.h"
#include "protocol/IniFile.h"
#include "support/TestServer.h"
#include "test_server_session.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <sqlite3.h>

using namespace U_Public;

namespace {

// Each test gets its own server, running the engine that GetParam names, so rows, identity
// counters and a stopped server never carry over from one test to the next.
class Trees : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override
    {
        ts = std::make_unique<testkit::TestServer>(GetParam());
        qputenv("TP_SETTINGS_DIR", settings.path().toUtf8());
        shelltest::connectAsAdmin(*ts); // the editors' statements need an operator logged in
    }
    // The environment belongs to the process and outlives the fixture, while the directory it
    // points to is deleted with the fixture.
    void TearDown() override { qunsetenv("TP_SETTINGS_DIR"); }

    // Rows "parent,code,caption" in this order.
    void nodes(const QString& table, const QList<QStringList>& rows)
    {
        // Ids follow the order of the list. The top node is row 1 of a new table, so the first row
        // given here becomes id 2. Values go into the statement as they are, so a caption with an
        // apostrophe would have to arrive already doubled.
        for (const QStringList& r : rows)
            ts->exec(QString("insert into %1 (Father_Num,Child_Num,NoteName,Folder,FileType) values ('%2','%3','%4',0,0)")
                         .arg(table, r[0], r[1], r[2]));
    }
    // Searches all levels and returns the first exact match, or null if there is none. With equal
    // captions the others stay unseen, so tests that look nodes up this way give them distinct
    // captions.
    QTreeWidgetItem* find(QTreeWidget& t, const QString& caption)
    {
        const auto found = t.findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
    // The first column of the result as text, in the order the server returns the rows; a query
    // for several rows needs an "order by" if their order matters.
    QStringList column(const QString& sql)
    {
        QStringList out;
        const tp::DataPacket p = ts->query(sql);
        for (int r = 0; r < p.rowCount(); ++r) out << p.cell(r, 0).toString();
        return out;
    }

    // Members are destroyed in reverse order, so the server goes first and the settings directory
    // is removed after it.
    QTemporaryDir settings;
    std::unique_ptr<testkit::TestServer> ts;
};

} // namespace

TEST_P(Trees, FillCopyAndCodesOfANode)
{
    QTreeWidget tree;
    LoadTree_Splx(&tree); // a new account set has the top node only
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    EXPECT_TRUE(tree.topLevelItem(0)->isExpanded());
    EXPECT_EQ(GetString(tree.topLevelItem(0)), "");
    EXPECT_EQ(CategoryFilter(tree.topLevelItem(0)), ""); // the top node: no filter

    // Besides a branch of two levels there is a node whose parent code has no row and one that is
    // its own parent. Neither can be reached from the top node, so neither may appear in the tree.
    nodes("Part_Class", {{"00000001", "00000002", "手机 "}, {"00000002", "00000003", "智能机"},
                         {"00000001", "00000004", "配件"}, {"00000099", "00000005", "孤儿"},
                         {"00000006", "00000006", "自指"}});
    LoadTree_Splx(&tree);
    QTreeWidgetItem* top = tree.topLevelItem(0);
    ASSERT_EQ(top->childCount(), 2);
    EXPECT_EQ(top->child(0)->text(0), "手机"); // captions trimmed
    // GetString lists the codes below a node, depth first, each with a comma before it, and leaves
    // out the node's own code. CategoryFilter drops the leading comma and puts the node's own code
    // last, so 手机 gives 3 and then 2.
    EXPECT_EQ(GetString(top), ",'00000002','00000003','00000004'");
    EXPECT_EQ(CategoryFilter(find(tree, "手机")), "'00000003','00000002'");
    EXPECT_EQ(find(tree, "孤儿"), nullptr);
    EXPECT_EQ(find(tree, "自指"), nullptr);
    {
        // a node listed under its own descendant is shown there once, without going round
        nodes("Part_Class", {{"00000003", "00000002", "回环"}});
        // A second tree takes this load, so top and the other items of the first tree stay valid
        // for the checks that follow.
        QTreeWidget loop;
        LoadTree_Splx(&loop);
        EXPECT_EQ(loop.findItems("回环", Qt::MatchExactly | Qt::MatchRecursive).size(), 1);
        ts->exec("delete from Part_Class where NoteName='回环'");
    }
    const TTree_NodeDate* rec = NodeData(find(tree, "智能机"));
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->Num, "00000003");
    // The row's id, not its code: the top node is 1, 手机 2 and 智能机 3.
    EXPECT_EQ(rec->Auto_ID, 3);

    // copies share the node records of their source
    QTreeWidget copy;
    CopyTreeView(&tree, &copy);
    EXPECT_EQ(GetString(copy.topLevelItem(0)), GetString(top));
    EXPECT_EQ(NodeData(find(copy, "智能机")), rec);
    // This deletes the source's items, and top dangles from here on. The record must live on
    // through the copy alone.
    tree.clear();
    EXPECT_EQ(NodeData(find(copy, "智能机"))->Num, "00000003");

    // a failed load leaves the tree as it was
    tp::MessageRecorder rec2;
    ts->server().stop();
    LoadTree_Khlx(&copy);
    // These are still 手机 and 配件 from the copy. Asking for the customer tree makes the check
    // sharper, since its table holds the top node only and a load that went through would show no
    // children.
    EXPECT_EQ(copy.topLevelItem(0)->childCount(), 2);
}

TEST_P(Trees, PointsTreeShowsTheRate)
{
    nodes("Part_Class", {{"00000001", "00000002", "手机"}});
    ts->exec("update Part_Class set jf=1.5 where Child_Num='00000002'");
    QTreeWidget tree;
    LoadTree_Hyjf(&tree);
    QTreeWidgetItem* phone = find(tree, "手机");
    ASSERT_NE(phone, nullptr);
    // The second column shows the rate with two decimals, while the record keeps it as a Currency
    // value.
    EXPECT_EQ(phone->text(1), "1.50");
    EXPECT_EQ(NodeData(phone)->jf, tp::Currency::fromDouble(1.5));
    EXPECT_EQ(NodeData(phone)->splx, "手机");
}

TEST_P(Trees, AddTakesTheNextIdentityRenameAndDeleteDeepestFirst)
{
    // the identity stands at 7 (the top node is row 1)
    for (int i = 2; i <= 7; ++i) nodes("Part_Class", {{"00000001", QString("T%1").arg(i), "x"}});
    // Deleting rows does not turn the identity back. The next row must get 8, where counting on
    // from the highest id left would give 2.
    ts->exec("delete from Part_Class where Child_Num<>'00000001'");
    QTreeWidget tree;
    LoadTree_Splx(&tree);
    QTreeWidgetItem* node = nullptr;
    ASSERT_TRUE(Add_Tree_Child_Node("Part_Class", "00000001", node, &tree, tree.topLevelItem(0)));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(NodeData(node)->Auto_ID, 8);
    // The code is the new id padded with zeros to eight digits.
    EXPECT_EQ(NodeData(node)->Num, "00000008");
    EXPECT_EQ(node->text(0), "新类型");
    EXPECT_EQ(column("select Father_Num||'/'||NoteName from Part_Class where id=8"), QStringList{"00000001/新类型"});

    // The apostrophe checks that the caption is quoted properly on its way into the statement.
    ASSERT_TRUE(Update_NodeName(node, &tree, "O'Brien 类", "Part_Class"));
    EXPECT_EQ(column("select NoteName from Part_Class where Child_Num='00000008'"), QStringList{"O'Brien 类"});

    // two levels below the node: the grandchild's row goes before the child's, the node's stays
    QTreeWidgetItem* child = nullptr;
    QTreeWidgetItem* grandchild = nullptr;
    // The parent codes written out here rely on the identity: the child becomes 00000009 and the
    // grandchild 00000010.
    ASSERT_TRUE(Add_Tree_Child_Node("Part_Class", "00000008", child, &tree, node));
    ASSERT_TRUE(Add_Tree_Child_Node("Part_Class", "00000009", grandchild, &tree, child));
    // The trigger below needs the SQLite file itself. Other engines check only which rows remain
    // and stop here, so the checks with a stopped server run on SQLite alone.
    if (GetParam() != "sqlite") {
        EXPECT_TRUE(Del_Tree_Node("Part_Class", node));
        EXPECT_EQ(column("select Child_Num from Part_Class order by id"), (QStringList{"00000001", "00000008"}));
        return;
    }
    // the order of the deletions, as the database saw them
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QDir(ts->dataDir()).filePath(ts->account() + ".sqlite").toUtf8().constData(), &db), SQLITE_OK);
    // A trigger is part of the database schema, so it stays after this connection closes and fires
    // on the server's own deletes. It logs each deleted code in turn.
    ASSERT_EQ(sqlite3_exec(db,
                           "create trigger log_del after delete on Part_Class begin "
                           "insert into UseLog (Date_Time, U_Name, Content) values ('', 'trigger', old.Child_Num); end;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    EXPECT_TRUE(Del_Tree_Node("Part_Class", node));
    EXPECT_EQ(column("select Content from UseLog where U_Name='trigger'"), (QStringList{"00000010", "00000009"}));
    EXPECT_EQ(column("select Child_Num from Part_Class order by id"), (QStringList{"00000001", "00000008"}));

    tp::MessageRecorder rec;
    ts->server().stop();
    QTreeWidgetItem* none = nullptr;
    EXPECT_FALSE(Add_Tree_Child_Node("Part_Class", "00000001", none, &tree, tree.topLevelItem(0)));
    EXPECT_EQ(none, nullptr);
    // The one child is the node added at the start; the failed add must leave no item behind.
    EXPECT_EQ(tree.topLevelItem(0)->childCount(), 1);
    // With no server to ask, the result is 0, which no real row has as its id.
    EXPECT_EQ(Get_Tree_MaxID("select ident_current('Part_Class')"), 0);
}

TEST_P(Trees, EditorAddsAndRenamesInPlace)
{
    tp::MessageRecorder rec;
    QTreeWidget tree;
    CategoryTreeEditor ed(&tree, CategoryTreeEditor::Kind::Goods);
    ed.addChild(); // an empty tree
    ASSERT_EQ(rec.count(), 1);
    EXPECT_EQ(rec.last().request.text, "请先添加根类型!");
    EXPECT_EQ(rec.last().request.caption, "信息提示");
    EXPECT_EQ(rec.last().request.icon, QMessageBox::Critical);

    LoadTree_Splx(&tree);
    tree.show();
    ed.addChild(); // nothing selected: nothing happens
    EXPECT_EQ(tree.topLevelItem(0)->childCount(), 0);

    QSignalSpy changed(&ed, &CategoryTreeEditor::treeChanged);
    tree.topLevelItem(0)->setSelected(true);
    ed.addChild();
    ASSERT_EQ(tree.topLevelItem(0)->childCount(), 1);
    QTreeWidgetItem* added = tree.topLevelItem(0)->child(0);
    EXPECT_EQ(tree.currentItem(), added);
    // The view creates its in-place editor as a child widget, so finding a line edit below the
    // tree shows that renaming has begun.
    auto* editor = tree.findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr); // open for renaming
    editor->setText("平板");
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the edit is committed after the key
    EXPECT_EQ(column("select NoteName from Part_Class where Child_Num='" + NodeData(added)->Num + "'"), QStringList{"平板"});
    EXPECT_EQ(NodeData(added)->Caption, "平板");
    // Adding and renaming must signal at least twice between them; the exact number is left open.
    EXPECT_GE(changed.count(), 2);
    // The item is editable only during the rename. With the flag off again, the view cannot open
    // an editor on its own.
    EXPECT_FALSE(added->flags() & Qt::ItemIsEditable);

    // the top node cannot be renamed
    tree.clearSelection();
    tree.topLevelItem(0)->setSelected(true);
    ed.rename();
    EXPECT_FALSE(tree.topLevelItem(0)->flags() & Qt::ItemIsEditable);

    // a rename the server refuses shows the stored caption again
    tree.clearSelection();
    added->setSelected(true);
    ed.rename();
    editor = nullptr;
    for (QLineEdit* e : tree.findChildren<QLineEdit*>())
        if (e->isVisible()) editor = e; // the first editor may still wait for its deletion
    ASSERT_NE(editor, nullptr);
    // The server stops only once the editor is open, so it is the saving of the new caption that
    // fails and not the start of the rename.
    ts->server().stop();
    rec.clear();
    editor->setText("平板电脑");
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(rec.last().request.text, "修改类型失败!");
    EXPECT_EQ(rec.last().request.icon, QMessageBox::Critical);
    EXPECT_EQ(added->text(0), "平板");
}

TEST_P(Trees, EditorDeleteRefusals)
{
    // One node for each case: 批发 has a sub-type, 零售 has a customer and 空类 has neither. The
    // customer refers to its type by code, 00000004, not by caption.
    nodes("Customer_Type", {{"00000001", "00000002", "批发"}, {"00000002", "00000003", "大客户"},
                            {"00000001", "00000004", "零售"}, {"00000001", "00000005", "空类"}});
    ts->exec("insert into CustomerBasic (C_ID, C_Name, C_Type) values ('K1','客户甲','00000004')");
    QTreeWidget tree;
    LoadTree_Khlx(&tree);
    CategoryTreeEditor ed(&tree, CategoryTreeEditor::Kind::Customer);
    tp::MessageRecorder rec;
    // setSelected adds to the selection, so the old one is cleared first. The caption must be in
    // the tree, because the result of find is used unchecked.
    auto pick = [&](const QString& caption) {
        tree.clearSelection();
        find(tree, caption)->setSelected(true);
    };

    pick("空类");
    // The answer has to be set before remove(), which asks its question and acts on the reply
    // within the call.
    rec.answerNo();
    ed.remove();
    EXPECT_NE(find(tree, "空类"), nullptr);
    EXPECT_EQ(rec.last().request.text, "是否要删除该类型?");
    EXPECT_EQ(rec.last().request.defaultButton, QMessageBox::No);

    const struct {
        QString node, message, caption;
    } refusals[] = {
        {"批发", "该类型下有子类型不能删除!", "信息提示"},
        {"零售", "该类型下有客户，不能删除！", "系统信息"},
    };
    for (const auto& r : refusals) {
        pick(r.node);
        // Answering yes shows that the refusal keeps the node, not the user's reply.
        rec.answerYes();
        ed.remove();
        EXPECT_EQ(rec.last().request.text, r.message);
        EXPECT_EQ(rec.last().request.caption, r.caption);
        EXPECT_EQ(rec.last().request.icon, QMessageBox::Information);
        EXPECT_NE(find(tree, r.node), nullptr);
    }

    pick("空类");
    rec.answerYes();
    ed.remove();
    EXPECT_EQ(find(tree, "空类"), nullptr);
    EXPECT_EQ(column("select count(*) from Customer_Type where Child_Num='00000005'"), QStringList{"0"});

    // the top node alone
    ts->exec("delete from Customer_Type where Child_Num<>'00000001'");
    // Without children the top node no longer meets the sub-type refusal, so the message checked
    // below is the one for the top node itself.
    LoadTree_Khlx(&tree);
    pick("所有客户");
    rec.answerYes();
    ed.remove();
    EXPECT_EQ(rec.last().request.text, "该类型不能删除!");
    EXPECT_EQ(tree.topLevelItemCount(), 1);
    EXPECT_TRUE(rec.errors().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Engines, Trees, ::testing::ValuesIn(testkit::testEngines()));
