/*
 * Turns a grid over a line dataset into the editable goods list of a document and runs commands on
 * its current line. A typed cell leaves the grid through a delegate that calls cellTyped and
 * writes nothing to the model itself; caption clicks, the price button and Enter in the serial box
 * reach the window through std::function steps as well. The line commands work on the dataset's
 * current record and return false when there is no line or the operator backs out. The constructor
 * must have laid out the columns before addClickColumn, which looks its column up by field.
 */
#include "LineEditor.h"

#include "client_shell/widgets/MoneyEntry.h"

#include "client_shell/widgets/DBGridEh.h"
#include "client_shell/F_SelectPrice.h"
#include "client_shell/F_XG_SL.h"
#include "client_shell/GoodsPicker.h"
#include "client_shell/widgets/CheckListEdit.h"
#include "client_shell/widgets/DecimalEdit.h"
#include "protocol/Currency.h"
#include "server_access/MsgService.h"
#include "server_access/ClientDataSet.h"
#include "server_access/DataSetModel.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <memory>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTimer>

namespace {

// An index of another model type, or an invalid one, gives an empty name, which matches no field
// in the comparisons made here.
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
        tp::guardNumberCell(w, index);
        auto* e = qobject_cast<QLineEdit*>(w);
        // choosePrice is tested each time an editor opens, so a window may set it after the
        // constructor has installed the delegate. The field name is compared without regard to
        // case.
        if (e && m_editor->choosePrice && fieldOfIndex(index).compare(QLatin1String("dj"), Qt::CaseInsensitive) == 0) {
            QAction* a = e->addAction(QIcon(), QLineEdit::TrailingPosition);
            a->setText(QStringLiteral("…"));
            a->setObjectName(QStringLiteral("PriceButton"));
            // The zero timer lets the click finish first: the price choice opens a dialog, and the
            // cell editor that owns this action may close when it loses focus. With ed as context,
            // the call is dropped if the line editor is gone by then.
            QObject::connect(a, &QAction::triggered, m_editor, [ed = m_editor] { QTimer::singleShot(0, ed, [ed] { ed->choosePrice(); }); });
        }
        return w;
    }
    // Replaces the base version, which would write to the model. Without a cellTyped step the
    // typed text is dropped and the cell keeps its old value.
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        if (!m_editor->cellTyped) return;
        auto* e = qobject_cast<QLineEdit*>(editor);
        // Editors that are not line edits, such as spin boxes, hand over their "value" property
        // instead of text.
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
    // Runs the command on release of a mouse button and reports the event as handled; other events
    // return false and stay with the view. The row is copied and the command delayed, because the
    // command may delete the row while the view is still working with this index.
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
    // The dataset goes in before dataModel() is asked for, and each column is added before
    // columnOf looks up its position for the delegate. One delegate, owned by the grid, serves all
    // editable columns.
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
        // A click column has already run its own command on the single click, so a double click
        // there must not activate the row too.
        if (!rowActivated || m_clickColumns.contains(m_grid->dataModel()->fieldAt(index.column()))) return;
        rowActivated(index.row());
    });
}

void LineEditor::addClickColumn(const QString& field, const QString& caption, std::function<void(int row)> click)
{
    const int c = m_grid->dataModel()->columnOf(field);
    // A field that is not in the layout is ignored, so one window's column set may leave out a
    // command column.
    if (c < 0) return;
    m_clickColumns << field;
    m_grid->setItemDelegateForColumn(c, new ClickCellDelegate(caption, std::move(click), m_grid));
}

QWidget* LineEditor::dialogParent() const
{
    // The parent may be a plain QObject; the grid then stands in, so dialogs still get a widget to
    // belong to.
    auto* w = qobject_cast<QWidget*>(parent());
    return w ? w : m_grid;
}

bool LineEditor::editLine(const LineDialog& allowed)
{
    if (m_lines->IsEmpty()) return false;
    TF_XG_SL dlg(dialogParent());
    dlg.fillFrom(*m_lines);
    dlg.AdvEdit6->setEnabled(allowed.serial);
    dlg.AdvComboBox1->setEnabled(allowed.serial);
    dlg.CheckListEdit1->setEnabled(allowed.serial);
    dlg.AdvEdit2->setEnabled(allowed.price);
    dlg.AdvEdit1->setEnabled(allowed.rate);
    if (dlg.exec() != QDialog::Accepted) return false;
    // Made after the dialog has closed, so the busy cursor covers only the write-back.
    tp::BusyCursor busy;
    dlg.writeBack(*m_lines, allowed.withDiscount);
    return true;
}

bool LineEditor::pickGoods(TGoodsPicker* picker, const std::function<void(ClientDataSet& chosen)>& addLine)
{
    // Takes ownership before any return, so the picker is deleted on cancel as well. The chosen
    // dataset belongs to it and must not be kept by addLine.
    std::unique_ptr<TGoodsPicker> owned(picker);
    if (!owned || owned->exec() != QDialog::Accepted) return false;
    ClientDataSet& chosen = *owned->CDS_Select;
    bool any = false;
    // Keeps the grid from following each added line; the matching EnableControls comes after the
    // loop.
    m_lines->DisableControls();
    for (chosen.First(); !chosen.Eof(); chosen.Next()) {
        if (chosen.FieldByName(QStringLiteral("P_ID")).AsString().isEmpty()) continue;
        addLine(chosen);
        any = true;
    }
    m_lines->EnableControls();
    return any;
}

bool LineEditor::offerPrices(const QList<std::pair<QString, double>>& prices)
{
    if (m_lines->IsEmpty()) return false;
    const std::optional<double> chosen = TF_SelectPrice::choose(dialogParent(), prices);
    if (!chosen) return false;
    m_lines->Edit();
    // The amount is worked out from the same converted price that is stored in dj, not from the
    // raw choice. With sl 3, dj 12.50 and dzl 0.9, zje becomes 33.75.
    const double dj = Currency::fromDouble(*chosen).toDouble();
    m_lines->FieldByName(QStringLiteral("dj")).setAsFloat(dj);
    m_lines->FieldByName(QStringLiteral("zje")).setAsFloat(m_lines->FieldByName(QStringLiteral("sl")).AsFloat() * dj *
                                                           m_lines->FieldByName(QStringLiteral("dzl")).AsFloat());
    m_lines->Post();
    return true;
}

bool LineEditor::deleteLine()
{
    if (m_lines->IsEmpty()) return false;
    if (!tp::Msg::Question(QStringLiteral("是否要删除该商品信息?"))) return false;
    m_lines->Delete();
    return true;
}

void LineEditor::setSerialBox(QLineEdit* box)
{
    // The filter leaves the old box first, so only the current box reports Enter; null just
    // detaches it. The box is not owned here.
    if (m_serial) m_serial->removeEventFilter(this);
    m_serial = box;
    if (box) box->installEventFilter(this);
}

bool LineEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_serial && event->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (serialEntered) serialEntered(m_serial->text().trimmed());
            // Enter is swallowed even when no step is set, so it cannot travel on and press a
            // dialog's default button.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace tp::doc
