#pragma once
// The write statements of the inventory forms.
#include "Statements.h"

namespace tp::Statements::inventory {

// Every statement declared here, for the catalogue.
QList<const Statement*> all();

} // namespace tp::Statements::inventory
