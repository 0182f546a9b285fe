/*
 * Keeps one serial port for the customer display in a state shared by the whole program. COM_Open
 * replaces it and clears the display; values and clearing pass through send, which answers false
 * while no port is open, so callers need no check of their own.
 */
#include "COM_KX.h"
#include "client_shell/U_Public_Setup.h"
#include "protocol/IniFile.h"

#include <QSerialPort>
#include <memory>

namespace pos::COM_KX {

namespace {

struct State {
    std::unique_ptr<QSerialPort> port;
    QByteArray last;
};

State& state()
{
    static State s;
    return s;
}

bool send(const QByteArray& bytes)
{
    State& s = state();
    // Noted before the port is checked, so lastSent() also tells what would have gone out with no
    // display attached.
    s.last = bytes;
    if (!s.port || !s.port->isOpen()) return false;
    if (s.port->write(bytes) != bytes.size()) return false;
    // waitForBytesWritten also answers false when nothing is left to write, so an empty buffer
    // counts as success.
    return s.port->waitForBytesWritten(1000) || s.port->bytesToWrite() == 0;
}

} // namespace

QString portDevice(int port)
{
    return U_Public::SysSetupIni().ReadString(QStringLiteral("COM_KX"), QStringLiteral("COM%1").arg(port),
                                              QStringLiteral("/dev/ttyS%1").arg(port - 1));
}

bool COM_Open(int port, unsigned baud)
{
    State& s = state();
    if (s.port) s.port->close();
    s.port = std::make_unique<QSerialPort>();
    s.port->setPortName(portDevice(port));
    if (!s.port->open(QIODevice::ReadWrite)) return false;
    s.port->setBaudRate(qint32(baud));
    s.port->setDataBits(QSerialPort::Data8);
    s.port->setParity(QSerialPort::NoParity);
    s.port->setStopBits(QSerialPort::OneStop);
    s.port->setFlowControl(QSerialPort::NoFlowControl);
    return COM_Clear();
}

QByteArray numberText(double value) { return QByteArray::number(value, 'g', 15); }

bool COM_Data(int kind, double value)
{
    const bool a = send("\x1B" "s" + QByteArray::number(kind));
    // Sent even when the indicator failed; 12.5 goes out as ESC QA12.5 CR.
    const bool b = send("\x1B" "QA" + numberText(value) + '\r');
    return a && b;
}

bool COM_Clear() { return send(QByteArray(1, '\x0C')); }

bool COM_Close()
{
    // Blank first: after close() nothing can be sent.
    const bool ok = COM_Clear();
    State& s = state();
    if (s.port) s.port->close();
    s.port.reset();
    return ok;
}

bool isOpen() { return state().port && state().port->isOpen(); }

QByteArray lastSent() { return state().last; }

} // namespace pos::COM_KX
