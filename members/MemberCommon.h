#pragma once
// What the member forms share: one-row packets laid out from a field table, the number texts the
// boxes show, the Enter chain of a dialog, and the settlement method added from a "+" button.
#include "server_access/ClientDataSet.h"

#include <QList>
#include <QString>

class QComboBox;
class QObject;
class QWidget;

namespace members {

struct PacketField {
    const char* name;
    tp::FieldType type;
    int size;
};

// An empty one-row dataset with the fields in this order, the row appended (the caller fills it and
// posts).
void beginPacket(tp::ClientDataSet& cds, std::initializer_list<PacketField> fields);

// A number as the shop reads it: shortest decimal form ("100", "100.5", "0").
QString plainNumber(double v);
// The number a box holds; 0 for an empty box or one that holds no number.
double boxNumber(const QString& text);

// Enter in each widget of the chain gives the focus to the next; Enter on the last (a button)
// clicks it; the last one, when it is no button, keeps its own Enter. The filter lives as long as
// owner.
void installEnterChain(QObject* owner, const QList<QWidget*>& chain);

// Opens the settlement method dialog in add mode; on OK the new name is added to box (when it is
// not listed) and chosen. True when a method was added.
bool addSettlement(QComboBox* box);

} // namespace members
