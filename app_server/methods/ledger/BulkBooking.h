#pragma once
// Many lines of one posting in one warehouse booked set-wise: the lots, the stock rows and the
// movement rows are read and written a few hundred lines per statement instead of several
// statements per line. What it writes is what Posting::issue / Posting::receive write line by line
// in the same order: the same rows (KC_sl, cb, T_SL, Pre_CB), lots, Part_CB and, through the cache
// triggers, Part_SL.
//
// The object keeps the stock of the goods it has booked (quantity and average as it left them), so
// one object books a posting's lines of one warehouse; nothing else may book those goods there
// meanwhile.
#include "Posting.h"
#include <QHash>
#include <functional>

namespace srv::ledger {

// The in-stock lot of a serial unit: its Auto_ID and goods.
struct UnitLot {
    qint64 autoId = 0;
    QString pid;
};
using UnitLots = QHash<QString, UnitLot>; // by serial number

// The units of `chs` in stock in warehouse w taken out of stock (T_SL 0 on their lots by a
// conditional update): those found.
UnitLots takeUnits(Database& db, const QString& w, const QStringList& chs);

// Runs `sql` for `count` rows, a few hundred rows a statement, its %1 a list of `tuple`s
// ("tuple, tuple, …"), and `bind(i, binds)` appending the values of row i. `changed(from, n, rows)`
// is told the rows each statement changed.
void inBatches(Database& db, const QString& sql, const QString& tuple, int valuesPerRow, size_t count,
               const std::function<void(size_t, QVariantList&)>& bind,
               const std::function<void(size_t, size_t, int)>& changed = {});

class BulkBooking {
public:
    BulkBooking(Posting& p, QString warehouse);

    // Outgoing lines of kind `zt` (not 4 or 5), never refused for stock, as
    // Posting::issue(l, zt, ztsm, w, 0, false) each: a serial line takes its unit's lot (refused
    // "串号[ch]不在仓库[w]的库存中！" when not in stock there, of other goods, or named by an earlier
    // line), a quantity line lowers the goods' lots oldest first. `taken`: the units of the serial
    // lines of stock goods as takeUnits took them in this transaction (taken here when not given).
    void issue(const std::vector<DocLine>& lines, int zt, const QString& ztsm, const UnitLots* taken = nullptr);

    // The cost a received line enters at, given the stock of its goods just before it.
    using CostOf = std::function<tp::Currency(const DocLine&, const StockLevel&)>;
    // Incoming quantity lines of kind `zt` (not 4 or 5), as
    // Posting::receive(l, zt, ztsm, w, cost(l, stock before), false) each. Serial lines are not
    // taken here (they need the unit checks of Posting::receive).
    void receive(const std::vector<DocLine>& lines, int zt, const QString& ztsm, const CostOf& cost);

private:
    struct Level {
        bool exists = false;
        bool create = false; // no Stock row yet: made before the rows go in
        double qty = 0;
        tp::Currency cost;
    };
    Level& level(const QString& pid);
    void loadLevels(const std::vector<DocLine>& lines);
    // Makes the missing Stock rows, writes the rows, then the averages of the goods touched.
    void write(const std::vector<Movement>& rows);

    Posting& m_p;
    Database& m_db;
    QString m_w;
    QHash<QString, Level> m_levels; // by goods
};

} // namespace srv::ledger
