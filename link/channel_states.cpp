/*
 * Reduces the channel memory check of a plan to one state per board channel, marking tested
 * channels as passed and then letting findings overwrite those marks.
 */
#include "channel_states.h"

namespace BoardTest {

namespace {

ChannelState stateOf(const Finding &finding)
{
    ChannelState state;
    state.finding = finding.text;
    // The order sets the precedence: missing comes first, and a bit without a level is not a stuck
    // bit but falls through to the later cases.
    if (finding.missing) {
        state.kind = ChannelState::Missing;
    } else if (finding.bit && finding.level) {
        state.kind = ChannelState::StuckBit;
        state.bit = finding.bit;
        state.level = finding.level;
    } else if (finding.otherChannel) {
        state.kind = ChannelState::HoldsOther;
        state.other = finding.otherChannel;
    } else {
        state.kind = ChannelState::WrongValue;
    }
    return state;
}

} // namespace

std::array<ChannelState, boardChannels> channelStates(const Plan &plan)
{
    std::array<ChannelState, boardChannels> states{};
    const Check &memory = plan.channelMemory();
    // A check that has not ended marks no channel as passed, though its findings are still applied
    // below. Channel 1 lies at index 0.
    if (memory.state == CheckState::Passed || memory.state == CheckState::Failed)
        for (const int channel : plan.channelsTested())
            if (channel >= 1 && channel <= boardChannels)
                states[static_cast<std::size_t>(channel - 1)].kind = ChannelState::Passed;
    for (const Finding &finding : memory.findings)
        if (finding.channel && *finding.channel >= 1 && *finding.channel <= boardChannels)
            states[static_cast<std::size_t>(*finding.channel - 1)] = stateOf(finding);
    return states;
}

} // namespace BoardTest
