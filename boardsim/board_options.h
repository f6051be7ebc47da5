#pragma once

#include "boardsim/board_state.h"
#include "protocol/command_table.h"

#include <string>
#include <variant>

// How the simulated board behaves, chosen on its command line.
struct BoardOptions {
    std::string linkPath;       // a symbolic link to the device, made at start
    bool fast = false;          // answer at once instead of at the line's pace
    int answerGapMs = 0;        // first byte of an answer at once, the rest this much later in one write
    int usbLatencyMs = 0;       // answers in USB packets, a short one this long after its first byte (0: none)
    bool noReply = false;       // never answer
    bool shortReply = false;    // leave out the last byte of every answer
    int extraBytes = 0;         // add this many bytes to every answer
    int byteDelayMs = 0;        // pause this long before every byte of an answer
    int flood = 0;              // answer every frame with this many bytes instead
    int floodAfterReadScene = 0; // after a read scene answer, this many bytes more at the line's pace
    int hangupAfter = -1;       // after this many frames, hang up halfway through the next answer
    int quitAfter = -1;         // after this many frames answered in full, end
    int silentAfter = -1;       // after this many frames, take frames in and answer none
    // The line faults (no reply to flood after read scene) apply to frames of
    // this command only (null: of every command), ...
    const Commands::Command *faultCommand = nullptr;
    int faultFrames = -1;       // ... to this many of those frames only (-1: to all)
    int faultEvery = 1;         // ... and to every this-many-th frame among them
    MemoryFaults memory;        // faults of the memory, not of the line: the two above leave them alone
    StartValues start;          // the channels' values until the first data frame sets one
};

// The command line asked for the help or the version, or was refused: both
// are printed already, and the board ends with this status.
struct BoardExit {
    int status;
};

// Exit status for a command line that cannot be used.
constexpr int usageError = 64;

std::variant<BoardOptions, BoardExit> parseBoardOptions(int argc, char **argv);
