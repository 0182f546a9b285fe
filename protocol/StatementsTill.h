#pragma once
// The write statements of the till, sent to the server on-line and run on the local file off-line.
#include "Statements.h"

namespace tp::Statements::till {

// a held sale (挂单) deleted from the held list: its number
extern const Statement heldSaleDelete;
// the remarks the line remark dialog offers: the text
extern const Statement lineRemarks;

// Every statement declared here, for the catalogue.
QList<const Statement*> all();

} // namespace tp::Statements::till
