// The line editor part on a small line list: what a typed cell hands on, which cells take typing,
// the price button and the click columns, read through the grid the operator sees.
#include "client_shell/documents/LineEditor.h"
#include "client_shell/widgets/DBGridEh.h"
#include "grid_view_support.h"
#include "server_access/ClientDataSet.h"
#include "server_access/DataSetModel.h"
#include "server_access/MsgService.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyleOptionViewItem>
#include <memory>

using tp::doc::LineEditor;
using tp::doc::LineLayout;

namespace {

// One call of the editor's cellTyped, with the value kept as text so that it compares simply.
struct Typed {
    int row;
    QString field, value;
};

// Builds two lines and a four-column layout, but no editor: each test makes its own with make()
// and then sets the callbacks it needs. Typing is played through the grid's own delegates, so a
// test covers the path from cell to callback and not just the callback.
class LineEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        lines.addFieldDef("P_ID", tp::FieldType::String, 20);
        lines.addFieldDef("dj", tp::FieldType::Float, 0);
        lines.addFieldDef("sl", tp::FieldType::Float, 0);
        lines.addFieldDef("xg", tp::FieldType::String, 2);
        lines.CreateDataSet();
        // The numbers keep the footers apart: two lines, but quantities adding up to 1 + 3 = 4, so
        // a count shown in place of a sum would be noticed.
        for (const auto& [id, dj, sl] : {std::tuple{"P001", 10.0, 1.0}, std::tuple{"P002", 5.0, 3.0}}) {
            lines.Append();
            lines.FieldByName("P_ID").setAsString(id);
            lines.FieldByName("dj").setAsFloat(dj);
            lines.FieldByName("sl").setAsFloat(sl);
            lines.Post();
        }
        // The third value says whether the column takes typing; here only dj and sl do.
        layout.columns = {{"P_ID", QStringLiteral("商品编码"), false}, {"dj", QStringLiteral("单价"), true},
                          {"sl", QStringLiteral("数量"), true},        {"xg", QStringLiteral("修改"), false}};
        layout.labelColumn = "P_ID";
        layout.countColumn = "dj";
        layout.sumColumns = {"sl"};
    }
    // Takes the grid as an argument because the price button test brings its own. The callback
    // writes into the fixture's typed list, so the editor must not outlive the fixture.
    std::unique_ptr<LineEditor> make(DBGridEh& on)
    {
        auto e = std::make_unique<LineEditor>(&on, &lines, layout);
        e->cellTyped = [this](int row, const QString& f, const QVariant& v) { typed.push_back({row, f, v.toString()}); };
        return e;
    }
    // The row is taken in the model the view shows, while the column number comes from the data
    // model, which knows the field names.
    QModelIndex cell(int row, const char* field) { return grid.model()->index(row, grid.dataModel()->columnOf(field)); }
    // What the editor of a cell does when the operator types `text` and leaves it.
    void type(int row, const char* field, const QString& text)
    {
        // Hands a filled line edit straight to the column's delegate, as if it were the cell's
        // open editor. No window, focus or key events are needed.
        const QModelIndex i = cell(row, field);
        QLineEdit box(text);
        grid.itemDelegateForColumn(i.column())->setModelData(&box, grid.model(), i);
    }

    // Declared before the grid that shows it: members are destroyed in reverse order, so the
    // dataset outlives the grid.
    tp::ClientDataSet lines;
    LineLayout layout;
    DBGridEh grid;
    std::vector<Typed> typed;
};

TEST_F(LineEditorTest, TheGridShowsTheLayoutAndOnlyItsTypedColumnsTakeTyping)
{
    auto e = make(grid);
    EXPECT_EQ(shelltest::shownCells(grid, {"P_ID", "sl"}), (QList<QStringList>{{"P001", "1"}, {"P002", "3"}}));
    EXPECT_EQ(shelltest::shownFooters(grid, {"P_ID", "dj", "sl"}), (QStringList{QStringLiteral("记录数："), "2", "4"}));
    // Checks the flag on the model the view uses, since that decides whether a cell opens for
    // typing.
    for (const auto& [field, editable] : {std::pair{"P_ID", false}, std::pair{"dj", true}, std::pair{"sl", true}, std::pair{"xg", false}})
        EXPECT_EQ(bool(grid.model()->flags(cell(0, field)) & Qt::ItemIsEditable), editable) << field;
}

TEST_F(LineEditorTest, ATypedCellGoesToTheWindowsRuleNotTheModel)
{
    auto e = make(grid);
    type(1, "sl", "7");
    // An assertion that stops the test, because typed[0] below must exist.
    ASSERT_EQ(typed.size(), 1u);
    EXPECT_EQ(typed[0].row, 1);
    EXPECT_EQ(typed[0].field, "sl");
    EXPECT_EQ(typed[0].value, "7");
    // the rule decides: nothing was written behind its back
    EXPECT_EQ(shelltest::shownCells(grid, {"sl"}), (QList<QStringList>{{"1"}, {"3"}}));
}

TEST_F(LineEditorTest, ThePriceButtonStandsInThePriceCellOnlyWhenTheWindowChoosesPrices)
{
    for (const bool choosing : {false, true}) {
        // A fresh grid for each pass, hiding the fixture's one, so that nothing installed in the
        // first pass is left for the second. The helper cell() would still look at the fixture's
        // grid, which is why the index is built by hand here.
        DBGridEh grid;
        auto e = make(grid);
        int chosen = 0;
        if (choosing) e->choosePrice = [&chosen] { ++chosen; };
        const QModelIndex i = grid.model()->index(0, grid.dataModel()->columnOf("dj"));
        // The caller owns the widget that createEditor returns. It is declared after the grid, its
        // parent, and so is deleted first; the grid then no longer has it as a child to delete.
        std::unique_ptr<QWidget> editor(grid.itemDelegateForColumn(i.column())->createEditor(&grid, QStyleOptionViewItem(), i));
        QAction* button = editor->findChild<QAction*>(QStringLiteral("PriceButton"));
        EXPECT_EQ(button != nullptr, choosing);
        if (button) {
            button->trigger();
            // Two rounds of events let a queued call run, and also one queued by it, before the
            // count is read.
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            EXPECT_EQ(chosen, 1);
        }
    }
}

// Row 1 gets a click and a double click in the click column, row 0 a double click elsewhere. The
// expected lists, one entry each, show that a double click in the click column neither runs the
// command again nor activates the row.
TEST_F(LineEditorTest, AClickColumnRunsItsCommandOnItsRowAndADoubleClickElsewhereActivatesTheRow)
{
    auto e = make(grid);
    std::vector<int> clicked, activated;
    e->addClickColumn("xg", QStringLiteral("修改"), [&clicked](int row) { clicked.push_back(row); });
    e->rowActivated = [&activated](int row) { activated.push_back(row); };
    const QModelIndex x = cell(1, "xg");
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    // The release goes to the delegate directly, so the grid needs neither to be shown nor to have
    // a real mouse position.
    grid.itemDelegateForColumn(x.column())->editorEvent(&release, grid.model(), QStyleOptionViewItem(), x);
    QCoreApplication::processEvents();
    emit grid.doubleClicked(x);
    emit grid.doubleClicked(cell(0, "P_ID"));
    EXPECT_EQ(clicked, std::vector<int>{1});
    EXPECT_EQ(activated, std::vector<int>{0});
}

TEST_F(LineEditorTest, TheDeleteAsksFirstAndTakesOnlyTheCurrentLine)
{
    auto e = make(grid);
    // Record numbers count from 1, so this is P002. The first pass answers no and must leave both
    // line and cursor alone, as the second pass deletes without moving again.
    lines.setRecNo(2);
    for (const bool yes : {false, true}) {
        // A new recorder for each pass, so that texts() holds just that pass's question.
        tp::MessageRecorder rec;
        if (yes) rec.answerYes();
        else rec.answerNo();
        EXPECT_EQ(e->deleteLine(), yes);
        EXPECT_EQ(rec.texts(), QStringList{QStringLiteral("是否要删除该商品信息?")});
    }
    ASSERT_EQ(lines.RecordCount(), 1);
    lines.First();
    EXPECT_EQ(lines.FieldByName("P_ID").AsString(), "P001");
    // With no line left, deleteLine() must give up before it asks.
    lines.EmptyDataSet();
    tp::MessageRecorder rec;
    EXPECT_FALSE(e->deleteLine());
    EXPECT_TRUE(rec.texts().isEmpty()) << "no line, no question";
}

TEST_F(LineEditorTest, EnterInTheSerialBoxHandsOnTheTrimmedTextAndOtherKeysType)
{
    auto e = make(grid);
    QLineEdit box;
    e->setSerialBox(&box);
    QStringList entered;
    e->serialEntered = [&entered](const QString& t) { entered << t; };
    box.setText("  SN1 ");
    for (const int key : {int(Qt::Key_A), int(Qt::Key_Return), int(Qt::Key_Enter)}) {
        // The letter key carries its text, as a keyboard event does, while the two Enter keys
        // carry none. setText leaves the caret at the end, so the box holds "  SN1 a" when the
        // first Enter arrives, and "SN1 a" is handed on once for Return and once for the keypad's
        // Enter.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, key == Qt::Key_A ? QStringLiteral("a") : QString());
        QCoreApplication::sendEvent(&box, &press);
    }
    EXPECT_EQ(entered, (QStringList{"SN1 a", "SN1 a"}));
    EXPECT_EQ(box.text(), "  SN1 a") << "Enter itself types nothing; the window decides what becomes of the text";
}

} // namespace
