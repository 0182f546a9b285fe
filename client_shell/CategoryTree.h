#pragma once
// Category trees: goods categories (Part_Class), customer types (Customer_Type) and supplier types
// (Provide_Type), flat tables of nodes with an eight-digit code and their parent's code. Loading
// into a tree view, copying the main window's cached trees, adding, renaming and deleting nodes,
// the in-list of a node's codes for SQL filters, and the editor the lists and pickers share.
//
// Each tree item carries its node record (TTree_NodeDate) as shared data: copies of a tree share
// the records of their source, and a record lives as long as any tree refers to it.
#include "server_access/ClientDataSet.h"
#include "protocol/Currency.h"

#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

class QAction;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

struct TTree_NodeDate {
    int Auto_ID = 0;      // row id
    QString Num;          // node code
    QString Caption;
    bool Folder_Type = false;
    int File_Type = 0;
    bool Pass_Type = false;
    QString PassText;
    tp::Currency jf;      // points rate of a goods category
    QString splx;         // category name, in the points tree
};
using TTree_NodeDatePtr = std::shared_ptr<TTree_NodeDate>;
Q_DECLARE_METATYPE(TTree_NodeDatePtr)

namespace U_Public {

// The code of the top node, standing for every type: never renamed or deleted; as a filter: none.
inline const QString TopNodeCode = QStringLiteral("00000001");

// The node record of a tree item (nullptr for none).
TTree_NodeDate* NodeData(const QTreeWidgetItem* node);

// Adds under parentNode (the top level when null) one item per row whose Father_Num is parentCode,
// in row order, then their children. The dataset (columns id, Father_Num, Child_Num, NoteName) and
// its cursor are not touched; rows whose parent is not in the tree are not shown.
void Fill_Tree_View(const QString& parentCode, QTreeWidgetItem* parentNode, const tp::ClientDataSet& ds,
                    QTreeWidget* tree);
// The same for the two-column points tree: name and points rate ("0.00"); jf and splx filled.
void Load_Tree(const QString& parentCode, QTreeWidgetItem* parentNode, const tp::ClientDataSet& ds, QTreeWidget* tree);

// Query the table and fill the tree from the top; the first node is expanded. A failed query
// leaves the tree as it was.
void LoadTree_Splx(QTreeWidget* tree);  // goods categories
void LoadTree_Khlx(QTreeWidget* tree);  // customer types
void LoadTree_Ghslx(QTreeWidget* tree); // supplier types
void LoadTree_Hyjf(QTreeWidget* tree);  // goods categories with their points rate (two columns)

// Copies every item (texts, icons, node records shared) of source into dest, which is cleared first.
void CopyTreeView(const QTreeWidget* source, QTreeWidget* dest);

// Adds the child "新类型" under parentNode with the next identity of the table as its row id and
// that id, eight digits with leading zeros, as its code. False (tree unchanged) when the insert failed.
bool Add_Tree_Child_Node(const QString& table, const QString& parentCode, QTreeWidgetItem*& newNode, QTreeWidget* tree,
                         QTreeWidgetItem* parentNode);
// Stores a node's new caption; true when the statement succeeded.
bool Update_NodeName(QTreeWidgetItem* node, QTreeWidget* tree, const QString& newName, const QString& table);
// Deletes the rows of every descendant of the node, deepest first; the node's own row and the
// tree items are left to the caller. True when every deletion succeeded.
bool Del_Tree_Node(const QString& table, QTreeWidgetItem* node);
bool Del_Tree_Record(const QString& table, int id);
// ",'c1','c2',..." for every descendant of the node, depth first in child order (the node itself
// not included); empty for a node without children.
QString GetString(const QTreeWidgetItem* node);
// The first column of the first row of the query as an integer; 0 when the query fails.
int Get_Tree_MaxID(const QString& sql);

// The category filter of a node: its descendants' codes and its own, quoted and comma-separated,
// for "P_Specifications in (...)"; empty (no filter) for the top node or no node.
QString CategoryFilter(const QTreeWidgetItem* node);

} // namespace U_Public

// The tree editing of the category lists and pickers: add a child ("增加子类型", also
// "增加根类型"), rename ("修改类型"), delete ("删除类型"). Messages use the caption "信息提示".
class CategoryTreeEditor : public QObject {
    Q_OBJECT
public:
    enum class Kind { Goods, Customer, Supplier };

    CategoryTreeEditor(QTreeWidget* tree, Kind kind, QObject* parent = nullptr);

    QString table() const;
    // The drop-down of the "编辑" button: 增加根类型 (not shown), 增加子类型, 修改类型, 删除类型.
    QMenu* menu() const { return m_menu; }
    // True while a node's caption is open for editing.
    bool isNaming() const { return m_editing != nullptr; }

public slots:
    void addChild();
    void rename();
    void remove();

signals:
    // The tree was changed (a node added, renamed or deleted): owners copy it back to the main window.
    void treeChanged();

private:
    void onItemChanged(QTreeWidgetItem* item, int column);

    QPointer<QTreeWidget> m_tree;
    Kind m_kind;
    QMenu* m_menu = nullptr;
    QTreeWidgetItem* m_editing = nullptr; // the item whose caption is open for editing
    QString m_oldCaption;
    bool m_updating = false;
};

// The cached trees of the main window: forms copy them instead of asking the server. The main window
// registers itself while it lives; without one (a form built on its own) there are none, and a
// form loads its tree from the server where it needs one.
class CategoryTrees {
public:
    using Kind = CategoryTreeEditor::Kind;

    // The cached tree of that kind; null when no main window is registered.
    static QTreeWidget* cached(Kind kind);
    // Copies the cached tree into dest (cleared first); false, dest untouched, when there is none.
    static bool copyTo(Kind kind, QTreeWidget* dest);
    // Loads the cached trees again from the server; nothing without a main window.
    static void reload();

protected:
    CategoryTrees();
    virtual ~CategoryTrees();
    CategoryTrees(const CategoryTrees&) = delete;
    CategoryTrees& operator=(const CategoryTrees&) = delete;

    virtual QTreeWidget* tree(Kind kind) const = 0;
    virtual void load() = 0;
};
