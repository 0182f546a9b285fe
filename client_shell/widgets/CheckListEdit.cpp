/*
 * Shows a read-only line edit with a drop-down list of checkable entries, whose value is a single
 * text such as [a,b]. setItems fills the list with unticked entries, so setText comes after it to
 * tick those its text names. A later tick reaches onItemChanged, which rebuilds the text from the
 * list and signals it. Until then text() returns the loaded string unaltered. m_filling marks
 * changes made while loading, which must not count as edits.
 */
#include "CheckListEdit.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>

CheckListEdit::CheckListEdit(QWidget* parent) : QWidget(parent)
{
    m_edit = new QLineEdit(this);
    m_edit->setReadOnly(true);
    m_edit->setObjectName(QStringLiteral("Text"));
    m_button = new QToolButton(this);
    m_button->setText(QStringLiteral("▼"));
    m_button->setFocusPolicy(Qt::NoFocus);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("List"));
    // A popup is a window of its own, so keys pressed in it do not pass through the edit; hence
    // the event filter on both.
    m_list->setWindowFlags(Qt::Popup);
    m_list->installEventFilter(this);
    m_edit->installEventFilter(this);
    setFocusProxy(m_edit);

    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    h->addWidget(m_edit, 1);
    h->addWidget(m_button);

    connect(m_button, &QToolButton::clicked, this, [this] { isDroppedDown() ? hidePopup() : showPopup(); });
    connect(m_list, &QListWidget::itemChanged, this, &CheckListEdit::onItemChanged);
}

// Entries holding a comma or quote are quoted, with inner quotes doubled: a and x,y give
// [a,"x,y"]. No entries give an empty text, not [].
QString CheckListEdit::formatText(const QStringList& entries)
{
    if (entries.isEmpty()) return QString();
    QStringList parts;
    for (const QString& e : entries) {
        if (e.contains(QLatin1Char(',')) || e.contains(QLatin1Char('"')))
            parts << QLatin1Char('"') + QString(e).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + QLatin1Char('"');
        else
            parts << e;
    }
    return QLatin1Char('[') + parts.join(QLatin1Char(',')) + QLatin1Char(']');
}

// Reverses formatText; the brackets may be missing. An empty text gives no entries, while "a,"
// gives a and an empty one.
QStringList CheckListEdit::parseText(const QString& text)
{
    QString s = text.trimmed();
    if (s.startsWith(QLatin1Char('[')) && s.endsWith(QLatin1Char(']'))) s = s.mid(1, s.size() - 2);
    QStringList out;
    if (s.isEmpty()) return out;
    QString cur;
    bool quoted = false, inQuotes = false;
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (inQuotes) {
            if (c == QLatin1Char('"')) {
                // Two quotes in a row inside a quoted entry stand for one; a single quote ends the
                // quoting.
                if (i + 1 < s.size() && s[i + 1] == QLatin1Char('"')) {
                    cur += c;
                    ++i;
                } else {
                    inQuotes = false;
                }
            } else {
                cur += c;
            }
        } else if (c == QLatin1Char('"') && cur.isEmpty() && !quoted) {
            inQuotes = quoted = true;
        } else if (c == QLatin1Char(',')) {
            out << cur;
            cur.clear();
            quoted = false;
        } else {
            cur += c;
        }
    }
    // No comma follows the last entry, so it is added here.
    out << cur;
    return out;
}

void CheckListEdit::setItems(const QStringList& items)
{
    m_filling = true;
    m_list->clear();
    for (const QString& w : items) {
        auto* it = new QListWidgetItem(w, m_list);
        it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        it->setCheckState(Qt::Unchecked);
    }
    m_filling = false;
}

QStringList CheckListEdit::items() const
{
    QStringList out;
    for (int i = 0; i < m_list->count(); ++i) out << m_list->item(i)->text();
    return out;
}

// With entries A and B, the text [A,C] ticks A and is kept whole. Ticking B later gives [A,B],
// because the rebuilt text knows only listed entries.
void CheckListEdit::setText(const QString& text)
{
    const QStringList names = parseText(text);
    m_filling = true;
    for (int i = 0; i < m_list->count(); ++i)
        m_list->item(i)->setCheckState(names.contains(m_list->item(i)->text()) ? Qt::Checked : Qt::Unchecked);
    m_filling = false;
    m_loaded = text;
    m_touched = false;
    m_edit->setText(text);
    emit textChanged(text);
}

QString CheckListEdit::text() const { return m_touched ? formatText(checkedItems()) : m_loaded; }

// Unlike setText this counts as an edit: a changed tick goes through onItemChanged. An index out
// of range is ignored.
void CheckListEdit::setChecked(int index, bool checked)
{
    if (index < 0 || index >= m_list->count()) return;
    m_list->item(index)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

bool CheckListEdit::isChecked(int index) const
{
    return index >= 0 && index < m_list->count() && m_list->item(index)->checkState() == Qt::Checked;
}

QStringList CheckListEdit::checkedItems() const
{
    QStringList out;
    for (int i = 0; i < m_list->count(); ++i)
        if (m_list->item(i)->checkState() == Qt::Checked) out << m_list->item(i)->text();
    return out;
}

void CheckListEdit::setReadOnly(bool on)
{
    m_readOnly = on;
    m_button->setEnabled(!on);
    if (on) hidePopup();
}

bool CheckListEdit::isDroppedDown() const { return m_list->isVisible(); }

void CheckListEdit::showPopup()
{
    if (m_readOnly) return;
    m_list->setMinimumWidth(width());
    m_list->move(mapToGlobal(QPoint(0, height())));
    // 18 pixels a row plus 6, for one row at least and 200 pixels at most: 3 entries give 60, 11
    // would give 204 and are cut to 200.
    m_list->resize(width(), qMin(200, 18 * qMax(1, m_list->count()) + 6));
    m_list->show();
    m_list->setFocus();
}

void CheckListEdit::hidePopup()
{
    // Focus moves only if the list was open, as Return in the edit also comes through here.
    if (m_list->isVisible()) {
        m_list->hide();
        m_edit->setFocus();
    }
}

bool CheckListEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            hidePopup();
            emit returnPressed();
            return true;
        }
        if (watched == m_list && k->key() == Qt::Key_Escape) {
            hidePopup();
            return true;
        }
        if (watched == m_list && k->key() == Qt::Key_Space) {
            if (QListWidgetItem* it = m_list->currentItem(); it && !m_readOnly)
                it->setCheckState(it->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
            // The key is consumed, so the list's own handling cannot toggle the entry back.
            return true;
        }
        if (watched == m_edit && (k->key() == Qt::Key_Down && (k->modifiers() & Qt::AltModifier))) {
            showPopup();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CheckListEdit::onItemChanged()
{
    if (m_filling) return;
    if (m_readOnly) return;
    // Must be set before text() is called, which would otherwise return the loaded string.
    m_touched = true;
    const QString t = text();
    m_edit->setText(t);
    emit textChanged(t);
}
