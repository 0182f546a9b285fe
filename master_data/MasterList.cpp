/*
 * Runs a list window that filters, marks, deletes and re-types records. The constructor builds the
 * tree, search row and grid around one dataset, and the subclass then adds its columns and calls
 * finishSetup(). Tree selection only sets SelectID; queryText() joins it with the search text and
 * the check box, and Query() loads the result into the dataset the grid shows. Deleting and
 * dropping start from the marked grid rows, send their codes through ServerCall, and touch the
 * local rows only once the server has accepted.
 */
#include "MasterList.h"

#include "RecordDialog.h"
#include "TypePanel.h"

#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/widgets/PickerSupport.h"
#include "server_access/ClientDataSet.h"
#include "server_access/MsgService.h"
#include "server_access/ServerCall.h"
#include "server_access/U_Public_Net.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Marks a drag as rows of such a list. The drop reads the marked rows from the grid itself, so the
// payload is never parsed.
const QString kRowsMime = QStringLiteral("application/x-tavrix-master-rows");
}

TMasterList::TMasterList(const Setup& setup, QWidget* parent) : TDockForm(parent), m_setup(setup)
{
    setObjectName(setup.form);
    setWindowTitle(setup.caption);
    T_SQL_Str = setup.baseQuery;
    m_ds = new tp::ClientDataSet(setup.dataSet, this);

    m_toolBar = new QHBoxLayout;
    m_toolBar->setSpacing(2);

    Panel_Type = new QWidget(this);
    Panel_Type->setObjectName(QStringLiteral("Panel_Type"));
    RzTreeView1 = new QTreeWidget(Panel_Type);
    RzTreeView1->setObjectName(QStringLiteral("RzTreeView1"));
    RzTreeView1->setHeaderHidden(true);
    RzTreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    RzTreeView1->setAcceptDrops(true);
    RzTreeView1->viewport()->setAcceptDrops(true);
    // A scroll area gets its mouse and drag events on the viewport, so the filter has to sit there
    // and not on the tree itself.
    RzTreeView1->viewport()->installEventFilter(this);
    RzTreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
    m_treeEditor = new CategoryTreeEditor(RzTreeView1, setup.kind, this);
    connect(RzTreeView1, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // The node under the pointer becomes current before the menu opens, so the menu's commands
        // meet the clicked node. When that changes the current node, it also runs the query
        // through the connection below.
        if (QTreeWidgetItem* it = RzTreeView1->itemAt(pos)) RzTreeView1->setCurrentItem(it);
        m_treeEditor->menu()->popup(RzTreeView1->viewport()->mapToGlobal(pos));
    });
    connect(RzTreeView1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* node) {
        if (!m_treeQuiet) nodeChanged(node);
    });
    auto button = [](QWidget* parent, const char* name, const QString& text) {
        QPushButton* b = Picker::button(parent, name, text);
        // Without focus on click, the search box or grid keeps the focus while a button is used.
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    Button_Add = button(Panel_Type, "Button_Add", QStringLiteral("增加"));
    Button_Rename = button(Panel_Type, "Button_Rename", QStringLiteral("修改"));
    Button_Delete = button(Panel_Type, "Button_Delete", QStringLiteral("删除"));
    connect(Button_Add, &QPushButton::clicked, m_treeEditor, &CategoryTreeEditor::addChild);
    connect(Button_Rename, &QPushButton::clicked, m_treeEditor, &CategoryTreeEditor::rename);
    connect(Button_Delete, &QPushButton::clicked, m_treeEditor, &CategoryTreeEditor::remove);
    auto* treeButtons = new QHBoxLayout;
    treeButtons->addWidget(Button_Add);
    treeButtons->addWidget(Button_Rename);
    treeButtons->addWidget(Button_Delete);
    auto* tv = new QVBoxLayout(Panel_Type);
    tv->setContentsMargins(0, 0, 0, 0);
    tv->addLayout(treeButtons);
    tv->addWidget(RzTreeView1, 1);

    auto* right = new QWidget(this);
    Edit1 = new QLineEdit(right);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    // QLineEdit lets Enter travel on to its parent after this signal; keyPressEvent() stops it
    // there.
    connect(Edit1, &QLineEdit::returnPressed, this, &TMasterList::Query);
    SpeedButton_Query = button(right, "SpeedButton_Query", QStringLiteral("查询"));
    connect(SpeedButton_Query, &QPushButton::clicked, this, &TMasterList::Query);
    CheckBox1 = new QCheckBox(setup.disabledCaption, right);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setFocusPolicy(Qt::NoFocus);
    connect(CheckBox1, &QCheckBox::toggled, this, &TMasterList::Query);
    auto* search = new QHBoxLayout;
    search->addWidget(new QLabel(setup.searchLabel, right));
    search->addWidget(Edit1, 1);
    search->addWidget(SpeedButton_Query);
    search->addWidget(CheckBox1);

    DBGridEh1 = new DBGridEh(right);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setTag(0);
    DBGridEh1->setDataSet(m_ds);
    DBGridEh1->viewport()->installEventFilter(this);
    m_gridArea = new QVBoxLayout(right);
    m_gridArea->setContentsMargins(0, 0, 0, 0);
    m_gridArea->addLayout(search);
    m_gridArea->addWidget(DBGridEh1, 1);

    m_split = new QSplitter(this);
    m_split->addWidget(Panel_Type);
    m_split->addWidget(right);
    m_split->setStretchFactor(1, 1);
    m_split->setSizes({200, 800});

    StatusBar1 = new QLabel(setup.status, this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    auto* v = new QVBoxLayout(this);
    v->addLayout(m_toolBar);
    v->addWidget(m_split, 1);
    v->addWidget(StatusBar1);

    // A list without types ends here with the tree hidden and empty, so SelectID stays empty and
    // no type condition is added.
    if (!setup.typeTree) {
        Panel_Type->hide();
        return;
    }
    // With no cached tree the window opens with an empty one.
    if (QTreeWidget* main = CategoryTrees::cached(setup.kind)) copyTreeFrom(main);
}

void TMasterList::finishSetup()
{
    U_Public::SetDBGrid(this);
    // Ctrl and Shift mark several rows (after SetDBGrid, which sets row selection)
    DBGridEh1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    U_Public::RestoreGridLayouts(this);
}

void TMasterList::SaveGridLayouts() { U_Public::SaveGridLayouts(this); }

// Binding a key a second time replaces its earlier action.
void TMasterList::bindKey(int key, std::function<void()> action) { m_keys.insert(key, std::move(action)); }

void TMasterList::copyTreeFrom(const QTreeWidget* source)
{
    // Filling the tree can change its current item, and each change would otherwise run a query.
    // SelectID is not touched here, so the filter stays as it was.
    m_treeQuiet = true;
    U_Public::CopyTreeView(source, RzTreeView1);
    if (RzTreeView1->topLevelItemCount() > 0) RzTreeView1->topLevelItem(0)->setExpanded(true);
    m_treeQuiet = false;
}

// Builds on T_SQL_Str, not on the setup's copy, so a base query changed after construction takes
// effect with the next call. Each part appended brings its own leading " and ", which is why the
// base has to end inside a where clause.
QString TMasterList::queryText() const
{
    QString sql = T_SQL_Str;
    const QString t = Edit1->text();
    if (!t.trimmed().isEmpty() && !m_setup.searchColumns.isEmpty()) {
        // the text as typed, blanks included, matched literally
        const QString like = U_Public::LikeStr(t) + U_Public::LikeEscape;
        QStringList ors;
        for (const QString& c : m_setup.searchColumns) ors << c + QStringLiteral(" like ") + like;
        // The brackets hold the alternatives together, because "and" binds tighter than "or". With
        // columns P_ID and P_Name this gives " and (P_ID like … or P_Name like …) ".
        sql += QStringLiteral(" and (") + ors.join(QStringLiteral(" or ")) + QStringLiteral(") ");
    }
    if (!CheckBox1->isChecked()) sql += m_setup.disabledCondition;
    // SelectID already carries quotes and commas: '01','02' on P_Specifications becomes " and
    // P_Specifications in('01','02')".
    if (!SelectID.isEmpty()) sql += QStringLiteral(" and ") + m_setup.typeColumn + QStringLiteral(" in(") + SelectID + QLatin1Char(')');
    return sql + lastConditions() + QStringLiteral(" order by ") + m_setup.codeField;
}

void TMasterList::Query()
{
    tp::BusyCursor busy;
    U_Public::Select_SQL(queryText(), *m_ds);
    // Each run goes back to the first row; a caller that wants another row current has to locate
    // it afterwards, as showStored() does.
    if (m_ds->Active() && !m_ds->IsEmpty()) m_ds->First();
}

void TMasterList::nodeChanged(QTreeWidgetItem* node)
{
    tp::BusyCursor busy;
    // Set before Query(), which reads it through queryText(). The node is null when the tree has
    // no current item.
    SelectID = U_Public::CategoryFilter(node);
    Query();
}

QList<int> TMasterList::markedRecNos() const
{
    QList<int> out;
    if (!m_ds->Active() || !DBGridEh1->selectionModel()) return out;
    // selectedRows() reports only rows selected across their full width, so this relies on the
    // grid selecting whole rows. Model rows count from 0 and record numbers from 1: row 0 becomes
    // record 1. Rows beyond the record count are left out.
    for (const QModelIndex& i : DBGridEh1->selectionModel()->selectedRows())
        if (i.row() < m_ds->RecordCount()) out << i.row() + 1;
    return out;
}

QStringList TMasterList::markedCodes() const
{
    QStringList out;
    const int col = m_ds->FieldIndex(m_setup.codeField);
    // Without the code field the list is empty even though rows are marked, so callers test the
    // codes and not the record numbers.
    if (col < 0) return out;
    for (int recNo : markedRecNos()) out << m_ds->cellAt(recNo - 1, col).toString();
    return out;
}

void TMasterList::showStored(const TRecordDialog& dialog)
{
    const QString code = dialog.lastStoredCode();
    if (code.isEmpty()) return;
    // The query has to come first, since a new record is not yet in the loaded rows. If the
    // current filter hides it, locate() fails and the first row stays current.
    Query();
    locate(code);
}

bool TMasterList::locate(const QString& code)
{
    if (!m_ds->Active() || code.isEmpty()) return false;
    const int keep = m_ds->RecNo();
    if (m_ds->Locate(m_setup.codeField, code)) return true;
    // Puts the former row back after a failed search; a record number of 0 or less means there was
    // none to return to.
    if (keep > 0) m_ds->setRecNo(keep);
    return false;
}

tp::OleVariant TMasterList::codeListPacket(const QString& field, const QStringList& codes)
{
    tp::ClientDataSet ds;
    ds.addFieldDef(field, tp::FieldType::String, 50);
    ds.CreateDataSet();
    for (const QString& c : codes) {
        ds.Append();
        ds.Fields(0).setAsString(c);
        ds.Post();
    }
    return ds.Data();
}

void TMasterList::DeleteMarked()
{
    if (!m_ds->Active() || m_ds->IsEmpty()) return;
    // Both lists are taken before the question, so the number shown and the codes sent belong to
    // the same marking.
    const QList<int> rows = markedRecNos();
    const QStringList codes = markedCodes();
    if (!tp::Msg::Question(QStringLiteral("是否要删除选中的[%1]条%2信息?").arg(codes.size()).arg(m_setup.itemWord))) return;
    // an unmarked current row is never deleted, and an empty list is not sent
    if (codes.isEmpty()) return;
    if (codes.size() == 1) {
        if (!U_Public::ServerCall(U_Public::ServerPrefix, [&](TServerMethods1Client& s) { return deleteOne(s, codes.first()); }))
            return;
        // The marked row need not be the current one: with record 5 marked and record 2 current,
        // Delete() has to be moved to 5 first.
        m_ds->setRecNo(rows.first());
        m_ds->Delete();
        return;
    }
    // Several rows are not removed one by one, as each removal would shift the record numbers
    // behind it; the new query replaces them all.
    if (U_Public::ServerCall(U_Public::ServerPrefix, [&](TServerMethods1Client& s) { return deleteMany(s, codes); }))
        Query();
}

void TMasterList::dropOnNode(QTreeWidgetItem* node)
{
    const TTree_NodeDate* d = U_Public::NodeData(node);
    // A node that carries no type data takes no rows.
    if (!d) return;
    const QList<int> rows = markedRecNos();
    const QStringList codes = markedCodes();
    if (codes.isEmpty()) return;
    const QString code = d->Num, caption = d->Caption;
    if (!U_Public::ServerCall(U_Public::ServerPrefix, [&](TServerMethods1Client& s) { return moveToType(s, code, codes); }))
        return;
    // Either field may be missing from the list's query; its index is then negative and that
    // column is skipped. No query runs here, so a moved row stays visible even when the type
    // filter no longer covers it.
    const int codeCol = m_ds->FieldIndex(m_setup.typeCodeField);
    const int captionCol = m_ds->FieldIndex(m_setup.typeCaptionField);
    for (int recNo : rows) {
        if (codeCol >= 0) m_ds->setCellAt(recNo - 1, codeCol, code);
        if (captionCol >= 0) m_ds->setCellAt(recNo - 1, captionCol, caption);
    }
    // the rows stay marked
    QItemSelectionModel* sel = DBGridEh1->selectionModel();
    for (int recNo : rows)
        sel->select(DBGridEh1->model()->index(recNo - 1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void TMasterList::startRowDrag()
{
    if (markedRecNos().isEmpty()) return;
    auto* drag = new QDrag(DBGridEh1);
    auto* mime = new QMimeData;
    mime->setData(kRowsMime, objectName().toUtf8());
    drag->setMimeData(mime);
    // exec() returns only when the drag has ended, so dropOnNode() runs inside this call. Its
    // result is not used: the rows stay in the grid and only their type changes.
    drag->exec(Qt::MoveAction);
}

bool TMasterList::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DBGridEh1->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* m = static_cast<QMouseEvent*>(event);
            // Only a plain left press can begin a drag; with Ctrl or Shift held, the press is left
            // to marking rows.
            m_pressed = m->button() == Qt::LeftButton && m->modifiers() == Qt::NoModifier;
            m_pressPos = m->position().toPoint();
        } else if (event->type() == QEvent::MouseButtonRelease) {
            m_pressed = false;
        } else if (event->type() == QEvent::MouseMove && m_pressed) {
            auto* m = static_cast<QMouseEvent*>(event);
            // The distance adds both directions: from (20,30) to (26,35) is 6 + 5 = 11, enough
            // when the limit is 10.
            if ((m->position().toPoint() - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
                // Cleared before the drag starts, because the drag takes over the mouse and the
                // release may never arrive here.
                m_pressed = false;
                startRowDrag();
                return true;
            }
        }
    } else if (watched == RzTreeView1->viewport()) {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // only rows of this window's grid are taken
            auto* e = static_cast<QDropEvent*>(event);
            if (e->mimeData()->hasFormat(kRowsMime) && e->source() == DBGridEh1) e->acceptProposedAction();
            else e->ignore();
            return true;
        }
        case QEvent::Drop: {
            auto* e = static_cast<QDropEvent*>(event);
            if (!e->mimeData()->hasFormat(kRowsMime) || e->source() != DBGridEh1) return true;
            e->acceptProposedAction();
            // A drop below the last node finds no item and changes nothing.
            if (QTreeWidgetItem* node = RzTreeView1->itemAt(e->position().toPoint())) dropOnNode(node);
            return true;
        }
        default: break;
        }
    }
    return TDockForm::eventFilter(watched, event);
}

void TMasterList::keyPressEvent(QKeyEvent* event)
{
    // Enter belongs to the box that has the focus, never to a default button
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;
    // Keypad keys carry KeypadModifier and count as unmodified. Combinations with Ctrl, Shift or
    // Alt, and keys without a binding, go on to the base.
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        auto it = m_keys.constFind(event->key());
        if (it != m_keys.constEnd()) {
            it.value()();
            return;
        }
    }
    TDockForm::keyPressEvent(event);
}

void TMasterList::closeEvent(QCloseEvent* event)
{
    // category edits made here reach the other windows
    if (m_setup.typeTree)
        if (QTreeWidget* main = CategoryTrees::cached(m_setup.kind)) U_Public::CopyTreeView(RzTreeView1, main);
    TDockForm::closeEvent(event);
}
