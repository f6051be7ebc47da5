// The first exchange: does the board answer at all, and with which channel count.

#include "boardtest/checks/checks.h"

namespace BoardTest {

namespace {

class AnswersCheck final : public CheckUnit {
public:
    std::vector<Request> plan(const BoardRecord &) const override { return {ask(Commands::ReadChannels)}; }

    void take(const Request &request, const Answer &answer, BoardRecord &board, Check &check) override
    {
        const Commands::Exchange &exchange = answer.exchange;
        board.answered = exchange.received > 0;
        if (!board.answered) {
            Finding finding = lengthFinding(request, 0, exchange.expected);
            finding.text = QStringLiteral("no answer to read channels: check the port, the speed and the cable");
            check.findings.push_back(finding);
            check.summary = QStringLiteral("no answer");
            return;
        }
        const int channels = Commands::channelCountRead(exchange.reply);
        if (!answer.lengthRight) {
            check.summary = QStringLiteral("no channel count");
        } else if (const auto mode = Commands::modeOfChannels(channels)) {
            board.modeFound = *mode;
            check.summary = QStringLiteral("%1 channels").arg(channels);
        } else {
            check.findings.push_back(Finding(QStringLiteral("read channels says %1, expected 512, 256 or 128").arg(channels)));
            check.summary = QStringLiteral("no channel count");
        }
    }

    void judge(const BoardRecord &, Check &) override {}
};

} // namespace

std::unique_ptr<CheckUnit> answersCheck() { return std::make_unique<AnswersCheck>(); }

} // namespace BoardTest
