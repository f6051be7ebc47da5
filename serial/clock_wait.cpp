#include "serial/clock_wait.h"

#include "serial/wake_lateness.h"

#include <thread>

#ifdef __linux__
#include <sys/prctl.h>
#endif

namespace {

using Clock = std::chrono::steady_clock;

// The system may end a sleep up to its timer slack (50 µs unless set) later
// than asked, to wake several sleepers at once; an exchange's pause wants its
// own end, so this thread asks for the least slack, once.
void leastTimerSlack()
{
#ifdef __linux__
    thread_local const bool asked = ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL) == 0;
    (void)asked;
#endif
}

// Each board under test waits on its own thread, which has its own wakes.
// A processor that has slept long wakes later than one that napped.
thread_local WakeLateness afterLongSleeps;
thread_local WakeLateness afterNaps;
constexpr auto longestNap = std::chrono::milliseconds(2);

WakeLateness &latenessOf(std::chrono::nanoseconds length)
{
    return length > longestNap ? afterLongSleeps : afterNaps;
}

} // namespace

std::chrono::microseconds wakeMargin(std::chrono::nanoseconds length) { return latenessOf(length).margin(); }

void sleepUntilPast(Clock::time_point deadline, const std::function<void()> &onWaking)
{
    leastTimerSlack();
    WakeLateness &lateness = latenessOf(deadline - Clock::now());
    const auto wakeAt = deadline - lateness.margin();
    if (Clock::now() < wakeAt) {
        std::this_thread::sleep_until(wakeAt);
        if (onWaking)
            onWaking();
        lateness.note(std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - wakeAt));
    } else if (onWaking) {
        onWaking();
    }
    while (Clock::now() <= deadline) {
    }
}
