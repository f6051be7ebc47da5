// Ports are COM1, COM2, …, named as they stand; whether one is there, the
// system's list of serial ports says.

#include "serial/serial_device.h"

#include <QSerialPortInfo>

QString numberedPortDevice(int n) { return QStringLiteral("COM%1").arg(n); }

QString namedDevice(const QString &name) { return name; }

bool devicePresent(const QString &device) { return !QSerialPortInfo(device).isNull(); }

bool lineQuiet(long long) noexcept { return false; }

// There are no device nodes to look at: opening the port says what it is.
void checkDeviceNode(const QString &) {}
