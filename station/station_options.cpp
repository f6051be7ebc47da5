/*
 * Turns the words after the program's name into StationOptions, or into a CommandLineEnd when the
 * program is not to go on. The parsing comes first and may already end it. Then the options are
 * checked one after another, and the first that fails ends the reading, so of several mistakes
 * only one is told. A value that passes is copied into the result, and an option not given leaves
 * the default of StationOptions standing.
 */
#include "station/station_options.h"

#include "base/output_paths.h"
#include "report/run_identity.h"

#include <QCommandLineParser>
#include <QDir>

namespace {

// The help text gives this status as a number of its own, so the two must change together.
constexpr int outputFailed = 74;
constexpr int mostAttempts = 100;

// The limits and defaults are written out by hand here (four sockets, 1-100 attempts, 3 if not
// given) and do not follow mostSockets, mostAttempts or StationOptions when those change.
const char *const helpText =
    "Usage: q417-station [--port PORT]... [options] [Qt options]\n"
    "\n"
    "The operator's station for the Q-417 DMX interface board: one to four sockets,\n"
    "each on a serial adapter of its own, in one window. A barcode scanner types a\n"
    "board's serial number and Enter into a socket's field, and that socket's board\n"
    "test starts at once; its verdict stays on the socket's tile until its next scan.\n"
    "\n"
    "Options:\n"
    "  --port PORT           a socket's adapter: a device path (/dev/serial/by-id/...)\n"
    "                        or the N-th serial port (1 is /dev/ttyS0); once for each\n"
    "                        socket, up to four; without it, the ports set up before\n"
    "  --set-up              choose the sockets' ports again in the set-up dialog\n"
    "  --speed 0|1           0 for 9600 baud (the default), 1 for 19200 baud\n"
    "  --quick               the quick test, a few channels of the board's memory\n"
    "  --full                the full test, all 512 channels (the default)\n"
    "  --operator NAME       who tests the boards, kept in every report\n"
    "  --serial-pattern REGEX\n"
    "                        a serial number must match REGEX whole\n"
    "  --max-attempts N      refuse a board that failed N times since it last passed\n"
    "                        (1-100; 3)\n"
    "  --history WHERE       an SQLite file, or postgresql://USER@HOST:PORT/DATABASE\n"
    "                        (else Q417_HISTORY, else\n"
    "                        $XDG_DATA_HOME/q417-test/history.sqlite3)\n"
    "  --report-dir DIR      every run's JSON, JUnit XML, log and HTML page in DIR\n"
    "  -h, --help            print this help and end\n"
    "  --version             print the version and end\n"
    "\n"
    "Qt's own options work as in every Qt program, among them -platform NAME,\n"
    "-style NAME, -stylesheet FILE, -reverse and, on X11, -display DISPLAY.\n"
    "\n"
    "Exit status: 0 once the window is closed or the set-up cancelled, 64 for a\n"
    "usage error, 74 for a report folder that cannot be written.\n";

CommandLineEnd refuse(const QString &why) { return usageRefusal(QStringLiteral("q417-station"), why); }

} // namespace

std::variant<StationOptions, CommandLineEnd> readStationCommandLine(const QStringList &words)
{
    QCommandLineParser parser;
    const QCommandLineOption port(QStringLiteral("port"), QString(), QStringLiteral("PORT"));
    const QCommandLineOption setUp(QStringLiteral("set-up"));
    const QCommandLineOption speed(QStringLiteral("speed"), QString(), QStringLiteral("0|1"));
    const QCommandLineOption quick(QStringLiteral("quick"));
    const QCommandLineOption full(QStringLiteral("full"));
    const QCommandLineOption operatorName(QStringLiteral("operator"), QString(), QStringLiteral("NAME"));
    const QCommandLineOption pattern(QStringLiteral("serial-pattern"), QString(), QStringLiteral("REGEX"));
    const QCommandLineOption attempts(QStringLiteral("max-attempts"), QString(), QStringLiteral("N"));
    const QCommandLineOption history(QStringLiteral("history"), QString(), QStringLiteral("WHERE"));
    const QCommandLineOption reportDir(QStringLiteral("report-dir"), QString(), QStringLiteral("DIR"));
    // The parser knows only what is in this list: an option declared above but left out here would
    // be refused as unknown.
    for (const QCommandLineOption &option :
         {port, setUp, speed, quick, full, operatorName, pattern, attempts, history, reportDir})
        parser.addOption(option);
    // A value here settles the command line, so it is handed on as it is and none of the checks
    // below run.
    if (auto end = readWindowCommandLine(parser, QStringLiteral("q417-station"), helpText, words))
        return *end;

    StationOptions options;
    // Every --port in the order given, which becomes the order of the sockets. Five of them are
    // refused here, before any is read as a port.
    const QStringList ports = parser.values(port);
    if (ports.size() > mostSockets)
        return refuse(QStringLiteral("at most %1 sockets: --port is given %2 times").arg(mostSockets).arg(ports.size()));
    for (const QString &given : ports) {
        const auto commport = CommPort::fromAnswer(given);
        if (!commport)
            return refuse(QStringLiteral("--port must be a number from 1 to 32767, or a device path"));
        // Each port is held against those already accepted, so every pair is compared once. Device
        // paths are compared, not the words typed: "--port 1 --port /dev/ttyS0" names one adapter
        // twice and is refused.
        for (const CommPort &other : options.ports)
            if (sameFile(other.devicePath(), commport->devicePath()))
                return refuse(QStringLiteral("%1 is given for two sockets; each socket needs an adapter of its own")
                                  .arg(given));
        options.ports.push_back(*commport);
    }
    options.setUp = parser.isSet(setUp);
    if (options.setUp && !options.ports.empty())
        return refuse(QStringLiteral("--set-up and --port do not go together"));
    if (parser.isSet(speed)) {
        const QString given = parser.value(speed);
        // Compared as text, so "01" or "+1" is refused although it reads as a number.
        if (given != u"0" && given != u"1")
            return refuse(QStringLiteral("--speed must be 0 (9600 baud) or 1 (19200 baud)"));
        options.speed = given == u"1" ? 1 : 0;
    }
    if (parser.isSet(quick) && parser.isSet(full))
        return refuse(QStringLiteral("--quick and --full do not go together"));
    // --full sets nothing itself: without --quick the test is the full one, and --full only
    // matters for the clash above.
    options.quick = parser.isSet(quick);
    if (parser.isSet(operatorName)) {
        const IdentityText cleaned = cleanIdentity(parser.value(operatorName), QStringLiteral("--operator"));
        // Emptiness is asked about first, so a name with nothing left after cleaning gets this
        // message even if there is a refusal as well. What is kept is the cleaned text, not the
        // words typed.
        if (cleaned.text.isEmpty())
            return refuse(QStringLiteral("--operator needs a text"));
        if (cleaned.refusal)
            return refuse(*cleaned.refusal);
        options.operatorName = cleaned.text;
    }
    if (parser.isSet(pattern)) {
        // Checked as typed, before it is anchored, so that the offset in the message counts in the
        // user's own text.
        const QRegularExpression given(parser.value(pattern));
        if (!given.isValid())
            return refuse(QStringLiteral("--serial-pattern is not a regular expression: %1 at offset %2")
                              .arg(given.errorString())
                              .arg(given.patternErrorOffset()));
        // Anchoring makes the pattern cover the whole serial: [0-9]{4} alone would also be found
        // inside 123456. The pattern is grouped as it is wrapped, so in A|B both sides are
        // anchored.
        options.serialPattern = QRegularExpression(QRegularExpression::anchoredPattern(given.pattern()));
    }
    if (parser.isSet(attempts)) {
        bool number = false;
        const QString given = parser.value(attempts);
        const int n = given.toInt(&number);
        // Turning the number back into text lets only the plain spelling through: "007" reads as
        // 7, but "7" differs from "007", so it is refused, as is "+7".
        if (!number || n < 1 || n > mostAttempts || QString::number(n) != given)
            return refuse(QStringLiteral("--max-attempts needs a whole number from 1 to %1").arg(mostAttempts));
        options.maxAttempts = n;
    }
    if (parser.isSet(history)) {
        const QString given = parser.value(history);
        if (given.isEmpty())
            return refuse(QStringLiteral("--history needs a file or a postgresql:// URL"));
        // The target worked out here serves only as a check; the options keep the words as given.
        const auto target = historyTarget(given);
        if (const auto *refusal = std::get_if<HistoryRefusal>(&target))
            return refuse(refusal->message);
        options.history.given = given;
    }
    // Last of the checks, so that status 74 is given only for a command line that is otherwise
    // accepted; a usage error anywhere comes first.
    if (parser.isSet(reportDir)) {
        options.reportDir = parser.value(reportDir);
        // An empty folder could not be told from the option not being given, since reportDir
        // starts out empty.
        if (options.reportDir.isEmpty())
            return refuse(QStringLiteral("--report-dir needs a folder"));
        // Every run would be refused: better said before the window opens.
        if (const auto failure = whyUnwritable(QDir(options.reportDir).filePath(QStringLiteral("report.json")),
                                               FileWriting::Replaced))
            return CommandLineEnd{outputFailed, QString(),
                                  QStringLiteral("q417-station: cannot write the reports to %1: %2\n")
                                      .arg(options.reportDir, *failure)};
    }
    return options;
}
