#pragma once
// What a board test run means to q417-cmd, whether one board or several:
// the request each board's run is made from, the lines a check prints as it
// ends, the progress line, and the exit status.

#include "cmd/cmd_options.h"
#include "cmd/script_output.h"
#include "run/board_run.h"

#include <QStringList>

#include <cstdint>

// The run of one board of the request.
RunRequest runRequestFor(const TestedBoard &board, std::int16_t speed, const BoardTestRequest &request);

// A check's line, then its findings (shortened), indented.
QStringList checkEndedLines(const BoardTest::CheckResult &check);

// How far a test has come, for a progress line: "channel memory: 40% done,
// 61 s left".
QString progressText(const BoardTest::Runner &runner);

// The exit status this board alone gives: 0 passed, 4 failed or silent, 3
// the port not opened or lost, 130 interrupted; a pass whose outputs could
// not all be written is 74.
int statusOf(const BoardRunResult &result);

// What standard output's fate does to a test's status: one that could not be
// written turns a pass into 74 (and says why); one closed by its reader does
// nothing more, it was a request to end.
int withStandardOutput(int status, ScriptOutput &out);
