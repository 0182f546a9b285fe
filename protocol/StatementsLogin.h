#pragma once
// The reads the generic query answers before an operator has logged in: what the log-in dialogs
// and the programs' start-up send, nothing else. The programs send these shapes as they are; the
// server runs the declaration's own shape, never the text it was sent.
#include "Statements.h"

namespace tp::Statements::login {

// The back office's log-in list: the names and branches of the operators allowed there.
const Statement& backOfficeOperators();
// The terminal's log-in list: the names, ids and branches of the operators allowed at the till.
const Statement& tillOperators();
// The options the back office loads at start-up, the card reader's password left for after log-in.
const Statement& startupOptions();
// The company record of the start-up.
const Statement& company();
// The number the business report is sent to.
const Statement& reportPhone();
// The three category trees of the main window.
const Statement& goodsCategories();
const Statement& customerTypes();
const Statement& supplierTypes();

// Every read declared here: what the server runs before log-in.
QList<const Statement*> reads();

// The text a program sends for a read declared with no slots.
inline QString text(const Statement& s) { return QString::fromUtf8(s.shape); }

} // namespace tp::Statements::login
