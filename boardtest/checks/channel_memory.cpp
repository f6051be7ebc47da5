// The channel memory: the values found are learnt, then each pattern is
// written to the tested channels and read back; what came back wrong is
// diagnosed channel by channel. A test that puts the board back writes the
// values found as its last pattern, which puts the channels back as it goes.

#include "boardtest/check.h"
#include "boardtest/diagnosis.h"
#include "protocol/channel_answer.h"

namespace BoardTest {

namespace {

class ChannelMemoryCheck final : public Check {
public:
    ChannelMemoryCheck(std::vector<int> channels, bool putsBack)
        : channels_(std::move(channels))
        , putsBack_(putsBack)
        , written_(patternsFor(FoundValues{}).size())
    {
    }

    QString name() const override { return QStringLiteral("channel memory"); }
    bool mapsChannels() const override { return true; }
    std::vector<int> channelsTested() const override { return channels_; }
    QStringList patternNames() const override
    {
        QStringList names;
        for (const ChannelPattern &pattern : patternsFor(FoundValues{}))
            names << pattern.name;
        return names;
    }

    std::vector<Request> plan(const BoardRecord &board) const override
    {
        std::vector<Request> requests{ask(Commands::ReadData)};
        requests.back().learnsTheBoard = true;
        const std::vector<ChannelPattern> patterns = patternsFor(board.valuesFound);
        for (std::size_t p = 0; p < patterns.size(); ++p) {
            for (const int channel : channels_) {
                requests.push_back(ask(Commands::Data, {channel, patterns[p].values[at(channel)]}));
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
            const auto value = static_cast<ByteValue>(request.arguments[1].number);
            written_[*request.pattern][at(channel)] = value;
            wrote(channel, value, answer.complete(), board);
            return;
        }
        const std::vector<ByteValue> values = ChannelAnswer::of(answer.exchange)->values();
        if (request.learnsTheBoard) {
            for (std::size_t i = 0; i < values.size(); ++i)
                board.valuesFound[i] = values[i];
            return;
        }
        readBacks_.push_back({written_[*request.pattern], values});
        if (putsBack_)
            notBackWhereReadOtherwise(values, board);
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
        const auto patterns = static_cast<int>(written_.size());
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

    void leaveAsPlanned(BoardRecord &board) const override
    {
        const std::vector<ChannelPattern> patterns = patternsFor(FoundValues{});
        const ChannelValues &last = patterns.back().values;
        for (const int channel : channels_) {
            board.valuesFound[at(channel)] = 0;
            if (!putsBack_)
                board.valuesWritten[at(channel)] = last[at(channel)];
        }
    }

private:
    static std::size_t at(int channel) { return static_cast<std::size_t>(channel - 1); }

    std::vector<ChannelPattern> patternsFor(const FoundValues &found) const
    {
        return putsBack_ ? foundValuesLastPatterns(found) : fixedPatterns();
    }

    // A test value stays until the value found is written back and the
    // board takes it; a value found written while the board held it changes
    // nothing. The earlier plan leaves every channel written to the restore.
    void wrote(int channel, ByteValue value, bool taken, BoardRecord &board) const
    {
        std::optional<ByteValue> &left = board.valuesWritten[at(channel)];
        if (!putsBack_ || board.valuesFound[at(channel)] != value)
            left = value;
        else if (taken)
            left.reset();
    }

    // A channel put back that reads otherwise is not back: it holds what it
    // read, for the restore to try once more and to say.
    void notBackWhereReadOtherwise(const std::vector<ByteValue> &values, BoardRecord &board) const
    {
        for (const int channel : channels_) {
            const std::size_t i = at(channel);
            if (i < values.size() && !board.valuesWritten[i] && board.valuesFound[i]
                && values[i] != *board.valuesFound[i])
                board.valuesWritten[i] = values[i];
        }
    }

    std::vector<int> channels_;
    bool putsBack_;
    std::vector<ChannelValues> written_; // each pattern's values as they went out
    std::vector<PatternReadBack> readBacks_;
};

} // namespace

std::unique_ptr<Check> channelMemoryCheck(const Options &options)
{
    return std::make_unique<ChannelMemoryCheck>(options.quick ? quickChannels() : allChannels(),
                                                !options.keep && !options.separateRestore);
}

} // namespace BoardTest
