#pragma once
// What a session of exchanges knows about the board's channels: the value it
// last sent to each, and the last read-data answer, so that the two can be
// set side by side. The window's channel view and q417-cmd's verify share it.

#include "channel_answer.h"
#include "commands.h"

#include <map>
#include <optional>
#include <vector>

// One channel of the last answer beside the value last sent to it.
struct ChannelCheck {
    int channel = 0;
    Reading reading = Reading::NotRead;
    ByteValue read = 0; // when the reading is Read
    std::optional<ByteValue> sent;

    bool matches() const { return sent && reading == Reading::Read && read == *sent; }
    bool differs() const { return sent && reading == Reading::Read && read != *sent; }
};

class ChannelSession {
public:
    // Takes in a finished exchange: a data frame that went out in full is
    // remembered for the channel it carried (high byte × 256 + low byte),
    // whatever the board answered; a read-data answer becomes the last one.
    // True when the exchange brought a read-data answer.
    bool take(const Commands::Exchange &exchange);

    void forgetSent() { sent_.clear(); }

    const std::optional<ChannelAnswer> &lastAnswer() const { return lastAnswer_; }

    ChannelCheck check(int channel) const;
    // Every channel sent to, in channel order, wherever it lies.
    std::vector<ChannelCheck> checksOfSent() const;
    // Channels of the board whose value read differs from the value sent.
    int differingChannels() const;

private:
    std::map<int, ByteValue> sent_;
    std::optional<ChannelAnswer> lastAnswer_;
};
