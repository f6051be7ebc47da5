/*
 * Words a serial failure as one sentence from its kind, the device and the reason. The same
 * function makes the exception's what() text, in UTF-8, and message(), so the two agree.
 */
#include "serial/link_error.h"

namespace {

// A name typed at the prompt can be any length; a message shows its ends.
QString shownName(const QString &device)
{
    constexpr qsizetype longest = 120;
    if (device.isEmpty())
        return QStringLiteral("(none)");
    if (device.size() <= longest)
        return device;
    // 60 characters, the ellipsis and 59 more make exactly 120: a 200-character name loses 81 from
    // its middle.
    return device.left(longest / 2) + QStringLiteral("…") + device.right(longest / 2 - 1);
}

QString describe(LinkError::Kind kind, const QString &device, const QString &reason)
{
    const QString shown = shownName(device);
    QString what;
    // There is no default: a new kind without a case here would leave its sentence empty.
    switch (kind) {
    case LinkError::Kind::NoSuchDevice:
        what = QStringLiteral("Cannot open %1: no such device").arg(shown);
        break;
    case LinkError::Kind::Busy:
        what = QStringLiteral("Cannot open %1: it is in use by another program").arg(shown);
        break;
    case LinkError::Kind::NotSerialPort:
        what = QStringLiteral("Cannot open %1: it is not a serial port").arg(shown);
        break;
    case LinkError::Kind::PermissionDenied:
        what = QStringLiteral("Cannot open %1: permission denied").arg(shown);
        break;
    case LinkError::Kind::OpenFailed:
        what = QStringLiteral("Cannot open %1").arg(shown);
        break;
    case LinkError::Kind::NotOpen:
        what = QStringLiteral("Port %1 is not open").arg(shown);
        break;
    case LinkError::Kind::DeviceLost:
        what = QStringLiteral("Port %1 was lost").arg(shown);
        break;
    }
    // With a reason: "Port ttyUSB0 was lost (the device hung up)".
    return reason.isEmpty() ? what : what + QStringLiteral(" (") + reason + QStringLiteral(")");
}

} // namespace

// The base class is initialised before the members, so describe() reads device and reason before
// they are moved from.
LinkError::LinkError(Kind kind, QString device, QString reason)
    : std::runtime_error(describe(kind, device, reason).toStdString())
    , kind_(kind)
    , device_(std::move(device))
    , reason_(std::move(reason))
{
}

QString LinkError::message() const
{
    return describe(kind_, device_, reason_);
}
