#include "clock_wait.h"

#include <thread>

#ifdef __linux__
#include <sys/prctl.h>
#endif

namespace {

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

} // namespace

void sleepUntilPast(std::chrono::steady_clock::time_point deadline)
{
    leastTimerSlack();
    // Measured on a virtual machine: a sleep ends 100-150 µs late, so the
    // watch on the clock that follows rarely lasts more than a few µs.
    constexpr auto wakeEarly = std::chrono::microseconds(100);
    std::this_thread::sleep_until(deadline - wakeEarly);
    while (std::chrono::steady_clock::now() <= deadline) {
    }
}
