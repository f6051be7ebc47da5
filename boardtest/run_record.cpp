/*
 * Puts the record of a run into words and counts for its reader. The counts are worked out from
 * the check results at each call, so they follow the record as it changes. The verdict line joins
 * those counts, the times and the first error's reason, and adds where the run was kept once that
 * is known.
 */
#include "boardtest/run_record.h"

#include <algorithm>

namespace BoardTest {

// The last case leaves the switch for the final return, so every path returns a name; with no
// default, a compiler can warn of a verdict that has no case.
QString verdictName(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Running:
        return QStringLiteral("running");
    case Verdict::Passed:
        return QStringLiteral("passed");
    case Verdict::Failed:
        return QStringLiteral("failed");
    case Verdict::Error:
        return QStringLiteral("error");
    case Verdict::Interrupted:
        break;
    }
    return QStringLiteral("interrupted");
}

QString errorReasonName(ErrorReason reason)
{
    switch (reason) {
    case ErrorReason::None:
        return {};
    case ErrorReason::NoAnswer:
        return QStringLiteral("no answer");
    case ErrorReason::StoppedAnswering:
        return QStringLiteral("stopped answering");
    case ErrorReason::PortLost:
        break;
    }
    return QStringLiteral("lost");
}

// The first check flagged as mapping channels, or null when none is. The pointer leads into
// checks, so it must not be used after that list grows or is replaced.
const CheckResult *RunRecord::channelMapCheck() const
{
    const auto found = std::find_if(checks.begin(), checks.end(), [](const CheckResult &c) { return c.mapsChannels; });
    return found == checks.end() ? nullptr : &*found;
}

int RunRecord::checksPassed() const
{
    return static_cast<int>(
        std::count_if(checks.begin(), checks.end(), [](const CheckResult &c) { return c.state == CheckState::Passed; }));
}

int RunRecord::exchanges() const
{
    int all = 0;
    for (const CheckResult &check : checks)
        all += check.exchanges;
    return all;
}

// Checks left out of the run do not count: five checks with one left out make "4 of 4" on a pass.
int RunRecord::checksInPlan() const
{
    return static_cast<int>(
        std::count_if(checks.begin(), checks.end(), [](const CheckResult &c) { return c.state != CheckState::LeftOut; }));
}

QString checkLine(const CheckResult &check)
{
    switch (check.state) {
    case CheckState::Passed:
        // Both texts go in with one call, so a "%2" inside a name is not taken for a place to
        // fill.
        return QStringLiteral("PASS %1 (%2)").arg(check.name, check.summary);
    case CheckState::Failed:
        return QStringLiteral("FAIL %1: %2").arg(check.name, check.summary);
    case CheckState::Error:
        return QStringLiteral("ERROR %1: %2").arg(check.name, check.reason);
    case CheckState::Interrupted:
        return check.summary.isEmpty() ? QStringLiteral("INTERRUPTED %1").arg(check.name)
                                       : QStringLiteral("INTERRUPTED %1 (%2)").arg(check.name, check.summary);
    default:
        return QStringLiteral("%1 %2").arg(stateName(check.state).toUpper(), check.name);
    }
}

namespace {

// Declared ahead because verdictLine uses it before its body.
QString verdictWords(const RunRecord &record);

} // namespace

QString verdictLine(const RunRecord &record)
{
    QString line = verdictWords(record);
    if (!record.keptIn)
        return line;
    return line + QStringLiteral("; ") + keptLine(*record.keptIn);
}

QString keptLine(const KeptIn &kept)
{
    // A reason is dropped for a recorded run; otherwise it follows the state, and without one the
    // state stands alone.
    if (kept.state == KeptIn::State::Recorded || kept.reason.isEmpty())
        return keptName(kept.state);
    return keptName(kept.state) + QStringLiteral(": ") + kept.reason;
}

namespace {

QString verdictWords(const RunRecord &record)
{
    const int inPlan = record.checksInPlan();
    const QString time =
        QStringLiteral("in %1 s (floor %2 s)").arg(record.seconds, 0, 'f', 1).arg(record.floorSeconds, 0, 'f', 1);
    // A pass gives the number in the plan twice and does not count the passed checks.
    if (record.verdict == Verdict::Passed)
        return QStringLiteral("board test: passed, %1 of %1 checks %2").arg(inPlan).arg(time);
    QString word = verdictName(record.verdict);
    // Only the first check in error gives its reason: "no answer" makes "error (no answer)".
    if (record.verdict == Verdict::Error)
        for (const CheckResult &check : record.checks)
            if (check.state == CheckState::Error) {
                word += QStringLiteral(" (%1)").arg(check.reason);
                break;
            }
    return QStringLiteral("board test: %1, %2 of %3 checks passed %4")
        .arg(word)
        .arg(record.checksPassed())
        .arg(inPlan)
        .arg(time);
}

} // namespace

QString keptName(KeptIn::State state)
{
    switch (state) {
    case KeptIn::State::Recorded:
        return QStringLiteral("recorded");
    case KeptIn::State::Queued:
        return QStringLiteral("queued");
    case KeptIn::State::NotKept:
        break;
    }
    return QStringLiteral("not recorded");
}

} // namespace BoardTest
