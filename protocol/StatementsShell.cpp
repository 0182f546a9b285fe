#include "StatementsShell.h"

namespace tp::Statements::shell {

QList<const Statement*> all() { return {}; }

} // namespace tp::Statements::shell
