// The channel memory: the values found are learnt, then each pattern is
// written to the tested channels and read back; what came back wrong is
// diagnosed channel by channel.

#include "boardtest/check.h"
#include "boardtest/diagnosis.h"
#include "protocol/channel_answer.h"

namespace BoardTest {

namespace {

class ChannelMemoryCheck final : public Check {
public:
    ChannelMemoryCheck(std::vector<int> channels, std::vector<ChannelPattern> patterns)
        : channels_(std::move(channels))
        , patterns_(std::move(patterns))
    {
    }

    QString name() const override { return QStringLiteral("channel memory"); }
    bool mapsChannels() const override { return true; }
    std::vector<int> channelsTested() const override { return channels_; }
    QStringList patternNames() const override
    {
        QStringList names;
        for (const ChannelPattern &pattern : patterns_)
            names << pattern.name;
        return names;
    }

    std::vector<Request> plan(const BoardRecord &) const override
    {
        std::vector<Request> requests{ask(Commands::ReadData)};
        requests.back().learnsTheBoard = true;
        for (std::size_t p = 0; p < patterns_.size(); ++p) {
            for (const int channel : channels_) {
                requests.push_back(ask(Commands::Data, {channel, valueOf(p, channel)}));
                requests.back().pattern = p;
            }
            requests.push_back(ask(Commands::ReadData));
            requests.back().pattern = p;
            requests.back().label = QStringLiteral("read data after pattern %1").arg(p + 1);
        }
        return requests;
    }

    void take(const Request &request, const Answer &answer, BoardRecord &board, CheckResult &) override
    {
        if (request.command == Commands::Data) {
            const int channel = request.arguments[0].number;
            board.valuesWritten[static_cast<std::size_t>(channel - 1)] = valueOf(*request.pattern, channel);
            return;
        }
        const std::vector<ByteValue> values = ChannelAnswer::of(answer.exchange)->values();
        if (request.learnsTheBoard) {
            for (std::size_t i = 0; i < values.size(); ++i)
                board.valuesFound[i] = values[i];
            return;
        }
        readBacks_.push_back({patterns_[*request.pattern].values, values});
    }

    void judge(const BoardRecord &, CheckResult &result) override
    {
        Findings findings = diagnoseChannelMemory(channels_, readBacks_);
        // Every channel named is wrong; a tested channel named twice in the
        // list of channels is still one channel.
        const auto wrong = static_cast<int>(findings.size());
        const auto answersWrong = static_cast<int>(result.findings.size());
        findings.insert(findings.end(), result.findings.begin(), result.findings.end());
        result.findings = std::move(findings);
        const auto tested = static_cast<int>(channels_.size());
        const auto patterns = static_cast<int>(patterns_.size());
        const auto read = static_cast<int>(readBacks_.size());
        if (wrong > 0)
            result.summary = QStringLiteral("%1 of %2 channels wrong").arg(wrong).arg(tested);
        else if (answersWrong > 0)
            result.summary = answersOfTheWrongLength(answersWrong);
        else if (read == patterns)
            result.summary = QStringLiteral("%1 channels, %2 patterns").arg(tested).arg(patterns);
        else
            result.summary = QStringLiteral("%1 channels, %2 of %3 patterns").arg(tested).arg(read).arg(patterns);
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

std::unique_ptr<Check> channelMemoryCheck(const Options &options)
{
    return std::make_unique<ChannelMemoryCheck>(options.quick ? quickChannels() : allChannels(),
                                                channelMemoryPatterns());
}

} // namespace BoardTest
