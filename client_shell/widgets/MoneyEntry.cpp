#include "MoneyEntry.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QObject>

namespace tp {

bool moneyKeyAccepted(const QString& text, bool selected, QChar key)
{
    if (key == QLatin1Char('\b'))
        return true;
    if (key == QLatin1Char('.')) {
        if (text.isEmpty() || text.contains(QLatin1Char('.')))
            return false;
    } else if (key == QLatin1Char('-')) {
        if ((!text.isEmpty() || text.contains(QLatin1Char('-'))) && !selected)
            return false;
    } else if (!key.isDigit() || key.unicode() > 127) {
        return false;
    }
    // at most two decimals; typing anywhere is blocked then, unless it replaces a selection
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    if (!selected && point >= 0 && text.size() - point - 1 >= 2)
        return false;
    return true;
}

namespace {

class MoneyEntryFilter : public QObject {
public:
    MoneyEntryFilter(QLineEdit* box, QWidget* next) : QObject(box), m_box(box), m_next(next) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_box || event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (m_next)
                m_next->setFocus(Qt::TabFocusReason);
            else { // as a Tab would
                QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
                QCoreApplication::sendEvent(m_box, &tab);
            }
            return true;
        }
        const QString typed = key->text();
        if (typed.isEmpty())
            return false; // arrows, Delete, Home ... edit as usual
        const QChar c = typed.at(0);
        if (c == QLatin1Char('\t') || c == QLatin1Char('\x1b'))
            return false; // focus chain and the dialog's Esc
        // a control character (Ctrl+V and the like) counts as a key the box refuses
        return !moneyKeyAccepted(m_box->text(), m_box->hasSelectedText(), c);
    }

private:
    QLineEdit* m_box;
    QPointer<QWidget> m_next;
};

} // namespace

void installMoneyEntry(QLineEdit* box, QWidget* next)
{
    box->installEventFilter(new MoneyEntryFilter(box, next));
}

} // namespace tp
