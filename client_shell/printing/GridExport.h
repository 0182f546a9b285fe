#pragma once
// Export of a grid to a spreadsheet file (.xlsx) and the printed grid listing.
#include <QDateTime>
#include <QString>
#include <functional>

class DBGridEh;
class QPrinter;
class QWidget;

namespace U_Public {

// ---- export ----

// Writes every row of the grid as it shows them (shown columns in display order, their titles, two
// rows of titles for two-level titles) to an .xlsx file: numbers as numbers (money columns
// with their full value in a two-decimal format), check columns as true or false, other cells as
// the text the grid shows. Raises tp::Exception when the file cannot be
// written.
void ExportGridToXlsx(const DBGridEh* grid, const QString& fileName);

// The file name an export writes for the name chosen in the save dialog: ".xlsx" is appended unless
// the name already ends so (in any letter case).
QString XlsxFileName(const QString& chosen);

// The operator's export: nothing on an empty grid; the save dialog (filter "*.xlsx"); cancelled,
// nothing; then the export and "导出完成！". Errors of the export reach the caller as tp::Exception.
void SaveExcel(DBGridEh* grid);

// Replaces the save dialog (tests); an empty chooser restores the real dialog. The chooser answers
// the chosen file name, or an empty text for cancel. Returns the previous chooser.
using SaveFileChooser = std::function<QString(QWidget* parent)>;
SaveFileChooser setSaveFileChooser(SaveFileChooser chooser);

// ---- print ----

// The text at the foot of every printed page: "第1页/共3页     打印时间：2024-03-04 10:05:00 ".
QString GridPageFooter(int page, int pages, const QDateTime& when);

// Prints the grid's rows (shown columns, each as wide as its widest text) with Title at the top of
// every page, the titles, the footer row at the end and the page foot. Columns that fit the page's
// width fill it; wider ones take a smaller type, down to 6 points, and beyond that continue on
// further pages. Answers the number of pages printed.
int PrintGridTo(const DBGridEh* grid, const QString& Title, QPrinter* printer);

// The operator's print: nothing on an empty grid; otherwise the print preview, from which the
// operator prints.
void PrintGrid(DBGridEh* grid, const QString& Title);

// Replaces the print preview (tests); an empty one restores the real preview dialog.
using PrintPreview = std::function<void(DBGridEh* grid, const QString& Title)>;
PrintPreview setPrintPreview(PrintPreview preview);

} // namespace U_Public
