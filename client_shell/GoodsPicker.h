#pragma once
// The base of the three goods pickers (sales side, incoming, outgoing): the read-only goods
// category tree, two tabs of goods grids, the chosen-lines grid with its price button and delete
// column, the search box and its keys, the tool bar and the result CDS_Select in the document-line
// layout. A picker adds its caller fields, its queries and its choice of one goods (Select_Spxx).
//
// Opening protocol of every caller: create; set the caller fields; adjust the grids (read-only
// "单价"/"折扣率" columns through setLineColumnReadOnly, hidden columns, hidden second tab); run the
// query or not; exec(); on OK copy the rows of CDS_Select whose P_ID is not empty; free.
#include <QDialog>
#include <QSet>

class DBGridEh;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QModelIndex;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
namespace tp {
class ClientDataSet;
}

class TGoodsPicker : public QDialog {
    Q_OBJECT
public:
    QString SelectID; // the category filter: empty, or quoted codes joined by commas

    QTreeWidget* RzTreeView1 = nullptr; // copy of the main window's goods category tree
    QTabWidget* PageControl1 = nullptr; // "所有商品" and the second tab
    DBGridEh* DBGridEh1 = nullptr;      // first tab, over CDS_Spxx
    DBGridEh* DBGridEh2 = nullptr;      // second tab
    DBGridEh* DBGridEh3 = nullptr;      // the chosen lines, over CDS_Select
    QLineEdit* Edit1 = nullptr;         // "商品编码或名称："
    QCheckBox* CheckBox1 = nullptr;     // "隐藏0库存商品" (not on every picker)
    QPushButton* SpeedButton1 = nullptr; // "查询"
    QPushButton* SpeedButton2 = nullptr; // "选中"
    QPushButton* SpeedButton3 = nullptr; // "退出"
    QPushButton* SpeedButton4 = nullptr; // "保存"
    QPushButton* SpeedButton5 = nullptr; // "新增" (incoming picker only)
    QLabel* StatusBar1 = nullptr;
    QMenu* PopupMenu1 = nullptr;        // goods grids
    QMenu* PopupMenu2 = nullptr;        // chosen lines
    tp::ClientDataSet* CDS_Spxx = nullptr;
    tp::ClientDataSet* CDS_Select = nullptr;

    // The dataset of the second tab (CDS_Spxx_kh or CDS_Spxx_Ghs).
    virtual tp::ClientDataSet* secondDataSet() const = 0;
    // The dataset of the tab that is showing.
    tp::ClientDataSet* currentDataSet() const;
    DBGridEh* currentGrid() const;

    // Read-only columns of the chosen lines (the pickers lock their dialog's boxes after them).
    void setLineColumnReadOnly(const QString& field, bool readOnly);
    bool lineColumnReadOnly(const QString& field) const;
    void hideSecondTab();

    // The rows of CDS_Select with a goods code, as the callers copy them.
    int chosenLines() const;

public slots:
    void Query();        // "查询": the query of the tab that is showing
    void Choose();       // "选中": Select_Spxx on the current row of the current tab
    void Save();         // "保存"
    void Quit();         // "退出"
    void DeleteLine();   // "删除该商品" and the "删除" column
    void ChoosePrice();  // the button of the "单价" cell
    // An edit of the chosen-lines grid: the typed value of the field on the current line.
    void EditLine(const QString& field, const QVariant& value);

protected:
    // lineFields: the 13 fields of the document line; extraRetail adds P_RetailPrice (currency).
    TGoodsPicker(const QString& formName, bool extraRetail, QWidget* parent);

    // Called once by the subclass' constructor after it added its columns and controls.
    void finishSetup(const QStringList& layoutGrids);

    virtual QString queryText(int tab) const = 0;
    virtual void Select_Spxx(tp::ClientDataSet& ds) = 0;
    // The price rows of the chosen line's goods ("" when the read failed: nothing happens).
    virtual bool linePrices(const QString& pid, QList<std::pair<QString, double>>& prices) = 0;
    // zje of a line from its fields (grid edits and the price choice).
    virtual double editedAmount(double dj, double sl, double dzl) const = 0;
    virtual double chosenAmount(double dj, double sl, double dzl) const = 0;

    // The text filter (" and (a.P_ID like ... or ...)") and category filter (" and a.P_Specifications in (...)").
    QString searchFilters(const QString& alias = QStringLiteral("a")) const;
    // The goods columns of the goods-list queries, each prefixed with the alias.
    static QString goodsColumns(const QString& alias);
    // A text field of the current record, "" when the dataset has no such field; numbers likewise 0.
    static QString str(const tp::ClientDataSet& ds, const char* field);
    static double num(const tp::ClientDataSet& ds, const char* field);
    // Appends one line to CDS_Select.
    struct Line {
        QString pid, name, ys, ch, unit, pz, bz, gn;
        double dj = 0, sl = 0, dzl = 1;
        int kcsp = 0;
        bool withRetail = false;
        double retail = 0;
    };
    void appendLine(const Line& l, double zje);
    void afterChoice(); // focus back into the search box

    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void done(int r) override;
    void reject() override { Quit(); }

    void addGoodsMenu(bool withAdd, bool withSave);

private:
    void onTreeClicked(QTreeWidgetItem* item);
    void searchEnter();
    void moveInList(int delta);

    QString m_formName;
    QStringList m_layoutGrids;
    QSet<QString> m_lineReadOnly; // lower-case field names
    bool m_saved = false;
};
