#pragma once
// The query window: the one base of every list and report window that reads documents or movements
// over a period (sales, purchase, loss and gain, transfer queries, the reports). A list or report
// window is a configuration of it: the criteria it shows, its tabs with their grids and datasets,
// and per tab the statement it runs.
//
// What the base gives, by the controls' object names:
//   - criteria bar: DateTimePicker1/2 ("查询日期：" … "至", first of the month to today), SpeedButton1
//     "更多查询" with the quick date menu PopupMenu1 (今天 … 所有: sets both dates and runs the query),
//     AdvEdit_cx free text (Enter runs the query), branch AdvComboBox_fd ("所有分店" first, the ids in
//     FD_id), warehouse AdvComboBox_ck ("所有仓库" first, then the operator's warehouses), handler
//     AdvComboBox_jbr ("所有员工" first, then every active employee), BitBtn1 "查询". A change of the
//     branch, warehouse or handler box runs the query.
//   - category box AdvEditBtn_splx with its ">" (SpeedButton3) and the panel Panel2: the goods tree
//     RzTreeView1 copied from the main window, "确定" (SpeedButton4, or a double click) and "取消"
//     (SpeedButton2); a choice sets SelectID (CategoryFilter of the node) and runs the query.
//   - party box (its name from the setup) with its button and the panel Panel8: the type tree
//     RzTreeView2 copied from the main window, the list DBGridEh6 over CDS_Ghs, "选中" (SpeedButton7)
//     and "取消" (SpeedButton8). The button lists every active party; Enter searches by id, name,
//     short name or phone (one hit is taken, several go to the list, none back to the box; with the
//     panel closed and no single hit the panel opens; a blank box runs the query); Up and Down move
//     through the open list; taking one writes its name, closes the panel and runs the query.
//   - toolbar: SpeedButton10 "导出", SpeedButton12 "打印", SpeedButton13 "退出" and, when the setup
//     asks, SpeedButton_View "查看单据"; the form appends its own buttons with toolButton().
//   - tabs PageControl1, one page per addTab(), each with a read-only grid over a dataset and a grid
//     menu ("设置显示列", "导    出", "打    印", or unpadded; the form appends to gridMenu(tab)); a tab may have a
//     detail panel below (caption, its own grid and "导出").
//   - every grid's layout in Grid.ini under the form's name: restored by finishSetup(), saved on
//     closing; Esc closes; keys bound with bindKey().
//
// How a query form uses it:
//   TF_X::TF_X(QWidget* parent) : TQueryForm(setup(), parent)
//   {
//       const int t = addTab(QStringLiteral("进退货单查询"), "DBGridEh1", "CDS_DJ");
//       grid(t)->addColumn("id", "单据号", 120); ...          // columns and footers
//       addDetail(t, "单据号码：", "该单据商品明细", "DBGridEh2", "CDS_MX"); // optional
//       finishSetup();                                         // look, layouts, first tab
//   }
//   void runQuery(int tab) override   // build the statement from the filter helpers, Select_SQL
//   {
//       QString sql = "select ... from PJ_RK where Dj_zt in (1,2)" + periodFilter("Date_Time")
//                     + branchFilter("Chain_ID") + warehouseFilter("W_Name") + handlerFilter("Personnel_Name");
//       if (!textBlank()) sql += " and " + textMatches({"InvoiceNO", "id", "BZ"});
//       U_Public::Select_SQL(sql + " order by Date_Time desc", *dataSet(t));
//   }
// Every filter helper gives "" when its criterion is not set, else " and ..." with the typed value
// as an escaped literal. A summary by category folds its grouped rows with Fold().
//
// A report that folds (the summary reports): declareSummary(tab, fields) gives the tab's dataset
// its fixed fields; runQuery() calls foldQuery(tab, sql, rule), which reads the grouped rows into a
// temporary dataset, folds them by the rule (repaint suspended), orders the summary by the rule's
// index "px" (net amount descending), refills the tab's chart and then the detail through
// runDetail() for the current, first row. addChart(tab, ...) puts the tab's page into a notebook:
// page "1" what the tab holds (add the detail first), page "2" a bar chart of the summary, one bar a
// row coloured by U_Public::ys in turn, by "按总金额显示" or "按总数量显示"; the form's "表格显示" /
// "图表显示" switch every notebook at once.
#include "client_shell/DockForm.h"
#include "protocol/DataPacket.h"
#include "protocol/Rights.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

class DBGridEh;
class QComboBox;
class QDateEdit;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
namespace tp {
class ClientDataSet;
}
class ChartMarks;
class QChart;
class QChartView;

// The order a paged list comes in: its key columns ("table.column" or "column", each also a column
// of the select by its last part; the last one unique), all ascending or all descending. The keys
// are never null in the rows listed.
struct QueryPageOrder {
    QStringList keys;
    bool descending = false;
};

class TQueryForm : public TDockForm {
    Q_OBJECT
public:
    enum Criterion : unsigned {
        Dates = 1,
        Text = 2,
        Branch = 4,
        Warehouse = 8,
        Handler = 16,
        Category = 32,
    };
    // The parties the party panel lists.
    // AllParties: suppliers, customers and members in one list (the business history).
    enum class PartyKind { None, Supplier, Customer, CustomerMember, AllParties };

    struct Setup {
        QString form;    // objectName: tab, SysSetup.ini and Grid.ini section ("F_S_XS_TH")
        QString caption; // "销售及退货查询"
        unsigned criteria = Dates | Text;
        QString dateLabel = QStringLiteral("查询日期：");
        QString textLabel = QStringLiteral("查询条件：");
        QString textHint = QStringLiteral("也可以输入其它的相关信息进行查询");
        PartyKind party = PartyKind::None;
        QString partyLabel;    // "客户/会员："
        QString partyEditName; // "AdvEditBtn_kh"
        QString partyHint;
        bool typeListsCustomersOnly = false; // a type chosen in the picker lists its customers, no members
        bool viewButton = false; // "查看单据"
        bool detailExport = true; // a "导出" of its own in each detail strip
        bool plainMenuTexts = false; // the grid menu's "导出", "打印" without the padding "导    出"
        QString warehouseLabel = QStringLiteral("仓库名称："); // the warehouse box's caption
        QString branchLabel = QStringLiteral("所属分店：");    // the branch box's caption
        QString status; // the status bar's text below the tabs; empty: none
        // export and print need this rights item; group 0: no right asked
        tp::Rights::Item outputRight{};
        bool keepLayouts = true; // the grids' layouts in Grid.ini; false: none restored or saved
        QStringList keptLayouts; // the grids (by name) whose layouts are kept; empty: every grid
        QString categoryStart;   // the category box's text at start; empty: "所有类型"
        bool columnChooser = true; // "设置显示列" on the grid menus
    };

    TQueryForm(const Setup& setup, QWidget* parent = nullptr);

    // ---- criteria ----
    QLabel* Label_rq = nullptr; // the period's caption (Setup::dateLabel)
    QDateEdit* DateTimePicker1 = nullptr;
    QDateEdit* DateTimePicker2 = nullptr;
    QToolButton* SpeedButton1 = nullptr; // "更多查询"
    QMenu* PopupMenu1 = nullptr;         // the quick date menu
    QLineEdit* AdvEdit_cx = nullptr;
    QComboBox* AdvComboBox_fd = nullptr; // branch
    QComboBox* AdvComboBox_ck = nullptr; // warehouse
    QComboBox* AdvComboBox_jbr = nullptr; // handler
    QStringList FD_id;                    // the branch ids beside AdvComboBox_fd ("" for the first)
    QLineEdit* AdvEditBtn_splx = nullptr; // caption of the chosen category
    QToolButton* SpeedButton3 = nullptr;  // ">" of the category box
    QWidget* Panel2 = nullptr;            // category panel
    QTreeWidget* RzTreeView1 = nullptr;
    QPushButton* SpeedButton4 = nullptr;  // "确定"
    QPushButton* SpeedButton2 = nullptr;  // "取消"
    QString SelectID;                     // category in-list: quoted codes joined by commas; "" for all
    QLineEdit* PartyEdit = nullptr;       // the party box
    QToolButton* PartyButton = nullptr;
    QWidget* Panel8 = nullptr;            // party panel
    QTreeWidget* RzTreeView2 = nullptr;   // party types
    DBGridEh* DBGridEh6 = nullptr;        // parties
    tp::ClientDataSet* CDS_Ghs = nullptr;
    QPushButton* SpeedButton7 = nullptr;  // "选中"
    QPushButton* SpeedButton8 = nullptr;  // "取消"
    QPushButton* BitBtn1 = nullptr;       // "查询"
    QLabel* StatusBar1 = nullptr;         // Setup::status (nullptr without)

    // ---- toolbar ----
    QPushButton* SpeedButton10 = nullptr;     // "导出"
    QPushButton* SpeedButton12 = nullptr;     // "打印"
    QPushButton* SpeedButton13 = nullptr;     // "退出"
    QPushButton* SpeedButton_View = nullptr;  // "查看单据" (when the setup asks)
    QTabWidget* PageControl1 = nullptr;

    const Setup& setup() const { return m_setup; }

    // ---- tabs ----
    int tabCount() const { return int(m_tabs.size()); }
    int currentTab() const;
    void setCurrentTab(int tab);
    DBGridEh* grid(int tab) const;
    tp::ClientDataSet* dataSet(int tab) const;
    DBGridEh* detailGrid(int tab) const;
    tp::ClientDataSet* detailDataSet(int tab) const;
    QLabel* detailNumber(int tab) const; // the text after the detail caption
    QHBoxLayout* detailStrip(int tab) const; // the detail's caption strip (a form may add controls)
    QMenu* gridMenu(int tab) const;
    QString tabCaption(int tab) const;
    // The tab's page; its vertical layout holds the grid (a form may add controls of its own).
    QWidget* page(int tab) const;

    // ---- filters (each "" when not set, else " and ...") ----
    // The period over a date text ("yyyy-mm-dd hh:mm:ss"): from the first day to the day after the
    // last, both days whole.
    QString periodFilter(const QString& column) const;
    QString branchFilter(const QString& column) const;
    QString warehouseFilter(const QString& column) const;
    QString handlerFilter(const QString& column) const;
    QString partyFilter(const QString& column) const;    // equal to the trimmed party box
    QString categoryFilter(const QString& column) const; // column in SelectID
    bool textBlank() const;
    // "(c1 like '%t%' escape '\' or c2 like ...)" for the free text, matched literally.
    QString textMatches(const QStringList& columns) const;
    // The same for a text of the form's own boxes (trimmed first).
    static QString textMatches(const QString& text, const QStringList& columns);
    // The warehouse filter over a box of the form's own ("所有仓库" first): the chosen warehouse,
    // or every warehouse of the box.
    static QString warehouseFilter(const QComboBox* box, const QString& column);
    QString fromDate() const; // "yyyy-mm-dd"
    QString toDate() const;

    // The shown name of the chosen party list row, for the party box.
    QString partyNameField() const;

    // ---- folding a grouped result into a declared summary ----
    // Source rows carry a key, a kind and two sums; per key one target row: a row of plusKind adds
    // its sums to the plus columns and to the totals; a row of minusKind adds their absolute values
    // to the minus columns and subtracts them from the totals; other kinds are ignored. Target rows
    // come in the order their key is first met.
    struct FoldSpec {
        QString key, kind, qty, amount;          // source fields
        int plusKind = 0, minusKind = 0;
        QString targetKey;                       // target fields
        QString plusQty, plusAmount, minusQty, minusAmount, totalQty, totalAmount;
    };
    static void Fold(tp::ClientDataSet& source, tp::ClientDataSet& target, const FoldSpec& spec);

    // The general fold: per key (exact, case-sensitive) one target row, in the order keys are first
    // met; a new row takes the copied fields from the row that made it and starts every summed field
    // at 0; each row then adds its kind's terms (target += sign · source [· times], the source taken
    // as its absolute value where asked); rows of other kinds are skipped. The target is recreated
    // empty from its field definitions first; with an order field the index "px" on it, descending,
    // becomes current and the first row is current.
    struct FoldTerm {
        QString target, source;
        double sign = 1;
        bool absolute = false;
        QString times; // a second source factor, "" for none
    };
    struct FoldRule {
        QString key, kind, targetKey;
        QList<QPair<QString, QString>> copy; // target field := source field, on a new row only
        QHash<int, QList<FoldTerm>> terms;   // by the row's kind
        QString order = QStringLiteral("zje");
        bool lastCurrent = false; // the last row current after the fold, else the first
    };
    static void Fold(tp::ClientDataSet& source, tp::ClientDataSet& target, const FoldRule& rule);
    // The rule of the purchase and sales summaries by category and party: source fields sl and je
    // (sizes), the in kind adding to in and net, the return kind adding to return and taking off net.
    static FoldRule inReturnRule(const QString& key, const QString& targetKey, int inKind, int returnKind,
                                 const QStringList& inFields, const QStringList& returnFields,
                                 const QStringList& netFields = {QStringLiteral("zsl"), QStringLiteral("zje")});

    // ---- charts ----
    QRadioButton* RadioButton1 = nullptr; // "表格显示" (after the first addChart)
    QRadioButton* RadioButton2 = nullptr; // "图表显示"
    QStackedWidget* notebook(int tab) const;
    QChart* chart(int tab) const;
    QRadioButton* chartByAmount(int tab) const; // "按总金额显示"
    QRadioButton* chartByQuantity(int tab) const; // "按总数量显示"
    // Refills the tab's chart from its summary in the summary's current order; the current row stays.
    void fillChart(int tab);

public slots:
    // Under the busy cursor, the active tab's query.
    void Query();
    void exportCurrent();
    void printCurrent();

protected:
    // Adds a tab with its grid (read-only list, title sorting) over a new dataset; answers its index.
    int addTab(const QString& caption, const QString& gridName, const QString& dataSetName);
    // A detail panel under the tab's grid: the number's caption, the number (detailNumber), a title,
    // the grid and its own "导出".
    void addDetail(int tab, const QString& numberCaption, const QString& title, const QString& gridName,
                   const QString& dataSetName);
    // The tab's summary dataset gets these fields (recreated empty by each fold).
    void declareSummary(int tab, const QList<tp::FieldDef>& fields);
    // The tab's page into a notebook with a chart page (after addDetail).
    void addChart(int tab, const QString& chartName, const QString& title, const QString& seriesName,
                  const QString& labelField, const QString& amountField = QStringLiteral("zje"),
                  const QString& quantityField = QStringLiteral("zsl"));
    // Reads the grouped rows and folds them into the tab's summary, then chart and detail; false
    // (summary left empty, chart and detail cleared) when the query failed.
    bool foldQuery(int tab, const QString& sql, const FoldRule& rule);
    // The detail of the tab's current summary row: cleared for an empty summary, else runDetail()
    // under the busy cursor. Also on a click in the summary grid.
    void showDetail(int tab);
    // Fills the tab's detail for its current summary row (the number label and the detail dataset).
    virtual void runDetail(int /*tab*/) {}
    using PageOrder = QueryPageOrder;
    // Loads the tab's detail a page at a time, so that its first rows show at once: `select` gives
    // its columns (the page keys among them), `rest` its from and where (ending in a condition).
    // The next page comes when the grid is scrolled to its end, every page before an export; the
    // footers count and sum the whole answer while pages are missing: from `totals` where given
    // (one row: the count as n, each summed footer's field by its name), else one aggregate.
    void loadDetailPages(int tab, const QString& select, const QString& rest, const QString& totals = QString(),
                         const PageOrder& order = {{QStringLiteral("StockChange.Auto_ID")}});
    // The same for the tab's own grid, a list of a period's rows: the rest also comes before an
    // export, a print and a sort by a title click (which sorts the whole answer).
    void loadPages(int tab, const QString& select, const QString& rest, const PageOrder& order,
                   const QString& totals = QString());
    // Whether the tab's grid still misses pages.
    bool pagesLeft(int tab) const;
    static constexpr int kDetailPage = 1000;
    static constexpr int kRestPage = 20000; // the pages read when every row is wanted at once
    // Hides a tab (the chooser modes) without renumbering.
    void setTabShown(int tab, bool shown);
    // A toolbar button after the others, or (leading) before "导出", after the leading ones so far.
    QPushButton* toolButton(const char* name, const QString& text, const QString& hint = QString(), bool leading = false);
    // Appends a control of the form's own to the criteria bar, after "查询".
    void addCriterion(QWidget* w);
    // A criteria combo of the form's own (a caption, fixed items, item 0 chosen) on the criteria bar;
    // like the bar's own boxes a change runs the query once the form is made.
    QComboBox* addComboCriterion(const char* name, const QString& caption, const QStringList& items);
    void bindKey(int key, std::function<void()> action);
    // The grid look, the layouts from Grid.ini, the first tab: the last step of creation.
    void finishSetup();

    // The query of a tab; runs under the busy cursor.
    virtual void runQuery(int tab) = 0;
    // After the active tab changed (enabling commands, the category box).
    virtual void tabChanged(int /*tab*/) {}
    // A node was chosen in the category panel (which is hidden by then): its filter (as SelectID
    // holds it, "" for every category) and the caption for the box. By default the criteria bar's
    // box takes it and the query runs; a form with a category box per tab keeps its own choices.
    virtual void categoryChosen(const QString& filter, const QString& caption);
    // The setup's rights item for export and print; a refusal shows the no-permission notice.
    bool outputAllowed() const;
    // The print title of a tab's grid (the tab's caption).
    virtual QString printTitle(int tab) const { return tabCaption(tab); }

    void SaveGridLayouts() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // A list read a page at a time, in the order of its keys, each page after the last row loaded.
    struct Pages {
        DBGridEh* grid = nullptr;
        tp::ClientDataSet* ds = nullptr;
        QString select, rest;
        PageOrder order;
        QVariantList last; // the keys of the last row loaded
        bool left = false; // pages still missing
    };
    struct Tab {
        QWidget* page = nullptr;
        DBGridEh* grid = nullptr;
        tp::ClientDataSet* ds = nullptr;
        QMenu* menu = nullptr;
        DBGridEh* detail = nullptr;
        tp::ClientDataSet* detailDs = nullptr;
        QLabel* detailNumber = nullptr;
        QHBoxLayout* strip = nullptr;
        QString caption;
        bool shown = true;
        QStackedWidget* notebook = nullptr;
        QChart* chart = nullptr;
        QChartView* chartView = nullptr; // in a sideways scroll: a bar keeps a width it can be read at
        QPointer<ChartMarks> marks; // the bars' value marks
        bool chartStale = false; // rows came while the table showed: drawn when the chart shows
        QRadioButton* byAmount = nullptr;
        QRadioButton* byQuantity = nullptr;
        QString labelField, amountField, quantityField;
        Pages pages, detailPages; // the grid's and the detail's (loadPages, loadDetailPages)
    };
    // The first page of a paged list, and its footers of the whole answer while pages are missing.
    static void firstPage(Pages& p, const QString& select, const QString& rest, const PageOrder& order, const QString& totals);
    // The next page (all of them with `all`) after the rows the list holds.
    static void morePages(Pages& p, bool all);
    // The grid's rest (every page) before an export, a print or a sort.
    void loadAllPages(int tab);
    void buildCriteria();
    void buildCategoryPanel();
    void buildPartyPanel();
    void categoryConfirm();
    void openPartyPanel();
    // Lists the parties matching the text (all when blank) of the chosen type; the number of rows.
    int listParties(const QString& text, bool byType = false);
    void partyEnter();
    void takeParty();
    void closePartyPanel();

    Setup m_setup;
    QHBoxLayout* m_toolBar = nullptr;
    QHBoxLayout* m_criteriaRow = nullptr;
    QList<Tab> m_tabs;
    QHash<int, std::function<void()>> m_keys;
    QString m_partySearch;
    bool m_ready = false; // criteria changes run the query only after creation
};
