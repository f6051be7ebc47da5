#pragma once
// One record of a board test run: which board, who and where, what was asked,
// every check with its outcome and findings, the verdict, the times and the
// board's answer delays. The runner makes it; the reports, the history and
// the windows each show it their own way, and the JSON report is its
// serialisation.

#include "boardtest/check.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace BoardTest {

enum class Verdict {
    Running,
    Passed,
    Failed,      // the board answered, and was wrong
    Error,       // the test could not judge the board
    Interrupted, // Stop, Ctrl+C, a signal
};

// Why a test ended in error.
enum class ErrorReason { None, NoAnswer, StoppedAnswering, PortLost };

// As reports and screens name them.
QString verdictName(Verdict verdict);
QString errorReasonName(ErrorReason reason); // "no answer", "stopped answering", "lost"

// Which board, who and where: what a production line keeps with every verdict.
struct RunIdentity {
    QString tool;     // "q417-cmd", "q417-test"
    QString version;
    QString port;     // the device path, as given
    int baud = 9600;
    QDateTime started;
    QString serial;   // the board's, as scanned or typed; may be empty
    QString operatorName;
    QString station;  // the host name
    std::optional<QString> stablePort; // /dev/serial/by-id/…, where the system has one

    bool operator==(const RunIdentity &) const = default;
};

struct RunRecord {
    RunIdentity identity;
    bool quick = false;
    bool keep = false;
    bool separateRestore = false;  // the earlier plan, to compare with
    std::vector<int> channelsTested;
    // What each channel tested held when the test began, in the same order;
    // nothing for one not read. With the patterns' words, every value the
    // channel memory wrote follows from it.
    std::vector<std::optional<int>> valuesFound;
    QStringList patterns;          // the channel memory patterns, in words
    std::vector<CheckResult> checks;
    Verdict verdict = Verdict::Running;
    ErrorReason errorReason = ErrorReason::None;
    double seconds = 0;            // from the first exchange to the last
    double floorSeconds = 0;       // what those exchanges take at the least
    std::vector<double> answerDelaysMs;

    // The check whose findings are the channel map's, if the run has one.
    const CheckResult *channelMapCheck() const;
    int checksPassed() const;
    // The checks the run was to make: those its options left out are not.
    int checksInPlan() const;

    bool operator==(const RunRecord &) const = default;
};

// "PASS scene (12 values)", "FAIL channel memory: 2 of 512 channels wrong".
QString checkLine(const CheckResult &check);
// "board test: passed, 5 of 5 checks in 104.2 s (floor 103.9 s)".
QString verdictLine(const RunRecord &record);

} // namespace BoardTest
