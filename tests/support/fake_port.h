#pragma once
// A scripted stand-in for the serial port: it records what the link does to
// it and answers frames with the replies a test queued.

#include "serial/link_error.h"
#include "serial/port_object.h"

#include <QByteArray>
#include <QStringList>

#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

class FakePort final : public PortObject {
public:
    using Clock = std::chrono::steady_clock;
    using ms = std::chrono::milliseconds;

    // When the bytes written since the last answered frame equal `frame`,
    // `reply` arrives `delay` later, in one piece.
    void expect(const QByteArray &frame, const QByteArray &reply, ms delay = ms(0));
    // Bytes that arrive `delay` from now, whatever was sent.
    void arrive(const QByteArray &bytes, ms delay = ms(0));
    // As expect(), with the line's end right behind the reply: the one read
    // that takes the reply also meets the loss, as the real port's read can.
    // It hands the bytes over; the next read reports the loss.
    void expectThenLose(const QByteArray &frame, const QByteArray &reply, ms delay = ms(0));

    void failOpen(LinkError::Kind kind, const QString &reason);
    // The line goes away after this many more characters have been written.
    void loseAfterOutputs(int characters);
    // The line goes away at a read, after this many reads that still work.
    void loseOnInput(int readsBefore = 0);
    void setOpen(bool open) { open_ = open; }
    // Each character takes this long to go out; one that would go out after
    // its deadline fails there, as a line that takes no more output.
    void slowOutput(ms perCharacter) { outputTime_ = perCharacter; }
    // Called as each character is handed over, before it counts as written.
    std::function<void(char)> onOutput;

    // What happened, in order: "port 3", "settings 9600,n,8,2", "open".
    QStringList calls;
    QByteArray written;
    std::vector<Clock::time_point> writeTimes;
    int inputCalls = 0;
    int waitCalls = 0;
    // The bytes the last wait expected, until the answer's end.
    int waitingFor = 0;

    // Every expected frame was sent, nothing else.
    bool scriptUsedUp() const { return expected_.empty() && unexpected_.isEmpty(); }
    QByteArray unexpectedBytes() const { return unexpected_; }

    // PortObject
    bool portOpen() const override { return open_; }
    void open() override;
    CommPort commPort() const override { return port_; }
    void setCommPort(const CommPort &port) override;
    QString settings() const override { return settings_; }
    void setSettings(const QString &settings) override;
    void output(char c, Deadline giveUpAt) override;
    QByteArray input() override;
    void waitForInput(Deadline deadline, int stillExpected) override;
    void endInputWait() noexcept override { waitingFor = 0; }
    std::optional<LinkError> lostDevice() override;
    void whenLostWhileIdle(std::function<void(const LinkError &)> report) override { reportIdleLoss_ = report; }

    // The device goes away now, between exchanges: the port closes and the
    // loss is reported as the real port reports it.
    void goAwayWhileIdle();
    // The device goes away without anything noticing, until it is looked for.
    void goAwayUnnoticed() { gone_ = true; }
    int lostDeviceLooks = 0;

private:
    struct Expectation {
        QByteArray frame;
        QByteArray reply;
        ms delay;
        bool lineEndsAfter = false;
    };
    struct Arrival {
        Clock::time_point at;
        QByteArray bytes;
        bool lineEndsAfter = false;
    };

    void insertArrival(const Arrival &arrival);
    [[noreturn]] void lose(const QString &reason = QStringLiteral("the device hung up"));

    bool open_ = false;
    CommPort port_;
    QString settings_ = QStringLiteral("9600,n,8,1");
    std::optional<std::pair<LinkError::Kind, QString>> openFailure_;
    int outputsBeforeLoss_ = -1;
    int readsBeforeLoss_ = -1;
    bool gone_ = false;
    bool lossSeen_ = false; // by a read that brought bytes
    std::function<void(const LinkError &)> reportIdleLoss_;
    ms outputTime_{0};
    std::deque<Expectation> expected_;
    std::deque<Arrival> arrivals_;
    QByteArray frameSoFar_;
    QByteArray unexpected_;
};
