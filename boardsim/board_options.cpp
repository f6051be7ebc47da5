#include "boardsim/board_options.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>

namespace {

const char *const usage =
    "Usage: q417-board [options]\n"
    "A simulated Q-417 DMX interface on a pseudo-terminal. Prints the device path\n"
    "as its first line, then one line per frame received and per answer sent.\n"
    "\n"
    "  --link PATH         also make PATH a symbolic link to the device\n"
    "  --fast              answer at once instead of 11 bit times per byte\n"
    "  --answer-gap MS     send the first byte of an answer at once and the rest\n"
    "                      MS milliseconds later in one write, as a board that no\n"
    "                      UART paces\n"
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
    "                      may be given more than once\n"
    "other:\n"
    "  -h, --help          print this help and end\n"
    "  --version           print the version and end\n"
    "\n"
    "Exit status: 0 after a stop signal or a planned end, 1 when the pseudo-terminal\n"
    "or the link cannot be made, 64 for a usage error.\n";

// The options that take a whole number, and the least each accepts.
struct CountOption {
    const char *name;
    int BoardOptions::*field;
    long least;
};

constexpr CountOption countOptions[] = {
    {"--answer-gap", &BoardOptions::answerGapMs, 1},   {"--extra-bytes", &BoardOptions::extraBytes, 0},
    {"--byte-delay", &BoardOptions::byteDelayMs, 0},   {"--flood", &BoardOptions::flood, 0},
    {"--hangup-after", &BoardOptions::hangupAfter, 0}, {"--quit-after", &BoardOptions::quitAfter, 0},
    {"--fault-frames", &BoardOptions::faultFrames, 0}, {"--fault-every", &BoardOptions::faultEvery, 1},
};

constexpr long mostCount = 10'000'000;

std::optional<int> readCount(const char *text, long least)
{
    char *end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < least || value > mostCount)
        return std::nullopt;
    return static_cast<int>(value);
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

std::variant<BoardOptions, BoardExit> parseBoardOptions(int argc, char **argv)
{
    const auto refuse = [](const std::string &why) {
        std::fprintf(stderr, "q417-board: %s (see q417-board --help)\n", why.c_str());
        return BoardExit{usageError};
    };
    BoardOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char *next = i + 1 < argc ? argv[i + 1] : nullptr;
        const auto counted = std::find_if(std::begin(countOptions), std::end(countOptions),
                                          [&](const CountOption &option) { return arg == option.name; });
        if (counted != std::end(countOptions)) {
            const auto value = next ? readCount(next, counted->least) : std::nullopt;
            if (!value)
                return refuse(arg + " needs a whole number from " + std::to_string(counted->least) + " to "
                              + std::to_string(mostCount));
            options.*counted->field = *value;
            ++i;
        } else if (arg == "-h" || arg == "--help") {
            std::fputs(usage, stdout);
            return BoardExit{0};
        } else if (arg == "--version") {
            std::fputs("q417-board " Q417_VERSION "\n", stdout);
            return BoardExit{0};
        } else if (arg == "--link") {
            if (!next)
                return refuse("--link needs a path");
            options.linkPath = next;
            ++i;
        } else if (arg == "--fast") {
            options.fast = true;
        } else if (arg == "--no-reply") {
            options.noReply = true;
        } else if (arg == "--short-reply") {
            options.shortReply = true;
        } else if (arg == "--stuck-channel") {
            std::pair<int, std::uint8_t> stuck;
            if (!next || !readStuckChannel(next, stuck))
                return refuse("--stuck-channel needs CHANNEL:VALUE, channel 1-512, value 0-255");
            options.stuckChannels.push_back(stuck);
            ++i;
        } else {
            return refuse("unknown option " + arg);
        }
    }
    return options;
}
