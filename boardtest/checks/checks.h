#pragma once
// The board test's five checks, in the order they run.

#include "boardtest/check.h"

#include <memory>

namespace BoardTest {

// Read-channels answers: the board is there, and its channel count is learnt.
std::unique_ptr<CheckUnit> answersCheck();
// The scene is learnt, then every bit of it is written and read back.
std::unique_ptr<CheckUnit> sceneCheck();
// Each mode is set, and read-channels and read-data answer for it.
std::unique_ptr<CheckUnit> channelCountCheck();
// The channels' values are learnt, then each pattern is written to the
// channels and read back.
std::unique_ptr<CheckUnit> channelMemoryCheck(std::vector<int> channels, std::vector<ChannelPattern> patterns);
// What the test changed is put back and read back.
std::unique_ptr<CheckUnit> restoreCheck();

} // namespace BoardTest
