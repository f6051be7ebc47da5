#pragma once
// What the board test writes and where: the scene check's values, the
// channel memory patterns and the channels a quick test reads.

#include "serial/byte_buffer.h"
#include "protocol/channel_modes.h"

#include <QString>

#include <array>
#include <vector>

namespace BoardTest {

using Commands::boardChannels;

// A value for each of the board's channels: [c - 1] is channel c's.
using ChannelValues = std::array<ByteValue, boardChannels>;

struct ChannelPattern {
    QString name; // in words, for the report
    ChannelValues values;
};

// The patterns the channel memory check writes, in order. Every bit of every
// channel is written at 0 in one and at 1 in another, and no two channels get
// the same values in all of them, so a stuck bit and a channel that answers
// for another both show. The first two are each other's complement, which
// keeps the two faults from ever looking like each other.
std::vector<ChannelPattern> channelMemoryPatterns();

// The channels the full check writes and reads: 1 to 512.
std::vector<int> allChannels();

// The quick check's: 1-8, every power of two and the channel after it, and
// 505-512, in ascending order. The patterns keep both properties over them.
std::vector<int> quickChannels();

// The scene check's values, in the order they are written: both ends, each
// bit alone, then alternating bits both ways.
std::vector<ByteValue> sceneCheckValues();

} // namespace BoardTest
