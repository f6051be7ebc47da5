/*
 * Holds the operator's choice as either a number or a device name, and makes a path of it only
 * when asked.
 */
#include "serial/comm_port.h"

#include "base/entry_number.h"
#include "serial/serial_device.h"

std::optional<CommPort> CommPort::fromAnswer(const QString &answer)
{
    // Decimal text never falls through to a device name: "0" gives nothing.
    if (isDecimalText(answer)) {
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
    if (const auto *device = std::get_if<QString>(&value_))
        return namedDevice(*device);
    const int n = std::get<std::int16_t>(value_);
    // The number constructor checks no range, so 0 or less can get here.
    return n < 1 ? QString() : numberedPortDevice(n);
}

QString CommPort::toString() const
{
    if (const auto *device = std::get_if<QString>(&value_))
        return *device;
    return QString::number(std::get<std::int16_t>(value_));
}
