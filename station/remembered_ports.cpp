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
    if (!options.ports.empty())
        return options.ports;
    QStringList ports = settings().value(key).toStringList();
    if (ports.isEmpty() || options.setUp) {
        const auto chosen = setUp(ports);
        if (!chosen)
            return std::nullopt;
        ports = *chosen;
        QSettings kept = settings();
        kept.setValue(key, ports);
    }
    std::vector<CommPort> commports;
    for (const QString &port : ports)
        if (const auto commport = CommPort::fromAnswer(port); commport && commports.size() < mostSockets)
            commports.push_back(*commport);
    return commports;
}
