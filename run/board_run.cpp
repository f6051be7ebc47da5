#include "run/board_run.h"

#include "report/json_report.h"
#include "run/history_keeping.h"
#include "protocol/commands.h"
#include "report/run_identity.h"
#include "serial/line_settings.h"
#include "serial/qt_serial_port.h"
#include "serial/serial_link.h"

#include <QUuid>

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

} // namespace

BoardTest::Options testOptions(const RunRequest &request)
{
    return {.quick = request.quick,
            .keep = request.keep,
            .separateRestore = request.separateRestore,
            .baud = baudOfSpeed(request.speed)};
}

BoardRun::BoardRun(RunRequest request, QDateTime started)
    : request_(std::move(request)), started_(std::move(started)),
      runId_(QUuid::createUuid().toString(QUuid::WithoutBraces)),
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
    // Looked at here, before any board is sent a frame; the run opens a
    // connection of its own at its end to record the run.
    return request_.historyRequired ? historyReady(request_.history) : std::nullopt;
}

QStringList BoardRunResult::failures() const
{
    QStringList all = fileFailures;
    if (record.keptIn && record.keptIn->state == BoardTest::KeptIn::State::NotKept)
        all << cannotWriteHistory(record.keptIn->where, record.keptIn->reason);
    return all;
}

BoardRunResult BoardRun::run(BoardRunEvents &events)
{
    QtSerialPort port;
    return run(events, port);
}

BoardRunResult BoardRun::run(BoardRunEvents &events, PortObject &port)
{
    const QString device = request_.port.devicePath();
    const BoardTest::RunIdentity identity{.tool = request_.tool,
                                          .version = QStringLiteral(Q417_VERSION),
                                          .port = device,
                                          .baud = baudOfSpeed(request_.speed),
                                          .started = started_,
                                          .serial = request_.serial,
                                          .operatorName = request_.operatorName,
                                          .station = stationName(),
                                          .stablePort = stablePortName(device),
                                          .runId = runId_};
    RecordsOfRun records(log_, events.records());
    Commands::Session session;
    BoardTest::Runner *running = nullptr;
    BoardTest::Runner runner(
        testOptions(request_),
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

    events.boardDone();
    BoardRunResult result{.record = runner.record(identity), .fileFailures = {}};
    // The run on the station first and its files written, then into the
    // history, which may take its time; the files say again where it is once
    // that has changed. Every output is tried, whatever became of the
    // others. The history's copy is the record as it ended.
    const QJsonObject ended = BoardTest::jsonObject(result.record);
    result.record.keptIn = queueRun(request_.history, ended, runId_);
    const auto writeFiles = [&] {
        result.fileFailures = writeReports(files_, result.record);
        if (const auto failure = log_.failure())
            result.fileFailures.prepend(cannotWrite(QStringLiteral("log"), files_.log, *failure));
    };
    writeFiles();
    if (result.record.keptIn) {
        const BoardTest::KeptIn kept = sendRun(request_.history, ended, runId_, *result.record.keptIn);
        if (kept != *result.record.keptIn) {
            result.record.keptIn = kept;
            writeFiles();
        }
    }
    return result;
}
