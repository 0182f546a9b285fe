#include "StatementsFinance.h"

namespace tp::Statements::finance {

QList<const Statement*> all() { return {}; }

} // namespace tp::Statements::finance
