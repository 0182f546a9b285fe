#pragma once
// What the logged-in operator may do on the server: which rights items a server method needs,
// tested on the operator's stored rights strings by the one rule of protocol/Rights.h (the client's
// own statements are held to their declarations' items by StatementGate). The client tests the same items before it opens the
// form; the server tests them again, since it trusts no client.
#include "protocol/Rights.h"
#include <QList>
#include <QString>
#include <QStringList>

namespace srv {

class Call;
class Database;

namespace rights {

// A rights item of the shared catalogue (tp::Rights::TillLogin: logged in through the terminal).
using Item = tp::Rights::Item;

// The notice every refusal of a right shows, as the client's own does.
QString refusal();

// The rights of one operator as stored in Users, read once.
class Operator {
public:
    // "admin" holds every item; an operator the account set does not know holds none.
    Operator(Database& db, const QString& user, bool atTill = false);
    bool holds(Item item) const;
    bool holdsAny(const QList<Item>& items) const;
    // admin, or an operator the account set knows
    bool known() const { return m_admin || m_known; }

private:
    bool m_admin = false;
    bool m_known = false;
    bool m_atTill = false;
    QStringList m_groups; // Qx entries 1..8 at 0..7, the terminal's group at 8
};

// Refuses the call with refusal() unless its logged-in operator holds what the method needs;
// a method no Part opens under a rights item passes. Called at dispatch before every handler.
void checkCall(Call& c);

// The methods the gates know.
QStringList gatedMethods();

} // namespace rights
} // namespace srv
