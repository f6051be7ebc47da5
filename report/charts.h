#pragma once
// The board test report's two drawings, as inline SVG into a page being
// written: the channel map and the answer delays. Every text goes through
// the writer, so it is escaped.

#include "boardtest/channel_states.h"

#include <QString>
#include <QXmlStreamWriter>

#include <array>
#include <vector>

namespace BoardTest {

// How the map and its legend show a kind of channel: a fill, a mark in it
// (never colour alone) and what the legend says.
struct ChannelLook {
    ChannelState::Kind kind;
    const char *fill;
    const char *ink; // the mark's colour
    const char *mark;
    const char *meaning;
};
const std::array<ChannelLook, 6> &channelLooks();
const ChannelLook &lookOf(ChannelState::Kind kind);

// The mark in a channel's cell: a stuck bit shows which bit ("b3").
QString markOf(const ChannelState &state);

// 32 columns by 16 rows, channel 1 at the top left; the first channel of each
// row on the left, the last on the right, 1-32 along the top.
void writeChannelMap(QXmlStreamWriter &out, const std::array<ChannelState, boardChannels> &states);

// How many answers took how long, in bars of a round width, with the
// median and the largest marked; a line saying so when none was timed.
void writeDelayHistogram(QXmlStreamWriter &out, const std::vector<double> &delaysMs);

} // namespace BoardTest
