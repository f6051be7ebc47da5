#pragma once

#include <chrono>
#include <functional>

// Sleeps until the steady clock is strictly past `deadline`. A sleep ends
// late, by however long this system takes to wake a sleeper (the timer slack,
// then waking an idle processor: 100-500 µs on the virtual machines measured),
// so it ends early by about what the last sleeps of this thread took, and the
// rest is watched on the clock.
//
// `onWaking`, when given, runs once the sleep is over and before the watch:
// a short piece of work that must be done right after the deadline anyway,
// done in time that would otherwise be spent watching the clock. Its time is
// learnt with the lateness, so the deadline is still met.
void sleepUntilPast(std::chrono::steady_clock::time_point deadline, const std::function<void()> &onWaking = {});

// How early this thread's sleep of `length` ends, by what its last wakes
// showed, for a wait of another kind that should end no later.
std::chrono::microseconds wakeMargin(std::chrono::nanoseconds length);
