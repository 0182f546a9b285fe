#pragma once
// The server's data files (account sets with their -wal and -shm, the log) hold password hashes
// and every document: readable and writable by the server's user alone.
#include <QString>

namespace srv {

// Gives the file at `path` mode 0600 when it exists; with `create`, makes it so when it does not.
// False when it could not. Never opens a file that exists: on Linux closing any descriptor of a
// file drops every POSIX lock the process holds on it, those of SQLite's open connections too.
bool ownerOnlyFile(const QString& path, bool create);

} // namespace srv
