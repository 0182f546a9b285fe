#pragma once
// The page cache's truncation, made cheap when there is nothing to cut. At the end of every
// transaction SQLite asks its page cache to drop the pages beyond the database's last page. The
// cache of this library's version keeps only the highest key it ever held, and a b-tree split
// parks a page under the number of the file's lock page (262,145) for a moment, so after almost
// every posting the cache walked all of its 16,384 slots to find nothing (8% of a sale's time).
// The process's page cache is wrapped so that it knows when no page can lie beyond the limit, and
// only then skips the walk.

namespace srv::sqlite {

// What one page cache knows about its pages' keys: each one is at most the bound or listed among
// the few keys a move gave beyond it. Sure to answer yes when a page at or beyond a limit may exist.
class PageKeys {
public:
    void fetched(unsigned key)
    {
        if (key > m_bound && !listed(key)) m_bound = key; // a listed one: a parked page looked up
    }
    void moved(unsigned from, unsigned to)
    {
        drop([from](unsigned k) { return k == from; });
        if (to <= m_bound || listed(to)) return;
        if (m_count == kBeyond) m_bound = to; // too many to list: the bound takes it
        else m_beyond[m_count++] = to;
    }
    // whether a page keyed `limit` or higher may be held
    bool mayHoldFrom(unsigned limit) const
    {
        if (m_bound >= limit) return true;
        for (int i = 0; i < m_count; ++i)
            if (m_beyond[i] >= limit) return true;
        return false;
    }
    // every page keyed `limit` or higher is gone
    void cut(unsigned limit)
    {
        if (limit == 0) {
            m_bound = 0;
            m_count = 0;
            return;
        }
        if (m_bound >= limit) m_bound = limit - 1;
        drop([limit](unsigned k) { return k >= limit; });
    }

private:
    bool listed(unsigned key) const
    {
        for (int i = 0; i < m_count; ++i)
            if (m_beyond[i] == key) return true;
        return false;
    }
    template<class Pred> void drop(Pred gone)
    {
        for (int i = 0; i < m_count;)
            if (gone(m_beyond[i])) m_beyond[i] = m_beyond[--m_count];
            else ++i;
    }
    static constexpr int kBeyond = 8;
    unsigned m_bound = 0;
    unsigned m_beyond[kBeyond] = {};
    int m_count = 0;
};

// Wraps the page cache; refused (and left as it is) once the library has started.
void wrapPageCache();

} // namespace srv::sqlite
