#pragma once
// What the board test writes and where: the scene check's values, the
// channel memory patterns and the channels a quick test reads.

#include "serial/byte_buffer.h"
#include "protocol/channel_modes.h"

#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace BoardTest {

using Commands::boardChannels;

// A value for each of the board's channels: [c - 1] is channel c's.
using ChannelValues = std::array<ByteValue, boardChannels>;
// What each channel held when the test began; nothing for one not read.
using FoundValues = std::array<std::optional<ByteValue>, boardChannels>;

struct ChannelPattern {
    QString name; // in words, for the report
    ChannelValues values;
};

// The patterns of a test that puts the board back, in order, from the values
// found: on each channel the value found with some of its bits flipped, then
// with the others flipped (and on some channels a few of the same), then the
// value found itself, so that the last pattern's writes are the restore and
// its read-back shows the board as found. Every bit of every channel is
// written at 0 in one pattern and at 1 in another, and no two channels get
// the same three values, whatever the board held: the bits flipped differ
// from channel to channel. A channel not read counts as found at 0.
std::vector<ChannelPattern> foundValuesLastPatterns(const FoundValues &found);

// The patterns of a test that leaves its values on the board (and of the
// earlier plan, which put every channel back after them), in order: the
// channel number's low byte, 255 less it, and its high byte, whatever was
// found. Every bit of every channel is written at 0 and at 1, and no two
// channels get the same values in all three.
std::vector<ChannelPattern> fixedPatterns();

// The channels the full check writes and reads: 1 to 512.
std::vector<int> allChannels();

// The quick check's: 1-8, every power of two and the channel after it, and
// 505-512, in ascending order. The patterns keep both properties over them.
std::vector<int> quickChannels();

// The scene check's values, in the order they are written: both ends, each
// bit alone, then alternating bits both ways.
std::vector<ByteValue> sceneCheckValues();

} // namespace BoardTest
