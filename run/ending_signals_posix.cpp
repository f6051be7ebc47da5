#include "run/ending_signals.h"

#include "serial/wake_threshold.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The handler's way into the event loop: a byte written to a pipe whose other
// end the loop watches.
int signalPipe[2] = {-1, -1};
volatile std::sig_atomic_t caught = 0;

extern "C" void onEndingSignal(int signal)
{
    caught = caught + 1;
    if (caught > 1) {
        // The line's wake threshold would outlive the program on its terminal.
        lowerWakeThresholdNow();
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

} // namespace

EndingSignals::EndingSignals(std::function<void()> requested, QObject *parent)
    : QObject(parent), requested_(std::move(requested))
{
    if (signalPipe[0] < 0 && ::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    notifier_ = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] {
        char byte = 0;
        while (::read(signalPipe[0], &byte, 1) > 0) {
        }
        if (requested_)
            requested_();
    });
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction action {};
        action.sa_handler = onEndingSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(signal, &action, nullptr);
    }
}

EndingSignals::~EndingSignals()
{
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        std::signal(signal, SIG_DFL);
}
