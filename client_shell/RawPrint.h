#pragma once
// Raw printing for receipt printers: bytes built by the program (text, ESC/POS control sequences)
// go to the printer unchanged, as one job. Shared by the back office and the terminal.
#include <QByteArray>
#include <QString>

namespace tp::rawprint {

// Sends one job. The target names where it goes:
//   "/dev/..."              a device file (a USB or serial printer), written directly;
//   "ipp://…" or "ipps://…" a printer by its IPP address (a network receipt printer);
//   anything else           a queue of the local CUPS server, which should be a raw queue.
// False, with the reason, when the target cannot be reached or refuses the job.
bool send(const QString& target, const QString& jobName, const QByteArray& bytes, QString* error = nullptr);

// Text in the receipt printers' code page (GBK, code page 936); characters it lacks become "?".
QByteArray toPrinterText(const QString& text);

} // namespace tp::rawprint
