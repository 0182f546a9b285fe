#include "StatementsMaster.h"

namespace tp::Statements::master {

QList<const Statement*> all() { return {}; }

} // namespace tp::Statements::master
