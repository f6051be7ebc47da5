// The rules a scanned serial number meets before its board is sent a frame,
// and what the tile says when they refuse: a serial number at all, the line's
// pattern, not under test in another socket, and then the board's earlier
// runs: passed already (the question), failed too often (to repair).

#include "station/scan_rules.h"

#include <QTest>

Q_DECLARE_METATYPE(std::vector<SerialInSocket>)
Q_DECLARE_METATYPE(BoardPast)

class ScanRulesTest : public QObject {
    Q_OBJECT
private slots:
    void takingAScan_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("pattern"); // empty: none given
        QTest::addColumn<std::vector<SerialInSocket>>("busy");
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("refusal"); // empty: taken
        const std::vector<SerialInSocket> none;
        const QString line = QStringLiteral("SN-\\d{4}");
        QTest::newRow("taken") << "SN-0042" << "" << none << "SN-0042" << "";
        QTest::newRow("trimmed") << "  SN-0042 " << "" << none << "SN-0042" << "";
        QTest::newRow("Enter alone") << "" << "" << none << "" << "Scan the board's serial number";
        QTest::newRow("blanks alone") << "   " << "" << none << "" << "Scan the board's serial number";
        QTest::newRow("of the line's pattern") << "SN-0042" << line << none << "SN-0042" << "";
        QTest::newRow("not of the line's pattern") << "SN?12" << line << none << "SN?12"
                                                   << "SN?12 is not a serial number here";
        QTest::newRow("the pattern is the whole serial")
            << "XSN-0042" << line << none << "XSN-0042" << "XSN-0042 is not a serial number here";
        QTest::newRow("too long") << QString(65, u'7') << "" << none << QString(65, u'7')
                                  << "Serial number is longer than 64 characters (65)";
        QTest::newRow("a control character") << "SN-\x1b" "0042" << "" << none << "SN-\x1b" "0042"
                                             << "Serial number holds a control character";
        QTest::newRow("under test in another socket")
            << "SN-0042" << "" << std::vector<SerialInSocket>{{1, "SN-0041"}, {3, "SN-0042"}} << "SN-0042"
            << "SN-0042 is already under test in socket 3";
        QTest::newRow("another board in every other socket")
            << "SN-0042" << "" << std::vector<SerialInSocket>{{1, "SN-0041"}, {3, "SN-0043"}} << "SN-0042" << "";
    }
    void takingAScan()
    {
        QFETCH(QString, typed);
        QFETCH(QString, pattern);
        QFETCH(std::vector<SerialInSocket>, busy);
        QFETCH(QString, serial);
        QFETCH(QString, refusal);
        std::optional<QRegularExpression> expression;
        if (!pattern.isEmpty())
            expression = QRegularExpression(QRegularExpression::anchoredPattern(pattern));
        const ScanTaken taken = takeScan(typed, expression, busy);
        QCOMPARE(taken.serial, serial);
        QCOMPARE(taken.refusal.value_or(QString()), refusal);
    }

    void rulingOnEarlierRuns_data()
    {
        QTest::addColumn<BoardPast>("past");
        QTest::addColumn<int>("maxAttempts");
        QTest::addColumn<int>("next");
        QTest::addColumn<QString>("words");
        const QDateTime now(QDate(2026, 12, 15), QTime(14, 5));
        const auto test = static_cast<int>(PastRuling::Next::Test);
        const auto ask = static_cast<int>(PastRuling::Next::Ask);
        const auto refuse = static_cast<int>(PastRuling::Next::Refuse);
        QTest::newRow("never tested") << BoardPast{} << 3 << test << "";
        QTest::newRow("passed today")
            << BoardPast{.passedAt = QDateTime(now.date(), QTime(10, 41, 30)), .failedAttempts = 0, .unreadable = {}}
            << 3 << ask << "SN-0042 passed at 10:41 today. Test it again?";
        QTest::newRow("passed on another day")
            << BoardPast{.passedAt = QDateTime(QDate(2026, 12, 14), QTime(16, 5)), .failedAttempts = 0, .unreadable = {}}
            << 3 << ask << "SN-0042 passed at 16:05 on 2026-12-14. Test it again?";
        QTest::newRow("failed twice of 3") << BoardPast{.passedAt = {}, .failedAttempts = 2, .unreadable = {}} << 3
                                           << test << "";
        QTest::newRow("failed 3 times of 3") << BoardPast{.passedAt = {}, .failedAttempts = 3, .unreadable = {}} << 3
                                             << refuse << "SN-0042 failed 3 times: take it to repair";
        QTest::newRow("failed once of 1") << BoardPast{.passedAt = {}, .failedAttempts = 1, .unreadable = {}} << 1
                                          << refuse << "SN-0042 failed once: take it to repair";
        QTest::newRow("the history cannot be read")
            << BoardPast{.passedAt = {}, .failedAttempts = 0, .unreadable = QStringLiteral("/h.sqlite3: disk I/O error")}
            << 3 << refuse << "The run history cannot be read, so SN-0042's earlier runs are not known: /h.sqlite3: disk I/O error";
    }
    void rulingOnEarlierRuns()
    {
        QFETCH(BoardPast, past);
        QFETCH(int, maxAttempts);
        QFETCH(int, next);
        QFETCH(QString, words);
        const PastRuling ruling = rulePast(QStringLiteral("SN-0042"), past, maxAttempts,
                                           QDateTime(QDate(2026, 12, 15), QTime(14, 5)));
        QCOMPARE(static_cast<int>(ruling.next), next);
        QCOMPARE(ruling.words, words);
    }

    void declinedRetestSaysWhen()
    {
        const QDateTime now(QDate(2026, 12, 15), QTime(14, 5));
        QCOMPARE(notTestedAgain(QStringLiteral("SN-0042"), QDateTime(now.date(), QTime(10, 41)), now),
                 QStringLiteral("SN-0042 passed at 10:41 today: not tested again"));
    }
};

QTEST_GUILESS_MAIN(ScanRulesTest)
#include "test_scan_rules.moc"
