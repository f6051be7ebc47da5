#pragma once
// q417-station's command line: the sockets' ports, how each board is tested,
// the rules a scanned board must meet, and where its runs are kept. Read
// before the application object exists, so that --help, --version and a
// refused option need no display.

#include "history/history_target.h"
#include "serial/comm_port.h"
#include "widgets/qt_command_line.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

struct StationOptions {
    std::vector<CommPort> ports; // one a socket, in order; none: the ports set up before
    bool setUp = false;          // ask for the ports again
    std::int16_t speed = 0;
    bool quick = false;
    QString operatorName;
    std::optional<QRegularExpression> serialPattern; // a serial must match it whole
    int maxAttempts = 3;
    HistoryChoice history;
    QString reportDir;
};

// At most this many sockets: one to four boards in one fixture.
inline constexpr int mostSockets = 4;

// Reads the words after the program's name; Qt's own options are left for
// QApplication.
std::variant<StationOptions, CommandLineEnd> readStationCommandLine(const QStringList &words);
