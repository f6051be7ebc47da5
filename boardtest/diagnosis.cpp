/*
 * Compares what was written with what was read and looks for one cause that explains every read of
 * a channel or of the scene. Both entry points reduce their input to pairs of written and read
 * values and share the stuck-bit search. For channels, the reads are also matched against what the
 * other tested channels were sent, and a cause is named only when exactly one fits. Nothing is
 * kept between calls, and missing answers are left out of the comparisons.
 */
#include "boardtest/diagnosis.h"

#include <algorithm>

namespace BoardTest {

namespace {

struct ReadBack {
    int written;
    int read;
};

struct StuckBit {
    int bit;
    int level;
};

// Forces one bit and keeps the rest: 77 with bit 3 at 0 is 69, and with bit 3 at 1 it stays 77.
int withBit(int value, StuckBit stuck)
{
    return stuck.level ? value | 1 << stuck.bit : value & ~(1 << stuck.bit);
}

// The bit stuck that every read fits, when at least one read shows it. Only
// one can: a read that differs tells both the bit and its level.
std::optional<StuckBit> stuckBitFitting(const std::vector<ReadBack> &readBacks)
{
    const auto differs = [](const ReadBack &r) { return r.read != r.written; };
    // Without this, reads that all match could fit a bit that merely was written at one level
    // throughout. An empty list also ends here.
    if (std::none_of(readBacks.begin(), readBacks.end(), differs))
        return std::nullopt;
    for (int bit = 0; bit < 8; ++bit)
        for (int level = 0; level <= 1; ++level) {
            const StuckBit stuck{bit, level};
            // The reads that match must fit too: 255 read as 247 suggests bit 3 stuck at 0, but 8
            // read as 8 in another pattern rules it out.
            if (std::all_of(readBacks.begin(), readBacks.end(),
                            [&](const ReadBack &r) { return r.read == withBit(r.written, stuck); }))
                return stuck;
        }
    return std::nullopt;
}

std::optional<int> readOf(const PatternReadBack &pattern, int channel)
{
    // An answer of 100 values has indexes 0-99, so channel 101 gives nothing. The channel must be
    // at least 1, which testedChannels sees to.
    const auto index = static_cast<std::size_t>(channel - 1);
    return index < pattern.read.size() ? std::optional<int>(pattern.read[index]) : std::nullopt;
}

int writtenTo(const PatternReadBack &pattern, int channel)
{
    return pattern.written[static_cast<std::size_t>(channel - 1)];
}

// What the patterns show of one channel: the reads that came, and whether
// an answer ended before it.
struct ChannelEvidence {
    // In pattern order, so firstWrong gives the earliest pattern that differs.
    std::vector<ReadBack> readBacks;
    bool missing = false;

    std::vector<ReadBack>::const_iterator firstWrong() const
    {
        return std::find_if(readBacks.begin(), readBacks.end(), [](const ReadBack &r) { return r.read != r.written; });
    }
    bool wrong() const { return firstWrong() != readBacks.end(); }
};

ChannelEvidence evidenceOf(int channel, const std::vector<PatternReadBack> &patterns)
{
    ChannelEvidence evidence;
    for (const PatternReadBack &pattern : patterns) {
        if (const auto read = readOf(pattern, channel))
            evidence.readBacks.push_back({writtenTo(pattern, channel), *read});
        else
            evidence.missing = true;
    }
    return evidence;
}

// The other tested channels whose written values every read of this one
// matches; two at most, as two are already one too many to name.
std::vector<int> channelsItHolds(int channel, const std::vector<int> &tested,
                                 const std::vector<PatternReadBack> &patterns)
{
    std::vector<int> held;
    for (const int other : tested) {
        if (other == channel)
            continue;
        const bool matches = std::all_of(patterns.begin(), patterns.end(), [&](const PatternReadBack &pattern) {
            const auto read = readOf(pattern, channel);
            // A pattern that did not reach the channel rules nothing out. With no reads at all
            // every other channel would match, so findingFor calls this only after it has seen a
            // wrong read.
            return !read || *read == writtenTo(pattern, other);
        });
        if (matches) {
            held.push_back(other);
            if (held.size() == 2)
                break;
        }
    }
    return held;
}

// Needs evidence that is wrong or missing. A wrong read outweighs a missing one: a channel with
// both is described by its value or cause, and its missing flag stays false.
Finding findingFor(int channel, const ChannelEvidence &evidence, const std::vector<int> &tested,
                   const std::vector<PatternReadBack> &patterns)
{
    Finding finding;
    finding.channel = channel;
    const QString prefix = QStringLiteral("channel %1: ").arg(channel);
    const auto wrong = evidence.firstWrong();
    if (wrong == evidence.readBacks.end()) {
        finding.text = prefix + QStringLiteral("missing from the answer");
        finding.missing = true;
        return finding;
    }
    const auto stuck = stuckBitFitting(evidence.readBacks);
    const auto held = channelsItHolds(channel, tested, patterns);
    // A stuck bit and another channel's values can both fit when the patterns are few; then
    // neither is named and the first wrong pair is given instead.
    if (stuck && held.empty()) {
        finding.text = prefix + QStringLiteral("bit %1 stuck at %2").arg(stuck->bit).arg(stuck->level);
        finding.bit = stuck->bit;
        finding.level = stuck->level;
    } else if (!stuck && held.size() == 1) {
        finding.text = prefix + QStringLiteral("holds channel %1's value").arg(held.front());
        finding.otherChannel = held.front();
    } else {
        finding.text = prefix + QStringLiteral("wrote %1, read %2").arg(wrong->written).arg(wrong->read);
        finding.written = wrong->written;
        finding.read = wrong->read;
    }
    return finding;
}

std::vector<int> testedChannels(std::vector<int> channels)
{
    // The range check keeps the later array indexes within the 512 values, and the sort is what
    // lets unique drop repeats: 5, 513, 1, 5 becomes 1, 5.
    std::erase_if(channels, [](int channel) { return channel < 1 || channel > boardChannels; });
    std::sort(channels.begin(), channels.end());
    channels.erase(std::unique(channels.begin(), channels.end()), channels.end());
    return channels;
}

} // namespace

Findings diagnoseChannelMemory(const std::vector<int> &channels, const std::vector<PatternReadBack> &patterns)
{
    const std::vector<int> tested = testedChannels(channels);
    Findings findings;
    for (const int channel : tested) {
        const ChannelEvidence evidence = evidenceOf(channel, patterns);
        if (evidence.wrong() || evidence.missing)
            findings.push_back(findingFor(channel, evidence, tested, patterns));
    }
    return findings;
}

Findings diagnoseScene(const std::vector<SceneReadBack> &readBacks)
{
    Findings findings;
    std::vector<ReadBack> answered;
    for (const SceneReadBack &readBack : readBacks) {
        if (!readBack.read)
            continue;
        // Right answers are kept as well, as they can rule out a stuck bit.
        answered.push_back({readBack.written, *readBack.read});
        if (*readBack.read != readBack.written) {
            Finding finding{QStringLiteral("scene %1 read back as %2").arg(readBack.written).arg(*readBack.read)};
            finding.scene = readBack.written;
            findings.push_back(finding);
        }
    }
    // The cause first: it is what a list that shows one finding should show.
    if (const auto stuck = stuckBitFitting(answered)) {
        // With bit 0 stuck at 0, writing 255, 1 and 85 gives three findings, and this one goes in
        // front of them as a fourth.
        Finding finding{QStringLiteral("scene: bit %1 stuck at %2").arg(stuck->bit).arg(stuck->level)};
        finding.bit = stuck->bit;
        finding.level = stuck->level;
        findings.insert(findings.begin(), finding);
    }
    return findings;
}

} // namespace BoardTest
