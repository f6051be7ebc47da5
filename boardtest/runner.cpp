#include "boardtest/runner.h"

#include "protocol/wire_time.h"

#include <algorithm>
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
    return std::chrono::milliseconds((2 * 11 * 1000 + baud - 1) / baud);
}

bool changesTheBoard(Commands::Index command)
{
    return Commands::fieldCount(Commands::table[static_cast<std::size_t>(command)]) > 0;
}

} // namespace

QStringList checkNames()
{
    return {QStringLiteral("answers"), QStringLiteral("scene"), QStringLiteral("channel count"),
            QStringLiteral("channel memory"), QStringLiteral("restore")};
}

QString verdictName(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Running:
        return QStringLiteral("running");
    case Verdict::Passed:
        return QStringLiteral("passed");
    case Verdict::Failed:
        return QStringLiteral("failed");
    case Verdict::Error:
        return QStringLiteral("error");
    case Verdict::Interrupted:
        break;
    }
    return QStringLiteral("interrupted");
}

QString errorReasonName(ErrorReason reason)
{
    switch (reason) {
    case ErrorReason::None:
        return {};
    case ErrorReason::NoAnswer:
        return QStringLiteral("no answer");
    case ErrorReason::StoppedAnswering:
        return QStringLiteral("stopped answering");
    case ErrorReason::PortLost:
        break;
    }
    return QStringLiteral("lost");
}

Plan::Plan(Options options, RunExchange run, CollectRest collectRest)
    : options_(options)
    , run_(std::move(run))
    , collectRest_(std::move(collectRest))
    , channels_(options.quick ? quickChannels() : allChannels())
    , patterns_(channelMemoryPatterns())
{
    units_.push_back(answersCheck());
    units_.push_back(sceneCheck());
    units_.push_back(channelCountCheck());
    units_.push_back(channelMemoryCheck(channels_, patterns_));
    units_.push_back(restoreCheck());
    for (const QString &name : checkNames())
        checks_.push_back(Check(name));

    // What a whole run reads and changes, for the time the checks will take.
    BoardRecord wholeRun;
    wholeRun.modeFound = wholeRun.modeWritten = 0;
    wholeRun.sceneFound = wholeRun.sceneWritten = 0;
    for (const int channel : channels_)
        wholeRun.valuesFound[static_cast<std::size_t>(channel - 1)] =
            wholeRun.valuesWritten[static_cast<std::size_t>(channel - 1)] = 0;
    for (const auto &unit : units_) {
        double floor = 0;
        for (const Request &request : unit->plan(wholeRun))
            floor += floorOf(request);
        plannedFloor_.push_back(floor);
    }
    if (options_.keep) {
        checks_[Restore].state = CheckState::NotRun;
        checks_[Restore].summary = QStringLiteral("left out");
        plannedFloor_[Restore] = 0;
    }
    begin(Answers);
}

Plan::~Plan() = default;

QStringList Plan::patternNames() const
{
    QStringList names;
    for (const ChannelPattern &pattern : patterns_)
        names << pattern.name;
    return names;
}

double Plan::floorOf(const Request &request) const
{
    const int frame = Commands::frameLength(Commands::table[static_cast<std::size_t>(request.command)]);
    return floorMilliseconds(frame, request.expected, options_.baud) / 1000
        + (request.waitForQuiet ? secondsOf(quietAfterAnswer) : 0);
}

// --- running -----------------------------------------------------------------

void Plan::begin(std::size_t check)
{
    current_ = check;
    now().state = CheckState::Running;
    queue_.clear();
    queuedFloor_ = 0;
    for (Request &request : units_[check]->plan(board_)) {
        queuedFloor_ += floorOf(request);
        queue_.push_back(std::move(request));
    }
    if (check == Restore)
        unansweredInARow_ = 0; // the restore is tried, with the same patience
    if (queue_.empty())
        endCheck(Ending::AsPlanned);
}

void Plan::step()
{
    if (finished() || queue_.empty())
        return;
    const Request request = std::move(queue_.front());
    queue_.pop_front();
    queuedFloor_ -= floorOf(request);
    const auto at = Clock::now();
    if (!started_) {
        started_ = true;
        startedAt_ = at;
    }
    if (now().exchanges == 0)
        checkStartedAt_ = at;
    const Exchange exchange = run_(Commands::table[static_cast<std::size_t>(request.command)], request.arguments);
    ++now().exchanges;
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
    units_[current_]->take(request, Answer{exchange, lengthRight}, board_, now());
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
    if (current_ == Answers && !board_.answered) {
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
// that answered nothing at all to the first frame gets one finding, the
// answers check's own.
void Plan::judgeLength(const Request &request, const Exchange &exchange, int rest, bool &lengthRight)
{
    const int received = exchange.received + exchange.dropped + (request.waitForQuiet ? rest : 0);
    const int late = request.waitForQuiet ? 0 : rest;
    lengthRight = received == exchange.expected && late == 0;
    if (received != exchange.expected && !(current_ == Answers && received == 0))
        now().findings.push_back(lengthFinding(request, received, exchange.expected));
    if (late > 0)
        now().findings.push_back(lateFinding(request, late, exchange.expected));
}

// Bytes that came after the last answer, before the next frame or while the
// line was watched: the exchange they followed was answered too long.
void Plan::takeLateBytes(int late)
{
    if (late <= 0 || !previous_)
        return;
    Check &check = checks_[previousCheck_];
    check.findings.push_back(lateFinding(*previous_, late, previousExpected_));
    if (check.state == CheckState::Passed)
        check.state = CheckState::Failed;
}

bool Plan::loseIfLost(const Exchange &exchange, const Request &request)
{
    if (exchange.outcome != Outcome::Lost && exchange.outcome != Outcome::NotSent)
        return false;
    lastEndedAt_ = Clock::now();
    // A frame that went out may have changed the board before the line failed.
    if (exchange.frameWentOut && changesTheBoard(request.command))
        units_[current_]->take(request, Answer{exchange, false}, board_, now());
    const QString why = exchange.failure.isEmpty() ? QStringLiteral("the port is not open") : exchange.failure;
    loseAt(QStringLiteral("port lost during %1: %2").arg(request.label, why), &request);
    return true;
}

void Plan::lose(const QString &finding) { loseAt(finding, nullptr); }

void Plan::loseAt(const QString &text, const Request *request)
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

void Plan::stop()
{
    if (finished())
        return;
    stopped_ = true;
    endCheck(Ending::Stopped, QStringLiteral("interrupted"));
}

void Plan::endCheck(Ending ending, const QString &reason)
{
    if (ending == Ending::AsPlanned) {
        // What still came after the check's last answer is its own; after
        // the test's last answer the line is watched a while for it.
        const bool lastCheck = current_ == Restore || (current_ == ChannelMemory && options_.keep);
        const Commands::Rest rest = collectRest_(lastCheck ? quietAfterAnswer : std::chrono::milliseconds(0));
        if (lastCheck)
            floorDone_ += secondsOf(quietAfterAnswer);
        takeLateBytes(rest.bytes);
        if (rest.failure && previous_) {
            const Request after = *previous_;
            return loseAt(QStringLiteral("port lost after %1: %2").arg(after.label, *rest.failure), &after);
        }
    }
    Check &check = now();
    units_[current_]->judge(board_, check);
    if (ending == Ending::AsPlanned) {
        check.state = check.findings.empty() ? CheckState::Passed : CheckState::Failed;
    } else {
        check.state = ending == Ending::Stopped ? CheckState::Interrupted : CheckState::Error;
        check.reason = reason;
    }
    check.seconds = check.exchanges > 0 ? std::chrono::duration<double>(lastEndedAt_ - checkStartedAt_).count() : 0;
    queue_.clear();
    queuedFloor_ = 0;
    if (whenCheckEnded)
        whenCheckEnded(check);
    endTest(ending);
}

// Where the test goes after a check has ended.
void Plan::endTest(Ending ending)
{
    const std::size_t ended = current_;
    if (ending == Ending::AsPlanned && ended + 1 < Restore)
        return begin(ended + 1);
    current_ = checks_.size();
    if (ended == Restore)
        return;
    // The checks not begun are not run; the board is put back whenever it can be.
    for (std::size_t i = ended + 1; i < Restore; ++i)
        checks_[i].state = CheckState::NotRun;
    if (options_.keep)
        return;
    Check &restore = checks_[Restore];
    if (!board_.changed()) {
        restore.state = CheckState::NotRun;
        restore.summary = QStringLiteral("nothing to put back");
    } else if (ending == Ending::Lost) {
        units_[Restore]->judge(board_, restore);
        restore.state = CheckState::Error;
        restore.reason = QStringLiteral("port lost");
        if (whenCheckEnded)
            whenCheckEnded(restore);
    } else {
        begin(Restore);
    }
}

// Only an answer that was still coming when the pause after its frame was
// over shows when it ended; one that came during the pause is read whole at
// the pause's end, which says nothing of the board.
void Plan::noteAnswerDelay(const Exchange &exchange)
{
    if (exchange.received < exchange.expected || !exchange.answerWaitedFor)
        return;
    const double byteMs = 11 * 1000.0 / options_.baud;
    const double ms = std::chrono::duration<double, std::milli>(exchange.answeredAt - exchange.sendingAt).count()
        - (exchange.sent + exchange.received) * byteMs;
    answerDelaysMs_.push_back(std::max(0.0, ms));
}

// --- where it stands -------------------------------------------------------------

Verdict Plan::verdict() const
{
    if (!finished())
        return Verdict::Running;
    if (error_ != ErrorReason::None)
        return Verdict::Error;
    if (stopped_)
        return Verdict::Interrupted;
    const bool failed = std::any_of(checks_.begin(), checks_.end(),
                                    [](const Check &check) { return check.state == CheckState::Failed; });
    return failed ? Verdict::Failed : Verdict::Passed;
}

int Plan::checksPassed() const
{
    return static_cast<int>(std::count_if(checks_.begin(), checks_.end(),
                                          [](const Check &check) { return check.state == CheckState::Passed; }));
}

double Plan::seconds() const
{
    return started_ ? std::chrono::duration<double>(lastEndedAt_ - startedAt_).count() : 0;
}

double Plan::fractionDone() const
{
    if (finished())
        return 1;
    double left = queuedFloor_ + secondsOf(quietAfterAnswer);
    for (std::size_t check = current_ + 1; check < checks_.size(); ++check)
        if (checks_[check].state == CheckState::Waiting)
            left += plannedFloor_[check];
    return floorDone_ / (floorDone_ + left);
}

double Plan::secondsLeft() const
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

QString Plan::checkLine(const Check &check) const
{
    switch (check.state) {
    case CheckState::Passed:
        return QStringLiteral("PASS %1 (%2)").arg(check.name, check.summary);
    case CheckState::Failed:
        return QStringLiteral("FAIL %1: %2").arg(check.name, check.summary);
    case CheckState::Error:
        return QStringLiteral("ERROR %1: %2").arg(check.name, check.reason);
    case CheckState::Interrupted:
        return check.summary.isEmpty() ? QStringLiteral("INTERRUPTED %1").arg(check.name)
                                       : QStringLiteral("INTERRUPTED %1 (%2)").arg(check.name, check.summary);
    default:
        return QStringLiteral("%1 %2").arg(stateName(check.state).toUpper(), check.name);
    }
}

QString Plan::verdictLine() const
{
    const auto inPlan = static_cast<int>(checks_.size()) - (options_.keep ? 1 : 0);
    const QString time = QStringLiteral("in %1 s (floor %2 s)").arg(seconds(), 0, 'f', 1).arg(floorDone_, 0, 'f', 1);
    const Verdict v = verdict();
    if (v == Verdict::Passed)
        return QStringLiteral("board test: passed, %1 of %1 checks %2").arg(inPlan).arg(time);
    QString word = verdictName(v);
    if (v == Verdict::Error)
        for (const Check &check : checks_)
            if (check.state == CheckState::Error) {
                word += QStringLiteral(" (%1)").arg(check.reason);
                break;
            }
    return QStringLiteral("board test: %1, %2 of %3 checks passed %4").arg(word).arg(checksPassed()).arg(inPlan).arg(time);
}

} // namespace BoardTest
