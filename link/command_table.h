#pragma once
// The board's six commands, one row each: the byte that starts the frame, the
// numbers it carries, how long the answer is, and what of the answer is shown.
// The window's buttons and q417-cmd's command words both come from here.

#include "link/byte_buffer.h"
#include "link/console_fields.h"

#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <optional>

namespace Commands {

enum Index { Data = 0, Channels = 1, Scene = 2, ReadData = 3, ReadScene = 4, ReadChannels = 5 };
inline constexpr int count = 6;

inline constexpr std::size_t sendEntries = 5;
inline constexpr std::size_t receiveEntries = 2001;
using ReplyBuffer = ByteBuffer<receiveEntries>;

// Label1 members the commands use.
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

// What the answer's length is: a fixed count, or the channel count that the
// window shows beside "Read", plus one for the start code.
struct ReplyLength {
    ByteCount fixed = 0;
    bool channelCountPlusOne = false;
};

// A value read back: the label it is shown in, what q417-cmd calls it, and
// how it is made from the answer.
struct ReadBack {
    int label;
    const char *name;
    QString (*value)(const ReplyBuffer &reply);
};

struct Command {
    Index index;
    const char *word;      // q417-cmd: "read-data"
    const char *caption;   // the button: "&read data"
    const char *summary;   // what it does, for q417-cmd's help
    ByteValue commandByte;
    std::array<const Field *, 2> fields; // in frame order; unused ones are null
    ReplyLength reply;
    std::optional<ReadBack> readBack;
    void (*beforeSending)(ConsoleFields &fields); // or null
};

// The channel number goes out high byte first; the high byte is the quotient
// by 256, truncated toward zero, so channels down to -255 give 0.
ByteValue channelHighByte(std::int16_t channel);
FrameBytes channelBytes(std::int16_t channel);
FrameBytes lowByte(std::int16_t number);

// The channels command sets the channel count from the mode typed, before
// anything is sent and whatever the board then answers. The mode is compared
// as a real number, so 0.4 matches no mode and leaves the count as it was.
void setChannelCountFromMode(ConsoleFields &fields);

QString sceneNumber(const ReplyBuffer &reply);
// Low byte first, and unsigned: a count of 32768 or more is still a count.
QString channelCountRead(const ReplyBuffer &reply);

inline constexpr Field channelField{1, "Channel", "CHANNEL", -255, channelBytes};
inline constexpr Field valueField{2, "Value", "VALUE", -32768, lowByte};
inline constexpr Field modeField{3, "Channel-count mode", "MODE", -32768, lowByte};
inline constexpr Field sceneField{4, "Scene", "SCENE", -32768, lowByte};

inline const std::array<Command, count> table{{
    {Data, "data", "&data", "set one channel's value", 1, {&channelField, &valueField}, {2}, std::nullopt, nullptr},
    {Channels, "channels", "&channels", "choose the channel count: 0 = 512, 1 = 256, 2 = 128", 2, {&modeField}, {1},
     std::nullopt, setChannelCountFromMode},
    {Scene, "scene", "&scene", "select a scene", 3, {&sceneField}, {1}, std::nullopt, nullptr},
    {ReadData, "read-data", "&read data", "read the start code and every channel's value", 4, {}, {0, true},
     std::nullopt, nullptr},
    {ReadScene, "read-scene", "r&ead scene no.", "read the scene number", 5, {}, {1},
     ReadBack{sceneReadLabel, "scene", sceneNumber}, nullptr},
    {ReadChannels, "read-channels", "re&ad channels", "read the channel count", 6, {}, {2},
     ReadBack{channelsReadLabel, "channel count", channelCountRead}, nullptr},
}};

// The command with this word, or null.
const Command *commandNamed(QStringView word);

// How many numbers the command's frame carries.
int fieldCount(const Command &command);

} // namespace Commands
