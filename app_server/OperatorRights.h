#pragma once
// What the logged-in operator may do on the server: which rights items a server method needs and
// which the client's own statements need to write a table, tested on the operator's stored rights
// strings by the one rule of protocol/Rights.h. The client tests the same items before it opens the
// form; the server tests them again, since it trusts no client.
#include <QList>
#include <QString>
#include <QStringList>

namespace srv {

class Call;
class Database;

namespace rights {

// A rights item: a back-office group by its entry of the session's Qx (1..8) and the item's number,
// or the terminal's group (group 0). Item 0 of the terminal's group stands for the operator having
// logged in through the terminal, which only an operator allowed at the till can (czydl).
struct Item {
    int group = 0;
    int item = 0;
};

// The notice every refusal of a right shows, as the client's own does.
QString refusal();

// The rights of one operator as stored in Users, read once.
class Operator {
public:
    // "admin" holds every item; an operator the account set does not know holds none.
    Operator(Database& db, const QString& user, bool atTill = false);
    bool holds(Item item) const;
    bool holdsAny(const QList<Item>& items) const;

private:
    bool m_admin = false;
    bool m_known = false;
    bool m_atTill = false;
    QStringList m_groups; // Qx entries 1..8 at 0..7, the terminal's group at 8
};

// Refuses the call with refusal() unless its logged-in operator holds what the method needs;
// a method no Part opens under a rights item passes. Called at dispatch before every handler.
void checkCall(Call& c);

// Refuses (tp::Exception with refusal()) a client statement writing a table of a rights group,
// unless the operator holds an item of a form that writes that table.
void checkStatement(Database& db, const QString& sql, const QString& user);

// The methods and the tables (lower case) the gates know.
QStringList gatedMethods();
QStringList gatedTables();

} // namespace rights
} // namespace srv
