#pragma once
// The write statements of the sales forms.
#include "Statements.h"

namespace tp::Statements::sales {

// Every statement declared here, for the catalogue.
QList<const Statement*> all();

} // namespace tp::Statements::sales
