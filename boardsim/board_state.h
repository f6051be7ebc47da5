#pragma once

#include "protocol/command_table.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

// A bit that always reads the same, whatever was set.
struct StuckBit {
    int bit;   // 0-7
    int level; // 0 or 1
};

// Faults of the board's memory rather than of its line: they hold in every
// answer, for testing a board test.
struct MemoryFaults {
    std::vector<std::pair<int, std::uint8_t>> stuckChannels; // channel, the value it always reads
    std::vector<std::pair<int, StuckBit>> stuckBits;         // channel, a bit of it
    std::vector<std::pair<int, int>> aliases;                // channel, the channel whose value it reads and writes
    std::vector<StuckBit> sceneStuckBits;
    bool ignoreMode = false; // read channels and read data answer as for 512 channels, whatever the mode
};

// What the channels hold when the board starts: each the same value, or, with
// a seed, values drawn from it (the same seed, the same values).
struct StartValues {
    std::uint8_t fill = 0;
    std::optional<std::uint32_t> randomSeed;
};

// What the board remembers and how it answers each command of the command
// table (its command byte starts the frame):
//
//   data hi lo value   set channel hi*256+lo (1..512) to value -> the command byte, value
//   channels mode      0: 512, 1: 256, 2: 128 channels         -> the command byte
//   scene number       select a scene                          -> the command byte
//   read-data          -> 0, then one value per channel of the current count
//   read-scene         -> the scene number
//   read-channels      -> the channel count, low byte first
class BoardState {
public:
    explicit BoardState(MemoryFaults faults = {}, StartValues start = {});

    // The command a byte starts, or null for a byte that starts none.
    static const Commands::Command *commandStartedBy(std::uint8_t byte);
    // Frame length for a command byte, or nothing for a byte that starts no command.
    static std::optional<std::size_t> frameLength(std::uint8_t byte);

    // Carries out a whole frame; `what` tells in words what it did.
    Bytes answer(const Bytes &frame, std::string &what);

private:
    // The channel count read channels and read data answer for.
    int answeredCount() const;
    // A channel's value as read data gives it; `what` gains the faults met.
    std::uint8_t channelRead(int channel, std::string &what) const;

    MemoryFaults faults_;
    std::array<int, 513> cells_{};             // where each channel's value is kept: itself unless aliased
    std::array<std::uint8_t, 513> channels_{}; // index 0 unused: channels count from 1
    int channelCount_ = Commands::boardChannels;
    std::uint8_t scene_ = 0;
};
