#include "link/commands.h"

#include "link/entry_number.h"
#include "link/link_error.h"
#include "link/serial_link.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

namespace Commands {

namespace {

struct EntryField {
    int number;         // Text1 .. Text4
    const char *name;   // what the operator knows it as
    int lowest;         // smallest number the frame can carry
};

constexpr EntryField channelField{1, "Channel", -255};
constexpr EntryField valueField{2, "Value", std::numeric_limits<std::int16_t>::min()};
constexpr EntryField modeField{3, "Channel-count mode", std::numeric_limits<std::int16_t>::min()};
constexpr EntryField sceneField{4, "Scene", std::numeric_limits<std::int16_t>::min()};

// Thrown while a frame is built from the fields; nothing has been sent yet.
struct RefusedEntry {
    QString line;
};

std::int16_t readNumber(const ConsoleFields &fields, const EntryField &field)
{
    const auto number = roundedNumber16(fields.entryText(field.number));
    if (!number || *number < field.lowest)
        throw RefusedEntry{QStringLiteral("Not sent: %1 must be a number from %2 to %3")
                               .arg(QLatin1String(field.name))
                               .arg(field.lowest)
                               .arg(std::numeric_limits<std::int16_t>::max())};
    return *number;
}

ByteValue lowByte(std::int16_t n) { return static_cast<ByteValue>(n & 255); }

struct Frame {
    ByteBuffer<sendEntries> bytes{};
    ByteCount count = 0;
    ByteCount replyCount = 0;
};

// The channel count the read-data command expects, as the label shows it.
ByteCount channelCount(const ConsoleFields &fields)
{
    const auto shown = wholeNumber16(fields.labelCaption(channelCountLabel));
    const int channels = shown && *shown > 0 ? *shown : 512;
    return static_cast<ByteCount>(std::min<int>(channels + 1, receiveEntries));
}

// The channel-count label follows the mode the operator typed, compared as a
// real number so that 0.4 matches no mode.
void showChannelMode(ConsoleFields &fields)
{
    const auto mode = decimalValue(fields.entryText(modeField.number));
    if (!mode)
        return;
    if (*mode == 0)
        fields.setLabelCaption(channelCountLabel, QStringLiteral("512"));
    if (*mode == 1)
        fields.setLabelCaption(channelCountLabel, QStringLiteral("256"));
    if (*mode == 2)
        fields.setLabelCaption(channelCountLabel, QStringLiteral("128"));
}

Frame buildFrame(int index, ConsoleFields &fields)
{
    Frame frame;
    auto &b = frame.bytes;
    switch (index) {
    case Data: {
        const std::int16_t channel = readNumber(fields, channelField);
        const std::int16_t value = readNumber(fields, valueField);
        b[0] = 1;
        b[1] = static_cast<ByteValue>(channel / 256);
        b[2] = lowByte(channel);
        b[3] = lowByte(value);
        frame.count = 4;
        frame.replyCount = 2;
        break;
    }
    case Channels:
        b[0] = 2;
        b[1] = lowByte(readNumber(fields, modeField));
        frame.count = 2;
        frame.replyCount = 1;
        showChannelMode(fields);
        break;
    case Scene:
        b[0] = 3;
        b[1] = lowByte(readNumber(fields, sceneField));
        frame.count = 2;
        frame.replyCount = 1;
        break;
    case ReadData:
        b[0] = 4;
        frame.count = 1;
        frame.replyCount = channelCount(fields);
        break;
    case ReadScene:
        b[0] = 5;
        frame.count = 1;
        frame.replyCount = 1;
        break;
    case ReadChannels:
        b[0] = 6;
        frame.count = 1;
        frame.replyCount = 2;
        break;
    }
    return frame;
}

void showReadBack(int index, ConsoleFields &fields, const ByteBuffer<receiveEntries> &recbuf)
{
    if (index == ReadScene)
        fields.setLabelCaption(sceneReadLabel, QString::number(recbuf[0]));
    if (index == ReadChannels) // unsigned: a count of 32768 or more is still a count
        fields.setLabelCaption(channelsReadLabel, QString::number(recbuf[1] * 256 + recbuf[0]));
}

// Bytes of an earlier reply that came after its window are shown like any
// other bytes received, and kept out of this exchange's answer.
void logLateBytes(ConsoleFields &fields, const QByteArray &late)
{
    constexpr qsizetype mostInOneRecord = std::numeric_limits<ByteCount>::max();
    for (qsizetype from = 0; from < late.size(); from += mostInOneRecord) {
        const qsizetype n = std::min(late.size() - from, mostInOneRecord);
        std::vector<ByteValue> values(static_cast<std::size_t>(n));
        for (qsizetype i = 0; i < n; ++i)
            values[static_cast<std::size_t>(i)] = static_cast<unsigned char>(late[from + i]);
        fields.cprint(QStringLiteral("Late"), values, static_cast<ByteCount>(n));
    }
}

QString lostLine(const LinkError &error)
{
    if (error.kind() == LinkError::Kind::DeviceLost)
        return error.message() + QStringLiteral(": exchange stopped; press open to reopen the port");
    return error.message() + QStringLiteral(": exchange stopped");
}

} // namespace

void runcommand(int index, ConsoleFields &fields, PortObject &port)
{
    if (index < 0 || index >= count)
        return;
    if (!port.portOpen()) {
        fields.logline(QStringLiteral("Not sent: the port is not open; press open first"));
        return;
    }

    Frame frame;
    try {
        frame = buildFrame(index, fields);
    } catch (const RefusedEntry &refused) {
        fields.logline(refused.line);
        return;
    }

    ByteBuffer<receiveEntries> recbuf{};
    ByteCount received = frame.replyCount;
    int dropped = 0;
    try {
        logLateBytes(fields, DMX::lateinput(port));
        fields.cprint(QStringLiteral("Send"), frame.bytes, frame.count);
        DMX::sendbytes(frame.bytes, frame.count, port);
    } catch (const LinkError &error) {
        fields.logline(lostLine(error));
        return;
    }
    try {
        DMX::getbytes(recbuf, received, port, dropped);
    } catch (const LinkError &error) {
        if (received > 0) // part of the answer came before the line failed
            fields.cprint(QStringLiteral("Rec"), recbuf, received);
        fields.logline(lostLine(error));
        return;
    }
    fields.cprint(QStringLiteral("Rec"), recbuf, received);
    if (dropped > 0)
        fields.logline(QStringLiteral("%1 more bytes arrived than the reply buffer holds; they were dropped").arg(dropped));
    showReadBack(index, fields, recbuf);
}

} // namespace Commands
