#pragma once
// Raw printing for receipt printers: bytes built by the program (text, ESC/POS control sequences)
// go to the printer unchanged, as one job. Shared by the back office and the terminal.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

namespace tp::rawprint {

// Sends one job. The target names where it goes:
//   "/dev/..."              a device file (a USB or serial printer), written directly;
//   "ipp://…" or "ipps://…" a printer by its IPP address (a network receipt printer);
//   anything else           a queue of the local CUPS server, which should be a raw queue.
// False, with the reason, when the target cannot be reached or refuses the job.
bool send(const QString& target, const QString& jobName, const QByteArray& bytes, QString* error = nullptr);

// The printers a receipt can go to: the local CUPS server's queues, then the receipt printers'
// device files (/dev/usb/lp*, /dev/lp*). Tests replace the source; an empty one restores it.
QStringList printers();
void setPrinterSource(std::function<QStringList()> source);
// Whether a target is reached without an installed queue (a device file or an IPP address).
bool isDirectTarget(const QString& target);

// Text in the receipt printers' code page (GBK, code page 936); characters it lacks become "?".
QByteArray toPrinterText(const QString& text);
// The way back, for showing printer text (bytes that are not GBK become U+FFFD).
QString fromPrinterText(const QByteArray& bytes);

} // namespace tp::rawprint
