#pragma once
// The reads the generic query answers before an operator has logged in: what the log-in dialogs
// and the programs' start-up send, nothing else.
#include "Statements.h"

namespace tp::Statements::login {

QList<const Statement*> reads();

} // namespace tp::Statements::login
