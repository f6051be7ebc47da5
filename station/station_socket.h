#pragma once
// One socket's flow, from a scan to its verdict: the serial number taken
// and held to the station's rules, the board's earlier runs looked up off
// the window's thread, the retest question asked, then the board test run on
// a thread and a port of the socket's own through the runner every face
// uses, and the run's end shown on the socket's tile. Nothing is sent while
// the rules are being applied or when they refuse; an idle socket's port is
// closed.

#include "run/board_run.h"
#include "station/board_history.h"
#include "station/scan_rules.h"

#include <QObject>
#include <QRegularExpression>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Dialogs;
class LastRunWindow;
class SocketTile;
class ThreadedRun;

// What a scanned board must meet, the same in every socket.
struct StationRules {
    std::optional<QRegularExpression> serialPattern;
    int maxAttempts = 3;
};

class StationSocket final : public QObject {
public:
    // What the socket hears from the station around it, and tells it.
    struct Around {
        // The serials the other sockets hold now.
        std::function<std::vector<SerialInSocket>()> othersBusy;
        // The station is ending: nothing more begins.
        std::function<bool()> ending;
        // A test has begun.
        std::function<void()> began;
        // A run has ended and its result is shown.
        std::function<void(const BoardRunResult &)> ran;
        // Nothing is under way in this socket any more.
        std::function<void()> idle;
    };

    // `request` is every run's but for the serial.
    StationSocket(SocketTile &tile, RunRequest request, StationRules rules, Dialogs &dialogs, Around around,
                  QObject *parent);
    ~StationSocket() override;

    SocketTile &tile() const { return tile_; }
    // Looking up a board, asking about it or testing it.
    bool busy() const { return state_ != State::Idle; }
    bool testing() const { return state_ == State::Testing; }
    bool asking() const { return state_ == State::Asking; }
    // The serial of the board it is busy with.
    const QString &serial() const { return serial_; }
    const std::optional<BoardTest::RunRecord> &lastRecord() const { return lastRecord_; }

    // The scanner's serial number and Enter.
    void scan(const QString &typed);
    // Stop: the board is put back; while it is, the putting back is given up.
    void stop();
    // Stops the checks, but lets the putting back finish.
    void stopAndPutBack();
    // The program ends now: a run stops where it is, the board left as it is.
    void endNow();

private:
    enum class State { Idle, LookingUp, Asking, Testing };

    void rule(const BoardPast &past);
    void start();
    void finish(const std::optional<BoardRunResult> &result, const QString &notStarted);
    void refuse(const QString &why);
    void becomeIdle();
    void showLastRun(LastRunWindow *&window, bool map);

    SocketTile &tile_;
    RunRequest request_;
    StationRules rules_;
    Dialogs &dialogs_;
    Around around_;
    HistoryLooks looks_;
    State state_ = State::Idle;
    QString serial_;
    std::unique_ptr<ThreadedRun> run_;
    std::optional<BoardTest::RunRecord> lastRecord_;
    LastRunWindow *findingsWindow_ = nullptr; // the tile's children, made when first asked for
    LastRunWindow *mapWindow_ = nullptr;
};
