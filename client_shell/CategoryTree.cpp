/*
 * Fills tree widgets with categories from tables whose rows name their parent's code, and lets the
 * user add, rename and delete those categories. The free functions turn a result set into items,
 * hang a shared record on each item and write changes to the database; CategoryTreeEditor drives
 * them from a menu. An added or deleted category reaches the tree only after the database took it,
 * while a rename is typed first and put back if the write fails. CategoryTrees registers one
 * object globally, so that other windows can copy its loaded trees instead of querying again.
 */
#include "CategoryTree.h"

#include "protocol/StatementsLogin.h"
#include "server_access/MsgService.h"
#include "server_access/U_Public_Net.h"
#include "protocol/StatementsShell.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QHash>
#include <QMenu>
#include <QSet>
#include <QStyle>
#include <QTreeWidget>

namespace U_Public {

namespace {

// Item data role, on column 0, under which addNode stores the record and NodeData finds it.
constexpr int kNodeRole = Qt::UserRole + 1;
const QString kTreeCaption = QStringLiteral("信息提示");

// Closed folder normally, open folder when selected.
const QIcon& nodeIcon()
{
    // Built once and shared by all nodes. The style can only be asked while an application object
    // exists, hence the check on qApp.
    static const QIcon icon = [] {
        QIcon i;
        if (!qApp) return i;
        QStyle* s = QApplication::style();
        i.addPixmap(s->standardIcon(QStyle::SP_DirClosedIcon).pixmap(16), QIcon::Normal);
        i.addPixmap(s->standardIcon(QStyle::SP_DirOpenIcon).pixmap(16), QIcon::Selected);
        return i;
    }();
    return icon;
}

// Without a parent the item becomes a top-level one. The item's data holds a shared pointer, so
// the record lives as long as some item still carries it.
QTreeWidgetItem* addNode(QTreeWidget* tree, QTreeWidgetItem* parent, const TTree_NodeDatePtr& rec, const QStringList& texts)
{
    auto* item = parent ? new QTreeWidgetItem(parent, texts) : new QTreeWidgetItem(tree, texts);
    item->setData(0, kNodeRole, QVariant::fromValue(rec));
    item->setIcon(0, nodeIcon());
    return item;
}

// Rows of the tree table grouped by trimmed parent code, each group in row order.
struct TreeRows {
    QHash<QString, QList<int>> byParent;
    // Column positions; -1 means the result set lacks the column.
    int id = -1, father = -1, child = -1, name = -1, jf = -1;
};

// Groups the rows in one pass, so that fill looks up the children of a node instead of scanning
// the whole table for each. Without an open set, or without the parent or child code column, there
// are no groups and the tree gets no nodes; id, name and jf may be missing.
TreeRows groupRows(const tp::ClientDataSet& ds)
{
    TreeRows t;
    if (!ds.Active()) return t;
    t.id = ds.FieldIndex(QStringLiteral("id"));
    t.father = ds.FieldIndex(QStringLiteral("Father_Num"));
    t.child = ds.FieldIndex(QStringLiteral("Child_Num"));
    t.name = ds.FieldIndex(QStringLiteral("NoteName"));
    t.jf = ds.FieldIndex(QStringLiteral("jf"));
    if (t.father < 0 || t.child < 0) return t;
    // Trimmed like the child codes in cellText, since the two are matched as hash keys and padding
    // on one side would lose the children.
    for (int r = 0; r < ds.RecordCount(); ++r) t.byParent[ds.cellAt(r, t.father).toString().trimmed()].append(r);
    return t;
}

QString cellText(const tp::ClientDataSet& ds, int row, int col)
{
    return col < 0 ? QString() : ds.cellAt(row, col).toString().trimmed();
}

// Adds the children of parentCode and recurses into each, depth first. onPath holds only the codes
// from the start down to the current node, not all codes seen: with A under B and B under A,
// starting at A adds B, then A below it, and stops there.
void fill(const QString& parentCode, QTreeWidgetItem* parentNode, const tp::ClientDataSet& ds, QTreeWidget* tree,
          const TreeRows& rows, QSet<QString>& onPath, bool points)
{
    // a node that names itself or an ancestor as its parent would never end
    if (onPath.contains(parentCode)) return;
    onPath.insert(parentCode);
    for (int r : rows.byParent.value(parentCode)) {
        auto rec = std::make_shared<TTree_NodeDate>();
        rec->Auto_ID = rows.id >= 0 ? ds.cellAt(r, rows.id).toInt() : 0;
        rec->Num = cellText(ds, r, rows.child);
        rec->Caption = cellText(ds, r, rows.name);
        QStringList texts{rec->Caption};
        if (points) {
            // A missing jf column gives an invalid QVariant, which counts as 0. A value already
            // held as Currency is taken as it is, without a detour through double.
            const QVariant& v = rows.jf >= 0 ? ds.cellAt(r, rows.jf) : QVariant();
            rec->jf = v.userType() == qMetaTypeId<tp::Currency>() ? v.value<tp::Currency>() : tp::Currency::fromDouble(v.toDouble());
            rec->splx = rec->Caption;
            texts << rec->jf.toString(2);
        }
        QTreeWidgetItem* item = addNode(tree, parentNode, rec, texts);
        fill(rec->Num, item, ds, tree, rows, onPath, points);
    }
    // Taken off again so that the same code may still be expanded in another branch.
    onPath.remove(parentCode);
}

// Stops repainting for the length of a scope. It restores the earlier setting rather than
// switching updates on, so a caller that had already paused the tree keeps it paused.
struct RepaintPause {
    QTreeWidget* tree;
    bool was;
    explicit RepaintPause(QTreeWidget* t) : tree(t), was(t->updatesEnabled()) { tree->setUpdatesEnabled(false); }
    ~RepaintPause() { tree->setUpdatesEnabled(was); }
};

// Adds to what the tree already holds; clearing it first is up to the caller.
void fillFromTop(QTreeWidget* tree, const QString& parentCode, QTreeWidgetItem* parentNode, const tp::ClientDataSet& ds,
                 bool points)
{
    if (!tree) return;
    RepaintPause pause(tree);
    const TreeRows rows = groupRows(ds);
    QSet<QString> onPath;
    fill(parentCode.trimmed(), parentNode, ds, tree, rows, onPath, points);
}

void loadTree(QTreeWidget* tree, const QString& sql, bool points)
{
    if (!tree) return;
    tp::ClientDataSet ds;
    // The query comes before clear(), so a failed one leaves the old tree standing.
    if (!Select_SQL(sql, ds)) return;
    tree->clear();
    if (points && tree->columnCount() < 2) tree->setColumnCount(2);
    // Rows whose Father_Num is 0 become the top-level items.
    fillFromTop(tree, QStringLiteral("0"), nullptr, ds, points);
    if (tree->topLevelItemCount() > 0) tree->topLevelItem(0)->setExpanded(true);
}

// Appends the codes of all descendants, each with a comma before it, but not the node's own code.
// CategoryFilter relies on that leading comma.
void collectCodes(const QTreeWidgetItem* node, QString& out)
{
    for (int i = 0; i < node->childCount(); ++i) {
        const QTreeWidgetItem* c = node->child(i);
        if (const TTree_NodeDate* d = NodeData(c)) out += QLatin1Char(',') + QuotedStr(d->Num);
        collectCodes(c, out);
    }
}

} // namespace

// The pointer belongs to the record held by the item: don't keep it after the item is deleted. It
// is null for a null node or an item without a record.
TTree_NodeDate* NodeData(const QTreeWidgetItem* node)
{
    if (!node) return nullptr;
    return node->data(0, kNodeRole).value<TTree_NodeDatePtr>().get();
}

void Fill_Tree_View(const QString& parentCode, QTreeWidgetItem* parentNode, const tp::ClientDataSet& ds, QTreeWidget* tree)
{
    fillFromTop(tree, parentCode, parentNode, ds, false);
}

void Load_Tree(const QString& parentCode, QTreeWidgetItem* parentNode, const tp::ClientDataSet& ds, QTreeWidget* tree)
{
    if (tree && tree->columnCount() < 2) tree->setColumnCount(2);
    fillFromTop(tree, parentCode, parentNode, ds, true);
}

void LoadTree_Splx(QTreeWidget* tree)
{
    loadTree(tree, tp::Statements::login::text(tp::Statements::login::goodsCategories()), false);
}

void LoadTree_Khlx(QTreeWidget* tree)
{
    loadTree(tree, tp::Statements::login::text(tp::Statements::login::customerTypes()), false);
}

void LoadTree_Ghslx(QTreeWidget* tree)
{
    loadTree(tree, tp::Statements::login::text(tp::Statements::login::supplierTypes()), false);
}

void LoadTree_Hyjf(QTreeWidget* tree)
{
    loadTree(tree, QStringLiteral("select id,Father_Num,Child_Num,NoteName,jf from Part_Class order by id"), true);
}

// Replaces the contents of dest with deep copies of the items. The clones share the records of the
// source, so a change to a record shows through NodeData in both trees, while the item texts are
// separate. Which nodes are expanded is kept by the view and does not come along.
void CopyTreeView(const QTreeWidget* source, QTreeWidget* dest)
{
    if (!source || !dest || source == dest) return;
    RepaintPause pause(dest);
    dest->clear();
    if (dest->columnCount() < source->columnCount()) dest->setColumnCount(source->columnCount());
    QList<QTreeWidgetItem*> items;
    for (int i = 0; i < source->topLevelItemCount(); ++i) items.append(source->topLevelItem(i)->clone());
    dest->addTopLevelItems(items);
}

// Stores a new category and then adds its node. On failure newNode is null and the tree is
// unchanged.
bool Add_Tree_Child_Node(const QString& table, const QString& parentCode, QTreeWidgetItem*& newNode, QTreeWidget* tree,
                         QTreeWidgetItem* parentNode)
{
    newNode = nullptr;
    const int id = Get_Tree_MaxID(QStringLiteral("select ident_current(") + QuotedStr(table) + QStringLiteral(")")) + 1;
    auto rec = std::make_shared<TTree_NodeDate>();
    rec->Auto_ID = id;
    // The code is the id padded to eight digits: if ident_current gives 41, id is 42 and the code
    // 00000042.
    rec->Num = QStringLiteral("%1").arg(id, 8, 10, QLatin1Char('0'));
    rec->Caption = QStringLiteral("新类型");
    rec->Folder_Type = true;
    rec->File_Type = 0;
    rec->Pass_Type = false;
    const tp::Statements::shell::CategoryStatements* st = tp::Statements::shell::categoryStatements(table);
    // A table without category statements gives a null st, which counts as failure here as well as
    // in renaming and deleting.
    if (!st || !Exec_SQL(st->add, {parentCode, rec->Num})) return false;
    QStringList texts{rec->Caption};
    if (tree && tree->columnCount() > 1) texts << rec->jf.toString(2);
    newNode = addNode(tree, parentNode, rec, texts);
    return true;
}

// Writes the name by Auto_ID and only then changes the record. The item's text is left alone,
// because onItemChanged calls this after the user has already edited it.
bool Update_NodeName(QTreeWidgetItem* node, QTreeWidget* tree, const QString& newName, const QString& table)
{
    Q_UNUSED(tree);
    TTree_NodeDate* d = NodeData(node);
    if (!d) return false;
    const tp::Statements::shell::CategoryStatements* st = tp::Statements::shell::categoryStatements(table);
    if (!st || !Exec_SQL(st->rename, {newName, d->Auto_ID})) return false;
    d->Caption = newName;
    // splx repeats the caption in trees filled with points and is empty in the others, where it
    // stays empty.
    if (!d->splx.isEmpty()) d->splx = newName;
    return true;
}

// Deletes the database rows of all descendants, deepest first. The row of the node itself is left
// to the caller, and the items stay in the tree.
bool Del_Tree_Node(const QString& table, QTreeWidgetItem* node)
{
    if (!node) return true;
    bool ok = true;
    for (int i = 0; i < node->childCount(); ++i) {
        QTreeWidgetItem* c = node->child(i);
        // The call stands before && ok so that it still runs after an earlier failure; the other
        // way round, the first failure would skip the remaining children.
        ok = Del_Tree_Node(table, c) && ok;
        if (const TTree_NodeDate* d = NodeData(c)) ok = Del_Tree_Record(table, d->Auto_ID) && ok;
    }
    return ok;
}

bool Del_Tree_Record(const QString& table, int id)
{
    const tp::Statements::shell::CategoryStatements* st = tp::Statements::shell::categoryStatements(table);
    return st && Exec_SQL(st->remove, {id});
}

QString GetString(const QTreeWidgetItem* node)
{
    QString out;
    if (node) collectCodes(node, out);
    return out;
}

// Returns the first column of the first row as a number, or 0 if the query fails or has no rows.
int Get_Tree_MaxID(const QString& sql)
{
    tp::ClientDataSet ds;
    if (!Select_SQL(sql, ds) || !ds.Active() || ds.IsEmpty() || ds.FieldCount() == 0) return 0;
    ds.First();
    return ds.Fields(0).AsInteger();
}

// Gives a quoted list for an SQL "in" clause: the descendants' codes, then the node's own. A node
// 00000002 with a child 00000005 gives '00000005','00000002'; mid(1) drops the leading comma. The
// top node, or none, gives an empty string.
QString CategoryFilter(const QTreeWidgetItem* node)
{
    const TTree_NodeDate* d = NodeData(node);
    if (!d || d->Num == TopNodeCode) return QString();
    return (GetString(node) + QLatin1Char(',') + QuotedStr(d->Num)).mid(1);
}

} // namespace U_Public

// ------------------------------------------------------------------------------------------------

CategoryTreeEditor::CategoryTreeEditor(QTreeWidget* tree, Kind kind, QObject* parent)
    : QObject(parent ? parent : tree), m_tree(tree), m_kind(kind)
{
    m_menu = new QMenu(tree);
    QAction* root = m_menu->addAction(QStringLiteral("增加根类型"), this, &CategoryTreeEditor::addChild);
    root->setObjectName(QStringLiteral("N1"));
    root->setVisible(false);
    m_menu->addAction(QStringLiteral("增加子类型"), this, &CategoryTreeEditor::addChild)->setObjectName(QStringLiteral("N2"));
    m_menu->addAction(QStringLiteral("修改类型"), this, &CategoryTreeEditor::rename)->setObjectName(QStringLiteral("N3"));
    m_menu->addAction(QStringLiteral("删除类型"), this, &CategoryTreeEditor::remove)->setObjectName(QStringLiteral("N4"));
    if (!tree) return;
    connect(tree, &QTreeWidget::itemChanged, this, &CategoryTreeEditor::onItemChanged);
    // an edit closed without a change leaves the caption as it was and not editable
    connect(tree->itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this] {
        // After a changed caption was committed, onItemChanged has already cleared m_editing and
        // nothing is left to do here.
        if (!m_editing) return;
        // Changing the flags makes the tree emit itemChanged too; m_updating tells onItemChanged
        // to ignore the editor's own changes.
        m_updating = true;
        m_editing->setFlags(m_editing->flags() & ~Qt::ItemIsEditable);
        m_updating = false;
        m_editing = nullptr;
    });
}

// The name also selects the SQL, as the functions above look up their statements by table.
QString CategoryTreeEditor::table() const
{
    switch (m_kind) {
    case Kind::Goods: return QStringLiteral("Part_Class");
    case Kind::Customer: return QStringLiteral("Customer_Type");
    case Kind::Supplier: return QStringLiteral("Provide_Type");
    }
    return QString();
}

void CategoryTreeEditor::addChild()
{
    if (!m_tree) return;
    if (m_tree->topLevelItemCount() == 0) {
        tp::Msg::Error(QStringLiteral("请先添加根类型!"), U_Public::kTreeCaption);
        return;
    }
    const QList<QTreeWidgetItem*> sel = m_tree->selectedItems();
    if (sel.isEmpty()) return;
    QTreeWidgetItem* parent = sel.first();
    const TTree_NodeDate* d = U_Public::NodeData(parent);
    if (!d) return;
    QTreeWidgetItem* node = nullptr;
    if (!U_Public::Add_Tree_Child_Node(table(), d->Num, node, m_tree, parent)) {
        tp::Msg::Error(QStringLiteral("添加类型失败!"), U_Public::kTreeCaption);
        return;
    }
    parent->setExpanded(true);
    // rename() works on the selected item, so the new node must be selected first. Listeners hear
    // treeChanged now for the new node and again if the user then gives it another name.
    m_tree->setCurrentItem(node);
    emit treeChanged();
    rename();
}

// Opens the in-place editor and returns at once; the result arrives in onItemChanged, or in the
// closeEditor handler if nothing changed. Items are editable only for the length of one such edit,
// and the top node cannot be renamed.
void CategoryTreeEditor::rename()
{
    if (!m_tree) return;
    const QList<QTreeWidgetItem*> sel = m_tree->selectedItems();
    if (sel.isEmpty()) return;
    QTreeWidgetItem* node = sel.first();
    const TTree_NodeDate* d = U_Public::NodeData(node);
    if (!d || d->Num == U_Public::TopNodeCode) return;
    m_updating = true;
    node->setFlags(node->flags() | Qt::ItemIsEditable);
    m_updating = false;
    m_editing = node;
    // Kept to tell whether the text changed, and to put it back if the write fails.
    m_oldCaption = node->text(0);
    m_tree->editItem(node, 0);
}

void CategoryTreeEditor::onItemChanged(QTreeWidgetItem* item, int column)
{
    // Only a caption edit begun by rename() is stored; changes to other items, or to the points
    // column, pass by.
    if (m_updating || column != 0 || !item || item != m_editing) return;
    m_editing = nullptr;
    m_updating = true;
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    m_updating = false;
    const QString name = item->text(0);
    if (name == m_oldCaption) return;
    if (!U_Public::Update_NodeName(item, m_tree, name, table())) {
        // the tree shows what is stored
        m_updating = true;
        item->setText(0, m_oldCaption);
        m_updating = false;
        tp::Msg::Error(QStringLiteral("修改类型失败!"), U_Public::kTreeCaption);
        return;
    }
    emit treeChanged();
}

// Deletes the selected category only if it has no child, is not the top node and is used by no
// record of its kind. The database row goes first, so a failed delete leaves the node in the tree.
void CategoryTreeEditor::remove()
{
    if (!m_tree) return;
    const QList<QTreeWidgetItem*> sel = m_tree->selectedItems();
    if (sel.isEmpty()) return;
    QTreeWidgetItem* node = sel.first();
    const TTree_NodeDate* d = U_Public::NodeData(node);
    if (!d) return;
    if (!tp::Msg::Question(QStringLiteral("是否要删除该类型?"))) return;
    if (node->childCount() > 0) {
        tp::Msg::Info(QStringLiteral("该类型下有子类型不能删除!"), U_Public::kTreeCaption);
        return;
    }
    if (d->Num == U_Public::TopNodeCode) {
        tp::Msg::Info(QStringLiteral("该类型不能删除!"), U_Public::kTreeCaption);
        return;
    }
    QString count, refusal;
    switch (m_kind) {
    case Kind::Goods:
        // PartBasic keeps the category code of the goods in P_Specifications, so that column is
        // compared with the node's code.
        count = QStringLiteral("select count(P_Specifications) from PartBasic where P_Specifications=");
        refusal = QStringLiteral("该类型下有商品，不能删除！");
        break;
    case Kind::Customer:
        count = QStringLiteral("select count(C_Type) from CustomerBasic where C_Type=");
        refusal = QStringLiteral("该类型下有客户，不能删除！");
        break;
    case Kind::Supplier:
        count = QStringLiteral("select count(P_Type) from ProvideBasic where P_Type=");
        refusal = QStringLiteral("该类型下有供货商，不能删除！");
        break;
    }
    tp::ClientDataSet ds;
    // If the count cannot be read, nothing is deleted.
    if (!U_Public::Select_SQL(count + U_Public::QuotedStr(d->Num), ds)) return;
    ds.First();
    if (ds.FieldCount() > 0 && !ds.IsEmpty() && ds.Fields(0).AsInteger() > 0) {
        tp::Msg::Info(refusal);
        return;
    }
    if (!U_Public::Del_Tree_Node(table(), node)) return;
    if (!U_Public::Del_Tree_Record(table(), d->Auto_ID)) return;
    // This can free the record behind d, so d must not be used afterwards. The item takes itself
    // out of the tree.
    delete node;
    emit treeChanged();
}

// ---------------------------------------------------------------------------------------------
// the main window's cached trees

namespace {
CategoryTrees* g_categoryTrees = nullptr; // the registered main window
} // namespace

// The object constructed last becomes the registered one.
CategoryTrees::CategoryTrees() { g_categoryTrees = this; }

CategoryTrees::~CategoryTrees()
{
    // If a newer object has registered meanwhile, its registration must survive the end of this
    // one.
    if (g_categoryTrees == this) g_categoryTrees = nullptr;
}

QTreeWidget* CategoryTrees::cached(Kind kind) { return g_categoryTrees ? g_categoryTrees->tree(kind) : nullptr; }

// Returns false, with dest untouched, when no object is registered or it has no tree of this kind,
// so the caller can tell that dest still needs filling.
bool CategoryTrees::copyTo(Kind kind, QTreeWidget* dest)
{
    QTreeWidget* source = cached(kind);
    if (!source || !dest) return false;
    U_Public::CopyTreeView(source, dest);
    return true;
}

// Loads the registered object's trees again, if there is one. Trees filled earlier by copyTo hold
// their own items and are not refreshed.
void CategoryTrees::reload()
{
    if (g_categoryTrees) g_categoryTrees->load();
}
