#pragma once
// Turning what the board test wrote and read back into findings: one line per
// channel or scene value that came back wrong, naming the cause where the
// evidence points to exactly one.

#include "boardtest/finding.h"
#include "boardtest/patterns.h"

#include <QStringList>

#include <optional>
#include <vector>

namespace BoardTest {

// One channel memory pattern as it went to the board and came back.
struct PatternReadBack {
    ChannelValues written;       // only the tested channels' values went out
    std::vector<ByteValue> read; // the read-data answer after its start code: [c - 1] is channel c;
                                 // shorter when the answer was
};

// Findings for the tested channels (those outside 1-512 and repeats are
// ignored), in channel order, one per channel whose reads do not all match
// what was written:
//   "channel 77: bit 3 stuck at 0"     every read is what was written with that
//                                      bit forced, and at least one differs;
//   "channel 300: holds channel 44's value"
//                                      every read is what was written to that
//                                      other tested channel, whatever channel 44
//                                      itself read (on a board where the two
//                                      share one cell, the one written later
//                                      reads right);
//   "channel 300: wrote 128, read 0"   anything else, or more than one cause
//                                      fits: the first pattern that differs;
//   "channel 512: missing from the answer"
//                                      an answer ended before the channel and
//                                      the reads that did come all match.
// A cause is judged on the patterns the channel came back in; each finding
// carries its channel, and the bit and level or the other channel it names.
// Every channel is listed, however many. Nothing when every read matches.
//
// When the patterns write every bit of every tested channel both at 0 and at 1
// and no two tested channels get the same values in all of them (as both sets
// of patterns in patterns.h have it), a single stuck bit or a single channel
// that reads another's value is always named as such: a stuck bit reads the
// same in every pattern, while every bit of another channel's values changes
// from one pattern to another, and no two channels' values look alike.
Findings diagnoseChannelMemory(const std::vector<int> &channels, const std::vector<PatternReadBack> &patterns);

// One scene value written and read back.
struct SceneReadBack {
    ByteValue written;
    std::optional<ByteValue> read; // nothing when the answer did not come
};

// Findings for the scene check, in the order the values were written:
// first, when every answer that came fits one bit stuck and at least one shows
// it, "scene: bit 0 stuck at 0"; then "scene 85 read back as 84". An answer
// that did not come is the length check's to report. Nothing when every value
// that came read back as written.
Findings diagnoseScene(const std::vector<SceneReadBack> &readBacks);

} // namespace BoardTest
