#include "cmd/board_run.h"

#include "cmd/exit_status.h"
#include "cmd/run_history.h"
#include "protocol/commands.h"
#include "serial/qt_serial_port.h"
#include "protocol/record_file.h"
#include "report/run_identity.h"
#include "serial/serial_link.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

int statusOf(const BoardTest::Plan &plan)
{
    switch (plan.verdict()) {
    case BoardTest::Verdict::Passed:
        return ExitStatus::allComplete;
    case BoardTest::Verdict::Error:
        // A board that does not answer is as bad as one that answers wrong.
        return plan.errorReason() == BoardTest::ErrorReason::PortLost ? ExitStatus::portFailed
                                                                      : ExitStatus::channelsDiffer;
    case BoardTest::Verdict::Interrupted:
        return ExitStatus::interrupted;
    default:
        return ExitStatus::channelsDiffer;
    }
}

} // namespace

QString progressText(const BoardTest::Plan &plan)
{
    QString check;
    for (const BoardTest::Check &c : plan.checks())
        if (c.state == BoardTest::CheckState::Running)
            check = c.name;
    return QStringLiteral("%1: %2% done, %3 s left")
        .arg(check)
        .arg(static_cast<int>(std::floor(plan.fractionDone() * 100)))
        .arg(static_cast<int>(std::ceil(plan.secondsLeft())));
}

BoardRun::BoardRun(TestedBoard board, std::int16_t speed, BoardTestRequest request, QDateTime started)
    : board_(std::move(board)), speed_(speed), request_(std::move(request)), started_(std::move(started)),
      files_(inFolder(request_.files, request_.reportDir, started_, board_.serial, board_.port.devicePath())),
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
    // Looked at here, before any board is sent a frame; the run's own thread
    // opens its own connection to record the run.
    return RunHistory().open(request_.history);
}

BoardRunResult BoardRun::run(BoardRunEvents &events)
{
    QtSerialPort port;
    RunHistory history;
    const std::optional<QString> historyFailure = history.open(request_.history);
    const int baud = speed_ == 1 ? 19200 : 9600;
    const BoardTest::RunFacts facts{.tool = QStringLiteral("q417-cmd"),
                                    .version = QStringLiteral(Q417_VERSION),
                                    .port = board_.port.devicePath(),
                                    .baud = baud,
                                    .started = started_,
                                    .serial = board_.serial,
                                    .operatorName = request_.operatorName,
                                    .station = stationName(),
                                    .stablePort = stablePortName(board_.port.devicePath())};
    Commands::Session session;
    BoardTest::Plan plan(
        BoardTest::Options{request_.quick, request_.keep, baud},
        [&](const Commands::Command &command, const Commands::Arguments &arguments) {
            return Commands::exchange(command, arguments, session, log_, port);
        },
        [&](std::chrono::milliseconds quiet) { return Commands::collectRest(port, log_, quiet); });
    plan.whenCheckEnded = [&](const BoardTest::Check &check) {
        QStringList lines{plan.checkLine(check)};
        for (const QString &finding : BoardTest::shortenedTexts(check.findings))
            lines << QStringLiteral("  ") + finding;
        events.checkEnded(lines);
    };
    // A board whose port cannot be opened still gets its report, which says so.
    try {
        DMX::openport(board_.port, speed_, port);
    } catch (const LinkError &error) {
        events.complain(error.message());
        plan.lose(QStringLiteral("cannot open the port: %1").arg(error.message()));
    }
    // Each request to end stops the test once more: the first its checks,
    // the second the restore.
    int stopsGiven = 0;
    while (!plan.finished()) {
        for (; stopsGiven < std::min(events.stopsWanted(), 2); ++stopsGiven)
            plan.stop();
        plan.step();
        events.stepped(plan);
    }

    // Every output is tried, whatever became of the others.
    QStringList failures = writeReports(files_, plan, facts);
    if (const auto failure = log_.failure())
        failures.prepend(cannotWrite(QStringLiteral("log"), files_.log, *failure));
    if (historyFailure)
        failures << *historyFailure;
    else if (const auto failure = history.record(plan, facts))
        failures << cannotWrite(QStringLiteral("history"), history.where(), *failure);
    for (const QString &failure : failures)
        events.complain(failure);
    // What the board did outranks a file not kept: only a pass turns into 74.
    const int status = statusOf(plan);
    return BoardRunResult{.verdict = plan.verdict(),
                          .verdictLine = plan.verdictLine(),
                          .status = status == ExitStatus::allComplete && !failures.isEmpty() ? ExitStatus::outputFailed
                                                                                         : status};
}
