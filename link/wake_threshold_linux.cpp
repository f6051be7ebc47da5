// Linux reports a terminal in raw mode without a read timer as readable only
// once VMIN bytes are there; QSerialPort keeps VMIN at 0.

#include "wake_threshold.h"

#include <algorithm>
#include <atomic>
#include <termios.h>

namespace {

// The line whose VMIN is raised, for lowerWakeThresholdNow: set before it is
// raised and cleared after it is lowered, so that a signal in between finds
// it either way. The program waits on one line at a time.
std::atomic<int> raisedLine{-1};
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler reads it");

bool setWakeCount(int fd, cc_t count) noexcept
{
    termios line{};
    if (::tcgetattr(fd, &line) != 0)
        return false;
    line.c_cc[VMIN] = count;
    return ::tcsetattr(fd, TCSANOW, &line) == 0;
}

} // namespace

int wakeCountFor(int stillExpected) { return stillExpected < 2 ? 0 : std::min(stillExpected, 255); }

// A line that failed meanwhile refuses lowering too; its read reports why.
bool changeWakeCount(long long descriptor, int from, int to) noexcept
{
    const int fd = static_cast<int>(descriptor);
    int raised = fd;
    if (to == 0) {
        const bool lowered = setWakeCount(fd, 0);
        raisedLine.compare_exchange_strong(raised, -1);
        return lowered;
    }
    termios line{};
    if (::tcgetattr(fd, &line) != 0 || line.c_cc[VTIME] != 0 || line.c_cc[VMIN] != static_cast<cc_t>(from))
        return false;
    raisedLine.store(fd);
    line.c_cc[VMIN] = static_cast<cc_t>(to);
    if (::tcsetattr(fd, TCSANOW, &line) == 0)
        return true;
    if (from == 0) // nothing raised; a line raised before is lowered by its caller
        raisedLine.compare_exchange_strong(raised, -1);
    return false;
}

void lowerWakeThresholdNow() noexcept
{
    const int fd = raisedLine.load();
    if (fd >= 0)
        setWakeCount(fd, 0);
}
