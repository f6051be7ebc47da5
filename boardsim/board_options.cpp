#include "boardsim/board_options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char *const usage =
    "usage: q417-board [options]\n"
    "A simulated Q-417 DMX interface on a pseudo-terminal. Prints the device path\n"
    "as its first line, then one line per frame received and per answer sent.\n"
    "\n"
    "  --link PATH         also make PATH a symbolic link to the device\n"
    "  --fast              answer at once instead of 11 bit times per byte\n"
    "faults:\n"
    "  --no-reply          never answer\n"
    "  --short-reply       leave out the last byte of every answer\n"
    "  --extra-bytes N     add N bytes (value 238) to every answer\n"
    "  --byte-delay MS     wait MS milliseconds before each byte of an answer\n"
    "  --flood N           answer every frame with N bytes instead\n"
    "  --hangup-after N    answer N frames, then hang up halfway through the next answer\n"
    "  --quit-after N      answer N frames in full, then end, as an adapter pulled out\n"
    "  --fault-frames N    apply the faults to the first N frames only, then answer normally\n"
    "  --fault-every N     apply the faults to every N-th frame only\n"
    "a channel that does not keep what it is told, in every read data answer:\n"
    "  --stuck-channel N:V channel N (1-512) always reads V (0-255), whatever was set;\n"
    "                      may be given more than once\n";

bool readCount(const char *text, int &out)
{
    char *end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 0 || value > 10'000'000)
        return false;
    out = static_cast<int>(value);
    return true;
}

// "300:0": a channel of the board and a byte value.
bool readStuckChannel(const char *text, std::pair<int, std::uint8_t> &out)
{
    char *end = nullptr;
    const long channel = std::strtol(text, &end, 10);
    if (end == text || *end != ':' || channel < 1 || channel > 512)
        return false;
    const char *valueText = end + 1;
    const long value = std::strtol(valueText, &end, 10);
    if (end == valueText || *end != '\0' || value < 0 || value > 255)
        return false;
    out = {static_cast<int>(channel), static_cast<std::uint8_t>(value)};
    return true;
}

} // namespace

std::optional<BoardOptions> parseBoardOptions(int argc, char **argv)
{
    BoardOptions options;
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        const char *next = i + 1 < argc ? argv[i + 1] : nullptr;
        const auto count = [&](int &out) {
            if (!next || !readCount(next, out)) {
                std::fprintf(stderr, "q417-board: %s needs a whole number\n", arg);
                return false;
            }
            ++i;
            return true;
        };
        if (!std::strcmp(arg, "--help")) {
            std::fputs(usage, stdout);
            return std::nullopt;
        } else if (!std::strcmp(arg, "--link") && next) {
            options.linkPath = next;
            ++i;
        } else if (!std::strcmp(arg, "--fast")) {
            options.fast = true;
        } else if (!std::strcmp(arg, "--no-reply")) {
            options.noReply = true;
        } else if (!std::strcmp(arg, "--short-reply")) {
            options.shortReply = true;
        } else if (!std::strcmp(arg, "--extra-bytes")) {
            if (!count(options.extraBytes))
                return std::nullopt;
        } else if (!std::strcmp(arg, "--byte-delay")) {
            if (!count(options.byteDelayMs))
                return std::nullopt;
        } else if (!std::strcmp(arg, "--flood")) {
            if (!count(options.flood))
                return std::nullopt;
        } else if (!std::strcmp(arg, "--hangup-after")) {
            if (!count(options.hangupAfter))
                return std::nullopt;
        } else if (!std::strcmp(arg, "--quit-after")) {
            if (!count(options.quitAfter))
                return std::nullopt;
        } else if (!std::strcmp(arg, "--fault-frames")) {
            if (!count(options.faultFrames))
                return std::nullopt;
        } else if (!std::strcmp(arg, "--fault-every")) {
            if (!count(options.faultEvery) || options.faultEvery == 0) {
                std::fprintf(stderr, "q417-board: --fault-every needs a number above 0\n");
                return std::nullopt;
            }
        } else if (!std::strcmp(arg, "--stuck-channel")) {
            std::pair<int, std::uint8_t> stuck;
            if (!next || !readStuckChannel(next, stuck)) {
                std::fprintf(stderr, "q417-board: --stuck-channel needs CHANNEL:VALUE, channel 1-512, value 0-255\n");
                return std::nullopt;
            }
            options.stuckChannels.push_back(stuck);
            ++i;
        } else {
            std::fprintf(stderr, "q417-board: unknown option %s\n%s", arg, usage);
            return std::nullopt;
        }
    }
    return options;
}
