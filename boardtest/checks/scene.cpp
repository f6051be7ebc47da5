// The scene: learnt first, then every bit written at 0 and at 1 and read back.

#include "boardtest/checks/checks.h"
#include "boardtest/diagnosis.h"

namespace BoardTest {

namespace {

constexpr int sceneFoundTag = -1;

class SceneCheck final : public CheckUnit {
public:
    std::vector<Request> plan(const BoardRecord &) const override
    {
        std::vector<Request> requests{ask(Commands::ReadScene)};
        requests.back().tag = sceneFoundTag;
        for (const ByteValue value : values_) {
            requests.push_back(ask(Commands::Scene, {value}));
            requests.back().tag = value;
            requests.push_back(ask(Commands::ReadScene));
            requests.back().tag = value;
            requests.back().label = QStringLiteral("read scene after scene %1").arg(value);
        }
        return requests;
    }

    void take(const Request &request, const Answer &answer, BoardRecord &board, Check &) override
    {
        const Commands::Exchange &exchange = answer.exchange;
        if (request.command == Commands::Scene) {
            board.sceneWritten = static_cast<ByteValue>(request.tag);
        } else if (request.tag == sceneFoundTag) {
            // A scene is put back only when the board said plainly which it was.
            if (answer.lengthRight)
                board.sceneFound = exchange.reply[0];
        } else {
            readBacks_.push_back({static_cast<ByteValue>(request.tag),
                                  answer.complete() ? std::optional<ByteValue>(exchange.reply[0]) : std::nullopt});
        }
    }

    void judge(const BoardRecord &, Check &check) override
    {
        Findings findings = diagnoseScene(readBacks_);
        const auto answersWrong = static_cast<int>(check.findings.size());
        findings.insert(findings.end(), check.findings.begin(), check.findings.end());
        check.findings = std::move(findings);
        const auto values = static_cast<int>(readBacks_.size());
        int wrong = 0;
        for (const SceneReadBack &readBack : readBacks_)
            wrong += readBack.read != readBack.written;
        if (wrong > 0)
            check.summary = QStringLiteral("%1 of %2 values wrong").arg(wrong).arg(values);
        else
            check.summary = answersWrong > 0 ? answersOfTheWrongLength(answersWrong) : QStringLiteral("%1 values").arg(values);
    }

private:
    std::vector<ByteValue> values_ = sceneCheckValues();
    std::vector<SceneReadBack> readBacks_;
};

} // namespace

std::unique_ptr<CheckUnit> sceneCheck() { return std::make_unique<SceneCheck>(); }

} // namespace BoardTest
