#pragma once

#include <chrono>

// How one answer's bytes come in, learnt from the waits for them, and so how
// the next wait is best made.
//
// A thread that waits on a terminal is woken by the system at every byte that
// comes, whatever the line's wake threshold (the threshold only spares it the
// return from the wait): an answer of 513 bytes that a UART hands over one at
// a time costs over 500 wakes. Once an answer is seen coming that way, a byte
// at a time at no more than the line's pace, the wait naps on the clock
// instead, for a part of the time its remaining bytes need at the fastest the
// line can carry them, and looks at the line again after it; the last few
// bytes are waited for on the line, so that the answer still ends the moment
// its last byte is there. Once bytes come several at once (a USB adapter's
// packets, a board that sends its answer in one go), faster than the line
// can carry them, or not at all during a nap, the rest of the answer is
// waited for on the line. A board that no UART paces and that sends its first
// bytes one by one at the line's pace, then the rest in one go, can thus see
// its answer taken up to one nap (50 ms) late.
class AnswerPace {
public:
    using Clock = std::chrono::steady_clock;

    enum class Wait {
        EachByte, // on the line, waking at every byte, to learn the pace
        WholeAnswer, // on the line, waking once all the bytes still expected are there
        Nap, // on the clock, until napEnd()
    };

    // `fastestByte`: the wire time of one byte on this line at its shortest
    // (start bit, data bits, parity bit if any, one stop bit).
    explicit AnswerPace(std::chrono::nanoseconds fastestByte = {}) : fastestByte_(fastestByte) {}

    // A wait for the answer begins at `now` with `stillExpected` bytes to come.
    Wait next(Clock::time_point now, int stillExpected);
    Clock::time_point napEnd() const { return napEnd_; }

    // The answer is over; the next wait is for a new one, on the same line.
    void restart() { *this = AnswerPace(fastestByte_); }

private:
    std::chrono::nanoseconds fastestByte_;
    int lastExpected_ = -1; // at the last wait; -1 before the first
    Clock::time_point lastAt_;
    bool lastWasNap_ = false;
    bool unpaced_ = false;
    int firstSeenExpected_ = -1; // when the first byte was seen to come; -1 until then
    Clock::time_point firstSeen_;
    Clock::time_point napEnd_;
};
