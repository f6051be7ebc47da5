/*
 * Makes a port from the operator's answer and gives back the device to open or the name to show.
 */
#include "link/comm_port.h"

#include "link/entry_number.h"

std::optional<CommPort> CommPort::fromAnswer(const QString &answer)
{
    if (isDecimalText(answer)) {
        // Numeric text does not fall back to being a device name, so an answer of 0 gives no port.
        if (const auto number = roundedNumber16(answer); number && *number >= 1)
            return CommPort(*number);
        return std::nullopt;
    }
    if (answer.trimmed().isEmpty())
        return std::nullopt;
    return CommPort(answer.trimmed());
}

QString CommPort::devicePath() const
{
    if (const auto *device = std::get_if<QString>(&value_)) {
#ifdef Q_OS_WIN
        return *device;
#else
        // A name without a folder is looked up in /dev, as QSerialPort does.
        const bool hasFolder = device->startsWith(u'/') || device->startsWith(QStringLiteral("./"))
            || device->startsWith(QStringLiteral("../"));
        return hasFolder ? *device : QStringLiteral("/dev/") + *device;
#endif
    }
    const int n = std::get<std::int16_t>(value_);
    // The number constructor checks nothing, so a number below 1 can arrive here although
    // fromAnswer() refuses it.
    if (n < 1)
        return {};
#ifdef Q_OS_WIN
    return QStringLiteral("COM%1").arg(n);
#else
    // Linux counts these ports from 0, so port 1 is /dev/ttyS0.
    return QStringLiteral("/dev/ttyS%1").arg(n - 1);
#endif
}

QString CommPort::toString() const
{
    if (const auto *device = std::get_if<QString>(&value_))
        return *device;
    return QString::number(std::get<std::int16_t>(value_));
}
