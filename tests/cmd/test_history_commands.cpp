// q417-cmd and the run history: a test run recorded as its report says it,
// the history checked before anything is sent, --no-history, a password
// kept out of the command line, and history and yield on known runs.

#include "board_process.h"
#include "history/history.h"
#include "history/run_queue.h"
#include "postgres_server.h"
#include "program_run.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QUuid>

#include <memory>

#include <arpa/inet.h>
#include <csignal>
#include <grp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The JSON report of a run as the history keeps it: all of it but where it is
// kept, which the file says ("recorded" at `where`).
QJsonObject reportKept(const QString &file, const QString &where)
{
    QJsonObject report = jsonFile(file);
    const QJsonObject kept = report.take("history").toObject();
    if (kept != QJsonObject{{"state", "recorded"}, {"where", where}, {"reason", QJsonValue()}})
        qWarning("the report says it is kept so: %s",
                 qPrintable(QString::fromUtf8(QJsonDocument(kept).toJson(QJsonDocument::Compact))));
    return kept == QJsonObject{{"state", "recorded"}, {"where", where}, {"reason", QJsonValue()}} ? report : kept;
}

QProcessEnvironment environment(const QString &dataHome, const QString &q417History = {})
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_DATA_HOME", dataHome);
    env.remove("Q417_HISTORY");
    if (!q417History.isEmpty())
        env.insert("Q417_HISTORY", q417History);
    return env;
}

struct KnownCheck {
    QString name;
    QString status;
    QJsonArray findings{};
};

QJsonObject stuck(int channel, int bit, int level)
{
    return {{"text", QStringLiteral("channel %1: bit %2 stuck at %3").arg(channel).arg(bit).arg(level)},
            {"channel", channel},
            {"bit", bit},
            {"level", level}};
}

QJsonObject knownRun(const QString &serial, const QString &started, const QString &verdict, const QString &reason,
                     const QString &station, const QString &port, const QString &operatorName,
                     const std::vector<KnownCheck> &checks)
{
    QJsonArray checkArray;
    for (const KnownCheck &check : checks)
        checkArray.append(QJsonObject{{"name", check.name}, {"status", check.status}, {"summary", ""},
                                      {"reason", QJsonValue()}, {"findings", check.findings},
                                      {"exchanges", 1}, {"seconds", 1.5}});
    return {{"tool", "q417-cmd"}, {"version", "1.1.0"}, {"port", port}, {"port_stable", QJsonValue()},
            {"serial", serial}, {"operator", operatorName}, {"station", station}, {"baud", 19200},
            {"started", started}, {"seconds", 30.5}, {"floor_seconds", 30.25}, {"verdict", verdict},
            {"reason", reason.isEmpty() ? QJsonValue() : QJsonValue(reason)},
            {"options", QJsonObject{{"quick", true}, {"keep", false}}}, {"channels_tested", QJsonArray{1, 65}},
            {"patterns", QJsonArray{"all 0"}}, {"checks", checkArray},
            {"answer_delay_ms", QJsonObject{{"median", 1.5}, {"max", 2.5}}}};
}

// Five runs: SN1 fails (a stuck bit), then passes; SN2 passes; a run with no
// serial ends in error; SN3 fails with two stuck bits, the next day.
const std::vector<QJsonObject> &knownRuns()
{
    static const std::vector<QJsonObject> runs{
        knownRun("SN1", "2026-12-15T09:00:00.000+01:00", "failed", "", "bench-1", "/dev/ttyUSB0", "ann",
                 {{"answers", "passed"}, {"channel memory", "failed", {stuck(65, 3, 0)}}}),
        knownRun("SN1", "2026-12-15T10:00:00.000+01:00", "passed", "", "bench-1", "/dev/ttyUSB0", "ann",
                 {{"answers", "passed"}, {"channel memory", "passed"}}),
        knownRun("SN2", "2026-12-15T09:30:00.000+01:00", "passed", "", "bench-2", "/dev/ttyUSB1", "bo",
                 {{"answers", "passed"}, {"channel memory", "passed"}}),
        knownRun("", "2026-12-15T11:00:00.000+01:00", "error", "no answer", "bench-2", "/dev/ttyUSB1", "bo",
                 {{"answers", "error",
                   {QJsonObject{{"text", "read scene: 0 bytes, expected 1"}, {"command", "read-scene"},
                                {"arguments", QJsonArray{}}, {"expected_bytes", 1}, {"received_bytes", 0}}}},
                  {"channel memory", "not run"}}),
        knownRun("SN3", "2026-12-16T08:15:00.000+01:00", "failed", "", "bench-1", "/dev/ttyUSB0", "ann",
                 {{"answers", "passed"}, {"channel memory", "failed", {stuck(65, 3, 0), stuck(300, 7, 1)}}}),
    };
    return runs;
}

} // namespace

class CmdHistory : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    std::unique_ptr<FreshHistories> histories_;

    // A new, empty history of the row's kind, as --history names it.
    QString freshHistory(const QString &backend) { return histories_->make(backend); }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        histories_ = std::make_unique<FreshHistories>();
        QVERIFY2(histories_->started(), qPrintable(histories_->failure()));
    }

    void cleanupTestCase() { histories_.reset(); }

    // The history holds what the JSON report of the same run says, every finding.
    void runRecordedAsReported_data()
    {
        FreshHistories::backendRows();
    }
    void runRecordedAsReported()
    {
        QFETCH(QString, backend);
        const QString where = freshHistory(backend);
        BoardProcess board({"--fast", "--stuck-bit", "65:3:0"});
        QVERIFY(board.started());
        const QString report = dir_.filePath(QStringLiteral("report%1.json").arg(histories_->made()));
        const ProgramRun run = runProgram(
            Q417_CMD_PATH,
            {"--port", board.device(), "--speed", "1", "test", "--quick", "--serial", "SN0042", "--operator", "Ann",
             "--report", report, "--history", where},
            environment(dir_.filePath("unused")));
        QCOMPARE(run.status, 4);
        QCOMPARE(run.err, QString());

        History history;
        QVERIFY(!history.open(std::get<HistoryTarget>(historyTarget(where)), History::Use::Read));
        const std::vector<RunLine> runs = history.runs({});
        QCOMPARE(runs.size(), std::size_t(1));
        QCOMPARE(runs[0].serial, QStringLiteral("SN0042"));
        QCOMPARE(runs[0].operatorName, QStringLiteral("Ann"));
        QCOMPARE(runs[0].verdict, QStringLiteral("failed"));
        QCOMPARE(runs[0].firstFinding, std::optional<QString>("channel 65: bit 3 stuck at 0"));
        QCOMPARE(history.report(runs[0].id), reportKept(report, where));
    }

    // Whatever became of the test, its run is there, as its report says it.
    void everyEndingIsRecorded_data()
    {
        QTest::addColumn<QStringList>("board");
        QTest::addColumn<bool>("interrupt"); // Ctrl+C once the board has taken five frames
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("verdict");
        QTest::newRow("passed") << QStringList{"--fast"} << false << 0 << "passed";
        QTest::newRow("failed") << QStringList{"--fast", "--stuck-bit", "17:0:1"} << false << 4 << "failed";
        QTest::newRow("error") << QStringList{"--no-reply"} << false << 4 << "error";
        QTest::newRow("interrupted") << QStringList{"--fast"} << true << 130 << "interrupted";
    }
    void everyEndingIsRecorded()
    {
        QFETCH(QStringList, board);
        QFETCH(bool, interrupt);
        QFETCH(int, status);
        QFETCH(QString, verdict);
        const QString where = freshHistory("SQLite");
        const QString report = dir_.filePath(QStringLiteral("report%1.json").arg(histories_->made()));
        BoardProcess simulated(board);
        QVERIFY(simulated.started());
        QProcess cmd;
        cmd.setProcessEnvironment(environment(dir_.filePath("unused")));
        cmd.start(Q417_CMD_PATH, {"--port", simulated.device(), "--speed", "1", "test", "--quick", "--serial", "SN5",
                                  "--report", report, "--history", where});
        if (interrupt) {
            QVERIFY(simulated.waitForLines("frame", 5, 10000));
            ::kill(pid_t(cmd.processId()), SIGINT);
        }
        QVERIFY(cmd.waitForFinished(60000));
        QCOMPARE(cmd.exitCode(), status);
        History history;
        QVERIFY(!history.open(HistoryTarget{.path = where}, History::Use::Read));
        const std::vector<RunLine> runs = history.runs({});
        QCOMPARE(runs.size(), std::size_t(1));
        QCOMPARE(runs[0].verdict, verdict);
        QCOMPARE(history.report(runs[0].id), reportKept(report, where));
    }

    // A history that cannot be written, where the line must not test without
    // it: one line, 74, and the board never sees a frame.
    void unreachableHistory_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("q417History");
        QTest::addColumn<QString>("err");
        QTest::newRow("SQLite file under a plain file")
            << QStringList{"--history", "{DIR}/plain/history.sqlite3"} << QString()
            << "q417-cmd: cannot write the history to {DIR}/plain/history.sqlite3: cannot make the folder {DIR}/plain";
        QTest::newRow("PostgreSQL server not listening")
            << QStringList{"--history", "postgresql://postgres@127.0.0.1:1/history"} << QString()
            << "q417-cmd: cannot write the history to postgresql://postgres@127.0.0.1:1/history: ";
        QTest::newRow("Q417_HISTORY under a plain file")
            << QStringList() << "{DIR}/plain/history.sqlite3"
            << "q417-cmd: cannot write the history to {DIR}/plain/history.sqlite3: cannot make the folder {DIR}/plain";
        QTest::newRow("Q417_HISTORY with a password")
            << QStringList() << "postgresql://postgres:s3cret@127.0.0.1:1/history"
            << "q417-cmd: Q417_HISTORY: the history URL holds a password; give it in PGPASSWORD or ~/.pgpass "
               "instead; nothing was sent";
    }
    void unreachableHistory()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, q417History);
        QFETCH(QString, err);
        QTemporaryDir dir;
        QFile plain(dir.filePath("plain"));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        arguments.replaceInStrings("{DIR}", dir.path());
        q417History.replace("{DIR}", dir.path());
        err.replace("{DIR}", dir.path());
        BoardProcess board({"--fast"});
        QVERIFY(board.started());
        const ProgramRun run =
            runProgram(Q417_CMD_PATH, QStringList{"--port", board.device(), "test", "--history-required"} + arguments,
                       environment(dir.filePath("data"), q417History));
        QCOMPARE(run.status, 74);
        QVERIFY2(run.err.startsWith(err) && run.err.endsWith("; nothing was sent\n") && run.err.count(u'\n') == 1,
                 qPrintable(run.err));
        QVERIFY(!run.err.contains("s3cret"));
        QCOMPARE(run.out, QString());
        QTest::qWait(300);
        QCOMPARE(board.lines("frame"), QStringList());
    }

    // The server goes away during the test and comes back after it: the run
    // waits on the station, the verdict stays the board's, and the next
    // history command sends it, once.
    void aRunTheServerCannotTakeWaitsAndGoesLater_data()
    {
        QTest::addColumn<QStringList>("board");
        QTest::addColumn<int>("status");
        QTest::newRow("a board that passes") << QStringList{"--fast"} << 0;
        QTest::newRow("a board that fails") << QStringList{"--fast", "--stuck-bit", "5:3:0"} << 4;
    }
    void aRunTheServerCannotTakeWaitsAndGoesLater()
    {
        QFETCH(QStringList, board);
        QFETCH(int, status);
        PostgresServer server;
        QVERIFY2(server.started(), qPrintable(server.failure()));
        QVERIFY(server.createDatabase("history"));
        QTemporaryDir station;
        BoardProcess simulated(board);
        QVERIFY(simulated.started());
        const QString report = station.filePath("report.json");
        QProcess cmd;
        cmd.setProcessEnvironment(environment(station.filePath("data")));
        cmd.start(Q417_CMD_PATH, {"--port", simulated.device(), "--speed", "1", "test", "--quick", "--history",
                                  server.url("history"), "--report", report});
        QVERIFY(simulated.waitForLines("frame", 1, 10000));
        server.stop();
        QVERIFY(cmd.waitForFinished(60000));
        QCOMPARE(cmd.exitStatus(), QProcess::NormalExit);
        QCOMPARE(cmd.exitCode(), status);
        QCOMPARE(QString::fromLocal8Bit(cmd.readAllStandardError()), QString());
        const QStringList out = QString::fromLocal8Bit(cmd.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        QVERIFY2(out.last().contains(QRegularExpression("\\); queued: .+$")), qPrintable(out.last()));
        const QJsonObject kept = jsonFile(report)["history"].toObject();
        QCOMPARE(kept["state"].toString(), QStringLiteral("queued"));
        QCOMPARE(kept["where"].toString(), server.url("history"));
        QVERIFY(!kept["reason"].toString().isEmpty());

        // Back again: the next history command sends it first, and shows it.
        QVERIFY(server.start());
        const auto env = environment(station.filePath("data"));
        const ProgramRun listed = runProgram(Q417_CMD_PATH, {"history", "--history", server.url("history")}, env);
        QCOMPARE(listed.err, QString());
        QCOMPARE(listed.status, 0);
        QCOMPARE(linesOf(listed.out).size(), 2); // the heading and the run
        const ProgramRun again = runProgram(Q417_CMD_PATH, {"history", "--sync", "--history", server.url("history")}, env);
        QCOMPARE(again.status, 0);
        QCOMPARE(again.out, "no runs wait for " + server.url("history") + "\n");
        History history;
        QVERIFY(!history.open(std::get<HistoryTarget>(historyTarget(server.url("history"))), History::Use::Read));
        const std::vector<RunLine> runs = history.runs({});
        QCOMPARE(runs.size(), std::size_t(1));
        QCOMPARE(runs[0].id, jsonFile(report)["run"].toString());
    }

    // A server restarted during the test, back before its end: the run is
    // recorded at the end on a connection of its own, as if nothing happened.
    void aServerRestartedDuringTheTestTakesTheRun()
    {
        PostgresServer server;
        QVERIFY2(server.started(), qPrintable(server.failure()));
        QVERIFY(server.createDatabase("history"));
        QTemporaryDir station;
        BoardProcess simulated({"--fast"});
        QVERIFY(simulated.started());
        QProcess cmd;
        cmd.setProcessEnvironment(environment(station.filePath("data")));
        cmd.start(Q417_CMD_PATH, {"--port", simulated.device(), "--speed", "1", "test", "--quick", "--history",
                                  server.url("history")});
        QVERIFY(simulated.waitForLines("frame", 1, 10000));
        server.stop();
        QVERIFY(server.start());
        QVERIFY(simulated.waitForLines("frame", 60, 20000)); // the test still under way
        QVERIFY(cmd.waitForFinished(60000));
        QCOMPARE(cmd.exitCode(), 0);
        const QString out = QString::fromLocal8Bit(cmd.readAllStandardOutput());
        QVERIFY2(out.endsWith("); recorded\n"), qPrintable(out));
        History history;
        QVERIFY(!history.open(std::get<HistoryTarget>(historyTarget(server.url("history"))), History::Use::Read));
        QCOMPARE(history.runs({}).size(), std::size_t(1));
    }

    void passwordOnCommandLineRefused()
    {
        const ProgramRun run = runProgram(Q417_CMD_PATH, {"--port", "/dev/null", "test", "--history",
                                                          "postgresql://postgres:s3cret@127.0.0.1:5432/history"});
        QCOMPARE(run.status, 64);
        QCOMPARE(run.err, QStringLiteral("q417-cmd: the history URL holds a password; give it in PGPASSWORD or "
                                         "~/.pgpass instead (see q417-cmd --help)\n"));
    }

    void usageErrors_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("err");
        QTest::newRow("--since not a date") << QStringList{"history", "--since", "yesterday"}
                                            << "--since must be a date (2026-12-15) or a date and time (2026-12-15T09:30)";
        QTest::newRow("--json without history") << QStringList{"--port", "1", "read-scene", "--json"}
                                                << "--json goes with history and yield only";
        QTest::newRow("--history with commands") << QStringList{"--port", "1", "read-scene", "--history", "h.db"}
                                                 << "--history goes with test, history and yield only";
        QTest::newRow("history with a port") << QStringList{"--port", "1", "history"}
                                             << "history runs on its own, without a port or other commands";
        QTest::newRow("history with --quick") << QStringList{"history", "--quick"} << "--quick does not go with history";
        QTest::newRow("yield with --serial") << QStringList{"yield", "--serial", "SN1"}
                                             << "--serial does not go with yield";
        QTest::newRow("history with --no-history") << QStringList{"history", "--no-history"}
                                                   << "--no-history does not go with history";
        QTest::newRow("history and yield") << QStringList{"history", "yield"} << "history and yield go one at a time";
        QTest::newRow("--history and --no-history")
            << QStringList{"--port", "1", "test", "--history", "h.db", "--no-history"}
            << "--history and --no-history do not go together";
        QTest::newRow("URL with options") << QStringList{"history", "--history", "postgresql://u@h/db?sslmode=require"}
                                          << "the history URL takes no ?options: set them in the environment, "
                                             "as for every PostgreSQL program (PGSSLMODE, for one)";
        QTest::newRow("URL without a user") << QStringList{"history", "--history", "postgresql://127.0.0.1/h"}
                                            << "the history URL needs a user and a database: "
                                               "postgresql://USER@HOST:PORT/DATABASE";
    }
    void usageErrors()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, err);
        const ProgramRun run = runProgram(Q417_CMD_PATH, arguments);
        QCOMPARE(run.status, 64);
        QCOMPARE(run.err, "q417-cmd: " + err + " (see q417-cmd --help)\n");
    }

    // By default the run goes to $XDG_DATA_HOME/q417-test/history.sqlite3,
    // made on first use; --no-history leaves nothing behind.
    void defaultFileOrNone_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("runs");
        QTest::newRow("default file") << QStringList() << 1;
        QTest::newRow("--no-history") << QStringList{"--no-history"} << 0;
    }
    void defaultFileOrNone()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, runs);
        QTemporaryDir dir;
        BoardProcess board({"--fast"});
        QVERIFY(board.started());
        const ProgramRun run = runProgram(
            Q417_CMD_PATH, QStringList{"--port", board.device(), "--speed", "1", "test", "--quick"} + arguments,
            environment(dir.filePath("data")));
        QCOMPARE(run.status, 0);
        const QString file = dir.filePath("data/q417-test/history.sqlite3");
        QCOMPARE(QFile::exists(file), runs > 0);
        QCOMPARE(QFile::exists(dir.filePath("data")), runs > 0);
        if (runs) {
            History history;
            QVERIFY(!history.open(HistoryTarget{.path = file}, History::Use::Read));
            QCOMPARE(int(history.runs({}).size()), runs);
        }
    }

    void historyAndYieldShown_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("out");
        QTest::newRow("history") << QStringList{"history"}
                                 << "STARTED              SERIAL  VERDICT            STATION  PORT          OPERATOR  FIRST FINDING\n"
                                    "2026-12-16 08:15:00  SN3     failed             bench-1  /dev/ttyUSB0  ann       channel 65: bit 3 stuck at 0\n"
                                    "2026-12-15 11:00:00  -       error (no answer)  bench-2  /dev/ttyUSB1  bo        read scene: 0 bytes, expected 1\n"
                                    "2026-12-15 10:00:00  SN1     passed             bench-1  /dev/ttyUSB0  ann       -\n"
                                    "2026-12-15 09:30:00  SN2     passed             bench-2  /dev/ttyUSB1  bo        -\n"
                                    "2026-12-15 09:00:00  SN1     failed             bench-1  /dev/ttyUSB0  ann       channel 65: bit 3 stuck at 0\n";
        QTest::newRow("history --serial") << QStringList{"history", "--serial", "SN1"}
                                          << "STARTED              SERIAL  VERDICT  STATION  PORT          OPERATOR  FIRST FINDING\n"
                                             "2026-12-15 10:00:00  SN1     passed   bench-1  /dev/ttyUSB0  ann       -\n"
                                             "2026-12-15 09:00:00  SN1     failed   bench-1  /dev/ttyUSB0  ann       channel 65: bit 3 stuck at 0\n";
        QTest::newRow("history --since") << QStringList{"history", "--since", "2026-12-16"}
                                         << "STARTED              SERIAL  VERDICT  STATION  PORT          OPERATOR  FIRST FINDING\n"
                                            "2026-12-16 08:15:00  SN3     failed   bench-1  /dev/ttyUSB0  ann       channel 65: bit 3 stuck at 0\n";
        QTest::newRow("history of an unknown serial") << QStringList{"history", "--serial", "SN9"}
                                                      << "no runs recorded\n";
        QTest::newRow("yield") << QStringList{"yield"}
                               << "runs: 5 (1 without a serial, not counted as boards)\n"
                                  "boards: 3\n"
                                  "first-pass yield: 33.3% (1 of 3 boards passed their first run)\n"
                                  "final yield: 66.7% (2 of 3 boards passed their last run)\n"
                                  "\n"
                                  "Checks that failed or ended in error:\n"
                                  "  CHECK           RUNS  SHARE   CUMULATIVE\n"
                                  "  channel memory  2     100.0%  100.0%\n"
                                  "\n"
                                  "Channels most often wrong:\n"
                                  "  CHANNEL  RUNS  SHARE  CUMULATIVE\n"
                                  "  65       2     66.7%  66.7%\n"
                                  "  300      1     33.3%  100.0%\n"
                                  "\n"
                                  "Channel bits most often stuck:\n"
                                  "  BIT  FINDINGS  SHARE  CUMULATIVE\n"
                                  "  3    2         66.7%  66.7%\n"
                                  "  7    1         33.3%  100.0%\n"
                                  "\n"
                                  "Scene bits stuck:\n"
                                  "  none\n";
        QTest::newRow("yield --since")
            << QStringList{"yield", "--since", "2026-12-15T10:00:00+01:00"}
            << "runs: 3 (1 without a serial, not counted as boards)\n"
               "boards: 2\n"
               "first-pass yield: 50.0% (1 of 2 boards passed their first run)\n"
               "final yield: 50.0% (1 of 2 boards passed their last run)\n"
               "\n"
               "Checks that failed or ended in error:\n"
               "  CHECK           RUNS  SHARE   CUMULATIVE\n"
               "  channel memory  1     100.0%  100.0%\n"
               "\n"
               "Channels most often wrong:\n"
               "  CHANNEL  RUNS  SHARE  CUMULATIVE\n"
               "  65       1     50.0%  50.0%\n"
               "  300      1     50.0%  100.0%\n"
               "\n"
               "Channel bits most often stuck:\n"
               "  BIT  FINDINGS  SHARE  CUMULATIVE\n"
               "  3    1         50.0%  50.0%\n"
               "  7    1         50.0%  100.0%\n"
               "\n"
               "Scene bits stuck:\n"
               "  none\n";
    }
    void historyAndYieldShown()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, out);
        const QString where = freshHistory("SQLite");
        {
            History history;
            QVERIFY(!history.open(HistoryTarget{.path = where}));
            for (const QJsonObject &run : knownRuns())
                QVERIFY(!history.record(run));
        }
        const ProgramRun run = runProgram(Q417_CMD_PATH, arguments + QStringList{"--history", where});
        QCOMPARE(run.err, QString());
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out, out);
    }

    void historyAndYieldAsJson()
    {
        const QString where = freshHistory("SQLite");
        {
            History history;
            QVERIFY(!history.open(HistoryTarget{.path = where}));
            for (const QJsonObject &run : knownRuns())
                QVERIFY(!history.record(run));
        }
        const ProgramRun runs = runProgram(Q417_CMD_PATH, {"history", "--serial", "SN3", "--json", "--history", where});
        QCOMPARE(runs.status, 0);
        QJsonArray array = QJsonDocument::fromJson(runs.out.toUtf8()).array();
        QCOMPARE(array.size(), 1);
        QJsonObject first = array[0].toObject();
        QVERIFY(!first.take("run").toString().isEmpty());
        QCOMPARE(first, QJsonDocument::fromJson(R"({"started": "2026-12-16T08:15:00.000+01:00", "serial": "SN3",
            "verdict": "failed", "reason": null, "station": "bench-1", "port": "/dev/ttyUSB0", "operator": "ann",
            "first_finding": "channel 65: bit 3 stuck at 0", "exchanges": 2})").object());

        const ProgramRun yield = runProgram(Q417_CMD_PATH, {"yield", "--json", "--history", where});
        QCOMPARE(yield.status, 0);
        QCOMPARE(QJsonDocument::fromJson(yield.out.toUtf8()).object(), QJsonDocument::fromJson(R"({
            "runs": 5, "runs_without_serial": 1, "runs_sent_nothing": 0, "boards": 3,
            "first_pass": {"passed": 1, "yield": 0.3333}, "final": {"passed": 2, "yield": 0.6667},
            "failing_checks": [{"check": "channel memory", "runs": 2, "share": 1}],
            "channels": [{"channel": 65, "runs": 2, "share": 0.6667}, {"channel": 300, "runs": 1, "share": 0.3333}],
            "bits": [{"bit": 3, "findings": 2, "share": 0.6667}, {"bit": 7, "findings": 1, "share": 0.3333}],
            "scene_bits": []})").object());
    }

    // A lock held on the server's tables, or a server that takes the
    // connection and never answers: the test ends all the same, with the
    // board's verdict and its run waiting on the station, sent once the
    // server is itself again, and found once.
    void aServerThatHoldsUpWaitsOnTheStation_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("a lock held from another connection") << "lock";
        QTest::newRow("a server that never answers") << "silent";
    }
    void aServerThatHoldsUpWaitsOnTheStation()
    {
        QFETCH(QString, how);
        QTemporaryDir station;
        const auto env = environment(station.filePath("data"));
        QString where = freshHistory("PostgreSQL");
        QVERIFY(where != "-");
        // The history made, and what holds it up.
        QVERIFY(runProgram(Q417_CMD_PATH, {"history", "--import", "/dev/null", "--history", where}, env).status == 65);
        std::unique_ptr<QSqlDatabase> holder;
        std::unique_ptr<SilentServer> silent;
        if (how == u"lock") {
            const HistoryTarget target = std::get<HistoryTarget>(historyTarget(where));
            holder = std::make_unique<QSqlDatabase>(QSqlDatabase::addDatabase("QPSQL", "holder"));
            holder->setHostName(target.host);
            holder->setPort(target.port);
            holder->setUserName(target.user);
            holder->setDatabaseName(target.database);
            QVERIFY(holder->open() && holder->transaction());
            QVERIFY(QSqlQuery(*holder).exec("LOCK TABLE runs IN SHARE MODE"));
        } else {
            silent = std::make_unique<SilentServer>();
            where = silent->url();
        }
        BoardProcess board({"--fast"});
        QVERIFY(board.started());
        const ProgramRun run = runProgram(
            Q417_CMD_PATH, {"--port", board.device(), "--speed", "1", "test", "--quick", "--history", where}, env);
        QCOMPARE(run.status, 0);
        QCOMPARE(run.err, QString());
        const QString verdict = linesOf(run.out).last();
        QVERIFY2(verdict.contains(QRegularExpression("\\); queued: .*(timeout|timed out)")), qPrintable(verdict));
        RunQueue queue;
        QVERIFY(!queue.open(station.filePath("data/q417-test/queue.sqlite3")));
        QCOMPARE(queue.waiting(where).size(), std::size_t(1));
        if (!holder)
            return;
        holder->rollback();
        holder->close();
        holder.reset();
        QSqlDatabase::removeDatabase("holder");
        const ProgramRun sync = runProgram(Q417_CMD_PATH, {"history", "--sync", "--history", where}, env);
        QCOMPARE(sync.err, QString());
        QCOMPARE(sync.out, "1 run sent to " + where + "\n");
        QCOMPARE(sync.status, 0);
        QCOMPARE(queue.waiting(where).size(), std::size_t(0));
        const ProgramRun again = runProgram(Q417_CMD_PATH, {"history", "--sync", "--history", where}, env);
        QCOMPARE(again.out, "no runs wait for " + where + "\n");
        History history;
        QVERIFY(!history.open(std::get<HistoryTarget>(historyTarget(where)), History::Use::Read));
        QCOMPARE(history.runs({}).size(), std::size_t(1));
    }

    // Reading writes nothing: a history that is not there is said so, 66,
    // and nothing is made; a read-only one in a folder nobody may write reads.
    void aHistoryThatIsNotThereIsNotMade()
    {
        QTemporaryDir dir;
        const QString missing = dir.filePath("mistyped/path.sqlite3");
        for (const QString &word : {QStringLiteral("history"), QStringLiteral("yield")}) {
            const ProgramRun run = runProgram(Q417_CMD_PATH, {word, "--history", missing}, environment(dir.filePath("data")));
            QCOMPARE(run.status, 66);
            QCOMPARE(run.err, "q417-cmd: no history at " + missing + "\n");
            QCOMPARE(run.out, QString());
        }
        QVERIFY(!QFileInfo::exists(dir.filePath("mistyped")));
    }

    // A history nobody has written a run to yet, made or only an empty
    // file, answers as an empty one: no database error.
    void anEmptyHistoryHasNoRuns_data()
    {
        QTest::addColumn<bool>("made"); // by the program, tables and all; else an empty file
        QTest::newRow("an empty file") << false;
        QTest::newRow("tables, no runs") << true;
    }
    void anEmptyHistoryHasNoRuns()
    {
        QFETCH(bool, made);
        QTemporaryDir dir;
        const QString where = dir.filePath("history.sqlite3");
        if (made) {
            History history;
            QVERIFY(!history.open(HistoryTarget{.path = where}));
        } else {
            QVERIFY(QFile(where).open(QIODevice::WriteOnly));
        }
        const auto env = environment(dir.filePath("data"));
        const ProgramRun listed = runProgram(Q417_CMD_PATH, {"history", "--history", where}, env);
        QCOMPARE(listed.err, QString());
        QCOMPARE(listed.status, 0);
        QCOMPARE(listed.out, QStringLiteral("no runs recorded\n"));
        const ProgramRun yield = runProgram(Q417_CMD_PATH, {"yield", "--history", where}, env);
        QCOMPARE(yield.err, QString());
        QCOMPARE(yield.status, 0);
        QVERIFY2(yield.out.startsWith("runs: 0 (0 without a serial, not counted as boards)\nboards: 0\n"),
                 qPrintable(yield.out));
    }

    void aReadOnlyHistoryInALockedFolderReads()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath("shared");
        QVERIFY(QDir().mkpath(folder));
        const QString where = folder + "/history.sqlite3";
        {
            History history;
            QVERIFY(!history.open(HistoryTarget{.path = where}));
            for (const QJsonObject &run : knownRuns())
                QVERIFY(!history.record(run));
        }
        const auto readOnly = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
                              | QFile::ReadOther | QFile::ExeOther;
        QVERIFY(QFile::setPermissions(where, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        QVERIFY(QFile::setPermissions(folder, readOnly));
        QVERIFY(QFile::setPermissions(dir.path(), readOnly | QFile::WriteOwner));
        const auto unlock = qScopeGuard([&] { QFile::setPermissions(folder, readOnly | QFile::WriteOwner); });
        const QStringList before = QDir(folder).entryList(QDir::Files);
        // As root a folder's permissions bind nobody: the reader is nobody then.
        QProcess cmd;
        cmd.setProcessEnvironment(environment(dir.filePath("data")));
        cmd.setChildProcessModifier([] {
            if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
                ::_exit(125);
        });
        cmd.start(Q417_CMD_PATH, {"history", "--limit", "2", "--history", where});
        QVERIFY(cmd.waitForFinished(20000));
        QCOMPARE(QString::fromLocal8Bit(cmd.readAllStandardError()), QString());
        QCOMPARE(cmd.exitCode(), 0);
        const QStringList lines = QString::fromLocal8Bit(cmd.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3); // the heading and the two newest
        QVERIFY2(lines[1].startsWith("2026-12-16 08:15:00  SN3"), qPrintable(lines[1]));
        QCOMPARE(QDir(folder).entryList(QDir::Files), before);
    }

    // A report put in twice, or a report and the run it came from, is one run.
    void aReportImportedIsKeptOnce()
    {
        const QString where = freshHistory("SQLite");
        QTemporaryDir station;
        const auto env = environment(station.filePath("data"));
        BoardProcess board({"--fast"});
        QVERIFY(board.started());
        const QString report = station.filePath("run.json");
        QCOMPARE(runProgram(Q417_CMD_PATH, {"--port", board.device(), "test", "--quick", "--no-history", "--report",
                                            report}, env).status, 0);
        const QString id = jsonFile(report)["run"].toString();
        QVERIFY(!QUuid::fromString(id).isNull());
        const ProgramRun first = runProgram(Q417_CMD_PATH, {"history", "--import", report, "--history", where}, env);
        QCOMPARE(first.err, QString());
        QCOMPARE(first.out, report + ": recorded as run " + id + "\n");
        const ProgramRun second = runProgram(Q417_CMD_PATH, {"history", "--import", report, report, "--history", where}, env);
        QCOMPARE(second.out, report + ": already in the history as run " + id + "\n" + report
                                 + ": already in the history as run " + id + "\n");
        QCOMPARE(second.status, 0);
        History history;
        QVERIFY(!history.open(HistoryTarget{.path = where}, History::Use::Read));
        QCOMPARE(history.runs({}).size(), std::size_t(1));
        QCOMPARE(history.runs({})[0].id, id);
        // What is no report is refused, and what is not there said so.
        QFile junk(station.filePath("junk.json"));
        QVERIFY(junk.open(QIODevice::WriteOnly) && junk.write("{\"serial\": \"SN1\"}") > 0);
        junk.close();
        const ProgramRun refused = runProgram(Q417_CMD_PATH, {"history", "--import", junk.fileName(), "--history", where}, env);
        QCOMPARE(refused.status, 65);
        QCOMPARE(refused.err, "q417-cmd: " + junk.fileName() + " is no board test report: no verdict\n");
        const ProgramRun absent = runProgram(Q417_CMD_PATH, {"history", "--import", station.filePath("none.json"),
                                                             "--history", where}, env);
        QCOMPARE(absent.status, 66);
    }
};

QTEST_GUILESS_MAIN(CmdHistory)
#include "test_history_commands.moc"
