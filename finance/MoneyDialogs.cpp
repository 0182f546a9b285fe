/*
 * Builds the boxes and packets of the money dialogs. A dialog makes its boxes with dropDownList,
 * fills them and only then calls rememberPicks, while an EnterChain filters their key presses and
 * turns Enter into a step along the boxes. On saving, allChosen runs before newPacketRow lays out
 * the row to send.
 */
#include "MoneyDialogs.h"

#include "client_shell/U_Public_Setup.h"
#include "server_access/MsgService.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QKeyEvent>

namespace fin {

void newPacketRow(tp::ClientDataSet& cds, std::initializer_list<PacketField> fields)
{
    for (const PacketField& f : fields) cds.addFieldDef(QString::fromLatin1(f.name), f.type, f.size);
    cds.addFieldDef(QStringLiteral("Client_Key"), tp::FieldType::String, 64);
    cds.CreateDataSet();
    cds.Append();
}

bool allChosen(std::initializer_list<std::pair<QComboBox*, QString>> required)
{
    for (const auto& [box, message] : required) {
        if (!box->currentText().isEmpty()) continue;
        tp::Msg::Info(message);
        box->setFocus();
        return false;
    }
    return true;
}

QComboBox* dropDownList(QWidget* parent, const char* name)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(false);
    return c;
}

void rememberPicks(QComboBox* box, const QString& section)
{
    // The box must be filled and named by now: findText gives -1 for an unlisted text, which
    // leaves the box blank, and the object name is the key within the section.
    box->setCurrentIndex(box->findText(U_Public::SysSetupIni().ReadString(section, box->objectName(), QString())));
    QObject::connect(box, &QComboBox::textActivated, box, [section, key = box->objectName()](const QString& text) {
        U_Public::SysSetupIni().WriteString(section, key, text);
    });
}

EnterChain::EnterChain(QList<QWidget*> chain, QAbstractButton* last, QObject* parent) : QObject(parent), m_last(last)
{
    for (QWidget* w : chain) {
        m_chain << w;
        w->installEventFilter(this);
    }
    m_chain << last;
    last->installEventFilter(this);
}

bool EnterChain::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
    if (watched == m_last) {
        m_last->click();
        return true;
    }
    for (qsizetype i = 0; i + 1 < m_chain.size(); ++i) {
        if (m_chain.at(i) != watched) continue;
        // Enter is used up even when the next widget has been destroyed and its QPointer is null;
        // the focus then stays.
        if (m_chain.at(i + 1)) m_chain.at(i + 1)->setFocus();
        return true;
    }
    return false;
}

} // namespace fin
