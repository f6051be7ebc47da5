// q417-board --fill and --random-fill: the values every channel holds before
// a data frame sets one, as read data gives them, and a data frame still
// setting its channel over them.

#include "board_process.h"
#include "program_run.h"

#include <QSet>
#include <QTest>

namespace {

// The channel values of the first 513-byte read-data answer q417-cmd printed.
QStringList channelValues(const QString &out)
{
    const QStringList lines = linesOf(out);
    return lines.value(lines.indexOf("Rec 513 bytes") + 1).split(u' ', Qt::SkipEmptyParts).mid(1);
}

QStringList picked(const QStringList &values, const QList<int> &channels)
{
    QStringList some;
    for (const int channel : channels)
        some << values.value(channel - 1);
    return some;
}

} // namespace

class StartValuesTest : public QObject {
    Q_OBJECT
private slots:
    void everyChannelStartsAsAsked_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QStringList>("first");   // channels 1 to 5
        QTest::addColumn<QStringList>("last");    // channels 256, 257, 510, 511, 512
        QTest::addColumn<int>("distinct");        // how many different values the 512 hold
        QTest::newRow("no option: all 0") << QStringList{} << QStringList(5, "0") << QStringList(5, "0") << 1;
        QTest::newRow("--fill 255") << QStringList{"--fill", "255"} << QStringList(5, "255") << QStringList(5, "255") << 1;
        QTest::newRow("--fill 77") << QStringList{"--fill", "77"} << QStringList(5, "77") << QStringList(5, "77") << 1;
        QTest::newRow("--random-fill 41") << QStringList{"--random-fill", "41"}
                                          << QStringList{"64", "174", "11", "82", "173"}
                                          << QStringList{"53", "194", "134", "13", "196"} << 232;
        QTest::newRow("--random-fill 4294967295") << QStringList{"--random-fill", "4294967295"}
                                                  << QStringList{"24", "28", "233", "144", "201"}
                                                  << QStringList{} << 221;
    }
    void everyChannelStartsAsAsked()
    {
        QFETCH(QStringList, options);
        QFETCH(QStringList, first);
        QFETCH(QStringList, last);
        QFETCH(int, distinct);
        BoardProcess board(QStringList{"--fast"} + options);
        QVERIFY(board.started());
        const ProgramRun run = runCmd({"--port", board.device(), "--speed", "1", "read-data", "data", "3", "9",
                                       "read-data"});
        QCOMPARE(run.status, 0);
        const QStringList values = channelValues(run.out);
        QCOMPARE(values.size(), 512);
        QCOMPARE(values.mid(0, 5), first);
        if (!last.isEmpty())
            QCOMPARE(picked(values, {256, 257, 510, 511, 512}), last);
        QCOMPARE(int(QSet<QString>(values.begin(), values.end()).size()), distinct);
        // A data frame sets its channel over the value it started with, and no other.
        const QStringList lines = linesOf(run.out);
        const QStringList after = lines.value(lines.lastIndexOf("Rec 513 bytes") + 1).split(u' ', Qt::SkipEmptyParts).mid(1);
        QStringList expected = values;
        expected[2] = "9";
        QCOMPARE(after, expected);
    }
};

QTEST_GUILESS_MAIN(StartValuesTest)
#include "test_start_values.moc"
