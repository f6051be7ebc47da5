/*
 * Turns a board run into what the command line shows and returns: the request it starts from, the
 * text printed while checks run and end, and an exit status. statusOf judges the run itself;
 * withStandardOutput takes a status already decided and changes it only when it is a pass.
 */
#include "cmd/test_outcome.h"

#include "cmd/complain.h"
#include "cmd/exit_status.h"

#include <cmath>

RunRequest runRequestFor(const TestedBoard &board, std::int16_t speed, const BoardTestRequest &request)
{
    return RunRequest{.tool = QStringLiteral("q417-cmd"),
                      .port = board.port,
                      .speed = speed,
                      .quick = request.quick,
                      .keep = request.keep,
                      .separateRestore = request.separateRestore,
                      .serial = board.serial,
                      .operatorName = request.operatorName,
                      .files = request.files,
                      .reportDir = request.reportDir,
                      .history = request.history,
                      .historyRequired = request.historyRequired};
}

QStringList checkEndedLines(const BoardTest::CheckResult &check)
{
    QStringList lines{BoardTest::checkLine(check)};
    for (const QString &finding : BoardTest::shortenedTexts(check.findings))
        lines << QStringLiteral("  ") + finding;
    return lines;
}

QString progressText(const BoardTest::Runner &runner)
{
    QString check;
    for (const BoardTest::CheckResult &c : runner.checks())
        if (c.state == BoardTest::CheckState::Running)
            check = c.name;
    // Done is rounded down and the time left up: a fraction of 0.996 with 0.2 s to go shows as 99%
    // and 1 s, so 100% is not shown before the fraction reaches 1.
    return QStringLiteral("%1: %2% done, %3 s left")
        .arg(check)
        .arg(static_cast<int>(std::floor(runner.fractionDone() * 100)))
        .arg(static_cast<int>(std::ceil(runner.secondsLeft())));
}

int statusOf(const BoardRunResult &result)
{
    // Kept for an Error other than a lost port and for every verdict without a case of its own
    // below.
    int status = ExitStatus::channelsDiffer;
    switch (result.record.verdict) {
    case BoardTest::Verdict::Passed:
        status = ExitStatus::allComplete;
        break;
    case BoardTest::Verdict::Error:
        // A board that does not answer is as bad as one that answers wrong.
        if (result.record.errorReason == BoardTest::ErrorReason::PortLost)
            status = ExitStatus::portFailed;
        break;
    case BoardTest::Verdict::Interrupted:
        status = ExitStatus::interrupted;
        break;
    default:
        break;
    }
    // What the board did outranks a file not kept: only a pass turns into 74.
    return status == ExitStatus::allComplete && !result.failures().isEmpty() ? ExitStatus::outputFailed : status;
}

int withStandardOutput(int status, ScriptOutput &out)
{
    // Flushed before failed() is asked, since a write error may come to light only here.
    out.finish();
    // Standard output closed by its reader was a request to end, no failure.
    if (!out.failed() || out.closed())
        return status;
    complain(QStringLiteral("cannot write to standard output: %1").arg(out.failure()));
    // A status that already tells of trouble is kept: 4 stays 4, while 0 becomes 74.
    return status == ExitStatus::allComplete ? ExitStatus::outputFailed : status;
}
