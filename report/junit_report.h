#pragma once
// The record of a run as JUnit XML, as CI servers read it: a test case per
// check, a failure for a check that failed, an error for one that could not
// judge or was interrupted, skipped for one not run.

#include "boardtest/run_record.h"

#include <QByteArray>

namespace BoardTest {

QByteArray junitReport(const RunRecord &record);

} // namespace BoardTest
