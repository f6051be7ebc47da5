#pragma once
// One exchange with the board: a command and its numbers in; the frame built,
// logged and sent, the reply collected and logged; what happened out.

#include "protocol/command_table.h"
#include "serial/link_error.h"
#include "serial/port_object.h"
#include "protocol/session.h"
#include "protocol/traffic_sink.h"

#include <chrono>
#include <optional>

namespace Commands {

enum class Outcome {
    NotSent,  // the port was not open or the arguments were refused: nothing went out
    Complete, // at least as many bytes came back as were expected
    Short,    // fewer came back within the window, possibly none
    Lost,     // the line failed during the exchange
};

// What one exchange did, for whoever ran it.
struct Exchange {
    const Command *command = nullptr;
    Arguments arguments;
    Outcome outcome = Outcome::NotSent;
    ByteBuffer<sendEntries> frame{};
    ByteCount sent = 0;
    bool frameWentOut = false; // every byte of the frame was handed to the line
    ByteCount expected = 0;
    ByteCount received = 0;
    ReplyBuffer reply{};
    int dropped = 0;  // bytes beyond what the reply buffer holds
    int lateBefore = 0; // bytes of an earlier answer that came before this frame went out
    QString failure;  // what went wrong with the line, when it was lost
    std::chrono::steady_clock::time_point sendingAt;   // as the first byte was handed to the line
    bool answerWaitedFor = false; // the answer was still coming when the pause after the frame was over
    std::chrono::steady_clock::time_point answeredAt;  // as the answer was complete, or its window over
    std::chrono::steady_clock::time_point endedAt;     // once the answer was logged

    // What the command reads back, made from the reply as it stands: a byte
    // that did not come counts as 0. Nothing for a command that reads nothing back.
    std::optional<int> readBack() const;
};

// "Not sent: " and why.
QString notSentLine(const QString &why);

// Says so in the log when the port is not open, so nothing can go out.
bool portReady(const PortObject &port, TrafficSink &sink);

// Why the arguments cannot go into the command's frame, or nothing when they can.
std::optional<QString> refusal(const Command &command, const Arguments &arguments);

// The line for a port lost during an exchange: "Port /dev/ttyUSB0 was lost
// (the device hung up): exchange stopped", then the remedy, if any
// ("; press open to reopen the port").
QString lostLine(const LinkError &error, const QString &remedy);

// The same for a port lost while no exchange ran: "Port /dev/ttyUSB0 was
// lost (the device was removed); press open to reopen the port".
QString idleLossLine(const LinkError &error, const QString &remedy);

// Runs one exchange. Problems (a closed port, refused arguments, a lost
// line, bytes dropped) become one line each in the sink and never escape.
// A channels exchange sets the session's channel count before sending.
Exchange exchange(const Command &command, const Arguments &arguments, Session &session, TrafficSink &sink,
                  PortObject &port);

// What still came after an answer.
struct Rest {
    int bytes = 0;
    std::optional<QString> failure; // the line was lost meanwhile: why
};

// Takes what still comes after an exchange's answer, until the line has been
// quiet for `quiet`, and logs it as late bytes. A line lost meanwhile is
// logged, and the next exchange finds the port closed.
Rest collectRest(PortObject &port, TrafficSink &sink, std::chrono::milliseconds quiet);

} // namespace Commands
