#pragma once
// q417-cmd history and yield: the runs recorded, newest first, and the
// line's yields with what fails most, as a text table or as JSON.

#include "cmd/cmd_options.h"
#include "cmd/script_output.h"

// 0 when it was shown; 74 when the history cannot be read. Standard output
// is finished by the caller.
int showHistory(const HistoryQuery &query, ScriptOutput &out);
