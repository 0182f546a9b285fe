/*
 * Gives the member dialogs small helpers that do not depend on each other: starting a one-row
 * packet, converting between numbers and box text, moving the focus on Enter, and adding a
 * settlement method through a registered dialog. No state is kept between calls except in the
 * Enter filter, which belongs to its owner.
 */
#include "MemberCommon.h"

#include "client_shell/FormNames.h"
#include "client_shell/FormRegistry.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

namespace members {

// Fields must be defined before CreateDataSet. The appended row is still open on return, so the
// caller has to Post it.
void beginPacket(tp::ClientDataSet& cds, std::initializer_list<PacketField> fields)
{
    for (const PacketField& f : fields) cds.addFieldDef(QString::fromLatin1(f.name), f.type, f.size);
    cds.CreateDataSet();
    cds.Append();
}

// The test for 0 also catches -0.0, which would print as "-0". Fifteen digits hide binary
// rounding: 0.1 + 0.2 gives "0.3". From 1e15 up the text has an exponent.
QString plainNumber(double v)
{
    if (v == 0) return QStringLiteral("0");
    return QString::number(v, 'g', 15);
}

double boxNumber(const QString& text)
{
    bool ok = false;
    // The decimal mark is a point whatever the locale: " 12.5 " gives 12.5, but "12,5" fails and
    // gives 0.
    const double v = text.trimmed().toDouble(&ok);
    return ok ? v : 0;
}

namespace {

class McEnterChain : public QObject {
public:
    McEnterChain(QObject* owner, const QList<QWidget*>& chain) : QObject(owner)
    {
        for (QWidget* w : chain) {
            m_chain.append(w);
            w->installEventFilter(this);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress) return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
        for (int i = 0; i < m_chain.size(); ++i) {
            if (m_chain.at(i) != watched) continue;
            if (auto* b = qobject_cast<QAbstractButton*>(m_chain.at(i).data())) {
                b->click();
                return true;
            }
            // the next one that can take the focus
            for (int j = i + 1; j < m_chain.size(); ++j) {
                QWidget* next = m_chain.at(j);
                // Widgets that are deleted, disabled or hidden are skipped.
                if (next && next->isEnabled() && next->isVisible()) {
                    next->setFocus();
                    if (auto* e = qobject_cast<QLineEdit*>(next)) e->selectAll();
                    return true;
                }
            }
            // the last of the chain keeps its own Enter
            return false;
        }
        return false;
    }

private:
    QList<QPointer<QWidget>> m_chain;
};

} // namespace

void installEnterChain(QObject* owner, const QList<QWidget*>& chain) { new McEnterChain(owner, chain); }

// The name is read on accepted, while the dialog still exists. Cancelling leaves added empty and
// box unchanged.
bool addSettlement(QComboBox* box)
{
    QString added;
    FormRegistry::open(tp::forms::TF_Set_SettlementAdd, [&added, box](QWidget* w) {
        w->setProperty("T_ZT", 1);
        if (auto* d = qobject_cast<QDialog*>(w))
            QObject::connect(d, &QDialog::accepted, box, [&added, d] {
                if (auto* e = d->findChild<QLineEdit*>(QStringLiteral("AdvEdit1"))) added = e->text().trimmed();
            });
    });
    if (added.isEmpty()) return false;
    if (box->findText(added) < 0) box->addItem(added);
    box->setCurrentIndex(box->findText(added));
    return true;
}

} // namespace members
