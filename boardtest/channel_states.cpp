/*
 * Turns a check's findings into one state per channel for the map, marking tested channels passed
 * first and then laying the findings over them.
 */
#include "boardtest/channel_states.h"

namespace BoardTest {

namespace {

// The order of the tests decides when a finding fits several kinds: missing wins over a stuck bit,
// and that over another channel's value. A bit without its level does not count as stuck.
ChannelState stateOf(const Finding &finding)
{
    ChannelState state;
    state.finding = finding;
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

std::array<ChannelState, boardChannels> channelStates(const Findings &findings, const std::vector<int> &tested,
                                                      bool judged)
{
    std::array<ChannelState, boardChannels> states{};
    if (judged)
        for (const int channel : tested)
            if (channel >= 1 && channel <= boardChannels)
                states[static_cast<std::size_t>(channel - 1)].kind = ChannelState::Passed;
    // Runs after the passes so that a finding replaces them, and also when the check was not
    // judged. Findings without a channel are skipped.
    for (const Finding &finding : findings)
        if (finding.channel && *finding.channel >= 1 && *finding.channel <= boardChannels)
            states[static_cast<std::size_t>(*finding.channel - 1)] = stateOf(finding);
    return states;
}

std::array<ChannelState, boardChannels> channelStates(const RunRecord &record)
{
    const CheckResult *mapped = record.channelMapCheck();
    if (!mapped)
        return {};
    return channelStates(mapped->findings, record.channelsTested, mapped->judged());
}

} // namespace BoardTest
