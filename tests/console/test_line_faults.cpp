// Faults on the line, met through the real window and the real port: what
// the operator sees, that the tool keeps working, that the next exchange
// after the fault is right, and that nothing already logged goes missing.

#include "board_window.h"
#include "log_records.h"
#include "protocol/commands.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>


namespace {

// Only the tail of the loss line is fixed here, because the port's name and the reason in
// parentheses come before it.
const QString lostLineEnd = QStringLiteral(": exchange stopped; press open to reopen the port\r\n");
// While no exchange ran, none is said to have stopped.
const QString idleLossLineEnd = QStringLiteral("; press open to reopen the port\r\n");

// Takes the last space-separated word between the start of the line and the phrase, so the phrase
// has to begin with the space that follows the number; without it the last word would be empty.
// Gives 0 when the phrase is missing or the word is no number, which is why the caller checks for
// more than 0.
int numberBefore(const QString &log, const QString &phrase)
{
    const qsizetype at = log.indexOf(phrase);
    if (at < 0)
        return 0;
    const qsizetype lineStart = log.lastIndexOf(QStringLiteral("\r\n"), at) + 2;
    return log.mid(lineStart, at - lineStart).section(u' ', -1).toInt();
}

// Hangs up a terminal line the way a dropped modem line is hung up: every
// open of it is cut off, the device itself stays.
bool hangUpLine(const QString &device)
{
    // O_NOCTTY keeps the line from becoming this process's controlling terminal, and O_NONBLOCK
    // keeps the open from waiting for a carrier.
    const int fd = ::open(QFile::encodeName(device).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false;
    // The kernel grants this only with CAP_SYS_ADMIN. The result is kept until the descriptor is
    // closed, so a refusal leaks nothing and the caller can skip its test.
    const bool done = ::ioctl(fd, TIOCVHANGUP) == 0;
    ::close(fd);
    return done;
}

} // namespace

// The tests share no state: each builds its own window and its own board process, and brings about
// one kind of fault. Most then run a normal exchange to show that the fault left nothing behind.
// What the window does during a press can be checked as soon as the press returns, but what the
// board reports or the idle watch notices comes in its own time and has to be awaited.
class FaultsTest : public QObject {
    Q_OBJECT
private slots:
    void aFaultyAnswerIsLoggedAsItCameAndTheNextIsRight_data()
    {
        QTest::addColumn<QStringList>("fault");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("firstLog");
        QTest::addColumn<QString>("label");     // Label1 index 6 after the faulty press
        // The label shows 0 although nothing was received, so a silent board and scene 0 differ
        // only in the log.
        QTest::newRow("silence") << QStringList{"--no-reply"} << int(Commands::ReadScene)
                                 << "Send 1 bytes\r\n5 \r\nRec 0 bytes\r\n\r\n" << "0";
        // A full answer to Data has two bytes, of which one comes. The label stays empty because
        // this command does not write to it.
        QTest::newRow("short answer") << QStringList{"--short-reply"} << int(Commands::Data)
                                      << "Send 4 bytes\r\n1 0 1 1 \r\nRec 1 bytes\r\n1 \r\n" << "";
        // The scene is taken from the first byte, 0, while the three surplus bytes are still
        // logged in the same record.
        QTest::newRow("longer answer in one read") << QStringList{"--extra-bytes", "3", "--fast"}
                                                   << int(Commands::ReadScene)
                                                   << "Send 1 bytes\r\n5 \r\nRec 4 bytes\r\n0 238 238 238 \r\n" << "0";
    }
    void aFaultyAnswerIsLoggedAsItCameAndTheNextIsRight()
    {
        QFETCH(QStringList, fault);
        QFETCH(int, index);
        QFETCH(QString, firstLog);
        QFETCH(QString, label);
        // The fault covers the first frame only, so the second press gets a proper answer from the
        // same board.
        BoardWindow bench(1, fault + QStringList{"--fault-frames", "1"});
        bench.window.Command1_Click();
        bench.window.Command2_Click(index);
        QCOMPARE(bench.log(), firstLog);
        QCOMPARE(bench.window.labelCaption(Commands::sceneReadLabel), label);

        bench.window.Command2_Click(Commands::ReadChannels);
        // The whole log is compared, so a byte left over from the faulty answer would show up as
        // an extra record or a wrong reply.
        QCOMPARE(bench.log(), firstLog + "Send 1 bytes\r\n6 \r\nRec 2 bytes\r\n0 2 \r\n");
        QCOMPARE(bench.window.labelCaption(Commands::channelsReadLabel), QStringLiteral("512"));
    }

    void anAnswerThatTricklesPastTheWindowIsNotTakenForTheNext()
    {
        BoardWindow bench(1, {"--byte-delay", "4", "--fault-frames", "1"});
        bench.window.Command1_Click();
        bench.window.Command2_Click(Commands::ReadData);
        // How many bytes make it into the reply depends on timing, so the test fixes only the
        // range: some of the 513, but not all.
        const int received = firstRecordCount(bench.log(), "Rec");
        QVERIFY2(received > 0 && received < 513, qPrintable(QString::number(received)));

        // Without this wait bytes could still be on their way at the next press, and the sum below
        // would fall short of 513.
        QVERIFY(bench.board.waitForLines("reply", 1)); // the board has sent all of it
        bench.window.Command2_Click(Commands::ReadScene);
        const QString log = bench.log();
        // Bytes missing from the first reply have to appear in Late records: had 200 been
        // received, 313 would be late.
        QCOMPARE(received + recordCountSum(log, "Late"), 513);
        QVERIFY(log.endsWith("Send 1 bytes\r\n5 \r\nRec 1 bytes\r\n0 \r\n"));
        QCOMPARE(bench.window.labelCaption(Commands::sceneReadLabel), QStringLiteral("0"));
    }

    void aFloodIsCutAtTheBufferAndEveryByteAccountedFor()
    {
        BoardWindow bench(1, {"--flood", "5000", "--fast", "--fault-frames", "1"});
        bench.window.Command1_Click();
        bench.window.Command2_Click(Commands::ReadData);
        // The reply is cut at 2001 bytes, which leaves 5000 - 2001 = 2999 to be counted as dropped
        // or late.
        QCOMPARE(firstRecordCount(bench.log(), "Rec"), 2001);
        QVERIFY(bench.board.waitForLines("reply", 1));
        bench.window.Command2_Click(Commands::ReadChannels);
        const QString log = bench.log();
        const int dropped = numberBefore(log, " more bytes arrived than the reply buffer holds");
        const int late = recordCountSum(log, "Late");
        QVERIFY(dropped > 0);
        // The split between dropped and late depends on timing, so only the sum is exact.
        QCOMPARE(2001 + dropped + late, 5000);
        QVERIFY(log.endsWith("Send 1 bytes\r\n6 \r\nRec 2 bytes\r\n0 2 \r\n"));
    }

    void aHangUpMidAnswerIsReportedAndTheDeviceReopened()
    {
        QTemporaryDir dir;
        const QString link = dir.filePath("q417");
        // The board hangs up after one answered frame: the scene is read normally and the data
        // answer breaks off.
        auto bench = std::make_unique<BoardWindow>(1, QStringList{"--link", link, "--hangup-after", "1"});
        Main &window = bench->window;
        window.Command1_Click();
        window.Command2_Click(Commands::ReadScene);
        const QString before = bench->log();
        window.Command2_Click(Commands::ReadData);
        QString log = bench->log();
        QVERIFY(log.startsWith(before + "Send 1 bytes\r\n4 \r\n"));
        // The half of the answer that came before the hang-up is logged too.
        const int partial = firstRecordCount(log.mid(before.size()), "Rec");
        // Half of the 513-byte answer is 256 bytes, so no more than that can have arrived.
        QVERIFY2(partial > 0 && partial <= 256, qPrintable(QString::number(partial)));
        QVERIFY2(log.contains(QStringLiteral("\r\nPort %1 was lost (").arg(link)) && log.endsWith(lostLineEnd),
                 qPrintable(log.right(200)));

        // A press on a lost port does not reopen it; it only logs that nothing was sent.
        window.Command2_Click(Commands::ReadScene);
        QVERIFY(bench->log().endsWith("Not sent: the port is not open; press open first\r\n"));

        // The new board takes the same link name, so the window finds it without a change to its
        // port.
        BoardProcess again({"--link", link});
        QVERIFY(again.started());
        window.Command1_Click();
        QVERIFY(bench->dialogs.messages.isEmpty());
        window.Command2_Click(Commands::ReadChannels);
        log = bench->log();
        // Reopening must not clear the log: the records from before the loss are still at its
        // start.
        QVERIFY(log.startsWith(before));
        QVERIFY(log.endsWith("Send 1 bytes\r\n6 \r\nRec 2 bytes\r\n0 2 \r\n"));
    }

    void aDeviceRemovedWhileIdleIsNoticedWithinASecond()
    {
        QTemporaryDir dir;
        const QString link = dir.filePath("q417");
        ScriptedDialogs dialogs;
        Main window(CommPort(link), 0, std::make_unique<QtSerialPort>(), dialogs);
        const auto log = [&] { return window.findChild<TrafficLog *>("Text5")->text(); };
        {
            BoardProcess board({"--link", link});
            window.Command1_Click();
            QVERIFY(window.port().portOpen());
        } // the board ends: the device is gone
        // Nothing pressed: the window only waits for the operator.
        QTRY_VERIFY_WITH_TIMEOUT(!log().isEmpty(), 1000);
        QCOMPARE(log(), QStringLiteral("Port %1 was lost (the device was removed)").arg(link) + idleLossLineEnd);
        QVERIFY(!window.port().portOpen());
        // The watch has time to run again here; a second notice of the same loss would change the
        // log.
        QTest::qWait(600); // said once
        QCOMPARE(log(), QStringLiteral("Port %1 was lost (the device was removed)").arg(link) + idleLossLineEnd);

        // A failed open is told in a dialog, unlike the loss itself, which went to the log without
        // one.
        window.Command1_Click(); // nothing there yet
        QCOMPARE(dialogs.messages.size(), 1);
        QVERIFY2(dialogs.messages[0].contains("no such device"), qPrintable(dialogs.messages[0]));

        BoardProcess back({"--link", link});
        window.Command1_Click();
        QVERIFY(window.port().portOpen());
        window.Command2_Click(Commands::Scene);
        QVERIFY(log().endsWith("Send 2 bytes\r\n3 1 \r\nRec 1 bytes\r\n3 \r\n"));
    }

    void aLineHungUpWhileIdleIsNoticedAndOpensAgainAtOnce()
    {
        BoardWindow bench(1);
        bench.window.Command1_Click();
        bench.window.Command2_Click(Commands::ReadScene);
        const QString before = bench.log();
        // The line hangs up while the device stays, as a modem line drops.
        if (!hangUpLine(bench.board.device()))
            QSKIP("hanging up a terminal line needs CAP_SYS_ADMIN");
        QTRY_VERIFY_WITH_TIMEOUT(bench.log() != before, 1000);
        QCOMPARE(bench.log(), before + QStringLiteral("Port %1 was lost (the device hung up)").arg(bench.board.device())
                                  + idleLossLineEnd);
        QVERIFY(!bench.window.port().portOpen());

        // The device never went away, so no new board is started and a single press has to be
        // enough.
        bench.window.Command1_Click(); // one press
        QVERIFY(bench.window.port().portOpen());
        QVERIFY(bench.dialogs.messages.isEmpty());
        bench.window.Command2_Click(Commands::ReadChannels);
        QVERIFY(bench.log().endsWith("Send 1 bytes\r\n6 \r\nRec 2 bytes\r\n0 2 \r\n"));
    }

    void openOnAHealthyOpenPortChangesNothing()
    {
        BoardWindow bench(1);
        bench.window.Command1_Click();
        bench.window.Command2_Click(Commands::ReadScene);
        // The board's report of the first exchange must be in before its frames are counted below.
        QVERIFY(bench.board.waitForLines("reply", 1));
        const QString before = bench.log();
        bench.window.Command1_Click();
        QTest::qWait(300); // any stray byte would reach the board by now
        QCOMPARE(bench.log(), before);
        QVERIFY(bench.window.port().portOpen());
        // A second frame would mean that the repeated open had sent something to the board.
        QCOMPARE(bench.board.lines("frame").size(), 1);
        QVERIFY(bench.dialogs.messages.isEmpty());
    }

    void aDeviceThatCannotBeOpenedIsExplained_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("said");
        QTest::newRow("busy") << "busy" << "it is in use by another program";
        QTest::newRow("regular file") << "file" << "it is not a serial port";
        QTest::newRow("directory") << "directory" << "it is not a serial port (it is a directory)";
        // Port numbers start at 1 and device names at 0, so port 200 is /dev/ttyS199.
        QTest::newRow("port number with no device") << "number" << "Cannot open /dev/ttyS199: no such device";
    }
    void aDeviceThatCannotBeOpenedIsExplained()
    {
        QFETCH(QString, what);
        QFETCH(QString, said);
        QTemporaryDir dir;
        BoardProcess board;
        // Optional, so that the test can let go of the device halfway through by destroying the
        // holder.
        std::optional<QtSerialPort> holder; // another program with the device open
        // The "number" row has no branch below and keeps this port.
        CommPort port(std::int16_t(200));
        if (what == "busy") {
            port = CommPort(board.device());
            holder.emplace();
            holder->setCommPort(port);
            holder->setSettings("9600,n,8,2");
            holder->open();
        } else if (what == "file") {
            QFile file(dir.filePath("notes"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            port = CommPort(file.fileName());
        } else if (what == "directory") {
            port = CommPort(dir.path());
        }
        ScriptedDialogs dialogs;
        Main window(port, 0, std::make_unique<QtSerialPort>(), dialogs);
        window.Command1_Click();
        QCOMPARE(dialogs.messages.size(), 1);
        QVERIFY2(dialogs.messages[0].contains(said), qPrintable(dialogs.messages[0]));
        // Which of the two texts appears depends on the machine the test runs on.
        QVERIFY(dialogs.messages[0].contains("Serial ports on this system") || dialogs.messages[0].contains("no serial ports"));
        QVERIFY(!window.port().portOpen());

        // The window still works: a press explains, and once the other
        // program lets go the port opens.
        window.Command2_Click(Commands::ReadScene);
        // The comparison is exact, so the failed open itself must have left no line in the log.
        QCOMPARE(window.findChild<TrafficLog *>("Text5")->text(),
                 QStringLiteral("Not sent: the port is not open; press open first\r\n"));
        if (what == "busy") {
            // Frees the device; the same window must then open it on the next press.
            holder.reset();
            window.Command1_Click();
            QVERIFY(window.port().portOpen());
        }
    }
};

QTEST_MAIN(FaultsTest)
#include "test_line_faults.moc"
