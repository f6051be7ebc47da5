#pragma once

#include "protocol/channel_modes.h"

#include <functional>
#include <utility>

namespace Commands {

// What one run of exchanges carries from one exchange to the next: the
// channel count read-data expects, 512 until a channels exchange names
// another mode.
class Session {
public:
    static constexpr int startingChannelCount = boardChannels;

    explicit Session(int channelCount = startingChannelCount) : channelCount_(channelCount) {}

    int channelCount() const { return channelCount_; }
    void setChannelCount(int channels)
    {
        channelCount_ = channels;
        if (show_)
            show_(channels);
    }

    // Called with the count each time it is set, at once: the window shows
    // it before the frame that set it goes out.
    void whenChannelCountSet(std::function<void(int)> show) { show_ = std::move(show); }

private:
    int channelCount_;
    std::function<void(int)> show_;
};

} // namespace Commands
