// Ten thousand exchanges through the real window and port against a board that
// answers at once, mixing all six commands with refused entries and answers
// that now and then carry extra bytes. Every press must leave its records, in
// order, and the log must stay within its bound. (Memory over the same run is
// measured by the benchmark.)

#include "board_window.h"
#include "log_records.h"
#include "protocol/commands.h"
#include "serial/serial_link.h"

#include <QTest>

namespace {

constexpr int exchanges = 10000;

// What one press added to the end of the log: the lines after `before`.
QStringList linesOf(const QString &added)
{
    QStringList lines = added.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

class SoakTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { DMX::setSendPause(std::chrono::microseconds(0)); }
    void cleanupTestCase() { DMX::setSendPause(DMX::defaultSendPause); }

    void tenThousandExchanges()
    {
        BoardWindow bench(1, {"--fast", "--extra-bytes", "2", "--fault-every", "97"});
        bench.window.Command1_Click();
        QVERIFY(bench.window.port().portOpen());
        const int expectedReply[] = {2, 1, 1, 0, 1, 2};
        qsizetype longest = 0;

        for (int i = 0; i < exchanges; ++i) {
            const int index = i % Commands::count;
            const bool refuse = i % 50 == 49;
            bench.type(1, refuse ? QStringLiteral("x") : QString::number(i % 512 + 1));
            bench.type(2, QString::number(i % 256));
            bench.type(3, refuse ? QStringLiteral("?") : QString::number((i / 6) % 3));
            bench.type(4, refuse ? QStringLiteral("scene") : QString::number(i % 100));

            const QString before = bench.log();
            bench.window.Command2_Click(index);
            QCoreApplication::processEvents(); // the program's event loop between presses
            const QString after = bench.log();
            longest = std::max(longest, after.size());

            // Whatever was cut (before either record of the press), the end of
            // the old text is still there, then this press's own lines.
            const QString tail = before.right(std::min<qsizetype>(before.size(), 19000));
            const qsizetype at = after.lastIndexOf(tail, after.size() - 1);
            QVERIFY2(at >= 0 || tail.isEmpty(), qPrintable(QStringLiteral("log lost text at press %1").arg(i)));
            const QString addedText = after.mid(tail.isEmpty() ? 0 : at + tail.size());
            QStringList added = linesOf(addedText);
            QVERIFY2(!added.isEmpty(), qPrintable(QStringLiteral("press %1 left nothing").arg(i)));

            if (refuse && index <= Commands::Scene) {
                QCOMPARE(added.size(), 1);
                QVERIFY2(added[0].startsWith(QStringLiteral("Not sent: ")), qPrintable(added[0]));
                continue;
            }
            // The late rest of an earlier answer, as a record of its own.
            if (headerCount(added[0], QStringLiteral("Late")) > 0) {
                QCOMPARE(added[1].count(u' '), headerCount(added[0], QStringLiteral("Late")));
                added.remove(0, 2);
            }
            QCOMPARE(added.size(), 4);
            const int sent = headerCount(added[0], QStringLiteral("Send"));
            QVERIFY2(sent >= 1 && added[1].startsWith(QString::number(index + 1) + u' '),
                     qPrintable(added.join(" / ")));
            const int expected = index == Commands::ReadData
                ? bench.window.labelCaption(Commands::channelCountLabel).toInt() + 1
                : expectedReply[index];
            const int received = headerCount(added[2], QStringLiteral("Rec"));
            QVERIFY2(received >= expected && received <= expected + 2,
                     qPrintable(QStringLiteral("press %1: %2").arg(i).arg(added[2])));
            QCOMPARE(linesOf(added[3]).value(0).count(u' '), received);
            // The cut happens before each record, so the log is never longer
            // than 30000 characters plus the records of one press.
            QVERIFY2(after.size() <= 30000 + addedText.size(), qPrintable(QString::number(after.size())));
        }
        qInfo("longest log: %lld characters", static_cast<long long>(longest));
    }
};

QTEST_MAIN(SoakTest)
#include "test_soak.moc"

