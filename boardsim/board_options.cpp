/*
 * Turns the command line of the simulated board into a BoardOptions, or into a BoardExit when help
 * or the version was asked for or an argument cannot be used. One loop matches each argument
 * against two tables, one of options with a whole number and one of memory faults, and a chain of
 * named cases takes the rest. The number readers return nothing on bad input, and the loop turns
 * that into a line on stderr and status 64. Pairs of options that exclude each other are compared
 * after the loop, so their order does not matter.
 */
#include "boardsim/board_options.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

// The limits named here are written out again in the tables and checks below and nothing ties the
// two together, so a changed limit has to be changed in both places.
const char *const usage =
    "Usage: q417-board [options]\n"
    "A simulated Q-417 DMX interface on a pseudo-terminal. Prints the device path\n"
    "as its first line, then one line per frame received and per answer sent.\n"
    "\n"
    "  --link PATH         also make PATH a symbolic link to the device, removed at the\n"
    "                      end while it still points there\n"
    "  --fast              answer at once instead of 11 bit times per byte\n"
    "  --answer-gap MS     send the first byte of an answer at once and the rest\n"
    "                      MS milliseconds later in one write, as a board that no\n"
    "                      UART paces\n"
    "  --usb-latency MS    answer as a board behind a USB serial adapter (1-255): the\n"
    "                      bytes gather at the line's pace and reach the line in\n"
    "                      packets of 62; one goes out when 62 have gathered, or MS\n"
    "                      milliseconds after its first byte gathered, whichever\n"
    "                      comes first (the adapter's latency timer); each answer's\n"
    "                      packet sizes are reported on a line \"packets\", and when\n"
    "                      its last packet went out (CLOCK_MONOTONIC, microseconds)\n"
    "                      on a line \"last-packet\"\n"
    "the channels' values when it starts (0 without either):\n"
    "  --fill V            every channel holds V (0-255)\n"
    "  --random-fill SEED  every channel holds a value drawn from SEED (0-4294967295),\n"
    "                      the same values for the same seed\n"
    "faults:\n"
    "  --no-reply          never answer\n"
    "  --short-reply       leave out the last byte of every answer\n"
    "  --extra-bytes N     add N bytes (value 238) to every answer\n"
    "  --byte-delay MS     wait MS milliseconds before each byte of an answer\n"
    "  --flood N           answer every frame with N bytes instead\n"
    "  --flood-after-read-scene N\n"
    "                      once a read scene answer is read, send N bytes more at\n"
    "                      the line's pace\n"
    "  --hangup-after N    answer N frames, then hang up halfway through the next answer\n"
    "  --quit-after N      answer N frames in full, then end, as an adapter pulled out\n"
    "  --silent-after N    answer N frames, then none at all while still taking frames in\n"
    "  --fault-command WORD\n"
    "                      apply the faults above to frames of this command only, named\n"
    "                      by q417-cmd's word (data, read-scene, ...); the next two\n"
    "                      options then count only its frames\n"
    "  --fault-frames N    apply the faults to the first N frames only, then answer normally\n"
    "  --fault-every N     apply the faults to every N-th frame only\n"
    "faults of the memory, in every answer (the three options above leave them alone):\n"
    "  --stuck-channel N:V channel N (1-512) always reads V (0-255), whatever was set\n"
    "  --stuck-bit N:B:L   bit B (0-7) of channel N always reads L (0 or 1)\n"
    "  --alias N:M         channel N reads and writes channel M's value\n"
    "  --scene-stuck-bit B:L\n"
    "                      bit B of the scene always reads L in a read scene answer\n"
    "  --ignore-mode       read channels and read data answer as for 512 channels,\n"
    "                      whatever the mode\n"
    "                      (all but --ignore-mode may be given more than once)\n"
    "other:\n"
    "  -h, --help          print this help and end\n"
    "  --version           print the version and end\n"
    "\n"
    "Exit status: 0 after a stop signal or a planned end, 1 when the pseudo-terminal\n"
    "or the link cannot be made, 64 for a usage error or a --link PATH that is there\n"
    "and is not a symbolic link (it is left as it is).\n";

// Fits an int of 32 bits, which lets readCount narrow a checked value without losing anything.
constexpr long mostCount = 10'000'000;

// The options that take a whole number, and the least and most each accepts.
struct CountOption {
    const char *name;
    // A pointer to the member to fill, so that one branch of the parser can store the value of
    // whichever row matched.
    int BoardOptions::*field;
    long least;
    long most = mostCount;
};

// The least is 1 where 0 would not do: the board takes a remainder by faultEvery, and a gap or
// latency of 0 means the option is off. For hangupAfter, quitAfter and silentAfter 0 is a real
// count, since -1 stands for not given.
constexpr CountOption countOptions[] = {
    {"--answer-gap", &BoardOptions::answerGapMs, 1},   {"--usb-latency", &BoardOptions::usbLatencyMs, 1, 255},
    {"--extra-bytes", &BoardOptions::extraBytes, 0},
    {"--byte-delay", &BoardOptions::byteDelayMs, 0},   {"--flood", &BoardOptions::flood, 0},
    {"--flood-after-read-scene", &BoardOptions::floodAfterReadScene, 0},
    {"--hangup-after", &BoardOptions::hangupAfter, 0}, {"--quit-after", &BoardOptions::quitAfter, 0},
    {"--silent-after", &BoardOptions::silentAfter, 0},
    {"--fault-frames", &BoardOptions::faultFrames, 0}, {"--fault-every", &BoardOptions::faultEvery, 1},
};

// A whole number from `least` to `most`, and nothing after it.
std::optional<long long> wholeNumber(const char *text, long long least, long long most)
{
    // With no digits strtoll leaves `end` at `text`, which refuses an empty argument, and the test
    // of *end refuses "12x". A number too big for long long comes back as the largest one, above
    // each `most` used here, so the range test refuses it without a look at errno.
    char *end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    if (end == text || *end != '\0' || value < least || value > most)
        return std::nullopt;
    return value;
}

std::optional<int> readCount(const char *text, const CountOption &option)
{
    const auto value = wholeNumber(text, option.least, option.most);
    return value ? std::optional<int>(static_cast<int>(*value)) : std::nullopt;
}

struct Range {
    long least;
    long most;
};

// The memory's faults: numbers parted by colons ("77:3:0"), each within its
// range, stored by `add`, which may still refuse them together.
struct FaultOption {
    const char *name;
    // One range for each number, in the order they are typed. `add` indexes its fields in that
    // same order and does not check how many there are, so the two have to change together.
    std::vector<Range> ranges;
    const char *form; // what it needs, in words
    bool (*add)(MemoryFaults &faults, const std::vector<int> &fields);
};

const FaultOption faultOptions[] = {
    {"--stuck-channel", {{1, 512}, {0, 255}}, "CHANNEL:VALUE, channel 1-512, value 0-255",
     [](MemoryFaults &faults, const std::vector<int> &fields) {
         faults.stuckChannels.emplace_back(fields[0], static_cast<std::uint8_t>(fields[1]));
         return true;
     }},
    {"--stuck-bit", {{1, 512}, {0, 7}, {0, 1}}, "CHANNEL:BIT:LEVEL, channel 1-512, bit 0-7, level 0 or 1",
     [](MemoryFaults &faults, const std::vector<int> &fields) {
         faults.stuckBits.push_back({fields[0], StuckBit{fields[1], fields[2]}});
         return true;
     }},
    {"--alias", {{1, 512}, {1, 512}}, "CHANNEL:OTHER, two different channels 1-512",
     [](MemoryFaults &faults, const std::vector<int> &fields) {
         // The ranges look at one number at a time and cannot tell that two are equal. Returning
         // false gives the same message as a number out of range.
         if (fields[0] == fields[1])
             return false;
         faults.aliases.emplace_back(fields[0], fields[1]);
         return true;
     }},
    {"--scene-stuck-bit", {{0, 7}, {0, 1}}, "BIT:LEVEL, bit 0-7, level 0 or 1",
     [](MemoryFaults &faults, const std::vector<int> &fields) {
         faults.sceneStuckBits.push_back({fields[0], fields[1]});
         return true;
     }},
};

// "data, channels, ...": every command word, in the table's order.
std::string commandWords()
{
    std::string words;
    for (const Commands::Command &command : Commands::table)
        words += (words.empty() ? "" : ", ") + std::string(command.word);
    return words;
}

// Reads exactly one number for each range. For "77:3:0" with the ranges of --stuck-bit, strtol
// stops at the first colon with 77, the next round steps over that colon and reads 3, and the last
// reads 0 and leaves `text` at the end.
std::optional<std::vector<int>> readFields(const char *text, const std::vector<Range> &ranges)
{
    std::vector<int> fields;
    for (const Range &range : ranges) {
        // The first number has no colon before it. For "77:3" the third round finds the end of the
        // text here instead of a colon and returns before `text` is read again.
        if (!fields.empty() && *text++ != ':')
            return std::nullopt;
        char *end = nullptr;
        const long value = std::strtol(text, &end, 10);
        if (end == text || value < range.least || value > range.most)
            return std::nullopt;
        fields.push_back(static_cast<int>(value));
        text = end;
    }
    // Refuses what is left after the last number, such as the ":1" of "77:3:0:1" or a letter.
    if (*text != '\0')
        return std::nullopt;
    return fields;
}

} // namespace

std::variant<BoardOptions, BoardExit> parseBoardOptions(int argc, char **argv)
{
    // Both the message and the status are settled here, so a caller only has to return the result,
    // and the options read so far are dropped with it.
    const auto refuse = [](const std::string &why) {
        std::fprintf(stderr, "q417-board: %s (see q417-board --help)\n", why.c_str());
        return BoardExit{usageError};
    };
    BoardOptions options;
    // Counted instead of read back from the options, because --fill 0 leaves the same value as no
    // --fill at all.
    int filled = 0, seeded = 0; // --fill and --random-fill given
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Null after the last argument, so each branch that needs a value tests it before use.
        // Such a branch also steps `i` once more, or the value would be taken for an option in the
        // next round.
        const char *next = i + 1 < argc ? argv[i + 1] : nullptr;
        const auto counted = std::find_if(std::begin(countOptions), std::end(countOptions),
                                          [&](const CountOption &option) { return arg == option.name; });
        const auto fault = std::find_if(std::begin(faultOptions), std::end(faultOptions),
                                        [&](const FaultOption &option) { return arg == option.name; });
        if (fault != std::end(faultOptions)) {
            const auto fields = next ? readFields(next, fault->ranges) : std::nullopt;
            // `add` runs only when every field was read and is in range, so it can index and
            // narrow them without checks of its own.
            if (!fields || !fault->add(options.memory, *fields))
                return refuse(arg + " needs " + fault->form);
            ++i;
        } else if (counted != std::end(countOptions)) {
            const auto value = next ? readCount(next, *counted) : std::nullopt;
            if (!value)
                return refuse(arg + " needs a whole number from " + std::to_string(counted->least) + " to "
                              + std::to_string(counted->most));
            // The arrow binds before the member access, so this stores into the member that the
            // found row names. When an option is given twice, the later value replaces the earlier
            // one.
            options.*counted->field = *value;
            ++i;
        } else if (arg == "-h" || arg == "--help") {
            std::fputs(usage, stdout);
            // Ends at once: arguments after this one are not looked at, while a bad one before it
            // has already been refused.
            return BoardExit{0};
        } else if (arg == "--version") {
            std::fputs("q417-board " Q417_VERSION "\n", stdout);
            return BoardExit{0};
        } else if (arg == "--link") {
            if (!next)
                return refuse("--link needs a path");
            options.linkPath = next;
            ++i;
        } else if (arg == "--fault-command") {
            // The board compares this pointer with the address of an entry in Commands::table, so
            // it must point at the table's own entry, not at a copy.
            options.faultCommand = next ? Commands::commandNamed(QString::fromLocal8Bit(next)) : nullptr;
            if (!options.faultCommand)
                return refuse("--fault-command needs one of " + commandWords()
                              + (next ? std::string(", not ") + next : std::string()));
            ++i;
        } else if (arg == "--fill" || arg == "--random-fill") {
            const bool fill = arg == "--fill";
            // The upper limits are those of the types stored into below, 8 bits for the fill and
            // 32 for the seed, so neither cast changes the value.
            const auto value = next ? wholeNumber(next, 0, fill ? 255 : 4294967295LL) : std::nullopt;
            if (!value)
                return refuse(arg + (fill ? " needs a value from 0 to 255" : " needs a seed from 0 to 4294967295"));
            if (fill)
                options.start.fill = static_cast<std::uint8_t>(*value);
            else
                options.start.randomSeed = static_cast<std::uint32_t>(*value);
            filled += fill;
            seeded += !fill;
            ++i;
        } else if (arg == "--fast") {
            options.fast = true;
        } else if (arg == "--no-reply") {
            options.noReply = true;
        } else if (arg == "--short-reply") {
            options.shortReply = true;
        } else if (arg == "--ignore-mode") {
            options.memory.ignoreMode = true;
        } else {
            return refuse("unknown option " + arg);
        }
    }
    if (filled > 0 && seeded > 0)
        return refuse("--fill and --random-fill are two ways to set the values it starts with; give one");
    // Comparing with 0 is enough to tell that both were given, since the table accepts neither
    // below 1.
    if (options.answerGapMs > 0 && options.usbLatencyMs > 0)
        return refuse("--answer-gap and --usb-latency are two ways to hand an answer over; give one");
    return options;
}
