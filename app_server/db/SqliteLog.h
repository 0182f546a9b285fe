#pragma once
// How this process's SQLite writes its log (the -wal file). SQLite writes each page of a commit to
// the log in two write calls (the frame's header, then the page), so a sale of sixty pages made 120
// system calls before its sync. The process's default file layer is wrapped so that the frames of
// one transaction are collected and reach the file in one write: when the commit's last frame is
// written (before SQLite syncs and lets other connections see the frames), before anything reads,
// syncs, measures or cuts the log, and before the writer gives up the log's write lock (a
// transaction rolled back). Nothing is held back that another connection, another process or a
// power cut could miss: frames collected but not yet written belong to no commit.
//
// The library's own memory statistics are switched off (a lock on every allocation; nothing here
// reads them), and its page cache is wrapped (SqlitePages.h). All of it happens once, before the
// first connection of the process opens.

namespace srv::sqlite {

void prepareLibrary();

} // namespace srv::sqlite
