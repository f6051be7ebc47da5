/*
 * Chooses between one board and several, and runs a single board on the calling thread. That run
 * reports to OneBoardFace, which prints check lines to the output, keeps one progress line on
 * standard error and answers how many stops are wanted. The progress line is erased before other
 * lines are printed, as both streams may share a terminal.
 */
#include "cmd/board_test_run.h"

#include "cmd/board_test_many.h"
#include "cmd/complain.h"
#include "cmd/exit_status.h"
#include "cmd/interruption.h"
#include "cmd/test_outcome.h"

#include <QDateTime>

#include <chrono>
#include <cstdio>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// One line on standard error, drawn again in place: the check under way,
// how much is done and the time left. Only on a terminal.
class Progress {
public:
    Progress() : shown_(isatty(STDERR_FILENO) == 1) {}

    void show(const BoardTest::Runner &runner)
    {
        // At most one draw in 200 ms; nextAt_ starts at the clock's epoch, so the first call need
        // not wait.
        if (!shown_ || runner.finished() || Clock::now() < nextAt_)
            return;
        nextAt_ = Clock::now() + std::chrono::milliseconds(200);
        std::fprintf(stderr, "\r%s\033[K", progressText(runner).toLocal8Bit().constData());
        std::fflush(stderr);
        drawn_ = true;
    }
    void clear()
    {
        // drawn_ stays false off a terminal, so a redirected standard error gets no control codes
        // from here.
        if (drawn_)
            std::fputs("\r\033[K", stderr);
        drawn_ = false;
    }

private:
    bool shown_;
    bool drawn_ = false;
    Clock::time_point nextAt_;
};

// One board, on this thread: its lines as they are, its progress on one line.
class OneBoardFace final : public BoardRunEvents {
public:
    explicit OneBoardFace(ScriptOutput &out) : out_(out) {}

    void checkEnded(const BoardTest::CheckResult &check) override
    {
        progress_.clear();
        for (const QString &line : checkEndedLines(check))
            out_.print(line);
    }
    void stepped(const BoardTest::Runner &runner) override { progress_.show(runner); }
    int stopsWanted() override
    {
        // The run's question doubles as the check for a closed output, made before the requests
        // are counted so that it can show in this very answer.
        if (out_.closed())
            Interruption::outputClosed();
        return Interruption::requests();
    }
    void complain(const QString &line) override
    {
        progress_.clear();
        ::complain(line);
    }
    void boardDone() override { Interruption::nothingMoreToStop(); }
    void clearProgress() { progress_.clear(); }

private:
    ScriptOutput &out_;
    Progress progress_;
};

int runOneBoard(const TestedBoard &board, std::int16_t speed, const BoardTestRequest &request, ScriptOutput &out)
{
    BoardRun run(runRequestFor(board, speed, request), QDateTime::currentDateTime());
    if (const auto failure = run.prepare()) {
        complain(*failure + QStringLiteral("; nothing was sent"));
        return ExitStatus::outputFailed;
    }
    OneBoardFace face(out);
    const BoardRunResult result = run.run(face);
    // The last progress line may still stand, and the failures below go through the global
    // complain, which knows nothing of it.
    face.clearProgress();
    for (const QString &failure : result.failures())
        complain(failure);
    out.print(BoardTest::verdictLine(result.record));
    return withStandardOutput(statusOf(result), out);
}

} // namespace

int runBoardTest(std::int16_t speed, const BoardTestRequest &request, ScriptOutput &out)
{
    if (request.boards.size() == 1)
        return runOneBoard(request.boards.front(), speed, request, out);
    return runSeveralBoards(speed, request, out);
}
