#pragma once
// The traffic log fed from another thread: a board test's records and lines,
// made on its run's thread, go into the log on the window's thread in the
// order they were made. The log holds them while the test runs and takes
// them in together twice a second, in one edit, so that a run of exchanges
// lays the log out and draws it twice a second rather than at every record.

#include "protocol/traffic_sink.h"

#include <QObject>
#include <QTimer>

class TrafficLog;

class LogFeed final : public QObject, public TrafficSink {
public:
    // `remedy`: what the operator can do about a lost port, added to the line that says it.
    LogFeed(TrafficLog &log, QString remedy);

    // While a test runs, the log holds what comes and takes it in on the clock.
    void begin();
    // Everything held goes in now; the log takes what comes at once again.
    void end();

    // From any thread.
    void cprint(const QString &t, ConstByteSpan s, ByteCount n) override;
    void logline(const QString &line) override;
    QString remedyForLoss() const override { return remedy_; }

private:
    TrafficLog &log_;
    QString remedy_;
    QTimer drawing_;
};
