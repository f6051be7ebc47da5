// The scene: learnt first, then every bit written at 0 and at 1 and read back.

#include "boardtest/check.h"
#include "boardtest/diagnosis.h"

namespace BoardTest {

namespace {

// Each value's write is followed at once by its own read, and take pairs the two through the value
// both requests carry.
class SceneCheck final : public Check {
public:
    QString name() const override { return QStringLiteral("scene"); }

    std::vector<Request> plan(const BoardRecord &) const override
    {
        std::vector<Request> requests{ask(Commands::ReadScene)};
        // Later reads use the same command, so this flag is how take knows the scene found from a
        // read-back. It must come before the first write, which replaces that scene.
        requests.back().learnsTheBoard = true;
        for (const ByteValue value : values_) {
            requests.push_back(ask(Commands::Scene, {value}));
            requests.back().value = value;
            requests.push_back(ask(Commands::ReadScene));
            requests.back().value = value;
            requests.back().label = QStringLiteral("read scene after scene %1").arg(value);
        }
        return requests;
    }

    void take(const Request &request, const Answer &answer, BoardRecord &board, CheckResult &) override
    {
        const Commands::Exchange &exchange = answer.exchange;
        if (request.command == Commands::Scene) {
            // Marked whatever the answer was, since the board may have taken the value without
            // saying so; the restore then still writes the scene back.
            board.sceneWritten = *request.value;
        } else if (request.learnsTheBoard) {
            // A scene is put back only when the board said plainly which it was.
            if (answer.lengthRight)
                board.sceneFound = exchange.reply[0];
        } else {
            readBacks_.push_back(
                {*request.value, answer.complete() ? std::optional<ByteValue>(exchange.reply[0]) : std::nullopt});
        }
    }

    void judge(const BoardRecord &, CheckResult &result) override
    {
        Findings findings = diagnoseScene(readBacks_);
        // Counted before the lists are joined, while the result holds only what was added outside
        // this class.
        const auto answersWrong = static_cast<int>(result.findings.size());
        findings.insert(findings.end(), result.findings.begin(), result.findings.end());
        result.findings = std::move(findings);
        const auto values = static_cast<int>(readBacks_.size());
        int wrong = 0;
        for (const SceneReadBack &readBack : readBacks_)
            wrong += readBack.read != readBack.written;
        if (wrong > 0)
            result.summary = QStringLiteral("%1 of %2 values wrong").arg(wrong).arg(values);
        else
            result.summary = answersWrong > 0 ? answersOfTheWrongLength(answersWrong) : QStringLiteral("%1 values").arg(values);
    }

    void leaveAsPlanned(BoardRecord &board) const override
    {
        // The restore plans its scene exchanges only when both are set.
        board.sceneFound = 0;
        board.sceneWritten = values_.back();
    }

private:
    std::vector<ByteValue> values_ = sceneCheckValues();
    std::vector<SceneReadBack> readBacks_;
};

} // namespace

std::unique_ptr<Check> sceneCheck(const Options &) { return std::make_unique<SceneCheck>(); }

} // namespace BoardTest
