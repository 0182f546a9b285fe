#pragma once
// What the database itself holds, whoever writes (the server's postings, the clients' generic
// statements, the terminal's upload, a tool beside the server): every money column within the
// currency range, every text column within its size (the widest column of its name; a memo within
// a bound no form's box reaches), and the repair settlement's own rules (an account that exists, an amount not
// below 0 and one a shop can type, a real pickup date). Each rule is declared once here; the
// engine's dialect makes it a check or a trigger (Dialect::createRules), added by every upgrade,
// so an account set made before keeps its rows and refuses new ones that break a rule.
#include "Dialect.h"
#include <QStringList>
#include <vector>

namespace srv::Rules {

// Every rule of the schema on the engine, by table in catalogue order.
std::vector<std::pair<QString, std::vector<RowRule>>> rules(const Dialect& dialect);

// The statements that (re)create every rule.
QStringList sql(const Dialect& dialect);

// The money columns that hold an amount past the range (rows an account set kept from before the
// rules, which count as nothing in the balances), "Table.column" with the number of such rows.
QStringList pastTheRange(Database& db);

// The user's message for an engine's refusal by a rule (its check's name or its trigger's text
// inside the engine's words); an amount past what the engine's column type holds reads as the
// range's message. Any other text comes back as it is.
QString explain(const QString& engineText);

} // namespace srv::Rules
