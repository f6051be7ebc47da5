#include "boardtest/patterns.h"

#include <algorithm>
#include <functional>
#include <numeric>

namespace BoardTest {

namespace {

ChannelValues valuesOf(const std::function<int(int channel)> &valueOf)
{
    ChannelValues values{};
    for (int channel = 1; channel <= boardChannels; ++channel)
        values[static_cast<std::size_t>(channel - 1)] = static_cast<ByteValue>(valueOf(channel));
    return values;
}

} // namespace

std::vector<ChannelPattern> foundValuesLastPatterns(const FoundValues &found)
{
    // The bits the first two patterns flip on a channel: between them every
    // bit, and no two channels the same pair. Channels 1-255 flip the bits of
    // their number and then the others; 256-511 share their low bytes with
    // those, so their second pattern flips every bit; 512's low byte is 256's,
    // so it takes a pair of its own.
    struct Flips {
        int first, second;
    };
    const auto flipsOf = [](int channel) -> Flips {
        if (channel < 256)
            return {channel, 0xFF ^ channel};
        if (channel < boardChannels)
            return {channel & 0xFF, 0xFF};
        return {0xFF, 0x01};
    };
    const auto base = [&](int channel) { return found[static_cast<std::size_t>(channel - 1)].value_or(0); };
    return {
        {QStringLiteral("the value found with the bits of the channel number's low byte flipped, every bit on "
                        "channel 512 (channel 300 found at 0: 44)"),
         valuesOf([&](int channel) { return base(channel) ^ flipsOf(channel).first; })},
        {QStringLiteral("the value found with the bits pattern 1 leaves flipped on channels 1-255, every bit on "
                        "256-511, bit 0 on 512 (channel 300 found at 0: 255)"),
         valuesOf([&](int channel) { return base(channel) ^ flipsOf(channel).second; })},
        {QStringLiteral("the value found, which puts the channel back (channel 300 found at 0: 0)"),
         valuesOf(base)},
    };
}

std::vector<ChannelPattern> fixedPatterns()
{
    return {
        {QStringLiteral("the channel number's low byte (channel 300: 44)"),
         valuesOf([](int channel) { return channel & 0xFF; })},
        {QStringLiteral("255 less the channel number's low byte (channel 300: 211)"),
         valuesOf([](int channel) { return 0xFF - (channel & 0xFF); })},
        // Channels n and n + 256 share a low byte, and so do 256 and 512.
        {QStringLiteral("the channel number's high byte (channel 300: 1)"),
         valuesOf([](int channel) { return channel >> 8; })},
    };
}

std::vector<int> allChannels()
{
    std::vector<int> channels(boardChannels);
    std::iota(channels.begin(), channels.end(), 1);
    return channels;
}

std::vector<int> quickChannels()
{
    std::vector<int> channels;
    for (int channel = 1; channel <= 8; ++channel)
        channels.push_back(channel);
    for (int power = 1; power <= boardChannels; power *= 2)
        channels.insert(channels.end(), {power, power + 1});
    for (int channel = boardChannels - 7; channel <= boardChannels; ++channel)
        channels.push_back(channel);
    std::erase_if(channels, [](int channel) { return channel > boardChannels; });
    std::sort(channels.begin(), channels.end());
    channels.erase(std::unique(channels.begin(), channels.end()), channels.end());
    return channels;
}

std::vector<ByteValue> sceneCheckValues() { return {0, 255, 1, 2, 4, 8, 16, 32, 64, 128, 85, 170}; }

} // namespace BoardTest
