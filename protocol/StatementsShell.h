#pragma once
// The write statements of the shell forms.
#include "Statements.h"

namespace tp::Statements::shell {

// Every statement declared here, for the catalogue.
QList<const Statement*> all();

} // namespace tp::Statements::shell
