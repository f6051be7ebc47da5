#include "serial/line_loss.h"

// The system reports a failed read or write through its own error codes, not
// errno, so only whether the device is still there tells the two apart.
std::optional<QString> lineLossReason(int, bool devicePresent)
{
    if (!devicePresent)
        return QStringLiteral("the device was removed");
    return QStringLiteral("the line failed");
}
