#pragma once
// q417-cmd test: the board test from the command line. One line per check on
// standard output as it ends, the verdict last; the exchanges' records in the
// --log file; the reports where they were asked for.

#include "cmd/cmd_options.h"
#include "cmd/script_output.h"

#include <cstdint>

// Before the first frame, every output is checked, the log made and the run
// history opened; the run is recorded in the history at the end. The exit
// status: 0 passed, 4 a check failed, 3 the port could not be opened or was
// lost, 130 ended early (a signal, or standard output closed by its reader);
// 74 an output or the history that cannot be written before the first frame,
// or a passed board whose outputs could not all be written. Standard output is the
// test's own to finish and report on.
int runBoardTest(const CommPort &port, std::int16_t speed, const BoardTestRequest &request, ScriptOutput &out);
