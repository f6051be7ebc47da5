#pragma once
// A simulated board whose frames are timed as it takes them: q417-board
// with its report on a pipe that a thread of its own reads, each "frame"
// line stamped on the steady clock as it comes. For the time from a key
// pressed in a window to the board's first frame.

#include <QString>
#include <QStringList>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <sys/types.h>
#include <thread>
#include <vector>

class TimedBoard {
public:
    using Clock = std::chrono::steady_clock;

    explicit TimedBoard(const QStringList &options = {});
    ~TimedBoard();
    TimedBoard(const TimedBoard &) = delete;
    TimedBoard &operator=(const TimedBoard &) = delete;

    const QString &device() const { return device_; }
    // When the board took its first frame after `after`; nothing if it
    // took none by `deadline`.
    std::optional<Clock::time_point> frameAfter(Clock::time_point after, Clock::time_point deadline);

private:
    void read();

    pid_t pid_ = -1;
    int report_ = -1;
    QString device_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Clock::time_point> frames_;
    std::thread reader_;
};
