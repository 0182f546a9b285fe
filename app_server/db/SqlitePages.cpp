/*
 * Forwards SQLite's page cache calls to the cache beneath, noting page keys on the way. Each Cache
 * pairs an underlying cache with its PageKeys and travels through SQLite as an opaque pointer that
 * self() turns back. Fetches and rekeys feed the keys; truncation consults them and may skip the
 * call beneath.
 */
#include "SqlitePages.h"
#include <sqlite3.h>
#include <new>

namespace srv::sqlite {

namespace {

sqlite3_pcache_methods2 g_under;

struct Cache {
    sqlite3_pcache* under;
    PageKeys keys;
};

Cache* self(sqlite3_pcache* p) { return reinterpret_cast<Cache*>(p); }

int xInit(void*) { return g_under.xInit(g_under.pArg); }
void xShutdown(void*)
{
    if (g_under.xShutdown) g_under.xShutdown(g_under.pArg);
}

sqlite3_pcache* xCreate(int szPage, int szExtra, int bPurgeable)
{
    sqlite3_pcache* under = g_under.xCreate(szPage, szExtra, bPurgeable);
    if (!under) return nullptr;
    Cache* c = new (std::nothrow) Cache{under, {}};
    // Nothing else owns the underlying cache yet, so it goes too, and SQLite gets null.
    if (!c) g_under.xDestroy(under);
    return reinterpret_cast<sqlite3_pcache*>(c);
}

void xCachesize(sqlite3_pcache* p, int n) { g_under.xCachesize(self(p)->under, n); }
int xPagecount(sqlite3_pcache* p) { return g_under.xPagecount(self(p)->under); }

sqlite3_pcache_page* xFetch(sqlite3_pcache* p, unsigned key, int create)
{
    sqlite3_pcache_page* page = g_under.xFetch(self(p)->under, key, create);
    // A null result holds no page, so its key must not raise the bound.
    if (page) self(p)->keys.fetched(key);
    return page;
}

void xUnpin(sqlite3_pcache* p, sqlite3_pcache_page* page, int discard) { g_under.xUnpin(self(p)->under, page, discard); }

void xRekey(sqlite3_pcache* p, sqlite3_pcache_page* page, unsigned from, unsigned to)
{
    g_under.xRekey(self(p)->under, page, from, to);
    self(p)->keys.moved(from, to);
}

void xTruncate(sqlite3_pcache* p, unsigned limit)
{
    Cache* c = self(p);
    // With a bound of 900 and nothing listed, limit 901 returns here; limit 900 goes on and leaves
    // the bound at 899.
    if (!c->keys.mayHoldFrom(limit)) return;
    g_under.xTruncate(c->under, limit);
    c->keys.cut(limit);
}

void xDestroy(sqlite3_pcache* p)
{
    g_under.xDestroy(self(p)->under);
    delete self(p);
}

void xShrink(sqlite3_pcache* p) { g_under.xShrink(self(p)->under); }

} // namespace

void wrapPageCache()
{
    // Read before ours are installed: afterwards g_under would hold these wrappers, and they would
    // call themselves without end.
    if (sqlite3_config(SQLITE_CONFIG_GETPCACHE2, &g_under) != SQLITE_OK || !g_under.xCreate) return;
    static sqlite3_pcache_methods2 m;
    m.iVersion = g_under.iVersion;
    m.pArg = nullptr;
    m.xInit = xInit;
    m.xShutdown = xShutdown;
    m.xCreate = xCreate;
    m.xCachesize = xCachesize;
    m.xPagecount = xPagecount;
    m.xFetch = xFetch;
    m.xUnpin = xUnpin;
    m.xRekey = xRekey;
    m.xTruncate = xTruncate;
    m.xDestroy = xDestroy;
    m.xShrink = xShrink;
    sqlite3_config(SQLITE_CONFIG_PCACHE2, &m);
}

} // namespace srv::sqlite
