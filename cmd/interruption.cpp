#include "cmd/interruption.h"

#include "serial/wake_threshold.h"

#include <csignal>

namespace {

volatile std::sig_atomic_t signalsCaught = 0;
volatile std::sig_atomic_t closedOutput = 0;
volatile std::sig_atomic_t requestsTaken = 1;

// The default action, as if the signal had never been caught.
void endAtOnce(int signal)
{
    // The line's wake threshold would outlive the program on its terminal.
    lowerWakeThresholdNow();
    std::signal(signal, SIG_DFL);
    // Held back while its handler runs, it comes as soon as the handler returns.
    std::raise(signal);
}

extern "C" void onSignal(int signal)
{
    signalsCaught = signalsCaught + 1;
    if (signalsCaught + closedOutput > requestsTaken)
        endAtOnce(signal);
}

void catchRequests(int taken)
{
    requestsTaken = taken;
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
#ifdef SIGHUP // a closed terminal; Windows has no such signal
    std::signal(SIGHUP, onSignal);
#endif
}

} // namespace

namespace Interruption {

void install() { catchRequests(1); }

void installForTest()
{
    catchRequests(2);
#ifdef SIGPIPE
    std::signal(SIGPIPE, SIG_IGN);
#endif
}

int requests() { return signalsCaught + closedOutput; }

void nothingMoreToStop() { requestsTaken = signalsCaught + closedOutput; }

void outputClosed() { closedOutput = 1; }

} // namespace Interruption
