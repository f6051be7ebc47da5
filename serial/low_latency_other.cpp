#include "serial/low_latency.h"

// Other systems offer no such request; their drivers are left as they are.
bool requestLowLatency(long long) { return false; }
