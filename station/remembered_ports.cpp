/*
 * Settles which ports the station uses: the command line first, then the user's settings, then the
 * set-up dialog. Remembered and newly chosen ports both pass through portsOf().
 */
#include "station/remembered_ports.h"

#include <QSettings>

namespace {

QSettings settings()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("q417-test"),
                     QStringLiteral("q417-station"));
}

const QString key = QStringLiteral("sockets/ports");

} // namespace

std::optional<std::vector<CommPort>> socketPorts(const StationOptions &options, const SetUp &setUp)
{
    // Ports from the command line are used for this start only; the settings are neither read nor
    // changed.
    if (!options.ports.empty())
        return options.ports;
    const auto portsOf = [](const QStringList &ports) {
        std::vector<CommPort> commports;
        // Text that is no port is skipped and ports beyond mostSockets are dropped, so the result
        // can be shorter than the list.
        for (const QString &port : ports)
            if (const auto commport = CommPort::fromAnswer(port); commport && commports.size() < mostSockets)
                commports.push_back(*commport);
        return commports;
    };
    const QStringList remembered = settings().value(key).toStringList();
    // Settings that name no port (edited by hand, say) are asked for again.
    if (const std::vector<CommPort> ports = portsOf(remembered); !ports.empty() && !options.setUp)
        return ports;
    const auto chosen = setUp(remembered);
    if (!chosen)
        return std::nullopt;
    QSettings kept = settings();
    kept.setValue(key, *chosen);
    return portsOf(*chosen);
}
