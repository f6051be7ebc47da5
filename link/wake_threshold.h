#pragma once

// While a WakeThreshold lives, a wait on the line wakes only once `count`
// bytes have come (or the line fails), not at every byte that comes: an
// answer trickling in at the line's pace then costs a few wake-ups instead of
// one a byte, and the wait still ends the moment its last byte is there,
// whatever the pace. A read takes whatever has come all the same. On Linux
// the terminal layer does this for a line read without a timer (VMIN with
// VTIME 0, up to 255 bytes); elsewhere nothing changes, and the wait wakes at
// each chunk that comes.

// Whether the line now wakes its waits at `count` bytes.
bool raiseWakeThreshold(long long descriptor, int count);
// Back to waking at every byte.
void lowerWakeThreshold(long long descriptor);

class WakeThreshold {
public:
    WakeThreshold(long long descriptor, int count)
        : raisedOn_(raiseWakeThreshold(descriptor, count) ? descriptor : -1)
    {
    }
    ~WakeThreshold()
    {
        if (raisedOn_ >= 0)
            lowerWakeThreshold(raisedOn_);
    }
    WakeThreshold(const WakeThreshold &) = delete;
    WakeThreshold &operator=(const WakeThreshold &) = delete;

private:
    long long raisedOn_;
};
