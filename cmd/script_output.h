#pragma once

#include "protocol/traffic_sink.h"

#include <QString>

#include <cstdio>

// q417-cmd's standard output: every record and line the window's log would
// gain, with an LF ending, handed on as soon as it is made, and the script's
// own lines ("scene 5"). The first write that fails is remembered and
// nothing more is written.
class ScriptOutput final : public TrafficSink {
public:
    explicit ScriptOutput(std::FILE *out) : out_(out) {}

    // One line of the script's own.
    void print(const QString &line);
    // Text as it stands, line ends included.
    void write(const QString &text);

    // The last look before the program ends: anything still held is written.
    void finish();

    void cprint(const QString &t, ConstByteSpan s, ByteCount n) override;
    void logline(const QString &line) override;

    bool failed() const { return !failure_.isEmpty(); }
    // Why the output could not be written: "No space left on device".
    const QString &failure() const { return failure_; }
    // Whether it failed because its reader went away (a pipe closed).
    bool closed() const { return closed_; }

private:
    void fail();

    std::FILE *out_;
    QString failure_;
    bool closed_ = false;
};
