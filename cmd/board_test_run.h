#pragma once
// q417-cmd test: the board test from the command line. One line per check on
// standard output as it ends, the verdict last; the exchanges' records in the
// --log file; the reports where they were asked for.

#include "cmd/cmd_options.h"
#include "cmd/script_output.h"

#include <cstdint>

// The exit status: 0 passed, 4 a check failed, 3 the port could not be opened
// or was lost, 74 an output that could not be written, 130 Ctrl+C.
int runBoardTest(const CommPort &port, std::int16_t speed, const BoardTestRequest &request, ScriptOutput &out);
