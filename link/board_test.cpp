/*
 * Runs a board through five checks, one exchange at a time. begin() queues the steps of a check,
 * each call of step() sends one command through run_ and gives the answer to that step's `take`,
 * and end() judges the check once the queue is empty and begins the next. The caller goes on
 * calling step() until the plan is finished. What the board held before is noted ahead of the
 * first write, and together with the flags of what was changed it decides what the restore check
 * writes back, also after stop(). A lost port ends the plan at once, with no restore.
 */
#include "board_test.h"

#include "wire_time.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace BoardTest {

namespace {

using Clock = std::chrono::steady_clock;
using Commands::Exchange;
using Commands::Outcome;

constexpr int mostFindingsShown = 20;
// How long the line must stay quiet after a read-data answer before its
// length is taken as known; longer than the gaps a USB adapter leaves
// between the pieces of one answer.
constexpr std::chrono::milliseconds quietAfterAnswer{30};

// Each mode halves the count: 512 >> 2 is 128. A negative shift is undefined, so code that passes
// modeFound_ tests that it is not below 0 first.
constexpr int channelsOfMode(int mode) { return 512 >> mode; }

// 512, 256 or 128 channels: mode 0, 1 or 2.
std::optional<int> modeOfChannels(int channels)
{
    for (int mode = 0; mode <= 2; ++mode)
        if (channelsOfMode(mode) == channels)
            return mode;
    return std::nullopt;
}

// Low byte first: 0 then 2 is 2 * 256 + 0 = 512. It reads both bytes whether they came or not, so
// callers test complete() first.
int channelCountOf(const Exchange &exchange) { return exchange.reply[1] * 256 + exchange.reply[0]; }

bool complete(const Exchange &exchange) { return exchange.outcome == Outcome::Complete; }

// The channel values of a read-data answer: [c - 1] is channel c, as many as came.
std::vector<ByteValue> channelValuesOf(const Exchange &exchange)
{
    // The first byte of the answer is not a channel, so 129 bytes give 128 values. Nothing
    // received would give -1, which the clamp makes 0; the upper bound keeps the values within the
    // boardChannels entries of valuesFound_.
    const int channels = std::clamp<int>(exchange.received - 1, 0, boardChannels);
    return {exchange.reply.begin() + 1, exchange.reply.begin() + 1 + channels};
}

// The first 20 findings, and how many more there were.
QStringList shortened(QStringList findings, const QString &more)
{
    if (findings.size() <= mostFindingsShown)
        return findings;
    // Taken before the list is cut. 23 findings become the first 20 and a line saying 3 more;
    // exactly 20 are left as they are.
    const qsizetype left = findings.size() - mostFindingsShown;
    findings.resize(mostFindingsShown);
    findings << QStringLiteral("… and %1 more %2").arg(left).arg(more);
    return findings;
}

// Every number brings its own leading space, so the text can follow the command word directly: 5
// and 255 give " 5 255", and no arguments give nothing.
QString argumentsText(const Commands::Arguments &arguments)
{
    QString text;
    for (const Commands::Argument &argument : arguments)
        text += u' ' + QString::number(argument.number);
    return text;
}

} // namespace

// The constructor fills checks_ in this order and the plan indexes it by Answers, Scene,
// ChannelCount, ChannelMemory and Restore, so the order must match those. Restore has to stay
// last: stop() and end() rely on it.
QStringList checkNames()
{
    return {QStringLiteral("answers"), QStringLiteral("scene"), QStringLiteral("channel count"),
            QStringLiteral("channel memory"), QStringLiteral("restore")};
}

QString stateName(CheckState state)
{
    switch (state) {
    case CheckState::Waiting:
        return QStringLiteral("waiting");
    case CheckState::Running:
        return QStringLiteral("running");
    case CheckState::Passed:
        return QStringLiteral("passed");
    case CheckState::Failed:
        return QStringLiteral("failed");
    case CheckState::NotRun:
        break;
    }
    return QStringLiteral("not run");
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
    case Verdict::Interrupted:
        return QStringLiteral("interrupted");
    case Verdict::Lost:
        break;
    }
    return QStringLiteral("lost");
}

// valuesFound_ starts with an empty entry for each channel, which means "not read yet" until the
// channel memory check fills it.
Plan::Plan(Options options, RunExchange run, CollectRest collectRest)
    : options_(options)
    , run_(std::move(run))
    , collectRest_(std::move(collectRest))
    , channels_(options.quick ? quickChannels() : allChannels())
    , patterns_(channelMemoryPatterns())
    , valuesFound_(boardChannels)
{
    for (const QString &name : checkNames())
        checks_.push_back(Check(name));
    // Marked here already, so that the time still to come does not count a restore that will not
    // run.
    if (options_.keep) {
        checks_[Restore].state = CheckState::NotRun;
        checks_[Restore].summary = QStringLiteral("left out");
    }
    // This only queues the first step; nothing is sent before step() is called. checks_ must be
    // filled by now, since begin() sets the state of its check.
    begin(Answers);
}

QStringList Plan::patternNames() const
{
    QStringList names;
    for (const ChannelPattern &pattern : patterns_)
        names << pattern.name;
    return names;
}

// --- running -----------------------------------------------------------------

void Plan::step()
{
    if (steps_.empty())
        return;
    // Taken out of the queue before it runs, so that an empty queue further down means this was
    // the check's last step.
    const Step step = std::move(steps_.front());
    steps_.pop_front();
    const auto at = Clock::now();
    if (!started_) {
        started_ = true;
        startedAt_ = at;
    }
    // A check's time starts with its first exchange, not when it was queued, so a pause of the
    // caller between two checks is not counted.
    if (now().exchanges == 0)
        checkStartedAt_ = at;
    const Commands::Command &command = Commands::table[static_cast<std::size_t>(step.command)];
    const Exchange exchange = run_(command, step.arguments);
    ++now().exchanges;
    // Neither `take` nor the floor sees this exchange. lastEndedAt_ is set before lose(), which
    // works out the check's seconds from it.
    if (exchange.outcome == Outcome::Lost || exchange.outcome == Outcome::NotSent) {
        lastEndedAt_ = Clock::now();
        lose(QStringLiteral("port lost during %1%2: %3")
                 .arg(QLatin1String(command.word), argumentsText(step.arguments),
                      exchange.failure.isEmpty() ? QStringLiteral("the port is not open") : exchange.failure));
        return;
    }
    // Counts the bytes expected, not those that came, so a short answer moves the progress on as
    // far as a whole one.
    floorDone_ += floorMilliseconds(exchange.sent, exchange.expected, options_.baud) / 1000;
    noteAnswerDelay(exchange);
    int rest = 0;
    // Listens for surplus bytes only after a whole answer; a short one is wrong already. The quiet
    // time waited is added to the floor, as fractionDone() plans it for such steps too.
    if (step.collectRest && complete(exchange)) {
        rest = collectRest_(quietAfterAnswer);
        floorDone_ += std::chrono::duration<double>(quietAfterAnswer).count();
    }
    // Runs before end(), which judges by what the `take` functions have stored.
    if (step.take)
        step.take(exchange, rest);
    lastEndedAt_ = Clock::now();
    if (steps_.empty())
        end();
}

// Unlike stop(), this begins no restore, as there is no port to write through. The finding is
// added to those the check already has.
void Plan::lose(const QString &finding)
{
    lost_ = true;
    steps_.clear();
    Check &check = now();
    check.findings << finding;
    check.state = CheckState::Failed;
    check.summary = QStringLiteral("port lost");
    check.seconds = std::chrono::duration<double>(lastEndedAt_ - checkStartedAt_).count();
    if (whenCheckEnded)
        whenCheckEnded(check);
    for (std::size_t i = current_ + 1; i < checks_.size(); ++i)
        checks_[i].state = CheckState::NotRun;
    // One past the last check is how the plan marks itself finished; stop() and end() do the same.
    current_ = checks_.size();
}

// Ends the plan early but still puts back what was changed. A second call does nothing, and
// neither does one during the restore, which would otherwise leave the board half restored.
void Plan::stop()
{
    if (stopped_ || finished() || current_ == Restore)
        return;
    stopped_ = true;
    steps_.clear();
    Check &check = now();
    // A check cut short is not judged: its findings go, and it counts as neither passed nor
    // failed.
    check.state = CheckState::NotRun;
    check.summary = QStringLiteral("stopped");
    check.findings.clear();
    if (whenCheckEnded)
        whenCheckEnded(check);
    // Stops short of Restore, whose fate is decided below.
    for (std::size_t i = current_ + 1; i < Restore; ++i)
        checks_[i].state = CheckState::NotRun;
    // Stopped before the first write there is nothing to put back, so the plan ends here. After a
    // single scene frame sceneChanged_ is set and the restore runs.
    if (options_.keep || !(sceneChanged_ || modeChanged_ || channelsChanged_)) {
        if (!options_.keep)
            checks_[Restore].state = CheckState::NotRun;
        current_ = checks_.size();
        return;
    }
    begin(Restore);
}

// The `take` functions queued here hold `this` and run much later, so a Plan must stay where it
// was built while steps wait, and they must capture loop values by copy.
void Plan::add(Commands::Index command, Commands::Arguments arguments,
               std::function<void(const Exchange &, int)> take, int channels, bool collectRest)
{
    // The length of a read-data answer follows the channel count, one byte more than the channels;
    // `channels` matters for no other command. This figure serves the time estimate, while answers
    // are judged by the exchange's own expected count.
    const int expected = command == Commands::ReadData ? channels + 1
                                                        : Commands::table[static_cast<std::size_t>(command)].reply.fixed;
    steps_.push_back(Step{command, std::move(arguments), std::move(take), collectRest, expected});
}

void Plan::begin(std::size_t check)
{
    current_ = check;
    // Short answers are gathered per check; end() or the check's own end function puts them in
    // front of its other findings.
    shortAnswers_.clear();
    now().state = CheckState::Running;
    switch (check) {
    case Answers:
        beginAnswers();
        break;
    case Scene:
        beginScene();
        break;
    case ChannelCount:
        beginChannelCount();
        break;
    case ChannelMemory:
        beginChannelMemory();
        break;
    default:
        beginRestore();
        break;
    }
    // A check that queued nothing must end here, since step() returns at once on an empty queue.
    // The restore is such a case when the scene was changed but its old value was never read.
    if (steps_.empty())
        end();
}

// The findings have to be complete before the state is set, because no findings is what makes a
// check pass.
void Plan::end()
{
    Check &check = now();
    switch (current_) {
    case Scene:
        endScene();
        break;
    case ChannelMemory:
        endChannelMemory();
        break;
    case Restore:
        endRestore();
        break;
    case ChannelCount:
        check.findings = shortAnswers_ + check.findings;
        // One bit stands for each wrong mode: modes 0 and 2 give binary 101, so "2 of 3 modes
        // wrong", however many findings each of them had.
        check.summary = check.findings.isEmpty() ? QStringLiteral("3 modes")
                                                 : QStringLiteral("%1 of 3 modes wrong").arg(std::popcount(wrongModes_));
        break;
    default:
        check.findings = shortAnswers_ + check.findings;
        break;
    }
    if (check.state == CheckState::Running)
        check.state = check.findings.isEmpty() ? CheckState::Passed : CheckState::Failed;
    check.seconds = std::chrono::duration<double>(lastEndedAt_ - checkStartedAt_).count();
    // Called before the next check begins, so a listener still sees the later ones as they were.
    if (whenCheckEnded)
        whenCheckEnded(check);

    std::size_t next = current_ + 1;
    // A board that does not answer was not changed either, so even the restore is dropped. An
    // answer with an odd count, such as 300, fails the first check but lets the others run.
    if (current_ == Answers && !answered_) {
        for (std::size_t i = next; i < checks_.size(); ++i)
            checks_[i].state = CheckState::NotRun;
        next = checks_.size();
    }
    if (next == Restore && options_.keep)
        next = checks_.size();
    if (next < checks_.size())
        begin(next);
    else
        current_ = checks_.size();
}

// A frame's answer that did not come whole: "scene 85: answer short, 0 of 1 bytes".
void Plan::noteShort(const Exchange &exchange, Commands::Index command, const Commands::Arguments &arguments)
{
    // Whole answers are passed over, so a `take` function can call this without testing first.
    if (complete(exchange))
        return;
    shortAnswers_ << QStringLiteral("%1%2: answer short, %3 of %4 bytes")
                         .arg(QLatin1String(Commands::table[static_cast<std::size_t>(command)].word),
                              argumentsText(arguments))
                         .arg(exchange.received)
                         .arg(exchange.expected);
}

// Only an answer that was still coming when the pause after its frame was
// over shows when it ended; one that came during the pause is read whole at
// the first look after it, however late that look comes.
void Plan::noteAnswerDelay(const Exchange &exchange)
{
    if (!complete(exchange) || !exchange.answerWaitedFor)
        return;
    // Each byte is counted as 11 bit times. At 250000 baud that is 0.044 ms, so 5 bytes sent and
    // 513 received take 22.8 ms; an answer ended 24 ms after sending began gives a delay of about
    // 1.2 ms.
    const double byteMs = 11 * 1000.0 / options_.baud;
    const double ms = std::chrono::duration<double, std::milli>(exchange.answeredAt - exchange.sendingAt).count()
        - (exchange.sent + exchange.received) * byteMs;
    // Below zero when the bytes took less time than counted; kept as no delay.
    answerDelaysMs_.push_back(std::max(0.0, ms));
}

// --- the checks ----------------------------------------------------------------

void Plan::beginAnswers()
{
    add(Commands::ReadChannels, {}, [this](const Exchange &exchange, int) {
        // end() reads this to decide whether the other checks run at all.
        answered_ = complete(exchange);
        if (!answered_) {
            now().findings << QStringLiteral("no answer to read-channels: check the port, the speed and the cable");
            now().summary = QStringLiteral("no answer");
            return;
        }
        const int channels = channelCountOf(exchange);
        if (const auto mode = modeOfChannels(channels)) {
            // The mode to go back to. Without a known count it is not set, and the restore then
            // leaves the channel count alone.
            modeFound_ = *mode;
            now().summary = QStringLiteral("%1 channels").arg(channels);
        } else {
            now().findings << QStringLiteral("read-channels says %1, expected 512, 256 or 128").arg(channels);
            now().summary = QStringLiteral("no channel count");
        }
    });
}

void Plan::beginScene()
{
    sceneReadBacks_.clear();
    // Queued before the first write, so it reads the scene the board came with. If the answer is
    // short, sceneFound_ stays empty and the restore does not write a scene.
    add(Commands::ReadScene, {}, [this](const Exchange &exchange, int) {
        if (complete(exchange))
            sceneFound_ = exchange.reply[0];
        noteShort(exchange, Commands::ReadScene, {});
    });
    for (const ByteValue value : sceneCheckValues()) {
        const Commands::Arguments arguments{Commands::Argument(value)};
        add(Commands::Scene, arguments, [this, arguments](const Exchange &exchange, int) {
            // Set even when the answer is short, since the board may have taken the value all the
            // same.
            sceneChanged_ = true;
            noteShort(exchange, Commands::Scene, arguments);
        });
        add(Commands::ReadScene, {}, [this, value](const Exchange &exchange, int) {
            // A read that failed is kept as an empty value, so that it still counts among the
            // values tried.
            sceneReadBacks_.push_back(
                {value, complete(exchange) ? std::optional<ByteValue>(exchange.reply[0]) : std::nullopt});
        });
    }
}

void Plan::endScene()
{
    Check &check = now();
    const QStringList wrong = diagnoseScene(sceneReadBacks_);
    check.findings = shortened(shortAnswers_ + wrong, QStringLiteral("findings"));
    const auto values = static_cast<int>(sceneReadBacks_.size());
    int wrongValues = 0;
    // An empty optional differs from any value, so a read-back that did not come counts as wrong.
    for (const SceneReadBack &readBack : sceneReadBacks_)
        wrongValues += readBack.read != readBack.written;
    check.summary = check.findings.isEmpty() ? QStringLiteral("%1 values").arg(values)
                                             : QStringLiteral("%1 of %2 values wrong").arg(wrongValues).arg(values);
}

void Plan::beginChannelCount()
{
    wrongModes_ = 0;
    // Mode 0 comes last and leaves the board at 512 channels, which the channel memory check
    // needs: after mode 2 a read-data answer would hold just 128 of them.
    for (const int mode : {2, 1, 0}) {
        // Mode 2 is bit 4, mode 1 bit 2, mode 0 bit 1. Several faults in one mode set the same
        // bit, so the mode is counted once.
        const unsigned wrong = 1u << mode;
        const Commands::Arguments arguments{Commands::Argument(static_cast<std::int16_t>(mode))};
        add(Commands::Channels, arguments, [this, arguments, wrong](const Exchange &exchange, int) {
            modeChanged_ = true;
            if (!complete(exchange))
                wrongModes_ |= wrong;
            noteShort(exchange, Commands::Channels, arguments);
        });
        add(Commands::ReadChannels, {}, [this, mode, wrong](const Exchange &exchange, int) {
            if (!complete(exchange)) {
                wrongModes_ |= wrong;
                noteShort(exchange, Commands::ReadChannels, {});
            } else if (const int says = channelCountOf(exchange); says != channelsOfMode(mode)) {
                wrongModes_ |= wrong;
                now().findings << QStringLiteral("mode %1: read-channels says %2, expected %3")
                                      .arg(mode)
                                      .arg(says)
                                      .arg(channelsOfMode(mode));
            }
        });
        add(
            Commands::ReadData, {},
            [this, mode, wrong](const Exchange &exchange, int rest) {
                // Both too few and too many bytes are caught. In mode 2, 129 are expected; 129
                // received and 384 more collected make 513, the answer of a board still at 512
                // channels.
                const int answered = exchange.received + rest;
                if (answered == channelsOfMode(mode) + 1)
                    return;
                wrongModes_ |= wrong;
                now().findings << QStringLiteral("mode %1: read-data answered %2 bytes, expected %3")
                                      .arg(mode)
                                      .arg(answered)
                                      .arg(channelsOfMode(mode) + 1);
            },
            channelsOfMode(mode), true);
    }
}

void Plan::beginChannelMemory()
{
    patternReadBacks_.clear();
    // Saves the values the board came with before a pattern overwrites them. After a short answer
    // the channels that did not come stay empty, and the restore names them.
    add(Commands::ReadData, {}, [this](const Exchange &exchange, int) {
        const std::vector<ByteValue> values = channelValuesOf(exchange);
        for (std::size_t i = 0; i < values.size(); ++i)
            valuesFound_[i] = values[i];
        noteShort(exchange, Commands::ReadData, {});
    });
    // The whole pattern is written before it is read back once, so a write that disturbs a channel
    // written earlier shows. Two patterns over 512 channels make 1 + 2 * 513 = 1027 steps.
    for (const ChannelPattern &pattern : patterns_) {
        // Channels count from 1 and the vectors from 0, hence the - 1 here and below.
        for (const int channel : channels_) {
            const Commands::Arguments arguments{Commands::Argument(static_cast<std::int16_t>(channel)),
                                                Commands::Argument(pattern.values[static_cast<std::size_t>(channel - 1)])};
            add(Commands::Data, arguments, [this, arguments](const Exchange &exchange, int) {
                channelsChanged_ = true;
                noteShort(exchange, Commands::Data, arguments);
            });
        }
        add(Commands::ReadData, {}, [this, written = pattern.values](const Exchange &exchange, int) {
            patternReadBacks_.push_back({written, channelValuesOf(exchange)});
        });
    }
}

void Plan::endChannelMemory()
{
    Check &check = now();
    int wrong = 0;
    for (const int channel : channels_) {
        const auto at = static_cast<std::size_t>(channel - 1);
        // A channel counts once, however many patterns it failed in. One missing from the answer
        // is wrong too: channel 5 is at 4, and an answer of four values has no such entry.
        wrong += std::any_of(patternReadBacks_.begin(), patternReadBacks_.end(), [at](const PatternReadBack &p) {
            return p.read.size() <= at || p.read[at] != p.written[at];
        });
    }
    // Only the short answers are cut to length here; the diagnosis is added as it comes.
    check.findings = shortened(shortAnswers_, QStringLiteral("short answers"))
        + diagnoseChannelMemory(channels_, patternReadBacks_);
    const auto tested = static_cast<int>(channels_.size());
    check.summary = check.findings.isEmpty()
        ? QStringLiteral("%1 channels, %2 patterns").arg(tested).arg(patterns_.size())
        : QStringLiteral("%1 of %2 channels wrong").arg(wrong).arg(tested);
}

// Queues all the writes first and the reads after them, and covers just what was both changed and
// known from before. Channel values go ahead of the channel count, while the board is still in the
// 512 channels the count check ended with, so channels above a smaller old count are written too.
void Plan::beginRestore()
{
    Check &check = now();
    QStringList unknown;
    if (channelsChanged_) {
        for (const int channel : channels_) {
            const auto found = valuesFound_[static_cast<std::size_t>(channel - 1)];
            if (!found) {
                // Being a finding, this makes the restore fail: the channel still holds test data.
                unknown << QStringLiteral("channel %1: its value was not read, so it was not restored").arg(channel);
                continue;
            }
            const Commands::Arguments arguments{Commands::Argument(static_cast<std::int16_t>(channel)),
                                                Commands::Argument(*found)};
            add(Commands::Data, arguments,
                [this, arguments](const Exchange &exchange, int) { noteShort(exchange, Commands::Data, arguments); });
        }
    }
    // Set while queuing; the read-backs add to it later and endRestore() puts the short answers in
    // front.
    check.findings = shortened(unknown, QStringLiteral("channels"));
    if (modeChanged_ && modeFound_ >= 0) {
        const Commands::Arguments arguments{Commands::Argument(static_cast<std::int16_t>(modeFound_))};
        add(Commands::Channels, arguments,
            [this, arguments](const Exchange &exchange, int) { noteShort(exchange, Commands::Channels, arguments); });
    }
    if (sceneChanged_ && sceneFound_) {
        const Commands::Arguments arguments{Commands::Argument(*sceneFound_)};
        add(Commands::Scene, arguments,
            [this, arguments](const Exchange &exchange, int) { noteShort(exchange, Commands::Scene, arguments); });
    }
    if (channelsChanged_) {
        // The count is put back by the time this read goes out, so the answer has that length: 256
        // channels found means 257 bytes.
        const int channels = modeChanged_ && modeFound_ >= 0 ? channelsOfMode(modeFound_) : boardChannels;
        add(
            Commands::ReadData, {}, [this](const Exchange &exchange, int) {
            const std::vector<ByteValue> values = channelValuesOf(exchange);
            QStringList wrong;
            for (const int channel : channels_) {
                const auto at = static_cast<std::size_t>(channel - 1);
                const auto found = valuesFound_[at];
                // An answer of 257 bytes shows channels 1 to 256, so higher ones cannot be
                // compared. Channels without an old value were reported when the restore was
                // queued.
                if (!found || channel > exchange.expected - 1)
                    continue;
                // Values run out before this channel when the answer was short; this test also
                // guards the index used next.
                if (at >= values.size())
                    wrong << QStringLiteral("channel %1: missing from the answer").arg(channel);
                else if (values[at] != *found)
                    wrong << QStringLiteral("channel %1: restored to %2, read %3").arg(channel).arg(*found).arg(values[at]);
            }
            now().findings += shortened(wrong, QStringLiteral("channels"));
            },
            channels);
    }
    if (modeChanged_ && modeFound_ >= 0) {
        add(Commands::ReadChannels, {}, [this](const Exchange &exchange, int) {
            if (!complete(exchange))
                return noteShort(exchange, Commands::ReadChannels, {});
            if (const int says = channelCountOf(exchange); says != channelsOfMode(modeFound_))
                now().findings << QStringLiteral("channel count: restored to %1, read-channels says %2")
                                      .arg(channelsOfMode(modeFound_))
                                      .arg(says);
        });
    }
    if (sceneChanged_ && sceneFound_) {
        add(Commands::ReadScene, {}, [this](const Exchange &exchange, int) {
            if (!complete(exchange))
                return noteShort(exchange, Commands::ReadScene, {});
            if (exchange.reply[0] != *sceneFound_)
                now().findings << QStringLiteral("scene: restored to %1, read back as %2").arg(*sceneFound_).arg(exchange.reply[0]);
        });
    }
}

void Plan::endRestore()
{
    Check &check = now();
    check.findings = shortened(shortAnswers_, QStringLiteral("short answers")) + check.findings;
    QStringList restored;
    // Names every tested channel, which is right because the text is used only without findings,
    // and a channel that could not be restored is one.
    if (channelsChanged_)
        restored << QStringLiteral("%1 channels").arg(channels_.size());
    if (modeChanged_ && modeFound_ >= 0)
        restored << QStringLiteral("channel count %1").arg(channelsOfMode(modeFound_));
    if (sceneChanged_ && sceneFound_)
        restored << QStringLiteral("scene %1").arg(*sceneFound_);
    check.summary = check.findings.isEmpty() ? restored.join(QStringLiteral(", "))
                                             : QStringLiteral("%1 findings").arg(check.findings.size());
}

// --- where it stands -------------------------------------------------------------

Verdict Plan::verdict() const
{
    // The order decides: lose() also marks the plan finished, so Lost is asked first. A stopped
    // plan still reads as running until its restore is over, and is then interrupted even if a
    // check had failed. Checks not run do not spoil a pass.
    if (lost_)
        return Verdict::Lost;
    if (!finished())
        return Verdict::Running;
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

// Runs from the first exchange to the end of the latest one, so it stands still between steps.
double Plan::seconds() const
{
    return started_ ? std::chrono::duration<double>(lastEndedAt_ - startedAt_).count() : 0;
}

double Plan::stepFloorSeconds(Commands::Index command, int expected) const
{
    return floorMilliseconds(Commands::frameLength(Commands::table[static_cast<std::size_t>(command)]), expected,
                             options_.baud)
        / 1000;
}

// What the checks not yet begun will take at the least, as a full run has them.
double Plan::plannedFloorSeconds(std::size_t check) const
{
    // These sums repeat by hand what the begin functions queue, and have to change along with them
    // or the progress shown will jump.
    const double quiet = std::chrono::duration<double>(quietAfterAnswer).count();
    const auto channels = static_cast<double>(channels_.size());
    const double readData = stepFloorSeconds(Commands::ReadData, 513);
    const double data = stepFloorSeconds(Commands::Data, 2);
    switch (check) {
    case Answers:
        return stepFloorSeconds(Commands::ReadChannels, 2);
    case Scene:
        // One read of the old scene, then a write and a read for each value; the 12 has to keep
        // step with the number of sceneCheckValues().
        return stepFloorSeconds(Commands::ReadScene, 1)
            + 12 * (stepFloorSeconds(Commands::Scene, 1) + stepFloorSeconds(Commands::ReadScene, 1));
    case ChannelCount: {
        double floor = 0;
        for (const int mode : {2, 1, 0})
            floor += stepFloorSeconds(Commands::Channels, 1) + stepFloorSeconds(Commands::ReadChannels, 2)
                + stepFloorSeconds(Commands::ReadData, channelsOfMode(mode) + 1) + quiet;
        return floor;
    }
    case ChannelMemory:
        // One read of the old values, then for each pattern a write per channel and one read: 3
        // patterns over 10 channels are 30 writes and 4 reads.
        return readData + static_cast<double>(patterns_.size()) * (channels * data + readData);
    default:
        return options_.keep ? 0
                             : channels * data + stepFloorSeconds(Commands::Channels, 1)
                + stepFloorSeconds(Commands::Scene, 1) + readData + stepFloorSeconds(Commands::ReadChannels, 2)
                + stepFloorSeconds(Commands::ReadScene, 1);
    }
}

// The floor done as a share of the whole floor: 2 s done with 6 s to come is 0.25. Steps in the
// queue count by their own lengths, later checks by plan, and checks marked as not run count
// nothing.
double Plan::fractionDone() const
{
    if (finished())
        return 1;
    double left = 0;
    for (const Step &step : steps_)
        left += stepFloorSeconds(step.command, step.expected)
            + (step.collectRest ? std::chrono::duration<double>(quietAfterAnswer).count() : 0);
    for (std::size_t check = current_ + 1; check < checks_.size(); ++check)
        if (checks_[check].state == CheckState::Waiting)
            left += plannedFloorSeconds(check);
    return floorDone_ / (floorDone_ + left);
}

double Plan::secondsLeft() const
{
    const double done = fractionDone();
    if (done >= 1)
        return 0;
    // No pace is known before the first exchange, and the division below would be by zero, so the
    // bare floor of a full plan is given.
    if (done <= 0 || floorDone_ <= 0)
        return plannedFloorSeconds(Answers) + plannedFloorSeconds(Scene) + plannedFloorSeconds(ChannelCount)
            + plannedFloorSeconds(ChannelMemory) + plannedFloorSeconds(Restore);
    // The floor still to come, at the pace the exchanges so far have kept.
    const double floorLeft = floorDone_ / done - floorDone_;
    // With 2 s of floor done at a fraction of 0.25, 6 s of floor are left; if those 2 s took 3 s
    // in fact, the answer is 6 * 3 / 2 = 9 s.
    return floorLeft * seconds() / floorDone_;
}

QString Plan::checkLine(const Check &check) const
{
    switch (check.state) {
    case CheckState::Passed:
        return QStringLiteral("PASS %1 (%2)").arg(check.name, check.summary);
    case CheckState::Failed:
        return QStringLiteral("FAIL %1: %2").arg(check.name, check.summary);
    // Waiting, running and not run show the name of the state in capitals and no summary: "NOT RUN
    // restore".
    default:
        return QStringLiteral("%1 %2").arg(stateName(check.state).toUpper(), check.name);
    }
}

QString Plan::verdictLine() const
{
    // A restore left out by choice is not counted, so a clean run with `keep` reads "4 of 4
    // checks".
    const auto inPlan = static_cast<int>(checks_.size()) - (options_.keep ? 1 : 0);
    const QString time = QStringLiteral("in %1 s (floor %2 s)").arg(seconds(), 0, 'f', 1).arg(floorDone_, 0, 'f', 1);
    const Verdict v = verdict();
    if (v == Verdict::Passed)
        return QStringLiteral("board test: passed, %1 of %1 checks %2").arg(inPlan).arg(time);
    return QStringLiteral("board test: %1, %2 of %3 checks passed %4").arg(verdictName(v)).arg(checksPassed()).arg(inPlan).arg(time);
}

} // namespace BoardTest
