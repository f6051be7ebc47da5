#include "clock_wait.h"

#include <thread>

void sleepUntilPast(std::chrono::steady_clock::time_point deadline)
{
    // Measured on a virtual machine: a sleep ends 100-150 µs late, so the
    // watch on the clock that follows rarely lasts more than a few µs.
    constexpr auto wakeEarly = std::chrono::microseconds(100);
    std::this_thread::sleep_until(deadline - wakeEarly);
    while (std::chrono::steady_clock::now() <= deadline) {
    }
}
