/*
 * Gives the shared reader of window command lines this program's name and help text, and returns
 * its answer unchanged.
 */
#include "console/command_line.h"

#include <QCommandLineParser>

namespace {

// The adjacent literals join into one string, so each line carries its own \n; without it, two
// lines of the help would run together.
const char *const helpText =
    "Usage: q417-test [Qt options]\n"
    "\n"
    "A test window for the Q-417 DMX interface board on a serial line. It asks for\n"
    "the port and the line speed, then sends one command frame for each button\n"
    "pressed and shows every frame and answer in its traffic log.\n"
    "\n"
    "Options:\n"
    "  -h, --help            print this help and end\n"
    "  --version             print the version and end\n"
    "\n"
    "Qt's own options work as in every Qt program, among them -platform NAME,\n"
    "-style NAME, -stylesheet FILE, -reverse and, on X11, -display DISPLAY.\n";

} // namespace

std::optional<CommandLineEnd> readCommandLine(const QStringList &words)
{
    QCommandLineParser parser;
    return readWindowCommandLine(parser, QStringLiteral("q417-test"), helpText, words);
}
