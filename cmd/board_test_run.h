#pragma once
// q417-cmd test: the board test from the command line. One line per check on
// standard output as it ends, the verdict last; the exchanges' records in the
// --log file; the reports where they were asked for. Several ports: every
// board at once, each on its own thread, each line prefixed by its board.

#include "cmd/cmd_options.h"
#include "cmd/script_output.h"

#include <cstdint>

// Before the first frame, every output is checked, the log made and the run
// history opened; the run is recorded in the history at the end. The exit
// status: 0 passed, 4 a check failed, 3 the port could not be opened or was
// lost, 130 ended early (a signal, or standard output closed by its reader);
// 74 an output or the history that cannot be written before the first frame,
// or a passed board whose outputs could not all be written. Several boards: 0 when every
// board passed, otherwise the most serious of theirs (3, then 4, 130, 74).
// Standard output is the test's own to finish and report on.
int runBoardTest(std::int16_t speed, const BoardTestRequest &request, ScriptOutput &out);

