#include "wake_threshold.h"

// Other systems wake a wait on a terminal at whatever has come.
int wakeCountFor(int) { return 0; }

bool changeWakeCount(long long, int, int) noexcept { return false; }

void lowerWakeThresholdNow() noexcept {}
