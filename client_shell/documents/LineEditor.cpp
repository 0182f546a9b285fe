#include "LineEditor.h"

#include "client_shell/widgets/DBGridEh.h"
#include "server_access/ClientDataSet.h"
#include "server_access/DataSetModel.h"

#include <QAction>
#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTimer>

namespace {

QString fieldOfIndex(const QModelIndex& index)
{
    auto* m = qobject_cast<const tp::DataSetModel*>(index.model());
    return m ? m->fieldAt(index.column()) : QString();
}

// Typed cells go to the editor's cellTyped instead of the model; the 单价 editor carries the
// price button when the window prices lines by choice.
class TypedCellDelegate : public QStyledItemDelegate {
public:
    TypedCellDelegate(tp::doc::LineEditor* editor, QObject* parent) : QStyledItemDelegate(parent), m_editor(editor) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* w = QStyledItemDelegate::createEditor(parent, option, index);
        auto* e = qobject_cast<QLineEdit*>(w);
        if (e && m_editor->choosePrice && fieldOfIndex(index).compare(QLatin1String("dj"), Qt::CaseInsensitive) == 0) {
            QAction* a = e->addAction(QIcon(), QLineEdit::TrailingPosition);
            a->setText(QStringLiteral("…"));
            a->setObjectName(QStringLiteral("PriceButton"));
            QObject::connect(a, &QAction::triggered, m_editor, [ed = m_editor] { QTimer::singleShot(0, ed, [ed] { ed->choosePrice(); }); });
        }
        return w;
    }
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        if (!m_editor->cellTyped) return;
        auto* e = qobject_cast<QLineEdit*>(editor);
        const QVariant v = e ? QVariant(e->text()) : editor->property("value");
        m_editor->cellTyped(index.row(), fieldOfIndex(index), v);
    }

private:
    tp::doc::LineEditor* m_editor;
};

// A caption drawn in the cell; a click runs the command on that row.
class ClickCellDelegate : public QStyledItemDelegate {
public:
    ClickCellDelegate(QString caption, std::function<void(int)> click, QObject* parent)
        : QStyledItemDelegate(parent), m_caption(std::move(caption)), m_click(std::move(click))
    {
    }
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::paint(p, option, index);
        p->drawText(option.rect, Qt::AlignCenter, m_caption);
    }
    bool editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem&, const QModelIndex& index) override
    {
        if (event->type() != QEvent::MouseButtonRelease) return false;
        const int row = index.row();
        QTimer::singleShot(0, this, [this, row] { m_click(row); });
        return true;
    }

private:
    QString m_caption;
    std::function<void(int)> m_click;
};

} // namespace

namespace tp::doc {

LineEditor::LineEditor(DBGridEh* grid, ClientDataSet* lines, const LineLayout& layout, QObject* parent)
    : QObject(parent ? parent : grid), m_grid(grid), m_lines(lines)
{
    grid->setDataSet(lines);
    tp::DataSetModel* m = grid->dataModel();
    auto* typed = new TypedCellDelegate(this, grid);
    for (const LineLayout::Column& c : layout.columns) {
        grid->addColumn(c.field, c.title);
        m->setColumnReadOnly(c.field, !c.editable);
        if (c.editable) grid->setItemDelegateForColumn(m->columnOf(c.field), typed);
    }
    grid->setColumnKind(layout.moneyColumns, ColumnKind::Money);
    if (!layout.serialColumn.isEmpty()) grid->setColumnKind(layout.serialColumn, ColumnKind::Serial);
    if (!layout.labelColumn.isEmpty()) grid->setFooter(layout.labelColumn, FooterValueType::StaticText, QStringLiteral("记录数："));
    if (!layout.countColumn.isEmpty()) grid->setFooter(layout.countColumn, FooterValueType::Count);
    for (const QString& f : layout.sumColumns) grid->setFooter(f, FooterValueType::Sum);
    connect(grid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (!rowActivated || m_clickColumns.contains(m_grid->dataModel()->fieldAt(index.column()))) return;
        rowActivated(index.row());
    });
}

void LineEditor::addClickColumn(const QString& field, const QString& caption, std::function<void(int row)> click)
{
    const int c = m_grid->dataModel()->columnOf(field);
    if (c < 0) return;
    m_clickColumns << field;
    m_grid->setItemDelegateForColumn(c, new ClickCellDelegate(caption, std::move(click), m_grid));
}

} // namespace tp::doc
