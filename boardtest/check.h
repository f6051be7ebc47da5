#pragma once
// What the board test's checks share: a check's result, an exchange a check
// asks for, what the test knows of the board, and the shape of one check.

#include "boardtest/finding.h"
#include "boardtest/patterns.h"
#include "protocol/commands.h"

#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace BoardTest {

// What a run is asked to do.
struct Options {
    bool quick = false; // channel memory on a few channels instead of all 512
    // Leave the test values on the board: the channel memory writes its fixed
    // patterns, the last of them stays, and nothing is put back.
    bool keep = false;
    // The earlier plan, kept to compare with: the fixed patterns, then every
    // channel written put back by the restore, one frame each.
    bool separateRestore = false;
    int baud = 9600;
};

enum class CheckState {
    Waiting,
    Running,
    Passed,
    Failed,      // the board answered, and was wrong
    Error,       // the check could not judge: no answer, the board went silent, the port was lost
    Interrupted, // Stop, Ctrl+C or a signal ended it
    NotRun,
    LeftOut,     // not part of this run: the options leave it out ("not run" in reports)
};

// As reports and screens name them: "not run", "interrupted".
QString stateName(CheckState state);

struct CheckResult {
    explicit CheckResult(QString name) : name(std::move(name)) {}

    QString name;         // "answers", "scene", "channel count", "channel memory", "restore"
    CheckState state = CheckState::Waiting;
    QString summary;      // what the check's line says after its name: "12 values"
    QString reason;       // why it could not finish: "interrupted", "port lost", ...
    Findings findings;    // what is wrong, every one
    int exchanges = 0;
    double seconds = 0;
    bool mapsChannels = false; // its findings are the channel map's (see Check::mapsChannels)

    // It ended with a judgement of the board: passed or failed.
    bool judged() const { return state == CheckState::Passed || state == CheckState::Failed; }
    bool operator==(const CheckResult &) const = default;
};

// One exchange a check asks for.
struct Request {
    Commands::Index command = Commands::ReadChannels;
    Commands::Arguments arguments;
    int expected = 0;          // the answer's length
    QString label;             // how findings name it: "scene 85", "mode 2: read data"
    bool waitForQuiet = false; // bytes still coming after a complete answer are waited for and counted
    // What the check knows it by:
    bool learnsTheBoard = false;        // it reads what the board holds before the test changes it
    std::optional<int> mode;            // the channel-count mode it is about
    std::optional<std::size_t> pattern; // the channel memory pattern it writes or reads back
    std::optional<ByteValue> value;     // the scene value it writes or reads back
};

// An exchange of `command` with these numbers; read-data answers for
// `channels` channels.
Request ask(Commands::Index command, std::vector<int> numbers = {}, int channels = boardChannels);

// "read scene", "scene 85", "data 5 170": a command as findings name it.
QString exchangeName(Commands::Index command, const Commands::Arguments &arguments);

// What the board held when the test began, as far as it was read, and what
// the test has written to it since and not yet put back: a channel's value
// written is the one it holds as far as the test knows, until it is back.
struct BoardRecord {
    bool answered = false; // the test's first frame got an answer
    std::optional<int> modeFound;
    std::optional<ByteValue> sceneFound;
    FoundValues valuesFound{}; // [c - 1]: channel c
    std::optional<int> modeWritten;
    std::optional<ByteValue> sceneWritten;
    std::array<std::optional<ByteValue>, boardChannels> valuesWritten{};

    bool changed() const;
    // The channel count read-data answers with once the mode is put back.
    int channelsAfterRestore() const;
};

// What the test leaves changed, one finding each: "channel 5: left at 170,
// was 33", "scene: not read when the test began, so not put back (left at 170)".
Findings leftChanged(const BoardRecord &board);

// An answer as the check gets it.
struct Answer {
    const Commands::Exchange &exchange;
    bool lengthRight; // exactly as long as expected, nothing after it
    bool complete() const { return exchange.received >= exchange.expected; }
};

// One check: the exchanges it makes and what it makes of their answers.
class Check {
public:
    virtual ~Check() = default;

    // As reports and screens name it: "channel memory".
    virtual QString name() const = 0;
    // Its exchanges, from what is known of the board. The same record gives
    // the same exchanges; nothing is kept. It is asked as the check begins,
    // and again after each exchange that learns the board, for the exchanges
    // still to come: what is learnt may change their values, never how many
    // there are.
    virtual std::vector<Request> plan(const BoardRecord &board) const = 0;
    // An exchange whose frame went out. Findings about the answer's length
    // are the runner's; the check adds what it learns and what is wrong.
    virtual void take(const Request &request, const Answer &answer, BoardRecord &board, CheckResult &result) = 0;
    // At its end, or when cut short: its summary, and findings from what it gathered.
    virtual void judge(const BoardRecord &board, CheckResult &result) = 0;

    // What it leaves learnt and changed when run as planned on a board that
    // answers every exchange right: the checks after it are planned, and
    // their time told, from that before the test begins.
    virtual void leaveAsPlanned(BoardRecord &) const {}

    // It puts the board back as the test found it: it runs after the checks
    // that change the board, also when the test ends early, and not at all
    // when the test values are to stay (Options::keep).
    virtual bool putsTheBoardBack() const { return false; }
    // Its findings are about the channels' memory, one by one, and show on
    // the channel map; the channels it tests are the run's channels tested.
    virtual bool mapsChannels() const { return false; }
    virtual std::vector<int> channelsTested() const { return {}; }
    // The patterns it writes, in words, for the report.
    virtual QStringList patternNames() const { return {}; }
};

// "scene 85: 0 bytes, expected 1", "read scene: 3 bytes, expected 1".
Finding lengthFinding(const Request &request, int received, int expected);
// "scene 85: 2 bytes after the answer".
Finding lateFinding(const Request &request, int late, int expected);

// A check's summary when all it found was answers too short or too long:
// "1 answer of the wrong length".
QString answersOfTheWrongLength(int count);

} // namespace BoardTest
