#include "cmd/board_run.h"

#include "cmd/exit_status.h"
#include "cmd/run_history.h"
#include "link/board_test_html.h"
#include "link/board_test_report.h"
#include "link/commands.h"
#include "link/output_paths.h"
#include "link/qt_serial_port.h"
#include "link/record_file.h"
#include "link/run_identity.h"
#include "link/serial_link.h"
#include "link/whole_file.h"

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

struct Output {
    QString what; // "JUnit report", as the line on standard error names it
    QString path;
    FileWriting writing;
};

std::vector<Output> outputsOf(const BoardTestRequest &request)
{
    std::vector<Output> outputs;
    for (const Output &output : {Output{QStringLiteral("report"), request.report, FileWriting::Replaced},
                                 Output{QStringLiteral("JUnit report"), request.junit, FileWriting::Replaced},
                                 Output{QStringLiteral("log"), request.log, FileWriting::InPlace},
                                 Output{QStringLiteral("HTML report"), request.html, FileWriting::Replaced}})
        if (!output.path.isEmpty())
            outputs.push_back(output);
    return outputs;
}

QString cannotWrite(const QString &what, const QString &path, const QString &why)
{
    return QStringLiteral("cannot write the %1 to %2: %3").arg(what, path, why);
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

BoardTestRequest withReportDir(BoardTestRequest request, const QDateTime &started, const QString &serial,
                               const QString &device)
{
    if (request.reportDir.isEmpty())
        return request;
    const ReportFiles files = reportFiles(request.reportDir, started, serial, device);
    for (auto [file, inFolder] : {std::pair{&request.report, files.json}, {&request.junit, files.junit},
                                  {&request.log, files.log}, {&request.html, files.html}})
        if (file->isEmpty())
            *file = inFolder;
    return request;
}

BoardRun::BoardRun(CommPort port, std::int16_t speed, BoardTestRequest files, QString serial, QDateTime started)
    : port_(std::move(port)), speed_(speed), files_(std::move(files)), serial_(std::move(serial)),
      started_(std::move(started))
{
}

BoardRun::~BoardRun() = default;

QStringList BoardRun::files() const
{
    QStringList paths;
    for (const Output &output : outputsOf(files_))
        paths << output.path;
    return paths;
}

std::optional<QString> BoardRun::prepare()
{
    // A test that cannot keep its record does not begin.
    for (const Output &output : outputsOf(files_))
        if (const auto why = whyUnwritable(output.path, output.writing))
            return cannotWrite(output.what, output.path, *why);
    log_ = std::make_unique<RecordFile>(files_.log);
    if (const auto failure = log_->open())
        return cannotWrite(QStringLiteral("log"), files_.log, *failure);
    // Looked at here, before any board is sent a frame; the run's own thread
    // opens its own connection to record the run.
    return RunHistory().open(files_.history);
}

BoardRunResult BoardRun::run(BoardRunEvents &events)
{
    if (!log_)
        log_ = std::make_unique<RecordFile>(QString());
    RecordFile &log = *log_;
    QtSerialPort port;
    RunHistory history;
    const std::optional<QString> historyFailure = history.open(files_.history);
    const int baud = speed_ == 1 ? 19200 : 9600;
    const BoardTest::RunFacts facts{.tool = QStringLiteral("q417-cmd"),
                                    .version = QStringLiteral(Q417_VERSION),
                                    .port = port_.devicePath(),
                                    .baud = baud,
                                    .started = started_,
                                    .serial = serial_,
                                    .operatorName = files_.operatorName,
                                    .station = stationName(),
                                    .stablePort = stablePortName(port_.devicePath())};
    Commands::Session session;
    BoardTest::Plan plan(
        BoardTest::Options{files_.quick, files_.keep, baud},
        [&](const Commands::Command &command, const Commands::Arguments &arguments) {
            return Commands::exchange(command, arguments, session, log, port);
        },
        [&](std::chrono::milliseconds quiet) { return Commands::collectRest(port, log, quiet); });
    plan.whenCheckEnded = [&](const BoardTest::Check &check) {
        QStringList lines{plan.checkLine(check)};
        for (const QString &finding : BoardTest::shortenedTexts(check.findings))
            lines << QStringLiteral("  ") + finding;
        events.checkEnded(lines);
    };
    // A board whose port cannot be opened still gets its report, which says so.
    try {
        DMX::openport(port_, speed_, port);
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
    bool written = true;
    const auto keep = [&](const QString &what, const QString &path, const std::optional<QString> &failure) {
        if (!failure)
            return;
        events.complain(cannotWrite(what, path, *failure));
        written = false;
    };
    keep(QStringLiteral("log"), files_.log, log.failure());
    if (!files_.report.isEmpty())
        keep(QStringLiteral("report"), files_.report, writeWholeFile(files_.report, BoardTest::jsonReport(plan, facts)));
    if (!files_.junit.isEmpty())
        keep(QStringLiteral("JUnit report"), files_.junit,
             writeWholeFile(files_.junit, BoardTest::junitReport(plan, facts)));
    if (!files_.html.isEmpty())
        keep(QStringLiteral("HTML report"), files_.html, writeWholeFile(files_.html, BoardTest::htmlReport(plan, facts)));
    if (historyFailure) {
        events.complain(*historyFailure);
        written = false;
    } else {
        keep(QStringLiteral("history"), history.where(), history.record(plan, facts));
    }
    // What the board did outranks a file not kept: only a pass turns into 74.
    const int status = statusOf(plan);
    return BoardRunResult{.verdict = plan.verdict(),
                          .verdictLine = plan.verdictLine(),
                          .status = status == ExitStatus::allComplete && !written ? ExitStatus::outputFailed : status};
}
