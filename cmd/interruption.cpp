#include "cmd/interruption.h"

#include <csignal>

namespace {

volatile std::sig_atomic_t stopRequested = 0;

extern "C" void onInterrupt(int)
{
    stopRequested = 1;
    std::signal(SIGINT, SIG_DFL);
}

} // namespace

namespace Interruption {

void install() { std::signal(SIGINT, onInterrupt); }

bool requested() { return stopRequested != 0; }

} // namespace Interruption
