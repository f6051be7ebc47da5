#include "serial/wake_threshold.h"

// Other systems wake a wait on a terminal at whatever has come.
int wakeCountFor(int) { return 0; }

// What their waits cost, and how late their sleeps wake (a timer tick, say),
// is not known here: their waits are left as they are.
bool waitsWakeAtEveryByte() { return false; }

bool changeWakeCount(long long, int, int) noexcept { return false; }

void lowerWakeThresholdNow() noexcept {}
