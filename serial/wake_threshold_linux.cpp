// Linux reports a terminal in raw mode without a read timer as readable only
// once VMIN bytes are there; QSerialPort keeps VMIN at 0.

#include "serial/wake_threshold.h"

#include <algorithm>
#include <atomic>
#include <termios.h>

namespace {

// The lines whose VMIN is raised, for lowerWakeThresholdNow: one is noted
// before it is raised and forgotten after it is lowered, so that a signal in
// between finds it either way. Each board under test waits on its own line,
// on its own thread. A slot holds the descriptor + 1; 0 is a free slot.
std::atomic<int> raisedLines[64];
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler reads them");

void note(int fd) noexcept
{
    for (std::atomic<int> &line : raisedLines)
        if (line.load() == fd + 1)
            return;
    for (std::atomic<int> &line : raisedLines) {
        int free = 0;
        if (line.compare_exchange_strong(free, fd + 1))
            return;
    }
}

void forget(int fd) noexcept
{
    for (std::atomic<int> &line : raisedLines) {
        int noted = fd + 1;
        line.compare_exchange_strong(noted, 0);
    }
}

bool setWakeCount(int fd, cc_t count) noexcept
{
    termios line{};
    if (::tcgetattr(fd, &line) != 0)
        return false;
    line.c_cc[VMIN] = count;
    return ::tcsetattr(fd, TCSANOW, &line) == 0;
}

} // namespace

bool waitsWakeAtEveryByte() { return true; }

int wakeCountFor(int stillExpected) { return stillExpected < 2 ? 0 : std::min(stillExpected, 255); }

// A line that failed meanwhile refuses lowering too; its read reports why.
bool changeWakeCount(long long descriptor, int from, int to) noexcept
{
    const int fd = static_cast<int>(descriptor);
    if (to == 0) {
        const bool lowered = setWakeCount(fd, 0);
        forget(fd);
        return lowered;
    }
    termios line{};
    if (::tcgetattr(fd, &line) != 0 || line.c_cc[VTIME] != 0 || line.c_cc[VMIN] != static_cast<cc_t>(from))
        return false;
    note(fd);
    line.c_cc[VMIN] = static_cast<cc_t>(to);
    if (::tcsetattr(fd, TCSANOW, &line) == 0)
        return true;
    if (from == 0) // nothing raised; a line raised before is lowered by its caller
        forget(fd);
    return false;
}

void lowerWakeThresholdNow() noexcept
{
    for (const std::atomic<int> &line : raisedLines)
        if (const int noted = line.load(); noted > 0)
            setWakeCount(noted - 1, 0);
}
