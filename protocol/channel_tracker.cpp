/*
 * Sorts sent values into those before and after the latest read-data answer. Each exchange passes
 * through take, which files a data frame's value and, on an answer, moves all values sent so far
 * to the side that checks compare with.
 */
#include "protocol/channel_tracker.h"

namespace {

std::optional<ByteValue> valueOf(const std::map<int, ByteValue> &sent, int channel)
{
    const auto found = sent.find(channel);
    return found != sent.end() ? std::optional<ByteValue>(found->second) : std::nullopt;
}

} // namespace

bool ChannelTracker::take(const Commands::Exchange &exchange)
{
    const Commands::Command &data = Commands::table[Commands::Data];
    const bool dataSent = exchange.frameWentOut && exchange.frame[0] == data.commandByte;
    // The frame holds command, high byte, low byte, value: bytes 1 and 44 name channel 300. A
    // repeated channel keeps its latest value.
    if (dataSent)
        sentSince_[exchange.frame[1] * 256 + exchange.frame[2]] = exchange.frame[3];
    auto answer = ChannelAnswer::of(exchange);
    const bool answered = answer.has_value();
    if (answered) {
        // Later values replace earlier ones for the same channel.
        sentSince_.merge(sentBefore_);
        // merge adds only channels that sentSince_ lacks, so newer values win. The outdated ones
        // left in sentBefore_ change sides in the swap and are cleared.
        sentBefore_.swap(sentSince_);
        sentSince_.clear();
        lastAnswer_ = std::move(answer);
    }
    if (dataSent || answered)
        emit changed();
    return answered;
}

// The last answer stays, so its readings remain available with nothing to compare.
void ChannelTracker::forgetSent()
{
    sentBefore_.clear();
    sentSince_.clear();
    emit changed();
}

ChannelCheck ChannelTracker::check(int channel) const
{
    ChannelCheck check;
    check.channel = channel;
    if (!lastAnswer_)
        return check;
    check.reading = lastAnswer_->reading(channel);
    check.read = lastAnswer_->value(channel);
    check.sent = valueOf(sentBefore_, channel);
    check.sentSince = valueOf(sentSince_, channel);
    return check;
}

std::vector<ChannelCheck> ChannelTracker::checksOfSent() const
{
    std::vector<ChannelCheck> checks;
    checks.reserve(sentBefore_.size());
    for (const auto &entry : sentBefore_)
        checks.push_back(check(entry.first));
    return checks;
}

int ChannelTracker::differingChannels() const
{
    int differing = 0;
    for (const ChannelCheck &c : checksOfSent())
        differing += c.channel <= ChannelAnswer::boardChannels && c.differs() ? 1 : 0;
    return differing;
}
