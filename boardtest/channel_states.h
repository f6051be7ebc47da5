#pragma once
// Each channel as the channel memory check left it, for a map of the board:
// from the check's findings and the channels it tested, never from texts.

#include "boardtest/run_record.h"

#include <array>
#include <optional>
#include <vector>

namespace BoardTest {

struct ChannelState {
    enum Kind {
        NotTested,  // not among the channels tested, or the check did not end
        Passed,
        StuckBit,   // `bit` always reads `level`
        HoldsOther, // answers with `other`'s value
        WrongValue, // read back wrong, no single cause
        Missing,    // an answer ended before it
    };
    Kind kind = NotTested;
    std::optional<int> bit;
    std::optional<int> level;
    std::optional<int> other;
    Finding finding; // what the check found of it, if anything
};

// [c - 1] is channel c, from the findings of the run's channel map check. A
// tested channel without a finding passed only when the check ended with a
// judgement (passed or failed): a check cut short leaves the channels it said
// nothing about not tested.
std::array<ChannelState, boardChannels> channelStates(const RunRecord &record);
// The same from the check's findings and the channels it tested, `judged`
// when it ended with a judgement.
std::array<ChannelState, boardChannels> channelStates(const Findings &findings, const std::vector<int> &tested,
                                                      bool judged);

} // namespace BoardTest
