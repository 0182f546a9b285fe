#pragma once
// The customer pole display on a serial port (2400 baud, 8N1): open, a number with its indicator,
// clear, close. Port n ("COMn" in the settings) is the device named in SysSetup.ini [COM_KX] "COMn",
// by default /dev/ttyS(n-1). Failures answer false and are never shown: the sale never waits for
// the display.
#include <QByteArray>
#include <QString>

namespace pos::COM_KX {

// Indicator kinds.
enum Kind { Price = 1, Total = 2, Received = 3, Change = 4 };

QString portDevice(int port);
bool COM_Open(int port, unsigned baud);
// ESC s kind, then ESC Q A value CR; the value in its shortest form, always with ".".
bool COM_Data(int kind, double value);
bool COM_Clear();
bool COM_Close();
bool isOpen();
// The last bytes sent (one send).
QByteArray lastSent();
// The number as the display gets it: up to 15 significant digits, "." as separator.
QByteArray numberText(double value);

} // namespace pos::COM_KX
