#pragma once
// The write statements of the master forms.
#include "Statements.h"

namespace tp::Statements::master {

// Every statement declared here, for the catalogue.
QList<const Statement*> all();

} // namespace tp::Statements::master
