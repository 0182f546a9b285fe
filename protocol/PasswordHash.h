#pragma once
// Operator and member passwords are kept only as salted one-way hashes, in one text column:
// "pbkdf2-sha256$<iterations>$<salt, base64>$<hash, base64>". The terminal copies the column as it is.
#include <QString>

namespace tp::PasswordHash {
QString make(const QString& password, int iterations = 20000);
// True when the password matches. A value not in the hash form (a password written in the clear
// by an older client) is compared as it stands, in constant time.
bool verify(const QString& password, const QString& stored);
bool isHash(const QString& stored);
// What a change dialog shows in its masked boxes for a stored password it never reads; sent back
// unchanged, the stored one stays.
inline QString kept() { return QStringLiteral("\u2022\u2022\u2022\u2022\u2022\u2022"); }
}
