#pragma once
// Reading SQL text the way both engines do: blanks, comments, quoted literals and identifiers.
#include <QString>
#include <functional>

namespace srv::SqlText {

// Position after blanks and comments from i.
qsizetype skipBlank(const QString& s, qsizetype i);
// The first keyword of a statement, lower case, after blanks, comments and opening parentheses.
QString firstKeyword(const QString& sql);
// True when only blanks, comments and semicolons remain.
bool onlyTrailing(const QString& rest);
// True for a statement that may change data or structure (anything but a query or a
// transaction bracket).
bool writes(const QString& sql);

// The one "?" scanner: copies sql, handing each placeholder outside literals, quoted identifiers
// and comments to `place` with its 0-based number; `place` appends what stands in its place.
// Gives the number of placeholders seen.
int rewritePlaceholders(const QString& sql, QString& out, const std::function<void(QString& out, int n)>& place);

} // namespace srv::SqlText
