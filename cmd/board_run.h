#pragma once
// One board's test on one port: its files, its line, its plan and its
// reports. q417-cmd runs one in its own thread, or several side by side, each
// on a thread of its own; a run shares nothing with the others and tells its
// face what happens through BoardRunEvents.

#include "cmd/cmd_options.h"

#include "boardtest/runner.h"

#include "protocol/record_file.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

class BoardRunEvents {
public:
    virtual ~BoardRunEvents() = default;
    // A check has ended: its line, then its findings (shortened), indented.
    virtual void checkEnded(const QStringList &lines) = 0;
    // After every step, for a face that shows progress (it picks its moments).
    virtual void stepped(const BoardTest::Plan &plan) = 0;
    // How many requests to end have come for this board: the first stops
    // the test, the second the restore.
    virtual int stopsWanted() = 0;
    // Something that went wrong, for standard error.
    virtual void complain(const QString &line) = 0;
};

struct BoardRunResult {
    BoardTest::Verdict verdict = BoardTest::Verdict::Running;
    QString verdictLine; // "board test: passed, 5 of 5 checks passed in 9.7 s"
    int status = 0;      // the exit status this board alone would give
};

class BoardRun {
public:
    // The board's files are those the request names, and the rest in its
    // report folder under the board's own names.
    BoardRun(TestedBoard board, std::int16_t speed, BoardTestRequest request, QDateTime started);
    ~BoardRun();
    BoardRun(const BoardRun &) = delete;
    BoardRun &operator=(const BoardRun &) = delete;

    // Before anything is sent to any board: every file is checked and the log
    // is made. Why one cannot be written ("cannot write the log to …: …"),
    // or nothing.
    std::optional<QString> prepare();

    // Opens the port, runs the test and writes the reports. On the thread
    // the port is to live on.
    BoardRunResult run(BoardRunEvents &events);

    // The files the run writes, for a check that no two boards share one.
    QStringList files() const { return pathsOf(files_); }

private:
    TestedBoard board_;
    std::int16_t speed_;
    BoardTestRequest request_; // the test's options, the operator, the history
    QDateTime started_;
    ReportFiles files_;
    RecordFile log_; // the records as they come; nowhere without a log
};

// How far a test has come, for a progress line: "channel memory: 40% done,
// 61 s left".
QString progressText(const BoardTest::Plan &plan);

