#include "serial/serial_link.h"

#include "serial/clock_wait.h"
#include "serial/line_settings.h"
#include "serial/link_error.h"

#include <algorithm>
#include <atomic>
#include <limits>

namespace DMX {

namespace {

using Clock = std::chrono::steady_clock;

// Set on one thread, used on the threads the links run on.
std::atomic<std::chrono::microseconds::rep> sendPause{std::chrono::microseconds(defaultSendPause).count()};

} // namespace

void setSendPause(std::chrono::microseconds pause) { sendPause = pause.count(); }

void openport(const CommPort &commport, std::int16_t speed, PortObject &port)
{
    if (port.portOpen() && !port.lostDevice())
        return;
    port.setCommPort(commport);
    port.setSettings(lineSettingsOf(speed));
    port.open();
}

void sendbytes(ConstByteSpan s, ByteCount n, PortObject &port)
{
    const auto count = std::min<std::size_t>(std::max<ByteCount>(n, 0), s.size());
    const Deadline giveUpAt = Clock::now() + outputWindow;
    for (std::size_t i = 0; i < count; ++i) {
        try {
            port.output(static_cast<char>(s[i] & 0xFF), giveUpAt);
        } catch (const LinkError &error) {
            // Say how far the frame got, so that nobody takes it for sent.
            const QString separator = error.reason().isEmpty() ? QString() : QStringLiteral("; ");
            const QString sent = i == 0 ? QStringLiteral("none of the %1 bytes went out").arg(count)
                                        : QStringLiteral("only %1 of %2 bytes went out").arg(i).arg(count);
            throw LinkError(error.kind(), error.device(), error.reason() + separator + sent);
        }
    }
    const auto pauseEnds = Clock::now() + std::chrono::microseconds(sendPause.load());
    // What the board has answered so far is taken off the line as the pause
    // ends, so that the answer's first read, right after it, is quick.
    sleepUntilPast(pauseEnds, [&port] { port.gatherInput(); });
}

void getbytes(ByteSpan s, ByteCount &n, PortObject &port, int &dropped, int *waits)
{
    const Deadline deadline = Clock::now() + receiveWindow;
    const std::size_t room = std::min<std::size_t>(s.size(), std::numeric_limits<ByteCount>::max());
    std::size_t i = 0;
    dropped = 0;
    const AnswerWait wait(port);
    try {
        for (;;) {
            for (const char c : port.input()) {
                if (i < room)
                    s[i++] = static_cast<unsigned char>(c);
                else
                    ++dropped;
            }
            if (dropped > 0 || Clock::now() > deadline || i >= static_cast<std::size_t>(std::max<ByteCount>(n, 0)))
                break;
            port.waitForInput(deadline, std::max<int>(n, 0) - static_cast<int>(i));
            if (waits)
                ++*waits;
        }
    } catch (const LinkError &) {
        n = static_cast<ByteCount>(i); // what came before the line failed is still there
        throw;
    }
    n = static_cast<ByteCount>(i);
}

QByteArray lateinput(PortObject &port)
{
    return port.input();
}

} // namespace DMX
