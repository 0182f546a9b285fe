/*
 * Controls typing in amount boxes through a validator and two event filters, each owned by the box
 * it serves. The validator judges the whole text after a change, while the filters act on focus
 * and on Enter without the box's class having to know. installMoneyEntry() combines all three for
 * a form's box; guardNumberCell() gives only the validator to a grid editor, by field type.
 */
#include "MoneyEntry.h"

#include "protocol/Currency.h"
#include "server_access/DataSetModel.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QObject>
#include <QAbstractSpinBox>
#include <QTimer>

namespace tp {

AmountValidator::AmountValidator(int decimals, bool negative, QObject* parent)
    : QValidator(parent), m_decimals(decimals), m_negative(negative)
{
}

QValidator::State AmountValidator::validate(QString& text, int&) const { return judge(text, m_decimals, m_negative); }

// Scans once from the left: sign, whole digits, point, decimals. For "-12.345" with two decimals,
// whole ends at 2 and places at 3, so the text is Invalid; with decimals -1 the places are not
// limited here.
QValidator::State AmountValidator::judge(const QString& text, int decimals, bool negative)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    if (i < n && text.at(i) == u'-') {
        if (!negative) return Invalid;
        ++i;
    }
    // QChar::isDigit() would also take digits of other scripts, such as full-width ones.
    const auto ascii = [](QChar c) { return c >= u'0' && c <= u'9'; };
    qsizetype whole = 0;
    for (; i < n && ascii(text.at(i)); ++i) ++whole;
    if (i < n && text.at(i) == u'.') {
        if (whole == 0 || decimals == 0) return Invalid; // no point before a digit, nor in a whole number
        ++i;
        qsizetype places = 0;
        for (; i < n && ascii(text.at(i)); ++i) ++places;
        if (decimals >= 0 && places > decimals) return Invalid;
    }
    // The scan stops at the first character that does not fit, so a second point, a space or a
    // letter leaves i short of n.
    if (i != n) return Invalid;
    // Intermediate lets the user clear the box or begin with a minus, which Invalid would block.
    if (whole == 0) return Intermediate; // "", "-"
    // the whole digits the currency holds: the parse refuses an amount past its range
    return Currency::parse(text).has_value() ? Acceptable : Invalid;
}

namespace {

class SelectOnEntry : public QObject {
public:
    explicit SelectOnEntry(QWidget* box) : QObject(box), m_box(box) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_box && event->type() == QEvent::FocusIn) {
            const Qt::FocusReason why = static_cast<QFocusEvent*>(event)->reason();
            const bool first = !m_entered;
            // Set on a mouse entry too, so that a later return of the window no longer counts as
            // the first focus.
            m_entered = true;
            if (why == Qt::MouseFocusReason || why == Qt::PopupFocusReason || why == Qt::MenuBarFocusReason) return false;
            // the window coming back to the front leaves a half-typed amount as it was; only its
            // opening, which gives the box its first focus so, selects
            if (why == Qt::ActiveWindowFocusReason && !first) return false;
            if (auto* line = qobject_cast<QLineEdit*>(m_box)) line->selectAll();
            // a spin box passes the focus to its line afterwards: selected once that is done
            else if (auto* spin = qobject_cast<QAbstractSpinBox*>(m_box)) QTimer::singleShot(0, spin, &QAbstractSpinBox::selectAll);
        }
        // The event is only observed; the box still has to handle its own focus change.
        return false;
    }

private:
    QWidget* m_box;
    bool m_entered = false;
};

class EnterMovesOn : public QObject {
public:
    EnterMovesOn(QLineEdit* box, QWidget* next) : QObject(box), m_box(box), m_next(next) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_box || event->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
        // m_next is a QPointer, so a target deleted in the meantime reads as null and Enter falls
        // back to the focus chain.
        if (m_next)
            m_next->setFocus(Qt::TabFocusReason);
        else { // as a Tab would
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            // The sent Tab passes through this same filter, which lets it by because it is neither
            // Return nor Enter.
            QCoreApplication::sendEvent(m_box, &tab);
        }
        // Swallowing the key keeps it from reaching the dialog, where it could press a default
        // button.
        return true;
    }

private:
    QLineEdit* m_box;
    QPointer<QWidget> m_next;
};

} // namespace

void selectOnEntry(QWidget* box) { box->installEventFilter(new SelectOnEntry(box)); }

void installMoneyEntry(QLineEdit* box, QWidget* next)
{
    box->setValidator(new AmountValidator(2, true, box));
    selectOnEntry(box);
    box->installEventFilter(new EnterMovesOn(box, next));
}

void guardNumberCell(QWidget* editor, const QModelIndex& index)
{
    auto* box = qobject_cast<QLineEdit*>(editor);
    const auto* model = qobject_cast<const DataSetModel*>(index.model());
    // The index must come straight from a DataSetModel; behind a proxy model the cast gives null
    // and the editor is left alone.
    if (!box || !model || !model->dataSet()) return;
    const int field = model->fieldIndexAt(index.column());
    if (field < 0 || field >= model->dataSet()->FieldCount()) return;
    switch (model->dataSet()->fields().at(field).type) {
    case FieldType::Integer:
    // Zero decimals refuses the point itself, so "-5" is taken and "5." is not.
    case FieldType::LargeInt: box->setValidator(new AmountValidator(0, true, box)); break;
    case FieldType::Currency:
    case FieldType::Float: box->setValidator(new AmountValidator(-1, true, box)); break;
    default: break;
    }
}

bool holdsAmount(const QLineEdit* box)
{
    const QString t = box->text().trimmed();
    return t.isEmpty() || Currency::parse(t).has_value();
}

} // namespace tp
