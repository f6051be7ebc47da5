#pragma once

#include "serial/byte_buffer.h"

#include <QString>

// Where an exchange writes what happened: the window's traffic log, or
// q417-cmd's standard output.
class TrafficSink {
public:
    virtual ~TrafficSink() = default;

    // One record of bytes: a header "t n bytes" and a line of n values.
    virtual void cprint(const QString &t, ConstByteSpan s, ByteCount n) = 0;

    // One plain line of explanation when something went wrong.
    virtual void logline(const QString &line) = 0;

    // What the operator can do about a lost port, added to the line that
    // says it was lost; nothing where there is no open button to press.
    virtual QString remedyForLoss() const { return {}; }

};
