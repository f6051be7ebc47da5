#include "cmd/board_test_run.h"

#include "cmd/complain.h"
#include "cmd/exit_status.h"
#include "cmd/interruption.h"
#include "cmd/run_history.h"
#include "cmd/script_output.h"
#include "link/board_test.h"
#include "link/board_test_report.h"
#include "link/commands.h"
#include "link/qt_serial_port.h"
#include "link/record_text.h"
#include "link/run_identity.h"
#include "link/serial_link.h"
#include "link/growing_file.h"
#include "link/output_paths.h"
#include "link/whole_file.h"

#include <QDateTime>
#include <QDir>

#include <algorithm>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// The records of the test's exchanges, in a file written as they come, so
// that a test that dies still leaves them; or nowhere, when no --log was
// asked for.
class LogFileSink final : public TrafficSink {
public:
    explicit LogFileSink(const QString &path)
    {
        if (!path.isEmpty())
            file_ = std::make_unique<GrowingFile>(path);
    }
    std::optional<QString> open() { return file_ ? file_->open() : std::nullopt; }
    std::optional<QString> failure() const { return file_ ? file_->failure() : std::nullopt; }

    void cprint(const QString &t, ConstByteSpan s, ByteCount n) override
    {
        write(recordHeader(t, n) + u'\n' + recordValues(s, n) + u'\n');
    }
    void logline(const QString &line) override { write(line + u'\n'); }

private:
    void write(const QString &text)
    {
        if (file_)
            file_->write(text.toUtf8());
    }
    std::unique_ptr<GrowingFile> file_;
};

// One line on standard error, drawn again in place: the check under way,
// how much is done and the time left. Only on a terminal.
class Progress {
public:
    Progress() : shown_(isatty(STDERR_FILENO) == 1) {}

    void show(const BoardTest::Plan &plan)
    {
        if (!shown_ || plan.finished() || Clock::now() < nextAt_)
            return;
        nextAt_ = Clock::now() + std::chrono::milliseconds(200);
        QString check;
        for (const BoardTest::Check &c : plan.checks())
            if (c.state == BoardTest::CheckState::Running)
                check = c.name;
        const QString line = QStringLiteral("%1: %2% done, %3 s left")
                                 .arg(check)
                                 .arg(static_cast<int>(std::floor(plan.fractionDone() * 100)))
                                 .arg(static_cast<int>(std::ceil(plan.secondsLeft())));
        std::fprintf(stderr, "\r%s\033[K", line.toLocal8Bit().constData());
        std::fflush(stderr);
        drawn_ = true;
    }
    void clear()
    {
        if (drawn_)
            std::fputs("\r\033[K", stderr);
        drawn_ = false;
    }

private:
    bool shown_;
    bool drawn_ = false;
    Clock::time_point nextAt_;
};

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
                                 Output{QStringLiteral("log"), request.log, FileWriting::InPlace}})
        if (!output.path.isEmpty())
            outputs.push_back(output);
    return outputs;
}

QString cannotWrite(const QString &what, const QString &path, const QString &why)
{
    return QStringLiteral("cannot write the %1 to %2: %3").arg(what, path, why);
}

// A test that cannot keep its record does not begin.
bool outputsWritable(const BoardTestRequest &request)
{
    for (const Output &output : outputsOf(request)) {
        if (const auto why = whyUnwritable(output.path, output.writing)) {
            complain(cannotWrite(output.what, output.path, *why) + QStringLiteral("; nothing was sent"));
            return false;
        }
    }
    return true;
}

// The files a report folder stands for, where they were not named one by one.
BoardTestRequest withReportDir(BoardTestRequest request, const QDateTime &started, const QString &device)
{
    if (request.reportDir.isEmpty())
        return request;
    const QString stem = QDir(request.reportDir).filePath(reportFileStem(started, request.serial, device));
    for (auto [file, suffix] : {std::pair{&request.report, ".json"}, {&request.junit, ".xml"}, {&request.log, ".log"}})
        if (file->isEmpty())
            *file = stem + QLatin1String(suffix);
    return request;
}

} // namespace

int runBoardTest(const CommPort &commport, std::int16_t speed, const BoardTestRequest &asked, ScriptOutput &out)
{
    const QDateTime started = QDateTime::currentDateTime();
    const BoardTestRequest request = withReportDir(asked, started, commport.devicePath());
    if (!outputsWritable(request))
        return ExitStatus::outputFailed;
    LogFileSink log(request.log);
    if (const auto failure = log.open()) {
        complain(cannotWrite(QStringLiteral("log"), request.log, *failure) + QStringLiteral("; nothing was sent"));
        return ExitStatus::outputFailed;
    }
    RunHistory history;
    if (const auto failure = history.open(request.history)) {
        complain(*failure + QStringLiteral("; nothing was sent"));
        return ExitStatus::outputFailed;
    }
    QtSerialPort port;
    const int baud = speed == 1 ? 19200 : 9600;
    const BoardTest::RunFacts facts{.tool = QStringLiteral("q417-cmd"),
                                    .version = QStringLiteral(Q417_VERSION),
                                    .port = commport.devicePath(),
                                    .baud = baud,
                                    .started = started,
                                    .serial = request.serial,
                                    .operatorName = request.operatorName,
                                    .station = stationName(),
                                    .stablePort = stablePortName(commport.devicePath())};
    Commands::Session session;
    BoardTest::Plan plan(
        BoardTest::Options{request.quick, request.keep, baud},
        [&](const Commands::Command &command, const Commands::Arguments &arguments) {
            return Commands::exchange(command, arguments, session, log, port);
        },
        [&](std::chrono::milliseconds quiet) { return Commands::collectRest(port, log, quiet); });
    Progress progress;
    plan.whenCheckEnded = [&](const BoardTest::Check &check) {
        progress.clear();
        out.print(plan.checkLine(check));
        for (const QString &finding : BoardTest::shortenedTexts(check.findings))
            out.print(QStringLiteral("  ") + finding);
    };
    // A board whose port cannot be opened still gets its report, which says so.
    try {
        DMX::openport(commport, speed, port);
    } catch (const LinkError &error) {
        complain(error.message());
        plan.lose(QStringLiteral("cannot open the port: %1").arg(error.message()));
    }
    // Each request to end stops the test once more: the first its checks,
    // the second the restore.
    int stopsGiven = 0;
    while (!plan.finished()) {
        if (out.closed())
            Interruption::outputClosed();
        for (; stopsGiven < std::min(Interruption::requests(), 2); ++stopsGiven)
            plan.stop();
        plan.step();
        progress.show(plan);
    }
    progress.clear();
    out.print(plan.verdictLine());
    out.finish();

    // Every output is tried, whatever became of the others.
    bool written = true;
    const auto keep = [&](const QString &what, const QString &path, const std::optional<QString> &failure) {
        if (!failure)
            return;
        complain(cannotWrite(what, path, *failure));
        written = false;
    };
    // Standard output closed by its reader was a request to end, no failure.
    if (out.failed() && !out.closed()) {
        complain(QStringLiteral("cannot write to standard output: %1").arg(out.failure()));
        written = false;
    }
    keep(QStringLiteral("log"), request.log, log.failure());
    if (!request.report.isEmpty())
        keep(QStringLiteral("report"), request.report,
             writeWholeFile(request.report, BoardTest::jsonReport(plan, facts)));
    if (!request.junit.isEmpty())
        keep(QStringLiteral("JUnit report"), request.junit,
             writeWholeFile(request.junit, BoardTest::junitReport(plan, facts)));
    keep(QStringLiteral("history"), history.where(), history.record(plan, facts));
    // What the board did outranks a file not kept: only a pass turns into 74.
    const int status = statusOf(plan);
    return status == ExitStatus::allComplete && !written ? ExitStatus::outputFailed : status;
}
