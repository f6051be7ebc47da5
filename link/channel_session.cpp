/*
 * Gathers sent values and read answers from finished exchanges, and joins the two by channel when
 * a check is asked for.
 */
#include "channel_session.h"

bool ChannelSession::take(const Commands::Exchange &exchange)
{
    const Commands::Command &data = Commands::table[Commands::Data];
    // A later value replaces the earlier one for the same channel; frame bytes 1 and 44 after the
    // command byte mean channel 1 × 256 + 44 = 300.
    if (exchange.frameWentOut && exchange.frame[0] == data.commandByte)
        sent_[exchange.frame[1] * 256 + exchange.frame[2]] = exchange.frame[3];
    auto answer = ChannelAnswer::of(exchange);
    // An exchange without a read-data answer leaves the previous answer standing.
    if (!answer)
        return false;
    lastAnswer_ = std::move(answer);
    return true;
}

ChannelCheck ChannelSession::check(int channel) const
{
    ChannelCheck check;
    check.channel = channel;
    if (lastAnswer_) {
        check.reading = lastAnswer_->reading(channel);
        check.read = lastAnswer_->value(channel);
    }
    if (const auto found = sent_.find(channel); found != sent_.end())
        check.sent = found->second;
    return check;
}

std::vector<ChannelCheck> ChannelSession::checksOfSent() const
{
    std::vector<ChannelCheck> checks;
    checks.reserve(sent_.size());
    for (const auto &entry : sent_)
        checks.push_back(check(entry.first));
    return checks;
}

int ChannelSession::differingChannels() const
{
    int differing = 0;
    // Values can be sent to channels beyond the board's range; those are left out of the count.
    for (const ChannelCheck &c : checksOfSent())
        differing += c.channel <= ChannelAnswer::boardChannels && c.differs() ? 1 : 0;
    return differing;
}
