// The Board test window and the run history: a serial's last five runs shown
// as soon as it is entered, each run the window makes recorded, and a
// history that cannot be opened said plainly without holding the test back.

#include "board_window.h"
#include "boardview/board_test_window.h"
#include "history/history.h"
#include "history/run_queue.h"
#include "postgres_server.h"

#include <QCheckBox>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Gives the rows of the earlier runs list from top to bottom, so a comparison checks their order
// as well as their text. The list is found by object name and not checked for null, so renaming it
// in the window crashes these tests rather than failing them.
QStringList listed(const BoardTestWindow &test)
{
    const auto *list = test.findChild<QListWidget *>(QStringLiteral("BoardTestEarlierRuns"));
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

QString heading(const BoardTestWindow &test)
{
    return test.findChild<QLabel *>(QStringLiteral("BoardTestEarlierHeading"))->text();
}

// A run of `serial` as the JSON report has it, started at `started`.
QJsonObject runOf(const QString &serial, const QString &started, const QString &verdict, const QString &finding)
{
    // An empty finding leaves the array empty, as for a passed run, instead of adding a finding
    // with no text.
    QJsonArray findings;
    if (!finding.isEmpty())
        findings.append(QJsonObject{{"text", finding}});
    // The single check takes the run's verdict as its own status, so the two cannot disagree.
    return {{"tool", "q417-test"}, {"version", "1.1.0"}, {"port", "/dev/ttyUSB0"}, {"port_stable", QJsonValue()},
            {"serial", serial}, {"operator", "ann"}, {"station", "bench-1"}, {"baud", 9600},
            {"started", started}, {"seconds", 30.5}, {"floor_seconds", 30.25}, {"verdict", verdict},
            {"reason", QJsonValue()}, {"options", QJsonObject{{"quick", true}, {"keep", false}}},
            {"channels_tested", QJsonArray{1}}, {"patterns", QJsonArray{"all 0"}},
            {"checks", QJsonArray{QJsonObject{{"name", "channel memory"}, {"status", verdict}, {"summary", ""},
                                              {"reason", QJsonValue()}, {"findings", findings},
                                              {"exchanges", 1}, {"seconds", 1.5}}}},
            {"answer_delay_ms", QJsonObject{{"median", 1.5}, {"max", 2.5}}}};
}

// The window opened on the simulated board, with the Board test beside it.
struct Bench {
    Bench() : bench(1, {QStringLiteral("--fast"), QStringLiteral("--stuck-bit"), QStringLiteral("65:3:0")})
    {
        // The order matters: the main window is shown and its command clicked before the Board
        // test is asked for, and only then is the child window looked up by name.
        bench.window.show();
        bench.window.Command1_Click();
        bench.window.showBoardTest();
        test = bench.window.findChild<BoardTestWindow *>(QStringLiteral("BoardTest"));
    }
    QLineEdit &serial() { return *test->findChild<QLineEdit *>(QStringLiteral("BoardTestSerial")); }

    // Owns the window that test points into, so test is valid only while this Bench lives.
    BoardWindow bench;
    BoardTestWindow *test = nullptr;
};

} // namespace

class WindowHistory : public QObject {
    Q_OBJECT

private:
    // One folder serves all the tests, so each must use names of its own inside it, such as
    // "plain" and "later".
    QTemporaryDir dir_;

private slots:
    void init()
    {
        QVERIFY(dir_.isValid());
        // Each test gets a data folder named after itself, so runs recorded or left waiting by one
        // are not found by the next. It has to be set before a Bench, History or RunQueue is made.
        qputenv("XDG_DATA_HOME", dir_.filePath(QTest::currentTestFunction()).toLocal8Bit());
        // A failed check returns from a test at once and skips the unset at its end, so the
        // variable is cleared here too.
        qunsetenv("Q417_HISTORY");
    }

    void theLastFiveRunsOfASerialShowOnceItIsEntered()
    {
        {
            History history;
            // A successful open, like a successful record, gives a value that tests false, hence
            // the negation.
            QVERIFY(!history.open(HistoryTarget{.path = defaultHistoryPath()}));
            // Six runs, one more than the window shows: day 10 must drop off. Odd days fail with a
            // finding that names the day as its channel, and even days pass with none.
            for (int day = 10; day <= 15; ++day)
                QVERIFY(!history.record(runOf("SN-7", QStringLiteral("2026-12-%1T09:30:00.000+01:00").arg(day),
                                              day % 2 ? "failed" : "passed",
                                              day % 2 ? QStringLiteral("channel %1: bit 3 stuck at 0").arg(day)
                                                      : QString())));
            // The newest run of all, but of another serial, so it would head the list if runs were
            // not picked by serial.
            QVERIFY(!history.record(runOf("SN-8", "2026-12-16T09:30:00.000+01:00", "passed", {})));
        }
        Bench t;
        QCOMPARE(heading(*t.test), QStringLiteral("Earlier runs: enter a serial number"));
        QTest::keyClicks(&t.serial(), "SN-7");
        // Typing alone does not finish the edit, and Return would start a test, so the signal is
        // emitted by hand to get the lookup only.
        emit t.serial().editingFinished();
        QTRY_COMPARE(heading(*t.test), QStringLiteral("Earlier runs of SN-7:"));
        QCOMPARE(listed(*t.test), (QStringList{"2026-12-15 09:30  failed  channel 15: bit 3 stuck at 0",
                                               "2026-12-14 09:30  passed",
                                               "2026-12-13 09:30  failed  channel 13: bit 3 stuck at 0",
                                               "2026-12-12 09:30  passed",
                                               "2026-12-11 09:30  failed  channel 11: bit 3 stuck at 0"}));
        // Key clicks add to what the field holds; without this the serial would become SN-7SN-9.
        t.serial().clear();
        QTest::keyClicks(&t.serial(), "SN-9");
        emit t.serial().editingFinished();
        QTRY_COMPARE(heading(*t.test), QStringLiteral("No earlier runs of SN-9"));
        // The rows of SN-7 must go when a serial without runs is entered.
        QCOMPARE(listed(*t.test), QStringList());
    }

    // Enter starts the test; the run is recorded and shows as the serial's newest.
    void aRunIsRecordedAndShown()
    {
        Bench t;
        t.test->findChild<QCheckBox *>(QStringLiteral("BoardTestQuick"))->setChecked(true);
        // Set up before Return is pressed, so that it is already listening when the run starts.
        QSignalSpy ended(t.test, &BoardTestWindow::runEnded);
        QTest::keyClicks(&t.serial(), "SN-9");
        QTest::keyClick(&t.serial(), Qt::Key_Return);
        QTRY_COMPARE(heading(*t.test), QStringLiteral("No earlier runs of SN-9"));
        // The wait below counts only an end that comes while it waits, so the run must still be
        // going here.
        QVERIFY(t.test->running());
        QVERIFY(ended.wait(120000));
        QTRY_COMPARE(heading(*t.test), QStringLiteral("Earlier runs of SN-9:"));
        const QStringList runs = listed(*t.test);
        QCOMPARE(runs.size(), 1);
        // Only the end of the row is compared because it begins with the real start time. The
        // finding matches the bit the Bench makes stuck: 65:3:0 gives channel 65, bit 3, stuck at
        // 0.
        QVERIFY2(runs[0].endsWith("  failed  channel 65: bit 3 stuck at 0"), qPrintable(runs[0]));

        History history;
        // Reads the history through a second, separate object, so the run is shown to be stored
        // and not just listed in the window.
        QVERIFY(!history.open(HistoryTarget{.path = defaultHistoryPath()}, History::Use::Read));
        const std::vector<RunLine> recorded = history.runs({});
        QCOMPARE(recorded.size(), std::size_t(1));
        const QJsonObject report = history.report(recorded[0].id);
        QCOMPARE(report["tool"].toString(), QStringLiteral("q417-test"));
        QCOMPARE(report["serial"].toString(), QStringLiteral("SN-9"));
        QCOMPARE(report["verdict"].toString(), QStringLiteral("failed"));
    }

    void aHistoryThatCannotBeOpenedIsSaidAndTheTestRuns()
    {
        QFile plain(dir_.filePath("plain"));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        // An empty file now stands where the history's folder would have to be, so making that
        // folder fails.
        plain.close();
        const QString where = dir_.filePath("plain/history.sqlite3");
        qputenv("Q417_HISTORY", where.toLocal8Bit());
        Bench t;
        // Said as the window opens, before any run.
        const QString unavailable = "The run history cannot be opened, so runs wait on this station: " + where
            + ": cannot make the folder " + dir_.filePath("plain");
        QTRY_COMPARE(heading(*t.test), unavailable);
        t.test->findChild<QCheckBox *>(QStringLiteral("BoardTestQuick"))->setChecked(true);
        QSignalSpy ended(t.test, &BoardTestWindow::runEnded);
        QTest::keyClicks(&t.serial(), "SN-9");
        QTest::keyClick(&t.serial(), Qt::Key_Return);
        // Entering a serial must not replace the message with "No earlier runs of SN-9", which
        // nobody could know.
        QTRY_COMPARE(heading(*t.test), unavailable);
        QVERIFY(t.test->running());
        QVERIFY(ended.wait(120000));
        QCOMPARE(heading(*t.test), "This run waits on this station for the run history: cannot make the folder "
                                       + dir_.filePath("plain"));
        // It is kept whole, with the history it waits for.
        RunQueue queue;
        QVERIFY(!queue.open());
        // The queue is asked by destination, so this also checks that the run was kept for this
        // very path.
        const std::vector<QueuedRun> waiting = queue.waiting(where);
        QCOMPARE(waiting.size(), std::size_t(1));
        QCOMPARE(waiting[0].report["serial"].toString(), QStringLiteral("SN-9"));
        qunsetenv("Q417_HISTORY");
    }

    // The window's retry: a run that waited on the station goes into the
    // history at the window's next look at it, once.
    void aRunThatWaitedGoesAtTheNextLook()
    {
        QFile plain(dir_.filePath("later"));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        const QString where = dir_.filePath("later/history.sqlite3");
        qputenv("Q417_HISTORY", where.toLocal8Bit());
        Bench t;
        t.test->findChild<QCheckBox *>(QStringLiteral("BoardTestQuick"))->setChecked(true);
        QSignalSpy ended(t.test, &BoardTestWindow::runEnded);
        QTest::keyClicks(&t.serial(), "SN-9");
        QTest::keyClick(&t.serial(), Qt::Key_Return);
        QVERIFY(ended.wait(120000));
        QTRY_VERIFY(heading(*t.test).startsWith("This run waits on this station for the run history: "));
        // The history can be made now: the next serial entered looks again.
        QVERIFY(QFile::remove(dir_.filePath("later")));
        // The field still holds SN-9, so finishing the edit again is enough to cause the next
        // look.
        emit t.serial().editingFinished();
        QTRY_COMPARE(heading(*t.test), QStringLiteral("Earlier runs of SN-9:"));
        QCOMPARE(listed(*t.test).size(), 1);
        RunQueue queue;
        QVERIFY(!queue.open());
        // Nothing left waiting here and exactly one run in the history below: the run was moved,
        // neither lost nor recorded twice.
        QCOMPARE(queue.waiting(where).size(), std::size_t(0));
        History history;
        QVERIFY(!history.open(HistoryTarget{.path = where}, History::Use::Read));
        QCOMPARE(history.runs({}).size(), std::size_t(1));
        qunsetenv("Q417_HISTORY");
    }

    // A server that takes the connection and never answers holds nothing up:
    // the window is there at once, a scanned serial starts the test at once,
    // and once the server has had its time the run waits on the station.
    void aServerThatNeverAnswersHoldsNothingUp()
    {
        // Declared before the Bench, so it is destroyed after it and the server stays up for as
        // long as the window exists.
        const SilentServer silent;
        qputenv("Q417_HISTORY", silent.url().toLocal8Bit());
        Bench t;
        // Compared without retrying: the heading must be right straight away, while the server is
        // still silent.
        QCOMPARE(heading(*t.test), QStringLiteral("Earlier runs: enter a serial number"));
        t.test->findChild<QCheckBox *>(QStringLiteral("BoardTestQuick"))->setChecked(true);
        QSignalSpy ended(t.test, &BoardTestWindow::runEnded);
        QTest::keyClicks(&t.serial(), "SN-9");
        QTest::keyClick(&t.serial(), Qt::Key_Return);
        QVERIFY(t.test->running());
        QVERIFY(ended.wait(120000));
        // The connection has to be given up first, which may outlast the five seconds these
        // retries allow by default.
        QTRY_VERIFY_WITH_TIMEOUT(heading(*t.test).startsWith("This run waits on this station for the run history: "),
                                 30000);
        qunsetenv("Q417_HISTORY");
    }
};

QTEST_MAIN(WindowHistory)
#include "test_earlier_runs.moc"
