#include "StatementsInventory.h"

namespace tp::Statements::inventory {

QList<const Statement*> all() { return {}; }

} // namespace tp::Statements::inventory
