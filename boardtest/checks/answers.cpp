// The first exchange: does the board answer at all, and with which channel count.

#include "boardtest/check.h"

namespace BoardTest {

namespace {

// Makes a single exchange and judges it as it arrives. Only an answer of the right length with a
// count that belongs to a mode fills modeFound; otherwise it stays empty, and the mode counts as
// not read.
class AnswersCheck final : public Check {
public:
    QString name() const override { return QStringLiteral("answers"); }

    std::vector<Request> plan(const BoardRecord &) const override { return {ask(Commands::ReadChannels)}; }

    void take(const Request &request, const Answer &answer, BoardRecord &board, CheckResult &result) override
    {
        const Commands::Exchange &exchange = answer.exchange;
        if (exchange.received == 0) {
            // Built as a length finding to keep the command and byte counts; only the text is
            // replaced with advice.
            Finding finding = lengthFinding(request, 0, exchange.expected);
            finding.text = QStringLiteral("no answer to read channels: check the port, the speed and the cable");
            result.findings.push_back(finding);
            result.summary = QStringLiteral("no answer");
            return;
        }
        const int channels = Commands::channelCountRead(exchange.reply);
        // Adds no finding of its own, since the runner reports wrong lengths.
        if (!answer.lengthRight) {
            result.summary = QStringLiteral("no channel count");
        } else if (const auto mode = Commands::modeOfChannels(channels)) {
            board.modeFound = *mode;
            result.summary = QStringLiteral("%1 channels").arg(channels);
        } else {
            result.findings.push_back(
                Finding(QStringLiteral("read channels says %1, expected 512, 256 or 128").arg(channels)));
            result.summary = QStringLiteral("no channel count");
        }
    }

    void judge(const BoardRecord &, CheckResult &) override {}

    // Later checks are planned as if the board were found in mode 0, the same mode the channel
    // count check leaves set.
    void leaveAsPlanned(BoardRecord &board) const override { board.modeFound = 0; }
};

} // namespace

std::unique_ptr<Check> answersCheck(const Options &) { return std::make_unique<AnswersCheck>(); }

} // namespace BoardTest
