#include "run/board_run.h"

#include "history/history.h"
#include "protocol/commands.h"
#include "report/run_identity.h"
#include "serial/line_settings.h"
#include "serial/qt_serial_port.h"
#include "serial/serial_link.h"

#include <algorithm>
#include <memory>

namespace {

// The records go to the run's log file and to the face's own sink, if any,
// whose remedy for a lost port both carry.
class RecordsOfRun final : public TrafficSink {
public:
    RecordsOfRun(TrafficSink &file, TrafficSink *face) : file_(file), face_(face) {}

    void cprint(const QString &t, ConstByteSpan s, ByteCount n) override
    {
        file_.cprint(t, s, n);
        if (face_)
            face_->cprint(t, s, n);
    }
    void logline(const QString &line) override
    {
        file_.logline(line);
        if (face_)
            face_->logline(line);
    }
    QString remedyForLoss() const override { return face_ ? face_->remedyForLoss() : QString(); }

private:
    TrafficSink &file_;
    TrafficSink *face_;
};

// The history of the request, opened on the thread that records in it.
struct OpenedHistory {
    std::unique_ptr<History> history;
    HistoryOutcome outcome;
};

OpenedHistory openHistory(const HistoryChoice &choice)
{
    OpenedHistory opened;
    if (choice.off)
        return opened;
    const auto target = chosenHistory(choice);
    if (const auto *refusal = std::get_if<HistoryRefusal>(&target)) {
        opened.outcome.cannotOpen = refusal->message;
        return opened;
    }
    const HistoryTarget &at = std::get<HistoryTarget>(target);
    opened.outcome.where = at.describe();
    opened.history = std::make_unique<History>();
    opened.outcome.cannotOpen = opened.history->open(at);
    return opened;
}

// "cannot write the history to …: …", or a refusal as it stands.
QString cannotWriteHistory(const HistoryOutcome &outcome)
{
    const QString why = outcome.cannotOpen.value_or(outcome.cannotRecord.value_or(QString()));
    return outcome.where.isEmpty() ? why : cannotWrite(QStringLiteral("history"), outcome.where, why);
}

} // namespace

BoardRun::BoardRun(RunRequest request, QDateTime started)
    : request_(std::move(request)), started_(std::move(started)),
      files_(inFolder(request_.files, request_.reportDir, started_, request_.serial, request_.port.devicePath())),
      log_(files_.log)
{
}

BoardRun::~BoardRun() = default;

std::optional<QString> BoardRun::prepare()
{
    // A test that cannot keep its record does not begin.
    if (auto unwritable = firstUnwritable(files_))
        return unwritable;
    if (const auto failure = log_.open())
        return cannotWrite(QStringLiteral("log"), files_.log, *failure);
    if (!request_.historyRequired)
        return std::nullopt;
    // Looked at here, before any board is sent a frame; the run opens its
    // own connection on its own thread to record the run.
    if (const OpenedHistory opened = openHistory(request_.history); opened.outcome.cannotOpen)
        return cannotWriteHistory(opened.outcome);
    return std::nullopt;
}

QStringList BoardRunResult::failures() const
{
    QStringList all = fileFailures;
    if (history.cannotOpen || history.cannotRecord)
        all << cannotWriteHistory(history);
    return all;
}

BoardRunResult BoardRun::run(BoardRunEvents &events)
{
    QtSerialPort port;
    return run(events, port);
}

BoardRunResult BoardRun::run(BoardRunEvents &events, PortObject &port)
{
    const OpenedHistory history = openHistory(request_.history);
    const QString device = request_.port.devicePath();
    const BoardTest::RunIdentity identity{.tool = request_.tool,
                                          .version = QStringLiteral(Q417_VERSION),
                                          .port = device,
                                          .baud = baudOfSpeed(request_.speed),
                                          .started = started_,
                                          .serial = request_.serial,
                                          .operatorName = request_.operatorName,
                                          .station = stationName(),
                                          .stablePort = stablePortName(device)};
    RecordsOfRun records(log_, events.records());
    Commands::Session session;
    BoardTest::Runner *running = nullptr;
    BoardTest::Runner runner(
        BoardTest::Options{.quick = request_.quick,
                           .keep = request_.keep,
                           .separateRestore = request_.separateRestore,
                           .baud = identity.baud},
        [&](const Commands::Command &command, const Commands::Arguments &arguments) {
            const Commands::Exchange exchange = Commands::exchange(command, arguments, session, records, port);
            events.exchanged(exchange, running->mappingChannels());
            return exchange;
        },
        [&](std::chrono::milliseconds quiet) { return Commands::collectRest(port, records, quiet); });
    running = &runner;
    runner.whenCheckEnded = [&](const BoardTest::CheckResult &check) { events.checkEnded(check); };
    // A board whose port cannot be opened still gets its report, which says so.
    try {
        DMX::openport(request_.port, request_.speed, port);
    } catch (const LinkError &error) {
        events.complain(error.message());
        runner.lose(QStringLiteral("cannot open the port: %1").arg(error.message()));
    }
    // Each request to end stops the test once more: the first its checks,
    // the second the putting back.
    int stopsGiven = 0;
    events.stepped(runner);
    while (!runner.finished()) {
        for (; stopsGiven < std::min(events.stopsWanted(), 2); ++stopsGiven)
            runner.stop();
        runner.step();
        events.stepped(runner);
    }

    BoardRunResult result{.record = runner.record(identity), .fileFailures = {}, .history = history.outcome};
    // Every output is tried, whatever became of the others.
    result.fileFailures = writeReports(files_, result.record);
    if (const auto failure = log_.failure())
        result.fileFailures.prepend(cannotWrite(QStringLiteral("log"), files_.log, *failure));
    if (history.history && !result.history.cannotOpen)
        result.history.cannotRecord = history.history->record(result.record);
    return result;
}
