/*
 * Carries one command to the board and back, and turns what goes wrong on the way into log lines
 * and result fields. exchange() checks the port and the numbers, builds the frame from the
 * command's row, clears out late bytes, then sends and collects the answer. collectRest() may
 * follow to take what still trickles in. Both catch LinkError, so a caller learns of a lost line
 * from the outcome or failure they return.
 */
#include "protocol/commands.h"

#include "serial/serial_link.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace Commands {

namespace {

using Clock = std::chrono::steady_clock;

ByteCount replyLength(const Command &command, const Session &session)
{
    if (!command.reply.channelCountPlusOne)
        return command.reply.fixed;
    // A session count of 512 expects 513 bytes. The clamp keeps the length between the start code
    // alone and the reply buffer's 2001 entries.
    return static_cast<ByteCount>(std::clamp<int>(session.channelCount() + 1, 1, receiveEntries));
}

// The frame, with the arguments in frame order; call only when refusal()
// found nothing.
void buildFrame(const Command &command, const Arguments &arguments, Exchange &exchange)
{
    exchange.frame[0] = command.commandByte;
    // Entry 0 holds the command byte, so the numbers start at 1. The data command with channel 300
    // and value 128 gives 1 1 44 128, and sent becomes 4.
    int at = 1;
    auto argument = arguments.begin();
    for (const Field *field : command.fields) {
        // An unused field takes no argument, so the iterator stays in step with the fields that
        // are set.
        if (!field)
            continue;
        const FrameBytes bytes = field->frameBytes((argument++)->number);
        for (int i = 0; i < bytes.count; ++i)
            exchange.frame[static_cast<std::size_t>(at++)] = bytes.bytes[static_cast<std::size_t>(i)];
    }
    exchange.sent = static_cast<ByteCount>(at);
}

// Bytes of an earlier reply that came after its window are shown like any
// other bytes received, and kept out of this exchange's answer.
void logLateBytes(TrafficSink &sink, const QByteArray &late)
{
    // cprint counts in ByteCount, so a longer run is split into several records. With no late
    // bytes the loop logs nothing.
    constexpr qsizetype mostInOneRecord = std::numeric_limits<ByteCount>::max();
    for (qsizetype from = 0; from < late.size(); from += mostInOneRecord) {
        const qsizetype n = std::min(late.size() - from, mostInOneRecord);
        std::vector<ByteValue> values(static_cast<std::size_t>(n));
        // Where char is signed, the byte 200 would come out as -56 without the cast.
        for (qsizetype i = 0; i < n; ++i)
            values[static_cast<std::size_t>(i)] = static_cast<unsigned char>(late[from + i]);
        sink.cprint(QStringLiteral("Late"), values, static_cast<ByteCount>(n));
    }
}

QString withRemedy(const QString &line, const LinkError &error, const QString &remedy)
{
    // The remedy is added for a lost device alone; other link errors keep their plain line.
    if (error.kind() != LinkError::Kind::DeviceLost || remedy.isEmpty())
        return line;
    return line + QStringLiteral("; ") + remedy;
}

} // namespace

std::optional<int> Exchange::readBack() const
{
    if (!command || !command->readBack)
        return std::nullopt;
    return command->readBack->value(reply);
}

QString notSentLine(const QString &why) { return QStringLiteral("Not sent: ") + why; }

bool portReady(const PortObject &port, TrafficSink &sink)
{
    if (port.portOpen())
        return true;
    sink.logline(notSentLine(QStringLiteral("the port is not open; press open first")));
    return false;
}

std::optional<QString> refusal(const Command &command, const Arguments &arguments)
{
    // Checked first, because the walk below advances through the arguments without looking for
    // their end.
    if (static_cast<int>(arguments.size()) != fieldCount(command))
        return QStringLiteral("%1 takes %2 numbers, not %3")
            .arg(QLatin1String(command.word))
            .arg(fieldCount(command))
            .arg(arguments.size());
    auto argument = arguments.begin();
    for (const Field *field : command.fields)
        if (field && (argument++)->number < field->lowest)
            return refusalOf(*field);
    return std::nullopt;
}

QString lostLine(const LinkError &error, const QString &remedy)
{
    return withRemedy(error.message() + QStringLiteral(": exchange stopped"), error, remedy);
}

QString idleLossLine(const LinkError &error, const QString &remedy)
{
    return withRemedy(error.message(), error, remedy);
}

Exchange exchange(const Command &command, const Arguments &arguments, Session &session, TrafficSink &sink,
                  PortObject &port)
{
    Exchange result;
    result.command = &command;
    result.arguments = arguments;
    if (!portReady(port, sink))
        return result;
    if (const auto refused = refusal(command, arguments)) {
        sink.logline(notSentLine(*refused));
        return result;
    }
    buildFrame(command, arguments, result);
    // Taken before beforeSending can change the session's channel count.
    result.expected = replyLength(command, session);
    // The new channel count stands even when the send below fails; nothing here puts it back.
    if (command.beforeSending)
        command.beforeSending(arguments, session);

    // Starts as the number of bytes to ask for, so the path where sending fails must set it to 0
    // again.
    result.received = result.expected;
    try {
        // Taken before the frame goes out, so that an earlier answer's bytes are not counted as
        // this one's.
        const QByteArray late = DMX::lateinput(port);
        result.lateBefore = static_cast<int>(late.size());
        logLateBytes(sink, late);
        sink.cprint(QStringLiteral("Send"), result.frame, result.sent);
        // Stamped after the record is logged, which keeps the time spent logging out of the
        // measured delay.
        result.sendingAt = Clock::now();
        DMX::sendbytes(result.frame, result.sent, port);
        result.frameWentOut = true;
    } catch (const LinkError &error) {
        sink.logline(lostLine(error, sink.remedyForLoss()));
        result.outcome = Outcome::Lost;
        result.failure = error.message();
        result.received = 0;
        return result;
    }
    try {
        int waits = 0;
        DMX::getbytes(result.reply, result.received, port, result.dropped, &waits);
        result.answeredAt = Clock::now();
        result.answerWaitedFor = waits > 0;
    } catch (const LinkError &error) {
        result.answeredAt = Clock::now();
        if (result.received > 0) // part of the answer came before the line failed
            sink.cprint(QStringLiteral("Rec"), result.reply, result.received);
        sink.logline(lostLine(error, sink.remedyForLoss()));
        result.outcome = Outcome::Lost;
        result.failure = error.message();
        result.endedAt = Clock::now();
        return result;
    }
    sink.cprint(QStringLiteral("Rec"), result.reply, result.received);
    if (result.dropped > 0)
        sink.logline(
            QStringLiteral("%1 more bytes arrived than the reply buffer holds; they were dropped").arg(result.dropped));
    // With 513 expected, 512 received is Short and 513 is Complete; an answer that never came is
    // Short too.
    result.outcome = result.received >= result.expected ? Outcome::Complete : Outcome::Short;
    result.endedAt = Clock::now();
    return result;
}

Rest collectRest(PortObject &port, TrafficSink &sink, std::chrono::milliseconds quiet)
{
    QByteArray rest;
    std::optional<LinkError> loss;
    try {
        const AnswerWait wait(port);
        rest += port.input();
        for (;;) {
            // Each pass starts the quiet time afresh, so the loop goes on as long as bytes keep
            // coming within it.
            port.waitForInput(Clock::now() + quiet, 1);
            const QByteArray more = port.input();
            if (more.isEmpty())
                break;
            rest += more;
        }
    } catch (const LinkError &error) {
        // Kept for later, so that the bytes gathered before the loss are logged ahead of the line
        // that reports it.
        loss = error;
    }
    logLateBytes(sink, rest);
    Rest result{static_cast<int>(rest.size()), std::nullopt};
    if (loss) {
        sink.logline(lostLine(*loss, sink.remedyForLoss()));
        result.failure = loss->message();
    }
    return result;
}

} // namespace Commands
