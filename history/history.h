#pragma once
// The run history: every board test run with its identity, times, verdict,
// checks and findings, one transaction each, in an SQLite file or on a
// PostgreSQL server. One object is one connection, used on the thread that
// opened it, as Qt SQL requires.

#include "history/history_target.h"
#include "boardtest/run_record.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QString>

#include <optional>
#include <vector>

// A run as the history lists it.
struct RunLine {
    QString id;
    QString started; // ISO 8601 with the station's offset
    QString serial;
    QString verdict;
    QString reason;  // why it ended in error, or empty
    QString station;
    QString port;
    QString operatorName;
    std::optional<QString> firstFinding{};
    // How many exchanges it made: none when its port never opened, so that
    // nothing reached the board; unknown for a run an older version kept.
    std::optional<int> exchanges{};
};

struct RunFilter {
    QString serial{};             // empty: every serial
    std::optional<QDateTime> since{};
    int limit = 0;                // 0: all
};

class History {
public:
    History();
    ~History();
    History(const History &) = delete;
    History &operator=(const History &) = delete;

    enum class Use { Write, Read };
    // Connects, creates the file and its folder or takes the schema forward,
    // and, to write, makes sure a run can be written. Returns why not.
    std::optional<QString> open(const HistoryTarget &target, Use use = Use::Write);

    // One run, whole, in one transaction: the JSON report's record of it.
    // Returns why it could not be written, or its id in `id`.
    std::optional<QString> record(const BoardTest::RunRecord &run);
    std::optional<QString> record(const QJsonObject &report, QString *id = nullptr);

    // A run read back in the JSON report's shape; an empty object when there is none.
    QJsonObject report(const QString &id);

    // Newest first.
    std::vector<RunLine> runs(const RunFilter &filter);

    // The last error, for a caller whose query came back empty.
    QString lastError() const { return lastError_; }

    QSqlDatabase &database() { return db_; }

private:
    std::optional<QString> writable();
    std::optional<QString> fail(const QString &what);

    QString name_;
    QSqlDatabase db_;
    QString lastError_;
};
