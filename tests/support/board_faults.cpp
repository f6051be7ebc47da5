/*
 * Builds one table of boards and what testing each must find, and hands it out by reference. A row
 * describes the same board twice, as command-line options and as a MemoryFaults with StartValues,
 * so a change to one form needs the same change to the other. Three small helpers make the
 * memories with a single fault; the scene, mode and four-fault memories are put together inside
 * the table's initialiser, because they need other fields or several entries.
 */
#include "board_faults.h"

namespace {

// One bit of one channel held at a level: stuckBit(65, 3, 0) is the option "65:3:0", in the same
// order.
MemoryFaults stuckBit(int channel, int bit, int level)
{
    MemoryFaults faults;
    faults.stuckBits = {{channel, StuckBit{bit, level}}};
    return faults;
}

MemoryFaults stuckAt(int channel, std::uint8_t value)
{
    MemoryFaults faults;
    faults.stuckChannels = {{channel, value}};
    return faults;
}

// The first channel uses the second one's cell, so order matters: alias(300, 44) is "300:44", and
// channel 44's own cell is the one shared.
MemoryFaults alias(int channel, int other)
{
    MemoryFaults faults;
    faults.aliases = {{channel, other}};
    return faults;
}

const StartValues empty{};
// Goes with "--fill 255": a bit stuck at 1 agrees with it until a pattern writes a 0 there.
const StartValues full{.fill = 255, .randomSeed = {}};
// 77 is 01001101 in binary, so bit 6 is already 1 and a bit 6 stuck at 1 doesn't show in the start
// value.
const StartValues odd{.fill = 77, .randomSeed = {}};
// The seed has to equal the one in the rows' "--random-fill 41".
const StartValues drawn{.fill = 0, .randomSeed = 41};

} // namespace

// The table is built on the first call and lives until the program ends, so callers may keep the
// reference.
const std::vector<BoardFault> &boardFaults()
{
    static const std::vector<BoardFault> rows = [] {
        MemoryFaults scene;
        // Bit 0 held at 0 takes one off every odd scene value: 255 reads 254, 85 reads 84 and 1
        // reads 0, while even values such as 170 come back right.
        scene.sceneStuckBits = {{0, 0}};
        MemoryFaults ignoreMode;
        // Such a board answers for 512 channels in every mode, with 513 bytes, so only the modes
        // expecting 128 and 256 channels (129 and 257 bytes) come out wrong.
        ignoreMode.ignoreMode = true;
        MemoryFaults several;
        // The four faults sit on separate channels, so each gives one finding of its own: 1, 8,
        // 256 and 505. Channel 506, written after 505 into the cell they share, reads right and
        // isn't counted.
        several.stuckBits = {{1, StuckBit{0, 1}}, {256, StuckBit{7, 0}}};
        several.stuckChannels = {{8, 0}};
        several.aliases = {{505, 506}};
        // The same four faults as options; the row that starts at 255 puts its fill in front of
        // them.
        const QStringList severalOptions{"--stuck-bit", "1:0:1", "--stuck-bit", "256:7:0", "--stuck-channel", "8:0",
                                         "--alias", "505:506"};
        // Channel 8 reads 0 from the start: the first pattern flips the bits
        // of 8 in it.
        const QStringList severalFound{"channel 1: bit 0 stuck at 1", "channel 8: wrote 8, read 0",
                                       "channel 256: bit 7 stuck at 0", "channel 505: holds channel 506's value"};
        // A row that ends in false is missed by a quick test and so has no quick summary; rows
        // that leave the flag out take its default, true. Findings are listed in the order they
        // must be reported.
        return std::vector<BoardFault>{
            {"a good board", {}, {}, empty, {}, {}, {}},
            {"a good board, every channel at 255", {"--fill", "255"}, {}, full, {}, {}, {}},
            {"a good board, every channel at 77", {"--fill", "77"}, {}, odd, {}, {}, {}},
            {"a good board, channels at random", {"--random-fill", "41"}, {}, drawn, {}, {}, {}},
            // A fault of the memory is there when the test begins too: what it
            // finds reads through the fault, and reads so again after the restore.
            {"channel 65, bit 3 stuck at 0", {"--stuck-bit", "65:3:0"}, stuckBit(65, 3, 0), empty, "channel memory",
             "1 of 27 channels wrong", {"channel 65: bit 3 stuck at 0"}},
            {"the last channel, bit 7 stuck at 1", {"--stuck-bit", "512:7:1"}, stuckBit(512, 7, 1), empty,
             "channel memory", "1 of 27 channels wrong", {"channel 512: bit 7 stuck at 1"}},
            // Stuck at the level every channel's bit had when the test began:
            // only the patterns before the last show it.
            {"the first channel, bit 0 stuck at 0, every channel at 0", {"--stuck-bit", "1:0:0"}, stuckBit(1, 0, 0),
             empty, "channel memory", "1 of 27 channels wrong", {"channel 1: bit 0 stuck at 0"}},
            {"channel 65, bit 3 stuck at 1, every channel at 255", {"--fill", "255", "--stuck-bit", "65:3:1"},
             stuckBit(65, 3, 1), full, "channel memory", "1 of 27 channels wrong", {"channel 65: bit 3 stuck at 1"}},
            {"channel 256, bit 6 stuck at 1, every channel at 77", {"--fill", "77", "--stuck-bit", "256:6:1"},
             stuckBit(256, 6, 1), odd, "channel memory", "1 of 27 channels wrong", {"channel 256: bit 6 stuck at 1"}},
            {"the last channel, bit 0 stuck at 0, channels at random", {"--random-fill", "41", "--stuck-bit", "512:0:0"},
             stuckBit(512, 0, 0), drawn, "channel memory", "1 of 27 channels wrong", {"channel 512: bit 0 stuck at 0"}},
            // Channels no quick test reads: only the full test finds them.
            {"channel 77, bit 3 stuck at 0", {"--stuck-bit", "77:3:0"}, stuckBit(77, 3, 0), empty, "channel memory",
             {}, {"channel 77: bit 3 stuck at 0"}, false},
            {"channel 300, bit 5 stuck at 1, channels at random", {"--random-fill", "41", "--stuck-bit", "300:5:1"},
             stuckBit(300, 5, 1), drawn, "channel memory", {}, {"channel 300: bit 5 stuck at 1"}, false},
            // Two channels sharing one cell, whichever reaches the other's:
            // the one written later reads right, and the other reads what
            // went to it.
            {"channel 300 in channel 44's cell", {"--alias", "300:44"}, alias(300, 44), empty, "channel memory", {},
             {"channel 44: holds channel 300's value"}, false},
            // Nothing fits but the value read: the finding says what went in
            // and what came out.
            {"channel 5 always reads 0", {"--stuck-channel", "5:0"}, stuckAt(5, 0), empty, "channel memory",
             "1 of 27 channels wrong", {"channel 5: wrote 5, read 0"}},
            {"channel 44 in channel 300's cell, channels at random", {"--random-fill", "41", "--alias", "44:300"},
             alias(44, 300), drawn, "channel memory", {}, {"channel 44: holds channel 300's value"}, false},
            {"channel 16 in channel 17's cell", {"--alias", "16:17"}, alias(16, 17), empty, "channel memory",
             "1 of 27 channels wrong", {"channel 16: holds channel 17's value"}},
            {"channel 17 in channel 16's cell, every channel at 77", {"--fill", "77", "--alias", "17:16"},
             alias(17, 16), odd, "channel memory", "1 of 27 channels wrong", {"channel 16: holds channel 17's value"}},
            {"four faults at once", severalOptions, several, empty, "channel memory", "4 of 27 channels wrong",
             severalFound},
            {"four faults at once, every channel at 255", QStringList{"--fill", "255"} + severalOptions, several, full,
             "channel memory", "4 of 27 channels wrong", severalFound},
            {"scene bit 0 stuck at 0", {"--scene-stuck-bit", "0:0"}, scene, empty, "scene", "3 of 12 values wrong",
             {"scene: bit 0 stuck at 0", "scene 255 read back as 254", "scene 1 read back as 0",
              "scene 85 read back as 84"}},
            {"the channel count ignored", {"--ignore-mode"}, ignoreMode, empty, "channel count", "2 of 3 modes wrong",
             {"mode 2: read channels says 512, expected 128", "mode 2: read data: 513 bytes, expected 129",
              "mode 1: read channels says 512, expected 256", "mode 1: read data: 513 bytes, expected 257"}},
        };
    }();
    return rows;
}
