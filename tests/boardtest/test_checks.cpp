// Each check of the board test on its own, against the simulated board's
// memory on a scripted port: it judges the board by its own exchanges alone,
// finds the faults that are its own and none of the others', and a check
// that changes the board leaves the putting back to the check that does it.

#include "board_faults.h"
#include "listed_checks.h"
#include "scripted_plan.h"

#include <QTest>

Q_DECLARE_METATYPE(std::vector<int>)

namespace {

struct NoPause {
    NoPause() { DMX::setSendPause(std::chrono::microseconds(0)); }
    ~NoPause() { DMX::setSendPause(DMX::defaultSendPause); }
};

BoardTest::Checks only(const QStringList &names, const BoardTest::Options &options = {})
{
    BoardTest::Checks checks;
    for (const QString &name : names)
        checks.push_back(BoardTest::checkNamed(name, options));
    return checks;
}

} // namespace

class ChecksTest : public QObject {
    Q_OBJECT
private slots:
    // Every fault of the table against every check alone: the check the
    // fault is its own fails with the fault's findings, any other passes.
    void eachCheckAloneFindsItsOwnFaults_data()
    {
        QTest::addColumn<QString>("check");
        QTest::addColumn<BoardFault>("fault");
        for (const QString &check : BoardTest::checkNames())
            for (const BoardFault &fault : boardFaults())
                QTest::newRow(qPrintable(check + ", " + fault.name)) << check << fault;
    }
    void eachCheckAloneFindsItsOwnFaults()
    {
        QFETCH(QString, check);
        QFETCH(BoardFault, fault);
        const NoPause noPause;
        ScriptedPlan bench(fault.memory);
        const BoardTest::Runner runner = bench.ran({}, only({check}));
        QVERIFY(runner.finished());
        QCOMPARE(runner.checks().size(), std::size_t(1));
        const BoardTest::CheckResult &result = runner.checks().front();
        QCOMPARE(result.name, check);
        if (fault.failing == check) {
            QCOMPARE(result.state, BoardTest::CheckState::Failed);
            QCOMPARE(BoardTest::textsOf(result.findings), fault.findings);
        } else {
            QCOMPARE(result.state, BoardTest::CheckState::Passed);
            QCOMPARE(BoardTest::textsOf(result.findings), QStringList());
        }
    }

    // What each check makes of a good board on its own, and how many
    // exchanges it takes: a quick test, then the full one.
    void aGoodBoardCheckByCheck_data()
    {
        QTest::addColumn<QString>("check");
        QTest::addColumn<bool>("quick");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<int>("exchanges");
        QTest::newRow("answers") << "answers" << true << "512 channels" << 1;
        // The scene read, then 12 values each written and read back.
        QTest::newRow("scene") << "scene" << true << "12 values" << 25;
        // Each of 3 modes set, counted and read.
        QTest::newRow("channel count") << "channel count" << true << "3 modes" << 9;
        // The channels read, then 3 patterns on 27 channels, each read back.
        QTest::newRow("channel memory, quick") << "channel memory" << true << "27 channels, 3 patterns" << 85;
        QTest::newRow("channel memory, full") << "channel memory" << false << "512 channels, 3 patterns" << 1540;
        // Alone, it finds nothing changed, and sends nothing.
        QTest::newRow("restore") << "restore" << true << "nothing changed" << 0;
    }
    void aGoodBoardCheckByCheck()
    {
        QFETCH(QString, check);
        QFETCH(bool, quick);
        QFETCH(QString, summary);
        QFETCH(int, exchanges);
        const NoPause noPause;
        ScriptedPlan bench;
        const BoardTest::Options options{.quick = quick, .keep = false, .baud = 9600};
        const BoardTest::Runner runner = bench.ran(options, only({check}, options));
        const BoardTest::CheckResult &result = runner.checks().front();
        QCOMPARE(result.state, BoardTest::CheckState::Passed);
        QCOMPARE(result.summary, summary);
        QCOMPARE(result.exchanges, exchanges);
        QCOMPARE(runner.verdict(), BoardTest::Verdict::Passed);
    }

    // Checks that change the board, followed by the one that puts it back:
    // only what they wrote goes back, to what was found, and is read back
    // once. The mode found is the answers check's to learn.
    void theRestorePutsBackWhatTheChecksBeforeItChanged_data()
    {
        QTest::addColumn<QStringList>("checks");
        QTest::addColumn<QString>("summary");   // the restore's
        QTest::addColumn<int>("exchanges");     // the restore's
        QTest::addColumn<QByteArray>("frames"); // the restore's frames, one after another
        // The scene found, 0, written back and read back.
        QTest::newRow("scene") << QStringList{"scene"} << "scene 0" << 2 << QByteArray("\x03\x00\x05", 3);
        // The mode found, 0 (512 channels), set again and counted.
        QTest::newRow("channel count") << QStringList{"answers", "channel count"} << "channel count 512" << 2
                                       << QByteArray("\x02\x00\x06", 3);
        // Without the answers check nobody learnt the mode: it stays as the
        // check left it, and the restore says so.
        QTest::newRow("channel count, mode never read")
            << QStringList{"channel count"} << "1 finding" << 0 << QByteArray();
    }
    void theRestorePutsBackWhatTheChecksBeforeItChanged()
    {
        QFETCH(QStringList, checks);
        QFETCH(QString, summary);
        QFETCH(int, exchanges);
        QFETCH(QByteArray, frames);
        const NoPause noPause;
        ScriptedPlan bench;
        BoardTest::Runner runner = bench.plan({}, only(checks + QStringList{"restore"}));
        std::optional<qsizetype> before; // what had gone out when the putting back began
        while (!runner.finished()) {
            if (runner.puttingBack() && !before)
                before = bench.board.port.written.size();
            runner.step();
        }
        const BoardTest::CheckResult &restore = runner.checks().back();
        QCOMPARE(restore.state, frames.isEmpty() ? BoardTest::CheckState::Failed : BoardTest::CheckState::Passed);
        QCOMPARE(restore.summary, summary);
        QCOMPARE(restore.exchanges, exchanges);
        QCOMPARE(bench.board.port.written.mid(before.value_or(bench.board.port.written.size())), frames);
    }
};

QTEST_GUILESS_MAIN(ChecksTest)
#include "test_checks.moc"
