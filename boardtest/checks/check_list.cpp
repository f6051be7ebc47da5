#include "boardtest/checks/check_list.h"

namespace BoardTest {

// Each made in its own file of this folder.
std::unique_ptr<Check> answersCheck(const Options &options);
std::unique_ptr<Check> sceneCheck(const Options &options);
std::unique_ptr<Check> channelCountCheck(const Options &options);
std::unique_ptr<Check> channelMemoryCheck(const Options &options);
std::unique_ptr<Check> restoreCheck(const Options &options);

Checks boardChecks(const Options &options)
{
    using Maker = std::unique_ptr<Check> (*)(const Options &);
    static constexpr Maker inOrder[] = {
        answersCheck,       // the board is there, and its channel count is learnt
        sceneCheck,         // every bit of the scene written and read back
        channelCountCheck,  // each mode set, and read-channels and read-data answer for it
        channelMemoryCheck, // every bit of every channel written both ways and read back
        restoreCheck,       // what the test changed put back and read back
    };
    Checks checks;
    for (const Maker make : inOrder)
        checks.push_back(make(options));
    return checks;
}

QStringList checkNames()
{
    QStringList names;
    for (const auto &check : boardChecks({}))
        names << check->name();
    return names;
}

std::vector<int> channelsTested(const Options &options)
{
    for (const auto &check : boardChecks(options))
        if (check->mapsChannels())
            return check->channelsTested();
    return {};
}

std::unique_ptr<Check> checkNamed(const QString &name, const Options &options)
{
    for (auto &check : boardChecks(options))
        if (check->name() == name)
            return std::move(check);
    return nullptr;
}

} // namespace BoardTest
