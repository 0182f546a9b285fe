#include "StatementsTill.h"

namespace tp::Statements::till {

QList<const Statement*> all() { return {}; }

} // namespace tp::Statements::till
