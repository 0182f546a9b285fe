#pragma once
// The receipt of a till sale in the style chosen in the receipt settings (none, one of the two
// templates, the text receipt), the cash drawer, and the terminal's raw-printing layer over the
// shell's raw print: a job collects its bytes and leaves as one job when it ends.
#include "protocol/Currency.h"

#include <QByteArray>
#include <QString>

namespace tp {
class ClientDataSet;
}

namespace pos {

// ---- raw jobs ----
struct PrinterHandle {
    QString name;     // the target of tp::rawprint::send
    QByteArray bytes; // what the job carries so far
    bool open = false;
};
// Starts the job "POS_Print" on h.name.
void Print_Begin(PrinterHandle& h);
void Print_Write(PrinterHandle& h, const QByteArray& bytes);
// Sends the job; false with the reason when the printer refused it or could not be reached.
bool Print_End(PrinterHandle& h, QString* error = nullptr);
// The drawer pulse ESC p 0 60 63.
QByteArray drawerPulse();
void Print_qx(PrinterHandle& h);
// The header and footer pictures as bit-image commands; a picture that cannot be read prints
// nothing.
void Print_Image1(PrinterHandle& h, const QString& file);
void Print_Image2(PrinterHandle& h, const QString& file);

// The check every raw print makes first: "打印失败:没有安装打印机" when the machine knows no printer
// and the name needs an installed one. False after the message.
bool printerInstalled(const QString& name);

// A picture as printer bit-image commands, in 24-dot bands. The buffer grows with the picture, so
// a large logo is printed whole.
class TPosPrintBmp {
public:
    explicit TPosPrintBmp(const QString& fileName);
    // Fills out with the command sequence; false when the picture cannot be read.
    bool GetDocument(QByteArray& out);
    int length() const { return m_length; }
    // The dots of a loaded picture (row-major, true = dot) and the commands for them.
    static QList<QList<bool>> GetBitmapData(const class QImage& image);
    static QByteArray RenderLogo(const QList<QList<bool>>& dots, int width);

private:
    QString m_fileName;
    int m_length = 0;
};

// ---- receipts ----
// Reads a sale for its receipt: the head's columns from PJ_CK, the line columns of its movement
// rows (each row, also one whose goods have left the master), and its member row (empty without
// one). False after the message when a read failed or the number is unknown.
bool readSale(const QString& djid, const QString& headColumns, const QString& lineColumns, tp::ClientDataSet& head,
              tp::ClientDataSet& lines, tp::ClientDataSet& member);
// Prints the receipt of sale djid in the style of [F_xp] "RadioButton1"; zl is the change.
void PrintXP(const QString& djid, tp::Currency zl);
// The template road: zt 1 "report\POSXP", 2 "report\POSDJ". False (after the message) when the sale
// cannot be read or is not found.
bool PrintXP_dj(const QString& djid, tp::Currency& zl, int zt);
// Opens the cash drawer through the receipt printer.
void OpenQX();

} // namespace pos
