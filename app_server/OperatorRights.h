#pragma once
// What the logged-in operator may do on the server: the one rights table names, for every method
// the server serves, the rights items it needs (or that it is open, and why), tested on the
// operator's stored rights strings by the one rule of protocol/Rights.h (the client's own
// statements are held to their declarations' items by StatementGate). The client tests the same
// items before it opens the form; the server tests them again, since it trusts no client.
#include "protocol/Rights.h"
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace srv {

class Call;
class Database;
class MethodRegistry;

namespace rights {

// The notice every refusal of a right shows, as the client's own does.
QString refusal();

// The rights of one operator as stored in Users, read once.
class Operator {
public:
    // "admin" holds every item; an operator the account set does not know holds none. The till's
    // log-in (tp::Rights::TillLogin) is held when `atTill`.
    Operator(Database& db, const QString& user, bool atTill = false);
    bool holds(tp::Rights::Item item) const;
    bool holdsAny(const QList<tp::Rights::Item>& items) const;
    bool isAdmin() const { return m_admin; }
    // admin, or an operator the account set knows
    bool known() const { return m_admin || m_known; }

private:
    bool m_admin = false;
    bool m_known = false;
    bool m_atTill = false;
    QStringList m_groups; // Qx entries 1..8 at 0..7, the terminal's group at 8
};

// Refuses the call with refusal() unless its logged-in operator holds what the method's rows of
// the rights table need. A call no row of its method applies to is refused too (admin aside).
// Called at dispatch before every handler.
void checkCall(Call& c);

// Throws tp::Exception naming every method of `served` that the rights table gives no row, and
// every row naming a method the method table does not know: the server does not start then.
void requireEveryMethodNamed(const MethodRegistry& served);

// The methods whose row opens them to every caller their log-in rule lets through, each with its
// reason.
QList<QPair<QString, QString>> openMethods();

// The methods the gates know.
QStringList gatedMethods();

} // namespace rights
} // namespace srv
