#pragma once
// What a session of exchanges knows about the board's channels: the last
// read-data answer, the value last sent to each channel before it, and the
// values sent since, so that the two can be set side by side. An answer is
// only ever compared with values sent before it: a value sent later is news
// the board has not been asked about yet. The window's channel view and
// q417-cmd's verify share it.

#include "protocol/channel_answer.h"
#include "protocol/commands.h"

#include <QObject>

#include <map>
#include <optional>
#include <vector>

// One channel of the last answer beside the values sent to it.
struct ChannelCheck {
    int channel = 0;
    Reading reading = Reading::NotRead;
    ByteValue read = 0; // when the reading is Read
    std::optional<ByteValue> sent;      // last sent before the answer: what it is compared with
    std::optional<ByteValue> sentSince; // last sent after the answer, which no answer has shown yet

    bool matches() const { return sent && reading == Reading::Read && read == *sent; }
    bool differs() const { return sent && reading == Reading::Read && read != *sent; }

    bool operator==(const ChannelCheck &) const = default;
};

class ChannelTracker final : public QObject {
    Q_OBJECT
public:
    // Takes in a finished exchange: a data frame that went out in full is
    // remembered for the channel it carried (high byte × 256 + low byte),
    // whatever the board answered; a read-data answer becomes the last one,
    // and what was sent until then is what it is compared with. True when
    // the exchange brought a read-data answer.
    bool take(const Commands::Exchange &exchange);

    void forgetSent();

    const std::optional<ChannelAnswer> &lastAnswer() const { return lastAnswer_; }

    // Without an answer there is nothing to set the values sent beside: they
    // wait for the next one.
    ChannelCheck check(int channel) const;
    // Every channel sent to before the last answer, in channel order,
    // wherever it lies.
    std::vector<ChannelCheck> checksOfSent() const;
    // Channels of the board whose value read differs from the value sent
    // before the answer.
    int differingChannels() const;

signals:
    // What the session knows changed: a data frame or an answer taken in, or
    // the values sent forgotten.
    void changed();

private:
    std::map<int, ByteValue> sentBefore_; // until the last answer
    std::map<int, ByteValue> sentSince_;  // after it, or before the first
    std::optional<ChannelAnswer> lastAnswer_;
};
