#include "boardsim/board_state.h"

std::optional<std::size_t> BoardState::frameLength(std::uint8_t command)
{
    switch (command) {
    case 1:
        return 4;
    case 2:
    case 3:
        return 2;
    case 4:
    case 5:
    case 6:
        return 1;
    default:
        return std::nullopt;
    }
}

void BoardState::stick(int channel, std::uint8_t value) { stuck_.emplace_back(channel, value); }

Bytes BoardState::answer(const Bytes &frame, std::string &what)
{
    switch (frame.at(0)) {
    case 1: {
        const int channel = frame[1] * 256 + frame[2];
        if (channel >= 1 && channel <= 512) {
            channels_[channel] = frame[3];
            what = "data channel " + std::to_string(channel) + " value " + std::to_string(frame[3]);
        } else {
            what = "data channel " + std::to_string(channel) + " out of range, ignored";
        }
        return {1, frame[3]};
    }
    case 2: {
        static constexpr int counts[] = {512, 256, 128};
        if (frame[1] <= 2) {
            channelCount_ = counts[frame[1]];
            what = "channels mode " + std::to_string(frame[1]) + " = " + std::to_string(channelCount_);
        } else {
            what = "channels mode " + std::to_string(frame[1]) + " unknown, kept " + std::to_string(channelCount_);
        }
        return {2};
    }
    case 3:
        scene_ = frame[1];
        what = "scene " + std::to_string(scene_);
        return {3};
    case 4: {
        Bytes reply{0};
        reply.insert(reply.end(), channels_.begin() + 1, channels_.begin() + 1 + channelCount_);
        what = "read data " + std::to_string(channelCount_) + " channels";
        for (const auto &[channel, value] : stuck_) {
            if (channel > channelCount_)
                continue;
            reply[static_cast<std::size_t>(channel)] = value;
            what += ", channel " + std::to_string(channel) + " stuck at " + std::to_string(value);
        }
        return reply;
    }
    case 5:
        what = "read scene";
        return {scene_};
    default:
        what = "read channels";
        return {static_cast<std::uint8_t>(channelCount_ & 0xFF), static_cast<std::uint8_t>(channelCount_ >> 8)};
    }
}
