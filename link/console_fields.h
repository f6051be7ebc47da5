#pragma once

#include "link/byte_buffer.h"

#include <QString>

// What an exchange needs from the window: the entry fields it reads, the
// labels it reads and sets, and the traffic log it writes to.
class ConsoleFields {
public:
    virtual ~ConsoleFields() = default;

    // Text of entry field Text1 .. Text4.
    virtual QString entryText(int fieldNumber) const = 0;

    virtual QString labelCaption(int index) const = 0;
    virtual void setLabelCaption(int index, const QString &caption) = 0;

    // One record of bytes: a header "t n bytes" and a line of n values.
    virtual void cprint(const QString &t, ConstByteSpan s, ByteCount n) = 0;

    // One plain line of explanation when something went wrong.
    virtual void logline(const QString &line) = 0;
};
