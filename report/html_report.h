#pragma once
// The board test's report for people: one HTML page that needs nothing
// else (its style and drawings inline, no scripts, nothing fetched), made
// from the same record of the run as the JSON and JUnit reports, and printed
// on one A4 page. Its markup is also well-formed XML, so a program can read
// it back; every text in it is escaped.

#include "boardtest/run_record.h"

#include <QByteArray>

namespace BoardTest {

QByteArray htmlReport(const RunRecord &record);

} // namespace BoardTest
