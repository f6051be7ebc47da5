// The shift at a glance: boards tested since the station started, how many
// passed and the first-pass yield, counted as the history's yield counts
// them: a board is a serial number, its first run decides the first pass
// and its last whether it passed.

#include "station/shift_tally.h"

#include <QTest>

using BoardTest::Verdict;
// Each run: its board's serial and its verdict, in the order they ended.
using Runs = std::vector<std::pair<QString, Verdict>>;

Q_DECLARE_METATYPE(Runs)

class ShiftTallyTest : public QObject {
    Q_OBJECT
private slots:
    void counting_data()
    {
        QTest::addColumn<Runs>("runs");
        QTest::addColumn<int>("boards");
        QTest::addColumn<int>("passed");
        QTest::addColumn<QString>("firstPassYield");
        QTest::newRow("nothing yet") << Runs{} << 0 << 0 << "–";
        QTest::newRow("one passed") << Runs{{"SN-1", Verdict::Passed}} << 1 << 1
                                    << "100.0%";
        QTest::newRow("passed on its second run")
            << Runs{{"SN-1", Verdict::Failed}, {"SN-1", Verdict::Passed}} << 1 << 1
            << "0.0%";
        QTest::newRow("failed after passing")
            << Runs{{"SN-1", Verdict::Passed}, {"SN-1", Verdict::Failed}} << 1 << 0
            << "100.0%";
        QTest::newRow("a stopped run is a try")
            << Runs{{"SN-1", Verdict::Interrupted}, {"SN-1", Verdict::Passed}}
            << 1 << 1 << "0.0%";
        QTest::newRow("three boards")
            << Runs{{"SN-1", Verdict::Passed},
                                                        {"SN-2", Verdict::Failed},
                                                        {"SN-3", Verdict::Error},
                                                        {"SN-2", Verdict::Passed}}
            << 3 << 2 << "33.3%";
    }
    void counting()
    {
        QFETCH(Runs, runs);
        QFETCH(int, boards);
        QFETCH(int, passed);
        QFETCH(QString, firstPassYield);
        ShiftTally tally;
        for (const auto &[serial, verdict] : runs)
            tally.take(serial, verdict);
        QCOMPARE(tally.boards(), boards);
        QCOMPARE(tally.passed(), passed);
        QCOMPARE(yieldText(tally.passedFirst(), tally.boards()), firstPassYield);
    }
};

QTEST_GUILESS_MAIN(ShiftTallyTest)
#include "test_shift_tally.moc"
