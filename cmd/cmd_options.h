#pragma once
// q417-cmd's command line: where the board is, how fast the line runs, and
// the commands to run, in order.

#include "link/comm_port.h"
#include "link/command_table.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <variant>
#include <vector>

struct Step {
    const Commands::Command *command;
    QStringList arguments;             // one per field of the command
    bool verify = false;               // a read-data whose answer is checked against the data sent
    QString text() const;              // "data 300 128", for messages
};

struct CmdOptions {
    CommPort port;
    std::int16_t speed = 0;
    QString channels = QStringLiteral("512");
    bool timing = false;
    std::vector<Step> steps;
};

struct ShowText {
    QString text; // --help or --version: printed, then the program ends well
};

struct UsageError {
    QString message;
};

using ParsedCommandLine = std::variant<CmdOptions, ShowText, UsageError>;

// Reads the words after the program's name. Options start with "--" and may
// stand anywhere; every other word is a command or one of its arguments, so
// negative numbers need no quoting.
ParsedCommandLine parseCommandLine(const QStringList &words);

QString usageText();
