#pragma once
// q417-cmd test with several ports: every board at once, each on a thread of
// its own with its own port and plan. Each check's line as it ends, prefixed
// by its board (the serial, or the port as given); then one verdict line per
// board, and "2 of 3 boards passed".

#include "cmd/cmd_options.h"
#include "cmd/script_output.h"

#include <cstdint>

int runSeveralBoards(std::int16_t speed, const BoardTestRequest &request, ScriptOutput &out);
