/*
 * Drives a modal list picker around one dataset: buttons, function keys, tree clicks and the
 * search box all lead to the same few slots. Query loads the rows by joining SQL_Str with what the
 * subclass's filters() returns, so SQL_Str must be set before it runs. Choose accepts the dialog
 * only when there is a row; the dataset's current position is then the result. Add and Change open
 * the registered record dialog through runDialog, and after an OK relocate reloads the list and
 * looks for the saved code. That dialog's controls are reached by object name, and a name it lacks
 * is skipped.
 */
#include "PartyPicker.h"

#include "CategoryTree.h"
#include "server_access/ClientDataSet.h"
#include "client_shell/widgets/DBGridEh.h"
#include "FormRegistry.h"
#include "server_access/MsgService.h"
#include "server_access/U_Public_Net.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

TPartyPicker::TPartyPicker(const Names& names, QTreeWidget* sourceTree, QWidget* parent) : QDialog(parent), m_names(names)
{
    setObjectName(names.form);
    setWindowTitle(names.caption);
    setModal(true);
    setWindowState(Qt::WindowMaximized);

    m_ds = new tp::ClientDataSet(names.dataSet, this);
    RzTreeView1 = new QTreeWidget(this);
    RzTreeView1->setObjectName(QStringLiteral("RzTreeView1"));
    RzTreeView1->setHeaderHidden(true);
    RzTreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    if (sourceTree) U_Public::CopyTreeView(sourceTree, RzTreeView1);
    if (RzTreeView1->topLevelItemCount() > 0) RzTreeView1->topLevelItem(0)->setExpanded(true);
    // itemClicked comes from the mouse alone, so moving through the tree with the arrow keys
    // changes neither SelectID nor the list.
    connect(RzTreeView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* it) {
        SelectID = U_Public::CategoryFilter(it);
        Query();
    });

    DBGridEh1 = new DBGridEh(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setTag(0);
    DBGridEh1->setDataSet(m_ds);
    DBGridEh1->installEventFilter(this);
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, &TPartyPicker::Choose);

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setToolTip(names.searchHint);
    Edit1->installEventFilter(this);
    auto button = [this](const char* name, const QString& text, const QString& hint) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(hint);
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then
        // press one. Without focus of their own they also leave the cursor in the search box or
        // grid when clicked.
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    SpeedButton1 = button("SpeedButton1", QStringLiteral("查询"), QStringLiteral("快捷键是：F3"));
    SpeedButton2 = button("SpeedButton2", QStringLiteral("选中"), QStringLiteral("快捷键是：F4"));
    SpeedButton3 = button("SpeedButton3", QStringLiteral("新增"), QStringLiteral("快捷键是：F5"));
    SpeedButton4 = button("SpeedButton4", QStringLiteral("修改"), QStringLiteral("快捷键是：F6"));
    SpeedButton5 = button("SpeedButton5", QStringLiteral("退出"), QStringLiteral("快捷键是：Esc"));
    connect(SpeedButton1, &QPushButton::clicked, this, &TPartyPicker::Query);
    connect(SpeedButton2, &QPushButton::clicked, this, &TPartyPicker::Choose);
    connect(SpeedButton3, &QPushButton::clicked, this, &TPartyPicker::Add);
    connect(SpeedButton4, &QPushButton::clicked, this, &TPartyPicker::Change);
    connect(SpeedButton5, &QPushButton::clicked, this, &QDialog::reject);
    // F5 and F6 test the enabled state of these two buttons, so key and button stay in step.
    FormRegistry::bindEnabled(SpeedButton3, names.dialog);
    FormRegistry::bindEnabled(SpeedButton4, names.dialog);
    StatusBar1 = new QLabel(names.status, this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));

    auto* bar = new QHBoxLayout;
    QList<QPushButton*> buttons{SpeedButton1, SpeedButton2, SpeedButton3, SpeedButton4, SpeedButton5};
    // A caption missing from buttonOrder has index -1 and lands before the listed ones; the stable
    // sort keeps such buttons in their default order. With the order 选中, 查询 the bar reads 新增 修改 退出
    // 选中 查询.
    if (!names.buttonOrder.isEmpty())
        std::stable_sort(buttons.begin(), buttons.end(), [&](const QPushButton* a, const QPushButton* b) {
            return names.buttonOrder.indexOf(a->text()) < names.buttonOrder.indexOf(b->text());
        });
    for (QPushButton* b : buttons) bar->addWidget(b);
    bar->addSpacing(12);
    bar->addWidget(new QLabel(names.searchLabel, this));
    bar->addWidget(Edit1, 1);
    auto* split = new QSplitter(this);
    split->addWidget(RzTreeView1);
    split->addWidget(DBGridEh1);
    split->setStretchFactor(1, 1);
    split->setSizes({180, 800});
    auto* v = new QVBoxLayout(this);
    v->addLayout(bar);
    v->addWidget(split, 1);
    v->addWidget(StatusBar1);
}

// For the columns A and B the result is " and (A like X or B like X)", X being the pattern with
// its escape clause. The brackets keep the or from loosening the other conditions, and the leading
// "and" needs a base query that already has a where clause. Column names go in as given, and the
// list must not be empty.
QString TPartyPicker::textFilter(const QStringList& columns) const
{
    const QString text = Edit1->text();
    if (text.trimmed().isEmpty()) return QString();
    const QString like = U_Public::LikeStr(text) + U_Public::LikeEscape;
    QStringList ors;
    for (const QString& c : columns) ors << c + QStringLiteral(" like ") + like;
    return QStringLiteral(" and (") + ors.join(QStringLiteral(" or ")) + QLatin1Char(')');
}

// With SelectID '01','02' and the column T this gives " and T in ('01','02')"; without a type it
// adds nothing, so parties of every type stay in.
QString TPartyPicker::typeFilter(const QString& column) const
{
    return SelectID.isEmpty() ? QString() : QStringLiteral(" and ") + column + QStringLiteral(" in (") + SelectID + QLatin1Char(')');
}

void TPartyPicker::Query()
{
    {
        tp::BusyCursor busy;
        U_Public::Select_SQL(SQL_Str + filters(), *m_ds);
        if (m_ds->Active() && !m_ds->IsEmpty()) m_ds->First();
    }
    // The first Query runs before exec(), while the window is still hidden; focus moves only in
    // later ones.
    if (isVisible()) Edit1->setFocus();
}

void TPartyPicker::Choose()
{
    if (m_ds->Active() && !m_ds->IsEmpty()) accept();
}

// Enter in the search box acts on the number of rows found. With none, the text is selected so
// that typing replaces it; a single row is chosen at once; with two or more the grid gets the
// focus, where a second Enter chooses. A dataset that is not active counts as no rows.
void TPartyPicker::searchEnter()
{
    Query();
    const int n = m_ds->Active() ? m_ds->RecordCount() : 0;
    if (n == 0) {
        Edit1->setFocus();
        Edit1->selectAll();
    } else if (n == 1) {
        Choose();
    } else {
        DBGridEh1->setFocus();
    }
}

// The accepted handler writes ok and code by reference, so FormRegistry::open must not return
// before the dialog has closed. A form that is no QDialog leaves ok false, and the list is then
// not reloaded.
bool TPartyPicker::runDialog(bool change, QString& code)
{
    bool ok = false;
    FormRegistry::open(m_names.dialog, [&](QWidget* dlg) {
        if (auto* tree = dlg->findChild<QTreeWidget*>()) {
            U_Public::CopyTreeView(RzTreeView1, tree);
            if (tree->topLevelItemCount() > 0) tree->topLevelItem(0)->setExpanded(true);
        }
        hide(dlg, "CheckBox3");
        if (change) fillDialog(dlg);
        if (auto* d = qobject_cast<QDialog*>(dlg))
            connect(d, &QDialog::accepted, this, [&, d] {
                ok = true;
                if (auto* e = d->findChild<QLineEdit*>(QStringLiteral("AdvEdit1"))) code = e->text().trimmed();
            });
    });
    return ok;
}

void TPartyPicker::relocate(const QString& code)
{
    Query();
    if (!code.isEmpty() && m_ds->Active()) {
        // The saved party may fall outside the current filters. Locate then fails and the row held
        // after the reload is restored; a row number of 0 or less is not put back.
        const int keep = m_ds->RecNo();
        if (!m_ds->Locate(m_names.codeField, code) && keep > 0) m_ds->setRecNo(keep);
    }
}

void TPartyPicker::Add()
{
    if (!FormRegistry::has(m_names.dialog)) return;
    QString code;
    if (runDialog(false, code)) relocate(code);
}

void TPartyPicker::Change()
{
    // fillDialog reads the current row, so an empty or inactive list ends here.
    if (!FormRegistry::has(m_names.dialog) || !m_ds->Active() || m_ds->IsEmpty()) return;
    QString code;
    if (runDialog(true, code)) relocate(code);
}

void TPartyPicker::setText(QWidget* dlg, const char* name, const QString& text)
{
    // Going through the "text" property lets one function serve labels and edits alike.
    if (QObject* o = dlg->findChild<QObject*>(QString::fromLatin1(name))) o->setProperty("text", text);
}

void TPartyPicker::setChecked(QWidget* dlg, const char* name, bool on)
{
    if (auto* b = dlg->findChild<QAbstractButton*>(QString::fromLatin1(name))) b->setChecked(on);
}

void TPartyPicker::selectText(QWidget* dlg, const char* name, const QString& text)
{
    auto* c = dlg->findChild<QComboBox*>(QString::fromLatin1(name));
    if (!c) return;
    // a stored name the list no longer offers (an employee since disabled) stays the record's
    if (c->findText(text) < 0 && !text.trimmed().isEmpty()) c->addItem(text);
    // A blank text that is not among the items gives -1, which clears the selection.
    c->setCurrentIndex(c->findText(text));
}

void TPartyPicker::selectIndex(QWidget* dlg, const char* name, int index)
{
    // With three items, index 2 is selected while index 3 becomes -1, no selection.
    if (auto* c = dlg->findChild<QComboBox*>(QString::fromLatin1(name))) c->setCurrentIndex(index < c->count() ? index : -1);
}

void TPartyPicker::setEnabled(QWidget* dlg, const char* name, bool on)
{
    if (auto* w = dlg->findChild<QWidget*>(QString::fromLatin1(name))) w->setEnabled(on);
}

void TPartyPicker::hide(QWidget* dlg, const char* name)
{
    if (auto* w = dlg->findChild<QWidget*>(QString::fromLatin1(name))) w->hide();
}

bool TPartyPicker::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (watched == Edit1) {
            switch (k->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter: searchEnter(); return true;
            case Qt::Key_Up:
                if (m_ds->Active() && !m_ds->IsEmpty()) m_ds->Prior();
                // Up and Down move the dataset's row while the cursor stays in the search box, so
                // a row can be picked without leaving it.
                return true;
            case Qt::Key_Down:
                if (m_ds->Active() && !m_ds->IsEmpty()) m_ds->Next();
                return true;
            // Returning false passes the space on to the edit, so with an empty list it is simply
            // typed.
            case Qt::Key_Space: Choose(); return false;
            default: break;
            }
        } else if (watched == DBGridEh1 && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
            Choose();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TPartyPicker::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_F2: Edit1->setFocus(); Edit1->selectAll(); return;
    case Qt::Key_F3: Query(); return;
    case Qt::Key_F4: Choose(); return;
    case Qt::Key_F5:
        if (SpeedButton3->isEnabled()) Add();
        return;
    case Qt::Key_F6:
        if (SpeedButton4->isEnabled()) Change();
        return;
    case Qt::Key_Return:
    // Swallowed here, because QDialog would answer Enter by clicking a default button.
    case Qt::Key_Enter: return;
    default: QDialog::keyPressEvent(event); // Esc ends with Cancel
    }
}
