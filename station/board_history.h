#pragma once
// Everything the station asks of the run history, and nothing else does:
// what a scanned board's earlier runs say before it is tested (has it passed,
// how often has it failed since), today's first-pass yield for the shift's
// bar, and whether a run the station made is recorded. The history is opened
// and read off the window's thread, afresh for each question, so that a slow
// or silent server never holds the window up and one that comes back is
// used again.

#include "history/history.h"
#include "run/board_run.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QThread;

// What a board's earlier runs say. Only attempts count: runs that sent the
// board frames (a run whose port never opened did not), and judged it
// (a run stopped part way did not).
struct BoardPast {
    std::optional<QDateTime> passedAt; // its last attempt passed, then
    int failedAttempts = 0;            // its attempts since it last passed, none of which passed
    std::optional<QString> unreadable; // the history could not be read: why
};

// From the board's runs, newest first.
BoardPast pastOf(const std::vector<RunLine> &runs);

// Today's first-pass yield, as `q417-cmd yield --since` today counts it.
struct TodaysYield {
    int boards = 0;
    int passedFirst = 0;
    std::optional<QString> unreadable;
};

// Whether a run is kept in the history, and how the tile says it: "recorded",
// "queued: " and why it waits on the station, or why it is not kept. The reports a folder did not take are said besides.
struct RunKept {
    bool recorded = false;
    QStringList lines;
};
RunKept keptOf(const BoardRunResult &result);

// Asks the history off this thread; the answer comes back on it, to the
// latest question only.
class HistoryLooks final : public QObject {
public:
    HistoryLooks(HistoryChoice choice, QObject *parent);
    // Waits for a look under way.
    ~HistoryLooks() override;

    void lookUpBoard(const QString &serial, std::function<void(const BoardPast &)> answered);
    // Since midnight by the station's clock.
    void lookUpToday(std::function<void(const TodaysYield &)> answered);

private:
    // Opens the history to read; `ask` reads it there and says what it
    // found, or why it could not (`unreadable`), and `answered` hears it here.
    template <typename Answer>
    void look(std::function<Answer(History &)> ask, std::function<void(const Answer &)> answered);

    HistoryChoice choice_;
    int looks_ = 0; // the latest asked
    std::vector<std::unique_ptr<QThread>> threads_;
};
