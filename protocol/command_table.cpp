/*
 * Converts between operator text, frame bytes and reply bytes, driven by the command table. Parsed
 * arguments keep both the rounded number, from which frames are made, and the written value, which
 * alone decides the channel count.
 */
#include "protocol/command_table.h"

#include "base/entry_number.h"

namespace Commands {

ByteValue channelHighByte(std::int16_t channel) { return static_cast<ByteValue>(channel / 256); }

// High byte first: channel 300 gives 1 and 44. Division truncates toward zero, so -255 gives 0 and
// 1.
FrameBytes channelBytes(std::int16_t channel) { return {{channelHighByte(channel), lowByte(channel).bytes[0]}, 2}; }

FrameBytes lowByte(std::int16_t number) { return {{static_cast<ByteValue>(number & 255)}, 1}; }

void setChannelCountFromMode(const Arguments &arguments, Session &session)
{
    if (arguments.empty())
        return;
    // The written value must equal a mode exactly; 0.4 or 3 leaves the session's count as it was.
    const double mode = arguments[0].value;
    for (std::size_t m = 0; m < channelsOfModes.size(); ++m)
        if (mode == static_cast<double>(m))
            session.setChannelCount(channelsOfModes[m]);
}

int sceneNumber(const ReplyBuffer &reply) { return reply[0]; }

// Low byte first, the reverse of channelBytes: reply bytes 0 and 2 mean 512.
int channelCountRead(const ReplyBuffer &reply) { return reply[1] * 256 + reply[0]; }

const Command *commandNamed(QStringView word)
{
    const auto found = std::find_if(table.begin(), table.end(),
                                    [&](const Command &c) { return word == QLatin1String(c.word); });
    return found == table.end() ? nullptr : &*found;
}

int fieldCount(const Command &command)
{
    return static_cast<int>(std::count_if(command.fields.begin(), command.fields.end(),
                                          [](const Field *f) { return f != nullptr; }));
}

int frameLength(const Command &command)
{
    // Starts at 1 for the command byte. Each field is encoded with 0 merely to learn its width.
    int length = 1;
    for (const Field *field : command.fields)
        if (field)
            length += field->frameBytes(0).count;
    return length;
}

QString refusalOf(const Field &field)
{
    return QStringLiteral("%1 must be a number from %2 to 32767").arg(QLatin1String(field.name)).arg(field.lowest);
}

ParsedArguments parseArguments(const Command &command, const QStringList &texts)
{
    ParsedArguments parsed;
    qsizetype next = 0;
    for (const Field *field : command.fields) {
        if (!field)
            continue;
        // Empty table slots consume no text, and value() gives an empty string when texts run out.
        const QString text = texts.value(next++);
        const auto number = roundedNumber16(text);
        const auto value = decimalValue(text);
        // The first bad entry ends parsing, so arguments may be partly filled when refusal is set.
        if (!number || !value || *number < field->lowest) {
            parsed.refusal = refusalOf(*field);
            return parsed;
        }
        parsed.arguments.emplace_back(*number, *value);
    }
    return parsed;
}

} // namespace Commands
