#pragma once
// The write statements of the finance forms.
#include "Statements.h"

namespace tp::Statements::finance {

// Every statement declared here, for the catalogue.
QList<const Statement*> all();

} // namespace tp::Statements::finance
