/*
 * Sorts a failed call's errno into a reason; the order of the tests decides.
 */
#include "serial/line_loss.h"

#include <cerrno>
#include <cstring>

std::optional<QString> lineLossReason(int systemError, bool devicePresent)
{
    if (systemError == EAGAIN || systemError == EWOULDBLOCK || systemError == EINTR)
        return std::nullopt;
    // Tested before errno 0 and EIO, which would otherwise report a missing device as a hang-up.
    if (!devicePresent || systemError == ENODEV || systemError == ENXIO)
        return QStringLiteral("the device was removed");
    // EIO: the other end of the line has closed.
    if (systemError == 0 || systemError == EIO)
        return QStringLiteral("the device hung up");
    return QString::fromLocal8Bit(std::strerror(systemError));
}
