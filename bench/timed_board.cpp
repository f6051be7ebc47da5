/*
 * Starts the board program as a child with its standard output on a pipe, and notes when each
 * "frame " line arrives. The constructor blocks until the device line is in, then hands the pipe
 * to a reader thread. That thread and frameAfter() share the list of times under one mutex.
 */
#include "timed_board.h"

#include <csignal>
#include <cstdio>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

extern char **environ;

TimedBoard::TimedBoard(const QStringList &options)
{
    int ends[2];
    if (::pipe(ends) != 0)
        return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, ends[0]);
    std::vector<std::string> words{Q417_BOARD_PATH};
    for (const QString &option : options)
        words.push_back(option.toStdString());
    // These pointers lead into words, so words must not grow from here on.
    std::vector<char *> argv;
    for (std::string &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, Q417_BOARD_PATH, &actions, nullptr, argv.data(), environ) != 0)
        pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    report_ = ends[0];
    // The first line is the device; every line after it is read as it comes.
    std::string first;
    char c = 0;
    // One byte at a time, so that nothing past the newline is taken from the reader thread.
    while (::read(report_, &c, 1) == 1 && c != '\n')
        first += c;
    device_ = QString::fromStdString(first);
    reader_ = std::thread([this] { read(); });
}

TimedBoard::~TimedBoard()
{
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    // Ending the child first closes its end of the pipe, which lets the reader's loop finish.
    if (reader_.joinable())
        reader_.join();
    if (report_ >= 0)
        ::close(report_);
}

void TimedBoard::read()
{
    FILE *report = ::fdopen(::dup(report_), "r");
    if (!report)
        return;
    char line[8192];
    while (std::fgets(line, sizeof line, report)) {
        // Taken before the lock, so that waiting for it does not delay the time.
        const auto now = Clock::now();
        if (std::string(line).rfind("frame ", 0) != 0)
            continue;
        const std::lock_guard lock(mutex_);
        frames_.push_back(now);
        changed_.notify_all();
    }
    std::fclose(report);
}

std::optional<TimedBoard::Clock::time_point> TimedBoard::frameAfter(Clock::time_point after,
                                                                   Clock::time_point deadline)
{
    std::unique_lock lock(mutex_);
    std::optional<Clock::time_point> found;
    // With frames at 10, 30 and 50 ms and after at 20, this finds 30; at the deadline found stays
    // empty.
    changed_.wait_until(lock, deadline, [&] {
        for (const Clock::time_point frame : frames_)
            if (frame >= after) {
                found = frame;
                return true;
            }
        return false;
    });
    return found;
}
