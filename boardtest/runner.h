#pragma once
// The board test's runner: it takes the checks in order and runs their
// exchanges one per step, so that the face driving it can look for Stop or a
// signal between two; it judges every answer's length and what comes after
// it, gives up on a board that has gone silent or a line that is lost, puts
// the board back as it was found, and at the end gives the record of the run.

#include "boardtest/checks/check_list.h"
#include "boardtest/run_record.h"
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

// Runs one exchange through the core, logging it as every exchange is.
using RunExchange = std::function<Commands::Exchange(const Commands::Command &, const Commands::Arguments &)>;
// Takes whatever still comes after an answer, until the line has been quiet
// for the given time, and logs it.
using CollectRest = std::function<Commands::Rest(std::chrono::milliseconds quiet)>;

// What a whole run with these options takes at the least, before it begins.
double plannedSeconds(const Options &options);

class Runner {
public:
    // The board test's own checks (boardChecks), or those given, in order.
    Runner(Options options, RunExchange run, CollectRest collectRest);
    Runner(Options options, Checks checks, RunExchange run, CollectRest collectRest);
    ~Runner();
    Runner(Runner &&) noexcept;

    bool finished() const { return current_ >= results_.size(); }

    // Runs the next exchange. A check that ends with it is handed to
    // whenCheckEnded before this returns.
    void step();
    std::function<void(const CheckResult &)> whenCheckEnded;

    // Stop, Ctrl+C, a signal or a closed window, between two exchanges: the
    // check under way ends as interrupted with what it found so far, the
    // checks not yet begun are not run, and the board is put back unless
    // that is left out. While it is put back (a second Stop) that is given
    // up, and says what it left changed.
    void stop();

    // The port cannot be opened, or was lost: the check under way ends in
    // error with this finding, and the test ends there.
    void lose(const QString &finding);

    // The board is being put back.
    bool puttingBack() const { return !finished() && checks_[current_]->putsTheBoardBack(); }
    // The check under way is the one whose findings are the channel map's.
    bool mappingChannels() const { return !finished() && checks_[current_]->mapsChannels(); }

    const std::vector<CheckResult> &checks() const { return results_; }
    Verdict verdict() const;
    ErrorReason errorReason() const { return error_; }
    const Options &options() const { return options_; }
    const std::vector<int> &channelsTested() const { return channelsTested_; }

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

    // The run as it stands, with its identity.
    RunRecord record(const RunIdentity &identity) const;

private:
    enum class Ending { AsPlanned, Stopped, Silent, Lost };

    CheckResult &now() { return results_[current_]; }
    double floorOf(const Request &request) const;
    void begin(std::size_t check);
    void planTheRest();
    void endCheck(Ending ending, const QString &reason = {});
    void endTest(Ending ending);
    void judgeLength(const Request &request, const Commands::Exchange &exchange, int rest, bool &lengthRight);
    void takeLateBytes(int late);
    bool loseIfLost(const Commands::Exchange &exchange, const Request &request);
    void loseAt(const QString &finding, const Request *request);
    void noteAnswerDelay(const Commands::Exchange &exchange);
    // No check after this one is still to run.
    bool lastToRun(std::size_t check) const;

    Options options_;
    RunExchange run_;
    CollectRest collectRest_;
    Checks checks_;
    std::vector<CheckResult> results_;
    std::vector<int> channelsTested_;
    QStringList patternNames_;
    std::vector<double> plannedFloor_; // each check's floor, as a whole run has it
    std::size_t current_ = 0;
    std::deque<Request> queue_;        // the check under way's exchanges still to come
    double queuedFloor_ = 0;
    BoardRecord board_;
    int exchanges_ = 0;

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
    double floorDone_ = 0;
    std::vector<double> answerDelaysMs_;
};

} // namespace BoardTest
