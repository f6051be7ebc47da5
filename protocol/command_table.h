#pragma once
// The board's six commands, one row each: the byte that starts the frame, the
// numbers it carries, how long the answer is, and what of the answer is shown.
// The window's buttons and q417-cmd's command words both come from here.

#include "protocol/argument.h"
#include "serial/byte_buffer.h"
#include "protocol/channel_modes.h"
#include "protocol/session.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

namespace Commands {

enum Index { Data = 0, Channels = 1, Scene = 2, ReadData = 3, ReadScene = 4, ReadChannels = 5 };
inline constexpr int count = 6;

inline constexpr std::size_t sendEntries = 5;
inline constexpr std::size_t receiveEntries = 2001;
using ReplyBuffer = ByteBuffer<receiveEntries>;

// Label1 members the window shows the commands' results in.
inline constexpr int channelCountLabel = 5;
inline constexpr int sceneReadLabel = 6;
inline constexpr int channelsReadLabel = 7;

// The bytes one number of a frame becomes.
struct FrameBytes {
    std::array<ByteValue, 2> bytes{};
    int count = 0;
};

// A number a frame carries: typed into an entry field of the window, or
// given as an argument to q417-cmd.
struct Field {
    int entry;             // Text1 .. Text4
    const char *name;      // as the operator knows it: "Channel"
    const char *argument;  // as q417-cmd's usage names it: "CHANNEL"
    int lowest;            // the smallest number its bytes can carry
    FrameBytes (*frameBytes)(std::int16_t number);
};

// What the answer's length is: a fixed count, or the session's channel
// count plus one for the start code.
struct ReplyLength {
    ByteCount fixed = 0;
    bool channelCountPlusOne = false;
};

// A value read back: the label the window shows it in, what q417-cmd calls
// it, and how it is made from the answer.
struct ReadBack {
    int label;
    const char *name;
    int (*value)(const ReplyBuffer &reply);
};

struct Command {
    Index index;
    const char *word;      // q417-cmd: "read-data"
    const char *caption;   // the button: "&read data"
    const char *summary;   // what it does, for q417-cmd's help
    ByteValue commandByte;
    std::array<const Field *, 2> fields{}; // in frame order; unused ones are null
    ReplyLength reply{};
    std::optional<ReadBack> readBack{};
    // Before anything is sent, and whatever the board then answers.
    void (*beforeSending)(const Arguments &arguments, Session &session) = nullptr;
};

// The channel number goes out high byte first; the high byte is the quotient
// by 256, truncated toward zero, so channels down to -255 give 0.
ByteValue channelHighByte(std::int16_t channel);
FrameBytes channelBytes(std::int16_t channel);
FrameBytes lowByte(std::int16_t number);

// The channels command sets the session's channel count from the mode. The
// mode is compared as a real number, so 0.4 matches no mode and leaves the
// count as it was.
void setChannelCountFromMode(const Arguments &arguments, Session &session);

int sceneNumber(const ReplyBuffer &reply);
// Low byte first, and unsigned: a count of 32768 or more is still a count.
int channelCountRead(const ReplyBuffer &reply);

inline constexpr Field channelField{1, "Channel", "CHANNEL", -255, channelBytes};
inline constexpr Field valueField{2, "Value", "VALUE", -32768, lowByte};
inline constexpr Field modeField{3, "Channel-count mode", "MODE", -32768, lowByte};
inline constexpr Field sceneField{4, "Scene", "SCENE", -32768, lowByte};
// By their entry fields: [n - 1] is Textn's.
inline constexpr std::array<const Field *, 4> entryFields{&channelField, &valueField, &modeField, &sceneField};

inline constexpr std::array<Command, count> table{{
    {.index = Data, .word = "data", .caption = "&data", .summary = "set one channel's value", .commandByte = 1,
     .fields = {&channelField, &valueField}, .reply = {.fixed = 2}},
    {.index = Channels, .word = "channels", .caption = "&channels",
     .summary = "choose the channel count: 0 = 512, 1 = 256, 2 = 128", .commandByte = 2, .fields = {&modeField},
     .reply = {.fixed = 1}, .beforeSending = setChannelCountFromMode},
    {.index = Scene, .word = "scene", .caption = "&scene", .summary = "select a scene", .commandByte = 3,
     .fields = {&sceneField}, .reply = {.fixed = 1}},
    {.index = ReadData, .word = "read-data", .caption = "&read data",
     .summary = "read the start code and every channel's value", .commandByte = 4,
     .reply = {.channelCountPlusOne = true}},
    {.index = ReadScene, .word = "read-scene", .caption = "r&ead scene no.", .summary = "read the scene number",
     .commandByte = 5, .reply = {.fixed = 1},
     .readBack = ReadBack{.label = sceneReadLabel, .name = "scene", .value = sceneNumber}},
    {.index = ReadChannels, .word = "read-channels", .caption = "re&ad channels", .summary = "read the channel count",
     .commandByte = 6, .reply = {.fixed = 2},
     .readBack = ReadBack{.label = channelsReadLabel, .name = "channel count", .value = channelCountRead}},
}};

constexpr bool rowsSitAtTheirIndex()
{
    for (std::size_t i = 0; i < table.size(); ++i)
        if (table[i].index != static_cast<int>(i))
            return false;
    return true;
}
static_assert(rowsSitAtTheirIndex(), "a command's row must sit at its index: the window's buttons are numbered so");

// Label1 members up to the last one a command sets.
constexpr int labelsUsed()
{
    int last = channelCountLabel;
    for (const Command &command : table)
        if (command.readBack)
            last = std::max(last, command.readBack->label);
    return last + 1;
}
inline constexpr int labelCount = labelsUsed();

// The command with this word, or null.
const Command *commandNamed(QStringView word);

// How many numbers the command's frame carries.
int fieldCount(const Command &command);

// How many bytes its frame has: the command byte and its numbers' bytes
// (each field's numbers all take the same number of bytes).
int frameLength(const Command &command);

// Why a field cannot take what was given: "Channel must be a number from
// -255 to 32767".
QString refusalOf(const Field &field);

// The numbers given for a command's fields, in frame order, each read as the
// window's entry fields read it (decimal, a fraction rounded with halves to
// even). The first one its field cannot take gives that field's refusal.
struct ParsedArguments {
    Arguments arguments;            // complete when nothing was refused
    std::optional<QString> refusal;
};
ParsedArguments parseArguments(const Command &command, const QStringList &texts);

} // namespace Commands
