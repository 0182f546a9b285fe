#pragma once
// The server's data files (account sets with their -wal and -shm, the log) hold password hashes
// and every document: readable and writable by the server's user alone.
#include <QString>

namespace srv {

// Gives the file at `path` mode 0600 when it exists; with `create`, makes it so when it does not.
// False when it could not.
bool ownerOnlyFile(const QString& path, bool create);

} // namespace srv
