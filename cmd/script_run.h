#pragma once
// q417-cmd's commands, one exchange each, on a port of the caller's: the
// arguments checked before it is opened, the records and read-backs printed,
// verify's lines, and the exit status.

#include "cmd/cmd_options.h"
#include "cmd/script_output.h"
#include "serial/port_object.h"

int runScript(const CmdOptions &options, PortObject &port, ScriptOutput &out);
