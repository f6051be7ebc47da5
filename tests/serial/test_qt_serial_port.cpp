// The real port over a pseudo-terminal served by the simulated board: every
// frame gets its answer, also from a board whose memory is faulty, the line
// is set up as asked, and every way the device can fail reaches the caller as
// a LinkError.

#include "board_process.h"
#include "raw_exchange.h"
#include "bytes.h"
#include "serial/link_error.h"
#include "serial/qt_serial_port.h"
#include "serial/serial_link.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace {

// A read-data answer for 512 channels: start code 0, every channel 0 but
// those given.
QByteArray readDataReply(std::initializer_list<std::pair<int, int>> channels)
{
    // The start code takes index 0, so a channel number is its own index: {77, 247} sets byte 77,
    // and 512 is the last key that fits.
    QByteArray reply(513, '\0');
    for (const auto &[channel, value] : channels)
        reply[channel] = static_cast<char>(value);
    return reply;
}

// Opens the device at speed 0 through a port of its own, which goes out of scope on return, so one
// call leaves nothing open for the next.
LinkError::Kind openFailureKind(const CommPort &where)
{
    QtSerialPort port;
    try {
        DMX::openport(where, 0, port);
    } catch (const LinkError &error) {
        return error.kind();
    }
    // Reached when the open succeeds. The callers below expect other kinds, so an unexpected
    // success fails their comparison instead of passing for the right error.
    return LinkError::Kind::OpenFailed;
}

} // namespace

Q_DECLARE_METATYPE(LinkError::Kind)

class LinkPtyTest : public QObject {
    Q_OBJECT
private slots:
    // Speed is the argument given to openport; the text beside it is what the board must report
    // for it: baud rate, eight data bits, no parity, two stop bits.
    void everyFrameIsAnsweredAtTheChosenSpeed_data()
    {
        QTest::addColumn<int>("speed");
        QTest::addColumn<QString>("line");
        QTest::newRow("9600") << 0 << "9600 8N2";
        QTest::newRow("19200") << 1 << "19200 8N2";
    }
    // One board and one port serve the whole sequence, so the exchanges depend on what earlier
    // ones left in the board's memory.
    void everyFrameIsAnsweredAtTheChosenSpeed()
    {
        QFETCH(int, speed);
        QFETCH(QString, line);
        BoardProcess board;
        // QVERIFY leaves the test function when it fails, so device() is not used for a board that
        // did not come up.
        QVERIFY(board.started());
        QtSerialPort port;
        DMX::openport(CommPort(board.device()), static_cast<std::int16_t>(speed), port);

        // The first frame carries the channel high byte first: 1 * 256 + 44 = 300. Its value 128
        // must therefore come back at index 300 when the data are read.
        QByteArray readData(513, '\0');
        readData[300] = char(128);
        // The order of the rows matters. Frame {5} answers 7 because {3, 7} stored it, and {6}
        // answers 0, 1 because {2, 1} came before. That same {2, 1} shortens the last read to 257
        // bytes, the start code and 256 channels, which leaves channel 300 out.
        const struct {
            QByteArray frame;
            int expected;
            QByteArray reply;
        } exchanges[] = {
            {bytesOf({1, 1, 44, 128}), 2, bytesOf({1, 128})},
            {bytesOf({3, 7}), 1, bytesOf({3})},
            {bytesOf({4}), 513, readData},
            {bytesOf({5}), 1, bytesOf({7})},
            {bytesOf({2, 1}), 1, bytesOf({2})},
            {bytesOf({6}), 2, bytesOf({0, 1})},
            {bytesOf({4}), 257, readData.left(257)},
        };
        for (const auto &e : exchanges)
            QCOMPARE(rawExchange(port, e.frame, e.expected), e.reply);

        // The board's report may trail its answers, so the lines are awaited before they are read.
        // The 7 has to follow the number of rows in the table above.
        QVERIFY(board.waitForLines("frame", 7));
        // Checking each reported frame, not just the first, shows that the line settings hold for
        // the whole session.
        for (const QString &frame : board.lines("frame"))
            QVERIFY2(frame.endsWith(QStringLiteral("| ") + line), qPrintable(frame));
    }

    // The memory's faults, frame by frame: what went over the line and what
    // came back.
    void memoryFaultsShowInTheAnswers_data()
    {
        // The two byte lists run in parallel: replies[i] belongs to frames[i], and its length is
        // also the number of bytes asked for.
        QTest::addColumn<QStringList>("faults");
        QTest::addColumn<QList<QByteArray>>("frames");
        QTest::addColumn<QList<QByteArray>>("replies");
        // Takes frame and reply as pairs, so that a row reads as a dialogue and the two lists
        // cannot get out of step.
        const auto row = [](const char *name, QStringList faults,
                            std::initializer_list<std::pair<QByteArray, QByteArray>> exchanges) {
            QList<QByteArray> frames;
            QList<QByteArray> replies;
            for (const auto &[frame, reply] : exchanges) {
                frames << frame;
                replies << reply;
            }
            QTest::newRow(name) << faults << frames << replies;
        };
        // Channel 77, bit 3, held at 0. The write is acknowledged with the value sent, 255, and
        // only the read shows the loss: 255 - 8 = 247. The value 7 has no bit 3 and survives
        // unchanged.
        row("a bit stuck at 0", {"--stuck-bit", "77:3:0"},
            {{bytesOf({1, 0, 77, 255}), bytesOf({1, 255})},
             {bytesOf({4}), readDataReply({{77, 247}})},
             {bytesOf({1, 0, 77, 7}), bytesOf({1, 7})},
             {bytesOf({4}), readDataReply({{77, 7}})}});
        // Bit 7 alone is 128, seen without a write. Channel 512 is the last byte of the answer, so
        // an answer one byte short or shifted would fail here.
        row("a bit stuck at 1 on the last channel", {"--stuck-bit", "512:7:1"},
            {{bytesOf({4}), readDataReply({{512, 128}})}});
        // The faults add up on one channel: 4 with bits 0 and 1 forced on reads 4 + 1 + 2 = 7.
        row("two bits stuck on one channel", {"--stuck-bit", "5:0:1", "--stuck-bit", "5:1:1"},
            {{bytesOf({1, 0, 5, 4}), bytesOf({1, 4})},
             {bytesOf({4}), readDataReply({{5, 7}})}});
        // Written from both sides: 128 sent to channel 300 (1, 44) shows on 44 as well, and then 9
        // sent to 44 shows on 300.
        row("a channel that reads and writes another's value", {"--alias", "300:44"},
            {{bytesOf({1, 1, 44, 128}), bytesOf({1, 128})},
             {bytesOf({4}), readDataReply({{44, 128}, {300, 128}})},
             {bytesOf({1, 0, 44, 9}), bytesOf({1, 9})},
             {bytesOf({4}), readDataReply({{44, 9}, {300, 9}})}});
        // Each pair shares its own value; 10 must not leak into channels 3 and 4, nor 30 into 1
        // and 2.
        row("two channels aliased", {"--alias", "1:2", "--alias", "3:4"},
            {{bytesOf({1, 0, 1, 10}), bytesOf({1, 10})},
             {bytesOf({1, 0, 3, 30}), bytesOf({1, 30})},
             {bytesOf({4}), readDataReply({{1, 10}, {2, 10}, {3, 30}, {4, 30}})}});
        // 85 is odd and loses bit 0, giving 84; 170 is even and comes back whole. The
        // acknowledgement is the same in both cases, so only reading the scene tells them apart.
        row("a scene bit stuck at 0", {"--scene-stuck-bit", "0:0"},
            {{bytesOf({3, 85}), bytesOf({3})},
             {bytesOf({5}), bytesOf({84})},
             {bytesOf({3, 170}), bytesOf({3})},
             {bytesOf({5}), bytesOf({170})}});
        // No scene is written first: the 129 is the two forced bits alone, 128 + 1, over a stored
        // 0.
        row("two scene bits stuck", {"--scene-stuck-bit", "7:1", "--scene-stuck-bit", "0:1"},
            {{bytesOf({5}), bytesOf({129})}});
        // Setting the mode is acknowledged with 2 as usual, yet {6} goes on answering 0, 2 after
        // {2, 1}. The read in between has the full 513 bytes.
        row("the mode ignored", {"--ignore-mode"},
            {{bytesOf({2, 2}), bytesOf({2})},
             {bytesOf({6}), bytesOf({0, 2})},
             {bytesOf({4}), readDataReply({})},
             {bytesOf({2, 1}), bytesOf({2})},
             {bytesOf({6}), bytesOf({0, 2})}});
        // Channel 100 shares the 2 written to channel 200 but has bit 0 forced on, so it reads 3,
        // while 200 still reads 2. Channel 7 gives 5 without having been written.
        row("faults together",
            {"--ignore-mode", "--alias", "100:200", "--stuck-bit", "100:0:1", "--stuck-channel", "7:5"},
            {{bytesOf({2, 2}), bytesOf({2})},
             {bytesOf({1, 0, 200, 2}), bytesOf({1, 2})},
             {bytesOf({4}), readDataReply({{7, 5}, {100, 3}, {200, 2}})}});
    }
    void memoryFaultsShowInTheAnswers()
    {
        QFETCH(QStringList, faults);
        QFETCH(QList<QByteArray>, frames);
        QFETCH(QList<QByteArray>, replies);
        BoardProcess board(QStringList{"--fast"} + faults);
        QVERIFY(board.started());
        QtSerialPort port;
        DMX::openport(CommPort(board.device()), 1, port);
        // The number of bytes to wait for is taken from the wanted reply. Rows whose answer
        // differs in length from what the caller expects belong in the line fault test below,
        // which has a column for that.
        for (qsizetype i = 0; i < frames.size(); ++i)
            QCOMPARE(rawExchange(port, frames[i], static_cast<int>(replies[i].size())), replies[i]);
    }

    // Line faults aimed at one command's frames, or beginning after some
    // frames: what each frame got back, with how many bytes were expected.
    void lineFaultsHitOnlyTheFramesTheyAreAimedAt_data()
    {
        // Expected and actual length are separate columns here, since these faults make them
        // differ: one byte asked for, four or none received.
        QTest::addColumn<QStringList>("faults");
        QTest::addColumn<QList<QByteArray>>("frames");
        QTest::addColumn<QList<int>>("expected");
        QTest::addColumn<QList<QByteArray>>("replies");
        struct Exchange {
            QByteArray frame;
            int expected;
            QByteArray reply;
        };
        const auto row = [](const char *name, QStringList faults, std::initializer_list<Exchange> exchanges) {
            QList<QByteArray> frames;
            QList<int> expected;
            QList<QByteArray> replies;
            for (const Exchange &e : exchanges) {
                frames << e.frame;
                expected << e.expected;
                replies << e.reply;
            }
            QTest::newRow(name) << faults << frames << expected << replies;
        };
        // Both read-scene answers carry three surplus bytes of 238 behind the true value, 0 at
        // first and 9 after {3, 9}. All four bytes are returned although one was expected. The
        // other commands in between must come back unchanged.
        row("extra bytes aimed at read-scene", {"--extra-bytes", "3", "--fault-command", "read-scene"},
            {{bytesOf({6}), 2, bytesOf({0, 2})},
             {bytesOf({5}), 1, bytesOf({0, 238, 238, 238})},
             {bytesOf({3, 9}), 1, bytesOf({3})},
             {bytesOf({1, 0, 1, 7}), 2, bytesOf({1, 7})},
             {bytesOf({2, 0}), 1, bytesOf({2})},
             {bytesOf({4}), 513, readDataReply({{1, 7}})},
             {bytesOf({5}), 1, bytesOf({9, 238, 238, 238})}});
        // The leading {5} shows that the limit of one frame counts frames of the aimed command
        // alone: the fault is still unspent when the first {6} arrives, and used up by the second.
        row("no reply to the first read-channels frame only",
            {"--no-reply", "--fault-command", "read-channels", "--fault-frames", "1"},
            {{bytesOf({5}), 1, bytesOf({0})},
             {bytesOf({6}), 2, QByteArray()},
             {bytesOf({5}), 1, bytesOf({0})},
             {bytesOf({6}), 2, bytesOf({0, 2})}});
        // Counting again covers scene frames alone, so {3, 2} is the second although it is the
        // third frame sent. A one-byte answer cut short leaves nothing, but the scene was stored,
        // as the following {5} with its 2 shows.
        row("every second scene frame cut short", {"--short-reply", "--fault-command", "scene", "--fault-every", "2"},
            {{bytesOf({3, 1}), 1, bytesOf({3})},
             {bytesOf({5}), 1, bytesOf({1})},
             {bytesOf({3, 2}), 1, QByteArray()},
             {bytesOf({5}), 1, bytesOf({2})},
             {bytesOf({3, 4}), 1, bytesOf({3})}});
        // Here the count covers frames of different commands: {5} and {6} are answered, and
        // whatever follows gets silence.
        row("silent after two frames", {"--silent-after", "2"},
            {{bytesOf({5}), 1, bytesOf({0})},
             {bytesOf({6}), 2, bytesOf({0, 2})},
             {bytesOf({3, 7}), 1, QByteArray()},
             {bytesOf({5}), 1, QByteArray()}});
    }
    void lineFaultsHitOnlyTheFramesTheyAreAimedAt()
    {
        QFETCH(QStringList, faults);
        QFETCH(QList<QByteArray>, frames);
        QFETCH(QList<int>, expected);
        QFETCH(QList<QByteArray>, replies);
        BoardProcess board(QStringList{"--fast"} + faults);
        QVERIFY(board.started());
        QtSerialPort port;
        DMX::openport(CommPort(board.device()), 1, port);
        for (qsizetype i = 0; i < frames.size(); ++i)
            QCOMPARE(rawExchange(port, frames[i], expected[i]), replies[i]);
        // Every frame was taken in, also those left unanswered.
        QVERIFY(board.waitForLines("frame", static_cast<int>(frames.size())));
        // An exact count, so that a frame reported twice or split in two would fail as well as one
        // lost.
        QCOMPARE(board.lines("frame").size(), frames.size());
        // A frame left unanswered must have no reply line. With silence after two frames, four
        // frames less two empty replies leave two lines.
        QCOMPARE(board.lines("reply").size(), frames.size() - replies.count(QByteArray()));
    }

    // Low latency is a wish and not a condition: openport must still succeed when the device turns
    // it down, and the exchange must still work. The refusal shows in lowLatency() alone.
    void aLineThatRefusesLowLatencyWorksAsBefore()
    {
        // A pseudo-terminal has no serial driver to ask.
        BoardProcess board({"--fast"});
        QtSerialPort port;
        DMX::openport(CommPort(board.device()), 1, port);
        QVERIFY(port.portOpen());
        QVERIFY(!port.lowLatency());
        QCOMPARE(rawExchange(port, bytesOf({6}), 2), bytesOf({0, 2}));
    }

    void aSilentExchangeLastsThePauseAndTheWindowAndNoMore()
    {
        BoardProcess board({"--no-reply"});
        QtSerialPort port;
        DMX::openport(CommPort(board.device()), 1, port);
        // The clock starts once the port is open, so the time the board process and the open take
        // is not counted.
        const auto start = std::chrono::steady_clock::now();
        QCOMPARE(rawExchange(port, bytesOf({5}), 1), QByteArray());
        const auto took = std::chrono::steady_clock::now() - start;
        // 50 ms after the frame, then one second of waiting for the answer.
        using namespace std::chrono_literals;
        // The lower bound is the sum of both waits, 50 + 1000 ms. The upper one leaves 150 ms for
        // sending the byte and for late wakes, too little for a second window.
        QVERIFY2(took > 1050ms && took < 1200ms, qPrintable(QString::number(took / 1ms)));
    }

    void anAnswerEndsWhenItsLastByteComes_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<QByteArray>("reply");
        // 513 bytes take 586 ms on a line at 9600 baud, 2 bytes 2.3 ms.
        QTest::newRow("read data") << bytesOf({4}) << QByteArray(513, '\0');
        QTest::newRow("data") << bytesOf({1, 1, 44, 128}) << bytesOf({1, 128});
    }
    void anAnswerEndsWhenItsLastByteComes()
    {
        QFETCH(QByteArray, frame);
        QFETCH(QByteArray, reply);
        // A board that no UART paces: the first byte at once, the rest in one
        // go 100 ms later.
        BoardProcess board({"--answer-gap", "100"});
        QtSerialPort port;
        DMX::openport(CommPort(board.device()), 0, port);
        const auto start = std::chrono::steady_clock::now();
        QCOMPARE(rawExchange(port, frame, static_cast<int>(reply.size())), reply);
        const auto took = std::chrono::steady_clock::now() - start;
        using namespace std::chrono_literals;
        // Less than 100 ms would mean that the second part was not awaited. The upper limit lies
        // below the 586 ms the long answer would take at this speed, so a wait computed from the
        // baud rate instead of the arrivals would fail.
        QVERIFY2(took >= 100ms && took < 400ms, qPrintable(QString::number(took / 1ms)));
    }

    // A board behind a USB serial adapter: the answer reaches the line in
    // packets of at most 62 bytes, the last short one when the adapter's
    // latency timer runs out; the exchange still gets all 513 bytes, exactly.
    void anAnswerInUsbPacketsArrivesWhole_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("speed");
        QTest::addColumn<QString>("packets"); // empty: only their sizes' bounds are known
        // Eight full packets and a rest: 8 * 62 + 17 = 513.
        const QString eightFullAndTheRest = "packets 62 62 62 62 62 62 62 62 17";
        QTest::newRow("all at once, 1 ms") << QStringList{"--fast", "--usb-latency", "1"} << 0 << eightFullAndTheRest;
        QTest::newRow("all at once, 16 ms") << QStringList{"--fast", "--usb-latency", "16"} << 1
                                            << eightFullAndTheRest;
        // With 11 bits to a byte, 62 bytes take about 36 ms at 19200 baud, well within 255 ms, so
        // each packet fills up before the timer can send it.
        QTest::newRow("19200 baud, 255 ms") << QStringList{"--usb-latency", "255"} << 1 << eightFullAndTheRest;
        // At 9600 baud 62 bytes take about 71 ms. The timer runs out first and packets leave part
        // filled, with sizes that depend on timing, so no exact list can be given.
        QTest::newRow("9600 baud, 16 ms") << QStringList{"--usb-latency", "16"} << 0 << QString();
    }
    void anAnswerInUsbPacketsArrivesWhole()
    {
        QFETCH(QStringList, options);
        QFETCH(int, speed);
        QFETCH(QString, packets);
        // The first and the last channel get values of their own; in an answer of zeros, a byte
        // lost or shifted at a packet boundary would not show.
        BoardProcess board(options + QStringList{"--stuck-channel", "1:17", "--stuck-channel", "512:201"});
        QVERIFY(board.started());
        QtSerialPort port;
        DMX::openport(CommPort(board.device()), static_cast<std::int16_t>(speed), port);
        QCOMPARE(rawExchange(port, bytesOf({4}), 513), readDataReply({{1, 17}, {512, 201}}));
        QVERIFY(board.waitForLines("packets", 1));
        const QString reported = board.lines("packets").front();
        if (!packets.isEmpty())
            QCOMPARE(reported, packets);
        int total = 0;
        // The line is the word "packets" and then the sizes; mid(1) drops the word. A size that is
        // not a number converts to 0 and fails the lower bound.
        for (const QString &size : reported.split(u' ').mid(1)) {
            QVERIFY2(size.toInt() >= 1 && size.toInt() <= 62, qPrintable(reported));
            total += size.toInt();
        }
        // Holds for the row without an exact list too: however the answer was cut, the pieces must
        // add up to it.
        QCOMPARE(total, 513);
    }

    void openFailuresAreNamed()
    {
        QTemporaryDir dir;
        QFile regular(dir.filePath("notes.txt"));
        // Opening for writing creates the file. Without it the regular-file case below would meet
        // a missing name and get NoSuchDevice.
        QVERIFY(regular.open(QIODevice::WriteOnly));
        regular.close();

        QCOMPARE(openFailureKind(CommPort(dir.filePath("missing"))), LinkError::Kind::NoSuchDevice);
        QCOMPARE(openFailureKind(CommPort(dir.path())), LinkError::Kind::NotSerialPort);
        QCOMPARE(openFailureKind(CommPort(regular.fileName())), LinkError::Kind::NotSerialPort);
        // A character device that can be opened but is no terminal, so looking at the file type
        // alone is not enough to refuse it.
        QCOMPARE(openFailureKind(CommPort(QStringLiteral("/dev/null"))), LinkError::Kind::NotSerialPort);
        // Ports given by number fail with the same kind as a missing name, at 0 as well as near
        // the top of the 16-bit range.
        QCOMPARE(openFailureKind(CommPort(std::int16_t(0))), LinkError::Kind::NoSuchDevice);
        QCOMPARE(openFailureKind(CommPort(std::int16_t(32000))), LinkError::Kind::NoSuchDevice);

        BoardProcess board;
        // The holder has to stay open while the second port tries the same device; that is what
        // makes it Busy. Declared after the board, it is also destroyed before it.
        QtSerialPort holder;
        DMX::openport(CommPort(board.device()), 0, holder);
        QCOMPARE(openFailureKind(CommPort(board.device())), LinkError::Kind::Busy);
    }

    void errorMessagesNameTheDeviceAndTheReason()
    {
        QtSerialPort port;
        try {
            DMX::openport(CommPort(QStringLiteral("/dev/q417-nothing-here")), 0, port);
            // What QFAIL does is not a LinkError, so the handler below cannot swallow the failure.
            QFAIL("opened a device that does not exist");
        } catch (const LinkError &error) {
            QVERIFY2(error.message().contains("/dev/q417-nothing-here"), qPrintable(error.message()));
            // The system's own text for a missing file must be in the message together with the
            // name, so a user can tell a wrong name from other failures.
            QVERIFY2(error.message().contains("No such file or directory"), qPrintable(error.message()));
        }
    }

    void aVeryLongNameIsShortenedInTheMessage()
    {
        const QString name = QStringLiteral("/dev/") + QString(100000, u'x');
        QtSerialPort port;
        try {
            DMX::openport(CommPort(name), 0, port);
            QFAIL("opened a device that cannot exist");
        } catch (const LinkError &error) {
            // Only the message is shortened: device() keeps the full 100005 characters, so code
            // that compares or reopens by name is not misled.
            QCOMPARE(error.device(), name);
            QVERIFY2(error.message().size() < 300, qPrintable(error.message()));
            QVERIFY(error.message().startsWith(QStringLiteral("Cannot open /dev/xxx")));
        }
    }

    void aLineThatTakesNoMoreOutputIsReported()
    {
        // A pseudo-terminal whose other end nobody reads: its queue fills up.
        const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
        // The other end cannot be opened until grantpt and unlockpt have succeeded on the master,
        // so they come before ptsname is handed to openport.
        QVERIFY(master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0);
        QtSerialPort port;
        DMX::openport(CommPort(QString::fromLocal8Bit(::ptsname(master))), 1, port);
        int written = 0;
        try {
            // Each byte has its own deadline of one second, so the error comes about a second
            // after the queue is full. The bound ends the loop if output goes on succeeding.
            for (; written < 10'000'000; ++written)
                port.output('\x55', std::chrono::steady_clock::now() + std::chrono::seconds(1));
            QFAIL("the queue never filled");
        } catch (const LinkError &error) {
            QCOMPARE(error.kind(), LinkError::Kind::DeviceLost);
            QVERIFY2(error.reason().contains("does not take any more output"), qPrintable(error.message()));
        }
        // At least one byte must have gone out, or the error would come from a port that failed
        // from the start and not from a full queue.
        QVERIFY(written > 0);
        // The failed output closes the port, so the caller has to open it again before going on.
        QVERIFY(!port.portOpen());
        ::close(master);
    }

    void inputAndOutputNeedAnOpenPort()
    {
        QtSerialPort port;
        // The name is set but nothing is opened, so the result does not depend on whether the
        // machine has this device.
        port.setCommPort(CommPort(QStringLiteral("/dev/ttyS0")));
        try {
            port.output('\x05', std::chrono::steady_clock::now() + std::chrono::seconds(1));
            QFAIL("wrote to a closed port");
        } catch (const LinkError &error) {
            QCOMPARE(error.kind(), LinkError::Kind::NotOpen);
        }
        QVERIFY_THROWS_EXCEPTION(LinkError, port.input());
    }

    // The board hangs up in the pause after the frame: with half its answer
    // sent, or before the first byte of it.
    void aHangUpIsAnErrorAndTheDeviceCanBeOpenedAgain_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<int>("expected");
        QTest::newRow("halfway through the answer") << bytesOf({4}) << 513;
        QTest::newRow("before the answer") << bytesOf({5}) << 1;
    }
    void aHangUpIsAnErrorAndTheDeviceCanBeOpenedAgain()
    {
        QFETCH(QByteArray, frame);
        QFETCH(int, expected);
        QTemporaryDir dir;
        // The second board takes the same link name, so the port reopens the path it lost. The
        // directory is declared first and outlives both boards.
        const QString link = dir.filePath("q417");
        QtSerialPort port;
        {
            // The first frame is answered in full and the hang-up falls on the next one, so the
            // loss hits a connection known to work.
            BoardProcess board({"--link", link, "--fast", "--hangup-after", "1"});
            QVERIFY(board.started());
            DMX::openport(CommPort(link), 1, port);
            QCOMPARE(rawExchange(port, bytesOf({5}), 1), bytesOf({0}));
            try {
                rawExchange(port, frame, expected);
                QFAIL("the hang-up went unnoticed");
            } catch (const LinkError &error) {
                QCOMPARE(error.kind(), LinkError::Kind::DeviceLost);
                // The message must name the link the caller opened, not the device behind it.
                QVERIFY2(error.message().contains(link), qPrintable(error.message()));
            }
            // Needed for the reopening below: openport leaves a port that is still open as it is,
            // and the new board would then not be reached.
            QVERIFY(!port.portOpen());
            // The first board must be gone before the second one claims the same link.
            QVERIFY(board.waitForExit());
        }
        BoardProcess again({"--link", link, "--fast"});
        QVERIFY(again.started());
        // The same port object is used again on purpose: nothing left over from the lost
        // connection may disturb the new one.
        DMX::openport(CommPort(link), 1, port);
        QVERIFY(port.portOpen());
        QCOMPARE(rawExchange(port, bytesOf({6}), 2), bytesOf({0, 2}));
    }
};

QTEST_GUILESS_MAIN(LinkPtyTest)
#include "test_qt_serial_port.moc"
