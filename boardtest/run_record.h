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
    QString runId{};  // a UUID, the run's own: its key in the history, and in every report

    bool operator==(const RunIdentity &) const = default;
};

// Where the run is kept: in the history, or on the station until the
// history can take it.
struct KeptIn {
    enum class State { Recorded, Queued, NotKept };
    State state = State::Recorded;
    QString where;  // the history's file, or its server's URL
    QString reason; // why it is not in the history yet, or at all

    bool operator==(const KeptIn &) const = default;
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
    std::optional<KeptIn> keptIn{}; // nothing when no history was asked for, or not yet known

    // The check whose findings are the channel map's, if the run has one.
    const CheckResult *channelMapCheck() const;
    int checksPassed() const;
    // Every check's exchanges: none when the port never opened.
    int exchanges() const;
    // The checks the run was to make: those its options left out are not.
    int checksInPlan() const;

    bool operator==(const RunRecord &) const = default;
};

// "PASS scene (12 values)", "FAIL channel memory: 2 of 512 channels wrong".
QString checkLine(const CheckResult &check);
// "board test: passed, 5 of 5 checks in 104.2 s (floor 103.9 s)", and where
// the run is kept: "; recorded", "; queued: the history did not answer".
QString verdictLine(const RunRecord &record);
// "recorded", "queued", "not recorded".
QString keptName(KeptIn::State state);
// "recorded", "queued: the history did not answer".
QString keptLine(const KeptIn &kept);

} // namespace BoardTest
