/*
 * Keeps the simulated board's memory and turns each whole frame into the bytes of its answer. A
 * caller asks frameLength how many bytes the first one calls for, gathers them, and passes the
 * frame to answer, which changes the state or reads it back and describes what happened in words.
 * Set values are stored as sent; stuck bits and stuck values are laid over them only on reading,
 * while an alias redirects both reading and writing.
 */
#include "boardsim/board_state.h"

#include <algorithm>
#include <numeric>
#include <random>

namespace {

// With value 200, bit 3 and level 0, the mask clears 8 and gives 192; with level 1 the value stays
// 200, as that bit is set already.
std::uint8_t withBit(std::uint8_t value, StuckBit stuck)
{
    return static_cast<std::uint8_t>(stuck.level ? value | 1 << stuck.bit : value & ~(1 << stuck.bit));
}

std::string stuckText(StuckBit stuck)
{
    return "bit " + std::to_string(stuck.bit) + " stuck at " + std::to_string(stuck.level);
}

} // namespace

BoardState::BoardState(MemoryFaults faults, StartValues start) : faults_(std::move(faults))
{
    std::iota(cells_.begin(), cells_.end(), 0);
    // mt19937 draws the same numbers everywhere, so a seed names one board.
    std::mt19937 draw(start.randomSeed.value_or(0));
    // One draw for each channel in rising order, so a channel's value depends on its place in the
    // sequence. The shift keeps the top 8 of 32 bits, 0 to 255.
    for (std::size_t channel = 1; channel < channels_.size(); ++channel)
        channels_[channel] = start.randomSeed ? static_cast<std::uint8_t>(draw() >> 24) : start.fill;
    // Aliases go one step and are not chained: with 5:6 and 6:7, channel 5 uses cell 6 and channel
    // 6 uses cell 7. Of two aliases for one channel the later holds.
    for (const auto &[channel, other] : faults_.aliases)
        cells_[static_cast<std::size_t>(channel)] = other;
}

const Commands::Command *BoardState::commandStartedBy(std::uint8_t byte)
{
    const auto found = std::find_if(Commands::table.begin(), Commands::table.end(),
                                    [&](const Commands::Command &command) { return command.commandByte == byte; });
    return found == Commands::table.end() ? nullptr : &*found;
}

std::optional<std::size_t> BoardState::frameLength(std::uint8_t byte)
{
    const Commands::Command *command = commandStartedBy(byte);
    if (!command)
        return std::nullopt;
    return static_cast<std::size_t>(Commands::frameLength(*command));
}

// The mode is still stored under ignoreMode; only the answers disregard it.
int BoardState::answeredCount() const { return faults_.ignoreMode ? Commands::boardChannels : channelCount_; }

// The order decides which fault wins: the aliased cell is read first, stuck bits change that
// value, and a stuck channel replaces it altogether. Stuck faults are matched by the channel asked
// for, not by its cell, so an alias does not pass on those of the other channel.
std::uint8_t BoardState::channelRead(int channel, std::string &what) const
{
    const int cell = cells_[static_cast<std::size_t>(channel)];
    std::uint8_t value = channels_[static_cast<std::size_t>(cell)];
    const std::string prefix = ", channel " + std::to_string(channel) + " ";
    if (cell != channel)
        what += prefix + "reads channel " + std::to_string(cell);
    for (const auto &[stuckChannel, stuck] : faults_.stuckBits)
        if (stuckChannel == channel) {
            value = withBit(value, stuck);
            what += prefix + stuckText(stuck);
        }
    for (const auto &[stuckChannel, stuckValue] : faults_.stuckChannels)
        if (stuckChannel == channel) {
            value = stuckValue;
            what += prefix + "stuck at " + std::to_string(stuckValue);
        }
    return value;
}

// The frame must be complete and start with a known command byte: the lookup is dereferenced and
// the later bytes are indexed without a check.
Bytes BoardState::answer(const Bytes &frame, std::string &what)
{
    const Commands::Command &command = *commandStartedBy(frame.at(0));
    const auto acknowledgement = static_cast<std::uint8_t>(command.commandByte);
    switch (command.index) {
    case Commands::Data: {
        const int channel = frame[1] * 256 + frame[2];
        if (channel >= 1 && channel <= Commands::boardChannels) {
            const int cell = cells_[static_cast<std::size_t>(channel)];
            channels_[static_cast<std::size_t>(cell)] = frame[3];
            what = "data channel " + std::to_string(channel) + " value " + std::to_string(frame[3]);
            if (cell != channel)
                what += ", kept as channel " + std::to_string(cell);
        } else {
            what = "data channel " + std::to_string(channel) + " out of range, ignored";
        }
        // Returns the value as sent, even when the channel was out of range or is stuck, so a
        // memory fault shows only in read data.
        return {acknowledgement, frame[3]};
    }
    case Commands::Channels: {
        if (const auto count = Commands::channelsOfMode(frame[1])) {
            channelCount_ = *count;
            what = "channels mode " + std::to_string(frame[1]) + " = " + std::to_string(channelCount_);
            if (faults_.ignoreMode)
                what += ", answered as 512";
        } else {
            what = "channels mode " + std::to_string(frame[1]) + " unknown, kept " + std::to_string(channelCount_);
        }
        return {acknowledgement};
    }
    case Commands::Scene:
        scene_ = frame[1];
        what = "scene " + std::to_string(scene_);
        return {acknowledgement};
    case Commands::ReadData: {
        const int count = answeredCount();
        what = "read data " + std::to_string(count) + " channels";
        // The braces make one element of value 0, so 128 channels give 129 bytes.
        Bytes reply{0};
        for (int channel = 1; channel <= count; ++channel)
            reply.push_back(channelRead(channel, what));
        return reply;
    }
    case Commands::ReadScene: {
        what = "read scene";
        // A copy, so the stuck bits do not alter the stored scene.
        std::uint8_t scene = scene_;
        for (const StuckBit stuck : faults_.sceneStuckBits) {
            scene = withBit(scene, stuck);
            what += ", " + stuckText(stuck);
        }
        return {scene};
    }
    case Commands::ReadChannels: {
        const int count = answeredCount();
        what = "read channels";
        // 512 goes out as 0, 2 and 128 as 128, 0.
        return {static_cast<std::uint8_t>(count & 0xFF), static_cast<std::uint8_t>(count >> 8)};
    }
    default:
        break;
    }
    // A command of the table this board has no behaviour of its own for:
    // its command byte, then zeros, as long as the table says its answer is.
    what = std::string(command.word);
    // A negative length is raised to 0, as converting it to size_t would ask for a huge vector.
    Bytes reply(static_cast<std::size_t>(std::max<int>(command.reply.fixed, 0)), 0);
    if (!reply.empty())
        reply[0] = acknowledgement;
    return reply;
}
