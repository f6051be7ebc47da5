#pragma once
// The run history: every board test run with its identity, times, verdict,
// checks and findings, one transaction each, in an SQLite file or on a
// PostgreSQL server, each run once by its id. One object is one connection,
// used on the thread that opened it, as Qt SQL requires. Every call waits
// 10 s at the most, for a server, a lock or another writer.

#include "history/history_target.h"
#include "history/sql_connection.h"
#include "boardtest/run_record.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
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
    History() = default;
    History(const History &) = delete;
    History &operator=(const History &) = delete;

    enum class Use { Write, Read };
    // Connects. To write, it creates the file and its folder or takes the
    // schema forward, and makes sure a run can be written. To read, it
    // changes nothing and creates nothing: a file that is not there is
    // "no history at …" (see missing()), a read-only one in a folder nobody
    // may write is read as it stands, and an older layout is read as it is.
    // Returns why not.
    std::optional<QString> open(const HistoryTarget &target, Use use = Use::Write);
    // The history to read was not there at all.
    bool missing() const { return missing_; }

    // One run, whole, in one transaction: the JSON report's record of it,
    // under the report's own id ("run"), or, for a report without one, an id
    // made from the report itself, so that the same run is never kept twice.
    // Returns why it could not be written; its id in `id`, and whether it
    // was there already in `alreadyThere`.
    std::optional<QString> record(const BoardTest::RunRecord &run);
    std::optional<QString> record(const QJsonObject &report, QString *id = nullptr, bool *alreadyThere = nullptr);

    // A run read back in the JSON report's shape; an empty object when there is none.
    QJsonObject report(const QString &id);

    // Newest first.
    std::vector<RunLine> runs(const RunFilter &filter);

    // The last error, for a caller whose query came back empty.
    QString lastError() const { return lastError_; }

    QSqlDatabase &database() { return db_; }

    // The layout's version the history holds.
    int schemaVersion() const { return version_; }

private:
    std::optional<QString> openSQLite(const HistoryTarget &target, Use use);
    std::optional<QString> writable();
    std::optional<QString> fail(const QString &what);
    // A column the history's layout has, or NULL for an older one's run.
    QString column(const char *name, int since) const;

    SqlConnection connection_;
    QSqlDatabase &db_ = connection_.database();
    QString lastError_;
    int version_ = 0;
    bool missing_ = false;
};

// The id a report is kept under: its own, or one made from its content.
QString runIdOf(const QJsonObject &report);
