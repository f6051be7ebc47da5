// The run history on real databases: an SQLite file and a PostgreSQL server
// the test starts. A run goes in and comes back whole, the schema is made
// and versioned, an older history is taken forward, and two writers at once
// lose nothing.

#include "history/history.h"
#include "history/history_schema.h"
#include "history/history_yield.h"
#include "postgres_server.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <QUuid>

#include <atomic>
#include <memory>
#include <set>
#include <thread>

namespace {

// A failed run as the JSON report has it, with every kind of finding.
const char *const failedRun = R"({
  "tool": "q417-cmd", "version": "1.1.0", "port": "/dev/ttyUSB0",
  "port_stable": "/dev/serial/by-id/usb-FTDI_FT232R_A10K1234-if00-port0",
  "serial": "SN0042", "operator": "Ann O'Neil", "station": "bench-2", "baud": 19200,
  "started": "2026-12-15T09:30:00.125+01:00", "seconds": 104.25, "floor_seconds": 103.875,
  "verdict": "failed", "reason": null,
  "options": {"quick": true, "keep": false, "separate_restore": true},
  "channels_tested": [1, 2, 65, 512], "values_found": [0, 255, null, 77], "patterns": ["all 0", "all 255"],
  "checks": [
    {"name": "answers", "status": "failed", "summary": "1 answer of the wrong length", "reason": null,
     "exchanges": 3, "seconds": 0.5,
     "findings": [{"text": "scene 85: 0 bytes, expected 1", "command": "scene", "arguments": [85],
                   "expected_bytes": 1, "received_bytes": 0}]},
    {"name": "channel memory", "status": "failed", "summary": "2 of 4 channels wrong", "reason": null,
     "exchanges": 40, "seconds": 100.125,
     "findings": [{"text": "channel 65: bit 3 stuck at 0", "channel": 65, "bit": 3, "level": 0},
                  {"text": "channel 2: holds channel 1's value", "channel": 2, "other_channel": 1},
                  {"text": "mode 2: 256 channels, expected 128", "mode": 2},
                  {"text": "scene: read 7, wrote 85", "scene": 85}]},
    {"name": "restore", "status": "error", "summary": "", "reason": "no answer",
     "exchanges": 1, "seconds": 1.0, "findings": []}
  ],
  "answer_delay_ms": {"median": 1.25, "max": 3.5}
})";

QJsonObject reportObject(const char *json) { return QJsonDocument::fromJson(json).object(); }

// A connection of the test's own, for what the history would never write.
struct RawConnection {
    explicit RawConnection(const HistoryTarget &target)
    {
        const bool sqlite = target.kind == HistoryTarget::Kind::SQLite;
        QSqlDatabase db = QSqlDatabase::addDatabase(sqlite ? "QSQLITE" : "QPSQL", name);
        if (sqlite) {
            QDir().mkpath(QFileInfo(target.path).absolutePath());
            db.setDatabaseName(target.path);
        } else {
            db.setHostName(target.host);
            db.setPort(target.port);
            db.setUserName(target.user);
            db.setDatabaseName(target.database);
        }
        db.open();
    }
    ~RawConnection() { QSqlDatabase::removeDatabase(name); }
    QSqlDatabase db() const { return QSqlDatabase::database(name); }
    const QString name = QStringLiteral("raw");
};

// A run of a board: `serial`, started at `started`, with this verdict.
QJsonObject runOf(const QString &serial, const QString &started, const QString &verdict)
{
    QJsonObject run = reportObject(failedRun);
    run["run"] = QUuid::createUuid().toString(QUuid::WithoutBraces);
    run["serial"] = serial;
    run["started"] = started;
    run["verdict"] = verdict;
    return run;
}

} // namespace

class TestHistory : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    std::unique_ptr<FreshHistories> histories_;

    // A new, empty history of the row's kind.
    HistoryTarget freshTarget()
    {
        QFETCH(QString, backend);
        return std::get<HistoryTarget>(historyTarget(histories_->make(backend)));
    }

    static void backends() { FreshHistories::backendRows(); }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        histories_ = std::make_unique<FreshHistories>();
        // Where CI runs, a server that does not start is a failure, not a skip.
        QVERIFY2(histories_->started(), qPrintable(histories_->failure()));
    }

    void cleanupTestCase() { histories_.reset(); }

    void runReadBackWhole_data() { backends(); }
    void runReadBackWhole()
    {
        History history;
        const auto failure = history.open(freshTarget());
        QVERIFY2(!failure, qPrintable(failure.value_or(QString())));
        QString id;
        bool alreadyThere = true;
        QVERIFY(!history.record(reportObject(failedRun), &id, &alreadyThere));
        QVERIFY(!alreadyThere);
        // A report without an id of its own is kept under one made from it.
        QVERIFY2(!QUuid::fromString(id).isNull(), qPrintable(id));
        QJsonObject expected = reportObject(failedRun);
        expected["run"] = id;
        QCOMPARE(history.report(id), expected);
        // Sent again, it is the same run, kept once.
        QString again;
        QVERIFY(!history.record(reportObject(failedRun), &again, &alreadyThere));
        QVERIFY(alreadyThere);
        QCOMPARE(again, id);
        QCOMPARE(history.runs({}).size(), std::size_t(1));
        // A report's own id is kept as it stands.
        QJsonObject own = reportObject(failedRun);
        own["run"] = "0f5c2b8e-3d6a-4b7e-9c1d-2e3f4a5b6c7d";
        QVERIFY(!history.record(own, &again));
        QCOMPARE(again, QStringLiteral("0f5c2b8e-3d6a-4b7e-9c1d-2e3f4a5b6c7d"));
        QCOMPARE(history.report(again), own);
    }

    void schemaMadeAndVersioned_data() { backends(); }
    void schemaMadeAndVersioned()
    {
        const HistoryTarget target = freshTarget();
        {
            History history;
            QVERIFY(!history.open(target));
            QCOMPARE(HistorySchema::versionOf(history.database()), std::optional(4));
            QSqlQuery rows(history.database());
            QVERIFY(rows.exec("SELECT COUNT(*) FROM schema_version"));
            QVERIFY(rows.next());
            QCOMPARE(rows.value(0).toInt(), 1);
        }
        // Opened again, it is left as it is.
        History again;
        QVERIFY(!again.open(target));
        QCOMPARE(HistorySchema::versionOf(again.database()), std::optional(4));
    }

    void sqliteFileWritesAhead_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::newRow("SQLite file") << QStringLiteral("SQLite");
    }
    void sqliteFileWritesAhead()
    {
        History history;
        QVERIFY(!history.open(freshTarget()));
        QSqlQuery mode(history.database());
        QVERIFY(mode.exec("PRAGMA journal_mode"));
        QVERIFY(mode.next());
        QCOMPARE(mode.value(0).toString(), QStringLiteral("wal"));
    }

    void olderVersionTakenForward_data() { backends(); }
    void olderVersionTakenForward()
    {
        const HistoryTarget target = freshTarget();
        {
            // A history as version 1 wrote it, with one run.
            RawConnection old(target);
            QVERIFY2(old.db().isOpen(), qPrintable(old.db().lastError().text()));
            for (const char *statement : {
                     "CREATE TABLE schema_version (version INTEGER NOT NULL)",
                     "INSERT INTO schema_version (version) VALUES (1)",
                     "CREATE TABLE runs (run_id TEXT PRIMARY KEY, started TEXT NOT NULL, started_utc TEXT NOT NULL,"
                     " recorded_utc TEXT NOT NULL, seconds DOUBLE PRECISION, floor_seconds DOUBLE PRECISION,"
                     " tool TEXT NOT NULL, tool_version TEXT NOT NULL, port TEXT NOT NULL, port_stable TEXT,"
                     " serial TEXT NOT NULL, operator_name TEXT NOT NULL, station TEXT NOT NULL,"
                     " baud INTEGER NOT NULL, option_quick INTEGER NOT NULL, option_keep INTEGER NOT NULL,"
                     " verdict TEXT NOT NULL, reason TEXT, channels_tested TEXT NOT NULL, patterns TEXT NOT NULL)",
                     "CREATE TABLE checks (run_id TEXT NOT NULL REFERENCES runs (run_id), check_no INTEGER NOT NULL,"
                     " name TEXT NOT NULL, status TEXT NOT NULL, summary TEXT NOT NULL, reason TEXT,"
                     " exchanges INTEGER NOT NULL, seconds DOUBLE PRECISION NOT NULL, PRIMARY KEY (run_id, check_no))",
                     "CREATE TABLE findings (run_id TEXT NOT NULL REFERENCES runs (run_id),"
                     " check_no INTEGER NOT NULL, finding_no INTEGER NOT NULL, text TEXT NOT NULL,"
                     " channel INTEGER, bit INTEGER, level INTEGER, other_channel INTEGER, mode INTEGER,"
                     " scene INTEGER, command TEXT, arguments TEXT, expected_bytes INTEGER, received_bytes INTEGER,"
                     " PRIMARY KEY (run_id, check_no, finding_no))",
                     "INSERT INTO runs VALUES ('old-run', '2026-11-02T08:00:00.000+01:00',"
                     " '2026-11-02T07:00:00.000Z', '2026-11-02T07:02:00.000Z', 120.5, 119.25, 'q417-cmd', '1.0.0',"
                     " '/dev/ttyUSB1', NULL, 'SN0007', 'Bo', 'bench-1', 9600, 0, 0, 'passed', NULL,"
                     " '[1,512]', '[\"all 0\"]')",
                     "INSERT INTO checks VALUES ('old-run', 0, 'answers', 'passed', '512 channels', NULL, 2, 0.25)",
                 }) {
                QSqlQuery query(old.db());
                QVERIFY2(query.exec(QLatin1String(statement)), qPrintable(query.lastError().text()));
            }
        }
        History history;
        const auto failure = history.open(target);
        QVERIFY2(!failure, qPrintable(failure.value_or(QString())));
        QCOMPARE(HistorySchema::versionOf(history.database()), std::optional(4));
        const QJsonObject expected = QJsonDocument::fromJson(R"({
            "tool": "q417-cmd", "version": "1.0.0", "port": "/dev/ttyUSB1", "port_stable": null,
            "serial": "SN0007", "operator": "Bo", "station": "bench-1", "baud": 9600,
            "started": "2026-11-02T08:00:00.000+01:00", "seconds": 120.5, "floor_seconds": 119.25,
            "verdict": "passed", "reason": null, "options": {"quick": false, "keep": false},
            "channels_tested": [1, 512], "patterns": ["all 0"],
            "checks": [{"name": "answers", "status": "passed", "summary": "512 channels", "reason": null,
                        "exchanges": 2, "seconds": 0.25, "findings": []}],
            "answer_delay_ms": {"median": null, "max": null}, "run": "old-run"})").object();
        QCOMPARE(history.report(QStringLiteral("old-run")), expected);
        // And new runs go in beside it.
        QVERIFY(!history.record(reportObject(failedRun)));
        QCOMPARE(history.runs({}).size(), std::size_t(2));
    }

    // Steps only go forward: a history a newer program wrote is left as it is.
    void newerVersionLeftAlone_data() { backends(); }
    void newerVersionLeftAlone()
    {
        const HistoryTarget target = freshTarget();
        {
            History history;
            QVERIFY(!history.open(target));
            QSqlQuery query(history.database());
            QVERIFY(query.exec("UPDATE schema_version SET version = 5"));
        }
        History history;
        QCOMPARE(history.open(target), std::optional<QString>("its schema version is 5, newer than this program's (4)"));
        QCOMPARE(HistorySchema::versionOf(history.database()), std::optional(5));
    }

    void twoWritersAtOnce_data() { backends(); }
    void twoWritersAtOnce()
    {
        const HistoryTarget target = freshTarget();
        // Each writer its own connection on its own thread, 25 runs each.
        const auto write = [&](QString serial, QStringList *failures) {
            History history;
            if (const auto failure = history.open(target)) {
                failures->append(*failure);
                return;
            }
            for (int n = 0; n < 25; ++n)
                if (const auto failure = history.record(runOf(serial, "2026-12-15T10:00:00.000Z", "passed")))
                    failures->append(*failure);
        };
        QStringList failuresA, failuresB;
        std::thread a(write, QStringLiteral("A"), &failuresA);
        std::thread b(write, QStringLiteral("B"), &failuresB);
        a.join();
        b.join();
        QVERIFY2(failuresA.isEmpty(), qPrintable(failuresA.join(QStringLiteral("; "))));
        QVERIFY2(failuresB.isEmpty(), qPrintable(failuresB.join(QStringLiteral("; "))));
        History history;
        QVERIFY(!history.open(target, History::Use::Read));
        QCOMPARE(history.runs(RunFilter{.serial = "A"}).size(), std::size_t(25));
        QCOMPARE(history.runs(RunFilter{.serial = "B"}).size(), std::size_t(25));
        for (const RunLine &run : history.runs({}))
            QCOMPARE(history.report(run.id)["checks"].toArray().size(), 3);
    }

    // A history path that names some other file is refused with SQLite's
    // reason, and the file is left as it was.
    void aFileThatIsNoDatabaseIsRefused()
    {
        const QString path = dir_.filePath(QStringLiteral("notes/history.sqlite3"));
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        const QByteArray notes(4096, 'x');
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(notes);
        }
        History history;
        const auto failure = history.open(HistoryTarget{.path = path});
        QVERIFY(failure);
        QVERIFY2(failure->contains(QStringLiteral("file is not a database")), qPrintable(*failure));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), notes);
    }

    // Stations that start together open a new history at the same moment:
    // each waits its turn to set the file up, none fails.
    void manyOpenANewHistoryAtOnce_data() { backends(); }
    void manyOpenANewHistoryAtOnce()
    {
        for (int round = 0; round < 20; ++round) {
            const HistoryTarget target = freshTarget();
            std::atomic<int> ready{0};
            std::vector<QString> failures(6);
            std::vector<std::thread> openers;
            for (std::size_t i = 0; i < failures.size(); ++i)
                openers.emplace_back([&, i] {
                    ++ready;
                    while (ready < static_cast<int>(failures.size())) {
                    }
                    History history;
                    failures[i] = history.open(target).value_or(QString());
                });
            for (std::thread &opener : openers)
                opener.join();
            for (const QString &failure : failures)
                QVERIFY2(failure.isEmpty(), qPrintable(QStringLiteral("round %1: %2").arg(round).arg(failure)));
        }
    }

    void yieldOfKnownRuns_data() { backends(); }
    void yieldOfKnownRuns()
    {
        History history;
        QVERIFY(!history.open(freshTarget()));
        // SN1 fails, then passes; SN2 passes at once; SN3 fails twice; one run without a serial.
        for (const auto &[serial, started, verdict] :
             std::vector<std::tuple<QString, QString, QString>>{
                 {"SN1", "2026-12-15T09:00:00.000Z", "failed"}, {"SN1", "2026-12-15T10:00:00.000Z", "passed"},
                 {"SN2", "2026-12-15T09:30:00.000Z", "passed"}, {"SN3", "2026-12-15T11:00:00.000Z", "failed"},
                 {"SN3", "2026-12-15T12:00:00.000Z", "error"}, {"", "2026-12-15T08:00:00.000Z", "failed"}})
            QVERIFY(!history.record(runOf(serial, started, verdict)));
        QString failure;
        const auto figures = yieldFigures(history, std::nullopt, failure);
        QVERIFY2(figures, qPrintable(failure));
        QCOMPARE(figures->runs, 6);
        QCOMPARE(figures->runsWithoutSerial, 1);
        QCOMPARE(figures->boards, 3);
        QCOMPARE(figures->passedFirst, 1);
        QCOMPARE(figures->passedLast, 2);
        // Every run carries the same checks: answers and channel memory failed, restore in error, 5 runs with a serial.
        QCOMPARE(figures->checks.rows.size(), std::size_t(3));
        QCOMPARE(figures->checks.rows[0].what, QStringLiteral("answers"));
        QCOMPARE(figures->checks.rows[0].count, 5);
        QCOMPARE(figures->channels.rows[0].what, QStringLiteral("2"));
        QCOMPARE(figures->channels.rows[0].count, 5);
        QCOMPARE(figures->channelBits.rows[0].what, QStringLiteral("3"));
        QCOMPARE(figures->channelBits.rows[0].count, 5);
        // From 10:00 on: SN1's pass and SN3's two runs.
        const auto later = yieldFigures(history, QDateTime::fromString("2026-12-15T10:00:00Z", Qt::ISODate), failure);
        QVERIFY(later);
        QCOMPARE(later->runs, 3);
        QCOMPARE(later->boards, 2);
        QCOMPARE(later->passedFirst, 1);
    }

    // A writer that holds the tables (a lock from another connection, or an
    // SQLite file another program writes) keeps a run out for 10 s at the
    // most; the failed write leaves the connection as it was, and the next
    // run goes in on it once the lock is gone.
    void aLockedHistoryRefusesAndTheConnectionGoesOn_data() { backends(); }
    void aLockedHistoryRefusesAndTheConnectionGoesOn()
    {
        QFETCH(QString, backend);
        const HistoryTarget target = freshTarget();
        History history;
        QVERIFY(!history.open(target));
        {
            RawConnection holder(target);
            QSqlDatabase db = holder.db();
            QSqlQuery lock(db);
            if (backend == u"SQLite")
                QVERIFY2(lock.exec("BEGIN EXCLUSIVE"), qPrintable(lock.lastError().text()));
            else
                QVERIFY(db.transaction() && lock.exec("LOCK TABLE runs IN SHARE MODE"));
            const auto refused = history.record(runOf("SN1", "2026-12-15T09:00:00.000Z", "passed"));
            QVERIFY(refused);
            QVERIFY2(refused->contains(backend == u"SQLite" ? "database is locked" : "timeout"), qPrintable(*refused));
            QVERIFY(db.rollback() || QSqlQuery(db).exec("ROLLBACK"));
        }
        const auto failure = history.record(runOf("SN2", "2026-12-15T10:00:00.000Z", "passed"));
        QVERIFY2(!failure, qPrintable(failure.value_or(QString())));
        QCOMPARE(history.runs({}).size(), std::size_t(1));
    }

    // Reading opens nothing that is not there and changes nothing that is:
    // a missing file is said so and left missing; a file nobody wrote to yet,
    // or one of an older layout, reads as it holds.
    void readingChangesNothing()
    {
        const QString missing = dir_.filePath("nowhere/history.sqlite3");
        History none;
        QCOMPARE(none.open(HistoryTarget{.path = missing}, History::Use::Read),
                 std::optional<QString>("no history at " + missing));
        QVERIFY(none.missing());
        QVERIFY(!QFileInfo::exists(dir_.filePath("nowhere")));

        const QString empty = dir_.filePath("empty.sqlite3");
        QVERIFY(QFile(empty).open(QIODevice::WriteOnly));
        History blank;
        QVERIFY(!blank.open(HistoryTarget{.path = empty}, History::Use::Read));
        QCOMPARE(blank.runs({}).size(), std::size_t(0));
        QCOMPARE(blank.lastError(), QString());
        QString failure;
        const auto figures = yieldFigures(blank, std::nullopt, failure);
        QVERIFY2(figures, qPrintable(failure));
        QCOMPARE(figures->runs, 0);
        QCOMPARE(QFileInfo(empty).size(), 0);
    }

    // A history of the first layout, read: its runs as they are, in a file
    // left at its version.
    void anOlderHistoryReadsAsItIs()
    {
        const QString path = dir_.filePath("first-layout.sqlite3");
        {
            RawConnection old(HistoryTarget{.path = path});
            QSqlQuery query(old.db());
            for (const char *statement :
                 {"CREATE TABLE schema_version (version INTEGER NOT NULL)", "INSERT INTO schema_version VALUES (1)",
                  "CREATE TABLE runs (run_id TEXT PRIMARY KEY, started TEXT NOT NULL, started_utc TEXT NOT NULL,"
                  " recorded_utc TEXT NOT NULL, seconds DOUBLE PRECISION, floor_seconds DOUBLE PRECISION,"
                  " tool TEXT NOT NULL, tool_version TEXT NOT NULL, port TEXT NOT NULL, port_stable TEXT,"
                  " serial TEXT NOT NULL, operator_name TEXT NOT NULL, station TEXT NOT NULL, baud INTEGER NOT NULL,"
                  " option_quick INTEGER NOT NULL, option_keep INTEGER NOT NULL, verdict TEXT NOT NULL, reason TEXT,"
                  " channels_tested TEXT NOT NULL, patterns TEXT NOT NULL)",
                  "CREATE TABLE checks (run_id TEXT NOT NULL, check_no INTEGER NOT NULL, name TEXT NOT NULL,"
                  " status TEXT NOT NULL, summary TEXT NOT NULL, reason TEXT, exchanges INTEGER NOT NULL,"
                  " seconds DOUBLE PRECISION NOT NULL, PRIMARY KEY (run_id, check_no))",
                  "CREATE TABLE findings (run_id TEXT NOT NULL, check_no INTEGER NOT NULL, finding_no INTEGER NOT NULL,"
                  " text TEXT NOT NULL, channel INTEGER, bit INTEGER, level INTEGER, other_channel INTEGER,"
                  " mode INTEGER, scene INTEGER, command TEXT, arguments TEXT, expected_bytes INTEGER,"
                  " received_bytes INTEGER, PRIMARY KEY (run_id, check_no, finding_no))",
                  "INSERT INTO runs VALUES ('old', '2026-11-02T08:00:00.000+01:00', '2026-11-02T07:00:00.000Z',"
                  " '2026-11-02T07:02:00.000Z', 120.5, 119.25, 'q417-cmd', '1.0.0', '/dev/ttyUSB1', NULL, 'SN7',"
                  " 'bo', 'bench-1', 9600, 0, 0, 'failed', NULL, '[1]', '[]')",
                  "INSERT INTO findings VALUES ('old', 3, 0, 'channel 65: bit 3 stuck at 0', 65, 3, 0, NULL, NULL,"
                  " NULL, NULL, NULL, NULL, NULL)"})
                QVERIFY2(query.exec(statement), qPrintable(query.lastError().text()));
        }
        History history;
        QVERIFY(!history.open(HistoryTarget{.path = path}, History::Use::Read));
        const std::vector<RunLine> runs = history.runs({});
        QCOMPARE(runs.size(), std::size_t(1));
        QCOMPARE(runs[0].serial, QStringLiteral("SN7"));
        QCOMPARE(runs[0].firstFinding, std::optional<QString>("channel 65: bit 3 stuck at 0"));
        QCOMPARE(runs[0].exchanges, std::optional<int>()); // the first layout did not keep it
        QString failure;
        const auto figures = yieldFigures(history, std::nullopt, failure);
        QVERIFY2(figures, qPrintable(failure));
        QCOMPARE(figures->boards, 1);
        QCOMPARE(figures->channelBits.rows.size(), std::size_t(1));
        RawConnection raw(HistoryTarget{.path = path});
        QSqlQuery version(raw.db());
        QVERIFY(version.exec("SELECT version FROM schema_version") && version.next());
        QCOMPARE(version.value(0).toInt(), 1);
    }

    // Yield counted by hand on a known history, on both kinds:
    // - SN1 sent nothing (its port never opened), then failed, then passed;
    // - SN2 passed; SN3 failed twice; SN4 failed once with its scene stuck;
    // - a run without a serial failed;
    // - twelve channels each wrong once, in the failed runs of SN1 and SN3.
    void yieldCountedByHand_data() { backends(); }
    void yieldCountedByHand()
    {
        History history;
        QVERIFY(!history.open(freshTarget()));
        const auto run = [&](const QString &serial, int hour, const QString &verdict, const QList<int> &channels,
                             bool sentNothing = false, bool scene = false) {
            QJsonObject report = runOf(serial, QStringLiteral("2026-12-15T%1:00:00.000Z").arg(hour, 2, 10, QChar('0')),
                                       verdict);
            QJsonArray findings;
            for (const int channel : channels)
                findings.append(QJsonObject{{"text", QStringLiteral("channel %1: bit 3 stuck at 0").arg(channel)},
                                            {"channel", channel}, {"bit", 3}, {"level", 0}});
            if (scene)
                findings.append(QJsonObject{{"text", "scene: bit 5 stuck at 1"}, {"bit", 5}, {"level", 1}});
            const bool failed = verdict != u"passed";
            QJsonObject check{{"name", scene ? "scene" : "channel memory"}, {"status", failed ? "failed" : "passed"},
                              {"summary", ""}, {"reason", QJsonValue()}, {"exchanges", sentNothing ? 0 : 40},
                              {"seconds", 1.0}, {"findings", failed ? findings : QJsonArray()}};
            report["checks"] = QJsonArray{check};
            QVERIFY(!history.record(report));
        };
        run("SN1", 8, "error", {}, true);
        run("SN1", 9, "failed", {1, 2, 3, 4, 5, 6});
        run("SN1", 10, "passed", {});
        run("SN2", 11, "passed", {});
        run("SN3", 12, "failed", {7, 8, 9});
        run("SN3", 13, "failed", {10, 11, 12});
        run("SN4", 14, "failed", {}, false, true);
        run("", 15, "failed", {13});
        QString failure;
        const auto figures = yieldFigures(history, std::nullopt, failure);
        QVERIFY2(figures, qPrintable(failure));
        QCOMPARE(figures->runs, 8);
        QCOMPARE(figures->runsWithoutSerial, 1);
        QCOMPARE(figures->runsNotTried, 1);
        QCOMPARE(figures->boards, 4);
        QCOMPARE(figures->passedFirst, 1); // SN2; SN1's first try failed
        QCOMPARE(figures->passedLast, 2);  // SN1, SN2
        // Four failing runs of boards: three in channel memory, one in the scene.
        QCOMPARE(figures->checks.total, 4);
        QCOMPARE(figures->checks.rows[0].what, QStringLiteral("channel memory"));
        QCOMPARE(figures->checks.rows[0].count, 3);
        // Twelve channels once each: ten shown, each a twelfth of them all.
        QCOMPARE(figures->channels.rows.size(), std::size_t(10));
        QCOMPARE(figures->channels.total, 12);
        QCOMPARE(figures->channels.rows.back().what, QStringLiteral("10"));
        // Channel bits and scene bits apart.
        QCOMPARE(figures->channelBits.total, 12);
        QCOMPARE(figures->channelBits.rows.size(), std::size_t(1));
        QCOMPARE(figures->channelBits.rows[0].what, QStringLiteral("3"));
        QCOMPARE(figures->sceneBits.total, 1);
        QCOMPARE(figures->sceneBits.rows[0].what, QStringLiteral("5"));
    }
};

QTEST_GUILESS_MAIN(TestHistory)
#include "test_history.moc"
