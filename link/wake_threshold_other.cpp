#include "wake_threshold.h"

// Other systems wake a wait on a terminal at whatever has come.
bool raiseWakeThreshold(long long, int) { return false; }

void lowerWakeThreshold(long long) {}
