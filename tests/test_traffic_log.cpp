// Records in the traffic log: their exact text, the cut that keeps the log
// short, and the operator's own typing.

#include "window_fixture.h"

#include <QTest>

namespace {

// Holds more values than the tests ask for: the last, 99, may not turn up in a record, since the
// count passed decides how many are printed.
const ByteBuffer<5> example{1, 1, 44, 128, 99};

// Fills the log with `length` characters as the log counts them (CR LF as
// two), in lines of 60.
void fillLog(QPlainTextEdit &log, qsizetype length)
{
    QString text;
    qsizetype counted = 0;
    while (counted < length) {
        // A line counts 62: 60 characters plus CR LF. For 30000 that makes 483 full lines (29946)
        // and a rest of 54.
        if (length - counted >= 62) {
            text += QString(60, u'x') + u'\n';
            counted += 62;
        } else {
            // The rest gets no line end, so the count comes out exact and the next record starts
            // right behind it.
            text += QString(length - counted, u'y');
            counted = length;
        }
    }
    log.setPlainText(text);
}

} // namespace

// Slots ending in _data supply the rows for the test of the same name. Every run builds its own
// WindowFixture, so no log text carries over.
class TrafficLogTest : public QObject {
    Q_OBJECT
private slots:
    void recordsAreTwoLinesEndedByCrLf_data()
    {
        QTest::addColumn<QString>("t");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("expected");
        // A space follows each value, the last one too, before the CR LF.
        QTest::newRow("the frame of a data command") << "Send" << 4 << "Send 4 bytes\r\n1 1 44 128 \r\n";
        QTest::newRow("nothing received") << "Rec" << 0 << "Rec 0 bytes\r\n\r\n";
        QTest::newRow("only n values, whatever follows") << "Rec" << 2 << "Rec 2 bytes\r\n1 1 \r\n";
    }
    void recordsAreTwoLinesEndedByCrLf()
    {
        QFETCH(QString, t);
        QFETCH(int, n);
        QFETCH(QString, expected);
        WindowFixture f;
        QCOMPARE(f.logText(), QString());
        f.window.cprint(t, example, static_cast<ByteCount>(n));
        QCOMPARE(f.logText(), expected);
    }

    void negativeEntriesKeepTheirSign()
    {
        WindowFixture f;
        // -5 has to appear as -5, not wrapped to the byte value 251.
        const ByteBuffer<3> entries{-5, 0, 255};
        f.window.cprint("Rec", entries, 3);
        QCOMPARE(f.logText(), QStringLiteral("Rec 3 bytes\r\n-5 0 255 \r\n"));
    }

    void recordsFollowEachOther()
    {
        WindowFixture f;
        f.window.cprint("Send", example, 1);
        f.window.cprint("Rec", example, 2);
        QCOMPARE(f.logText(), QStringLiteral("Send 1 bytes\r\n1 \r\nRec 2 bytes\r\n1 1 \r\n"));
    }

    void aLongLogIsCutToItsLast20000Characters_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("keptBefore"); // how much of the old text stays
        QTest::newRow("30000 is left alone") << 30000 << 30000;
        QTest::newRow("30001 is cut") << 30001 << 20000;
        QTest::newRow("far past the limit") << 45000 << 20000;
    }
    void aLongLogIsCutToItsLast20000Characters()
    {
        QFETCH(int, before);
        QFETCH(int, keptBefore);
        WindowFixture f;
        fillLog(f.log(), before);
        const QString old = f.logText();
        // Checks the filling itself first; a wrong length here would make the cut below
        // meaningless.
        QCOMPARE(old.size(), before);
        f.window.cprint("Send", example, 4);
        const QString record = QStringLiteral("Send 4 bytes\r\n1 1 44 128 \r\n");
        // The limit looks at the old text alone: 30000 grows to 30027 with the 27-character record
        // uncut, while 30001 shrinks to 20000 plus 27.
        QCOMPARE(f.logText(), old.right(keptBefore) + record);
    }

    void aCutBetweenCrAndLfTakesTheLineEndAlong()
    {
        WindowFixture f;
        // 62-character lines ("x" * 60 + CR LF) and a last line of 35: the
        // 20000th character from the end is then the LF of a line end.
        QString text;
        for (int i = 0; i < 484; ++i)
            text += QString(60, u'x') + u'\n';
        text += QString(35, u'z');
        f.log().setPlainText(text);
        QCOMPARE(TrafficLog::length(f.log()), 484 * 62 + 35);
        f.window.cprint("Rec", example, 0);
        const QString kept = f.logText();
        QVERIFY(!kept.startsWith(u'\n'));
        QVERIFY(kept.startsWith(QString(60, u'x') + QStringLiteral("\r\n")));
        // Keeping 20000 would start with a lone LF. Dropping it leaves 19999, and the record adds
        // 15.
        QCOMPARE(kept.size(), 19999 + int(QStringLiteral("Rec 0 bytes\r\n\r\n").size()));
    }

    void theOperatorsTypingStaysWhereItIs()
    {
        WindowFixture f;
        f.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        f.window.cprint("Send", example, 1);
        f.log().setFocus();
        QTextCursor home = f.log().textCursor();
        // With the cursor at the start, the typing lands before the first record; the next record
        // must still go to the end and take the cursor there.
        home.movePosition(QTextCursor::Start);
        f.log().setTextCursor(home);
        QTest::keyClicks(&f.log(), "note: ");
        f.window.cprint("Rec", example, 2);
        QCOMPARE(f.logText(), QStringLiteral("note: Send 1 bytes\r\n1 \r\nRec 2 bytes\r\n1 1 \r\n"));
        QVERIFY(f.log().textCursor().atEnd());
    }
};

QTEST_MAIN(TrafficLogTest)
#include "test_traffic_log.moc"
