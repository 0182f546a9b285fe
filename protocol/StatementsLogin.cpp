#include "StatementsLogin.h"

namespace tp::Statements::login {

QList<const Statement*> reads() { return {}; }

} // namespace tp::Statements::login
