#include "history/history_schema.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace HistorySchema {

namespace {

// Each step as it was first written: never changed afterwards, only added to.
// Both drivers take these texts as they stand.
const std::vector<QStringList> &steps()
{
    static const std::vector<QStringList> all{
        // 1: a run, its checks and its findings, as the JSON report holds them.
        {QStringLiteral("CREATE TABLE runs ("
                        " run_id TEXT PRIMARY KEY,"
                        " started TEXT NOT NULL,"      // ISO 8601 with the station's offset
                        " started_utc TEXT NOT NULL,"  // the same in UTC, for ordering and --since
                        " recorded_utc TEXT NOT NULL,"
                        " seconds DOUBLE PRECISION, floor_seconds DOUBLE PRECISION,"
                        " tool TEXT NOT NULL, tool_version TEXT NOT NULL,"
                        " port TEXT NOT NULL, port_stable TEXT,"
                        " serial TEXT NOT NULL, operator_name TEXT NOT NULL, station TEXT NOT NULL,"
                        " baud INTEGER NOT NULL, option_quick INTEGER NOT NULL, option_keep INTEGER NOT NULL,"
                        " verdict TEXT NOT NULL, reason TEXT,"
                        " channels_tested TEXT NOT NULL, patterns TEXT NOT NULL)"),
         QStringLiteral("CREATE TABLE checks ("
                        " run_id TEXT NOT NULL REFERENCES runs (run_id),"
                        " check_no INTEGER NOT NULL,"
                        " name TEXT NOT NULL, status TEXT NOT NULL, summary TEXT NOT NULL, reason TEXT,"
                        " exchanges INTEGER NOT NULL, seconds DOUBLE PRECISION NOT NULL,"
                        " PRIMARY KEY (run_id, check_no))"),
         QStringLiteral("CREATE TABLE findings ("
                        " run_id TEXT NOT NULL REFERENCES runs (run_id),"
                        " check_no INTEGER NOT NULL, finding_no INTEGER NOT NULL,"
                        " text TEXT NOT NULL,"
                        " channel INTEGER, bit INTEGER, level INTEGER, other_channel INTEGER,"
                        " mode INTEGER, scene INTEGER, command TEXT, arguments TEXT,"
                        " expected_bytes INTEGER, received_bytes INTEGER,"
                        " PRIMARY KEY (run_id, check_no, finding_no))")},
        // 2: the board's answer delays; a serial's runs found without reading them all.
        {QStringLiteral("ALTER TABLE runs ADD COLUMN answer_delay_median_ms DOUBLE PRECISION"),
         QStringLiteral("ALTER TABLE runs ADD COLUMN answer_delay_max_ms DOUBLE PRECISION"),
         QStringLiteral("CREATE INDEX runs_by_serial ON runs (serial, started_utc)"),
         QStringLiteral("CREATE INDEX runs_by_start ON runs (started_utc)")},
        // 3: every answer delay, so that a run read back is the report it came
        // from; how many exchanges a run made, so that one that sent nothing
        // is told apart.
        {QStringLiteral("ALTER TABLE runs ADD COLUMN answer_delays_ms TEXT"),
         QStringLiteral("ALTER TABLE runs ADD COLUMN exchanges INTEGER")},
        // 4: the plan a run followed (the earlier one, to compare with) and the
        // values it found, from which the values its patterns wrote follow.
        {QStringLiteral("ALTER TABLE runs ADD COLUMN option_separate_restore INTEGER"),
         QStringLiteral("ALTER TABLE runs ADD COLUMN values_found TEXT")},
    };
    return all;
}

bool isSQLite(const QSqlDatabase &db) { return db.driverName() == u"QSQLITE"; }

std::optional<QString> run(QSqlDatabase &db, const QString &statement)
{
    QSqlQuery query(db);
    if (!query.exec(statement))
        return query.lastError().text();
    return std::nullopt;
}

// A transaction that holds the write lock from its first statement, so that
// two programs opening a new history at once do not both create it.
std::optional<QString> beginLocked(QSqlDatabase &db)
{
    // Qt's own transaction() sends a plain BEGIN on SQLite, which takes no write lock until the
    // first write; two programs could then both read version 0 before either had created a table.
    if (isSQLite(db))
        return run(db, QStringLiteral("BEGIN IMMEDIATE"));
    if (!db.transaction())
        return db.lastError().text();
    // An advisory lock holds back only those who ask for the same number, so it must stay the same
    // in every program that migrates. PostgreSQL frees it by itself when the transaction ends.
    return run(db, QStringLiteral("SELECT pg_advisory_xact_lock(417417)"));
}

std::optional<QString> commit(QSqlDatabase &db)
{
    // A transaction begun by a plain statement is ended by one too, here and in rollback().
    if (isSQLite(db))
        return run(db, QStringLiteral("COMMIT"));
    if (!db.commit())
        return db.lastError().text();
    return std::nullopt;
}

void rollback(QSqlDatabase &db)
{
    if (isSQLite(db))
        run(db, QStringLiteral("ROLLBACK"));
    else
        db.rollback();
}

std::optional<QString> stepForward(QSqlDatabase &db)
{
    // Created inside the transaction, so a refusal or a failed step further down takes it away
    // again.
    if (!db.tables().contains(QStringLiteral("schema_version")))
        if (const auto failure = run(db, QStringLiteral("CREATE TABLE schema_version (version INTEGER NOT NULL)")))
            return failure;
    const auto found = versionOf(db);
    if (!found)
        return QStringLiteral("cannot read its schema version");
    const int version = *found;
    if (version > currentVersion())
        return QStringLiteral("its schema version is %1, newer than this program's (%2)")
            .arg(version)
            .arg(currentVersion());
    // With two entries, a database at version 1 runs steps()[1] alone, and a new one, at 0, runs
    // both.
    for (int next = version; next < currentVersion(); ++next)
        for (const QString &statement : steps()[next])
            if (const auto failure = run(db, statement))
                return failure;
    if (version == currentVersion())
        return std::nullopt;
    QSqlQuery query(db);
    // At version 0 the table has no row yet, so an UPDATE would change nothing and report no
    // error; later migrations overwrite the one row.
    query.prepare(version == 0 ? QStringLiteral("INSERT INTO schema_version (version) VALUES (?)")
                               : QStringLiteral("UPDATE schema_version SET version = ?"));
    query.addBindValue(currentVersion());
    if (!query.exec())
        return query.lastError().text();
    return std::nullopt;
}

} // namespace

int currentVersion() { return static_cast<int>(steps().size()); }

std::optional<int> versionOf(QSqlDatabase &db)
{
    if (!db.tables().contains(QStringLiteral("schema_version")))
        return 0;
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT MAX(version) FROM schema_version")) || !query.next())
        return std::nullopt;
    // MAX over an empty table still yields one row, holding NULL: the state stepForward() leaves
    // after creating the table, read as version 0.
    return query.value(0).isNull() ? 0 : query.value(0).toInt();
}

std::optional<QString> migrate(QSqlDatabase &db)
{
    if (const auto failure = beginLocked(db))
        return failure;
    if (const auto failure = stepForward(db)) {
        rollback(db);
        return failure;
    }
    return commit(db);
}

} // namespace HistorySchema
