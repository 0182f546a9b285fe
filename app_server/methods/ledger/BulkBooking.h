#pragma once
// The lines of one posting booked together: what Posting::issue / receive / write would write line
// by line, in the same order (the same rows, KC_sl, cb, T_SL, Pre_CB, lots, refusals and Stock
// figures), but read and written a few statements for the whole document instead of several
// statements per line.
//
// The booking works in memory: prepare() reads, for a set of lines, the goods, their stock levels
// in a warehouse, their open quantity lots and their serial units' lots; each line is then worked
// out in its turn against what the lines before it left (a unit received can be issued again, a
// goods on two lines sees the first); flush() writes the lots taken and changed, the missing Stock
// rows, the movement rows (insertMovements) and the stock figures. What a line needs and was not
// prepared is read when the line comes (correct, only slower).
//
// While its rows go in the cache triggers are held and each touched Stock row's Part_SL is set to
// what the row triggers would have summed (the same additions in row order): on PostgreSQL a row
// trigger costs more than the row. Nothing else may book the same goods meanwhile on the
// connection; the dispatcher's write transaction keeps other postings out. A posting that locks
// its rows (Database::locksRows) instead locks the warehouse's stock before its reads, and lets
// the triggers add its rows' quantities, as the hold's one row would keep every other posting
// waiting until it commits.
#include "Posting.h"
#include <QHash>
#include <QSet>
#include <functional>

namespace srv::ledger {

// Runs `sql` for `count` rows, a few hundred rows a statement, its %1 a list of `tuple`s
// ("tuple, tuple, …"), and `bind(i, binds)` appending the values of row i. `changed(from, n, rows)`
// is told the rows each statement changed.
void inBatches(Database& db, const QString& sql, const QString& tuple, int valuesPerRow, size_t count,
               const std::function<void(size_t, QVariantList&)>& bind,
               const std::function<void(size_t, size_t, int)>& changed = {});

class BulkBooking {
public:
    explicit BulkBooking(Posting& p);

    // Reads in a few statements what booking `lines` in w needs: the goods, their stock levels in
    // w and their serial units' lots (anywhere) and loans; with `issuing` also the open quantity
    // lots in w.
    void prepare(const std::vector<DocLine>& lines, const QString& w, bool issuing);
    // The same reads (and the goods') sent now, before the goods are known, and taken in when the
    // booking is next used: on a database server they go with the next answer the posting waits for.
    void ask(const std::vector<DocLine>& lines, const QString& w, bool issuing);

    // As Posting::issue: refused in the same cases with the same messages. autoId is given by flush().
    Posting::Written issue(const DocLine& l, const RowKind& kind, const QString& w, double tsl, ShortStock shortStock = ShortStock::Refuse);
    // As Posting::receive.
    Posting::Written receive(const DocLine& l, const RowKind& kind, const QString& w, tp::Currency c, Arrival arrival);
    // As Posting::write: a prepared row of its own kind; its stock effect moves the level as the
    // triggers would move Part_SL.
    Posting::Written add(Movement m, const Goods& g);

    // Stock of the goods in w as the rows booked so far leave it.
    StockLevel level(const QString& pid, const QString& w);
    // The serial unit has an in-stock lot (anywhere) / an open loan, counting the rows booked so far.
    bool inStock(const QString& ch);
    bool onLoan(const QString& ch);

    // Changes to movement rows already in the database, written by flush() in the order given:
    // `take` sets T_SL 0 on a row whose T_SL is still above 0, `lower` takes q off a row's T_SL
    // while it holds q (else `refusal`, as when a second workstation was first).
    void take(qint64 autoId, const QString& refusal);
    void lower(qint64 autoId, double q, const QString& refusal);
    void setTsl(qint64 autoId, double tsl);

    // Writes everything booked so far; answers the rows' Auto_IDs in booking order. The booking
    // can go on afterwards (its state is what the database now holds).
    std::vector<qint64> flush();
    // The same without waiting for an answer: the rows' Auto_IDs and the units taken are read with
    // the posting's last changes and checked before the transaction commits (Database::checkBeforeCommit),
    // refused in the words flush() refuses in. The booking ends: it takes no more lines.
    void send();

private:
    struct Level {
        bool loaded = false; // read from the database (or found missing)
        bool exists = false;
        bool create = false; // no Stock row yet: made before the rows go in
        bool touched = false;
        double qty = 0;
        tp::Currency cost;
        double sold = 0;     // xssl to add
    };
    // An in-stock row: a database row (autoId) or a row of this booking (pending index).
    struct LotRef {
        qint64 autoId = 0;
        int row = -1;
        QString pid, w;
        double left = 0;
    };
    struct QtyLots {
        bool loaded = false;
        std::vector<LotRef> lots; // database lots oldest first, then this booking's
        size_t next = 0;          // first lot not used up
    };
    static QString key(const QString& pid, const QString& w) { return pid + QChar(0x1f) + w; }
    struct Unread {
        QStringList levels, lots, units; // goods codes, goods codes, serial numbers
    };
    Unread unread(const std::vector<DocLine>& lines, const QString& w, bool issuing, const std::function<bool(const DocLine&)>& take) const;
    Level& loadedLevel(const QString& pid, const QString& w);
    Level& levelOf(const QString& pid, const QString& w); // and marked as booked
    QtyLots& qtyLotsOf(const QString& pid, const QString& w);
    std::vector<LotRef>& unitLots(const QString& ch);
    // the units' lots as inStockLots reads them; `sent`: that read already sent (inStockLotsLater)
    void loadUnits(const QStringList& chs, const std::function<QHash<QString, std::vector<Lot>>()>& sent = {});
    void setLeft(LotRef& lot, double left);
    Posting::Written book(Movement m, const Goods& g);
    void arrive(); // takes in what ask() sent
    std::vector<qint64> write(bool wait);

    Posting& m_p;
    Database& m_db;
    QHash<QString, Level> m_levels;                   // by key(pid, w)
    QHash<QString, QtyLots> m_qtyLots;                // by key(pid, w)
    QHash<QString, std::vector<LotRef>> m_units;      // by serial number: its open lots, DB ones first
    QSet<QString> m_unitsLoaded;
    QHash<QString, bool> m_loans;                     // serial number read: has an open loan row
    std::vector<Movement> m_rows;
    int m_pendingSales = 0, m_pendingLoans = 0;       // kind-4 and kind-15 rows among m_rows
    QStringList m_closedSales;                        // units whose returnable sale rows close
    struct Change {
        enum Kind { Take, Lower, Set } kind;
        qint64 autoId;
        double value;
        QString refusal;
    };
    std::vector<Change> m_changes;
    void changed(Change c);
    std::function<void()> m_arrival; // what ask() sent, until taken in
    bool m_sent = false;
    std::vector<QString> m_levelOrder;                // keys in the order first touched
};

} // namespace srv::ledger
