#pragma once
// The client's write statements (Exe_SQL) against the catalogue of protocol/Statements.h. A text
// runs only as a declaration it matches, for an operator holding an item of the declaration's right
// (admin too is held to the catalogue), with values that pass their slots, the rows they must name
// and the declaration's rule; what runs then is the declaration's own shape with the values bound,
// never the text sent. Anything else is refused with the notice of a refused right, or with the
// rule's own message, and nothing is written.
#include "protocol/Statements.h"
#include <QHash>
#include <QString>

namespace srv {

class Call;
class Database;

namespace StatementGate {

// A rule over a statement's values beyond its slots (a record in use, a price the formula would
// take below 0): the refusal a user reads, empty when they pass. It reads through c.db(), inside
// the call's transaction, before the statement runs.
using Rule = QString (*)(Call& c, const tp::Statements::Statement& s, const QList<QVariant>& values);

class Rules {
public:
    // Throws std::invalid_argument for a name given twice.
    void add(const char* name, Rule rule);
    Rule find(const QString& name) const { return m_rules.value(name); }
    QStringList names() const { return m_rules.keys(); }

private:
    QHash<QString, Rule> m_rules;
};

// Every rule the catalogue names, registered by area.
const Rules& rules();
void addMasterRules(Rules& r);
void addShellRules(Rules& r); // the shell's, the stock forms' and the sales forms'
// the members', money and repair forms' (statement_rules_forms.cpp)
void addFormRules(Rules& r);

// What a shape writes: its table and the columns it sets (an insert's column list, an update's
// assignments), as the shape spells them.
struct Target {
    QString table;
    QStringList columns;
};
Target targetOf(const tp::Statements::Statement& s);

// The catalogue as the server serves it: throws std::invalid_argument naming the first declaration
// that names a rule the server does not implement, a table or column the schema does not know, or
// writes what no client statement may (Users, a table only the server writes, a cached balance or
// a password; a REPLACE, which on SQLite removes rows past their triggers). The server checks it
// before it listens.
void checkCatalogue(const QList<const tp::Statements::Statement*>& among = tp::Statements::catalogue());

// The value of a slot as it is bound: money exact, numbers as numbers, texts and dates as texts.
QVariant bound(const tp::Statements::Slot& slot, const QVariant& matched);

// Runs a client's statement in the call's write transaction (refuse() on any refusal). Gives the
// number of rows changed.
int run(Call& c, const QString& sql, QString* table = nullptr);

} // namespace StatementGate
} // namespace srv
