#include "board_faults.h"

namespace {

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

} // namespace

const std::vector<BoardFault> &boardFaults()
{
    static const std::vector<BoardFault> rows = [] {
        MemoryFaults alias;
        alias.aliases = {{16, 17}};
        MemoryFaults farAlias;
        farAlias.aliases = {{300, 44}};
        MemoryFaults scene;
        scene.sceneStuckBits = {{0, 0}};
        MemoryFaults ignoreMode;
        ignoreMode.ignoreMode = true;
        return std::vector<BoardFault>{
            {"a good board", {}, {}, {}, {}, {}},
            // A fault of the memory is there when the test begins too: what it
            // finds reads through the fault, and reads so again after the restore.
            {"channel 65, bit 3 stuck at 0", {"--stuck-bit", "65:3:0"}, stuckBit(65, 3, 0), "channel memory",
             "1 of 27 channels wrong", {"channel 65: bit 3 stuck at 0"}},
            {"the last channel, bit 7 stuck at 1", {"--stuck-bit", "512:7:1"}, stuckBit(512, 7, 1), "channel memory",
             "1 of 27 channels wrong", {"channel 512: bit 7 stuck at 1"}},
            // The two share one cell: channel 17, written after 16, reads right,
            // and 16 reads what went to 17.
            // Channels no quick test reads: only the full test finds them.
            {"channel 77, bit 3 stuck at 0", {"--stuck-bit", "77:3:0"}, stuckBit(77, 3, 0), "channel memory", {},
             {"channel 77: bit 3 stuck at 0"}, false},
            {"channels 300 and 44 share a cell", {"--alias", "300:44"}, farAlias, "channel memory", {},
             {"channel 44: holds channel 300's value"}, false},
            // Nothing fits but the value read: the finding says what went in
            // and what came out.
            {"channel 5 always reads 0", {"--stuck-channel", "5:0"}, stuckAt(5, 0), "channel memory",
             "1 of 27 channels wrong", {"channel 5: wrote 5, read 0"}},
            {"channels 16 and 17 share a cell", {"--alias", "16:17"}, alias, "channel memory",
             "1 of 27 channels wrong", {"channel 16: holds channel 17's value"}},
            {"scene bit 0 stuck at 0", {"--scene-stuck-bit", "0:0"}, scene, "scene", "3 of 12 values wrong",
             {"scene: bit 0 stuck at 0", "scene 255 read back as 254", "scene 1 read back as 0",
              "scene 85 read back as 84"}},
            {"the channel count ignored", {"--ignore-mode"}, ignoreMode, "channel count", "2 of 3 modes wrong",
             {"mode 2: read channels says 512, expected 128", "mode 2: read data: 513 bytes, expected 129",
              "mode 1: read channels says 512, expected 256", "mode 1: read data: 513 bytes, expected 257"}},
        };
    }();
    return rows;
}
