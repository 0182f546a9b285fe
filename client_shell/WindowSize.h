#pragma once
// The size of a form that opens as a window of its own (a document form shown modally, the loan
// returns): the size it was last left at, kept in SysSetup.ini under the form's section ("Width",
// "Height"), else wide enough for every box of its layout and tall enough for its header rows
// and ten lines of its grid, both within the screen.
class QAbstractItemView;
class QString;
class QWidget;

namespace tp::ui {

inline constexpr int kOpeningLines = 10;

// The grid's height showing `lines` rows with its titles, footer and horizontal scroll bar.
int gridHeightFor(const QAbstractItemView* grid, int lines);

// Resizes `form` before it is first shown.
void applyOpeningSize(QWidget* form, const QAbstractItemView* grid, const QString& section);
// Keeps the size `form` has now for its next opening.
void keepWindowSize(const QWidget* form, const QString& section);

} // namespace tp::ui
