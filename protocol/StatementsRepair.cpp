#include "StatementsRepair.h"

namespace tp::Statements::repair {

QList<const Statement*> all() { return {}; }

} // namespace tp::Statements::repair
