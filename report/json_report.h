#pragma once
// The record of a run as JSON: the report the line's systems keep, and the
// record's serialisation, read back as it was written (the run history
// stores reports so, and takes them in so).

#include "boardtest/run_record.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>
#include <variant>
#include <vector>

namespace BoardTest {

// How long the board took to answer, as the JSON says it: the median (of an
// even count, the mean of the two middle values) and the largest, in ms to
// three decimals; nulls when no answer was timed.
QJsonObject answerDelaySummary(const std::vector<double> &delaysMs);

// A report knows a check as it ended: "passed", "failed", "error",
// "interrupted"; one left out, still waiting or under way when the test
// ended "not run".
QString reportStatus(CheckState state);

// ISO 8601 with the zone it was taken in: "2026-12-15T09:30:00.000+01:00".
QString isoWithZone(const QDateTime &time);

QJsonObject jsonObject(const RunRecord &record);
QByteArray jsonReport(const RunRecord &record);

// A report read back into the record it was written from; why not, for one
// that is no board test report ("no verdict", "check 2 has no name").
std::variant<RunRecord, QString> recordFromJson(const QJsonObject &report);

} // namespace BoardTest
