#pragma once
// The write statements of the till forms.
#include "Statements.h"

namespace tp::Statements::till {

// Every statement declared here, for the catalogue.
QList<const Statement*> all();

} // namespace tp::Statements::till
