#pragma once
// One board's test run, the same for every face: its files looked at before
// the first frame, its port opened, the runner driven one exchange at a time
// with the face's requests to stop between two, its reports written whole
// and the run recorded in the history. It runs on the thread its port lives
// on and shares nothing with other runs: q417-cmd runs one, or several side
// by side on threads of their own; the Board test window runs one on a
// thread beside the window's. The face hears what happens through
// BoardRunEvents.

#include "boardtest/runner.h"
#include "history/history_target.h"
#include "protocol/record_file.h"
#include "report/report_files.h"
#include "serial/comm_port.h"
#include "serial/port_object.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// What a face asks of a run.
struct RunRequest {
    QString tool{};       // "q417-cmd", "q417-test": who ran it, for the record
    CommPort port{};
    std::int16_t speed = 0;
    bool quick = false;
    bool keep = false;
    bool separateRestore = false; // the earlier plan, to compare with
    QString serial{};     // cleaned already; may be empty
    QString operatorName{};
    ReportFiles files{};  // as named one by one
    QString reportDir{};  // where each of the four not named goes, under a name of the run's own
    HistoryChoice history{};
    // A history that cannot be written keeps the run from beginning;
    // otherwise the run goes on, and waits on the station for it.
    bool historyRequired = false;
};

// The board test's plan for what a face asks.
BoardTest::Options testOptions(const RunRequest &request);

class BoardRunEvents {
public:
    virtual ~BoardRunEvents() = default;
    // A check has ended.
    virtual void checkEnded(const BoardTest::CheckResult &check) = 0;
    // An exchange has ended, before the runner takes its answer;
    // `mapsChannels` when it was one of the channel map check's.
    virtual void exchanged(const Commands::Exchange &, bool /*mapsChannels*/) {}
    // After every step, for a face that shows progress (it picks its moments).
    virtual void stepped(const BoardTest::Runner &runner) = 0;
    // How many requests to end have come for this board: the first stops
    // the test, the second the putting back.
    virtual int stopsWanted() = 0;
    // The port could not be opened: the system's reason, as it was met.
    virtual void complain(const QString &line) = 0;
    // The board is as the test leaves it; the run is being kept.
    virtual void boardDone() {}
    // Where the exchanges' records go besides the run's log file; nowhere
    // but there by default.
    virtual TrafficSink *records() { return nullptr; }
};

struct BoardRunResult {
    BoardTest::RunRecord record; // where it is kept too (record.keptIn)
    // The files that could not be written, one line each ("cannot write the
    // JUnit report to r.xml: …").
    QStringList fileFailures;

    // Every output not kept: the files', and the history's when the run is
    // neither in it nor queued for it ("cannot write the history to …: …").
    QStringList failures() const;
};

class BoardRun {
public:
    // The run's files are those the request names, and the rest in its report
    // folder under the run's own names.
    BoardRun(RunRequest request, QDateTime started);
    ~BoardRun();
    BoardRun(const BoardRun &) = delete;
    BoardRun &operator=(const BoardRun &) = delete;

    // Before anything is sent: every file is looked at, the log is made and,
    // when it is required, the history opened. Why one cannot be written
    // ("cannot write the log to …: …"), or nothing.
    std::optional<QString> prepare();

    // Opens a port of its own, runs the test and keeps its outputs.
    BoardRunResult run(BoardRunEvents &events);
    // The same on a port lent to it, which it leaves open as it was.
    BoardRunResult run(BoardRunEvents &events, PortObject &port);

    // The files the run writes, for a check that no two runs share one.
    QStringList files() const { return pathsOf(files_); }
    const RunRequest &request() const { return request_; }

private:
    RunRequest request_;
    QDateTime started_;
    QString runId_;
    ReportFiles files_;
    RecordFile log_; // the records as they come; nowhere without a log
};
