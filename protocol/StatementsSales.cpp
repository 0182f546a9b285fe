#include "StatementsSales.h"

namespace tp::Statements::sales {

QList<const Statement*> all() { return {}; }

} // namespace tp::Statements::sales
