#include "DBGridEh.h"
#include "MoneyEntry.h"

#include "server_access/MsgService.h"
#include "server_access/U_Public_Net.h"
#include "protocol/Exception.h"
#include "protocol/IniFile.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QInputDialog>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QTimer>
#include <QToolTip>
#include <QVarLengthArray>

#include <array>
#include <limits>
#include <vector>

namespace {

const QChar kLevelSep = QLatin1Char('|');

QString topTitle(const QString& t) { return t.section(kLevelSep, 0, 0); }
QString bottomTitle(const QString& t) { return t.contains(kLevelSep) ? t.section(kLevelSep, 1) : t; }

} // namespace

// ------------------------------------------------------------------------------------------------
// The cells: the style's own look. A plain text cell that fits is laid out once here, where the
// style lays each text out three times (its size, its elision, its drawing), which is most of the
// time a page of a long list takes to paint. Only with the Fusion style, whose item view cells are
// the common style's: any other style, and cells with a check box, an icon, wrapped, elided or
// multi-line text, are painted by the style itself.

class GridCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* w = QStyledItemDelegate::createEditor(parent, option, index);
        tp::guardNumberCell(w, index);
        return w;
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QWidget* widget = opt.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        constexpr auto own = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration | QStyleOptionViewItem::WrapText;
        if ((opt.features & own) || (opt.state & QStyle::State_Editing) || qstrcmp(style->metaObject()->className(), "QFusionStyle") != 0) {
            style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
            return;
        }
        // as the common style places the text: inside the focus frame's margins, one line of the
        // cell's width, centred as a laid out block
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        const QRect textRect = opt.rect.adjusted(margin, 0, -margin, 0);
        QTextLayout layout(opt.text, opt.font);
        QTextOption to;
        to.setWrapMode(QTextOption::ManualWrap);
        to.setTextDirection(opt.direction);
        to.setAlignment(QStyle::visualAlignment(opt.direction, opt.displayAlignment));
        layout.setTextOption(to);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        bool plain = true;
        if (line.isValid()) {
            line.setLineWidth(textRect.width());
            line.setPosition(QPointF(0, 0));
            plain = line.naturalTextWidth() <= textRect.width() && !layout.createLine().isValid();
        }
        layout.endLayout();
        if (!plain) {
            style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
            return;
        }
        painter->save();
        painter->setClipRegion(painter->hasClipping() ? (painter->clipRegion() & opt.rect) : QRegion(opt.rect));
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, widget);
        QPalette::ColorGroup cg = opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
        if (cg == QPalette::Normal && !(opt.state & QStyle::State_Active)) cg = QPalette::Inactive;
        if (!opt.text.isEmpty()) {
            painter->setPen(opt.palette.color(cg, opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
            const QRect block = QStyle::alignedRect(Qt::LayoutDirectionAuto, opt.displayAlignment & Qt::AlignVertical_Mask,
                                                    layout.boundingRect().size().toSize(), textRect);
            layout.draw(painter, QPointF(textRect.x(), block.top()));
        }
        if (opt.state & QStyle::State_HasFocus) {
            QStyleOptionFocusRect focus;
            focus.QStyleOption::operator=(opt);
            focus.rect = style->subElementRect(QStyle::SE_ItemViewItemFocusRect, &opt, widget);
            focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
            focus.backgroundColor = opt.palette.color(cg, opt.state & QStyle::State_Selected ? QPalette::Highlight : QPalette::Window);
            style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
        }
        painter->restore();
    }
};

// ------------------------------------------------------------------------------------------------
// Titles: plain, or on two levels where columns with the same upper title share one band.

class GridHeaderView : public QHeaderView {
public:
    explicit GridHeaderView(QWidget* parent, Qt::Orientation orientation = Qt::Horizontal) : QHeaderView(orientation, parent) {}

    void setModel(QAbstractItemModel* m) override
    {
        if (model()) disconnect(model(), nullptr, this, nullptr);
        QHeaderView::setModel(m);
        m_twoLevelKnown = false;
        if (!m) return;
        const auto forget = [this] { m_twoLevelKnown = false; };
        connect(m, &QAbstractItemModel::modelReset, this, forget);
        connect(m, &QAbstractItemModel::layoutChanged, this, forget);
        connect(m, &QAbstractItemModel::headerDataChanged, this, forget);
        connect(m, &QAbstractItemModel::columnsInserted, this, forget);
        connect(m, &QAbstractItemModel::columnsRemoved, this, forget);
        connect(m, &QAbstractItemModel::columnsMoved, this, forget);
    }

    bool twoLevel() const
    {
        const QAbstractItemModel* m = model();
        if (!m || orientation() != Qt::Horizontal) return false;
        if (m_twoLevelKnown) return m_twoLevel;
        m_twoLevel = false;
        for (int i = 0; i < m->columnCount() && !m_twoLevel; ++i)
            m_twoLevel = m->headerData(i, Qt::Horizontal).toString().contains(kLevelSep);
        m_twoLevelKnown = true;
        return m_twoLevel;
    }

    QSize sizeHint() const override
    {
        // Qt measures the titles of up to 200 sections each time the sections are laid out anew,
        // which every reload of the rows does: the hint is kept while what it measures stays
        HintKey key{count(), hiddenSectionCount(), isSortIndicatorShown(), font(), style(), {}};
        if (orientation() == Qt::Horizontal && model()) {
            for (int i = 0; i < count(); ++i)
                key.titles << (isSectionHidden(i) ? QString() : model()->headerData(i, Qt::Horizontal).toString());
        }
        if (m_hintKnown && key == m_hintKey) return m_hint;
        QSize s = QHeaderView::sizeHint();
        if (orientation() == Qt::Horizontal) {
            s.setHeight(std::max(s.height(), 18));
            if (twoLevel()) s.setHeight(s.height() * 2);
        }
        m_hintKey = std::move(key);
        m_hint = s;
        m_hintKnown = true;
        return s;
    }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override
    {
        if (!rect.isValid()) return;
        if (!twoLevel()) {
            QHeaderView::paintSection(painter, rect, logicalIndex);
            return;
        }
        const QString title = model()->headerData(logicalIndex, Qt::Horizontal).toString();
        if (!title.contains(kLevelSep)) {
            paintPart(painter, rect, logicalIndex, title, true);
            return;
        }
        const int half = rect.height() / 2;
        // the band over every neighbouring shown column with the same upper title
        const QString top = topTitle(title);
        const int v = visualIndex(logicalIndex);
        auto sameGroup = [&](int visual) {
            const QString t = model()->headerData(this->logicalIndex(visual), Qt::Horizontal).toString();
            return t.contains(kLevelSep) && topTitle(t) == top;
        };
        // hidden columns inside the group do not split the band
        int first = v, last = v;
        for (int k = v - 1; k >= 0; --k) {
            if (isSectionHidden(this->logicalIndex(k))) continue;
            if (!sameGroup(k)) break;
            first = k;
        }
        for (int k = v + 1; k < count(); ++k) {
            if (isSectionHidden(this->logicalIndex(k))) continue;
            if (!sameGroup(k)) break;
            last = k;
        }
        const int x0 = sectionViewportPosition(this->logicalIndex(first));
        const int lastLogical = this->logicalIndex(last);
        const int x1 = sectionViewportPosition(lastLogical) + sectionSize(lastLogical);
        const QRect band(x0, rect.top(), x1 - x0, half);
        paintPart(painter, band, -1, top, false);
        paintPart(painter, QRect(rect.left(), rect.top() + half, rect.width(), rect.height() - half), logicalIndex,
                  bottomTitle(title), true);
    }

private:
    void paintPart(QPainter* painter, const QRect& r, int logicalIndex, const QString& text, bool withIndicator) const
    {
        QStyleOptionHeader opt;
        opt.initFrom(this);
        opt.rect = r;
        opt.section = std::max(0, logicalIndex);
        opt.text = text;
        opt.textAlignment = Qt::AlignCenter;
        opt.orientation = Qt::Horizontal;
        opt.state |= QStyle::State_Raised | QStyle::State_Horizontal;
        if (isEnabled()) opt.state |= QStyle::State_Enabled;
        opt.position = QStyleOptionHeader::Middle;
        opt.sortIndicator = QStyleOptionHeader::None;
        if (withIndicator && logicalIndex >= 0 && isSortIndicatorShown() && sortIndicatorSection() == logicalIndex)
            opt.sortIndicator = sortIndicatorOrder() == Qt::AscendingOrder ? QStyleOptionHeader::SortDown
                                                                             : QStyleOptionHeader::SortUp;
        painter->save();
        painter->setClipRect(r, Qt::IntersectClip);
        style()->drawControl(QStyle::CE_Header, &opt, painter, this);
        painter->restore();
    }

    // What QHeaderView::sizeHint measures: the sections shown, their titles (the row numbers of a
    // vertical header follow from the count), the sort indicator, the font and the style.
    struct HintKey {
        int count = 0, hidden = 0;
        bool sortIndicator = false;
        QFont font;
        const QStyle* style = nullptr;
        QStringList titles; // horizontal: per section, empty when hidden
        bool operator==(const HintKey& o) const
        {
            return count == o.count && hidden == o.hidden && sortIndicator == o.sortIndicator && style == o.style && font == o.font &&
                   titles == o.titles;
        }
    };
    mutable bool m_twoLevelKnown = false, m_twoLevel = false, m_hintKnown = false;
    mutable HintKey m_hintKey;
    mutable QSize m_hint;
};

// ------------------------------------------------------------------------------------------------
// The footer row under the rows, following the columns' positions and widths.

class GridFooter : public QWidget {
public:
    explicit GridFooter(DBGridEh* grid) : QWidget(grid), m_grid(grid) { setAutoFillBackground(false); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QPalette pal = m_grid->palette();
        p.fillRect(rect(), pal.color(QPalette::Button));
        QHeaderView* h = m_grid->horizontalHeader();
        p.setPen(pal.color(QPalette::Mid));
        p.drawLine(0, 0, width(), 0);
        const QFontMetrics fm(m_grid->font());
        for (int v = 0; v < h->count(); ++v) {
            const int logical = h->logicalIndex(v);
            if (h->isSectionHidden(logical)) continue;
            QRect clip;
            const QRect cell = m_grid->footerCell(logical, &clip).translated(-geometry().topLeft());
            if (cell.isEmpty() || !cell.intersects(rect())) continue;
            p.setClipRect(clip.translated(-geometry().topLeft()));
            const int w = cell.width();
            p.setPen(pal.color(QPalette::Mid));
            p.drawLine(cell.topRight(), cell.bottomRight());
            const QString field = m_grid->dataModel() ? m_grid->dataModel()->fieldAt(logical) : QString();
            const QString text = m_grid->footerText(field);
            if (text.isEmpty()) continue;
            const FooterValueType t = m_grid->footerType(field);
            const Qt::Alignment align = (t == FooterValueType::StaticText ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter;
            p.setPen(pal.color(QPalette::ButtonText));
            p.drawText(cell.adjusted(3, 0, -3, 0), int(align), fm.elidedText(text, Qt::ElideRight, w - 6));
        }
    }

private:
    DBGridEh* m_grid;
};

// ------------------------------------------------------------------------------------------------
// The frozen part: a view over the grid's model and selection model showing only the frozen
// columns, laid over the left of the grid's cells. It takes no focus: keys go to the grid, and the
// grid opens the editors of frozen cells here, where they can be seen.

class GridFrozenHeader : public GridHeaderView {
public:
    GridFrozenHeader(DBGridEh* grid, QWidget* parent) : GridHeaderView(parent), m_grid(grid) {}
    // as high as the grid's title row, so that the rows of both parts line up
    QSize sizeHint() const override
    {
        const QHeaderView* h = m_grid->horizontalHeader();
        return {GridHeaderView::sizeHint().width(), std::max(h->minimumHeight(), h->sizeHint().height())};
    }
    void reset() override
    {
        GridHeaderView::reset();
        m_grid->syncFrozen(); // a new model layout shows every section again
    }

private:
    DBGridEh* m_grid;
};

class GridFrozenView : public QTableView {
public:
    explicit GridFrozenView(DBGridEh* grid) : QTableView(grid), m_grid(grid)
    {
        setObjectName(QStringLiteral("FrozenColumns"));
        setHorizontalHeader(new GridFrozenHeader(grid, this));
        horizontalHeader()->setSectionsClickable(true);
        horizontalHeader()->setHighlightSections(false);
        horizontalHeader()->setSectionsMovable(false);
        horizontalHeader()->setStretchLastSection(false);
        verticalHeader()->hide();
        verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        setFocusPolicy(Qt::NoFocus);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setContextMenuPolicy(Qt::CustomContextMenu);
        // a menu asked for over the frozen part is the grid's (both viewports start at the same point)
        connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
            QContextMenuEvent ev(QContextMenuEvent::Mouse, at, viewport()->mapToGlobal(at));
            QCoreApplication::sendEvent(m_grid->viewport(), &ev);
        });
        for (auto sig : {&QAbstractItemView::clicked, &QAbstractItemView::doubleClicked, &QAbstractItemView::activated,
                         &QAbstractItemView::pressed})
            connect(this, sig, grid, sig);
    }

    bool editHere(const QModelIndex& index, EditTrigger trigger, QEvent* event)
    {
        followGrid();
        return QTableView::edit(index, trigger, event);
    }

    // The grid's look and behaviour, which forms set at any time (SetDBGrid, a tag, a delegate).
    void followGrid()
    {
        // each only when it differs: this runs while painting
        if (palette() != m_grid->palette()) setPalette(m_grid->palette());
        if (font() != m_grid->font()) setFont(m_grid->font());
        if (autoFillBackground() != m_grid->autoFillBackground()) setAutoFillBackground(m_grid->autoFillBackground());
        if (showGrid() != m_grid->showGrid()) setShowGrid(m_grid->showGrid());
        if (gridStyle() != m_grid->gridStyle()) setGridStyle(m_grid->gridStyle());
        if (alternatingRowColors() != m_grid->alternatingRowColors()) setAlternatingRowColors(m_grid->alternatingRowColors());
        if (wordWrap() != m_grid->wordWrap()) setWordWrap(m_grid->wordWrap());
        if (verticalScrollMode() != m_grid->verticalScrollMode()) setVerticalScrollMode(m_grid->verticalScrollMode());
        setSelectionBehavior(m_grid->selectionBehavior());
        setSelectionMode(m_grid->selectionMode());
        setEditTriggers(m_grid->editTriggers());
        if (itemDelegate() != m_grid->itemDelegate()) setItemDelegate(m_grid->itemDelegate());
        for (int l : std::as_const(m_grid->m_frozenLogical))
            if (itemDelegateForColumn(l) != m_grid->itemDelegateForColumn(l)) setItemDelegateForColumn(l, m_grid->itemDelegateForColumn(l));
    }

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override
    {
        return m_grid->moveCursor(action, modifiers);
    }
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override
    {
        // moving on from an editor here may reach a scrolling column: the grid opens that one
        if (index.isValid() && !m_grid->isFrozenLogical(index.column())) return m_grid->edit(index, trigger, event);
        return QTableView::edit(index, trigger, event);
    }
    void commitData(QWidget* editor) override
    {
        if (editor && editor->parentWidget() != viewport()) return; // the grid's editor (shared delegates)
        QTableView::commitData(editor);
    }
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override
    {
        if (editor && editor->parentWidget() != viewport()) return;
        const bool hadFocus = editor && editor->hasFocus();
        QTableView::closeEditor(editor, hint);
        const QWidget* f = QApplication::focusWidget();
        if (hadFocus && (!f || f == editor || f == this || f == viewport())) m_grid->setFocus(Qt::OtherFocusReason);
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        followGrid();
        QTableView::mousePressEvent(event);
        m_grid->setFocus(Qt::MouseFocusReason);
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        followGrid();
        QTableView::mouseDoubleClickEvent(event);
    }
    void paintEvent(QPaintEvent* event) override
    {
        followGrid();
        QTableView::paintEvent(event);
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        m_grid->setFocus(Qt::OtherFocusReason);
        QCoreApplication::sendEvent(m_grid, event);
    }
    void updateGeometries() override
    {
        QTableView::updateGeometries();
        // the grid's range, which allows for its footer
        const QScrollBar* b = m_grid->verticalScrollBar();
        verticalScrollBar()->setRange(b->minimum(), b->maximum());
        verticalScrollBar()->setPageStep(b->pageStep());
        verticalScrollBar()->setValue(b->value());
    }

private:
    DBGridEh* m_grid;
};

// ------------------------------------------------------------------------------------------------

DBGridEh::DBGridEh(QWidget* parent) : QTableView(parent)
{
    m_header = new GridHeaderView(this);
    setHorizontalHeader(m_header);
    setVerticalHeader(new GridHeaderView(this, Qt::Vertical));
    setItemDelegate(new GridCellDelegate(this));
    m_header->setSectionsClickable(true);
    m_header->setHighlightSections(false);
    m_footer = new GridFooter(this);
    m_footer->hide();
    // fixed row heights: nothing is measured per row, also with very many rows
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setWordWrap(false);
    connect(m_header, &QHeaderView::sectionResized, this, [this](int logical, int, int newSize) {
        // a hidden section reports size 0: remember the width it had for when it is shown again
        if (newSize > 0 && m_model) m_knownWidths.insert(m_model->fieldAt(logical).toLower(), newSize);
        if (m_frozen) syncFrozen();
        m_footer->update();
    });
    connect(m_header, &QHeaderView::sectionMoved, this, [this] {
        syncFrozen();
        m_footer->update();
    });
    connect(m_header, &QHeaderView::sectionCountChanged, this, [this] { syncFrozen(); });
    connect(m_header, &QHeaderView::geometriesChanged, this, [this] {
        placeFooter();
        syncFrozen();
    });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { m_footer->update(); });
}

DBGridEh::~DBGridEh()
{
    // before the grid's members go: the frozen part calls back into the grid while it is torn down
    delete m_frozen;
    m_frozen = nullptr;
}

void DBGridEh::setDataSet(tp::ClientDataSet* ds)
{
    if (m_model && dataSet() == ds) {
        // the same dataset may have changed unheard (under a signal blocker): the view reads it again
        m_model->setColumns(m_columns);
        invalidateFooters();
        return;
    }
    if (m_model) {
        disconnect(m_model, nullptr, this, nullptr);
        if (m_model->dataSet()) disconnect(m_model->dataSet(), nullptr, this, nullptr);
    }
    tp::DataSetModel* old = m_model;
    m_model = ds ? new tp::DataSetModel(ds, this) : nullptr;
    if (m_model) {
        m_model->setReadOnly(m_readOnly);
        for (auto it = m_titles.cbegin(); it != m_titles.cend(); ++it) m_model->setColumnTitle(it.key(), it.value());
        if (!m_columns.isEmpty()) m_model->setColumns(m_columns);
    }
    setModel(m_model);
    attachFrozen();
    delete old;
    m_marker = SortMarker::None;
    m_sortField.clear();
    if (!m_model) {
        invalidateFooters();
        return;
    }
    m_model->bindSelectionModel(selectionModel());
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, &DBGridEh::onModelAboutToReset);
    connect(m_model, &QAbstractItemModel::modelReset, this, &DBGridEh::onModelReset);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &DBGridEh::invalidateFooters);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &DBGridEh::invalidateFooters);
    connect(m_model, &QAbstractItemModel::dataChanged, this, &DBGridEh::invalidateFooters);
    connect(ds, &tp::ClientDataSet::afterPost, this, &DBGridEh::invalidateFooters);
    for (auto it = m_initialWidths.cbegin(); it != m_initialWidths.cend(); ++it) setFieldColumnWidth(it.key(), it.value());
    if (!m_pending.isEmpty() && m_header->count() > 0) {
        applyLayout(m_pending);
        m_pending.clear();
    }
    updateSortIndicator();
    // rows already there: their columns open as wide as they need, past the widths just given
    if (m_model->rowCount() > 0) fitColumnsToContent(0, m_model->rowCount() - 1);
    invalidateFooters();
}

tp::ClientDataSet* DBGridEh::dataSet() const { return m_model ? m_model->dataSet() : nullptr; }

// ---------------------------------------------------------------- columns

void DBGridEh::addColumn(const QString& field, const QString& title, int width, ColumnKind kind)
{
    if (kind != ColumnKind::Plain) setColumnKind(field, kind);
    m_columns.append(field);
    if (width > 0) m_initialWidths.insert(field.toLower(), width);
    if (!title.isEmpty()) m_titles.insert(field.toLower(), title);
    if (!m_model) return;
    if (!title.isEmpty()) m_model->setColumnTitle(field, title);
    m_model->setColumns(m_columns);
    if (width > 0) setFieldColumnWidth(field, width);
}

void DBGridEh::clearColumns()
{
    m_columns.clear();
    m_initialWidths.clear();
    m_titles.clear();
    if (m_model) m_model->setColumns({});
}

// Whether the grid shows these columns already, as setColumns would lay them out: the same fields in
// this order, with these titles, widths, footers and kinds.
bool DBGridEh::showsColumns(const QList<GridColumn>& columns) const
{
    if (!m_model || m_columns.size() != columns.size() || m_header->count() != columns.size()) return false;
    for (int i = 0; i < columns.size(); ++i) {
        const GridColumn& c = columns.at(i);
        const QString key = c.field.toLower();
        if (m_columns.at(i) != c.field || m_model->fieldAt(m_header->logicalIndex(i)) != c.field) return false;
        if (m_titles.value(key) != c.title || m_initialWidths.value(key) != std::max(0, c.width)) return false;
        if (c.width > 0 && fieldColumnWidth(c.field) != c.width) return false;
        if (c.footer != FooterValueType::None) {
            const auto f = m_footers.constFind(key);
            if (f == m_footers.cend() || f->type != c.footer || f->text != c.footerText) return false;
        }
        if (c.kind != ColumnKind::Plain && columnKind(c.field) != c.kind) return false;
    }
    return true;
}

void DBGridEh::setColumns(const QList<GridColumn>& columns)
{
    // a query that lays out the columns it shows already (the same warehouses again) keeps them:
    // laying out a hundred columns anew costs more than the rows
    if (showsColumns(columns)) return;
    m_columns.clear();
    m_initialWidths.clear();
    m_titles.clear();
    for (const GridColumn& c : columns) {
        const QString key = c.field.toLower();
        m_columns.append(c.field);
        if (c.width > 0) m_initialWidths.insert(key, c.width);
        if (!c.title.isEmpty()) m_titles.insert(key, c.title);
        if (c.footer != FooterValueType::None) m_footers.insert(key, {c.footer, c.footerText});
        if (c.kind != ColumnKind::Plain) setColumnKind(c.field, c.kind);
    }
    if (m_model) {
        const bool frozenSync = m_inFrozenSync;
        m_inFrozenSync = true; // once, below
        for (const GridColumn& c : columns)
            if (!c.title.isEmpty()) m_model->setColumnTitle(c.field, c.title);
        m_model->setColumns(m_columns);
        for (const GridColumn& c : columns)
            if (c.width > 0) setFieldColumnWidth(c.field, c.width);
        // shown in the order given: columns the grid had before do not keep their old places
        QList<LayoutEntry> order;
        for (const GridColumn& c : columns) order.append({c.field, 0, isColumnVisible(c.field)});
        applyLayout(order);
        // rows already shown: the widths just given grow to what the cells need
        if (m_model->rowCount() > 0) fitColumnsToContent(0, m_model->rowCount() - 1);
        m_snapshot = captureLayout();
        m_inFrozenSync = frozenSync;
        syncFrozen();
    }
    updateGeometries();
    invalidateFooters();
}

QStringList DBGridEh::columnFields() const
{
    QStringList out;
    if (!m_model) return out;
    for (int v = 0; v < m_header->count(); ++v) out.append(m_model->fieldAt(m_header->logicalIndex(v)));
    return out;
}

QStringList DBGridEh::visibleColumnFields() const
{
    QStringList out;
    if (!m_model) return out;
    for (int v = 0; v < m_header->count(); ++v) {
        const int l = m_header->logicalIndex(v);
        if (!m_header->isSectionHidden(l)) out.append(m_model->fieldAt(l));
    }
    return out;
}

int DBGridEh::logicalColumn(const QString& field) const { return m_model ? m_model->columnOf(field) : -1; }

QString DBGridEh::columnTitle(const QString& field) const { return m_model ? m_model->columnTitle(field) : field; }

void DBGridEh::setColumnTitle(const QString& field, const QString& title)
{
    m_titles.insert(field.toLower(), title);
    if (m_model) m_model->setColumnTitle(field, title);
    m_header->updateGeometry();
    updateGeometries();
}

void DBGridEh::setColumnVisible(const QString& field, bool visible)
{
    const int c = logicalColumn(field);
    if (c >= 0) m_header->setSectionHidden(c, !visible);
    syncFrozen();
    m_footer->update();
}

bool DBGridEh::isColumnVisible(const QString& field) const
{
    const int c = logicalColumn(field);
    return c >= 0 && !m_header->isSectionHidden(c);
}

void DBGridEh::setFieldColumnWidth(const QString& field, int width)
{
    const int c = logicalColumn(field);
    if (c >= 0 && width > 0) m_header->resizeSection(c, width);
}

int DBGridEh::fieldColumnWidth(const QString& field) const
{
    const int c = logicalColumn(field);
    if (c < 0) return 0;
    const int w = m_header->sectionSize(c);
    if (w > 0) return w;
    return m_knownWidths.value(field.toLower(), m_header->defaultSectionSize());
}

// ---------------------------------------------------------------- column kinds

void DBGridEh::setColumnKind(const QString& field, ColumnKind kind)
{
    const QString key = field.toLower();
    if (kind == ColumnKind::Plain) m_kinds.remove(key);
    else m_kinds.insert(key, kind);
    applyColumnKind(field, kind);
    invalidateFooters();
}

void DBGridEh::setColumnKind(const QStringList& fields, ColumnKind kind)
{
    for (const QString& f : fields) setColumnKind(f, kind);
}

void DBGridEh::setColumnKind(std::initializer_list<const char*> fields, ColumnKind kind)
{
    for (const char* f : fields) setColumnKind(QString::fromLatin1(f), kind);
}

ColumnKind DBGridEh::columnKind(const QString& field) const { return m_kinds.value(field.toLower(), ColumnKind::Plain); }

QString DBGridEh::moneyText(const QVariant& v)
{
    if (!v.isValid() || v.isNull()) return QString();
    if (v.userType() == qMetaTypeId<tp::Currency>()) return v.value<tp::Currency>().toString(2);
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok) return v.toString();
    return tp::Currency::fromDouble(d).toString(2);
}

// The model's side of a kind: the money text, the check box.
void DBGridEh::applyColumnKind(const QString& field, ColumnKind kind)
{
    if (!m_model) return;
    m_model->setDisplayFormatter(field, kind == ColumnKind::Money ? tp::DataSetModel::Formatter(&DBGridEh::moneyText)
                                                                  : tp::DataSetModel::Formatter());
    m_model->setCheckColumn(field, kind == ColumnKind::Check);
    // the kind changes this column's texts alone
    const int c = logicalColumn(field);
    if (c >= 0 && m_model->rowCount() > 0) fitColumnsToContent(0, m_model->rowCount() - 1, c, c);
}

// A column grows to show the widest text of these rows in full (never narrower than the form made
// it: the column does not jump as lines come and go): a serial to any width, any other text (a
// document number, a date and time, an amount, a name) up to kFittedWidth. Check boxes keep theirs.
void DBGridEh::fitColumnsToContent(int firstRow, int lastRow, int firstColumn, int lastColumn)
{
    if (!m_model || m_model->rowCount() == 0) return;
    constexpr int kFittedWidth = 320;
    // below this many rows every text is measured; above it the stored column is scanned
    constexpr int kMeasuredRows = 64;
    const QFontMetrics fm(font());
    const int padding = 2 * style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 8;
    const tp::ClientDataSet* ds = m_model->dataSet();
    const int rows = m_model->rowCount();
    firstRow = std::max(0, firstRow);
    lastRow = std::min(lastRow, rows - 1);
    if (lastRow < firstRow) return;
    const bool editing = ds && (ds->State() == tp::DataSetState::Edit || ds->State() == tp::DataSetState::Insert);
    // A stored text's width is estimated from its UTF-8 bytes: an ASCII character by its advance,
    // read once, any other by that of a full-width character; the widest by that estimate is then
    // measured as shown. A number's widest text is that of its largest or its smallest value.
    // Formatting and shaping each of 200,000 cells took a second of every query.
    std::array<int, 0x80> ascii;
    ascii.fill(-1);
    const int wide = fm.horizontalAdvance(QChar(0x4E2D));
    const int endColumn = lastColumn < 0 ? m_model->columnCount() - 1 : std::min(lastColumn, m_model->columnCount() - 1);
    for (int c = std::max(0, firstColumn); c <= endColumn; ++c) {
        const QString field = m_model->fieldAt(c);
        if (field.isEmpty()) continue;
        const ColumnKind kind = m_kinds.value(field.toLower(), ColumnKind::Plain);
        if (kind == ColumnKind::Check || m_model->data(m_model->index(firstRow, c), Qt::CheckStateRole).isValid()) continue;
        const int limit = kind == ColumnKind::Serial ? std::numeric_limits<int>::max() : kFittedWidth;
        const int now = fieldColumnWidth(field);
        if (now >= limit) continue;

        QVarLengthArray<int, 4> candidates; // view rows
        const tp::PacketColumn* stored = ds && lastRow - firstRow >= kMeasuredRows ? ds->storedColumn(m_model->fieldIndexAt(c)) : nullptr;
        if (stored && stored->hasLoose()) stored = nullptr;
        const tp::FieldType type = stored ? stored->type() : tp::FieldType::Blob;
        if (stored && tp::isTextField(type)) {
            int best = -1, bestRow = -1;
            for (int r = firstRow; r <= lastRow; ++r) {
                const int s = ds->storageRowAt(r);
                if (stored->isNull(s)) continue;
                const QByteArrayView b = stored->bytes(s);
                int sum = 0;
                for (const char ch : b) {
                    const auto u = uchar(ch);
                    if (u < 0x80) {
                        int& a = ascii[u];
                        if (a < 0) a = fm.horizontalAdvance(QLatin1Char(char(u)));
                        sum += a;
                    } else if ((u & 0xC0) != 0x80) {
                        sum += wide; // the lead byte of a character; its continuation bytes add nothing
                    }
                }
                if (sum > best) {
                    best = sum;
                    bestRow = r;
                }
            }
            if (bestRow >= 0) candidates.append(bestRow);
        } else if (stored && (type == tp::FieldType::Integer || type == tp::FieldType::LargeInt || type == tp::FieldType::Currency ||
                              type == tp::FieldType::Float)) {
            int minRow = -1, maxRow = -1;
            double lo = 0, hi = 0;
            for (int r = firstRow; r <= lastRow; ++r) {
                const int s = ds->storageRowAt(r);
                if (stored->isNull(s)) continue;
                const double v = type == tp::FieldType::Float ? stored->real(s) : double(stored->integer(s));
                if (minRow < 0 || v < lo) { lo = v; minRow = r; }
                if (maxRow < 0 || v > hi) { hi = v; maxRow = r; }
            }
            if (minRow >= 0) candidates.append(minRow);
            if (maxRow >= 0 && maxRow != minRow) candidates.append(maxRow);
        } else if (stored) {
            candidates.append(firstRow); // a flag's or a blob's text does not vary in width
        } else {
            // a few rows, or cells kept otherwise: every text as shown
            int widest = 0;
            for (int r = firstRow; r <= lastRow; ++r)
                widest = std::max(widest, fm.horizontalAdvance(m_model->data(m_model->index(r, c), Qt::DisplayRole).toString()));
            if (widest > 0) candidates.append(-1 - widest); // a width already measured
        }
        if (editing && stored && ds->RecNo() >= 1) candidates.append(ds->RecNo() - 1);
        int widest = 0;
        for (const int r : candidates)
            widest = std::max(widest, r < 0 ? -1 - r : fm.horizontalAdvance(m_model->data(m_model->index(r, c), Qt::DisplayRole).toString()));
        if (widest == 0) continue;
        const int wanted = std::min(limit, widest + padding);
        if (wanted <= now) continue;
        if (m_header->isSectionHidden(c)) m_knownWidths.insert(field.toLower(), wanted);
        else m_header->resizeSection(c, wanted);
    }
}

void DBGridEh::setModel(QAbstractItemModel* model)
{
    QTableView::setModel(model);
    if (!m_model || model != m_model) return;
    for (auto it = m_kinds.cbegin(); it != m_kinds.cend(); ++it) applyColumnKind(it.key(), it.value());
    // after a reset: onModelReset, once the layout is back
    connect(m_model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) { fitColumnsToContent(first, last); });
    connect(m_model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& from, const QModelIndex& to) {
        fitColumnsToContent(from.row(), to.row(), from.column(), to.column());
    });
}

QString DBGridEh::cellText(int row, const QString& field) const
{
    if (!m_model) return QString();
    const int c = logicalColumn(field);
    if (c < 0) return QString();
    const QModelIndex idx = m_model->index(row, c);
    const QVariant check = m_model->data(idx, Qt::CheckStateRole);
    if (check.isValid()) return check.toInt() == Qt::Checked ? QStringLiteral("√") : QString();
    return m_model->data(idx, Qt::DisplayRole).toString();
}

bool DBGridEh::twoLevelTitles() const { return m_header->twoLevel(); }

// ---------------------------------------------------------------- layout snapshot across reloads

QList<DBGridEh::LayoutEntry> DBGridEh::captureLayout() const
{
    QList<LayoutEntry> out;
    if (!m_model) return out;
    for (int v = 0; v < m_header->count(); ++v) {
        const int l = m_header->logicalIndex(v);
        const QString f = m_model->fieldAt(l);
        if (f.isEmpty()) continue;
        out.append({f, fieldColumnWidth(f), !m_header->isSectionHidden(l)});
    }
    return out;
}

void DBGridEh::applyLayout(const QList<LayoutEntry>& layout)
{
    if (!m_model) return;
    // the frozen part follows once, after every column has its place
    const bool frozenSync = m_inFrozenSync;
    m_inFrozenSync = true;
    int target = 0;
    for (const LayoutEntry& e : layout) {
        const int l = logicalColumn(e.field);
        if (l < 0) continue;
        const int from = m_header->visualIndex(l);
        if (from != target) m_header->moveSection(from, target);
        ++target;
        if (e.width > 0) {
            m_header->setSectionHidden(l, false);
            m_header->resizeSection(l, e.width);
        }
        m_header->setSectionHidden(l, !e.visible);
    }
    m_inFrozenSync = frozenSync;
    syncFrozen();
}

void DBGridEh::onModelAboutToReset()
{
    if (m_header->count() > 0) m_snapshot = captureLayout();
}

void DBGridEh::onModelReset()
{
    if (!m_pending.isEmpty() && m_header->count() > 0) {
        applyLayout(m_pending);
        m_pending.clear();
    } else {
        applyLayout(m_snapshot);
    }
    // a new answer drops the sort: Select_SQL clears the index
    if (!m_inSort && m_marker != SortMarker::None) {
        const tp::ClientDataSet* ds = dataSet();
        if (!ds || ds->IndexName().compare(QLatin1String("px"), Qt::CaseInsensitive) != 0) {
            m_marker = SortMarker::None;
            m_sortField.clear();
            updateSortIndicator();
        }
    }
    if (m_model && m_model->rowCount() > 0) fitColumnsToContent(0, m_model->rowCount() - 1);
    invalidateFooters();
    updateGeometries();
}

// ---------------------------------------------------------------- footers

void DBGridEh::setFooter(const QString& field, FooterValueType type, const QString& text)
{
    if (type == FooterValueType::None) m_footers.remove(field.toLower());
    else m_footers.insert(field.toLower(), {type, text});
    updateGeometries();
    invalidateFooters();
}

void DBGridEh::setFooterTotals(const QHash<QString, QVariant>& totals)
{
    m_footerTotals.clear();
    for (auto it = totals.cbegin(); it != totals.cend(); ++it) m_footerTotals.insert(it.key().toLower(), it.value());
    invalidateFooters();
}

FooterValueType DBGridEh::footerType(const QString& field) const
{
    const auto it = m_footers.constFind(field.toLower());
    return it == m_footers.cend() ? FooterValueType::None : it->type;
}

// Each footer is worked out when it is first asked for after a change: a grid with a hundred summed
// columns sums only those in sight.
QString DBGridEh::footerText(const QString& field) const
{
    if (m_footersStale) {
        m_footerCache.clear();
        m_footersStale = false;
    }
    const QString key = field.toLower();
    const auto cached = m_footerCache.constFind(key);
    if (cached != m_footerCache.cend()) return *cached;
    const auto def = m_footers.constFind(key);
    const QString text = def == m_footers.cend() ? QString() : computeFooter(key, *def);
    m_footerCache.insert(key, text);
    return text;
}

void DBGridEh::invalidateFooters()
{
    m_footersStale = true;
    if (m_footers.isEmpty() || m_footerUpdateQueued) return;
    // many changes in a row (a load, a walk over the lines) give one recomputation
    m_footerUpdateQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_footerUpdateQueued = false;
        m_footer->update();
        emit footersChanged();
    });
}

QString DBGridEh::computeFooter(const QString& key, const FooterDef& d) const
{
    const tp::ClientDataSet* ds = dataSet();
    QString text;
    switch (d.type) {
    case FooterValueType::StaticText: text = d.text; break;
    case FooterValueType::Count:
        if (const auto total = m_footerTotals.constFind(key); total != m_footerTotals.cend()) text = QString::number(total->toLongLong());
        else text = QString::number(ds && ds->Active() ? ds->RecordCount() : 0);
        break;
    case FooterValueType::Sum:
    case FooterValueType::Avg: {
        if (!ds || !ds->Active()) break;
        const int c = ds->FieldIndex(key);
        if (c < 0) break;
        const tp::FieldType t = ds->fields()[c].type;
        const auto total = d.type == FooterValueType::Sum ? m_footerTotals.constFind(key) : m_footerTotals.cend();
        QVariant v = total != m_footerTotals.cend() ? *total : d.type == FooterValueType::Sum ? ds->Sum(key) : ds->Avg(key);
        const bool money = t == tp::FieldType::Currency || columnKind(key) == ColumnKind::Money;
        if (!v.isValid()) {
            if (d.type == FooterValueType::Sum) text = money ? QStringLiteral("0.00") : QStringLiteral("0");
            break;
        }
        if (money)
            text = moneyText(v);
        else if (v.canConvert<tp::Currency>() && v.userType() == qMetaTypeId<tp::Currency>())
            text = v.value<tp::Currency>().toString(2);
        else if (v.userType() == QMetaType::Double)
            text = tp::DataSetModel::formatValue(tp::FieldType::Float, v);
        else
            text = v.toString();
        if (!d.text.isEmpty()) text = d.text + text;
        break;
    }
    case FooterValueType::None: break;
    }
    return text;
}

int DBGridEh::footerHeight() const { return m_footers.isEmpty() ? 0 : fontMetrics().height() + 6; }

// The footer sits directly under the rows, across the indicator and the columns.
void DBGridEh::placeFooter()
{
    const int h = footerHeight();
    if (h == 0) {
        m_footer->hide();
        return;
    }
    const QRect vg = viewport()->geometry();
    const int left = verticalHeader()->isHidden() ? vg.left() : vg.left() - verticalHeader()->width();
    m_footer->setGeometry(left, vg.bottom() + 1, vg.right() + 1 - left, h);
    m_footer->show();
    m_footer->raise();
    m_footer->update();
}

void DBGridEh::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    placeFooter();
    placeFrozen();
}

// The table lays out its headers and scroll bars for a viewport down to the bottom edge (it sets the
// viewport's margins with none at the bottom); with a footer the viewport ends above it, so the
// vertical range is recomputed for the shorter viewport. That range is set before the footer's
// margin: setting the margin lays out the scroll bars at once, and a bar shown or hidden by the
// table's range and then flipped back by the footer's range would resize the viewport, which lays
// the grid out again, for ever.
void DBGridEh::updateGeometries()
{
    if (m_inGeometry) return;
    m_inGeometry = true;
    for (int pass = 0; pass < 3; ++pass) {
        QTableView::updateGeometries();
        const int fh = footerHeight();
        if (fh == 0) break;
        const QMargins m = viewportMargins();
        const QSize before = viewport()->size();
        fitVerticalRange(std::max(0, before.height() - (fh - m.bottom())));
        setViewportMargins(m.left(), m.top(), m.right(), fh);
        const QSize laidOut = viewport()->size();
        fitVerticalToViewport();
        if (viewport()->size() == laidOut) break;
    }
    m_inGeometry = false;
    placeFooter();
    placeFrozen();
}

void DBGridEh::fitVerticalToViewport()
{
    QHeaderView* vh = verticalHeader();
    const QRect vg = viewport()->geometry();
    if (!vh->isHidden()) vh->setGeometry(vg.left() - vh->width(), vg.top(), vh->width(), vg.height());
    fitVerticalRange(vg.height());
}

void DBGridEh::fitVerticalRange(int height)
{
    QHeaderView* vh = verticalHeader();
    QScrollBar* bar = verticalScrollBar();
    if (verticalScrollMode() == QAbstractItemView::ScrollPerItem) {
        // rows that fit when the last row is at the bottom (as many as are visible, no more)
        int rows = 0;
        int used = 0;
        for (int v = vh->count() - 1; v >= 0; --v) {
            const int l = vh->logicalIndex(v);
            if (vh->isSectionHidden(l)) continue;
            used += vh->sectionSize(l);
            if (used > height) break;
            ++rows;
        }
        const int shown = vh->count() - vh->hiddenSectionCount();
        bar->setRange(0, std::max(0, shown - rows));
        bar->setPageStep(std::max(1, rows));
    } else {
        bar->setPageStep(height);
        bar->setRange(0, std::max(0, vh->length() - height));
    }
}

void DBGridEh::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    if (dx) m_footer->update();
}

// ---------------------------------------------------------------- frozen columns

void DBGridEh::setFrozenCols(int count)
{
    count = std::max(0, count);
    if (count == m_frozenCols) return;
    m_frozenCols = count;
    if (count == 0) {
        delete m_frozen;
        m_frozen = nullptr;
        m_frozenLogical.clear();
        setHorizontalScrollMode(m_unfrozenHorizontalMode);
        m_footer->update();
        return;
    }
    if (!m_frozen) {
        m_unfrozenHorizontalMode = horizontalScrollMode();
        // by pixels: scrolling by whole columns would slide columns under the frozen part
        setHorizontalScrollMode(ScrollPerPixel);
        m_frozen = new GridFrozenView(this);
        connect(m_frozen->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int logical, int, int newSize) {
            // the operator widened a frozen column on the frozen part
            if (!m_inFrozenSync && newSize > 0 && m_header->sectionSize(logical) != newSize) m_header->resizeSection(logical, newSize);
        });
        connect(m_frozen->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int logical) {
            if (m_titleSorting) DsSort(logical);
        });
        connect(m_frozen->verticalScrollBar(), &QScrollBar::valueChanged, verticalScrollBar(), &QScrollBar::setValue);
        connect(verticalScrollBar(), &QScrollBar::valueChanged, m_frozen->verticalScrollBar(), &QScrollBar::setValue);
        attachFrozen();
    }
    syncFrozen();
}

QTableView* DBGridEh::frozenView() const { return m_frozen; }

QStringList DBGridEh::frozenColumnFields() const
{
    QStringList out;
    if (m_model)
        for (int l : m_frozenLogical) out.append(m_model->fieldAt(l));
    return out;
}

// The frozen part shows the grid's model through the grid's selection model.
void DBGridEh::attachFrozen()
{
    if (!m_frozen) return;
    m_frozen->setModel(m_model);
    QItemSelectionModel* made = m_frozen->selectionModel(); // its own, made by setModel
    if (m_model && made != selectionModel()) {
        m_frozen->setSelectionModel(selectionModel());
        if (made) made->deleteLater();
    }
    syncFrozen();
}

int DBGridEh::frozenWidth() const
{
    if (!m_frozen || m_frozenLogical.isEmpty()) return 0;
    int w = 0;
    for (int l : m_frozenLogical) w += m_header->sectionSize(l);
    return std::min(w, viewport()->width());
}

// The frozen part follows what the grid shows: which columns are the first shown ones, their order,
// widths and titles, the row height and the grid's look and behaviour.
void DBGridEh::syncFrozen()
{
    if (!m_frozen || m_inFrozenSync) return;
    m_inFrozenSync = true;
    QHeaderView* fh = m_frozen->horizontalHeader();
    m_frozenLogical.clear();
    if (m_model && fh->count() == m_header->count()) {
        for (int v = 0; v < m_header->count() && m_frozenLogical.size() < m_frozenCols; ++v) {
            const int l = m_header->logicalIndex(v);
            if (!m_header->isSectionHidden(l)) m_frozenLogical.append(l);
        }
        for (int v = 0; v < m_header->count(); ++v) {
            const int l = m_header->logicalIndex(v);
            const int at = fh->visualIndex(l);
            if (at != v) fh->moveSection(at, v);
        }
        for (int l = 0; l < fh->count(); ++l) {
            const bool frozen = m_frozenLogical.contains(l);
            if (fh->isSectionHidden(l) == frozen) fh->setSectionHidden(l, !frozen);
            if (frozen && fh->sectionSize(l) != m_header->sectionSize(l)) fh->resizeSection(l, m_header->sectionSize(l));
        }
        fh->setSortIndicatorShown(m_header->isSortIndicatorShown());
        fh->setSortIndicator(m_header->sortIndicatorSection(), m_header->sortIndicatorOrder());
    }
    fh->setVisible(!m_header->isHidden());
    fh->setMinimumHeight(m_header->minimumHeight());
    QHeaderView* vh = verticalHeader();
    QHeaderView* fv = m_frozen->verticalHeader();
    fv->setMinimumSectionSize(vh->minimumSectionSize());
    fv->setDefaultSectionSize(vh->defaultSectionSize());
    m_frozen->followGrid();
    m_inFrozenSync = false;
    placeFrozen();
}

void DBGridEh::placeFrozen()
{
    if (!m_frozen) return;
    const int w = frozenWidth();
    if (w <= 0 || !m_model) {
        m_frozen->hide();
        m_footer->update();
        return;
    }
    const QRect vg = viewport()->geometry();
    const int titleHeight = m_header->isHidden() ? 0 : vg.top() - m_header->geometry().top();
    m_frozen->setGeometry(vg.left(), vg.top() - titleHeight, w, vg.height() + titleHeight);
    QScrollBar* b = m_frozen->verticalScrollBar();
    b->setRange(verticalScrollBar()->minimum(), verticalScrollBar()->maximum());
    b->setPageStep(verticalScrollBar()->pageStep());
    b->setValue(verticalScrollBar()->value());
    m_frozen->show();
    m_frozen->raise();
    m_footer->update();
}

QRect DBGridEh::footerCell(int logical, QRect* clip) const
{
    const QRect fg = m_footer->geometry();
    const int left = viewport()->geometry().left();
    const int frozenRight = left + frozenWidth();
    const bool frozen = isFrozenLogical(logical);
    const int x = left + (frozen ? m_header->sectionPosition(logical) : m_header->sectionViewportPosition(logical));
    if (clip)
        *clip = frozen ? QRect(left, fg.top(), frozenRight - left, fg.height())
                       : QRect(frozenRight, fg.top(), fg.right() + 1 - frozenRight, fg.height());
    return {x, fg.top(), m_header->sectionSize(logical), fg.height()};
}

QRect DBGridEh::footerCellRect(const QString& field) const
{
    const int c = logicalColumn(field);
    if (c < 0 || m_header->isSectionHidden(c) || footerHeight() == 0) return {};
    QRect clip;
    return footerCell(c, &clip).intersected(clip);
}

// A frozen cell is always in sight sideways; another one is brought out from under the frozen part.
void DBGridEh::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    if (!m_frozen || !index.isValid() || m_frozenLogical.isEmpty()) {
        QTableView::scrollTo(index, hint);
        return;
    }
    QScrollBar* bar = horizontalScrollBar();
    const int keep = bar->value();
    QTableView::scrollTo(index, hint);
    if (isFrozenLogical(index.column())) {
        bar->setValue(keep);
        return;
    }
    const int covered = frozenWidth() - columnViewportPosition(index.column());
    if (covered > 0) bar->setValue(bar->value() - covered);
}

// Frozen cells are edited on the frozen part, where the editor can be seen.
bool DBGridEh::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    if (m_frozen && index.isValid() && isFrozenLogical(index.column())) return m_frozen->editHere(index, trigger, event);
    return QTableView::edit(index, trigger, event);
}

// With frozen columns both parts hear the same delegates: each closes only its own editors.
void DBGridEh::commitData(QWidget* editor)
{
    if (m_frozen && editor && editor->parentWidget() != viewport()) return;
    QTableView::commitData(editor);
}

void DBGridEh::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    if (m_frozen && editor && editor->parentWidget() != viewport()) return;
    QTableView::closeEditor(editor, hint);
}

// ---------------------------------------------------------------- look

void DBGridEh::applyStandardLook()
{
    QPalette pal = palette();
    pal.setColor(QPalette::Base, QColor(231, 245, 251));
    setPalette(pal);
    setAutoFillBackground(true);
    verticalHeader()->setVisible(true);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    const int rowHeight = std::max(15, fontMetrics().height() + 4);
    verticalHeader()->setMinimumSectionSize(std::min(rowHeight, 15));
    verticalHeader()->setDefaultSectionSize(rowHeight);
    verticalHeader()->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_header->setMinimumHeight(18);
    m_header->setSectionsMovable(true);
    m_header->setSectionResizeMode(QHeaderView::Interactive);
    m_header->setStretchLastSection(false);
    m_header->setSectionsClickable(true);
    setShowGrid(true);
    setTabKeyNavigation(true);
    m_enterAsTab = true;
    m_findDialog = true;
    syncFrozen();
}

void DBGridEh::setReadOnly(bool on)
{
    m_readOnly = on;
    if (m_model) m_model->setReadOnly(on);
}

void DBGridEh::setTitleSorting(bool on)
{
    if (on == m_titleSorting) return;
    m_titleSorting = on;
    if (on) connect(m_header, &QHeaderView::sectionClicked, this, &DBGridEh::DsSort);
    else disconnect(m_header, &QHeaderView::sectionClicked, this, &DBGridEh::DsSort);
}

// ---------------------------------------------------------------- sorting

DBGridEh::SortMarker DBGridEh::sortMarker(const QString& field) const
{
    return field.compare(m_sortField, Qt::CaseInsensitive) == 0 && !m_sortField.isEmpty() ? m_marker : SortMarker::None;
}

void DBGridEh::DsSort(int logicalColumn)
{
    tp::ClientDataSet* ds = dataSet();
    if (!m_model || !ds || !ds->Active()) return;
    const int c = m_model->fieldIndexAt(logicalColumn);
    if (c < 0 || ds->fields()[c].type == tp::FieldType::Memo) return;
    const QString field = m_model->fieldAt(logicalColumn);
    emit aboutToSort();
    // the marker before this click: another column starts from none
    const SortMarker before = sortMarker(field);
    const bool descending = before != SortMarker::Down;
    m_inSort = true;
    m_model->sort(logicalColumn, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    m_inSort = false;
    m_sortField = field;
    m_marker = before == SortMarker::Down ? SortMarker::Up : SortMarker::Down;
    updateSortIndicator();
}

void DBGridEh::updateSortIndicator()
{
    const int c = m_sortField.isEmpty() ? -1 : logicalColumn(m_sortField);
    if (c < 0 || m_marker == SortMarker::None) {
        m_header->setSortIndicatorShown(false);
        m_header->setSortIndicator(-1, Qt::AscendingOrder);
        syncFrozen();
        return;
    }
    const tp::ClientDataSet* ds = dataSet();
    const bool desc = ds && ds->isIndexDescending();
    m_header->setSortIndicatorShown(true);
    m_header->setSortIndicator(c, desc ? Qt::DescendingOrder : Qt::AscendingOrder);
    syncFrozen();
}

// ---------------------------------------------------------------- layout in Grid.ini

QString DBGridEh::layoutKeyPrefix() const
{
    return objectName().isEmpty() ? QStringLiteral("DBGridEh") : objectName();
}

// Keys: "<grid>.Columns" = "field,width,visible;..." in display order, "<grid>.RowHeight".
void DBGridEh::SaveGridLayoutIni(const QString& fileName, const QString& section)
{
    QStringList parts;
    for (const LayoutEntry& e : captureLayout())
        parts.append(QStringLiteral("%1,%2,%3").arg(e.field).arg(e.width).arg(e.visible ? 1 : 0));
    tp::IniFile ini(fileName);
    const QString p = layoutKeyPrefix();
    ini.WriteString(section, p + QStringLiteral(".Columns"), parts.join(QLatin1Char(';')));
    ini.WriteInteger(section, p + QStringLiteral(".RowHeight"), verticalHeader()->defaultSectionSize());
}

void DBGridEh::RestoreGridLayoutIni(const QString& fileName, const QString& section)
{
    const tp::IniFile ini(fileName);
    const QString p = layoutKeyPrefix();
    const QString cols = ini.ReadString(section, p + QStringLiteral(".Columns"));
    QList<LayoutEntry> layout;
    for (const QString& part : cols.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList f = part.split(QLatin1Char(','));
        if (f.size() < 3 || f[0].trimmed().isEmpty()) continue;
        bool okW = false, okV = false;
        const int w = f[1].trimmed().toInt(&okW);
        const int vis = f[2].trimmed().toInt(&okV);
        if (!okW || !okV) continue;
        layout.append({f[0].trimmed(), std::clamp(w, 0, 5000), vis != 0});
    }
    if (!layout.isEmpty()) {
        if (!m_model || m_header->count() == 0) {
            // no columns yet (every field of a dataset not open yet): applied when they come
            m_pending = layout;
        } else {
            applyLayout(layout);
            m_snapshot = captureLayout();
        }
    }
    const int rh = ini.ReadInteger(section, p + QStringLiteral(".RowHeight"), 0);
    if (rh >= 10 && rh <= 200) verticalHeader()->setDefaultSectionSize(rh);
    syncFrozen();
    m_footer->update();
}

// ---------------------------------------------------------------- keys, find, hints

void DBGridEh::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && m_enterAsTab && editTriggers() != QAbstractItemView::NoEditTriggers && state() != EditingState &&
        event->modifiers() == Qt::NoModifier) {
        const QModelIndex next = moveCursor(MoveNext, Qt::NoModifier);
        if (next.isValid()) setCurrentIndex(next);
        event->accept();
        return;
    }
    if (m_findDialog && event->matches(QKeySequence::Find)) {
        findInColumn();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void DBGridEh::findInColumn()
{
    if (!m_model || m_model->rowCount() == 0) return;
    bool ok = false;
    const QString text = QInputDialog::getText(this, QStringLiteral("查找"), QStringLiteral("查找内容："), QLineEdit::Normal, QString(), &ok);
    if (!ok || text.isEmpty()) return;
    const QModelIndex cur = currentIndex();
    const int col = cur.isValid() ? cur.column() : m_header->logicalIndex(0);
    const QString field = m_model->fieldAt(col);
    const int rows = m_model->rowCount();
    const int start = cur.isValid() ? cur.row() + 1 : 0;
    for (int i = 0; i < rows; ++i) {
        const int r = (start + i) % rows;
        if (cellText(r, field).contains(text, Qt::CaseInsensitive)) {
            setCurrentIndex(m_model->index(r, col));
            scrollTo(currentIndex());
            return;
        }
    }
}

bool DBGridEh::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip && m_showHints && m_model) {
        auto* he = static_cast<QHelpEvent*>(event);
        const QModelIndex idx = indexAt(he->pos());
        if (idx.isValid()) {
            const QString text = m_model->data(idx, Qt::DisplayRole).toString();
            if (!text.isEmpty() && fontMetrics().horizontalAdvance(text) + 6 > columnWidth(idx.column())) {
                QToolTip::showText(he->globalPos(), text, viewport(), visualRect(idx));
                return true;
            }
        }
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QTableView::viewportEvent(event);
}

// ---------------------------------------------------------------- SetDBGrid

namespace U_Public {

namespace {

// The form a widget belongs to: the nearest window, or the nearest embedded form (a docked "F_…").
const QWidget* owningForm(const QWidget* w)
{
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (p->isWindow() || p->objectName().startsWith(QLatin1String("F_"))) return p;
    return nullptr;
}

} // namespace

void SetDBGrid(QWidget* Sender)
{
    if (!Sender) return;
    for (DBGridEh* g : Sender->findChildren<DBGridEh*>()) {
        if (owningForm(g) != Sender) continue;
        g->applyStandardLook();
        switch (g->tag()) {
        case 0:
            g->setTitleSorting(true);
            g->setEditTriggers(QAbstractItemView::NoEditTriggers);
            g->setReadOnly(true);
            g->setSelectionBehavior(QAbstractItemView::SelectRows);
            break;
        case 1:
            g->setTitleSorting(false);
            g->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                               QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
            g->setReadOnly(false);
            g->setSelectionBehavior(QAbstractItemView::SelectItems);
            break;
        case 2:
            g->setTitleSorting(true);
            g->setShowHints(true);
            break;
        default: break;
        }
    }
}

void RestoreGridLayouts(QWidget* form, const QStringList& only)
{
    if (!form) return;
    const QString file = SettingsPath(QStringLiteral("Grid.ini"));
    for (DBGridEh* g : form->findChildren<DBGridEh*>())
        if (owningForm(g) == form && (only.isEmpty() || only.contains(g->objectName()))) g->RestoreGridLayoutIni(file, form->objectName());
}

void SaveGridLayouts(QWidget* form, const QStringList& only)
{
    if (!form) return;
    const QString file = SettingsPath(QStringLiteral("Grid.ini"));
    for (DBGridEh* g : form->findChildren<DBGridEh*>()) {
        if (owningForm(g) != form || (!only.isEmpty() && !only.contains(g->objectName()))) continue;
        try {
            g->SaveGridLayoutIni(file, form->objectName());
        } catch (const tp::Exception& e) {
            // the form still closes; the user learns which file kept the old layouts (once)
            tp::Msg::Warning(e.message());
            return;
        }
    }
}

} // namespace U_Public
