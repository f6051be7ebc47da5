#pragma once

// Asks the serial driver to hand over received bytes at once. A USB adapter
// otherwise holds the last bytes of an answer until its latency timer runs
// out (16 ms on many). A driver that does not offer it (a pseudo-terminal,
// another system) is left as it is: the answer is then false, and nothing
// else happens.
bool requestLowLatency(long long descriptor);
