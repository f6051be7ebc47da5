// The channel memory: the values found are learnt, then each pattern is
// written to the tested channels and read back; what came back wrong is
// diagnosed channel by channel.

#include "boardtest/checks/checks.h"
#include "boardtest/diagnosis.h"

#include <algorithm>

namespace BoardTest {

namespace {

constexpr int valuesFoundTag = -1;

// The channel values of a read-data answer, as many as came and no more than
// it should hold: [c - 1] is channel c.
std::vector<ByteValue> channelValuesOf(const Commands::Exchange &exchange)
{
    const int channels = std::clamp<int>(std::min(exchange.received, exchange.expected) - 1, 0, boardChannels);
    return {exchange.reply.begin() + 1, exchange.reply.begin() + 1 + channels};
}

class ChannelMemoryCheck final : public CheckUnit {
public:
    ChannelMemoryCheck(std::vector<int> channels, std::vector<ChannelPattern> patterns)
        : channels_(std::move(channels))
        , patterns_(std::move(patterns))
    {
    }

    std::vector<Request> plan(const BoardRecord &) const override
    {
        std::vector<Request> requests{ask(Commands::ReadData)};
        requests.back().tag = valuesFoundTag;
        for (std::size_t p = 0; p < patterns_.size(); ++p) {
            const int tag = static_cast<int>(p);
            for (const int channel : channels_) {
                requests.push_back(ask(Commands::Data, {channel, valueOf(p, channel)}));
                requests.back().tag = tag;
            }
            requests.push_back(ask(Commands::ReadData));
            requests.back().tag = tag;
            requests.back().label = QStringLiteral("read data after pattern %1").arg(p + 1);
        }
        return requests;
    }

    void take(const Request &request, const Answer &answer, BoardRecord &board, Check &) override
    {
        if (request.command == Commands::Data) {
            const int channel = request.arguments[0].number;
            board.valuesWritten[static_cast<std::size_t>(channel - 1)] = valueOf(static_cast<std::size_t>(request.tag), channel);
            return;
        }
        const std::vector<ByteValue> values = channelValuesOf(answer.exchange);
        if (request.tag == valuesFoundTag) {
            for (std::size_t i = 0; i < values.size(); ++i)
                board.valuesFound[i] = values[i];
            return;
        }
        readBacks_.push_back({patterns_[static_cast<std::size_t>(request.tag)].values, values});
    }

    void judge(const BoardRecord &, Check &check) override
    {
        Findings findings = diagnoseChannelMemory(channels_, readBacks_);
        // Every channel named is wrong; a tested channel named twice in the
        // list of channels is still one channel.
        const auto wrong = static_cast<int>(findings.size());
        const auto answersWrong = static_cast<int>(check.findings.size());
        findings.insert(findings.end(), check.findings.begin(), check.findings.end());
        check.findings = std::move(findings);
        const auto tested = static_cast<int>(channels_.size());
        const auto patterns = static_cast<int>(patterns_.size());
        const auto read = static_cast<int>(readBacks_.size());
        if (wrong > 0)
            check.summary = QStringLiteral("%1 of %2 channels wrong").arg(wrong).arg(tested);
        else if (answersWrong > 0)
            check.summary = answersOfTheWrongLength(answersWrong);
        else if (read == patterns)
            check.summary = QStringLiteral("%1 channels, %2 patterns").arg(tested).arg(patterns);
        else
            check.summary = QStringLiteral("%1 channels, %2 of %3 patterns").arg(tested).arg(read).arg(patterns);
    }

private:
    ByteValue valueOf(std::size_t pattern, int channel) const
    {
        return patterns_[pattern].values[static_cast<std::size_t>(channel - 1)];
    }

    std::vector<int> channels_;
    std::vector<ChannelPattern> patterns_;
    std::vector<PatternReadBack> readBacks_;
};

} // namespace

std::unique_ptr<CheckUnit> channelMemoryCheck(std::vector<int> channels, std::vector<ChannelPattern> patterns)
{
    return std::make_unique<ChannelMemoryCheck>(std::move(channels), std::move(patterns));
}

} // namespace BoardTest
