#pragma once
// The board's command set and one exchange: build the frame from the fields,
// log it, send it, collect and log the reply, show what was read back.

#include "link/byte_buffer.h"
#include "link/console_fields.h"
#include "link/port_object.h"

namespace Commands {

enum Index { Data = 0, Channels = 1, Scene = 2, ReadData = 3, ReadScene = 4, ReadChannels = 5 };
inline constexpr int count = 6;

inline constexpr std::size_t sendEntries = 5;
inline constexpr std::size_t receiveEntries = 2001;

// Label1 members the commands use.
inline constexpr int channelCountLabel = 5;
inline constexpr int sceneReadLabel = 6;
inline constexpr int channelsReadLabel = 7;

// Runs the exchange of the button with this index (0..5). Problems (a refused
// entry, a closed or lost port, bytes dropped) become one log line each and
// never escape.
void runcommand(int index, ConsoleFields &fields, PortObject &port);

} // namespace Commands
