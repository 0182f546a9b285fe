#pragma once
// Reading the first worksheet of a spreadsheet file, and showing a table in the desktop's
// spreadsheet program. The imports read cells as text, the way a user sees them:
//   - numbers in plain decimal form with "." and no grouping, at most 15 significant digits
//     (12.5, 100, 13800138000);
//   - cells formatted as dates as "yyyy-MM-dd" (with " HH:mm:ss" when the format shows a time,
//     "HH:mm:ss" for a time alone);
//   - booleans as "TRUE" / "FALSE", error values as their text ("#N/A");
//   - empty and missing cells as an empty text.
// Kinds: .xlsx (Office Open XML), .xls (BIFF 2 to 8) and .csv (comma separated; UTF-8 with or
// without a byte-order mark, otherwise GBK). The kind is taken from the file's first bytes, the
// name's extension deciding only for text files.
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

namespace tp {

class SpreadsheetReader {
public:
    // Rows beyond these are not kept: every import stops at row 65535.
    static constexpr int MaxRows = 65536;
    static constexpr int MaxColumns = 1024;

    // The filter of the open dialogs of the imports.
    static const QString FileFilter;

    // Opens fileName and reads its first worksheet; false with a reason in *error (the previous
    // content is dropped either way).
    bool open(const QString& fileName, QString* error = nullptr);
    void close();
    bool isOpen() const { return m_open; }

    // The text of a cell, row and column counted from 1; empty outside the sheet.
    QString cell(int row, int column) const;
    int rowCount() const { return int(m_rows.size()); }
    int columnCount() const { return m_columns; }

    // What the readers of each kind call to fill the sheet (row and column from 1).
    void setCell(int row, int column, const QString& text);

    // The text form of a number as described above.
    static QString numberText(double value);

private:
    QVector<QVector<QString>> m_rows;
    int m_columns = 0;
    bool m_open = false;
};

// Writes titles (row 1) and rows (row 2 on, cells as text) to a new .xlsx file in the temporary
// folder and opens it with the desktop's program; nothing is saved elsewhere. Answers the file
// written; raises tp::Exception when it cannot be written.
QString ShowInSpreadsheet(const QStringList& titles, const QList<QStringList>& rows);
// Replaces the opening of the written file (tests); an empty opener restores the desktop's.
using SpreadsheetOpener = std::function<void(const QString& fileName)>;
SpreadsheetOpener setSpreadsheetOpener(SpreadsheetOpener opener);

} // namespace tp
