/*
 * Tests several boards side by side, one thread each, while the calling thread prints what they
 * say. Board threads put lines, progress texts and counts into one mutex-guarded Results; the
 * caller empties it, prefixes each line with its board and hands the number of stop requests back
 * through an atomic in each face. Clashing file names and files that cannot be written end the run
 * before the first thread starts. A board's result is read only once its thread has been waited
 * for.
 */
#include "cmd/board_test_many.h"

#include "cmd/complain.h"
#include "cmd/exit_status.h"
#include "cmd/interruption.h"
#include "cmd/test_outcome.h"
#include "base/output_paths.h"

#include <QDateTime>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The one thing the boards' threads share with this one: what they have to
// say, in the order they said it.
struct Results {
    struct Line {
        std::size_t board;
        QString text;
        bool toStandardError;
    };
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Line> lines;
    std::vector<QString> progress; // each board's latest
    std::size_t done = 0;     // boards as their tests leave them
    // Raised after the board's last line is queued, so once it equals the number of boards no
    // further line can come.
    std::size_t finished = 0;
};

// A board's thread telling the one that prints.
class ThreadFace final : public BoardRunEvents {
public:
    ThreadFace(Results &results, std::size_t board) : results_(results), board_(board) {}

    void checkEnded(const BoardTest::CheckResult &check) override
    {
        const QStringList lines = checkEndedLines(check);
        const std::lock_guard lock(results_.mutex);
        // One lock covers the whole check, so another board's lines cannot land between a check
        // and its findings.
        for (const QString &line : lines)
            results_.lines.push_back({board_, line, false});
        results_.changed.notify_one();
    }
    void stepped(const BoardTest::Runner &runner) override
    {
        if (runner.finished() || Clock::now() < nextProgressAt_)
            return;
        nextProgressAt_ = Clock::now() + std::chrono::milliseconds(200);
        const QString text = progressText(runner);
        // Nobody is notified: the printing thread wakes by itself after 100 ms at most, soon
        // enough for progress.
        const std::lock_guard lock(results_.mutex);
        results_.progress[board_] = text;
    }
    int stopsWanted() override { return stops.load(); }
    void boardDone() override
    {
        const std::lock_guard lock(results_.mutex);
        ++results_.done;
        results_.changed.notify_one();
    }
    void complain(const QString &line) override
    {
        const std::lock_guard lock(results_.mutex);
        results_.lines.push_back({board_, line, true});
        results_.changed.notify_one();
    }

    std::atomic<int> stops{0}; // set by the printing thread
    BoardRunResult result;     // read once the thread has ended

private:
    Results &results_;
    std::size_t board_;
    Clock::time_point nextProgressAt_;
};

// One line per board on standard error, drawn again in place. Only on a
// terminal.
class ProgressBlock {
public:
    ProgressBlock() : shown_(isatty(STDERR_FILENO) == 1) {}

    void draw(const QStringList &labels, const std::vector<QString> &texts)
    {
        if (!shown_ || Clock::now() < nextAt_)
            return;
        nextAt_ = Clock::now() + std::chrono::milliseconds(200);
        clear();
        for (std::size_t b = 0; b < texts.size(); ++b)
            std::fprintf(stderr, "%s: %s\033[K\n", labels[static_cast<qsizetype>(b)].toLocal8Bit().constData(),
                         texts[b].toLocal8Bit().constData());
        std::fflush(stderr);
        drawn_ = static_cast<int>(texts.size());
    }
    void clear()
    {
        // Up over the drawn rows, back to the first column, then erase to the end of the screen.
        // With nothing drawn it must stay silent, as terminals take a move of 0 rows for 1 and a
        // line above would be lost.
        if (drawn_ > 0)
            std::fprintf(stderr, "\033[%dA\r\033[J", drawn_);
        drawn_ = 0;
    }

private:
    bool shown_;
    int drawn_ = 0;
    Clock::time_point nextAt_;
};

// The most serious first: a port lost or never opened, a board that failed or
// went silent, a test stopped, a file not kept.
int mostSerious(int a, int b)
{
    // The order is not numeric: with the statuses of the help text, a failed board (4) beside an
    // interrupted one (130) gives 4. Two passed boards match nothing here and fall through to max,
    // which gives 0.
    constexpr int order[] = {ExitStatus::portFailed, ExitStatus::channelsDiffer, ExitStatus::interrupted,
                             ExitStatus::outputFailed};
    for (int status : order)
        if (a == status || b == status)
            return status;
    return std::max(a, b);
}

QString labelOf(const TestedBoard &board) { return board.serial.isEmpty() ? board.port.toString() : board.serial; }

} // namespace

int runSeveralBoards(std::int16_t speed, const BoardTestRequest &request, ScriptOutput &out)
{
    const QDateTime started = QDateTime::currentDateTime();
    QStringList labels;
    // Held by pointer because a BoardRun can be neither copied nor moved, and the threads keep
    // references to it.
    std::vector<std::unique_ptr<BoardRun>> runs;
    for (const TestedBoard &board : request.boards) {
        labels << labelOf(board);
        runs.push_back(std::make_unique<BoardRun>(runRequestFor(board, speed, request), started));
    }
    // Two boards whose names come out alike in one folder would write over
    // each other's files.
    QStringList files;
    for (const auto &run : runs)
        for (const QString &file : run->files()) {
            for (const QString &other : files)
                if (sameFile(file, other)) {
                    complain(QStringLiteral("%1 would be written for two boards; give each board its own "
                                            "--serial (see q417-cmd --help)")
                                 .arg(file));
                    return ExitStatus::usageError;
                }
            files << file;
        }
    // Nothing is sent to any board until every board's files can be kept.
    for (std::size_t b = 0; b < runs.size(); ++b)
        if (const auto failure = runs[b]->prepare()) {
            complain(QStringLiteral("%1: %2; nothing was sent").arg(labels[static_cast<qsizetype>(b)], *failure));
            return ExitStatus::outputFailed;
        }

    Results results;
    results.progress.resize(runs.size());
    std::vector<std::unique_ptr<ThreadFace>> faces;
    std::vector<std::unique_ptr<QThread>> threads;
    for (std::size_t b = 0; b < runs.size(); ++b) {
        faces.push_back(std::make_unique<ThreadFace>(results, b));
        threads.emplace_back(QThread::create([&run = *runs[b], &face = *faces[b], &results, b] {
            face.result = run.run(face);
            // complain takes the mutex itself, so the failures go before the lock below;
            // std::mutex is not recursive and the thread would block on itself.
            for (const QString &failure : face.result.failures())
                face.complain(failure);
            const std::lock_guard lock(results.mutex);
            results.progress[b] = BoardTest::verdictLine(face.result.record);
            ++results.finished;
            results.changed.notify_one();
        }));
        threads.back()->start();
    }

    ProgressBlock progress;
    for (bool allEnded = false; !allEnded;) {
        std::vector<Results::Line> lines;
        std::vector<QString> progressTexts;
        {
            std::unique_lock lock(results.mutex);
            // No condition is tested after the wait: a timeout or a stray wake just makes one more
            // turn, and the timeout keeps stop requests and progress moving while the boards are
            // silent.
            results.changed.wait_for(lock, std::chrono::milliseconds(100));
            lines.swap(results.lines);
            progressTexts = results.progress;
            // Read under the same lock as the swap, so the turn that sees every board finished
            // also holds their last lines and prints them before the loop ends.
            allEnded = results.finished == runs.size();
            // Every board as its test leaves it: what is left is keeping the runs.
            if (results.done == runs.size())
                Interruption::nothingMoreToStop();
        }
        // The progress rows stand just above the cursor, so they are erased before lines are
        // printed there.
        if (!lines.empty())
            progress.clear();
        for (const Results::Line &line : lines) {
            const QString text = labels[static_cast<qsizetype>(line.board)] + QStringLiteral(": ") + line.text;
            line.toStandardError ? complain(text) : out.print(text);
        }
        if (out.closed())
            Interruption::outputClosed();
        for (const auto &face : faces)
            face->stops.store(Interruption::requests());
        if (!allEnded)
            progress.draw(labels, progressTexts);
    }
    // finished is raised while the thread is still running; waiting ends it before its result is
    // read and its QThread destroyed.
    for (const auto &thread : threads)
        thread->wait();
    progress.clear();

    int status = ExitStatus::allComplete;
    int passed = 0;
    // In the order of the boards in the request, whichever ended first.
    for (std::size_t b = 0; b < faces.size(); ++b) {
        const BoardRunResult &result = faces[b]->result;
        out.print(labels[static_cast<qsizetype>(b)] + QStringLiteral(": ") + BoardTest::verdictLine(result.record));
        passed += result.record.verdict == BoardTest::Verdict::Passed ? 1 : 0;
        status = mostSerious(status, statusOf(result));
    }
    out.print(QStringLiteral("%1 of %2 boards passed").arg(passed).arg(faces.size()));
    return withStandardOutput(status, out);
}
