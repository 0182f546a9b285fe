#pragma once
// What a client's generic query and statement may not reach, on both engines: the password columns,
// the database's own files and pages, and the columns only the server writes (the stored balances
// that only postings, the cache triggers and Update_Data write, and the password hashes).
#include <QString>
#include <QStringList>
#include <vector>

namespace srv::GenericRules {

// "table.column" (lower case) of the columns the generic query reads as NULL, before and after login
// (passwordColumns()): a password is verified only by the server's methods.
const QStringList& hiddenColumns();
// Tables (lower case) that tell where the data files are or hold their raw pages; refused to every
// client.
bool isMachineTable(const QString& table);
QString machineRefusal();

// Columns of a table that the generic statement itself never writes (their triggers still do):
// an update naming one, or an insert bringing one a value (not 0, not ''), is refused.
struct Kept {
    QString table;       // as declared
    QStringList columns; // as declared
    bool text = false;   // '' is no value (else 0)
    QString refusal;
};
const std::vector<Kept>& keptColumns();
// The refusal of a generic update of table.column; empty when it may be written.
QString updateRefusal(const QString& table, const QString& column);

} // namespace srv::GenericRules
