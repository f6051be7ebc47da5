/*
 * Holds the functions that rows of the command table point to, for making frame bytes and showing
 * answers, and the helpers that look up a row or count its fields.
 */
#include "link/command_table.h"

#include "link/entry_number.h"

#include <algorithm>

namespace Commands {

ByteValue channelHighByte(std::int16_t channel) { return static_cast<ByteValue>(channel / 256); }

// Channel 300 becomes 300 / 256 = 1 and 300 & 255 = 44.
FrameBytes channelBytes(std::int16_t channel) { return {{channelHighByte(channel), lowByte(channel).bytes[0]}, 2}; }

FrameBytes lowByte(std::int16_t number) { return {{static_cast<ByteValue>(number & 255)}, 1}; }

void setChannelCountFromMode(ConsoleFields &fields)
{
    const auto mode = decimalValue(fields.entryText(modeField.entry));
    // Text that gives no number leaves the label as it was, and so does a number such as 3.
    if (!mode)
        return;
    if (*mode == 0)
        fields.setLabelCaption(channelCountLabel, QStringLiteral("512"));
    if (*mode == 1)
        fields.setLabelCaption(channelCountLabel, QStringLiteral("256"));
    if (*mode == 2)
        fields.setLabelCaption(channelCountLabel, QStringLiteral("128"));
}

QString sceneNumber(const ReplyBuffer &reply) { return QString::number(reply[0]); }

// Reply bytes 0 and 2 give 2 × 256 + 0 = 512.
QString channelCountRead(const ReplyBuffer &reply) { return QString::number(reply[1] * 256 + reply[0]); }

const Command *commandNamed(QStringView word)
{
    const auto found = std::find_if(table.begin(), table.end(),
                                    [&](const Command &c) { return word == QLatin1String(c.word); });
    // The pointer leads into the shared table, so the caller must not delete it.
    return found == table.end() ? nullptr : &*found;
}

int fieldCount(const Command &command)
{
    // The array has two slots whatever the command uses, so its size would not tell.
    return static_cast<int>(std::count_if(command.fields.begin(), command.fields.end(),
                                          [](const Field *f) { return f != nullptr; }));
}

} // namespace Commands
