#pragma once

#include <chrono>

// Sleeps until the steady clock is strictly past `deadline`. A sleep ends up
// to 150 µs late (the system's timer slack, then waking an idle processor),
// so it ends a little early instead and the rest is watched on the clock.
void sleepUntilPast(std::chrono::steady_clock::time_point deadline);
