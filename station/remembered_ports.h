#pragma once
// Which port each socket is on: as given on the command line, or else as
// set up before, kept in the user's settings
// (~/.config/q417-test/q417-station.conf), so that a station starts on its
// sockets without asking again.

#include "serial/comm_port.h"
#include "station/station_options.h"

#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

// The set-up: the ports chosen, starting from those offered (the last set
// up, or none); nothing when it was cancelled.
using SetUp = std::function<std::optional<QStringList>(const QStringList &offered)>;

// The ports given; else those remembered; else, or with --set-up, those the
// set-up chooses, remembered from now on. Nothing when the set-up was cancelled.
std::optional<std::vector<CommPort>> socketPorts(const StationOptions &options, const SetUp &setUp);
