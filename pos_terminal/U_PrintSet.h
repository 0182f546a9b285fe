#pragma once
// The text receipt: a sale laid out in lines of a fixed width, counted in bytes of the receipt
// printers' code page (GBK: a Chinese character takes two columns), by the style kept in
// SysSetup.ini [PrintStyle]; then printed as one raw job with the ESC/POS size, cut and drawer
// commands. A buffer holds the lines as printer bytes, so what is measured is what is sent.
#include "client_shell/printing/RawPrint.h"
#include "protocol/Currency.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace tp {
class ClientDataSet;
}

namespace pos::U_PrintSet {

using Buffer = QList<QByteArray>;

// The receipt print settings of [PrintStyle].
struct TPrint_Record {
    QString bt1;
    QString bt2, jz1, jz2; // declared for the layout's texts; not read from the settings
    QString P_Name;
    int XP_KH = 10;
    int fs = 1;
    bool XP_Image1 = false, XP_Image2 = false;
    QString Image_Str1, Image_Str2;
    bool qx = false, qz = false;
    int PrintFont = 0;
    int PrintWidth = 0;
    bool PrintBt1 = false;
    int Dyjlx = 0;
};
TPrint_Record LoadPrint_Record();
// Writes the first style when [PrintStyle] has no width yet.
void DefaultPrintSet();

// 32, 40, 46, 50, 58 for the width indexes 0 to 4; 0 for any other.
int GetPrintWidth(int index);
// The size command of a title size for a printer type (empty for an unknown type).
QByteArray GetPosFont(int printerType, int size);
// The cut command of a printer type (empty for an unknown type).
QByteArray Print_qz(int printerType);

// ---- text helpers, on printer bytes ----
// Cut to n bytes (n-1 when byte n starts a double-byte character) or padded with at most 39 spaces.
QByteArray LeftStrEx(const QByteArray& text, int n);
// One line, or two joined by LF: the first n bytes fitted and trimmed, then the rest trimmed.
QByteArray StrHH(const QByteArray& text, int n);
QByteArray AddLine(int n);
// The title centred for its size (sizes 2 and 3 are double width).
QByteArray FormatStrClient(const QByteArray& text, int width, int size);
// The telephone with its middle masked: first three, "*" for length − 6 (at most 13), last three.
QString GetHylxdh(const QString& tel);

// Appends text to the buffer, one entry per line (LF or CR LF split it).
void add(Buffer& buffer, const QByteArray& text);
inline void add(Buffer& buffer, const QString& text) { add(buffer, tp::rawprint::toPrinterText(text)); }

// ---- the line table ----
struct Column {
    QString code;
    int width = 10;
    int position = 1;
};
// The column codes in their fixed order, and their titles.
const QStringList& columnCodes();
QString columnTitle(const QString& code);
// The enabled columns sorted by position (ties keep the fixed order).
QList<Column> Load_CdsSpmxSet();
// The title row: each title fitted to its column, wrapped to the width.
QByteArray Load_SpxxBT(const QList<Column>& columns, int width);
// One sale line; value gives a column's text by code.
QByteArray Load_CdsSpmxContent(const QList<Column>& columns, int width, const std::function<QString(const QString&)>& value);

struct SpmxTotals {
    int lines = 0;
    double sl = 0;
    tp::Currency zje, discount;
};
// Title row, separator and one row per sale line (fields named as the column table's values), with
// the sums of quantity, amount and discount given.
SpmxTotals Set_PrintSpmx(Buffer& buffer, tp::ClientDataSet& lines, int width);

// ---- the receipt of a sale ----
// Lays out sale djid into buffer and prints it. False (after the message) when a read failed, the
// sale is not found, or the print failed.
bool ShowPrint(Buffer& buffer, const QString& djid, tp::Currency& zl);
// Lays out the receipt from the head and lines already read (ShowPrint and the benchmark).
void layoutSale(Buffer& buffer, tp::ClientDataSet& head, tp::ClientDataSet& lines, tp::ClientDataSet* member, tp::Currency zl);
// The bytes of one raw job for the buffer under the settings (no printer involved).
QByteArray jobBytes(const Buffer& buffer, const TPrint_Record& r);
// Prints the buffer as one raw job; false after the message.
bool Print_Pos_New(const Buffer& buffer);

} // namespace pos::U_PrintSet
