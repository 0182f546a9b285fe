#pragma once
// The base of the repair lists (intake, send, return, estimate, dispatch, completion, pickup): a
// configuration of the query window over Wxjl.
//
//   - criteria: "登记日期：" (or the list's own date) both today at opening, the quick date menu, "查询条件：" (the order search
//     over number, customer, phone and serial, as an escaped pattern); the list opens empty;
//   - per tab a scope: the routes and states it lists with the texts of its state column, an
//     optional state filter (radio buttons or a drop-down, "所有状态" first; a choice runs the query), the stage
//     columns it reads, and the branch: the operator's own when rights item 8.12 is refused or the
//     scope always asks for it;
//   - per tab a stage (repair::Stage): the move from its from-state to its to-state with the dialog
//     that collects the values, the change of a row in the to-state with the same dialog, and the
//     cancel back, each with the list's refusal of a row in the other state; the commands
//     (repair::Commands) put the three on the toolbar and, where the list has one, in the grid's
//     context menu, and may bind the double-click;
//   - the row commands: shown() gives the order for a checked move (repair::move), refuse() tests
//     the row's state with the list's refusal, requery() runs the query again and goes back to the
//     order; "打印" prints the grid at once titled with the caption; Esc, Grid.ini from the base.
//
// A stage list names its tabs with addStage(), then its commands with addStageCommands(), and ends
// its constructor with finishSetup(). A list without a stage (the intake) adds its tab with
// addScope(), its columns on grid(tab) and its commands with command().
#include "RepairOrder.h"

#include "client_shell/queries/QueryForm.h"
#include "client_shell/widgets/DBGridEh.h"

#include <QList>

class QAction;
class QComboBox;
class QMenu;
class QRadioButton;

namespace repair {

struct Scope {
    QList<int> routes;                   // empty: every route
    StateTexts states;                   // listed states and their texts
    QList<QPair<QString, int>> filter;   // state filter entries after "所有状态" (caption, state)
    int initialFilter = 0;               // the entry chosen at opening (0: "所有状态")
    bool filterDropDown = false;         // the filter as a drop-down instead of radio buttons
    QString filterLabel = QStringLiteral("维修状态：");
    QStringList stageColumns;            // read besides the intake columns
    bool ownBranchAlways = false;
    QString periodColumn = QStringLiteral("Wxjl_djrq"); // the date the period selects on
    std::function<QString()> condition; // more of the where clause (" and …"), asked at each query
};

using Row = std::function<QString(const char* column)>;
// The dialog of a stage: made on the list, filled from the list's row, shown modally.
using StageDialog = std::function<void(QWidget* list, const Row& row, const Shown& order, bool change)>;
template <class Dialog>
StageDialog dialogOf()
{
    return [](QWidget* list, const Row& row, const Shown& order, bool change) {
        Dialog d(list);
        d.fill(row, order, change);
        d.exec();
    };
}

// The step a tab offers: the move from `from` to `to`, its change and its cancel back.
struct Stage {
    int from = 0, to = 0;
    StageDialog dialog;
    QString moveRefusal;   // a row not in the from-state
    QString modifyRefusal; // a row not in the to-state
    QString cancelRefusal; // a row not in the to-state
    QString cancelQuestion;
    Group cleared;         // what the cancel clears
    const tp::Statements::Statement* cancelBy = nullptr; // the cancel's statement, which clears them
    // Run first by the cancel; it puts the order back to the from-state itself, so the statement
    // then clears the columns only. False when refused (its message shown, nothing more is done).
    std::function<bool(const Shown& order)> undo;
    // Run after a cancel that held.
    std::function<void(const Shown& order)> afterCancel;
    // What the move says on an empty list (else it does nothing).
    QString emptyList;
};

// The commands of a list's stages.
struct Commands {
    const char* moveName = "SpeedButton_Add";
    QString move, cancel;  // "添加估价", "取消估价"
    bool gridMenu = true;  // the grid's context menu repeats them (a list without shows no column chooser)
    bool doubleClick = true; // a row in the from-state moves, one in the to-state is changed
    int smsState = -1;     // "发取机短信" last in the grid menu, on a row in this state
    bool printHint = true; // "打印" prints at once: its hint names the key
    QMenu* moveMenu = nullptr; // the move's button (and a double-click) drops this menu of moves instead
};

// The grid columns of the stages, as the lists show them.
namespace columns {
// "单据信息|维修单号" (footer "记录数："), then the entry date (footer: the count).
QList<GridColumn> head(const char* entryTitle = "添加日期");
// The estimate; `namesFirst` puts "维修项目或配件" before the amounts.
QList<GridColumn> estimate(bool namesFirst);
QList<GridColumn> dispatch();
QList<GridColumn> completion();
} // namespace columns

} // namespace repair

class TRepairList : public TQueryForm {
    Q_OBJECT
public:
    // The setup of a list: its form name and caption.
    static Setup listSetup(const QString& form, const QString& caption);

    TRepairList(const Setup& setup, QWidget* parent = nullptr);

    // The customer, device ("手机" or "配件") and intake columns that close every list's grid.
    static const QList<GridColumn>& orderColumns(const char* device = "手机");

    const repair::Scope& scope(int tab) const { return m_scopes.at(tab); }
    // The state filter's buttons of a tab ("所有状态" first).
    QList<QRadioButton*> filterButtons(int tab) const { return m_filters.value(tab); }
    // The state filter's drop-down of a tab (nullptr when it has radio buttons or none).
    QComboBox* filterBox(int tab) const { return m_filterBoxes.value(tab); }

    // The current row of the active tab; false with an empty list.
    bool hasRow() const;
    repair::Shown shown() const;
    QString text(const char* field) const; // a column of the current row
    std::function<QString(const char*)> row() const { return [this](const char* c) { return text(c); }; }
    // False, with the refusal shown, when the current row is not in the state.
    bool refuse(int state, const QString& refusal) const;
    // The query again, then the row of the order (the last row when it is not listed).
    void requery(const QString& id);
    void requeryLast();
    const repair::Stage& stage(int tab) const { return m_stages.at(tab); }

    QPushButton* SpeedButton_Add = nullptr;    // the move
    QPushButton* SpeedButton_Edit = nullptr;   // 修改
    QPushButton* SpeedButton_Cancel = nullptr; // the cancel
    QAction* N_Sms = nullptr;                  // 发取机短信, where the list has it
    DBGridEh* DBGridEh1 = nullptr;             // the first tab's grid and rows
    tp::ClientDataSet* CDS_Wx = nullptr;

public slots:
    // The current tab's stage on the current row: the move (a row in the from-state), the change (a
    // row in the to-state) and the cancel (the question, default No; the checked statement back;
    // the query again on the order).
    void moveOn();
    void modify();
    void cancel();

protected:
    int addStage(const QString& caption, const QString& gridName, const QString& dataSetName, const repair::Scope& scope,
                 const repair::Stage& stage, const QString& stateTitle, const QList<GridColumn>& columns, const char* device = "手机");
    void addStageCommands(const repair::Commands& commands);
    int addScope(const QString& caption, const QString& gridName, const QString& dataSetName, const repair::Scope& scope);
    // The criterion "维修点：" ("所有维修点", then the repair points); sets the scope's condition on
    // Wxjl_Fc_Wxdmc; choosing an entry runs the query. Before addScope().
    QComboBox* addPointFilter(repair::Scope& scope);
    // "发取机短信", last in the tab's grid menu: the repair SMS to the row's phone, enabled only on
    // a row in the state.
    QAction* addSmsCommand(int tab, int state);
    // A toolbar button and the same entry in the tab's grid menu.
    QPushButton* command(const char* name, const QString& text, std::function<void()> action, const QString& menuText = {});
    void runQuery(int tab) override;
    QString printTitle(int) const override { return windowTitle(); }

private:
    void openStage(bool change);

    QList<repair::Scope> m_scopes;
    QList<repair::Stage> m_stages; // per tab; a tab of addScope() has none
    QHash<int, QList<QRadioButton*>> m_filters;
    QHash<int, QComboBox*> m_filterBoxes;
};
