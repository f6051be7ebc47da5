#pragma once
// The board test: checks that judge a board from its answers down to every
// bit of every channel, run one exchange per step, so that a window takes
// input between steps and a command line can look for a signal; and the
// board put back as it was found.

#include "boardtest/checks/checks.h"
#include "protocol/commands.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace BoardTest {

enum class Verdict {
    Running,
    Passed,
    Failed,      // the board answered, and was wrong
    Error,       // the test could not judge the board
    Interrupted, // Stop, Ctrl+C, a signal
};

// Why a test ended in error.
enum class ErrorReason { None, NoAnswer, StoppedAnswering, PortLost };

// As reports and screens name them.
QString verdictName(Verdict verdict);
QString errorReasonName(ErrorReason reason); // "no answer", "stopped answering", "lost"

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
// for the given time, and logs it.
using CollectRest = std::function<Commands::Rest(std::chrono::milliseconds quiet)>;

class Plan {
public:
    Plan(Options options, RunExchange run, CollectRest collectRest);
    ~Plan();
    Plan(Plan &&) noexcept;

    bool finished() const { return current_ >= checks_.size(); }

    // Runs the next exchange. A check that ends with it is handed to
    // whenCheckEnded before this returns.
    void step();
    std::function<void(const Check &)> whenCheckEnded;

    // Stop, Ctrl+C, a signal or a closed window, between two exchanges: the
    // check under way ends as interrupted with what it found so far, the
    // checks not yet begun are not run, and the restore runs unless left
    // out. During the restore (a second Stop) the restore is given up, and
    // says what it left changed.
    void stop();

    // The port cannot be opened, or was lost: the check under way ends in
    // error with this finding, and the test ends there.
    void lose(const QString &finding);

    // The board is being put back.
    bool restoring() const { return current_ == Restore; }

    const std::vector<Check> &checks() const { return checks_; }
    // The check whose findings are about the channels' memory, one by one.
    const Check &channelMemory() const { return checks_[ChannelMemory]; }
    Verdict verdict() const;
    ErrorReason errorReason() const { return error_; }
    int checksPassed() const;
    const Options &options() const { return options_; }
    QStringList patternNames() const;
    const std::vector<int> &channelsTested() const { return channels_; }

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
    enum CheckIndex { Answers, Scene, ChannelCount, ChannelMemory, Restore };
    enum class Ending { AsPlanned, Stopped, Silent, Lost };

    Check &now() { return checks_[current_]; }
    double floorOf(const Request &request) const;
    void begin(std::size_t check);
    void endCheck(Ending ending, const QString &reason = {});
    void endTest(Ending ending);
    void judgeLength(const Request &request, const Commands::Exchange &exchange, int rest, bool &lengthRight);
    void takeLateBytes(int late);
    bool loseIfLost(const Commands::Exchange &exchange, const Request &request);
    void loseAt(const QString &finding, const Request *request);
    void noteAnswerDelay(const Commands::Exchange &exchange);

    Options options_;
    RunExchange run_;
    CollectRest collectRest_;
    std::vector<int> channels_;
    std::vector<ChannelPattern> patterns_;
    std::vector<std::unique_ptr<CheckUnit>> units_;
    std::vector<Check> checks_;
    std::vector<double> plannedFloor_; // each check's floor, as a whole run has it
    std::size_t current_ = 0;
    std::deque<Request> queue_;        // the check under way's exchanges still to come
    double queuedFloor_ = 0;
    BoardRecord board_;

    // The last exchange whose frame went out, and its check: bytes that come
    // after its answer are its findings.
    std::optional<Request> previous_;
    std::size_t previousCheck_ = 0;
    int previousExpected_ = 0;
    int unansweredInARow_ = 0;
    QString lastAnswered_;

    bool stopped_ = false;
    ErrorReason error_ = ErrorReason::None;

    std::chrono::steady_clock::time_point startedAt_, lastEndedAt_, checkStartedAt_;
    bool started_ = false;
    double floorDone_ = 0;
    std::vector<double> answerDelaysMs_;
};

} // namespace BoardTest
