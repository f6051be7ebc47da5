#pragma once
// Where the system keeps its serial devices and how it numbers them; each
// system has a file of its own.

#include <QString>

// The device of the system's N-th serial port, N from 1.
QString numberedPortDevice(int n);

// The device a name given at the prompt stands for: a name without a folder
// ("ttyUSB0") is looked for where the system keeps its devices.
QString namedDevice(const QString &name);

// Whether the device is still there.
bool devicePresent(const QString &device);

// Whether a look at the open line `handle`, taking no time, finds nothing
// come in and nothing wrong with it. False where that is not so or cannot be
// told this way: Qt's own look then tells.
bool lineQuiet(long long handle) noexcept;

// Refuses what can never be a serial port before QSerialPort touches it, as
// a LinkError.
void checkDeviceNode(const QString &device);
