#pragma once
// One board's run on a thread of its own, for a face with an event loop (the
// Board test window, a station's socket): the run's files looked at and the
// run made there, on a port handed to that thread for the run and handed
// back after it, while the face's thread only hears, through its event
// loop, how far the run has come and how it ended. Nothing the face's
// thread does waits on the port, a file or the history.

#include "run/board_run.h"

#include <QDateTime>
#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QThread;

// Where a run stands, as the face is told it: a few times a second, as a
// check ends, and at the end.
struct RunProgress {
    std::vector<BoardTest::CheckResult> checks;
    double fractionDone = 0;
    double secondsLeft = 0;
    bool puttingBack = false;
    std::vector<double> answerDelaysMs; // every one so far
    // The exchanges since the last report, in order; `mapped` those of the
    // check whose findings are the channel map's.
    struct Seen {
        Commands::Exchange exchange;
        bool mapped = false;
    };
    std::vector<Seen> exchanges;
};

class ThreadedRun final : public QObject {
public:
    // How it ended: the result, or why it did not begin ("cannot write the
    // log to …: …"), in which case nothing was sent.
    using Ended = std::function<void(const std::optional<BoardRunResult> &result, const QString &notStarted)>;

    // Starts at once on `port`, which is handed to the run's thread and back
    // to this one before `ended` is called, or (null) on a port of the run's
    // own; `records`, called on the run's thread, takes the records besides
    // the run's log file (null: none). Both callbacks come on this object's
    // thread.
    ThreadedRun(RunRequest request, PortObject *port, TrafficSink *records,
                std::function<void(const RunProgress &)> progressed, Ended ended, QObject *parent = nullptr);
    // A run still going ends as endNow() ends it.
    ~ThreadedRun() override;

    bool running() const { return running_; }

    // Stop: the first stops the checks and puts the board back, a second
    // gives the putting back up.
    void stop() { ++stops_; }
    // The checks stop; putting the board back, under way or to come, is done.
    void stopAndPutBack() { putBackWanted_ = true; }
    // The program is ending: the run stops as Stop twice stops it, the board
    // left as it is, and is waited for (its exchange under way, its files).
    // `ended` is not called.
    void endNow();

private:
    class Relay;

    void report(RunProgress progress);

    BoardRun run_;
    std::function<void(const RunProgress &)> progressed_;
    Ended ended_;
    std::atomic<int> stops_{0};
    std::atomic<bool> putBackWanted_{false};
    bool running_ = true;
    std::unique_ptr<QThread> thread_;
};
