// What the station reads from the run history and how it says a run is
// kept: a board's earlier runs ruled as attempts (passed before, failed
// since), today's first-pass yield, a history that cannot be read, and
// "recorded" only for a run the history took. The looks go to a real SQLite
// file, off the test's thread.

#include "station/board_history.h"

#include "history/run_queue.h"
#include "report/json_report.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A run as the history lists it: when, its verdict and how many exchanges
// it made (none: its port never opened; nothing: an older history).
RunLine line(const char *started, const char *verdict, std::optional<int> exchanges = 120)
{
    RunLine run;
    run.started = QLatin1String(started);
    run.serial = QStringLiteral("SN-0042");
    run.verdict = QLatin1String(verdict);
    run.exchanges = exchanges;
    return run;
}

BoardTest::RunRecord runOf(const QString &serial, BoardTest::Verdict verdict, const QDateTime &started,
                           int exchanges = 120)
{
    BoardTest::RunRecord run;
    run.identity = BoardTest::RunIdentity{.tool = QStringLiteral("q417-station"), .version = QStringLiteral("1.1.0"),
                                          .port = QStringLiteral("/dev/ttyUSB0"), .baud = 9600, .started = started,
                                          .serial = serial, .operatorName = {}, .station = QStringLiteral("line-1"),
                                          .stablePort = std::nullopt};
    BoardTest::CheckResult check(QStringLiteral("answers"));
    check.state = verdict == BoardTest::Verdict::Passed ? BoardTest::CheckState::Passed : BoardTest::CheckState::Failed;
    check.exchanges = exchanges;
    run.checks = {check};
    run.verdict = verdict;
    return run;
}

HistoryChoice fileAt(const QString &path) { return HistoryChoice{.given = path, .off = false}; }

template <typename Answer, typename Ask>
std::optional<Answer> answerOf(HistoryLooks &looks, Ask ask)
{
    std::optional<Answer> answer;
    ask(looks, [&answer](const Answer &given) { answer = given; });
    if (!QTest::qWaitFor([&answer] { return answer.has_value(); }, 10000))
        return std::nullopt;
    return answer;
}

} // namespace

Q_DECLARE_METATYPE(std::optional<BoardTest::KeptIn>)
Q_DECLARE_METATYPE(std::vector<RunLine>)

class BoardHistoryTest : public QObject {
    Q_OBJECT
private slots:
    // Newest first, as the history lists them.
    void aBoardsAttempts_data()
    {
        QTest::addColumn<std::vector<RunLine>>("runs");
        QTest::addColumn<QString>("passedAt"); // empty: not passed
        QTest::addColumn<int>("failedAttempts");
        const auto row = [](const char *name, std::vector<RunLine> runs, const char *passedAt, int failed) {
            QTest::newRow(name) << runs << QString::fromLatin1(passedAt) << failed;
        };
        row("never tested", {}, "", 0);
        row("passed", {line("2026-12-15T10:41:00.000+01:00", "passed")}, "2026-12-15T10:41:00", 0);
        row("failed twice", {line("2026-12-15T11:00:00.000+01:00", "failed"), line("2026-12-15T10:00:00.000+01:00", "failed")},
            "", 2);
        row("an error counts as a failed attempt",
            {line("2026-12-15T11:00:00.000+01:00", "error"), line("2026-12-15T10:00:00.000+01:00", "failed")}, "", 2);
        row("failures before its last pass do not count",
            {line("2026-12-15T12:00:00.000+01:00", "failed"), line("2026-12-15T11:00:00.000+01:00", "passed"),
             line("2026-12-15T10:00:00.000+01:00", "failed"), line("2026-12-15T09:00:00.000+01:00", "failed")},
            "", 1);
        row("passed after failing",
            {line("2026-12-15T12:00:00.000+01:00", "passed"), line("2026-12-15T11:00:00.000+01:00", "failed")},
            "2026-12-15T12:00:00", 0);
        row("a run that sent nothing is no attempt",
            {line("2026-12-15T12:00:00.000+01:00", "error", 0), line("2026-12-15T11:00:00.000+01:00", "error", 0),
             line("2026-12-15T10:00:00.000+01:00", "failed")},
            "", 1);
        row("a run that sent nothing after a pass leaves the pass",
            {line("2026-12-15T12:00:00.000+01:00", "error", 0), line("2026-12-15T11:00:00.000+01:00", "passed")},
            "2026-12-15T11:00:00", 0);
        row("a stopped run is no attempt",
            {line("2026-12-15T12:00:00.000+01:00", "interrupted"), line("2026-12-15T11:00:00.000+01:00", "passed")},
            "2026-12-15T11:00:00", 0);
        row("an older history's run counts, its exchanges unknown",
            {line("2026-12-15T12:00:00.000+01:00", "failed", std::nullopt)}, "", 1);
    }
    void aBoardsAttempts()
    {
        QFETCH(std::vector<RunLine>, runs);
        QFETCH(QString, passedAt);
        QFETCH(int, failedAttempts);
        const BoardPast past = pastOf(runs);
        QCOMPARE(past.failedAttempts, failedAttempts);
        QCOMPARE(past.passedAt.has_value(), !passedAt.isEmpty());
        if (past.passedAt)
            QCOMPARE(*past.passedAt, QDateTime::fromString(passedAt + QStringLiteral("+01:00"), Qt::ISODate));
        QVERIFY(!past.unreadable);
    }

    // Only a run the history took is "recorded"; one waiting on the station
    // is "queued" and why; reports a folder did not take are said besides.
    void whetherARunIsKept_data()
    {
        using State = BoardTest::KeptIn::State;
        QTest::addColumn<std::optional<BoardTest::KeptIn>>("keptIn");
        QTest::addColumn<QStringList>("fileFailures");
        QTest::addColumn<bool>("recorded");
        QTest::addColumn<QStringList>("lines");
        const BoardTest::KeptIn recorded{.state = State::Recorded, .where = "/h.sqlite3", .reason = {}};
        QTest::newRow("recorded") << std::optional(recorded) << QStringList{} << true << QStringList{"recorded"};
        QTest::newRow("recorded, a report not written")
            << std::optional(recorded) << QStringList{"cannot write the JSON report to r/a.json: Disk full"} << true
            << QStringList{"recorded", "cannot write the JSON report to r/a.json: Disk full"};
        QTest::newRow("queued while the server is away")
            << std::optional(BoardTest::KeptIn{.state = State::Queued,
                                               .where = "postgresql://line@db/q417",
                                               .reason = "the history did not answer"})
            << QStringList{} << false << QStringList{"queued: the history did not answer"};
        QTest::newRow("neither recorded nor queued")
            << std::optional(BoardTest::KeptIn{.state = State::NotKept, .where = "/h.sqlite3",
                                               .reason = "database is locked"})
            << QStringList{"cannot write the log to r/a.log: Disk full"} << false
            << QStringList{"not recorded: cannot write the history to /h.sqlite3: database is locked",
                           "cannot write the log to r/a.log: Disk full"};
        QTest::newRow("no history asked for")
            << std::optional<BoardTest::KeptIn>() << QStringList{} << false << QStringList{"not recorded"};
    }
    void whetherARunIsKept()
    {
        QFETCH(std::optional<BoardTest::KeptIn>, keptIn);
        QFETCH(QStringList, fileFailures);
        QFETCH(bool, recorded);
        QFETCH(QStringList, lines);
        BoardRunResult result{.record = {}, .fileFailures = fileFailures};
        result.record.keptIn = keptIn;
        const RunKept kept = keptOf(result);
        QCOMPARE(kept.recorded, recorded);
        QCOMPARE(kept.lines, lines);
    }

    // A board's runs and today's boards, read from the file off this thread.
    void looksReadTheHistory()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("history.sqlite3"));
        {
            History history;
            QCOMPARE(history.open(std::get<HistoryTarget>(historyTarget(path))), std::nullopt);
            // Just after midnight, whatever the time the test runs.
            const QDateTime now(QDate::currentDate(), QTime(0, 1));
            const QDateTime yesterday = now.addDays(-1);
            for (const auto &run : {runOf("SN-0042", BoardTest::Verdict::Passed, yesterday),
                                    runOf("SN-0042", BoardTest::Verdict::Failed, now.addSecs(10)),
                                    runOf("SN-0042", BoardTest::Verdict::Failed, now.addSecs(20)),
                                    runOf("SN-0042", BoardTest::Verdict::Error, now.addSecs(30), 0),
                                    runOf("SN-0043", BoardTest::Verdict::Passed, now.addSecs(40)),
                                    runOf("SN-0044", BoardTest::Verdict::Failed, yesterday)})
                QCOMPARE(history.record(run), std::nullopt);
        }
        HistoryLooks looks(fileAt(path), nullptr);
        const auto past = answerOf<BoardPast>(looks, [](HistoryLooks &l, auto then) { l.lookUpBoard("SN-0042", then); });
        QVERIFY(past);
        QCOMPARE(past->failedAttempts, 2);
        QVERIFY(!past->passedAt);
        QVERIFY(!past->unreadable);
        const auto today = answerOf<TodaysYield>(looks, [](HistoryLooks &l, auto then) { l.lookUpToday(then); });
        QVERIFY(today);
        QVERIFY(!today->unreadable);
        // SN-0042 failed its first run today, SN-0043 passed; SN-0044 was yesterday's.
        QCOMPARE(today->boards, 2);
        QCOMPARE(today->passedFirst, 1);
    }

    // A run that waited on the station for the history (a server away when
    // it ended) goes in at the next look, before the rules read it: the
    // board that passed in it is known to have passed.
    void aRunThatWaitedIsSeenAtTheNextLook()
    {
        QTemporaryDir dir;
        const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", dir.path().toLocal8Bit());
        const QString path = dir.filePath(QStringLiteral("history.sqlite3"));
        const QString where = std::get<HistoryTarget>(historyTarget(path)).describe();
        const QDateTime passedAt = QDateTime::currentDateTime().addSecs(-60);
        QJsonObject report = BoardTest::jsonObject(runOf("SN-0042", BoardTest::Verdict::Passed, passedAt));
        report.insert(QStringLiteral("run"), QStringLiteral("4a1f0c52-9d0e-4e55-8f39-3f3d1c2b7a10"));
        {
            RunQueue queue;
            QCOMPARE(queue.open(), std::nullopt);
            QCOMPARE(queue.put(where, report["run"].toString(), report, QStringLiteral("the history did not answer")),
                     std::nullopt);
        }
        HistoryLooks looks(fileAt(path), nullptr);
        const auto past = answerOf<BoardPast>(looks, [](HistoryLooks &l, auto then) { l.lookUpBoard("SN-0042", then); });
        QVERIFY(past);
        QVERIFY(!past->unreadable);
        QVERIFY(past->passedAt);
        QCOMPARE(past->passedAt->toSecsSinceEpoch(), passedAt.toSecsSinceEpoch());
        RunQueue queue;
        QCOMPARE(queue.open(), std::nullopt);
        QCOMPARE(queue.waiting(where).size(), std::size_t(0));
        qputenv("XDG_DATA_HOME", dataHome);
    }

    // A file that is no history cannot be read, and says so; a history not
    // made yet (nothing there, not even its folder) holds no runs: every
    // board is new to it and the day has no yield.
    void aHistoryThatCannotBeReadIsSaid_data()
    {
        QTest::addColumn<QString>("at");
        QTest::addColumn<QByteArray>("content"); // of the file at `at`; none: no file
        QTest::addColumn<bool>("readable");
        QTest::newRow("not a history") << "history.sqlite3" << QByteArray(4096, 'x') << false;
        QTest::newRow("not made yet") << "line/history.sqlite3" << QByteArray() << true;
    }
    void aHistoryThatCannotBeReadIsSaid()
    {
        QFETCH(QString, at);
        QFETCH(QByteArray, content);
        QFETCH(bool, readable);
        QTemporaryDir dir;
        const QString path = dir.filePath(at);
        if (!content.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        HistoryLooks looks(fileAt(path), nullptr);
        const auto past = answerOf<BoardPast>(looks, [](HistoryLooks &l, auto then) { l.lookUpBoard("SN-0042", then); });
        QVERIFY(past);
        const auto today = answerOf<TodaysYield>(looks, [](HistoryLooks &l, auto then) { l.lookUpToday(then); });
        QVERIFY(today);
        if (readable) {
            QVERIFY(!past->unreadable);
            QVERIFY(!past->passedAt);
            QCOMPARE(past->failedAttempts, 0);
            QVERIFY(!today->unreadable);
            QCOMPARE(today->boards, 0);
            QVERIFY(!QFile::exists(path)); // looking creates nothing
        } else {
            QVERIFY(past->unreadable);
            QVERIFY2(past->unreadable->startsWith(path + QStringLiteral(": ")), qPrintable(*past->unreadable));
            QVERIFY(today->unreadable);
        }
    }
};

QTEST_GUILESS_MAIN(BoardHistoryTest)
#include "test_board_history.moc"
