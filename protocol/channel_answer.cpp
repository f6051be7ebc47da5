/*
 * Takes a copy of a finished read-data exchange and answers questions about single channels from
 * it. Every lookup goes through the counts of channels asked for and bytes received, so unfilled
 * reply bytes are never passed off as values.
 */
#include "protocol/channel_answer.h"

#include <algorithm>

std::optional<ChannelAnswer> ChannelAnswer::of(const Commands::Exchange &exchange)
{
    const Commands::Command &readData = Commands::table[Commands::ReadData];
    if (!exchange.frameWentOut || exchange.frame[0] != readData.commandByte)
        return std::nullopt;
    return ChannelAnswer(exchange, QDateTime::currentDateTime());
}

// One byte of the expected count is the start code: 513 expected means 512 channels asked for.
// Both counts are floored at 0.
ChannelAnswer::ChannelAnswer(const Commands::Exchange &exchange, QDateTime receivedAt)
    : reply_(exchange.reply)
    , asked_(std::max(exchange.expected - 1, 0))
    , received_(std::max<int>(exchange.received, 0))
    , receivedAt_(std::move(receivedAt))
{
}

int ChannelAnswer::channelsHeld() const { return std::clamp(received_ - 1, 0, asked_); }

std::optional<ByteValue> ChannelAnswer::startCode() const
{
    return received_ > 0 ? std::optional<ByteValue>(reply_[0]) : std::nullopt;
}

Reading ChannelAnswer::reading(int channel) const
{
    if (channel < 1 || channel > asked_)
        return Reading::NotRead;
    // Byte 0 is the start code, so with 129 bytes received channel 128 is the last one read and
    // 129 is missing.
    return channel < received_ ? Reading::Read : Reading::Missing;
}

ByteValue ChannelAnswer::value(int channel) const
{
    return reading(channel) == Reading::Read ? reply_[static_cast<std::size_t>(channel)] : 0;
}

std::vector<ByteValue> ChannelAnswer::values() const
{
    return {reply_.begin() + 1, reply_.begin() + 1 + channelsHeld()};
}
