#pragma once
// Small pieces the goods pickers and their line dialogs share: buttons that Enter never presses,
// the lines of a memo, the two line-amount rules, and the colour and configuration word lists.
#include "protocol/InputLimits.h"
#include <QString>
#include <QStringList>

class DecimalEdit;
class QPushButton;
class QWidget;
namespace tp {
class ClientDataSet;
}

namespace Picker {

// A push button that is never the dialog's default (Enter moves along the boxes instead).
QPushButton* button(QWidget* parent, const char* name, const QString& text);
DecimalEdit* decimal(QWidget* parent, const char* name, int precision);

// The largest price or quantity a line dialog takes.
using tp::kLargestEntry;
// Refuses a price or a quantity above kLargestEntry with its message and puts the focus on that box.
bool entriesInRange(DecimalEdit* price, const QString& priceMessage, DecimalEdit* quantity);

// The lines of a memo text as the user sees them: a line break at the very end opens no line.
QStringList memoLines(const QString& text);

// The amount of a line made by a dialog: dj × sl × dzl, not rounded.
inline double lineAmount(double dj, double sl, double dzl = 1) { return dj * sl * dzl; }
// The amount of a line edited in the chosen-lines grid: each factor at four decimals, the product
// rounded to four decimals, ties to even.
double gridAmount(double dj, double sl, double dzl);

// The shared word lists of Sys_Setup: colours (p_ys) and configurations (p_pz), each trimmed and
// split into one word per line. False (lists untouched) when the read failed.
bool loadWordLists(QStringList* colours, QStringList* configurations);
// Splits a stored word list into its words: lines end in CR LF, CR or LF; each is trimmed, blank
// lines are dropped.
QStringList wordList(const QString& text);
// Stores the trimmed text as the configuration list (p_pz); on success `saved` takes its words.
bool saveConfigurationList(const QString& text, QStringList& saved);

// Fills a unit list (ch, dj, ys, pz, xz) at once with unticked units, in the order given: the bulk
// form of U_Public::insertCH for lists of thousands of units.
struct UnitRow {
    QString ch, ys, pz;
    double dj = 0;
};
void loadUnits(tp::ClientDataSet& ds, const QList<UnitRow>& units);

} // namespace Picker
