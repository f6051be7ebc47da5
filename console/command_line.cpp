#include "console/command_line.h"

#include <QCommandLineParser>

namespace {

constexpr int usageError = 64;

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

CommandLineEnd refuse(const QString &why)
{
    return {usageError, QString(), QStringLiteral("q417-test: %1 (see q417-test --help)\n").arg(why)};
}

} // namespace

std::optional<CommandLineEnd> readCommandLine(const QStringList &words)
{
    QCommandLineParser parser;
    // Qt's options start with one dash and are whole words.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringLiteral("version"));
    parser.addOption(help);
    parser.addOption(version);
    addQtOptions(parser);

    // The parser takes the program's name first.
    if (!parser.parse(QStringList{QStringLiteral("q417-test")} + words))
        return refuse(parserComplaint(parser, words));
    if (!parser.positionalArguments().isEmpty())
        return refuse(QStringLiteral("unexpected argument %1").arg(parser.positionalArguments().first()));
    if (parser.isSet(help))
        return CommandLineEnd{0, QLatin1String(helpText), QString()};
    if (parser.isSet(version))
        return CommandLineEnd{0, QStringLiteral("q417-test " Q417_VERSION "\n"), QString()};
    return std::nullopt;
}
