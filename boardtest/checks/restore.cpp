// The restore: only what the test changed is written back, to what was found,
// and read back; what could not be known or put back is a finding.

#include "boardtest/check.h"

namespace BoardTest {

namespace {

// The board record drives this check. A part is written back only when it is both marked as
// written and known from before, take clears the mark once the board has answered the write, and
// the read-backs are held against the same found values. A mark still set when judge runs is a
// change not confirmed undone.
class RestoreCheck final : public Check {
public:
    QString name() const override { return QStringLiteral("restore"); }
    bool putsTheBoardBack() const override { return true; }

    // All writes come before all reads, so each read shows the board after the whole restore.
    std::vector<Request> plan(const BoardRecord &board) const override
    {
        std::vector<Request> requests;
        bool channels = false;
        for (int channel = 1; channel <= boardChannels; ++channel) {
            const auto at = static_cast<std::size_t>(channel - 1);
            if (board.valuesWritten[at] && board.valuesFound[at]) {
                requests.push_back(ask(Commands::Data, {channel, *board.valuesFound[at]}));
                channels = true;
            }
        }
        const bool mode = board.modeWritten && board.modeFound;
        if (mode)
            requests.push_back(ask(Commands::Channels, {*board.modeFound}));
        const bool scene = board.sceneWritten && board.sceneFound;
        if (scene)
            requests.push_back(ask(Commands::Scene, {*board.sceneFound}));
        // One read serves every channel written back. Its length depends on the channel count, so
        // it follows the mode write and is asked with the count the board should have by then.
        if (channels)
            requests.push_back(ask(Commands::ReadData, {}, board.channelsAfterRestore()));
        if (mode)
            requests.push_back(ask(Commands::ReadChannels));
        if (scene)
            requests.push_back(ask(Commands::ReadScene));
        // Earlier checks use the same read commands; the added words tell these exchanges apart.
        for (Request &request : requests)
            if (isReadBack(request))
                request.label = QStringLiteral("%1 after the restore").arg(request.label);
        return requests;
    }

    void take(const Request &request, const Answer &answer, BoardRecord &board, CheckResult &result) override
    {
        const Commands::Exchange &exchange = answer.exchange;
        // A value is back only once the board has said it took it.
        if (!answer.complete())
            return;
        switch (request.command) {
        case Commands::Data: {
            // plan put the channel first in the arguments. A write not answered in full never gets
            // here, so its channel keeps its mark and is left out of the read-back.
            const int channel = request.arguments[0].number;
            board.valuesWritten[static_cast<std::size_t>(channel - 1)].reset();
            restoredChannels_.push_back(channel);
            return;
        }
        case Commands::Channels:
            board.modeWritten.reset();
            restoredMode_ = true;
            return;
        case Commands::Scene:
            board.sceneWritten.reset();
            restoredScene_ = true;
            return;
        case Commands::ReadData:
            return readBackChannels(exchange, board, result);
        case Commands::ReadChannels:
            if (answer.lengthRight) {
                // modeFound is set, as plan asks for this read only then. A mode with no known
                // channel count gives 0, so any other count read is a finding.
                const int expected = Commands::channelsOfMode(*board.modeFound).value_or(0);
                if (const int says = Commands::channelCountRead(exchange.reply); says != expected)
                    result.findings.push_back(Finding(QStringLiteral("channel count: restored to %1, read channels says %2")
                                                  .arg(expected)
                                                  .arg(says)));
            }
            return;
        case Commands::ReadScene:
            if (answer.lengthRight && exchange.reply[0] != *board.sceneFound) {
                Finding finding{QStringLiteral("scene: restored to %1, read back as %2")
                                    .arg(*board.sceneFound)
                                    .arg(exchange.reply[0])};
                finding.scene = *board.sceneFound;
                result.findings.push_back(finding);
            }
            return;
        default:
            return; // the restore makes no other exchange
        }
    }

    void judge(const BoardRecord &board, CheckResult &result) override
    {
        // This must follow the exchanges, when the answered writes have lost their marks. What the
        // record shows goes ahead of the read-back findings, and a single finding of either kind
        // replaces the summary of what was restored.
        Findings findings = leftChanged(board);
        findings.insert(findings.end(), result.findings.begin(), result.findings.end());
        result.findings = std::move(findings);
        if (!result.findings.empty()) {
            result.summary = result.findings.size() == 1 ? QStringLiteral("1 finding")
                                                       : QStringLiteral("%1 findings").arg(result.findings.size());
            return;
        }
        // Three channels and scene 7 put back give "3 channels, scene 7".
        QStringList restored;
        if (restoredChannels_.size() == 1)
            restored << QStringLiteral("1 channel");
        else if (!restoredChannels_.empty())
            restored << QStringLiteral("%1 channels").arg(restoredChannels_.size());
        if (restoredMode_)
            restored << QStringLiteral("channel count %1").arg(board.channelsAfterRestore());
        if (restoredScene_)
            restored << QStringLiteral("scene %1").arg(*board.sceneFound);
        result.summary = restored.isEmpty() ? QStringLiteral("nothing changed") : restored.join(QStringLiteral(", "));
    }

    void leaveAsPlanned(BoardRecord &board) const override
    {
        // The record ends as if every write had been answered: no marks, and the found values
        // kept.
        board.valuesWritten = {};
        board.modeWritten.reset();
        board.sceneWritten.reset();
    }

private:
    static bool isReadBack(const Request &request)
    {
        return request.command == Commands::ReadData || request.command == Commands::ReadChannels
            || request.command == Commands::ReadScene;
    }

    // Channel c is at reply[c], so an answer holds one channel fewer than its bytes. With 513
    // bytes expected and 101 received, held is 100: channel 100 is compared and channel 101 is
    // missing. Bytes past the expected length are not counted.
    void readBackChannels(const Commands::Exchange &exchange, const BoardRecord &board, CheckResult &result) const
    {
        const int held = std::min(exchange.received, exchange.expected) - 1;
        for (const int channel : restoredChannels_) {
            // With 25 bytes expected only channels 1-24 can be read, so a value put back on
            // channel 25 is no finding.
            if (channel > exchange.expected - 1)
                continue; // beyond the channel count the board is back at
            const ByteValue found = *board.valuesFound[static_cast<std::size_t>(channel - 1)];
            Finding finding;
            finding.channel = channel;
            if (channel > held) {
                finding.text = QStringLiteral("channel %1: missing from the answer").arg(channel);
                finding.missing = true;
            } else if (const ByteValue read = exchange.reply[static_cast<std::size_t>(channel)]; read != found) {
                finding.text = QStringLiteral("channel %1: restored to %2, read %3").arg(channel).arg(found).arg(read);
            } else {
                continue;
            }
            result.findings.push_back(finding);
        }
    }

    // What the board has answered for, kept here because the record's marks are gone when judge
    // writes the summary.
    std::vector<int> restoredChannels_;
    bool restoredMode_ = false;
    bool restoredScene_ = false;
};

} // namespace

std::unique_ptr<Check> restoreCheck(const Options &) { return std::make_unique<RestoreCheck>(); }

} // namespace BoardTest
