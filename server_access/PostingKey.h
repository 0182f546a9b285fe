#pragma once
// The posting key a sheet's header carries (Client_Key): made once when the sheet starts and sent
// unchanged on every retry of that sheet, so that a posting whose answer was lost and is sent again
// gives the document once (the server answers a key it has posted with that document's number).
// The one maker of posting keys in every program.
#include <QString>

namespace tp {

// A fresh key: a UUID without braces.
QString newPostingKey();

// The sheet's key: `key` itself when it holds one, else a fresh key stored into it first.
const QString& keepPostingKey(QString& key);

} // namespace tp
