#pragma once
// The board's channels and the modes that choose how many of them read-data
// answers with: the one place these numbers live.

#include <array>
#include <optional>

namespace Commands {

// The channels a board has, numbered from 1.
inline constexpr int boardChannels = 512;

// Mode 0, 1 and 2 of the channels command: 512, 256 and 128 channels.
inline constexpr std::array<int, 3> channelsOfModes{boardChannels, boardChannels / 2, boardChannels / 4};

constexpr std::optional<int> channelsOfMode(int mode)
{
    if (mode < 0 || mode >= static_cast<int>(channelsOfModes.size()))
        return std::nullopt;
    return channelsOfModes[static_cast<std::size_t>(mode)];
}

constexpr std::optional<int> modeOfChannels(int channels)
{
    for (std::size_t mode = 0; mode < channelsOfModes.size(); ++mode)
        if (channelsOfModes[mode] == channels)
            return static_cast<int>(mode);
    return std::nullopt;
}

} // namespace Commands
