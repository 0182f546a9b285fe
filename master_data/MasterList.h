#pragma once
// The base of the master-data list windows (goods, customers, suppliers, ...): the type tree on the
// left, copied from the main window's cached tree and copied back when the window closes; the grid
// of records; the search box with "查询" and the "显示禁用…" box; the status bar naming the F-keys.
//
// What the base does:
//   - opens with an empty grid; Query() runs on "查询", Enter in the search box, the disabled box and
//     every change of the selected tree node: base query + a LIKE over the fixed search columns (the
//     text as typed, escaped; blank text: no condition) + the disabled condition unless "显示禁用…"
//     is ticked + the type in-list (SelectID) unless the top node or none is selected;
//   - several rows are marked with Ctrl or Shift; markedCodes() gives their codes;
//   - DeleteMarked(): asks "是否要删除选中的[n]条<item>信息?", then one marked row goes to deleteOne()
//     and is removed from the grid, several go to deleteMany() and the query runs again; nothing is
//     sent when no row is marked;
//   - rows dragged onto a tree node go to moveToType() and on success are patched in place (type
//     code and caption columns);
//   - the category panel's buttons and the tree menu edit the tree (CategoryTreeEditor);
//   - layouts of every grid of the form in Grid.ini, section = objectName (restored in
//     finishSetup(), saved on closing); keys bound by bindKey().
//
// How a list uses it:
//   TF_X::TF_X(QWidget* parent) : TMasterList(setup(), parent)   // Setup: names, query, columns
//   {
//       DBGridEh1->addColumn(...);           // columns and footers
//       toolBar()->addWidget(button);        // commands, each bound to its key with bindKey()
//       finishSetup();
//   }
//   int deleteOne(TServerMethods1Client& s, const QString& code) override { return s.Delete_X(...); }
//   int deleteMany(...) override; int moveToType(...) override;
#include "client_shell/CategoryTree.h"
#include "client_shell/DockForm.h"

#include <QHash>
#include <functional>

class DBGridEh;
class QCheckBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;
class TRecordDialog;
class TServerMethods1Client;
namespace tp {
class ClientDataSet;
class OleVariant;
} // namespace tp

class TMasterList : public TDockForm {
    Q_OBJECT
public:
    struct Setup {
        QString form;              // objectName, e.g. "F_Part"
        QString caption;           // "商品信息"
        QString dataSet;           // "CDS_Spxx"
        CategoryTreeEditor::Kind kind = CategoryTreeEditor::Kind::Goods;
        bool typeTree = true;      // false: a list without types (employees); no tree is shown or copied
        QString baseQuery;         // ends in a where clause the conditions are appended to
        QStringList searchColumns; // LIKE columns of the search box
        QString searchLabel;       // "请输入商品编码或名称："
        QString disabledCaption;   // "显示禁用商品"
        QString disabledCondition; // " and P_StopUse=0"
        QString typeColumn;        // column of the type in-list: "P_Specifications"
        QString codeField;         // "P_ID"
        QString typeCodeField;     // the row's type code: "P_Specifications"
        QString typeCaptionField;  // the row's type caption: "cx"
        QString itemWord;          // "商品" in the delete question
        QString status;            // the status bar
    };

    TMasterList(const Setup& setup, QWidget* parent = nullptr);

    QTreeWidget* RzTreeView1 = nullptr;
    DBGridEh* DBGridEh1 = nullptr;
    QLineEdit* Edit1 = nullptr;         // search text
    QPushButton* SpeedButton_Query = nullptr; // "查询"
    QCheckBox* CheckBox1 = nullptr;     // "显示禁用…"
    QWidget* Panel_Type = nullptr;      // the category panel (tree and its buttons)
    QPushButton* Button_Add = nullptr;    // "增加"
    QPushButton* Button_Rename = nullptr; // "修改"
    QPushButton* Button_Delete = nullptr; // "删除"
    QLabel* StatusBar1 = nullptr;
    QString SelectID;  // type filter: quoted codes joined by commas; empty: none
    QString T_SQL_Str; // the base query

    tp::ClientDataSet* dataSet() const { return m_ds; }
    CategoryTreeEditor* treeEditor() const { return m_treeEditor; }
    const Setup& setup() const { return m_setup; }

    // The statement Query() runs.
    QString queryText() const;
    // Codes of the marked rows, in the order they were marked.
    QStringList markedCodes() const;
    // Dataset rows (1-based record numbers) of the marked rows, in the same order.
    QList<int> markedRecNos() const;
    // Makes the row with that code current; false (position unchanged) when the list lacks it.
    bool locate(const QString& code);
    // A code list packet: one string field (50) of that name, one row per code.
    static tp::OleVariant codeListPacket(const QString& field, const QStringList& codes);
    // After a record dialog closed: when it stored any record (also under keep-adding, which ends
    // with Cancel) the list is queried again with the last one stored current.
    void showStored(const TRecordDialog& dialog);
    // Replaces the tree with a copy of source without running a query; the first node is expanded.
    void copyTreeFrom(const QTreeWidget* source);

public slots:
    void Query();
    void DeleteMarked();
    // What a drop of the marked rows on a node does.
    void dropOnNode(QTreeWidgetItem* node);

protected:
    // Conditions a list appends after the type in-list (empty: none).
    virtual QString lastConditions() const { return {}; }
    virtual int deleteOne(TServerMethods1Client& server, const QString& code) = 0;
    virtual int deleteMany(TServerMethods1Client& server, const QStringList& codes) = 0;
    virtual int moveToType(TServerMethods1Client& server, const QString& typeCode, const QStringList& codes) = 0;

    QHBoxLayout* toolBar() const { return m_toolBar; }
    QVBoxLayout* gridArea() const { return m_gridArea; }
    QSplitter* splitter() const { return m_split; }
    void bindKey(int key, std::function<void()> action);
    // Standard grid look and the layouts from Grid.ini; the last step of creation.
    void finishSetup();
    void SaveGridLayouts() override;

    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void nodeChanged(QTreeWidgetItem* node);
    void startRowDrag();

    Setup m_setup;
    tp::ClientDataSet* m_ds = nullptr;
    CategoryTreeEditor* m_treeEditor = nullptr;
    QHBoxLayout* m_toolBar = nullptr;
    QVBoxLayout* m_gridArea = nullptr;
    QSplitter* m_split = nullptr;
    QHash<int, std::function<void()>> m_keys;
    bool m_treeQuiet = false;
    QPoint m_pressPos;
    bool m_pressed = false;
};
