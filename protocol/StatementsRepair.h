#pragma once
// The write statements of the repair forms.
#include "Statements.h"

namespace tp::Statements::repair {

// Every statement declared here, for the catalogue.
QList<const Statement*> all();

} // namespace tp::Statements::repair
