#pragma once
// One exchange with the board: build the frame from the fields, log it, send
// it, collect and log the reply, show what was read back.

#include "link/command_table.h"
#include "link/console_fields.h"
#include "link/link_error.h"
#include "link/port_object.h"

#include <chrono>
#include <optional>

namespace Commands {

enum class Outcome {
    NotSent,  // an entry was refused or the port was not open: nothing went out
    Complete, // at least as many bytes came back as were expected
    Short,    // fewer came back within the window, possibly none
    Lost,     // the line failed during the exchange
};

// What one exchange did, for whoever ran it.
struct Exchange {
    Outcome outcome = Outcome::NotSent;
    ByteBuffer<sendEntries> frame{};
    ByteCount sent = 0;
    bool frameWentOut = false; // every byte of the frame was handed to the line
    ByteCount expected = 0;
    ByteCount received = 0;
    ReplyBuffer reply{};
    QString failure; // what went wrong with the line, when it was lost
    std::chrono::steady_clock::time_point sendingAt; // as the first byte was handed to the line
    std::chrono::steady_clock::time_point endedAt;   // once the answer was logged and shown
};

// Why the fields cannot go into the command's frame ("Channel must be a number
// from -255 to 32767"), or nothing when they can.
std::optional<QString> refusal(const Command &command, const ConsoleFields &fields);

// The log's line for a port that was lost: "Port /dev/ttyUSB0 was lost (the
// device hung up): exchange stopped; press open to reopen the port".
QString lostLine(const LinkError &error);

// Runs the exchange of the button with this index (0..5). Problems (a refused
// entry, a closed or lost port, bytes dropped) become one log line each and
// never escape.
Exchange runcommand(int index, ConsoleFields &fields, PortObject &port);

} // namespace Commands
