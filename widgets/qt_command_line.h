#pragma once
// What the window programs share in reading their command lines, before the
// application object exists: the help, the version and a refused option
// need no display, and Qt's own options pass through untouched.

#include <QString>
#include <QStringList>

#include <optional>

class QCommandLineParser;

// The program ends at once: this goes to standard output or standard error,
// and the program ends with this status.
struct CommandLineEnd {
    int status;
    QString out;
    QString err;
};

// The options QApplication and its platform plugins take (-platform,
// -style, -display, ...), so that the parser lets them by.
void addQtOptions(QCommandLineParser &parser);

// The word as typed ("--bogus", "-bogus=1") for an option Qt reported by name.
QString typedWord(const QStringList &words, const QString &name);

// The parser's own complaint about the words (an unknown option as typed,
// a value missing after an option), without its full stop.
QString parserComplaint(const QCommandLineParser &parser, const QStringList &words);

// A usage error: "PROGRAM: WHY (see PROGRAM --help)" on standard error, status 64.
CommandLineEnd usageRefusal(const QString &program, const QString &why);

// Reads the words (the program's name not among them) with the options the
// parser has, -h/--help, --version and Qt's own. Returns how the program
// ends at once: a usage error, its help or its version; nothing when it
// goes on with what the parser holds.
std::optional<CommandLineEnd> readWindowCommandLine(QCommandLineParser &parser, const QString &program,
                                                    const char *helpText, const QStringList &words);
