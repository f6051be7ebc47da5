// Answers: a scripted port gives arbitrary bytes in arbitrary pieces at
// arbitrary moments around the exchanges, some already waiting before the
// frame goes out, some after the answer is complete, and may fail at any
// read. Every byte it gave is taken exactly once, in the order it came: as
// late bytes before a frame, as part of an answer, or counted as dropped;
// the answer's count is what was stored, its record's text the decimal of
// those bytes; an answer ends short only when its window has run out or the
// line failed.
//
// The moments are a few milliseconds apart, and an answer is never asked for
// more than comes after its frame, so a run takes milliseconds: only a
// machine too slow to keep up sees a window run out.

#include "fake_port.h"
#include "fuzz_input.h"
#include "property.h"
#include "serial/link_error.h"
#include "protocol/record_text.h"
#include "serial/serial_link.h"

#include <algorithm>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr std::size_t replyEntries = 2001;

struct Piece {
    int delayMs; // 0: already waiting when the exchange begins
    QByteArray bytes;
};

QByteArray bytesOfPiece(FuzzInput &input)
{
    if (!input.flag())
        return input.bytes(64);
    // A long run costs the input only four bytes: a flood, cheaply.
    const auto length = input.number(0, 3000);
    const auto first = input.byte();
    QByteArray run(length, '\0');
    for (qsizetype i = 0; i < run.size(); ++i)
        run[i] = static_cast<char>(first + i);
    return run;
}

QString decimalOf(const QByteArray &bytes)
{
    QString text;
    for (const char c : bytes)
        text += QString::number(static_cast<unsigned char>(c)) + u' ';
    return text;
}

// What the port was scripted to give, in the order it arrives, and how much
// of it the link has taken so far.
class Stream {
public:
    void add(const QByteArray &bytes) { scripted_ += bytes; }

    void took(const QByteArray &bytes, const char *property)
    {
        requireEqual(bytes, scripted_.mid(taken_, bytes.size()), property);
        taken_ += bytes.size();
    }
    void dropped(int count)
    {
        require(count >= 0 && taken_ + count <= scripted_.size(), "no more bytes are dropped than came");
        taken_ += count;
    }
    QByteArray left() const { return scripted_.mid(taken_); }

private:
    QByteArray scripted_;
    qsizetype taken_ = 0;
};

// Takes what is still waiting, reopening a port that failed.
QByteArray drain(FakePort &port)
{
    for (;;) {
        try {
            return port.input();
        } catch (const LinkError &) {
            port.setOpen(true);
        }
    }
}

void exchange(FuzzInput &input, FakePort &port, Stream &stream)
{
    std::vector<Piece> pieces(static_cast<std::size_t>(input.number(0, 6)));
    for (Piece &piece : pieces) {
        piece.delayMs = static_cast<int>(input.number(0, 3));
        piece.bytes = bytesOfPiece(input);
    }
    // Scripted in the order they arrive, so that the stream is that order.
    std::stable_sort(pieces.begin(), pieces.end(), [](const Piece &a, const Piece &b) { return a.delayMs < b.delayMs; });
    int comingAfter = 0;
    for (const Piece &piece : pieces) {
        port.arrive(piece.bytes, milliseconds(piece.delayMs));
        stream.add(piece.bytes);
        if (piece.delayMs > 0)
            comingAfter += static_cast<int>(piece.bytes.size());
    }
    const auto allArrived = Clock::now() + milliseconds(pieces.empty() ? 0 : pieces.back().delayMs + 1);
    const auto expected = static_cast<ByteCount>(std::min<long>(input.number(0, 2100), comingAfter));
    const auto room = static_cast<std::size_t>(input.number(1, replyEntries));
    if (const long failingRead = input.number(-1, 3); failingRead >= 0)
        port.loseOnInput(static_cast<int>(failingRead));

    try {
        const QByteArray late = DMX::lateinput(port);
        stream.took(late, "late bytes are the next ones the port gave");
        // A record holds at most 32767 values, its count being 16 bits.
        for (qsizetype from = 0; from < late.size(); from += 32767) {
            const QByteArray part = late.mid(from, 32767);
            std::vector<ByteValue> values;
            for (const char c : part)
                values.push_back(static_cast<unsigned char>(c));
            requireEqual(recordValues(values, static_cast<ByteCount>(values.size())), decimalOf(part),
                         "late bytes are shown in decimal");
        }

        const ByteBuffer<5> frame{4};
        DMX::sendbytes(frame, 1, port);
    } catch (const LinkError &) {
        port.setOpen(true); // and pressed open again
        std::this_thread::sleep_until(allArrived);
        return;
    }

    ByteBuffer<replyEntries> reply;
    reply.fill(-1);
    ByteCount n = expected;
    int dropped = 0;
    bool lost = false;
    const auto began = Clock::now();
    try {
        DMX::getbytes(ByteSpan(reply.data(), room), n, port, dropped);
    } catch (const LinkError &) {
        lost = true;
        port.setOpen(true);
    }
    const bool windowOver = Clock::now() - began > DMX::receiveWindow;

    require(n >= 0 && static_cast<std::size_t>(n) <= room, "the count is within the buffer");
    QByteArray stored;
    for (std::size_t i = 0; i < replyEntries; ++i) {
        if (i < static_cast<std::size_t>(n)) {
            require(reply[i] >= 0 && reply[i] <= 255, "every entry stored holds a byte");
            stored.append(static_cast<char>(reply[i]));
        } else {
            require(reply[i] == -1, "no entry past the count is touched");
        }
    }
    stream.took(stored, "the answer is the next bytes the port gave, as many as the count says");
    stream.dropped(dropped);
    if (dropped > 0)
        require(static_cast<std::size_t>(n) == room && !lost, "bytes are dropped only when the buffer is full");
    require(lost || dropped > 0 || n >= expected || windowOver,
            "an answer ends short only when its window is over or the line failed");
    requireEqual(recordHeader(QStringLiteral("Rec"), n), QStringLiteral("Rec %1 bytes").arg(n),
                 "the record's header gives the count");
    requireEqual(recordValues(reply, n), decimalOf(stored), "the record shows the answer in decimal");
    std::this_thread::sleep_until(allArrived);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzInput input(data, size);
    DMX::setSendPause(std::chrono::microseconds(input.number(0, 2000)));
    FakePort port;
    port.setOpen(true);
    Stream stream;
    for (long exchanges = input.number(1, 3); exchanges > 0; --exchanges)
        exchange(input, port, stream);
    stream.took(drain(port), "what is left on the line is what nobody took");
    requireEqual(stream.left(), QByteArray(), "every byte the port gave was taken");
    return 0;
}
