#include "boardtest/runner.h"

#include "protocol/wire_time.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace BoardTest {

namespace {

using Clock = std::chrono::steady_clock;
using Commands::Exchange;
using Commands::Outcome;

// How long the line must stay quiet after an answer whose length is judged
// with what still comes after it; longer than the gaps a USB adapter leaves
// between the pieces of one answer. The test's last answer is watched as long.
constexpr std::chrono::milliseconds quietAfterAnswer{30};

// This many frames in a row without a byte of answer, and the board is taken
// to have stopped answering.
constexpr int unansweredToGiveUp = 3;

double secondsOf(std::chrono::milliseconds time) { return std::chrono::duration<double>(time).count(); }

// An answer still coming after its frame's pause is watched until the line
// has been quiet for two bytes' time, so that bytes right behind it are
// counted as its own and not the next frame's.
std::chrono::milliseconds quietAfterWaitedAnswer(int baud)
{
    return std::chrono::milliseconds(static_cast<int>(std::ceil(2 * byteMilliseconds(baud))));
}

bool changesTheBoard(Commands::Index command)
{
    return Commands::fieldCount(Commands::table[static_cast<std::size_t>(command)]) > 0;
}

} // namespace

double plannedSeconds(const Options &options) { return Runner(options, {}, {}).secondsLeft(); }

Runner::Runner(Options options, RunExchange run, CollectRest collectRest)
    : Runner(options, boardChecks(options), std::move(run), std::move(collectRest))
{
}

Runner::Runner(Options options, Checks checks, RunExchange run, CollectRest collectRest)
    : options_(options)
    , run_(std::move(run))
    , collectRest_(std::move(collectRest))
    , checks_(std::move(checks))
{
    for (const auto &check : checks_) {
        CheckResult result(check->name());
        result.mapsChannels = check->mapsChannels();
        if (result.mapsChannels) {
            channelsTested_ = check->channelsTested();
            patternNames_ = check->patternNames();
        }
        results_.push_back(std::move(result));
    }

    // The board as each check will find it in a whole run, for the time the
    // checks will take.
    BoardRecord asPlanned;
    for (std::size_t i = 0; i < checks_.size(); ++i) {
        double floor = 0;
        if (checks_[i]->putsTheBoardBack() && options_.keep) {
            results_[i].state = CheckState::LeftOut;
            results_[i].summary = QStringLiteral("left out");
        } else {
            for (const Request &request : checks_[i]->plan(asPlanned))
                floor += floorOf(request);
            checks_[i]->leaveAsPlanned(asPlanned);
        }
        plannedFloor_.push_back(floor);
    }
    current_ = checks_.size();
    const auto first = std::find_if(results_.begin(), results_.end(),
                                    [](const CheckResult &result) { return result.state == CheckState::Waiting; });
    if (first != results_.end())
        begin(static_cast<std::size_t>(first - results_.begin()));
}

Runner::~Runner() = default;
Runner::Runner(Runner &&) noexcept = default;

RunRecord Runner::record(const RunIdentity &identity) const
{
    std::vector<std::optional<int>> found;
    for (const int channel : channelsTested_)
        found.push_back(board_.valuesFound[static_cast<std::size_t>(channel - 1)]);
    return RunRecord{.identity = identity,
                     .quick = options_.quick,
                     .keep = options_.keep,
                     .separateRestore = options_.separateRestore,
                     .channelsTested = channelsTested_,
                     .valuesFound = found,
                     .patterns = patternNames_,
                     .checks = results_,
                     .verdict = verdict(),
                     .errorReason = error_,
                     .seconds = seconds(),
                     .floorSeconds = floorDone_,
                     .answerDelaysMs = answerDelaysMs_};
}

double Runner::floorOf(const Request &request) const
{
    const int frame = Commands::frameLength(Commands::table[static_cast<std::size_t>(request.command)]);
    return floorMilliseconds(frame, request.expected, options_.baud) / 1000
        + (request.waitForQuiet ? secondsOf(quietAfterAnswer) : 0);
}

// --- running -----------------------------------------------------------------

void Runner::begin(std::size_t check)
{
    current_ = check;
    now().state = CheckState::Running;
    queue_.clear();
    queuedFloor_ = 0;
    for (Request &request : checks_[check]->plan(board_)) {
        queuedFloor_ += floorOf(request);
        queue_.push_back(std::move(request));
    }
    if (checks_[check]->putsTheBoardBack())
        unansweredInARow_ = 0; // putting back is tried, with the same patience
    if (queue_.empty())
        endCheck(Ending::AsPlanned);
}

// The check under way's exchanges still to come, planned again from what it
// has learnt of the board.
void Runner::planTheRest()
{
    const std::vector<Request> again = checks_[current_]->plan(board_);
    const auto done = std::min(again.size(), static_cast<std::size_t>(now().exchanges));
    queue_.assign(again.begin() + static_cast<std::ptrdiff_t>(done), again.end());
    queuedFloor_ = 0;
    for (const Request &request : queue_)
        queuedFloor_ += floorOf(request);
}

void Runner::step()
{
    if (finished() || queue_.empty())
        return;
    const Request request = std::move(queue_.front());
    queue_.pop_front();
    queuedFloor_ -= floorOf(request);
    const auto at = Clock::now();
    if (exchanges_ == 0)
        startedAt_ = at;
    if (now().exchanges == 0)
        checkStartedAt_ = at;
    const Exchange exchange = run_(Commands::table[static_cast<std::size_t>(request.command)], request.arguments);
    ++now().exchanges;
    ++exchanges_;
    takeLateBytes(exchange.lateBefore);
    if (loseIfLost(exchange, request))
        return;
    floorDone_ += floorMilliseconds(exchange.sent, exchange.expected, options_.baud) / 1000;
    noteAnswerDelay(exchange);

    int rest = 0;
    std::optional<QString> lostAfter;
    if (exchange.received >= exchange.expected && (request.waitForQuiet || exchange.answerWaitedFor)) {
        const auto quiet = request.waitForQuiet ? quietAfterAnswer : quietAfterWaitedAnswer(options_.baud);
        const Commands::Rest more = collectRest_(quiet);
        rest = more.bytes;
        lostAfter = more.failure;
        floorDone_ += secondsOf(quiet);
    }
    bool lengthRight = true;
    judgeLength(request, exchange, rest, lengthRight);
    checks_[current_]->take(request, Answer{exchange, lengthRight}, board_, now());
    if (request.learnsTheBoard)
        planTheRest();
    if (exchanges_ == 1)
        board_.answered = exchange.received > 0;
    lastEndedAt_ = Clock::now();
    previous_ = request;
    previousCheck_ = current_;
    previousExpected_ = exchange.expected;
    if (exchange.received > 0) {
        unansweredInARow_ = 0;
        lastAnswered_ = request.label;
    } else {
        ++unansweredInARow_;
    }

    if (lostAfter)
        return loseAt(QStringLiteral("port lost after %1: %2").arg(request.label, *lostAfter), &request);
    if (exchanges_ == 1 && !board_.answered) {
        error_ = ErrorReason::NoAnswer;
        return endCheck(Ending::Silent, QStringLiteral("no answer"));
    }
    if (unansweredInARow_ >= unansweredToGiveUp) {
        error_ = ErrorReason::StoppedAnswering;
        now().findings.push_back(Finding(QStringLiteral("the board stopped answering (after %1)").arg(lastAnswered_)));
        return endCheck(Ending::Silent, QStringLiteral("stopped answering"));
    }
    if (queue_.empty())
        endCheck(Ending::AsPlanned);
}

// Every answer has exactly its length, and nothing comes after it. A board
// that answered nothing at all to the first frame gets one finding, its
// check's own.
void Runner::judgeLength(const Request &request, const Exchange &exchange, int rest, bool &lengthRight)
{
    const int received = exchange.received + exchange.dropped + (request.waitForQuiet ? rest : 0);
    const int late = request.waitForQuiet ? 0 : rest;
    lengthRight = received == exchange.expected && late == 0;
    if (received != exchange.expected && !(exchanges_ == 1 && received == 0))
        now().findings.push_back(lengthFinding(request, received, exchange.expected));
    if (late > 0)
        now().findings.push_back(lateFinding(request, late, exchange.expected));
}

// Bytes that came after the last answer, before the next frame or while the
// line was watched: the exchange they followed was answered too long.
void Runner::takeLateBytes(int late)
{
    if (late <= 0 || !previous_)
        return;
    CheckResult &result = results_[previousCheck_];
    result.findings.push_back(lateFinding(*previous_, late, previousExpected_));
    if (result.state == CheckState::Passed)
        result.state = CheckState::Failed;
}

bool Runner::loseIfLost(const Exchange &exchange, const Request &request)
{
    if (exchange.outcome != Outcome::Lost && exchange.outcome != Outcome::NotSent)
        return false;
    lastEndedAt_ = Clock::now();
    // A frame that went out may have changed the board before the line failed.
    if (exchange.frameWentOut && changesTheBoard(request.command))
        checks_[current_]->take(request, Answer{exchange, false}, board_, now());
    const QString why = exchange.failure.isEmpty() ? QStringLiteral("the port is not open") : exchange.failure;
    loseAt(QStringLiteral("port lost during %1: %2").arg(request.label, why), &request);
    return true;
}

void Runner::lose(const QString &finding) { loseAt(finding, nullptr); }

void Runner::loseAt(const QString &text, const Request *request)
{
    if (finished())
        return;
    error_ = ErrorReason::PortLost;
    Finding finding{text};
    if (request) {
        finding.command = &Commands::table[static_cast<std::size_t>(request->command)];
        finding.arguments = request->arguments;
        finding.mode = request->mode;
    }
    now().findings.push_back(finding);
    endCheck(Ending::Lost, QStringLiteral("port lost"));
}

void Runner::stop()
{
    if (finished())
        return;
    stopped_ = true;
    endCheck(Ending::Stopped, QStringLiteral("interrupted"));
}

void Runner::endCheck(Ending ending, const QString &reason)
{
    if (ending == Ending::AsPlanned) {
        // What still came after the check's last answer is its own; after
        // the test's last answer the line is watched a while for it.
        const bool lastCheck = lastToRun(current_);
        const Commands::Rest rest = collectRest_(lastCheck ? quietAfterAnswer : std::chrono::milliseconds(0));
        if (lastCheck)
            floorDone_ += secondsOf(quietAfterAnswer);
        takeLateBytes(rest.bytes);
        if (rest.failure && previous_) {
            const Request after = *previous_;
            return loseAt(QStringLiteral("port lost after %1: %2").arg(after.label, *rest.failure), &after);
        }
    }
    CheckResult &result = now();
    checks_[current_]->judge(board_, result);
    if (ending == Ending::AsPlanned) {
        result.state = result.findings.empty() ? CheckState::Passed : CheckState::Failed;
    } else {
        result.state = ending == Ending::Stopped ? CheckState::Interrupted : CheckState::Error;
        result.reason = reason;
    }
    result.seconds = result.exchanges > 0 ? std::chrono::duration<double>(lastEndedAt_ - checkStartedAt_).count() : 0;
    queue_.clear();
    queuedFloor_ = 0;
    if (whenCheckEnded)
        whenCheckEnded(result);
    endTest(ending);
}

// Where the test goes after a check has ended: on to the next as planned;
// after an early end, past the checks not begun, which are not run. The board
// is put back whenever it can be.
void Runner::endTest(Ending ending)
{
    for (std::size_t next = current_ + 1; next < results_.size(); ++next) {
        CheckResult &result = results_[next];
        if (result.state != CheckState::Waiting)
            continue;
        if (!checks_[next]->putsTheBoardBack()) {
            if (ending == Ending::AsPlanned)
                return begin(next);
            result.state = CheckState::NotRun;
        } else if (!board_.changed()) {
            result.state = CheckState::NotRun;
            result.summary = QStringLiteral("nothing to put back");
        } else if (ending == Ending::Lost) {
            checks_[next]->judge(board_, result);
            result.state = CheckState::Error;
            result.reason = QStringLiteral("port lost");
            if (whenCheckEnded)
                whenCheckEnded(result);
        } else {
            return begin(next);
        }
    }
    current_ = results_.size();
}

bool Runner::lastToRun(std::size_t check) const
{
    return std::none_of(results_.begin() + static_cast<std::ptrdiff_t>(check) + 1, results_.end(),
                        [](const CheckResult &result) { return result.state == CheckState::Waiting; });
}

// Only an answer that was still coming when the pause after its frame was
// over shows when it ended; one that came during the pause is read whole at
// the pause's end, which says nothing of the board.
void Runner::noteAnswerDelay(const Exchange &exchange)
{
    if (exchange.received < exchange.expected || !exchange.answerWaitedFor)
        return;
    const double byteMs = byteMilliseconds(options_.baud);
    const double ms = std::chrono::duration<double, std::milli>(exchange.answeredAt - exchange.sendingAt).count()
        - (exchange.sent + exchange.received) * byteMs;
    answerDelaysMs_.push_back(std::max(0.0, ms));
}

// --- where it stands -------------------------------------------------------------

Verdict Runner::verdict() const
{
    if (!finished())
        return Verdict::Running;
    if (error_ != ErrorReason::None)
        return Verdict::Error;
    if (stopped_)
        return Verdict::Interrupted;
    const bool failed = std::any_of(results_.begin(), results_.end(),
                                    [](const CheckResult &check) { return check.state == CheckState::Failed; });
    return failed ? Verdict::Failed : Verdict::Passed;
}

double Runner::seconds() const
{
    return exchanges_ > 0 ? std::chrono::duration<double>(lastEndedAt_ - startedAt_).count() : 0;
}

double Runner::fractionDone() const
{
    if (finished())
        return 1;
    double left = queuedFloor_ + secondsOf(quietAfterAnswer);
    for (std::size_t check = current_ + 1; check < results_.size(); ++check)
        if (results_[check].state == CheckState::Waiting)
            left += plannedFloor_[check];
    return floorDone_ / (floorDone_ + left);
}

double Runner::secondsLeft() const
{
    const double done = fractionDone();
    if (done >= 1)
        return 0;
    if (done <= 0 || floorDone_ <= 0) {
        double whole = secondsOf(quietAfterAnswer);
        for (const double floor : plannedFloor_)
            whole += floor;
        return whole;
    }
    // The floor still to come, at the pace the exchanges so far have kept.
    const double floorLeft = floorDone_ / done - floorDone_;
    return floorLeft * seconds() / floorDone_;
}

} // namespace BoardTest
