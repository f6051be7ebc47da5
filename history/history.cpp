/*
 * Keeps the records of board test runs in a SQL database, SQLite or PostgreSQL, and gives them
 * back as the JSON reports they came from or as short lines for a list. Opening comes first: it
 * connects, reads the schema version into version_ and, for a writer, migrates the schema and
 * tries the right to write. record() then puts a run, its checks and their findings in within one
 * transaction, while report() and runs() read them back. Readers never migrate, so both fit their
 * queries to version_ and read NULL for columns an older schema lacks. Failures come back as text
 * through fail(), which also leaves it in lastError_.
 */
#include "history/history.h"

#include "history/history_schema.h"
#include "report/json_report.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUuid>
#include <QVariant>

#include <chrono>
#include <map>
#include <thread>

namespace {

// The zone is turned to UTC and the width is fixed, so comparing two such texts as strings orders
// them by time; runs() filters and sorts on that. 12:00 at +02:00 becomes T10:00:00.000Z.
QString utcText(const QDateTime &time)
{
    return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
}

// A key the report lacks, or one that holds no number, becomes an SQL NULL that still carries the
// int type. A number that is not whole, such as 2.5, comes out of toInt() as 0.
QVariant intOrNull(const QJsonValue &value)
{
    return value.isDouble() ? QVariant(value.toInt()) : QVariant(QMetaType::fromType<int>());
}

QVariant doubleOrNull(const QJsonValue &value)
{
    return value.isDouble() ? QVariant(value.toDouble()) : QVariant(QMetaType::fromType<double>());
}

// Truth values are kept as 1 and 0. NULL means that the report did not say, which report() answers
// by leaving the key out.
QVariant boolOrNull(const QJsonValue &value)
{
    return value.isBool() ? QVariant(value.toBool() ? 1 : 0) : QVariant(QMetaType::fromType<int>());
}

QVariant textOrNull(const QJsonValue &value)
{
    return value.isString() ? QVariant(value.toString()) : QVariant(QMetaType::fromType<QString>());
}

// An empty array gives "[]", so a list the report lacks is also kept as "[]" where the caller
// passes toArray() straight in; arrayOrNull keeps the two apart.
QString compact(const QJsonArray &array)
{
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// An array as compact JSON text; none when the report has none.
QVariant arrayOrNull(const QJsonValue &value)
{
    return value.isArray() ? QVariant(compact(value.toArray())) : QVariant(QMetaType::fromType<QString>());
}

// NULL becomes a JSON null, so a key filled through here is present in the report even when it has
// no value.
QJsonValue jsonOf(const QVariant &value)
{
    if (value.isNull())
        return QJsonValue();
    return QJsonValue::fromVariant(value);
}

// NULL, or text that is not a JSON array, gives an empty array. A caller that must tell "none
// kept" from "kept empty" has to test isNull() first.
QJsonArray arrayOf(const QVariant &text) { return QJsonDocument::fromJson(text.toString().toUtf8()).array(); }

// How long a writer waits for another one to finish before it gives up.
constexpr std::chrono::seconds writersTurn{10};

// Write-ahead logging lets readers go on while one writes. The file keeps
// the mode, but switching to it needs the file to itself, and SQLite does not
// wait its turn for that as it does for a write: a program opening the file
// at the same moment makes the switch fail at once, so it is tried again
// until a writer's turn is over.
std::optional<QString> writeAhead(QSqlDatabase &db)
{
    // One deadline for all the tries together, on the steady clock so that a change of the
    // system's time neither shortens nor stretches it.
    const auto giveUpAt = std::chrono::steady_clock::now() + writersTurn;
    for (;;) {
        QSqlQuery query(db);
        if (query.exec(QStringLiteral("PRAGMA journal_mode=WAL")))
            return std::nullopt; // a file system without it keeps its own mode, as before
        const QSqlError error = query.lastError();
        const bool busy = error.nativeErrorCode() == u"5" || error.nativeErrorCode() == u"6"; // SQLITE_BUSY, _LOCKED
        // Any error other than busy or locked ends the loop at once, as waiting would not cure it.
        // At 5 ms a pause, the 10 seconds allow for about 2000 tries at most.
        if (!busy || std::chrono::steady_clock::now() >= giveUpAt)
            return error.text();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// A finding's optional numbers: the report's keys are the table's columns.
const std::vector<QLatin1String> findingNumbers{
    QLatin1String("channel"), QLatin1String("bit"), QLatin1String("level"), QLatin1String("other_channel"),
    QLatin1String("mode"), QLatin1String("scene"), QLatin1String("expected_bytes"), QLatin1String("received_bytes")};

} // namespace

// The drivers' messages run over several lines; ours are one.
std::optional<QString> History::fail(const QString &what)
{
    // The result always holds a value, even for an empty text, so "return fail(...)" reads as a
    // failure to every caller; success is std::nullopt.
    lastError_ = what.simplified();
    return lastError_;
}

// Connects, then checks the schema: a reader stops once the version is known to be one it can
// read, a writer goes on to migrate and to try a write. The order matters, since migrating and the
// trial both need the connection's timeouts in place.
std::optional<QString> History::open(const HistoryTarget &target, Use use)
{
    const bool sqlite = target.kind == HistoryTarget::Kind::SQLite;
    missing_ = false;
    connection_.add(sqlite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL"));
    // isValid() tells only whether the driver was found; whether the database can be reached shows
    // at open().
    if (!db_.isValid())
        return fail(QStringLiteral("Qt has no %1 driver").arg(sqlite ? "SQLite" : "PostgreSQL"));
    if (sqlite) {
        if (const auto failure = openSQLite(target, use))
            return failure;
    } else {
        db_.setHostName(target.host);
        db_.setPort(target.port);
        db_.setUserName(target.user);
        db_.setDatabaseName(target.database);
        // No call waits longer than its turn: to connect, for a lock, for a
        // statement, or for a server that takes what is sent and never says
        // so. The server's notices would go to standard error line by line
        // through libpq; what goes wrong comes back as an error anyway.
        const auto turn = std::chrono::milliseconds(writersTurn).count();
        // The first marker is the turn in seconds (10), the second the same turn in milliseconds
        // (10000), and one arg() call fills all four places that use it. The third adds the
        // read-only default for a reader, so that the server itself refuses its writes, and is
        // empty for a writer.
        db_.setConnectOptions(
            QStringLiteral("connect_timeout=%1;tcp_user_timeout=%2;keepalives_idle=5;keepalives_interval=2;"
                           "keepalives_count=3;options='-cclient_min_messages=error -cstatement_timeout=%2 "
                           "-clock_timeout=%2 -cidle_in_transaction_session_timeout=%2%3'")
                .arg(std::chrono::seconds(writersTurn).count())
                .arg(turn)
                .arg(use == Use::Read ? QStringLiteral(" -cdefault_transaction_read_only=on") : QString()));
        if (!db_.open())
            return fail(db_.lastError().text());
    }
    const auto version = HistorySchema::versionOf(db_);
    if (!version)
        return fail(QStringLiteral("cannot read its schema version"));
    version_ = *version;
    // A reader leaves an older schema as it is: column() stands in for what it lacks, and version
    // 0 means there are no tables yet. A newer schema is refused, because its columns may not mean
    // what the queries here take them to mean.
    if (use == Use::Read) {
        if (version_ > HistorySchema::currentVersion())
            return fail(QStringLiteral("its schema version is %1, newer than this program's (%2)")
                            .arg(version_)
                            .arg(HistorySchema::currentVersion()));
        return std::nullopt;
    }
    if (const auto failure = HistorySchema::migrate(db_))
        return fail(*failure);
    // The version read before the migration is out of date now, and column() goes by version_.
    version_ = HistorySchema::currentVersion();
    return writable();
}

std::optional<QString> History::openSQLite(const HistoryTarget &target, Use use)
{
    const auto turn = std::chrono::milliseconds(writersTurn).count();
    if (use == Use::Read) {
        // Looked for before opening, so that reading never makes a file. missing_ lets a caller
        // tell a history that does not exist from one that cannot be read.
        if (!QFileInfo(target.path).isFile()) {
            missing_ = true;
            return fail(QStringLiteral("no history at %1").arg(target.path));
        }
        // Read as it stands: a file in write-ahead mode needs its shared
        // memory file beside it, which a folder nobody may write cannot
        // take; such a file is read as one nobody changes meanwhile.
        db_.setDatabaseName(target.path);
        db_.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=%1").arg(turn));
        // SQLite hardly touches the file when it opens it; the first query is what reads it, so a
        // missing shared memory file shows up only here. That is why open() alone does not settle
        // the matter.
        if (db_.open() && QSqlQuery(db_).exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master")))
            return std::nullopt;
        // A new name and new options take effect only at the next open(), so the first connection
        // is closed before they are set.
        db_.close();
        // The path becomes part of a URI, so characters with a meaning there are escaped and only
        // the slashes stay: /data/a?b.db turns into file:/data/a%3Fb.db?immutable=1. Unescaped,
        // the name would end at its own question mark.
        db_.setDatabaseName(QStringLiteral("file:%1?immutable=1")
                                .arg(QString::fromLatin1(QUrl::toPercentEncoding(QFileInfo(target.path).absoluteFilePath(), "/"))));
        // Without the URI option the whole text would be taken as a plain file name. There is no
        // busy timeout, as SQLite takes no locks on a file it is told is immutable.
        db_.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
        if (!db_.open())
            return fail(db_.lastError().text());
        QSqlQuery probe(db_);
        if (!probe.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master")))
            return fail(probe.lastError().text());
        return std::nullopt;
    }
    const QString folder = QFileInfo(target.path).absolutePath();
    // mkpath() also succeeds when the folder is already there.
    if (!QDir().mkpath(folder))
        return fail(QStringLiteral("cannot make the folder %1").arg(folder));
    db_.setDatabaseName(target.path);
    // Several programs write at once: each waits its turn rather than failing.
    db_.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(turn));
    if (!db_.open())
        return fail(db_.lastError().text());
    if (const auto failure = writeAhead(db_))
        return fail(*failure);
    // SQLite holds a run's checks and findings to their run only when asked.
    QSqlQuery query(db_);
    // The setting belongs to the connection, not the file, so each open for writing makes it
    // again. SQLite ignores it inside a transaction, so it is made before any begins.
    if (!query.exec(QStringLiteral("PRAGMA foreign_keys=ON")))
        return fail(query.lastError().text());
    return std::nullopt;
}

QString History::column(const char *name, int since) const
{
    // The result goes into the SQL as it stands, so the name has to be a literal from the code and
    // the query has to call the runs table r. column("exchanges", 3) gives r.exchanges from
    // version 3 on and NULL for version 2.
    return version_ >= since ? QStringLiteral("r.%1").arg(QLatin1String(name)) : QStringLiteral("NULL");
}

// A run it could not keep at the end would be a test not recorded: the
// right to write is tried before the test begins.
std::optional<QString> History::writable()
{
    if (!db_.transaction())
        return fail(db_.lastError().text());
    QSqlQuery probe(db_);
    bool done = probe.prepare(QStringLiteral("DELETE FROM runs WHERE run_id = ?"));
    probe.addBindValue(QString());
    done = done && probe.exec();
    const QString why = probe.lastError().text();
    // Rolled back whether the trial worked or not, so that it changes nothing and holds no lock
    // while the test runs.
    db_.rollback();
    return done ? std::nullopt : fail(why);
}

// A run just made goes through the same JSON as a report read from elsewhere, so both are kept by
// the same rules.
std::optional<QString> History::record(const BoardTest::RunRecord &run) { return record(BoardTest::jsonObject(run)); }

QString runIdOf(const QJsonObject &report)
{
    // An id that parses as a UUID is kept exactly as the report spells it. A missing or malformed
    // one parses to the null UUID and falls through to an id made from the contents.
    const QString given = report.value("run").toString();
    if (!QUuid::fromString(given).isNull())
        return given;
    // A report of a version that gave its runs no id: the same report
    // always comes to the same one.
    static const QUuid reports = QUuid::fromString(u"4a3b0f2e-9d41-4c1e-8f3a-417417417417");
    // A version 5 UUID is a hash of the namespace and the text. QJsonObject holds its keys sorted,
    // so the order they had in the file does not matter, while a change to a value gives another
    // id.
    return QUuid::createUuidV5(reports, QJsonDocument(report).toJson(QJsonDocument::Compact))
        .toString(QUuid::WithoutBraces);
}

// The run, its checks and its findings go in together or not at all. The id and alreadyThere are
// set before the checks are written, so they count only when no failure comes back.
std::optional<QString> History::record(const QJsonObject &report, QString *id, bool *alreadyThere)
{
    const QString runId = runIdOf(report);
    const QDateTime started = QDateTime::fromString(report.value("started").toString(), Qt::ISODateWithMs);
    // Tested before the transaction begins, so there is nothing to roll back yet. The time is
    // needed for started_utc, by which runs() filters and sorts.
    if (!started.isValid())
        return fail(QStringLiteral("the report says no time it started"));
    if (!db_.transaction())
        return fail(db_.lastError().text());
    // From here to the commit each failure has to leave through this, so that the connection is
    // not left inside a transaction. The reason is passed as text, taken from the query before the
    // rollback.
    const auto abandon = [&](const QString &why) {
        db_.rollback();
        return fail(why);
    };
    QSqlQuery run(db_);
    // A run the history has is left as it is: sent twice, it is kept once.
    // A statement that cannot be made (a lock held past its turn) says why.
    const bool prepared = run.prepare(QStringLiteral(
        "INSERT INTO runs (run_id, started, started_utc, recorded_utc, seconds, floor_seconds, tool, tool_version,"
        " port, port_stable, serial, operator_name, station, baud, option_quick, option_keep, verdict, reason,"
        " channels_tested, patterns, answer_delay_median_ms, answer_delay_max_ms, answer_delays_ms, exchanges,"
        " option_separate_restore, values_found)"
        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"
        " ON CONFLICT (run_id) DO NOTHING"));
    if (!prepared)
        return abandon(run.lastError().text());
    // A missing object reads as an empty one: quick and keep then become 0, while separate_restore
    // and the delays become NULL.
    const QJsonObject options = report.value("options").toObject();
    const QJsonObject delays = report.value("answer_delay_ms").toObject();
    const QJsonArray checks = report.value("checks").toArray();
    // The sum is kept with the run so that runs() can show it without adding up the checks. Checks
    // with 10 and 4 exchanges and one that names none make 14.
    int exchanges = 0;
    for (const QJsonValue check : checks)
        exchanges += check.toObject().value("exchanges").toInt();
    // Bound by position: the order must be that of the column list in the INSERT above, and a new
    // column needs its name, its question mark and its value at the same place in all three.
    for (const QVariant &value : {QVariant(runId), QVariant(report.value("started").toString()),
                                  QVariant(utcText(started)), QVariant(utcText(QDateTime::currentDateTimeUtc())),
                                  doubleOrNull(report.value("seconds")), doubleOrNull(report.value("floor_seconds")),
                                  QVariant(report.value("tool").toString()),
                                  QVariant(report.value("version").toString()),
                                  QVariant(report.value("port").toString()), textOrNull(report.value("port_stable")),
                                  QVariant(report.value("serial").toString()),
                                  QVariant(report.value("operator").toString()),
                                  QVariant(report.value("station").toString()),
                                  QVariant(report.value("baud").toInt()),
                                  QVariant(options.value("quick").toBool() ? 1 : 0),
                                  QVariant(options.value("keep").toBool() ? 1 : 0),
                                  QVariant(report.value("verdict").toString()), textOrNull(report.value("reason")),
                                  QVariant(compact(report.value("channels_tested").toArray())),
                                  QVariant(compact(report.value("patterns").toArray())),
                                  doubleOrNull(delays.value("median")), doubleOrNull(delays.value("max")),
                                  arrayOrNull(report.value("answer_delays_ms")), QVariant(exchanges),
                                  boolOrNull(options.value("separate_restore")),
                                  arrayOrNull(report.value("values_found"))})
        run.addBindValue(value);
    if (!run.exec())
        return abandon(run.lastError().text());
    if (id)
        *id = runId;
    if (alreadyThere)
        *alreadyThere = run.numRowsAffected() == 0;
    // No row affected means that the id was there already. This counts as success, but it must
    // return before the checks and findings, or they would be put in for the run already kept.
    if (run.numRowsAffected() == 0) {
        db_.rollback();
        return std::nullopt;
    }

    // Prepared once and run for each check; after exec() binding starts again at the first
    // question mark, so every pass has to bind the full set.
    QSqlQuery check(db_);
    if (!check.prepare(QStringLiteral("INSERT INTO checks (run_id, check_no, name, status, summary, reason, exchanges,"
                                      " seconds) VALUES (?, ?, ?, ?, ?, ?, ?, ?)")))
        return abandon(check.lastError().text());
    QSqlQuery finding(db_);
    QStringList columns{QStringLiteral("run_id"), QStringLiteral("check_no"), QStringLiteral("finding_no"),
                        QStringLiteral("text"), QStringLiteral("command"), QStringLiteral("arguments")};
    // The names and the question marks both come from this list, so they cannot drift apart: 6
    // fixed columns and 8 numbers make 14 of each. A number added to findingNumbers also needs its
    // column in the table.
    columns.append(QStringList(findingNumbers.begin(), findingNumbers.end()));
    if (!finding.prepare(QStringLiteral("INSERT INTO findings (%1) VALUES (%2)")
                             .arg(columns.join(QStringLiteral(", ")),
                                  QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")))))
        return abandon(finding.lastError().text());
    // Positions counted from 0 serve as check_no and finding_no, and report() sorts by them to
    // restore the order. Each check goes in before its findings, as the run did before its checks,
    // so that the row a later one refers to is already there.
    for (qsizetype c = 0; c < checks.size(); ++c) {
        const QJsonObject object = checks[c].toObject();
        for (const QVariant &value :
             {QVariant(runId), QVariant(int(c)), QVariant(object.value("name").toString()),
              QVariant(object.value("status").toString()), QVariant(object.value("summary").toString()),
              textOrNull(object.value("reason")), QVariant(object.value("exchanges").toInt()),
              QVariant(object.value("seconds").toDouble())})
            check.addBindValue(value);
        if (!check.exec())
            return abandon(check.lastError().text());
        const QJsonArray findings = object.value("findings").toArray();
        for (qsizetype f = 0; f < findings.size(); ++f) {
            const QJsonObject found = findings[f].toObject();
            finding.addBindValue(runId);
            finding.addBindValue(int(c));
            finding.addBindValue(int(f));
            finding.addBindValue(found.value("text").toString());
            finding.addBindValue(textOrNull(found.value("command")));
            // A finding without arguments is kept as NULL, one with an empty list as "[]".
            finding.addBindValue(found.contains("arguments") ? QVariant(compact(found.value("arguments").toArray()))
                                                             : QVariant(QMetaType::fromType<QString>()));
            // Same order as the columns appended above, as these are bound by position too.
            for (const QLatin1String key : findingNumbers)
                finding.addBindValue(intOrNull(found.value(key)));
            if (!finding.exec())
                return abandon(finding.lastError().text());
        }
    }
    // A commit that fails leaves the transaction to be rolled back, or the
    // connection would hold it open for every run after.
    if (!db_.commit())
        return abandon(db_.lastError().text());
    return std::nullopt;
}

// Builds the JSON that record() took apart. An empty object stands for a history without tables,
// an unknown id or a failed query.
QJsonObject History::report(const QString &id)
{
    if (version_ == 0)
        return {};
    QSqlQuery run(db_);
    // A column the schema lacks is asked for as NULL, so the positions read below hold for every
    // version. At version 3, for example, 17 to 19 are real columns, while 20 and 21 read as NULL.
    run.prepare(QStringLiteral(
        "SELECT started, seconds, floor_seconds, tool, tool_version, port, port_stable, serial, operator_name,"
        " station, baud, option_quick, option_keep, verdict, reason, channels_tested, patterns,"
        " %1, %2, %3, %4, %5 FROM runs r WHERE run_id = ?")
                    .arg(column("answer_delay_median_ms", 2), column("answer_delay_max_ms", 2),
                         column("answer_delays_ms", 3), column("option_separate_restore", 4),
                         column("values_found", 4)));
    run.addBindValue(id);
    // An unknown id is no error to the driver: the query runs but has no row, and lastError_ ends
    // up empty. A failed query leaves the driver's text there.
    if (!run.exec() || !run.next()) {
        fail(run.lastError().text());
        return {};
    }
    const auto at = [&](int i) { return run.value(i); };
    // The start is given back as the report wrote it, with its own offset; the UTC form serves
    // only for filtering and sorting. Keys filled through jsonOf() stay in the report as null when
    // nothing was kept.
    QJsonObject report{
        {"run", id},
        {"started", at(0).toString()},
        {"seconds", jsonOf(at(1))},
        {"floor_seconds", jsonOf(at(2))},
        {"tool", at(3).toString()},
        {"version", at(4).toString()},
        {"port", at(5).toString()},
        {"port_stable", jsonOf(at(6))},
        {"serial", at(7).toString()},
        {"operator", at(8).toString()},
        {"station", at(9).toString()},
        {"baud", at(10).toInt()},
        {"options", QJsonObject{{"quick", at(11).toInt() != 0}, {"keep", at(12).toInt() != 0}}},
        {"verdict", at(13).toString()},
        {"reason", jsonOf(at(14))},
        {"channels_tested", arrayOf(at(15))},
        {"patterns", arrayOf(at(16))},
        {"answer_delay_ms", QJsonObject{{"median", jsonOf(at(17))}, {"max", jsonOf(at(18))}}},
    };
    if (!at(19).isNull())
        report.insert("answer_delays_ms", arrayOf(at(19)));
    // Runs recorded before the plan and the values found were kept have neither.
    if (!at(20).isNull()) {
        // value() hands out a copy, so the changed options have to be put back into the report.
        QJsonObject options = report.value("options").toObject();
        options.insert("separate_restore", at(20).toInt() != 0);
        report.insert("options", options);
    }
    if (!at(21).isNull())
        report.insert("values_found", arrayOf(at(21)));

    QSqlQuery finding(db_);
    QStringList columns{QStringLiteral("check_no"), QStringLiteral("text"), QStringLiteral("command"),
                        QStringLiteral("arguments")};
    columns.append(QStringList(findingNumbers.begin(), findingNumbers.end()));
    finding.prepare(QStringLiteral("SELECT %1 FROM findings WHERE run_id = ? ORDER BY check_no, finding_no")
                        .arg(columns.join(QStringLiteral(", "))));
    finding.addBindValue(id);
    // The findings are read first and gathered by check_no, so that each check can take its own in
    // one step and one query serves them all.
    std::map<int, QJsonArray> findings;
    if (finding.exec()) {
        while (finding.next()) {
            QJsonObject object{{"text", finding.value(1).toString()}};
            if (!finding.value(2).isNull()) {
                object.insert("command", finding.value(2).toString());
                object.insert("arguments", arrayOf(finding.value(3)));
            }
            // The four columns named first push the numbers along: channel is at 4 and
            // received_bytes, the eighth, at 11. Only numbers that were kept become keys, so a
            // missing one does not turn into 0.
            for (int i = 0; i < int(findingNumbers.size()); ++i)
                if (!finding.value(4 + i).isNull())
                    object.insert(findingNumbers[i], finding.value(4 + i).toInt());
            findings[finding.value(0).toInt()].append(object);
        }
    }
    QSqlQuery check(db_);
    check.prepare(QStringLiteral("SELECT check_no, name, status, summary, reason, exchanges, seconds FROM checks"
                                 " WHERE run_id = ? ORDER BY check_no"));
    check.addBindValue(id);
    QJsonArray checks;
    if (check.exec()) {
        // The lookup in findings makes an empty array for a check that has none, so the key is
        // present for every check.
        while (check.next())
            checks.append(QJsonObject{{"name", check.value(1).toString()},
                                      {"status", check.value(2).toString()},
                                      {"summary", check.value(3).toString()},
                                      {"reason", jsonOf(check.value(4))},
                                      {"findings", findings[check.value(0).toInt()]},
                                      {"exchanges", check.value(5).toInt()},
                                      {"seconds", check.value(6).toDouble()}});
    }
    report.insert("checks", checks);
    return report;
}

// Lists the runs newest first. An empty list can mean no runs or a failed query; lastError_ is
// cleared at the start so that afterwards it tells the two apart.
std::vector<RunLine> History::runs(const RunFilter &filter)
{
    // A history nobody has written to yet holds no runs: no tables to ask.
    lastError_.clear();
    if (version_ == 0)
        return {};
    // The inner SELECT takes the text of the first finding of the first check that has one, and
    // gives NULL for a run without findings. "1 = 1" is always true and lets each filter below add
    // its own AND without asking whether it is the first.
    QString sql = QStringLiteral(
        "SELECT r.run_id, r.started, r.serial, r.verdict, r.reason, r.station, r.port, r.operator_name,"
        " (SELECT f.text FROM findings f WHERE f.run_id = r.run_id ORDER BY f.check_no, f.finding_no LIMIT 1),"
        " %1 FROM runs r WHERE 1 = 1").arg(column("exchanges", 3));
    if (!filter.serial.isEmpty())
        sql += QStringLiteral(" AND r.serial = ?");
    if (filter.since)
        sql += QStringLiteral(" AND r.started_utc >= ?");
    // The UTC form is sorted, as the started texts may carry different offsets and would not sort
    // by time. Runs started at the same moment come with the one recorded last first.
    sql += QStringLiteral(" ORDER BY r.started_utc DESC, r.recorded_utc DESC");
    // A limit of 0 or less means all runs.
    if (filter.limit > 0)
        sql += QStringLiteral(" LIMIT ?");
    QSqlQuery query(db_);
    query.prepare(sql);
    // The tests are repeated in the order in which the clauses were added, because the values are
    // bound by position. With a serial and a limit but no start time, the serial fills the first
    // mark and the limit the second.
    if (!filter.serial.isEmpty())
        query.addBindValue(filter.serial);
    if (filter.since)
        query.addBindValue(utcText(*filter.since));
    if (filter.limit > 0)
        query.addBindValue(filter.limit);
    std::vector<RunLine> lines;
    if (!query.exec()) {
        fail(query.lastError().text());
        return lines;
    }
    lastError_.clear();
    while (query.next()) {
        // These are taken as text, so a reason that is NULL comes out empty.
        RunLine line{.id = query.value(0).toString(),
                     .started = query.value(1).toString(),
                     .serial = query.value(2).toString(),
                     .verdict = query.value(3).toString(),
                     .reason = query.value(4).toString(),
                     .station = query.value(5).toString(),
                     .port = query.value(6).toString(),
                     .operatorName = query.value(7).toString()};
        // Left unset for a run without findings, and the exchanges below for one recorded before
        // they were kept, so that "not known" does not show as an empty text or as 0.
        if (!query.value(8).isNull())
            line.firstFinding = query.value(8).toString();
        if (!query.value(9).isNull())
            line.exchanges = query.value(9).toInt();
        lines.push_back(line);
    }
    return lines;
}
