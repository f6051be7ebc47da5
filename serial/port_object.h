#pragma once

#include "serial/comm_port.h"

#include <QByteArray>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

class LinkError;
class QThread;

using Deadline = std::chrono::steady_clock::time_point;

// The serial port as the link uses it: open state, which port, the line
// settings string ("9600,n,8,2"), one character out, whatever has come in.
// Every failure is thrown as a LinkError.
class PortObject {
public:
    virtual ~PortObject() = default;

    virtual bool portOpen() const = 0;
    virtual void open() = 0;

    virtual CommPort commPort() const = 0;
    virtual void setCommPort(const CommPort &port) = 0;

    virtual QString settings() const = 0;
    // A string of another form is a mistake of the program, not of the
    // line: it is refused with std::invalid_argument.
    virtual void setSettings(const QString &settings) = 0;

    // Hands one character to the line at once. A line that takes no output
    // until giveUpAt is lost.
    virtual void output(char c, Deadline giveUpAt) = 0;

    // The characters received and not yet read, possibly none; never blocks.
    virtual QByteArray input() = 0;

    // Takes what has come in so far off the line, for the next input() to
    // hand over at once; never blocks and never fails (a failure is left for
    // that input() to report). For the end of the pause after a frame, where
    // the answer's first read would otherwise come right after the pause.
    // A port whose input() is quick anyway needs nothing here.
    virtual void gatherInput() noexcept {}

    // Sleeps until input is waiting or the deadline has passed, whichever is
    // first, and returns within a millisecond of either. `stillExpected` bytes
    // are still to come: a port may sleep on until that many are waiting
    // rather than wake at each byte, but never past the moment they are there,
    // however fast or slow they come. While they come one at a time at the
    // line's pace, it may instead nap on the clock for part of the time they
    // need, and return after the nap with what came meanwhile, possibly
    // nothing. What it sets up and learns for that lasts over the next waits
    // for the same answer, until endInputWait (see AnswerWait).
    virtual void waitForInput(Deadline deadline, int stillExpected) = 0;
    // The answer is over: the line wakes at every byte again.
    virtual void endInputWait() noexcept = 0;

    // Looks whether the device behind the open port has gone (hung up or
    // removed). Such a port is closed, and how it was lost comes back;
    // a port whose device is still there is left exactly as it is.
    virtual std::optional<LinkError> lostDevice() = 0;

    // Between exchanges, while the program waits for the operator, a device
    // that goes away closes the port within a second, and is reported here,
    // on the thread that asked.
    virtual void whenLostWhileIdle(std::function<void(const LinkError &)> report) = 0;

    // The thread that uses the port from now on, open or not; called on the
    // thread that uses it now. A window lends its port so to a board test's
    // thread and has it handed back after; meanwhile nothing is reported
    // while idle. A port that needs no thread of its own ignores it.
    virtual void handTo(QThread *) {}
};

// Waiting for one answer on a port, however the waiting ends (with the
// answer, at the deadline, with a LinkError).
class AnswerWait {
public:
    explicit AnswerWait(PortObject &port) : port_(port) {}
    ~AnswerWait() { port_.endInputWait(); }
    AnswerWait(const AnswerWait &) = delete;
    AnswerWait &operator=(const AnswerWait &) = delete;

private:
    PortObject &port_;
};
