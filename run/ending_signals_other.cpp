#include "run/ending_signals.h"

#include <QSocketNotifier>

// Elsewhere the system ends the program as it always has.
EndingSignals::EndingSignals(std::function<void()> requested, QObject *parent)
    : QObject(parent), requested_(std::move(requested))
{
}

EndingSignals::~EndingSignals() = default;
