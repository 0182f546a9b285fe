#pragma once
// What the money dialogs of this module build their boxes with: a drop-down list, the remembered
// choices of a box, and the Enter chain along the boxes to the save button.
#include "server_access/ClientDataSet.h"

#include <QList>
#include <QString>
#include <utility>
#include <QObject>
#include <QPointer>

class QAbstractButton;
class QComboBox;
class QWidget;

namespace fin {

// The first item of a filter box: no filter.
inline const QString kAll = QStringLiteral("所有");

struct PacketField {
    const char* name;
    tp::FieldType type;
    int size;
};
// Defines the packet's fields, with the posting road's key as the trailing Client_Key, and appends
// its one row (in edit, to be posted by the caller).
void newPacketRow(tp::ClientDataSet& cds, std::initializer_list<PacketField> fields);

// The checks of a save in order: the first box with nothing chosen shows its message (Info) and
// gets the focus; true when every box has a choice.
bool allChosen(std::initializer_list<std::pair<QComboBox*, QString>> required);

// A combo box that only lists (no typing).
QComboBox* dropDownList(QWidget* parent, const char* name);

// The box selects the text SysSetup.ini keeps under section and its object name (nothing when it
// is no longer listed) and writes back the user's own picks; selections made by code are not
// written.
void rememberPicks(QComboBox* box, const QString& section);

// Enter on a widget of the chain moves the focus to the next; on the last one, a button, presses
// it. A box with a filter of its own that moves on (the money entry) may stand in the chain.
class EnterChain : public QObject {
public:
    EnterChain(QList<QWidget*> chain, QAbstractButton* last, QObject* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<QPointer<QWidget>> m_chain;
    QPointer<QAbstractButton> m_last;
};

} // namespace fin
