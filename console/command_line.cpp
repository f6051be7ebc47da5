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

// The options QApplication and its platform plugins take from the command
// line, so that they pass this first reading untouched. Those with a value
// take the next word (or "=value").
const char *const qtOptionsWithValue[] = {
    "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "qwindowicon",
    "qwindowtitle", "session", "style", "stylesheet", "qmljsdebugger",
    // X11 only
    "display", "geometry", "title", "icon", "name", "visual",
};
const char *const qtFlags[] = {
    "reverse", "widgetcount", "testability", "qdebug", "qdevel",
    // X11 only
    "nograb", "dograb",
};

void addQtOptions(QCommandLineParser &parser)
{
    for (const char *name : qtOptionsWithValue)
        parser.addOption(QCommandLineOption(QString::fromLatin1(name), QString(), QStringLiteral("value")));
    for (const char *name : qtFlags)
        parser.addOption(QCommandLineOption(QString::fromLatin1(name)));
}

// The word as typed ("--bogus", "-bogus=1") for an option Qt reported by name.
QString typedWord(const QStringList &words, const QString &name)
{
    for (const QString &word : words) {
        QString bare = word.section(u'=', 0, 0);
        while (bare.startsWith(u'-'))
            bare.remove(0, 1);
        if (bare == name)
            return word.section(u'=', 0, 0);
    }
    return name;
}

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
    if (!parser.parse(QStringList{QStringLiteral("q417-test")} + words)) {
        const QStringList unknown = parser.unknownOptionNames();
        if (!unknown.isEmpty())
            return refuse(QStringLiteral("unknown option %1").arg(typedWord(words, unknown.first())));
        // Qt's own sentence: a value missing after an option, or one given to
        // an option that takes none.
        QString why = parser.errorText();
        if (why.endsWith(u'.'))
            why.chop(1);
        return refuse(why);
    }
    if (!parser.positionalArguments().isEmpty())
        return refuse(QStringLiteral("unexpected argument %1").arg(parser.positionalArguments().first()));
    if (parser.isSet(help))
        return CommandLineEnd{0, QLatin1String(helpText), QString()};
    if (parser.isSet(version))
        return CommandLineEnd{0, QStringLiteral("q417-test " Q417_VERSION "\n"), QString()};
    return std::nullopt;
}
