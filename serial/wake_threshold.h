#pragma once

// While a line's wake threshold is raised, a wait on it returns only once
// `count` bytes have come (or the line fails), not at every byte that comes:
// an answer trickling in at the line's pace then costs a few reads instead
// of one a byte, and the wait still ends the moment its last byte is there,
// whatever the pace. (The system still wakes the waiting thread at each byte
// to look; see AnswerPace.) A read takes whatever has come all the same. On Linux
// the terminal layer does this for a line read without a timer (VMIN with
// VTIME 0, up to 255 bytes); elsewhere nothing changes, and the wait wakes at
// each chunk that comes.

// The count a wait for `stillExpected` more bytes wakes at; 0 for every byte.
int wakeCountFor(int stillExpected);
// Makes waits on the line wake at `to` bytes (0: at every byte) instead of
// `from`; whether the line took it. A line that someone else set to wake
// otherwise is not raised; lowering always tries.
bool changeWakeCount(long long descriptor, int from, int to) noexcept;

// Whether the system wakes a thread that waits on a terminal at each byte
// that comes, raised threshold or not, only to look whether the wait is over
// (Linux). A wait for a long answer then pays for naps (see AnswerPace).
bool waitsWakeAtEveryByte();

// For a signal handler about to end the process: the line raised now, if
// any, wakes at every byte again, so that the next program to open it finds
// it as it was. Async-signal-safe (tcgetattr and tcsetattr only).
void lowerWakeThresholdNow() noexcept;

// A line's threshold for one answer: set as the answer's bytes are waited
// for, changed only when the count still expected changes what a wait wakes
// at, and lowered when the answer is over or this goes.
class WakeThreshold {
public:
    WakeThreshold() = default;
    ~WakeThreshold() { lower(); }
    WakeThreshold(const WakeThreshold &) = delete;
    WakeThreshold &operator=(const WakeThreshold &) = delete;

    void expect(long long descriptor, int stillExpected)
    {
        const int count = wakeCountFor(stillExpected);
        if (descriptor != descriptor_ || count == 0)
            lower();
        if (count == count_)
            return;
        if (!changeWakeCount(descriptor, count_, count)) {
            lower(); // whatever the line was left at, it wakes at every byte
            return;
        }
        descriptor_ = descriptor;
        count_ = count;
    }

    void lower() noexcept
    {
        if (count_ > 0)
            changeWakeCount(descriptor_, count_, 0);
        descriptor_ = -1;
        count_ = 0;
    }

private:
    long long descriptor_ = -1;
    int count_ = 0; // what waits on the line wake at now; 0: every byte
};
