#pragma once
// The stocktaking sheet as rules, free of widgets: its dataset layout, the gain/loss of a line, the
// count box and the typed count, the filter, the pages of uncounted goods and of gains and losses,
// the packets of a saved sheet and of a posting, and the statements that read a snapshot of book
// stock. TF_KcPd and its dialogs run them; the tests check them as tables.
#include "protocol/DataPacket.h"

#include <QString>

namespace tp {
class ClientDataSet;
}

namespace stocktake {

// Sheet dataset ClientDataSet1: spid .. pz (16 fields).
QList<tp::FieldDef> sheetFields();
// The uncounted and gain/loss pages: the sheet's fields without ys and pz.
QList<tp::FieldDef> pageFields();
// CDS_Pd_DJ_Temp, the header of a saved sheet.
QList<tp::FieldDef> savedHeaderFields();
// CDS_Pd, the line packet of a posting.
QList<tp::FieldDef> postingLineFields();

// yksl := pdsl − kcsl, ykje := dj × yksl (four decimals) on the current line (in Edit or Insert).
void recompute(tp::ClientDataSet& sheet);
// Writes a counted quantity to the current line: pdsl, yksl, ykje, and the counted flag.
void setCount(tp::ClientDataSet& sheet, double pdsl, bool counted = true);

// What confirming the count box did.
enum class CountResult { NoLine, TooLong, NotANumber, SerialKept, Counted };
// The count box confirmed for the current line: a text of 8 characters or more is refused; a
// serial line already above 0 stays; a counted line adds ("累加数量", accumulate) or replaces the
// value, an uncounted one takes it.
CountResult confirmCount(tp::ClientDataSet& sheet, const QString& countText, bool accumulate);
// A count typed in the grid: fewer than 8 characters replace the count; false leaves the line.
bool typedCount(tp::ClientDataSet& sheet, const QString& text);

// One imported row: the first line whose goods code (serial: serial number) equals the key gets
// the count (serial: 1), its gain/loss and the counted flag. A count that is not a number fails.
enum class ImportResult { Updated, NotOnSheet, Failed };
ImportResult importCount(tp::ClientDataSet& sheet, const QString& key, const QString& countText, bool serial, QString* error);

// The filter box: lines whose code, name, barcode or serial number contain the text, or whose
// short code contains it in upper case; matched literally and case-sensitively. Empty: off.
void applyFilter(tp::ClientDataSet& sheet, const QString& text);

// The uncounted page: one row per uncounted sheet line, in sheet order.
void buildUncounted(const tp::ClientDataSet& sheet, tp::ClientDataSet& page);
// The gain/loss page: one row per counted line, leaving out serial lines counted above 1.
void buildGainLoss(const tp::ClientDataSet& sheet, tp::ClientDataSet& page);

// The posting choice of the third page.
enum class PostChoice { CountedOnly, UncountedAsZero };
// CDS_Pd from the whole sheet (the filter must be off): counted lines, or every line with the
// uncounted ones at 0.
void buildPostingLines(const tp::ClientDataSet& sheet, PostChoice choice, tp::ClientDataSet& lines);

// The saved sheet's header row.
struct SheetHeader {
    QString warehouse, handler, number;
};
void buildSavedHeader(const SheetHeader& h, tp::ClientDataSet& header);

// The snapshot statements of the new-sheet dialog. A test compares the book value of a line with
// a number by an operator.
struct Test {
    bool on = false;
    QString op; // "=", ">", "<", "<>", ">=", "<="
    double value = 0;
};
struct Snapshot {
    QString warehouse;
    QString category; // Part_Class.Child_Num; the root "00000001" applies no condition
    Test quantity, cost;
    bool serial = true;
};
// The statement; the warehouse and category enter only as escaped literals, the operators only
// from the fixed list (an unknown one is refused with an empty statement).
QString snapshotSql(const Snapshot& s);
// Appends the rows of a snapshot answer to the sheet (emptied first): dj by `costPrice` (the row's
// cost) or the retail price, pdsl 0 or the book quantity by `countIsBook`, uncounted.
void fillFromSnapshot(const tp::ClientDataSet& rows, tp::ClientDataSet& sheet, bool costPrice, bool countIsBook);

// The lines of a saved sheet, and filling the sheet from them.
QString savedLinesSql(const QString& number);
void fillFromSaved(const tp::ClientDataSet& rows, tp::ClientDataSet& sheet);

// A new sheet number: "PD" + yyyymmddhhmmss.
QString newNumber();

} // namespace stocktake
