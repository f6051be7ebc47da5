/*
 * Hands a test's records and lines to the window's thread as queued calls, and between begin and
 * end a timer has the log take in what it holds.
 */
#include "console/log_feed.h"

#include "console/traffic_log.h"

#include <vector>

namespace {

constexpr auto drawEvery = std::chrono::milliseconds(500);

} // namespace

LogFeed::LogFeed(TrafficLog &log, QString remedy) : QObject(&log), log_(log), remedy_(std::move(remedy))
{
    drawing_.setInterval(drawEvery);
    connect(&drawing_, &QTimer::timeout, this, [this] { log_.putHeldRecords(); });
}

void LogFeed::begin()
{
    log_.holdRecords(true);
    drawing_.start();
}

void LogFeed::end()
{
    drawing_.stop();
    log_.holdRecords(false);
}

void LogFeed::cprint(const QString &t, ConstByteSpan s, ByteCount n)
{
    // The values are the sender's until it returns: a copy goes across.
    std::vector<ByteValue> values(s.begin(), s.begin() + std::clamp<std::ptrdiff_t>(n, 0, std::ssize(s)));
    // Only the copy is clamped: with n at 10 and 6 bytes in s, 6 values are copied while the log
    // is still told 10.
    QMetaObject::invokeMethod(
        this, [this, t, values = std::move(values), n] { log_.cprint(t, values, n); }, Qt::QueuedConnection);
}

void LogFeed::logline(const QString &line)
{
    QMetaObject::invokeMethod(this, [this, line] { log_.logline(line); }, Qt::QueuedConnection);
}
