// Devices are nodes in /dev. A port number counts the serial ports of the
// UART driver the way Linux names them; other Unix systems name theirs
// otherwise, and take the device's path.

#include "serial/serial_device.h"

#include "serial/link_error.h"

#include <QFileInfo>

#include <poll.h>

#include <cerrno>
#include <cstring>

QString numberedPortDevice(int n) { return QStringLiteral("/dev/ttyS%1").arg(n - 1); }

QString namedDevice(const QString &name)
{
    // As QSerialPort does with a bare name.
    const bool hasFolder = name.startsWith(u'/') || name.startsWith(QStringLiteral("./"))
        || name.startsWith(QStringLiteral("../"));
    return hasFolder ? name : QStringLiteral("/dev/") + name;
}

bool devicePresent(const QString &device) { return QFileInfo::exists(device); }

bool lineQuiet(long long handle) noexcept
{
    pollfd line{static_cast<int>(handle), POLLIN, 0};
    return ::poll(&line, 1, 0) == 0;
}

void checkDeviceNode(const QString &device)
{
    const QFileInfo node(device);
    if (!node.exists())
        throw LinkError(LinkError::Kind::NoSuchDevice, device, QString::fromLocal8Bit(std::strerror(ENOENT)));
    if (node.isDir())
        throw LinkError(LinkError::Kind::NotSerialPort, device, QStringLiteral("it is a directory"));
    if (node.isFile())
        throw LinkError(LinkError::Kind::NotSerialPort, device, QStringLiteral("it is a file, not a device"));
}
