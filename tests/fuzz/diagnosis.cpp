// The board test's diagnosis: arbitrary channels tested; the board test's own
// patterns (the fixed ones, or those made from any values found), or
// arbitrary ones among which two are each other's complement; every bit of
// every tested channel written both ways and no two tested channels getting
// the same values in all, whatever the untested channels hold; with one
// stuck bit planted, one channel that reads another's value, or nothing. The
// findings name exactly what was planted (the channel and the bit, or the two
// channels), and nothing when nothing was. The scene check likewise: one bit
// stuck or none, answers that did not come, and a line for each value that
// came back otherwise.

#include "fuzz_input.h"
#include "property.h"
#include "boardtest/diagnosis.h"

#include <algorithm>
#include <set>

using namespace BoardTest;

namespace {

constexpr int channels = 512;

int forced(int value, int bit, int level) { return level ? value | 1 << bit : value & ~(1 << bit); }

std::vector<int> testedOf(FuzzInput &input)
{
    switch (input.number(0, 2)) {
    case 0:
        return allChannels();
    case 1:
        return quickChannels();
    }
    // Any numbers: those outside 1-512 and repeats are to be ignored.
    std::vector<int> list(static_cast<std::size_t>(input.number(1, 40)));
    for (int &channel : list)
        channel = static_cast<int>(input.number(-3, channels + 3));
    return list;
}

// A value for every channel: one of the test's fixed patterns, a formula, or
// bytes as they come.
ChannelValues patternOf(FuzzInput &input)
{
    ChannelValues values{};
    const long kind = input.number(0, 2);
    if (kind == 0)
        return fixedPatterns()[static_cast<std::size_t>(input.number(0, 2))].values;
    const int a = int(input.byte()), b = int(input.byte()), shift = int(input.number(0, 9));
    for (int c = 1; c <= channels; ++c)
        values[c - 1] = static_cast<ByteValue>(kind == 1 ? (a * c + b) & 0xFF : ((c >> shift) ^ b) & 0xFF);
    for (long explicitValues = input.number(0, 16); explicitValues > 0; --explicitValues)
        values[static_cast<std::size_t>(input.number(0, channels - 1))] = static_cast<ByteValue>(input.byte());
    return values;
}

ChannelValues complementOf(const ChannelValues &values)
{
    ChannelValues complement;
    std::transform(values.begin(), values.end(), complement.begin(), [](ByteValue v) { return ByteValue(255 - v); });
    return complement;
}

std::vector<ChannelValues> valuesOf(const std::vector<ChannelPattern> &patterns)
{
    std::vector<ChannelValues> values;
    for (const ChannelPattern &pattern : patterns)
        values.push_back(pattern.values);
    return values;
}

// Values found on a board: any pattern, some channels not read.
FoundValues foundOf(FuzzInput &input)
{
    const ChannelValues values = patternOf(input);
    FoundValues found;
    std::copy(values.begin(), values.end(), found.begin());
    for (long unread = input.number(0, 4); unread > 0; --unread)
        found[static_cast<std::size_t>(input.number(0, channels - 1))].reset();
    return found;
}

// Some patterns: the board test's own, or any with a complement pair among them.
std::vector<ChannelValues> patternsOf(FuzzInput &input)
{
    switch (input.number(0, 2)) {
    case 0:
        return valuesOf(fixedPatterns());
    case 1:
        return valuesOf(foundValuesLastPatterns(foundOf(input)));
    }
    std::vector<ChannelValues> patterns;
    for (long extra = input.number(0, 3); extra > 0; --extra)
        patterns.push_back(patternOf(input));
    const ChannelValues first = patternOf(input);
    patterns.insert(patterns.begin() + input.number(0, static_cast<long>(patterns.size())), first);
    patterns.insert(patterns.begin() + input.number(0, static_cast<long>(patterns.size())), complementOf(first));
    return patterns;
}

bool everyBitBothWays(const std::vector<int> &tested, const std::vector<ChannelValues> &patterns)
{
    for (const int channel : tested) {
        int ones = 0, zeros = 0;
        for (const ChannelValues &pattern : patterns) {
            ones |= pattern[channel - 1];
            zeros |= ~pattern[channel - 1] & 0xFF;
        }
        if (ones != 0xFF || zeros != 0xFF)
            return false;
    }
    return true;
}

bool channelsTellApart(const std::vector<int> &tested, const std::vector<ChannelValues> &patterns)
{
    std::set<std::vector<ByteValue>> seen;
    for (const int channel : tested) {
        std::vector<ByteValue> values;
        for (const ChannelValues &pattern : patterns)
            values.push_back(pattern[channel - 1]);
        if (!seen.insert(values).second)
            return false;
    }
    return true;
}

void checkChannelMemory(FuzzInput &input)
{
    const std::vector<int> list = testedOf(input);
    std::set<int> inRange;
    for (const int channel : list)
        if (channel >= 1 && channel <= channels)
            inRange.insert(channel);
    const std::vector<int> tested(inRange.begin(), inRange.end());
    if (tested.empty())
        return;

    const std::vector<ChannelValues> patterns = patternsOf(input);
    if (!everyBitBothWays(tested, patterns) || !channelsTellApart(tested, patterns))
        return; // not a set of patterns the findings promise anything for

    const auto pick = [&] { return tested[static_cast<std::size_t>(input.number(0, long(tested.size()) - 1))]; };
    const long fault = input.number(0, 2);
    const int channel = pick();
    const int bit = static_cast<int>(input.number(0, 7));
    const int level = static_cast<int>(input.number(0, 1));
    const int other = pick();
    if (fault == 2 && other == channel)
        return;

    // What came back: the tested channels as written but for the fault, and
    // whatever the untested ones and the bytes past channel 512 hold; an
    // answer may end anywhere after the last channel tested.
    std::vector<PatternReadBack> readBacks;
    for (const ChannelValues &pattern : patterns) {
        PatternReadBack readBack{};
        const ChannelValues noise = patternOf(input);
        readBack.written = noise;
        readBack.read.assign(noise.begin(), noise.end());
        readBack.read.resize(static_cast<std::size_t>(input.number(tested.back(), channels + 8)), 238);
        for (const int c : tested)
            readBack.written[c - 1] = readBack.read[c - 1] = pattern[c - 1];
        if (fault == 1)
            readBack.read[channel - 1] = static_cast<ByteValue>(forced(pattern[channel - 1], bit, level));
        if (fault == 2)
            readBack.read[channel - 1] = pattern[other - 1];
        readBacks.push_back(readBack);
    }

    QStringList planted;
    if (fault == 1)
        planted << QStringLiteral("channel %1: bit %2 stuck at %3").arg(channel).arg(bit).arg(level);
    if (fault == 2)
        planted << QStringLiteral("channel %1: holds channel %2's value").arg(channel).arg(other);
    requireEqual(textsOf(diagnoseChannelMemory(list, readBacks)), planted, "the findings name exactly the fault planted");
}

void checkScene(FuzzInput &input)
{
    std::vector<ByteValue> written = sceneCheckValues();
    if (input.flag()) {
        written.resize(static_cast<std::size_t>(input.number(0, 16)));
        for (ByteValue &value : written)
            value = static_cast<ByteValue>(input.byte());
    }
    const bool stuck = input.flag();
    const int bit = static_cast<int>(input.number(0, 7));
    const int level = static_cast<int>(input.number(0, 1));

    std::vector<SceneReadBack> readBacks;
    QStringList expected;
    bool shown = false;
    for (const ByteValue value : written) {
        if (input.number(0, 7) == 0) {
            readBacks.push_back({value, std::nullopt}); // the length check reports it
            continue;
        }
        const int read = stuck ? forced(value, bit, level) : value;
        readBacks.push_back({value, static_cast<ByteValue>(read)});
        if (read != value) {
            expected << QStringLiteral("scene %1 read back as %2").arg(value).arg(read);
            shown = true;
        }
    }
    if (shown) // the cause comes first
        expected.prepend(QStringLiteral("scene: bit %1 stuck at %2").arg(bit).arg(level));
    requireEqual(textsOf(diagnoseScene(readBacks)), expected, "the scene findings list every value read otherwise and name the bit");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzInput input(data, size);
    if (input.flag())
        checkScene(input);
    else
        checkChannelMemory(input);
    return 0;
}
