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
//   - the row commands: shown() gives the order for a checked move (repair::move), refuse() tests
//     the row's state with the list's refusal, requery() runs the query again and goes back to the
//     order; "打印" prints the grid at once titled with the caption; Esc, Grid.ini from the base.
//
// A list adds its tab with addScope(), its columns on grid(tab), its commands with command(), and
// ends its constructor with finishSetup().
#include "RepairOrder.h"

#include "client_shell/queries/QueryForm.h"
#include "client_shell/widgets/DBGridEh.h"

#include <QList>

class QAction;
class QComboBox;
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
    // A cancel move: the row must be in `from` (else the refusal), the question (default No), the
    // checked statement back to `to` with the columns, then the query again on the order.
    void cancelMove(int from, int to, const QString& refusal, const QString& question, const QList<repair::Column>& columns);

protected:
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
    QList<repair::Scope> m_scopes;
    QHash<int, QList<QRadioButton*>> m_filters;
    QHash<int, QComboBox*> m_filterBoxes;
};
