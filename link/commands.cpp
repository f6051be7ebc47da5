/*
 * Carries one board command from the typed fields to its answer, and records in an Exchange how
 * far it got. The index, the port and the fields are checked first, so a refused command sends
 * nothing and the frame is built from numbers known to be readable. Late bytes are then logged,
 * the frame goes out and the reply is read. A link error while sending or reading becomes a log
 * line and a Lost outcome instead of reaching the caller.
 */
#include "link/commands.h"

#include "link/entry_number.h"
#include "link/link_error.h"
#include "link/serial_link.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace Commands {

namespace {

using Clock = std::chrono::steady_clock;

// The channel count the read-data command expects, as the label shows it.
ByteCount channelCountShown(const ConsoleFields &fields)
{
    const auto shown = wholeNumber16(fields.labelCaption(channelCountLabel));
    // A caption that is not a positive whole number counts as 512. The extra byte is the start
    // code, so "256" expects 257 bytes; the cap keeps the count within the reply buffer, so "5000"
    // expects 2001.
    const int channels = shown && *shown > 0 ? *shown : 512;
    return static_cast<ByteCount>(std::min<int>(channels + 1, receiveEntries));
}

QString refusalOf(const Field &field)
{
    return QStringLiteral("%1 must be a number from %2 to 32767").arg(QLatin1String(field.name)).arg(field.lowest);
}

std::optional<std::int16_t> numberIn(const Field &field, const ConsoleFields &fields)
{
    const auto number = roundedNumber16(fields.entryText(field.entry));
    // The lower limit depends on the field: channel -256 is refused, as its quotient by 256 would
    // be -1 and not 0. The upper limit is that of the 16-bit type.
    if (!number || *number < field.lowest)
        return std::nullopt;
    return number;
}

// The frame, with the fields read in frame order; call only when refusal()
// found nothing.
void buildFrame(const Command &command, const ConsoleFields &fields, Exchange &exchange)
{
    exchange.frame[0] = command.commandByte;
    int at = 1;
    for (const Field *field : command.fields) {
        if (!field)
            continue;
        // The dereference relies on refusal() having accepted this same text. Channel 300 with
        // value 7 makes the frame 1, 1, 44, 7, and sent becomes 4.
        const FrameBytes bytes = field->frameBytes(*numberIn(*field, fields));
        for (int i = 0; i < bytes.count; ++i)
            exchange.frame[static_cast<std::size_t>(at++)] = bytes.bytes[static_cast<std::size_t>(i)];
    }
    exchange.sent = static_cast<ByteCount>(at);
    // This runs before beforeSending can change the channel count label. The channels command is
    // not affected, because its own answer has a fixed length.
    exchange.expected = command.reply.channelCountPlusOne ? channelCountShown(fields) : command.reply.fixed;
}

// Bytes of an earlier reply that came after its window are shown like any
// other bytes received, and kept out of this exchange's answer.
void logLateBytes(ConsoleFields &fields, const QByteArray &late)
{
    constexpr qsizetype mostInOneRecord = std::numeric_limits<ByteCount>::max();
    for (qsizetype from = 0; from < late.size(); from += mostInOneRecord) {
        // A record's length is a ByteCount, so a longer run is split into pieces that fit the
        // type.
        const qsizetype n = std::min(late.size() - from, mostInOneRecord);
        std::vector<ByteValue> values(static_cast<std::size_t>(n));
        for (qsizetype i = 0; i < n; ++i)
            values[static_cast<std::size_t>(i)] = static_cast<unsigned char>(late[from + i]);
        fields.cprint(QStringLiteral("Late"), values, static_cast<ByteCount>(n));
    }
}

} // namespace

QString lostLine(const LinkError &error)
{
    if (error.kind() == LinkError::Kind::DeviceLost)
        return error.message() + QStringLiteral(": exchange stopped; press open to reopen the port");
    return error.message() + QStringLiteral(": exchange stopped");
}

std::optional<QString> refusal(const Command &command, const ConsoleFields &fields)
{
    // Fields are tried in frame order, so with several bad entries the first one is reported.
    for (const Field *field : command.fields)
        if (field && !numberIn(*field, fields))
            return refusalOf(*field);
    return std::nullopt;
}

Exchange runcommand(int index, ConsoleFields &fields, PortObject &port)
{
    Exchange exchange;
    if (index < 0 || index >= count)
        return exchange;
    const Command &command = table[static_cast<std::size_t>(index)];
    if (!port.portOpen()) {
        fields.logline(QStringLiteral("Not sent: the port is not open; press open first"));
        return exchange;
    }
    if (const auto refused = refusal(command, fields)) {
        fields.logline(QStringLiteral("Not sent: ") + *refused);
        return exchange;
    }
    buildFrame(command, fields, exchange);
    if (command.beforeSending)
        command.beforeSending(fields);

    int dropped = 0;
    // The count goes into getbytes() as the number of bytes wanted and is read afterwards as the
    // number that came.
    exchange.received = exchange.expected;
    try {
        // Leftover bytes must be taken out before the frame is sent, or they would be read as the
        // start of the new answer.
        logLateBytes(fields, DMX::lateinput(port));
        fields.cprint(QStringLiteral("Send"), exchange.frame, exchange.sent);
        exchange.sendingAt = Clock::now();
        DMX::sendbytes(exchange.frame, exchange.sent, port);
        // Set after sendbytes() returns, so a send that throws leaves it unset;
        // ChannelSession::take() relies on this to remember values that went out in full.
        exchange.frameWentOut = true;
    } catch (const LinkError &error) {
        fields.logline(lostLine(error));
        exchange.outcome = Outcome::Lost;
        exchange.failure = error.message();
        // The field was preset to the expected count, which would otherwise claim an answer that
        // was not read.
        exchange.received = 0;
        return exchange;
    }
    try {
        DMX::getbytes(exchange.reply, exchange.received, port, dropped);
    } catch (const LinkError &error) {
        if (exchange.received > 0) // part of the answer came before the line failed
            fields.cprint(QStringLiteral("Rec"), exchange.reply, exchange.received);
        fields.logline(lostLine(error));
        exchange.outcome = Outcome::Lost;
        exchange.failure = error.message();
        exchange.endedAt = Clock::now();
        return exchange;
    }
    fields.cprint(QStringLiteral("Rec"), exchange.reply, exchange.received);
    if (dropped > 0)
        fields.logline(QStringLiteral("%1 more bytes arrived than the reply buffer holds; they were dropped").arg(dropped));
    if (command.readBack)
        fields.setLabelCaption(command.readBack->label, command.readBack->value(exchange.reply));
    // A quiet or broken-off answer that raised no error ends as Short, with received telling how
    // much of it came.
    exchange.outcome = exchange.received >= exchange.expected ? Outcome::Complete : Outcome::Short;
    exchange.endedAt = Clock::now();
    return exchange;
}

} // namespace Commands
