#include "SqliteLog.h"
#include "SqlitePages.h"
#include <sqlite3.h>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

namespace srv::sqlite {

namespace {

// A large transaction (a spreadsheet import, a rebuild) writes its frames in pieces of this size;
// a connection keeps room for a sale's frames, not for the largest transaction it ever wrote.
constexpr size_t kMaxHeld = 4 * 1024 * 1024;
constexpr size_t kKeptRoom = 1024 * 1024;
// The unix layer writes at most 128 KiB less a byte in one call (and reports a longer write as a
// full disk), so what is held goes down in pieces of this size.
constexpr size_t kPiece = 124 * 1024;
// A frame's header; its second word is the database's size in pages on a commit's last frame.
constexpr int kFrameHeader = 24;

struct File {
    sqlite3_file head;       // what SQLite sees: our methods
    sqlite3_file* real;      // the wrapped file layer's file, right behind this one
    bool log = false;        // a database's -wal file
    File* logOf = nullptr;   // for a database: its log while open (flushed when the write lock goes)
    File* owner = nullptr;   // for a log: its database
    std::vector<char> held;  // frames not yet written, from heldAt on
    sqlite3_int64 heldAt = 0;
    bool commitNext = false; // the next write ends a commit
};

File* self(sqlite3_file* f) { return reinterpret_cast<File*>(f); }
const sqlite3_io_methods* realOf(File* p) { return p->real->pMethods; }

// Writes what is held; it is gone afterwards whatever the outcome (after an error SQLite gives up the
// transaction, and frames written later must not be overwritten by these).
int flush(File* p)
{
    int rc = SQLITE_OK;
    for (size_t at = 0; at < p->held.size() && rc == SQLITE_OK; at += kPiece)
        rc = realOf(p)->xWrite(p->real, p->held.data() + at, int(std::min(kPiece, p->held.size() - at)), p->heldAt + sqlite3_int64(at));
    p->held.clear();
    if (p->held.capacity() > kKeptRoom) std::vector<char>().swap(p->held);
    p->commitNext = false;
    return rc;
}

int xClose(sqlite3_file* f)
{
    File* p = self(f);
    int rc = flush(p);
    if (p->owner) p->owner->logOf = nullptr;
    if (p->logOf) p->logOf->owner = nullptr;
    const int closed = realOf(p)->xClose(p->real);
    p->~File();
    return rc != SQLITE_OK ? rc : closed;
}

int xRead(sqlite3_file* f, void* buf, int amt, sqlite3_int64 off)
{
    File* p = self(f);
    if (int rc = flush(p); rc != SQLITE_OK) return rc;
    return realOf(p)->xRead(p->real, buf, amt, off);
}

int xWrite(sqlite3_file* f, const void* buf, int amt, sqlite3_int64 off)
{
    File* p = self(f);
    if (!p->log) return realOf(p)->xWrite(p->real, buf, amt, off);
    const bool follows = !p->held.empty() && off == p->heldAt + sqlite3_int64(p->held.size());
    if (!follows || p->held.size() + size_t(amt) > kMaxHeld) {
        if (int rc = flush(p); rc != SQLITE_OK) return rc;
        p->heldAt = off;
    }
    const auto* bytes = static_cast<const char*>(buf);
    p->held.insert(p->held.end(), bytes, bytes + amt);
    if (p->commitNext) return flush(p); // the commit's last page: on file before SQLite syncs or publishes it
    if (amt == kFrameHeader) {
        uint32_t pages = 0;
        std::memcpy(&pages, bytes + 4, 4);
        p->commitNext = pages != 0;
    }
    return SQLITE_OK;
}

int xTruncate(sqlite3_file* f, sqlite3_int64 size)
{
    File* p = self(f);
    if (int rc = flush(p); rc != SQLITE_OK) return rc;
    return realOf(p)->xTruncate(p->real, size);
}

int xSync(sqlite3_file* f, int flags)
{
    File* p = self(f);
    if (int rc = flush(p); rc != SQLITE_OK) return rc;
    return realOf(p)->xSync(p->real, flags);
}

int xFileSize(sqlite3_file* f, sqlite3_int64* size)
{
    File* p = self(f);
    if (int rc = flush(p); rc != SQLITE_OK) return rc;
    return realOf(p)->xFileSize(p->real, size);
}

int xLock(sqlite3_file* f, int level) { return realOf(self(f))->xLock(self(f)->real, level); }
int xUnlock(sqlite3_file* f, int level) { return realOf(self(f))->xUnlock(self(f)->real, level); }
int xCheckReservedLock(sqlite3_file* f, int* out) { return realOf(self(f))->xCheckReservedLock(self(f)->real, out); }

int xFileControl(sqlite3_file* f, int op, void* arg)
{
    File* p = self(f);
    if (int rc = flush(p); rc != SQLITE_OK) return rc;
    return realOf(p)->xFileControl(p->real, op, arg);
}

int xSectorSize(sqlite3_file* f) { return realOf(self(f))->xSectorSize(self(f)->real); }
int xDeviceCharacteristics(sqlite3_file* f) { return realOf(self(f))->xDeviceCharacteristics(self(f)->real); }

int xShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out)
{
    return realOf(self(f))->xShmMap(self(f)->real, region, size, extend, out);
}

int xShmLock(sqlite3_file* f, int offset, int n, int flags)
{
    File* p = self(f);
    // frames of a transaction that did not commit are written before another writer may take the
    // log, never after it has written there
    if ((flags & SQLITE_SHM_UNLOCK) && p->logOf) flush(p->logOf);
    return realOf(p)->xShmLock(p->real, offset, n, flags);
}

void xShmBarrier(sqlite3_file* f) { realOf(self(f))->xShmBarrier(self(f)->real); }
int xShmUnmap(sqlite3_file* f, int deleteFlag) { return realOf(self(f))->xShmUnmap(self(f)->real, deleteFlag); }

int xFetch(sqlite3_file* f, sqlite3_int64 off, int amt, void** out)
{
    return realOf(self(f))->xFetch(self(f)->real, off, amt, out);
}
int xUnfetch(sqlite3_file* f, sqlite3_int64 off, void* page) { return realOf(self(f))->xUnfetch(self(f)->real, off, page); }

const sqlite3_io_methods kMethods = {
    3,       xClose,       xRead,       xWrite,      xTruncate, xSync,   xFileSize,
    xLock,   xUnlock,      xCheckReservedLock, xFileControl, xSectorSize, xDeviceCharacteristics,
    xShmMap, xShmLock,     xShmBarrier, xShmUnmap,   xFetch,    xUnfetch,
};

sqlite3_vfs* wrapped(sqlite3_vfs* v) { return static_cast<sqlite3_vfs*>(v->pAppData); }

size_t realOffset() { return (sizeof(File) + 15) & ~size_t(15); }

int xOpen(sqlite3_vfs* v, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags)
{
    auto* p = new (f) File;
    p->head.pMethods = nullptr;
    p->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(f) + realOffset());
    std::memset(p->real, 0, size_t(wrapped(v)->szOsFile));
    const int rc = wrapped(v)->xOpen(wrapped(v), name, p->real, flags, outFlags);
    if (rc != SQLITE_OK || !p->real->pMethods) {
        // SQLite closes a file that failed to open only through the methods it was given
        if (p->real->pMethods) p->real->pMethods->xClose(p->real);
        p->~File();
        f->pMethods = nullptr;
        return rc != SQLITE_OK ? rc : SQLITE_CANTOPEN;
    }
    p->head.pMethods = &kMethods;
    if ((flags & SQLITE_OPEN_WAL) && name) {
        p->log = true;
        // the database's file is ours when its writes are (a layer above may have swapped other methods)
        sqlite3_file* db = sqlite3_database_file_object(name);
        if (db && db->pMethods && db->pMethods->xWrite == kMethods.xWrite) {
            p->owner = self(db);
            p->owner->logOf = p;
        }
    }
    return SQLITE_OK;
}

int xDelete(sqlite3_vfs* v, const char* name, int syncDir) { return wrapped(v)->xDelete(wrapped(v), name, syncDir); }
int xAccess(sqlite3_vfs* v, const char* name, int flags, int* out) { return wrapped(v)->xAccess(wrapped(v), name, flags, out); }
int xFullPathname(sqlite3_vfs* v, const char* name, int n, char* out) { return wrapped(v)->xFullPathname(wrapped(v), name, n, out); }
void* xDlOpen(sqlite3_vfs* v, const char* name) { return wrapped(v)->xDlOpen(wrapped(v), name); }
void xDlError(sqlite3_vfs* v, int n, char* out) { wrapped(v)->xDlError(wrapped(v), n, out); }
void (*xDlSym(sqlite3_vfs* v, void* h, const char* sym))(void) { return wrapped(v)->xDlSym(wrapped(v), h, sym); }
void xDlClose(sqlite3_vfs* v, void* h) { wrapped(v)->xDlClose(wrapped(v), h); }
int xRandomness(sqlite3_vfs* v, int n, char* out) { return wrapped(v)->xRandomness(wrapped(v), n, out); }
int xSleep(sqlite3_vfs* v, int us) { return wrapped(v)->xSleep(wrapped(v), us); }
int xCurrentTime(sqlite3_vfs* v, double* out) { return wrapped(v)->xCurrentTime(wrapped(v), out); }
int xGetLastError(sqlite3_vfs* v, int n, char* out) { return wrapped(v)->xGetLastError(wrapped(v), n, out); }
int xCurrentTimeInt64(sqlite3_vfs* v, sqlite3_int64* out) { return wrapped(v)->xCurrentTimeInt64(wrapped(v), out); }
int xSetSystemCall(sqlite3_vfs* v, const char* name, sqlite3_syscall_ptr call) { return wrapped(v)->xSetSystemCall(wrapped(v), name, call); }
sqlite3_syscall_ptr xGetSystemCall(sqlite3_vfs* v, const char* name) { return wrapped(v)->xGetSystemCall(wrapped(v), name); }
const char* xNextSystemCall(sqlite3_vfs* v, const char* name) { return wrapped(v)->xNextSystemCall(wrapped(v), name); }

} // namespace

void prepareLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // refused once the library has started (something opened a file first): then it keeps them
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        wrapPageCache();
        sqlite3_initialize();
        sqlite3_vfs* under = sqlite3_vfs_find(nullptr);
        // the wrapped layer's file sits behind ours; a layer of another version is left as it is
        if (!under || under->iVersion < 3) return;
        static sqlite3_vfs v;
        v.iVersion = 3;
        v.szOsFile = int(realOffset()) + under->szOsFile;
        v.mxPathname = under->mxPathname;
        v.zName = "tp-log";
        v.pAppData = under;
        v.xOpen = xOpen;
        v.xDelete = xDelete;
        v.xAccess = xAccess;
        v.xFullPathname = xFullPathname;
        v.xDlOpen = xDlOpen;
        v.xDlError = xDlError;
        v.xDlSym = xDlSym;
        v.xDlClose = xDlClose;
        v.xRandomness = xRandomness;
        v.xSleep = xSleep;
        v.xCurrentTime = xCurrentTime;
        v.xGetLastError = xGetLastError;
        v.xCurrentTimeInt64 = xCurrentTimeInt64;
        v.xSetSystemCall = xSetSystemCall;
        v.xGetSystemCall = xGetSystemCall;
        v.xNextSystemCall = xNextSystemCall;
        sqlite3_vfs_register(&v, 1);
    });
}

} // namespace srv::sqlite
