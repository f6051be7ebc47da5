#pragma once

#include "cmd/script_output.h"
#include "protocol/channel_tracker.h"

// What verify prints after its read-data exchange: one line for each channel
// sent before that answer that was not read back as sent ("channel 300: sent
// 128, read 0"), in channel order, then "verify: 2 of 3 channels sent match".
// True when every channel sent matched (also when none was sent).
bool printVerification(const ChannelTracker &session, ScriptOutput &fields);
