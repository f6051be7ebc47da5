#pragma once
// The channel values a read-data answer carries: reply byte 0 is the start
// code and reply byte i the value of channel i, for as many channels as the
// exchange asked for.

#include "protocol/commands.h"

#include <QDateTime>

#include <optional>
#include <vector>

enum class Reading {
    Read,    // the answer held the channel's value
    Missing, // asked for, but the answer ended before it
    NotRead, // not asked for: beyond the channel count, or no channel at all
};

class ChannelAnswer {
public:
    // The channels a board has, numbered from 1.
    static constexpr int boardChannels = Commands::boardChannels;

    // The answer of a read-data exchange whose frame went out, taken when it
    // has ended; nothing for any other exchange.
    static std::optional<ChannelAnswer> of(const Commands::Exchange &exchange);

    int channelsAsked() const { return asked_; }
    // How many of the channels asked for the answer held.
    int channelsHeld() const;
    std::optional<ByteValue> startCode() const;
    Reading reading(int channel) const;
    // The value read; 0 for a channel whose reading is not Read.
    ByteValue value(int channel) const;
    // The values of the channels held, in order: [c - 1] is channel c's.
    std::vector<ByteValue> values() const;
    const QDateTime &receivedAt() const { return receivedAt_; }

private:
    ChannelAnswer(const Commands::Exchange &exchange, QDateTime receivedAt);

    Commands::ReplyBuffer reply_;
    int asked_;
    int received_;
    QDateTime receivedAt_;
};
