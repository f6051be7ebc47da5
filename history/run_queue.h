#pragma once
// The station's queue of runs a history could not take when they ended (a
// server away or restarted, a lock held, a full disk): an SQLite file beside
// the default history, each run with the history it is to go to and why it
// waits. They go at the next chance, each exactly once: the history keeps a
// run by its id, so one sent twice is still one run.

#include "history/history.h"
#include "history/sql_connection.h"

#include <QJsonObject>
#include <QString>

#include <optional>
#include <vector>

// $XDG_DATA_HOME/q417-test/queue.sqlite3, beside the default history.
QString defaultQueuePath();

struct QueuedRun {
    QString id;
    QJsonObject report;
    QString reason;   // why it waits
    QString queuedAt; // ISO 8601, UTC
};

class RunQueue {
public:
    RunQueue() = default;
    RunQueue(const RunQueue &) = delete;
    RunQueue &operator=(const RunQueue &) = delete;

    // Makes the file when it is not there. Returns why it cannot be used.
    std::optional<QString> open(const QString &path = defaultQueuePath());

    // A run to go to the history `where` (HistoryTarget::describe()), kept
    // whole before anything is sent, so that no ending can lose it.
    std::optional<QString> put(const QString &where, const QString &id, const QJsonObject &report,
                               const QString &reason);
    std::optional<QString> setReason(const QString &where, const QString &id, const QString &reason);
    std::optional<QString> remove(const QString &where, const QString &id);
    // Oldest first; nothing, and why in `failure`, when the queue cannot be read.
    std::vector<QueuedRun> waiting(const QString &where, QString *failure = nullptr);

private:
    SqlConnection connection_;
    QSqlDatabase &db_ = connection_.database();
};

// What sending the waiting runs did.
struct Sending {
    int sent = 0;       // taken by the history, or there already
    int waiting = 0;    // still in the queue
    std::optional<QString> failure; // why the first one that did not go did not
    std::vector<QString> sentIds;
    bool sentRun(const QString &id) const;
};

// Sends the runs waiting for the history `history` has open, at `where`,
// oldest first, each leaving the queue once it is in; one the history does
// not take waits on, with that reason.
Sending sendWaiting(RunQueue &queue, History &history, const QString &where);
