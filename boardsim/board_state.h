#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

// What the board remembers and how it answers each command.
//
//   1 hi lo value   set channel hi*256+lo (1..512) to value  -> answers 1, value
//   2 mode          0: 512, 1: 256, 2: 128 channels          -> answers 2
//   3 scene         select a scene                           -> answers 3
//   4               read data  -> 0, then one value per channel of the current count
//   5               read scene -> the scene number
//   6               read count -> the channel count, low byte first
class BoardState {
public:
    // Frame length for a command byte, or nothing for a byte that starts no command.
    static std::optional<std::size_t> frameLength(std::uint8_t command);

    // Carries out a whole frame; `what` tells in words what it did.
    Bytes answer(const Bytes &frame, std::string &what);

    // From now on read data answers `value` for the channel, a board whose
    // channel no longer keeps what it is told.
    void stick(int channel, std::uint8_t value);

private:
    std::vector<std::pair<int, std::uint8_t>> stuck_;
    std::array<std::uint8_t, 513> channels_{}; // index 0 unused: channels count from 1
    int channelCount_ = 512;
    std::uint8_t scene_ = 0;
};
