#include "StatementsMembers.h"

namespace tp::Statements::members {

QList<const Statement*> all() { return {}; }

} // namespace tp::Statements::members
