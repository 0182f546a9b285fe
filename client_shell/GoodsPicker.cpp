/*
 * Runs the modal dialog in which goods are searched for, collected as lines and handed back. Query
 * fills the grid of the current tab, Choose passes its current record to Select_Spxx, and the
 * chosen lines live in the in-memory set CDS_Select, which is the dialog's result. Edits in the
 * lines grid reach the picker through LineDelegate, which first makes the edited row the current
 * record, because EditLine, ChoosePrice and DeleteLine all work on that record. finishSetup
 * restores the grid layouts after construction, and done stores them again when Save or Quit
 * closes the dialog.
 */
#include "GoodsPicker.h"

#include "CategoryTree.h"
#include "server_access/ClientDataSet.h"
#include "client_shell/widgets/DBGridEh.h"
#include "F_SeTtitle.h"
#include "F_SelectPrice.h"
#include "server_access/MsgService.h"
#include "server_access/U_Public_Net.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMetaProperty>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// This is the column's key: finishSetup adds the column under it, and the delegate compares
// against it to paint and handle the button.
const QString kDelete = QStringLiteral("Del"); // the button column "删除" (no field of its own)

// The chosen-lines grid's editing: typed values go to the picker, which recomputes the amount;
// the "单价" cell carries the price-choice button and the "删除" column is a button.
class LineDelegate : public QStyledItemDelegate {
public:
    // The grid is the parent and so owns the delegate.
    LineDelegate(TGoodsPicker* picker, DBGridEh* grid) : QStyledItemDelegate(grid), m_picker(picker), m_grid(grid) {}

    QString field(const QModelIndex& i) const { return m_grid->dataModel()->fieldAt(i.column()); }

    // Only the price column gets a composite editor, a text field with a button; the others use
    // Qt's standard editor for their type.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Compared without regard to case, as the lines' field names are written in mixed case
        // elsewhere in the set.
        if (field(index).compare(QStringLiteral("dj"), Qt::CaseInsensitive) != 0)
            return QStyledItemDelegate::createEditor(parent, option, index);
        auto* box = new QWidget(parent);
        box->setAutoFillBackground(true);
        auto* edit = new QLineEdit(box);
        edit->setObjectName(QStringLiteral("Edit"));
        auto* b = new QToolButton(box);
        b->setObjectName(QStringLiteral("PriceButton"));
        b->setText(QStringLiteral("…"));
        // The text field keeps the focus when the button is clicked.
        b->setFocusPolicy(Qt::NoFocus);
        auto* h = new QHBoxLayout(box);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(0);
        h->addWidget(edit, 1);
        h->addWidget(b);
        // The view gives the focus to the editor widget, which is the box; the proxy passes it on
        // to the text field so that typing works at once.
        box->setFocusProxy(edit);
        QObject::connect(b, &QToolButton::clicked, m_picker, [p = m_picker, box] {
            // Tells setModelData to drop the typed text. Otherwise a half-typed price would be
            // written as well as the one picked from the list.
            box->setProperty("cancelled", true);
            // Queued so that the price dialog opens after this click has been handled, and not
            // from inside a signal of an editor that is about to close. ChoosePrice is found by
            // its name and must stay invokable.
            QMetaObject::invokeMethod(p, "ChoosePrice", Qt::QueuedConnection);
        });
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        // Finds the inner field of the composite editor only: findChild looks at children, so a
        // standard line edit does not match itself and goes to the base class.
        if (auto* e = editor->findChild<QLineEdit*>(QStringLiteral("Edit"))) {
            e->setText(index.data(Qt::EditRole).toString());
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }
    // Writes nothing to the model. The value goes to EditLine, which decides whether it is
    // accepted and keeps the amount in step.
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        if (editor->property("cancelled").toBool()) return;
        QVariant v;
        // Three kinds of editor are read here: the composite one, a plain line edit, and any other
        // through its user property.
        if (auto* e = editor->findChild<QLineEdit*>(QStringLiteral("Edit"))) v = e->text();
        else if (auto* le = qobject_cast<QLineEdit*>(editor)) v = le->text();
        else v = editor->property(editor->metaObject()->userProperty().name());
        // Rows count from 0 and records from 1, so row 0 is record 1. EditLine relies on this
        // record being current.
        if (m_grid->dataSet()) m_grid->dataSet()->setRecNo(index.row() + 1);
        const QString f = field(index);
        // Field and value are captured by copy, because the editor can be gone by the time the
        // queued call runs.
        QMetaObject::invokeMethod(m_picker, [p = m_picker, f, v] { p->EditLine(f, v); }, Qt::QueuedConnection);
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The delete column has no data, so a push button is painted in the cell instead of a real
        // widget per row.
        if (field(index) != kDelete) return QStyledItemDelegate::paint(painter, option, index);
        QStyleOptionButton b;
        b.rect = option.rect.adjusted(2, 1, -2, -1);
        b.text = QStringLiteral("删除");
        b.state = QStyle::State_Enabled;
        QApplication::style()->drawControl(QStyle::CE_PushButton, &b, painter);
    }
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option, const QModelIndex& index) override
    {
        // Acts on release, as a real button does.
        if (field(index) == kDelete && event->type() == QEvent::MouseButtonRelease) {
            if (m_grid->dataSet()) m_grid->dataSet()->setRecNo(index.row() + 1);
            // Queued because DeleteLine asks a question and may remove the row, which must not
            // happen while the view is still handling an event for it.
            QMetaObject::invokeMethod(m_picker, "DeleteLine", Qt::QueuedConnection);
            return true;
        }
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }

private:
    TGoodsPicker* m_picker;
    DBGridEh* m_grid;
};

// Surrounding blanks are accepted, so " 12.5 " gives 12.5. Empty text, "12a" or a decimal comma
// returns false, and out is then 0, so callers must test the result first.
bool toNumber(const QVariant& v, double& out)
{
    bool ok = false;
    out = v.toString().trimmed().toDouble(&ok);
    return ok;
}

} // namespace

// Builds both data sets, the widgets and their connections, but runs no query. The goods menu, the
// delete column and the stored layouts follow in addGoodsMenu and finishSetup.
TGoodsPicker::TGoodsPicker(const QString& formName, bool extraRetail, QWidget* parent) : QDialog(parent), m_formName(formName)
{
    setObjectName(formName);
    setWindowTitle(QStringLiteral("选择商品"));
    setModal(true);
    setWindowState(Qt::WindowMaximized);

    CDS_Spxx = new tp::ClientDataSet(QStringLiteral("CDS_Spxx"), this);
    CDS_Select = new tp::ClientDataSet(QStringLiteral("CDS_Select"), this);
    struct F {
        const char* name;
        tp::FieldType type;
        int size;
    };
    // These names are used as literals by appendLine, EditLine and the delegate, so a renamed
    // field has to be changed there too. The size counts for strings only and is 0 for the rest.
    const F fields[] = {{"P_ID", tp::FieldType::String, 50},  {"P_Name", tp::FieldType::String, 50}, {"ys", tp::FieldType::String, 50},
                        {"ch", tp::FieldType::String, 50},    {"T_P_Unit", tp::FieldType::String, 20}, {"pz", tp::FieldType::String, 100},
                        {"dj", tp::FieldType::Float, 0},      {"sl", tp::FieldType::Float, 0},       {"zje", tp::FieldType::Float, 0},
                        {"bz", tp::FieldType::String, 150},   {"dzl", tp::FieldType::Float, 0},      {"p_gn", tp::FieldType::String, 50},
                        {"Kc_SP", tp::FieldType::Integer, 0}};
    for (const F& f : fields) CDS_Select->addFieldDef(QString::fromLatin1(f.name), f.type, f.size);
    // Exists only in pickers that ask for it; appendLine checks for it before writing.
    if (extraRetail) CDS_Select->addFieldDef(QStringLiteral("P_RetailPrice"), tp::FieldType::Currency);
    // Comes after all field definitions, since the set is created from them.
    CDS_Select->CreateDataSet();

    RzTreeView1 = new QTreeWidget(this);
    RzTreeView1->setObjectName(QStringLiteral("RzTreeView1"));
    RzTreeView1->setHeaderHidden(true);
    RzTreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The category tree is copied from the shared one when that is possible, and loaded separately
    // only when copyTo reports failure.
    if (!CategoryTrees::copyTo(CategoryTrees::Kind::Goods, RzTreeView1)) U_Public::LoadTree_Splx(RzTreeView1);
    if (RzTreeView1->topLevelItemCount() > 0) RzTreeView1->topLevelItem(0)->setExpanded(true);
    connect(RzTreeView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* it) { onTreeClicked(it); });

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    DBGridEh1 = new DBGridEh;
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setTag(0);
    DBGridEh1->setDataSet(CDS_Spxx);
    DBGridEh2 = new DBGridEh;
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    DBGridEh2->setTag(0);
    PageControl1->addTab(DBGridEh1, QStringLiteral("所有商品"));
    // The second page starts without a caption or data set; hideSecondTab takes it away for
    // pickers that do not use it.
    PageControl1->addTab(DBGridEh2, QString());

    DBGridEh3 = new DBGridEh(this);
    DBGridEh3->setObjectName(QStringLiteral("DBGridEh3"));
    DBGridEh3->setTag(1);
    DBGridEh3->setDataSet(CDS_Select);
    DBGridEh3->setItemDelegate(new LineDelegate(this, DBGridEh3));

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    // The filter sees Enter, the arrows and the space before the line edit does, which is how the
    // list can be moved while the focus stays in the search field.
    Edit1->installEventFilter(this);
    CheckBox1 = new QCheckBox(QStringLiteral("隐藏0库存商品"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    connect(CheckBox1, &QCheckBox::toggled, this, &TGoodsPicker::Query);
    auto button = [this](const char* name, const QString& text, const QString& hint) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(hint);
        // In a QDialog push buttons are auto-default, so Enter in the search field could otherwise
        // press one of them.
        b->setAutoDefault(false);
        // A click on the bar leaves the focus where it was, in the search field or the grid.
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    SpeedButton1 = button("SpeedButton1", QStringLiteral("查询"), QStringLiteral("快捷键是：F3"));
    SpeedButton2 = button("SpeedButton2", QStringLiteral("选中"), QStringLiteral("快捷键是：F8"));
    SpeedButton5 = button("SpeedButton5", QStringLiteral("新增"), QStringLiteral("快捷键是：F9"));
    // While hidden the button also switches off F9, because keyPressEvent tests its visibility.
    SpeedButton5->hide();
    SpeedButton3 = button("SpeedButton3", QStringLiteral("退出"), QStringLiteral("快捷键是：Esc"));
    SpeedButton4 = button("SpeedButton4", QStringLiteral("保存"), QStringLiteral("快捷键是：F5"));
    connect(SpeedButton1, &QPushButton::clicked, this, &TGoodsPicker::Query);
    connect(SpeedButton2, &QPushButton::clicked, this, &TGoodsPicker::Choose);
    connect(SpeedButton3, &QPushButton::clicked, this, &TGoodsPicker::Quit);
    connect(SpeedButton4, &QPushButton::clicked, this, &TGoodsPicker::Save);
    StatusBar1 = new QLabel(QStringLiteral("  F2-输入商品编码 F3-查询 F8-选中 F5-保存 Esc-退出"), this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));

    auto* searchLabel = new QLabel(QStringLiteral("商品编码或名称："), this);
    Edit1->setToolTip(QStringLiteral("可以输入商品编码、名称、拼音简码查询。快捷键是：F2"));
    auto* bar = new QHBoxLayout;
    for (QPushButton* b : {SpeedButton1, SpeedButton2, SpeedButton5, SpeedButton3, SpeedButton4}) bar->addWidget(b);
    bar->addSpacing(12);
    bar->addWidget(searchLabel);
    bar->addWidget(Edit1, 1);
    bar->addWidget(CheckBox1);
    bar->addWidget(new QLabel(QStringLiteral("用↑、↓箭头移动数据，回车选中数据。"), this));

    auto* right = new QWidget(this);
    auto* rv = new QVBoxLayout(right);
    rv->setContentsMargins(0, 0, 0, 0);
    rv->addWidget(PageControl1, 3);
    rv->addWidget(new QLabel(QStringLiteral("下表中为已选中的商品，可以直接在表格中修改价格或数量。"), right));
    rv->addWidget(DBGridEh3, 2);
    auto* split = new QSplitter(this);
    split->addWidget(RzTreeView1);
    split->addWidget(right);
    split->setStretchFactor(1, 1);
    split->setSizes({180, 800});
    auto* v = new QVBoxLayout(this);
    v->addLayout(bar);
    v->addWidget(split, 1);
    v->addWidget(StatusBar1);

    for (DBGridEh* g : {DBGridEh1, DBGridEh2}) {
        g->installEventFilter(this);
        connect(g, &QAbstractItemView::doubleClicked, this, &TGoodsPicker::Choose);
        g->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(g, &QWidget::customContextMenuRequested, this, [this, g](const QPoint& p) {
            // PopupMenu1 is null until addGoodsMenu has been called. The position is given
            // relative to the viewport, so it has to be mapped from there and not from the grid.
            if (PopupMenu1) PopupMenu1->popup(g->viewport()->mapToGlobal(p));
        });
    }
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    PopupMenu2->addAction(QStringLiteral("设置显示列"), this, [this] { U_Public::SeTtitle(DBGridEh3); })->setObjectName(QStringLiteral("N6"));
    PopupMenu2->addAction(QStringLiteral("删除该商品"), this, &TGoodsPicker::DeleteLine)->setObjectName(QStringLiteral("N7"));
    DBGridEh3->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGridEh3, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu2->popup(DBGridEh3->viewport()->mapToGlobal(p)); });
}

// N3 and N4 are optional, but the remaining items keep their names, so a lookup of N5 works in
// every picker. The column dialog asks for currentGrid when it is clicked and so follows the
// visible tab.
void TGoodsPicker::addGoodsMenu(bool withAdd, bool withSave)
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addAction(QStringLiteral("设置显示列"), this, [this] { U_Public::SeTtitle(currentGrid()); })->setObjectName(QStringLiteral("N1"));
    PopupMenu1->addAction(QStringLiteral("选    中"), this, &TGoodsPicker::Choose)->setObjectName(QStringLiteral("N2"));
    if (withAdd) PopupMenu1->addAction(QStringLiteral("新    增"))->setObjectName(QStringLiteral("N3"));
    if (withSave) PopupMenu1->addAction(QStringLiteral("保    存"), this, &TGoodsPicker::Save)->setObjectName(QStringLiteral("N4"));
    PopupMenu1->addAction(QStringLiteral("退    出"))->setObjectName(QStringLiteral("N5"));
}

// Call it once the grids are set up. The delete column is added before the layouts are restored,
// so a stored layout meets the full set of columns.
void TGoodsPicker::finishSetup(const QStringList& layoutGrids)
{
    DBGridEh3->addColumn(kDelete, QStringLiteral("删除"), 40);
    DBGridEh3->setColumnKind({"dj", "zje"}, ColumnKind::Money);
    DBGridEh3->setColumnKind(QStringLiteral("ch"), ColumnKind::Serial);
    // Keeps the grid from opening an editor in the button column.
    DBGridEh3->dataModel()->setColumnReadOnly(kDelete, true);
    U_Public::SetDBGrid(this);
    m_layoutGrids = layoutGrids;
    const QString ini = U_Public::SettingsPath(QStringLiteral("Grid.ini"));
    // Names without a matching grid are skipped. The list is kept in m_layoutGrids, because done
    // saves the same grids.
    for (const QString& g : m_layoutGrids)
        if (auto* grid = findChild<DBGridEh*>(g)) grid->RestoreGridLayoutIni(ini, m_formName);
    PageControl1->setCurrentIndex(0);
    // No category is selected at the start, so the first search covers all goods.
    SelectID.clear();
}

// Can be null on the second tab when the picker has no second data set, which is why Choose and
// moveInList test it.
tp::ClientDataSet* TGoodsPicker::currentDataSet() const
{
    return PageControl1->currentIndex() == 1 ? secondDataSet() : CDS_Spxx;
}

DBGridEh* TGoodsPicker::currentGrid() const { return PageControl1->currentIndex() == 1 ? DBGridEh2 : DBGridEh1; }

// The state is held twice. The model's flag stops the grid from editing, while m_lineReadOnly is
// what EditLine and ChoosePrice consult, since they change the data set directly. Names are stored
// in lower case, so "DJ" and "dj" are the same column.
void TGoodsPicker::setLineColumnReadOnly(const QString& field, bool readOnly)
{
    if (readOnly) m_lineReadOnly.insert(field.toLower());
    else m_lineReadOnly.remove(field.toLower());
    DBGridEh3->dataModel()->setColumnReadOnly(field, readOnly);
}

bool TGoodsPicker::lineColumnReadOnly(const QString& field) const { return m_lineReadOnly.contains(field.toLower()); }

void TGoodsPicker::hideSecondTab() { PageControl1->setTabVisible(1, false); }

// Counts the lines that have a P_ID. It reads a packet taken from the set, so the current record
// does not move during the count.
int TGoodsPicker::chosenLines() const
{
    int n = 0;
    const tp::DataPacket p = CDS_Select->ToPacket();
    const int c = p.indexOf(QStringLiteral("P_ID"));
    for (int r = 0; r < p.rowCount(); ++r)
        if (!p.cell(r, c).toString().isEmpty()) ++n;
    return n;
}

// Returns conditions that each begin with " and ", so the result must follow an existing where
// clause; without search text or category it is empty. With alias a and SelectID 3,4 the category
// part reads " and a.P_Specifications in (3,4)".
QString TGoodsPicker::searchFilters(const QString& alias) const
{
    QString s;
    const QString text = Edit1->text();
    if (!text.trimmed().isEmpty()) {
        // The pattern goes through LikeStr, with LikeEscape added behind it, and is never joined
        // in as raw text. Both belong together in every condition.
        const QString like = U_Public::LikeStr(text) + U_Public::LikeEscape;
        QStringList ors;
        for (const char* c : {"P_ID", "P_Name", "P_NameShort", "P_Type", "P_tm"})
            ors << alias + QLatin1Char('.') + QString::fromLatin1(c) + QStringLiteral(" like ") + like;
        // The brackets keep the alternatives together; without them the "or" would undo the other
        // conditions of the statement.
        s += QStringLiteral(" and (") + ors.join(QStringLiteral(" or ")) + QLatin1Char(')');
    }
    if (!SelectID.isEmpty()) s += QStringLiteral(" and ") + alias + QStringLiteral(".P_Specifications in (") + SelectID + QLatin1Char(')');
    return s;
}

// Lists the columns with their alias, as in "a.P_ID, a.P_Name", so they stay unambiguous when the
// statement joins other tables.
QString TGoodsPicker::goodsColumns(const QString& alias)
{
    static const char* const cols[] = {"P_ID", "P_Name", "P_NameShort", "P_Type", "P_Specifications", "P_Tm", "P_Brand", "P_Unit",
                                       "P_Tm1", "Kc_SP", "P_A_Unit", "Unit_Connec", "Unit_Connec_BZ", "P_Costing", "P_StockUp",
                                       "P_StockDown", "P_Useful_Life", "P_Address", "P_BZ", "P_StopUse", "P_PurchasePrice1",
                                       "P_PurchasePrice2", "P_PurchasePrice3", "P_TradePrice1", "P_TradePrice2", "P_TradePrice3",
                                       "P_RetailPrice", "P_MinimumPrice", "P_Member_Price", "Lately_PurchasePrice", "tc", "Tc_Money",
                                       "p_pz", "p_gn", "bxq"};
    QStringList out;
    for (const char* c : cols) out << alias + QLatin1Char('.') + QString::fromLatin1(c);
    return out.join(QStringLiteral(", "));
}

// A field the statement did not select gives an empty string, so one reader serves queries with
// different columns.
QString TGoodsPicker::str(const tp::ClientDataSet& ds, const char* field)
{
    const tp::Field f = ds.FindField(QString::fromLatin1(field));
    return f ? f.AsString() : QString();
}

// A missing field gives 0 and cannot be told apart from a stored 0.
double TGoodsPicker::num(const tp::ClientDataSet& ds, const char* field)
{
    const tp::Field f = ds.FindField(QString::fromLatin1(field));
    return f ? f.AsFloat() : 0.0;
}

// Searches on the visible tab only; the other tab keeps its earlier result.
void TGoodsPicker::Query()
{
    const int tab = PageControl1->currentIndex() == 1 ? 1 : 0;
    tp::ClientDataSet* ds = tab == 1 ? secondDataSet() : CDS_Spxx;
    const QString sql = queryText(tab);
    // An empty statement means there is nothing to query on this tab. queryText must return one
    // where the tab has no data set, because ds is used without a test from here on.
    if (sql.isEmpty()) return;
    tp::BusyCursor busy;
    U_Public::Select_SQL(sql, *ds);
    // Puts the cursor on the first hit so that Choose can follow at once, as searchEnter does for
    // a single hit.
    if (ds->Active() && !ds->IsEmpty()) ds->First();
}

void TGoodsPicker::onTreeClicked(QTreeWidgetItem* item)
{
    // The category stays in force until another node is clicked, so later searches by text are
    // limited to it too.
    SelectID = U_Public::CategoryFilter(item);
    Query();
}

// Reached from the button, F8, the menu, a double click, Enter in a grid and the space key, so it
// has to cope with a list that is missing, closed or empty.
void TGoodsPicker::Choose()
{
    tp::ClientDataSet* ds = currentDataSet();
    if (!ds || !ds->Active() || ds->IsEmpty()) return;
    // Without a current record the first one is taken.
    if (ds->RecNo() < 1) ds->First();
    Select_Spxx(*ds);
}

void TGoodsPicker::afterChoice()
{
    Edit1->setFocus();
}

// Stores the amount as the caller worked it out; it is not derived from dj and sl here.
void TGoodsPicker::appendLine(const Line& l, double zje)
{
    CDS_Select->Append();
    CDS_Select->FieldByName(QStringLiteral("P_ID")).setAsString(l.pid);
    CDS_Select->FieldByName(QStringLiteral("P_Name")).setAsString(l.name);
    CDS_Select->FieldByName(QStringLiteral("ys")).setAsString(l.ys);
    CDS_Select->FieldByName(QStringLiteral("ch")).setAsString(l.ch);
    CDS_Select->FieldByName(QStringLiteral("T_P_Unit")).setAsString(l.unit);
    CDS_Select->FieldByName(QStringLiteral("pz")).setAsString(l.pz);
    CDS_Select->FieldByName(QStringLiteral("dj")).setAsFloat(l.dj);
    CDS_Select->FieldByName(QStringLiteral("sl")).setAsFloat(l.sl);
    CDS_Select->FieldByName(QStringLiteral("zje")).setAsFloat(zje);
    CDS_Select->FieldByName(QStringLiteral("bz")).setAsString(l.bz);
    CDS_Select->FieldByName(QStringLiteral("dzl")).setAsFloat(l.dzl);
    CDS_Select->FieldByName(QStringLiteral("p_gn")).setAsString(l.gn);
    CDS_Select->FieldByName(QStringLiteral("Kc_SP")).setAsInteger(l.kcsp);
    // Both conditions are needed: the line must carry a retail price, and the field exists only if
    // the picker was built with extraRetail.
    if (l.withRetail && CDS_Select->FindField(QStringLiteral("P_RetailPrice")))
        CDS_Select->FieldByName(QStringLiteral("P_RetailPrice")).setAsCurrency(tp::Currency::fromDouble(l.retail));
    CDS_Select->Post();
}

void TGoodsPicker::Save()
{
    // A line still being edited is posted first, so that it belongs to the result and counts in
    // the test for an empty set.
    if (CDS_Select->State() == tp::DataSetState::Edit || CDS_Select->State() == tp::DataSetState::Insert) {
        try {
            CDS_Select->Post();
        } catch (...) {
        }
    }
    if (!CDS_Select->IsEmpty()) {
        done(QDialog::Accepted);
        return;
    }
    // With no lines the dialog stays open and the focus goes back to the search field.
    tp::Msg::Info(QStringLiteral("还没有选择商品，请先选择商品再保存！"));
    Edit1->setFocus();
}

void TGoodsPicker::Quit()
{
    // The question is asked only when lines would be lost; an empty picker closes at once.
    if (!CDS_Select->IsEmpty() && !tp::Msg::Question(QStringLiteral("已经选择了商品，是否要退出?"))) return;
    done(QDialog::Rejected);
}

// Deletes the current record. For the button in the grid the delegate has set it to the clicked
// row beforehand.
void TGoodsPicker::DeleteLine()
{
    if (CDS_Select->IsEmpty()) return;
    if (!tp::Msg::Question(QStringLiteral("是否要删除该商品信息?"))) return;
    CDS_Select->Delete();
}

// Takes one typed value for the current line. Values that are not accepted leave the line as it
// was, and price, quantity and dzl all lead to a new amount.
void TGoodsPicker::EditLine(const QString& field, const QVariant& value)
{
    if (CDS_Select->IsEmpty() || CDS_Select->RecNo() < 1) return;
    const QString f = field.toLower();
    // Tested again here because the value comes from a queued call and not through the model's own
    // read-only check.
    if (lineColumnReadOnly(f)) return;
    const bool serial = !CDS_Select->FieldByName(QStringLiteral("ch")).AsString().isEmpty();
    // All three figures are read first, since the amount depends on each of them. With dj 10 and
    // sl 2, typing 3 into sl passes 10, 3 and the unchanged dzl to editedAmount.
    double dj = CDS_Select->FieldByName(QStringLiteral("dj")).AsFloat();
    double sl = CDS_Select->FieldByName(QStringLiteral("sl")).AsFloat();
    double dzl = CDS_Select->FieldByName(QStringLiteral("dzl")).AsFloat();
    CDS_Select->Edit();
    if (f == QLatin1String("dj") || f == QLatin1String("sl") || f == QLatin1String("dzl")) {
        double x = 0;
        if (!toNumber(value, x)) {
            // Leaves edit mode without a change, so text that is not a number keeps the old
            // figure.
            CDS_Select->Cancel();
            return;
        }
        // For a line with a serial number a typed quantity is dropped: sl stays as it was and the
        // amount is worked out from the old figures.
        if (f == QLatin1String("dj")) dj = x;
        else if (f == QLatin1String("dzl")) dzl = x;
        else if (!serial) sl = x; // a line with a serial number is one unit
        CDS_Select->FieldByName(QStringLiteral("dj")).setAsFloat(dj);
        CDS_Select->FieldByName(QStringLiteral("sl")).setAsFloat(sl);
        CDS_Select->FieldByName(QStringLiteral("dzl")).setAsFloat(dzl);
        CDS_Select->FieldByName(QStringLiteral("zje")).setAsFloat(editedAmount(dj, sl, dzl));
    } else if (f == QLatin1String("bz") || f == QLatin1String("ys") || f == QLatin1String("pz")) {
        CDS_Select->FieldByName(f).setAsString(value.toString());
    } else {
        // Other columns cannot be typed over. That includes zje, which is set only as a result of
        // the figures above.
        CDS_Select->Cancel();
        return;
    }
    CDS_Select->Post();
}

void TGoodsPicker::ChoosePrice()
{
    // The read-only state of the price is checked here as well, because this path bypasses
    // EditLine.
    if (CDS_Select->IsEmpty() || CDS_Select->RecNo() < 1 || lineColumnReadOnly(QStringLiteral("dj"))) return;
    QList<std::pair<QString, double>> prices;
    {
        // The block ends the busy cursor before the price dialog opens.
        tp::BusyCursor busy;
        if (!linePrices(CDS_Select->FieldByName(QStringLiteral("P_ID")).AsString(), prices)) return;
    }
    const std::optional<double> p = TF_SelectPrice::choose(this, prices);
    // No choice was made, so the line is left alone; editing has not started yet.
    if (!p) return;
    const double sl = CDS_Select->FieldByName(QStringLiteral("sl")).AsFloat();
    const double dzl = CDS_Select->FieldByName(QStringLiteral("dzl")).AsFloat();
    CDS_Select->Edit();
    CDS_Select->FieldByName(QStringLiteral("dj")).setAsFloat(*p);
    // A chosen price uses chosenAmount, whereas a typed one uses editedAmount; a change to how
    // amounts are worked out has to consider both.
    CDS_Select->FieldByName(QStringLiteral("zje")).setAsFloat(chosenAmount(*p, sl, dzl));
    CDS_Select->Post();
}

// Moves the current record by one while the focus stays in the search field. Only the sign of
// delta counts: 5 moves one record, just as 1 does.
void TGoodsPicker::moveInList(int delta)
{
    tp::ClientDataSet* ds = currentDataSet();
    if (!ds || !ds->Active() || ds->IsEmpty()) return;
    if (delta > 0) ds->Next();
    else ds->Prior();
}

// Decides by the number of hits after a fresh query: none selects the text for retyping, exactly
// one is chosen at once, and several move the focus to the list for picking.
void TGoodsPicker::searchEnter()
{
    Query();
    tp::ClientDataSet* ds = currentDataSet();
    const int n = ds && ds->Active() ? ds->RecordCount() : 0;
    if (n == 0) {
        Edit1->setFocus();
        Edit1->selectAll();
    } else if (n == 1) {
        Choose();
    } else {
        currentGrid()->setFocus();
    }
}

bool TGoodsPicker::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (watched == Edit1) {
            switch (k->key()) {
            case Qt::Key_Return:
            // Returning true ends the key here, so it reaches neither the line edit nor the
            // dialog.
            case Qt::Key_Enter: searchEnter(); return true;
            case Qt::Key_Up: moveInList(-1); return true;
            case Qt::Key_Down: moveInList(1); return true;
            case Qt::Key_Space: Choose(); return false; // the space is still typed
            default: break;
            }
        } else if ((watched == DBGridEh1 || watched == DBGridEh2) && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
            // Enter chooses the current record instead of going to the grid's own key handling.
            Choose();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Gets the keys that the focused child did not use, which makes the function keys work from
// anywhere in the dialog.
void TGoodsPicker::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_F2: Edit1->setFocus(); Edit1->selectAll(); return;
    case Qt::Key_F3: Query(); return;
    case Qt::Key_F8: Choose(); return;
    case Qt::Key_F5: Save(); return;
    case Qt::Key_F9:
        // Follows the button's state, so F9 does nothing while it is hidden or disabled.
        if (SpeedButton5->isVisible() && SpeedButton5->isEnabled()) SpeedButton5->click();
        return;
    // Goes through Quit so that its question is asked; QDialog's own handling of Escape would
    // close at once.
    case Qt::Key_Escape: Quit(); return;
    case Qt::Key_Return:
    // Enter is dropped so that QDialog does not press a default button with it.
    case Qt::Key_Enter: return;
    default: QDialog::keyPressEvent(event);
    }
}

// Save and Quit both end here, so the column layouts are stored whether the lines are accepted or
// not.
void TGoodsPicker::done(int r)
{
    // The flag keeps the layouts from being written again if done is called more than once.
    if (!m_saved) {
        m_saved = true;
        const QString ini = U_Public::SettingsPath(QStringLiteral("Grid.ini"));
        for (const QString& g : m_layoutGrids)
            if (auto* grid = findChild<DBGridEh*>(g)) grid->SaveGridLayoutIni(ini, m_formName);
    }
    QDialog::done(r);
}
