// The link operations against a scripted port: settings, writes and their
// pause, the receive window and its edge cases, and failures.

#include "fake_port.h"
#include "serial/serial_link.h"
#include "serial/wake_lateness.h"

#include <QTest>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

Q_DECLARE_METATYPE(CommPort)

class SerialLinkTest : public QObject {
    Q_OBJECT
private slots:
    void openportSetsNumberThenSettingsThenOpens_data()
    {
        QTest::addColumn<CommPort>("port");
        QTest::addColumn<int>("speed");
        QTest::addColumn<QStringList>("calls");
        // Builds the full record expected of the fake: port, settings and open, in that order and
        // nothing else.
        const auto calls = [](const char *port, const char *settings) {
            return QStringList{QStringLiteral("port ") + port, QStringLiteral("settings ") + settings, "open"};
        };
        QTest::newRow("speed 1 is 19200") << CommPort(3) << 1 << calls("3", "19200,n,8,2");
        QTest::newRow("speed 0 is 9600") << CommPort(1) << 0 << calls("1", "9600,n,8,2");
        QTest::newRow("speed 2 is 9600") << CommPort(1) << 2 << calls("1", "9600,n,8,2");
        QTest::newRow("speed -1 is 9600") << CommPort(1) << -1 << calls("1", "9600,n,8,2");
        // 257 is 0x0101. Cut to its low byte it would be 1 and select 19200, so the speed has to
        // be compared as a whole.
        QTest::newRow("speed 257 is 9600, not its low byte") << CommPort(1) << 257 << calls("1", "9600,n,8,2");
        QTest::newRow("device name") << CommPort(QStringLiteral("/dev/ttyUSB0")) << 1
                                     << calls("/dev/ttyUSB0", "19200,n,8,2");
    }
    void openportSetsNumberThenSettingsThenOpens()
    {
        QFETCH(CommPort, port);
        QFETCH(int, speed);
        QFETCH(QStringList, calls);
        FakePort fake;
        DMX::openport(port, static_cast<std::int16_t>(speed), fake);
        // Comparing whole lists checks the order as well: number and settings must be in place
        // when the port opens.
        QCOMPARE(fake.calls, calls);
        QVERIFY(fake.portOpen());
    }

    void openportOnAnOpenPortChangesNothing()
    {
        FakePort fake;
        DMX::openport(CommPort(3), 1, fake);
        // Forgets the three calls of the first open, so whatever is recorded from here on comes
        // from the second.
        fake.calls.clear();
        // Port and speed both differ from the first call, so either one being taken over would
        // show in the checks below.
        DMX::openport(CommPort(5), 0, fake);
        QVERIFY(fake.calls.isEmpty());
        QCOMPARE(fake.commPort(), CommPort(3));
        QCOMPARE(fake.settings(), QStringLiteral("19200,n,8,2"));
    }

    void openFailureReachesTheCaller()
    {
        FakePort fake;
        fake.failOpen(LinkError::Kind::Busy, "locked");
        try {
            DMX::openport(CommPort(1), 0, fake);
            QFAIL("no error");
        } catch (const LinkError &error) {
            QCOMPARE(error.kind(), LinkError::Kind::Busy);
        }
        // A failed open must leave the port closed; openport would otherwise take it for open on
        // the next try and do nothing.
        QVERIFY(!fake.portOpen());
    }

    void sendbytesWritesEachByteAloneThenPauses_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("four") << 4 << QByteArray("\x01\x01\x2c\x80", 4);
        QTest::newRow("one") << 1 << QByteArray("\x01", 1);
        QTest::newRow("none") << 0 << QByteArray();
        // A count below zero is treated like zero: nothing is written and nothing fails.
        QTest::newRow("negative") << -3 << QByteArray();
        // The frame has five entries, so a count of 9 is cut to 5 and the fifth, a zero, goes out
        // as well.
        QTest::newRow("more than the buffer holds") << 9 << QByteArray("\x01\x01\x2c\x80\x00", 5);
    }
    void sendbytesWritesEachByteAloneThenPauses()
    {
        QFETCH(int, count);
        QFETCH(QByteArray, written);
        FakePort fake;
        fake.setOpen(true);
        const ByteBuffer<5> frame{1, 1, 44, 128, 0};
        const auto start = Clock::now();
        DMX::sendbytes(frame, static_cast<ByteCount>(count), fake);
        const auto end = Clock::now();
        QCOMPARE(fake.written, written);
        QCOMPARE(fake.writeTimes.size(), std::size_t(written.size())); // one output call per byte
        // The pause of 50 ms follows the last byte (or the call, when nothing was written).
        const auto pauseFrom = fake.writeTimes.empty() ? start : fake.writeTimes.back();
        // The pause is due even when nothing was written. There is no upper limit here, since a
        // busy machine may wake the test late.
        QVERIFY(end - pauseFrom > 50ms);
    }

    // A sleep ends early by what three wakes in four of the last 32 took,
    // within 50 µs and 2 ms; until four wakes are known, by 150 µs.
    void sleepsEndEarlyByTheLatenessLearnt_data()
    {
        QTest::addColumn<QList<int>>("wakes"); // how late each woke, in µs
        QTest::addColumn<int>("margin");
        // Lists joined with + keep their order, oldest first, which matters to the row about the
        // last 32.
        const auto times = [](int count, int late) { return QList<int>(count, late); };
        QTest::newRow("nothing known") << QList<int>{} << 150;
        QTest::newRow("three wakes are not enough") << times(3, 400) << 150;
        QTest::newRow("four are") << times(4, 400) << 400;
        // Of 32 wakes, 24 are exactly three quarters, so 200 covers enough of them and the eight
        // late ones are left out.
        QTest::newRow("a quarter of late ones is not heeded") << times(24, 200) + times(8, 900) << 200;
        // One wake moved across the boundary: 200 now covers only 23 of the 24 needed, and the
        // margin jumps to 900.
        QTest::newRow("more than a quarter is") << times(23, 200) + times(9, 900) << 900;
        // 64 wakes are noted; the 32 slow ones come first and must have been pushed out by the
        // fast ones.
        QTest::newRow("only the last 32 count") << times(32, 900) + times(32, 200) << 200;
        QTest::newRow("never under 50 µs") << times(8, 0) << 50;
        QTest::newRow("never over 2 ms") << times(8, 7000) << 2000;
    }
    void sleepsEndEarlyByTheLatenessLearnt()
    {
        QFETCH(QList<int>, wakes);
        QFETCH(int, margin);
        WakeLateness lateness;
        for (const int late : wakes)
            lateness.note(std::chrono::microseconds(late));
        QCOMPARE(lateness.margin().count(), margin);
    }

    void sendbytesSendsOnlyTheLowByteOfEachEntry()
    {
        FakePort fake;
        fake.setOpen(true);
        // 263 is 0x107 and goes out as 0x07; -1 has all bits set and goes out as 0xff.
        const ByteBuffer<2> entries{256 + 7, -1};
        DMX::sendbytes(entries, 2, fake);
        QCOMPARE(fake.written, QByteArray("\x07\xff", 2));
    }

    void getbytesKeepsEverythingOneReadBrings()
    {
        FakePort fake;
        fake.setOpen(true);
        fake.arrive(QByteArray("\x01\x80\x05", 3));
        ByteBuffer<2001> buffer{};
        // The count works both ways: the number of bytes wanted going in, the number received
        // coming out. Here 2 are wanted and 3 come back, because one read brought them together.
        ByteCount n = 2;
        // Starts at a value that is no valid count, so the 0 checked below must have been written
        // by getbytes.
        int dropped = -1;
        DMX::getbytes(buffer, n, fake, dropped);
        QCOMPARE(n, ByteCount(3));
        QCOMPARE(dropped, 0);
        QCOMPARE(buffer[0], ByteValue(1));
        // Bytes are stored as 0 to 255; taken through a signed char, 0x80 would arrive as -128.
        QCOMPARE(buffer[1], ByteValue(128));
        QCOMPARE(buffer[2], ByteValue(5));
        QCOMPARE(fake.waitCalls, 0); // returned at once: the count was reached
    }

    void getbytesReturnsAsSoonAsTheCountIsReached()
    {
        FakePort fake;
        fake.setOpen(true);
        // Five lots of 100 bytes, 20 ms apart, each filled with its own number so that the buffer
        // shows which lots were read.
        for (int i = 0; i < 5; ++i)
            fake.arrive(QByteArray(100, char(i)), std::chrono::milliseconds(20 * i));
        ByteBuffer<2001> buffer{};
        ByteCount n = 250;
        int dropped = 0;
        const auto start = Clock::now();
        DMX::getbytes(buffer, n, fake, dropped);
        // After two lots 200 bytes are short of 250; the third makes 300 and ends the wait. Entry
        // 299 therefore holds 2, and entry 300 is still untouched.
        QCOMPARE(n, ByteCount(300));
        QCOMPARE(buffer[299], ByteValue(2));
        QCOMPARE(buffer[300], ByteValue(0));
        QVERIFY(Clock::now() - start < 1s); // did not sit out the window
    }

    void getbytesGivesUpAfterTheWindow_data()
    {
        QTest::addColumn<QByteArray>("early");
        QTest::addColumn<int>("expected");
        QTest::newRow("silent") << QByteArray() << 2;
        QTest::newRow("short") << QByteArray("\x07", 1) << 2;
        // With 0 expected the count is reached from the start, yet the byte already there must be
        // fetched.
        QTest::newRow("nothing expected still reads once") << QByteArray("\x09", 1) << 0;
    }
    void getbytesGivesUpAfterTheWindow()
    {
        QFETCH(QByteArray, early);
        QFETCH(int, expected);
        FakePort fake;
        fake.setOpen(true);
        if (!early.isEmpty())
            fake.arrive(early);
        fake.arrive("late", 1500ms); // after the window: not for this call
        ByteBuffer<2001> buffer{};
        ByteCount n = static_cast<ByteCount>(expected);
        int dropped = 0;
        const auto start = Clock::now();
        DMX::getbytes(buffer, n, fake, dropped);
        QCOMPARE(n, ByteCount(early.size()));
        QVERIFY(fake.inputCalls >= 1);
        // The window is one second from the call: not less, and not much more.
        const auto took = Clock::now() - start;
        // The time is checked only where the answer falls short; the row that expects nothing may
        // return at once.
        if (expected > early.size())
            QVERIFY2(took > 1s && took < 1150ms, qPrintable(QString::number(took / 1ms)));
        // The entry after the last byte received must still be 0, so nothing of the late bytes got
        // in.
        QCOMPARE(buffer[early.size()], ByteValue(0));
    }

    // What a wait set up for the answer lasts until the answer is over,
    // however that is.
    void getbytesEndsItsWaitOnEveryPath_data()
    {
        QTest::addColumn<int>("arrivals");  // 2 bytes each, 20 ms apart
        QTest::addColumn<int>("readsBeforeLoss"); // -1: none
        // Three arrivals of 2 bytes make the 6 asked for. With one arrival only 2 come and the
        // window runs out, and in the last row the line goes after two reads.
        QTest::newRow("the whole answer") << 3 << -1;
        QTest::newRow("the deadline") << 1 << -1;
        QTest::newRow("the line lost mid-wait") << 3 << 2;
    }
    void getbytesEndsItsWaitOnEveryPath()
    {
        QFETCH(int, arrivals);
        QFETCH(int, readsBeforeLoss);
        FakePort fake;
        fake.setOpen(true);
        for (int i = 0; i < arrivals; ++i)
            fake.arrive(QByteArray(2, '\x11'), std::chrono::milliseconds(20 * i));
        if (readsBeforeLoss >= 0)
            fake.loseOnInput(readsBeforeLoss);
        ByteBuffer<2001> buffer{};
        ByteCount n = 6;
        int dropped = 0;
        try {
            DMX::getbytes(buffer, n, fake, dropped);
            // Both outcomes are held against the row, so a missing error fails the test just as an
            // unexpected one does.
            QVERIFY(readsBeforeLoss < 0);
        } catch (const LinkError &) {
            QVERIFY(readsBeforeLoss >= 0);
        }
        // Without a wait having taken place, the zero below would prove nothing.
        QVERIFY(fake.waitCalls > 0);
        // Back to 0 after a return and after an exception alike, so cleaning up must not depend on
        // reaching the end of getbytes.
        QCOMPARE(fake.waitingFor, 0);
    }

    void getbytesNeverWritesPastItsBuffer()
    {
        FakePort fake;
        fake.setOpen(true);
        fake.arrive(QByteArray(10, '\x11'));
        std::array<ByteValue, 8> storage{};
        // A received byte is stored as 0 to 255, so -7 marks an entry that nobody has written.
        storage.fill(-7);
        ByteCount n = 2;
        int dropped = 0;
        // Only the first four of eight entries are handed over; the others stand guard behind
        // them. Ten bytes arrive in one read, so four are kept and six counted as dropped.
        DMX::getbytes(std::span(storage).first(4), n, fake, dropped);
        QCOMPARE(n, ByteCount(4));
        QCOMPARE(dropped, 6);
        QCOMPARE(storage[3], ByteValue(17));
        QCOMPARE(storage[4], ByteValue(-7));
    }

    void failuresReachTheCaller()
    {
        FakePort closed;
        ByteBuffer<5> frame{4};
        QVERIFY_THROWS_EXCEPTION(LinkError, DMX::sendbytes(frame, 1, closed));

        FakePort lostMidFrame;
        lostMidFrame.setOpen(true);
        // Two bytes go out and the third output fails, in the middle of a frame of four.
        lostMidFrame.loseAfterOutputs(2);
        try {
            DMX::sendbytes(frame, 4, lostMidFrame);
            QFAIL("no error");
        } catch (const LinkError &error) {
            // An output call is given one byte and cannot know the frame's length, so sendbytes
            // has to add this count to the reason.
            QVERIFY2(error.reason().endsWith("only 2 of 4 bytes went out"), qPrintable(error.reason()));
        }
        QCOMPARE(lostMidFrame.written.size(), 2);
        QVERIFY(!lostMidFrame.portOpen());

        FakePort lostOnRead;
        lostOnRead.setOpen(true);
        lostOnRead.arrive(QByteArray("\x07", 1));
        // The first read succeeds and brings one of the two bytes; the second one fails. The count
        // and the buffer must therefore be up to date before the exception leaves getbytes.
        lostOnRead.loseOnInput(1);
        ByteBuffer<2001> buffer{};
        ByteCount n = 2;
        int dropped = 0;
        QVERIFY_THROWS_EXCEPTION(LinkError, DMX::getbytes(buffer, n, lostOnRead, dropped));
        QCOMPARE(n, ByteCount(1)); // what came before the failure is accounted for
        QCOMPARE(buffer[0], ByteValue(7));
    }
};

QTEST_GUILESS_MAIN(SerialLinkTest)
#include "test_serial_link.moc"
