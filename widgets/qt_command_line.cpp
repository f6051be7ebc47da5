/*
 * Decides from the command line whether a window program goes on or ends at once, and with what
 * output. readWindowCommandLine adds the shared options, parses, and then looks for a parse error,
 * a stray argument, help and version, in that order. The caller's own options must be in the
 * parser before that call, or they are refused as unknown.
 */
#include "widgets/qt_command_line.h"

#include <QCommandLineParser>

namespace {

// Those with a value take the next word (or "=value").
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

} // namespace

void addQtOptions(QCommandLineParser &parser)
{
    // The value name makes the parser take the next word along; without it the "fusion" in "-style
    // fusion" would be refused as an unexpected argument.
    for (const char *name : qtOptionsWithValue)
        parser.addOption(QCommandLineOption(QString::fromLatin1(name), QString(), QStringLiteral("value")));
    for (const char *name : qtFlags)
        parser.addOption(QCommandLineOption(QString::fromLatin1(name)));
}

QString typedWord(const QStringList &words, const QString &name)
{
    for (const QString &word : words) {
        // "--bogus=1" is cut to "--bogus" and then stripped to "bogus" for comparing; the word
        // returned keeps its dashes but not its value.
        QString bare = word.section(u'=', 0, 0);
        while (bare.startsWith(u'-'))
            bare.remove(0, 1);
        if (bare == name)
            return word.section(u'=', 0, 0);
    }
    // No word matched, so the bare name has to do.
    return name;
}

QString parserComplaint(const QCommandLineParser &parser, const QStringList &words)
{
    const QStringList unknown = parser.unknownOptionNames();
    if (!unknown.isEmpty())
        return QStringLiteral("unknown option %1").arg(typedWord(words, unknown.first()));
    // Qt's own sentence: a value missing after an option, or one given to
    // an option that takes none.
    QString why = parser.errorText();
    if (why.endsWith(u'.'))
        why.chop(1);
    return why;
}

CommandLineEnd usageRefusal(const QString &program, const QString &why)
{
    // Both texts go in with one arg call, so a "%1" inside the complaint is not itself replaced.
    return {64, QString(), QStringLiteral("%1: %2 (see %1 --help)\n").arg(program, why)};
}

std::optional<CommandLineEnd> readWindowCommandLine(QCommandLineParser &parser, const QString &program,
                                                    const char *helpText, const QStringList &words)
{
    // Qt's options start with one dash and are whole words.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringLiteral("version"));
    parser.addOption(help);
    parser.addOption(version);
    addQtOptions(parser);

    // The parser takes the program's name first.
    if (!parser.parse(QStringList{program} + words))
        return usageRefusal(program, parserComplaint(parser, words));
    // Checked before help, so "--help extra" is a usage error with status 64.
    if (!parser.positionalArguments().isEmpty())
        return usageRefusal(program,
                            QStringLiteral("unexpected argument %1").arg(parser.positionalArguments().first()));
    // Given both options, help wins over version.
    if (parser.isSet(help))
        return CommandLineEnd{0, QString::fromUtf8(helpText), QString()};
    if (parser.isSet(version))
        return CommandLineEnd{0, QStringLiteral("%1 " Q417_VERSION "\n").arg(program), QString()};
    return std::nullopt;
}
