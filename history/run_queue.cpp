/*
 * Keeps runs in an SQLite table until the history they belong to takes them. open() has to succeed
 * before the other calls, since they all work on the one connection it sets up. put() stores a run
 * whole, waiting() reads back those for one history, and sendWaiting() hands them to
 * History::record(), then either removes the row or writes down the new reason. Functions that
 * return an optional text give nothing on success and the error otherwise.
 */
#include "history/run_queue.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QVariant>

#include <algorithm>

namespace {

// Holds a value even when the driver gives no text, so a failed statement is still told apart from
// a done one.
std::optional<QString> failed(const QSqlQuery &query) { return query.lastError().text().simplified(); }

} // namespace

QString defaultQueuePath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("q417-test/queue.sqlite3"));
}

bool Sending::sentRun(const QString &id) const { return std::find(sentIds.begin(), sentIds.end(), id) != sentIds.end(); }

std::optional<QString> RunQueue::open(const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return QStringLiteral("cannot make the folder %1").arg(folder);
    // db_ refers to the handle inside connection_, so this call is what fills it; the validity
    // test below has to come after it.
    connection_.add(QStringLiteral("QSQLITE"));
    if (!db_.isValid())
        return QStringLiteral("Qt has no SQLite driver");
    db_.setDatabaseName(path);
    // The station's own programs may queue at once: each waits its turn.
    db_.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    if (!db_.open())
        return db_.lastError().text().simplified();
    QSqlQuery make(db_);
    // The key is the pair, so one run may wait for two histories but just once for each.
    if (!make.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS queued_runs ("
                                  " history TEXT NOT NULL, run_id TEXT NOT NULL, report TEXT NOT NULL,"
                                  " reason TEXT NOT NULL, queued_utc TEXT NOT NULL,"
                                  " PRIMARY KEY (history, run_id))")))
        return failed(make);
    return std::nullopt;
}

// Putting a run that already waits for this history succeeds and changes nothing: the first
// report, reason and time stay.
std::optional<QString> RunQueue::put(const QString &where, const QString &id, const QJsonObject &report,
                                     const QString &reason)
{
    QSqlQuery query(db_);
    query.prepare(QStringLiteral("INSERT INTO queued_runs (history, run_id, report, reason, queued_utc)"
                                 " VALUES (?, ?, ?, ?, ?) ON CONFLICT (history, run_id) DO NOTHING"));
    query.addBindValue(where);
    query.addBindValue(id);
    query.addBindValue(QString::fromUtf8(QJsonDocument(report).toJson(QJsonDocument::Compact)));
    query.addBindValue(reason);
    // UTC text of fixed layout, so ordering by this column as text is ordering by time.
    query.addBindValue(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
    return query.exec() ? std::nullopt : failed(query);
}

// The queued time is left alone, so a refused run keeps its place in the order. A run that is not
// there is no error.
std::optional<QString> RunQueue::setReason(const QString &where, const QString &id, const QString &reason)
{
    QSqlQuery query(db_);
    query.prepare(QStringLiteral("UPDATE queued_runs SET reason = ? WHERE history = ? AND run_id = ?"));
    query.addBindValue(reason);
    query.addBindValue(where);
    query.addBindValue(id);
    return query.exec() ? std::nullopt : failed(query);
}

std::optional<QString> RunQueue::remove(const QString &where, const QString &id)
{
    QSqlQuery query(db_);
    query.prepare(QStringLiteral("DELETE FROM queued_runs WHERE history = ? AND run_id = ?"));
    query.addBindValue(where);
    query.addBindValue(id);
    return query.exec() ? std::nullopt : failed(query);
}

// `failure` is not touched on success, so the caller passes it in empty. The rows are copied out
// before return, which lets sendWaiting() change the table while it goes through them.
std::vector<QueuedRun> RunQueue::waiting(const QString &where, QString *failure)
{
    QSqlQuery query(db_);
    query.prepare(QStringLiteral(
        "SELECT run_id, report, reason, queued_utc FROM queued_runs WHERE history = ? ORDER BY queued_utc, run_id"));
    query.addBindValue(where);
    std::vector<QueuedRun> runs;
    if (!query.exec()) {
        if (failure)
            *failure = query.lastError().text().simplified();
        return runs;
    }
    while (query.next())
        runs.push_back({query.value(0).toString(),
                        QJsonDocument::fromJson(query.value(1).toString().toUtf8()).object(),
                        query.value(2).toString(), query.value(3).toString()});
    return runs;
}

Sending sendWaiting(RunQueue &queue, History &history, const QString &where)
{
    Sending sending;
    QString failure;
    const std::vector<QueuedRun> runs = queue.waiting(where, &failure);
    if (!failure.isEmpty()) {
        sending.failure = failure;
        return sending;
    }
    // Each is tried: one the history refuses holds no other back.
    for (const QueuedRun &run : runs) {
        // A value here means refused. With three runs waiting and the second refused, sent is 2,
        // waiting is 1 and failure holds the second's reason; a later refusal does not replace it.
        if (const auto refused = history.record(run.report)) {
            if (!sending.failure)
                sending.failure = refused;
            queue.setReason(where, run.id, *refused);
            ++sending.waiting;
            continue;
        }
        // In the history now: should the queue not let go of it, it goes
        // again next time, and is still kept once.
        queue.remove(where, run.id);
        sending.sentIds.push_back(run.id);
        ++sending.sent;
    }
    return sending;
}
