#pragma once
// The board test: a plan of exchanges that checks a board from its answers
// down to every bit of every channel, and leaves it as it was found. It runs
// one exchange per step, so that a window takes input between steps and a
// command line can look for Ctrl+C.

#include "board_test_diagnosis.h"
#include "board_test_patterns.h"
#include "commands.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace BoardTest {

enum class CheckState { Waiting, Running, Passed, Failed, NotRun };
enum class Verdict { Running, Passed, Failed, Interrupted, Lost };

// As reports and screens name them: "not run", "interrupted".
QString stateName(CheckState state);
QString verdictName(Verdict verdict);

struct Check {
    explicit Check(QString name) : name(std::move(name)) {}

    QString name;          // "answers", "scene", "channel count", "channel memory", "restore"
    CheckState state = CheckState::Waiting;
    QString summary;       // what the check's line says after its name: "12 values"
    QStringList findings;  // what is wrong, one line each
    int exchanges = 0;
    double seconds = 0;
};

// The checks in the order they run.
QStringList checkNames();

struct Options {
    bool quick = false; // channel memory on a few channels instead of all 512
    bool keep = false;  // leave the test values on the board: no restore
    int baud = 9600;
};

// Runs one exchange through the core, logging it as every exchange is.
using RunExchange = std::function<Commands::Exchange(const Commands::Command &, const Commands::Arguments &)>;
// Takes whatever still comes after an answer, until the line has been quiet
// for the given time, and logs it; how many bytes came.
using CollectRest = std::function<int(std::chrono::milliseconds quiet)>;

class Plan {
public:
    Plan(Options options, RunExchange run, CollectRest collectRest);

    bool finished() const { return steps_.empty() && current_ >= checks_.size(); }

    // Runs the next exchange. A check that ends with it is handed to
    // whenCheckEnded before this returns.
    void step();
    std::function<void(const Check &)> whenCheckEnded;

    // Stop, Ctrl+C or a closed window, between two exchanges: the checks
    // not yet done are not run; the restore still runs unless left out.
    void stop();

    // The port cannot be opened, or was lost: the check under way fails with
    // this finding and the test ends there; nothing is restored.
    void lose(const QString &finding);

    const std::vector<Check> &checks() const { return checks_; }
    Verdict verdict() const;
    int checksPassed() const;
    const Options &options() const { return options_; }
    QStringList patternNames() const;

    // From the first exchange to the last, and what the exchanges done take
    // at the least: each frame's pause or the wire time of the frame and its
    // answer, whichever is longer, and the quiet waited for after answers.
    double seconds() const;
    double floorSeconds() const { return floorDone_; }
    double fractionDone() const;
    double secondsLeft() const;
    // From the frame's last byte to the answer's last byte, less the answer's
    // wire time, for answers whose end was seen as it came.
    const std::vector<double> &answerDelaysMs() const { return answerDelaysMs_; }

    // "PASS scene (12 values)", "FAIL channel memory: 2 of 512 channels wrong".
    QString checkLine(const Check &check) const;
    // "board test: passed, 5 of 5 checks in 104.2 s (floor 103.9 s)".
    QString verdictLine() const;

private:
    struct Step {
        Commands::Index command;
        Commands::Arguments arguments;
        // What the plan learns from the exchange; `rest` counts the bytes
        // that came after a complete answer, when they were waited for.
        std::function<void(const Commands::Exchange &exchange, int rest)> take;
        bool collectRest = false;
        int expected = 0; // the answer's length, for the time left
    };
    enum CheckIndex { Answers, Scene, ChannelCount, ChannelMemory, Restore };

    void begin(std::size_t check);
    void end();
    // A read-data step expects the answer of `channels` channels.
    void add(Commands::Index command, Commands::Arguments arguments,
             std::function<void(const Commands::Exchange &, int)> take = {}, int channels = 512,
             bool collectRest = false);
    double stepFloorSeconds(Commands::Index command, int expected) const;
    double plannedFloorSeconds(std::size_t check) const;
    void noteShort(const Commands::Exchange &exchange, Commands::Index command, const Commands::Arguments &arguments);
    void noteAnswerDelay(const Commands::Exchange &exchange);
    Check &now() { return checks_[current_]; }

    void beginAnswers();
    void beginScene();
    void beginChannelCount();
    void beginChannelMemory();
    void beginRestore();
    void endScene();
    void endChannelMemory();
    void endRestore();

    Options options_;
    RunExchange run_;
    CollectRest collectRest_;
    std::vector<Check> checks_;
    std::size_t current_ = 0;
    std::deque<Step> steps_;
    std::vector<int> channels_;                 // the channel memory check's
    std::vector<ChannelPattern> patterns_;
    bool answered_ = false; // read-channels answered at the start
    bool stopped_ = false;
    bool lost_ = false;

    // What the board held when the test began, as far as it was read.
    int modeFound_ = -1;                         // 0, 1 or 2
    std::optional<ByteValue> sceneFound_;
    std::vector<std::optional<ByteValue>> valuesFound_; // [c - 1]: channel c
    bool sceneChanged_ = false, modeChanged_ = false, channelsChanged_ = false;

    // Gathered while a check runs, judged at its end.
    std::vector<SceneReadBack> sceneReadBacks_;
    std::vector<PatternReadBack> patternReadBacks_;
    unsigned wrongModes_ = 0; // a bit for each mode the channel count check found wrong
    QStringList shortAnswers_;

    std::chrono::steady_clock::time_point startedAt_, lastEndedAt_, checkStartedAt_;
    bool started_ = false;
    double floorDone_ = 0;
    std::vector<double> answerDelaysMs_;
};

} // namespace BoardTest
