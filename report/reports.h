#pragma once
// The board test's reports, for the line's systems to keep: JSON with every
// figure, and JUnit XML as CI servers read it (the page for people is
// board_test_html.h's).

#include "boardtest/runner.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

#include <vector>

namespace BoardTest {

// What the plan does not know about the run it made.
struct RunFacts {
    QString tool;     // "q417-cmd", "q417-test"
    QString version;
    QString port;     // the device path, as given
    int baud = 9600;
    QDateTime started;
    QString serial;   // the board's, as scanned or typed; may be empty
    QString operatorName;
    QString station;  // the host name
    std::optional<QString> stablePort; // /dev/serial/by-id/…, where the system has one
};

// How long the board took to answer, as the JSON says it: the median (of an
// even count, the mean of the two middle values) and the largest, in ms to
// three decimals; nulls when no answer was timed.
QJsonObject answerDelaySummary(const std::vector<double> &delaysMs);

// A report knows a check as it ended: "passed", "failed", "error",
// "interrupted"; one still waiting or under way when the test ended "not run".
QString reportStatus(CheckState state);

// ISO 8601 with the zone it was taken in: "2026-12-15T09:30:00.000+01:00".
QString isoWithZone(const QDateTime &time);

QByteArray jsonReport(const Plan &plan, const RunFacts &facts);
QByteArray junitReport(const Plan &plan, const RunFacts &facts);

// JUnit XML when the file's name ends in .xml, HTML in .html or .htm, JSON
// otherwise.
QByteArray reportForFile(const QString &path, const Plan &plan, const RunFacts &facts);

} // namespace BoardTest
