#pragma once
// The stored balances that are caches of their history (the ledger's rule: each equals its formula
// over the rows it is made of). Each cache is declared once: its table, column and key, and per
// source table the key columns and the row's contribution. From the declarations come the
// triggers of both engines, which adjust a cache by what each inserted, changed or deleted row
// contributes, whoever writes it (server methods and clients' generic statements alike), and the
// rebuild that repairs a damaged cache from history.
#include "Database.h"
#include <vector>

namespace srv::Caches {

struct Source {
    const char* table;
    std::vector<const char*> key;     // matched to the cache's key columns in order
    std::vector<const char*> columns; // the columns the contribution reads (a change of them counts)
    QString contribution;             // SQL over the row, its columns written %1.column
};

struct Cache {
    const char* table;
    const char* column;
    std::vector<const char*> key;
    std::vector<Source> sources;
    bool money = true;          // rounded to four decimals; otherwise a quantity, kept as summed
    bool createsRow = false;    // a contributing row whose cache row is missing creates it (Stock)
};

const std::vector<Cache>& caches();

// The statements that (re)create every cache trigger.
QStringList triggerSql(const Dialect& dialect);

// Compares every cache with its formula over history; with `write` stores the formula's value
// where they differ (and creates missing cache rows). Gives the number of values that differed.
struct Difference {
    QString cache; // "Table.column"
    QString key;   // the row's key, "/"-joined
    double stored = 0, formula = 0;
    bool pastRange = false; // history sums past the currency range: the cache keeps the range's end
};
int rebuild(Database& db, bool write, std::vector<Difference>* differences = nullptr);

// The value a cache should hold for one key, from history (the cache's own formula); invalid for a
// key with no cache row.
QVariant fromHistory(Database& db, const char* table, const char* column, const QVariantList& key);

// While held, the triggers adjust nothing: for a method that renames keys in a cache and its sources
// together (the sums do not change) or rewrites history and then rebuilds. Lives inside the
// caller's transaction, so no other writer ever sees it.
class Hold {
public:
    explicit Hold(Database& db);
    ~Hold();
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

private:
    Database& m_db;
};

} // namespace srv::Caches
