#include "run/threaded_run.h"

#include <QThread>

#include <algorithm>
#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

// How often the face hears where the run stands, besides as a check ends:
// often enough for a progress bar, seldom enough to cost the run nothing.
constexpr auto reportEvery = std::chrono::milliseconds(250);

} // namespace

// What the run tells, gathered on its thread and sent on to the face's.
class ThreadedRun::Relay final : public BoardRunEvents {
public:
    Relay(ThreadedRun &owner, TrafficSink *records) : owner_(owner), records_(records) {}

    void checkEnded(const BoardTest::CheckResult &) override { changed_ = true; }
    void exchanged(const Commands::Exchange &exchange, bool mapsChannels) override
    {
        seen_.push_back({exchange, mapsChannels});
    }
    void stepped(const BoardTest::Runner &runner) override
    {
        puttingBack_ = runner.puttingBack();
        const auto now = Clock::now();
        if (!changed_ && !runner.finished() && now < nextReportAt_ && !checksChanged(runner))
            return;
        changed_ = false;
        nextReportAt_ = now + reportEvery;
        RunProgress progress{.checks = runner.checks(),
                             .fractionDone = runner.fractionDone(),
                             .secondsLeft = runner.secondsLeft(),
                             .puttingBack = runner.puttingBack(),
                             .answerDelaysMs = runner.answerDelaysMs(),
                             .exchanges = std::move(seen_)};
        seen_.clear();
        owner_.report(std::move(progress));
    }
    // Stop and put back is a Stop until the board is being put back, then
    // nothing more: putting it back goes on.
    int stopsWanted() override
    {
        return std::max(owner_.stops_.load(), owner_.putBackWanted_ && !puttingBack_ ? 1 : 0);
    }
    // The face is told of a port that would not open by the record itself.
    void complain(const QString &) override {}
    TrafficSink *records() override { return records_; }

private:
    // A check begun or ended, or a finding more, is told at once.
    bool checksChanged(const BoardTest::Runner &runner)
    {
        std::vector<std::pair<BoardTest::CheckState, std::size_t>> now;
        for (const BoardTest::CheckResult &check : runner.checks())
            now.emplace_back(check.state, check.findings.size());
        const bool changed = now != told_;
        told_ = std::move(now);
        return changed;
    }

    ThreadedRun &owner_;
    TrafficSink *records_;
    bool changed_ = true;
    bool puttingBack_ = false; // as the runner was after its last step
    Clock::time_point nextReportAt_;
    std::vector<RunProgress::Seen> seen_;
    std::vector<std::pair<BoardTest::CheckState, std::size_t>> told_;
};

ThreadedRun::ThreadedRun(RunRequest request, PortObject *port, TrafficSink *records,
                         std::function<void(const RunProgress &)> progressed, Ended ended, QObject *parent)
    : QObject(parent)
    , run_(std::move(request), QDateTime::currentDateTime())
    , progressed_(std::move(progressed))
    , ended_(std::move(ended))
{
    QThread *const home = thread();
    thread_.reset(QThread::create([this, port, records, home] {
        std::optional<BoardRunResult> result;
        QString notStarted;
        if (const auto failure = run_.prepare()) {
            notStarted = *failure;
        } else {
            Relay relay(*this, records);
            result = port ? run_.run(relay, *port) : run_.run(relay);
        }
        if (port)
            port->handTo(home);
        QMetaObject::invokeMethod(
            this,
            [this, result = std::move(result), notStarted] {
                thread_->wait();
                running_ = false;
                ended_(result, notStarted);
            },
            Qt::QueuedConnection);
    }));
    if (port)
        port->handTo(thread_.get());
    thread_->start();
}

ThreadedRun::~ThreadedRun() { endNow(); }

void ThreadedRun::endNow()
{
    stops_ = 2;
    thread_->wait();
    running_ = false;
}

void ThreadedRun::report(RunProgress progress)
{
    QMetaObject::invokeMethod(
        this, [this, progress = std::move(progress)] { progressed_(progress); }, Qt::QueuedConnection);
}
