#pragma once
// The write statements of the members forms.
#include "Statements.h"

namespace tp::Statements::members {

// Every statement declared here, for the catalogue.
QList<const Statement*> all();

} // namespace tp::Statements::members
