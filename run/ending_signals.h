#pragma once
// SIGTERM, SIGINT and SIGHUP in a program with an event loop (a window, a
// station): the first is a request to end, handed to the event loop as the
// program's own ending would ask for it, so that a test under way stops and
// puts its board back first; the next one ends the program at once.

#include <QObject>

#include <functional>
#include <memory>

class QSocketNotifier;

class EndingSignals final : public QObject {
public:
    // Caught from now on; `requested` is called on this object's thread, in
    // its event loop, once for the first signal.
    EndingSignals(std::function<void()> requested, QObject *parent = nullptr);
    ~EndingSignals() override;

private:
    std::function<void()> requested_;
    std::unique_ptr<QSocketNotifier> notifier_;
};
