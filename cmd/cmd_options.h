#pragma once
// q417-cmd's command line: where the board is, how fast the line runs, and
// the commands to run, in order.

#include "serial/comm_port.h"
#include "protocol/command_table.h"
#include "history/history_target.h"
#include "report/report_files.h"
#include "protocol/session.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

struct Step {
    const Commands::Command *command = nullptr;
    QStringList words{};               // its arguments as given, one per field of the command
    Commands::ParsedArguments parsed{}; // the same, read as numbers
    bool verify = false;               // a read-data whose answer is checked against the data sent
    QString text() const;              // "data 300 128", for messages
};

// One board under test: its port, and its serial number where one was given.
struct TestedBoard {
    CommPort port;
    QString serial;
};

// q417-cmd history and yield: what the history holds, read back.
struct HistoryQuery {
    enum class Kind { Runs, Yield };
    Kind kind = Kind::Runs;
    QString serial{};
    std::optional<QDateTime> since{};
    int limit = 0; // the newest so many; 0: all
    bool json = false;
    bool sync = false;     // history --sync: the runs waiting on this station sent, nothing listed
    QStringList imports{}; // history --import: these reports put into the history, nothing listed
    HistoryChoice history{};
};

// q417-cmd test: the board test instead of commands.
struct BoardTestRequest {
    bool quick = false;
    bool keep = false;
    bool separateRestore = false; // the earlier plan, to compare with
    ReportFiles files;  // as named one by one
    QString reportDir;  // where each of the four not named goes, under a name of its run's own
    QString operatorName;
    std::vector<TestedBoard> boards; // one, or several tested at once
    HistoryChoice history;
    bool historyRequired = false; // no test without the history: it is checked before the first frame
};

struct CmdOptions {
    CommPort port; // the commands' port: the first given
    std::int16_t speed = 0;
    int channels = Commands::Session::startingChannelCount;
    bool timing = false;
    std::vector<Step> steps;
    std::optional<BoardTestRequest> test;
};

struct ShowHistory {
    HistoryQuery query;
};

struct ShowText {
    QString text; // --help or --version: printed, then the program ends well
};

struct UsageError {
    QString message;
};

using ParsedCommandLine = std::variant<CmdOptions, ShowText, UsageError, ShowHistory>;

// Reads the words after the program's name. Options start with "--" and may
// stand anywhere; every other word is a command or one of its arguments, so
// negative numbers need no quoting. An argument its field refuses is no usage
// error: the step carries the refusal.
ParsedCommandLine parseCommandLine(const QStringList &words);

QString usageText();
