/*
 * Plays the device's side of a serial exchange from a script. output() gathers characters in
 * frameSoFar_ and, once they equal the front expectation, queues its reply in arrivals_ with a due
 * time. waitForInput() sleeps until the first arrival or the deadline, and input() hands over what
 * is due.
 */
#include "fake_port.h"

#include <algorithm>
#include <thread>

void FakePort::expect(const QByteArray &frame, const QByteArray &reply, ms delay)
{
    expected_.push_back({frame, reply, delay});
}

void FakePort::expectThenLose(const QByteArray &frame, const QByteArray &reply, ms delay)
{
    expected_.push_back({frame, reply, delay, true});
}

void FakePort::arrive(const QByteArray &bytes, ms delay) { insertArrival({Clock::now() + delay, bytes}); }

void FakePort::insertArrival(const Arrival &arrival)
{
    // upper_bound places an arrival behind those due at the same moment, so they keep the order
    // they were queued in. input() relies on the sorting, as it stops at the first arrival not yet
    // due.
    const auto later = std::upper_bound(arrivals_.begin(), arrivals_.end(), arrival.at,
                                        [](Clock::time_point at, const Arrival &a) { return at < a.at; });
    arrivals_.insert(later, arrival);
}

void FakePort::failOpen(LinkError::Kind kind, const QString &reason)
{
    openFailure_.emplace(kind, reason);
}

void FakePort::loseAfterOutputs(int characters) { outputsBeforeLoss_ = characters; }

void FakePort::loseOnInput(int readsBefore) { readsBeforeLoss_ = readsBefore; }

void FakePort::open()
{
    calls << QStringLiteral("open");
    if (openFailure_)
        throw LinkError(openFailure_->first, port_.devicePath(), openFailure_->second);
    open_ = true;
    // Reopening clears a past loss, but queued arrivals, expectations and loss countdowns stay.
    gone_ = false;
    lossSeen_ = false;
}

std::optional<LinkError> FakePort::lostDevice()
{
    ++lostDeviceLooks;
    if (!open_ || !gone_)
        return std::nullopt;
    // Closing the port here makes one loss come back once: the next call finds open_ false and
    // returns nothing.
    open_ = false;
    return LinkError(LinkError::Kind::DeviceLost, port_.devicePath(), QStringLiteral("the device was removed"));
}

void FakePort::goAwayWhileIdle()
{
    gone_ = true;
    if (const auto loss = lostDevice(); loss && reportIdleLoss_)
        reportIdleLoss_(*loss);
}

void FakePort::setCommPort(const CommPort &port)
{
    calls << QStringLiteral("port ") + port.toString();
    port_ = port;
}

void FakePort::setSettings(const QString &settings)
{
    calls << QStringLiteral("settings ") + settings;
    settings_ = settings;
}

void FakePort::lose(const QString &reason)
{
    open_ = false;
    throw LinkError(LinkError::Kind::DeviceLost, port_.devicePath(), reason);
}

void FakePort::output(char c, Deadline giveUpAt)
{
    if (!open_)
        throw LinkError(LinkError::Kind::NotOpen, port_.devicePath(), QString());
    if (onOutput)
        onOutput(c);
    if (outputTime_ > ms(0)) {
        // With 10 ms per character and 4 ms left, this sleeps the 4 ms and fails, and the
        // character is not added to written.
        if (Clock::now() + outputTime_ > giveUpAt) {
            std::this_thread::sleep_until(giveUpAt);
            lose(QStringLiteral("the line does not take any more output"));
        }
        std::this_thread::sleep_for(outputTime_);
    }
    // -1 means no loss is planned. After loseAfterOutputs(2) two characters go out and the third
    // throws; the reset to -1 keeps the loss from striking again after a reopen.
    if (outputsBeforeLoss_ == 0) {
        outputsBeforeLoss_ = -1;
        lose();
    }
    if (outputsBeforeLoss_ > 0)
        --outputsBeforeLoss_;
    written.append(c);
    writeTimes.push_back(Clock::now());
    frameSoFar_.append(c);
    if (expected_.empty()) {
        unexpected_.append(c);
        frameSoFar_.clear();
        return;
    }
    const Expectation &next = expected_.front();
    if (frameSoFar_ == next.frame) {
        // The reply is queued before pop_front(), which destroys the expectation that next refers
        // to.
        insertArrival({Clock::now() + next.delay, next.reply, next.lineEndsAfter});
        expected_.pop_front();
        frameSoFar_.clear();
    } else if (!next.frame.startsWith(frameSoFar_)) {
        // The whole run goes to unexpected_, with the character that broke the match, and the
        // expectation stays in front for the characters that follow.
        unexpected_.append(frameSoFar_);
        frameSoFar_.clear();
    }
}

QByteArray FakePort::input()
{
    if (!open_)
        throw LinkError(LinkError::Kind::NotOpen, port_.devicePath(), QString());
    ++inputCalls;
    if (readsBeforeLoss_ == 0) {
        readsBeforeLoss_ = -1;
        lose();
    }
    if (readsBeforeLoss_ > 0)
        --readsBeforeLoss_;
    if (lossSeen_)
        lose();
    QByteArray due;
    const auto now = Clock::now();
    // Stops behind an arrival that ends the line: its bytes are returned now, and the next call
    // throws because lossSeen_ is set.
    while (!lossSeen_ && !arrivals_.empty() && arrivals_.front().at <= now) {
        due += arrivals_.front().bytes;
        lossSeen_ = arrivals_.front().lineEndsAfter;
        arrivals_.pop_front();
    }
    return due;
}

void FakePort::waitForInput(Deadline deadline, int stillExpected)
{
    ++waitCalls;
    waitingFor = stillExpected;
    // No wait here, so that the caller's next input() reports the loss at once.
    if (lossSeen_)
        return;
    auto until = deadline + std::chrono::microseconds(1);
    if (!arrivals_.empty() && arrivals_.front().at < until)
        until = arrivals_.front().at;
    std::this_thread::sleep_until(until);
}
