// The channel count: each mode set, then read-channels must say its count and
// read-data answer with exactly that many channels.

#include "boardtest/check.h"

#include <bit>

namespace BoardTest {

namespace {

class ChannelCountCheck final : public Check {
public:
    QString name() const override { return QStringLiteral("channel count"); }

    std::vector<Request> plan(const BoardRecord &) const override
    {
        std::vector<Request> requests;
        // The last mode set is 0, so that the channel memory check reaches every channel.
        for (int mode = static_cast<int>(Commands::channelsOfModes.size()) - 1; mode >= 0; --mode) {
            const QString prefix = QStringLiteral("mode %1: ").arg(mode);
            Request set = ask(Commands::Channels, {mode});
            Request count = ask(Commands::ReadChannels);
            count.label = prefix + count.label;
            Request data = ask(Commands::ReadData, {}, *Commands::channelsOfMode(mode));
            data.label = prefix + data.label;
            // Bytes beyond the mode's channels may come well after the first ones.
            data.waitForQuiet = true;
            for (Request *request : {&set, &count, &data}) {
                request->mode = mode;
                requests.push_back(*request);
            }
        }
        return requests;
    }

    void take(const Request &request, const Answer &answer, BoardRecord &board, CheckResult &result) override
    {
        const int mode = *request.mode;
        if (request.command == Commands::Channels)
            board.modeWritten = mode;
        if (!answer.lengthRight)
            wrongModes_ |= 1u << mode;
        if (request.command == Commands::ReadData)
            ++modesRead_;
        if (request.command != Commands::ReadChannels || !answer.lengthRight)
            return;
        const int says = Commands::channelCountRead(answer.exchange.reply);
        const int expected = *Commands::channelsOfMode(mode);
        if (says == expected)
            return;
        wrongModes_ |= 1u << mode;
        Finding finding{QStringLiteral("mode %1: read channels says %2, expected %3").arg(mode).arg(says).arg(expected)};
        finding.mode = mode;
        result.findings.push_back(finding);
    }

    void judge(const BoardRecord &, CheckResult &result) override
    {
        const int modes = static_cast<int>(Commands::channelsOfModes.size());
        if (!result.findings.empty())
            result.summary = QStringLiteral("%1 of %2 modes wrong").arg(std::popcount(wrongModes_)).arg(modes);
        else if (modesRead_ == modes)
            result.summary = QStringLiteral("%1 modes").arg(modes);
        else
            result.summary = QStringLiteral("%1 of %2 modes").arg(modesRead_).arg(modes);
    }

    void leaveAsPlanned(BoardRecord &board) const override { board.modeWritten = 0; }

private:
    unsigned wrongModes_ = 0; // a bit for each mode found wrong
    int modesRead_ = 0;
};

} // namespace

std::unique_ptr<Check> channelCountCheck(const Options &) { return std::make_unique<ChannelCountCheck>(); }

} // namespace BoardTest
