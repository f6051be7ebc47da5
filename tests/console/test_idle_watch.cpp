// A device lost while the tester waits for the operator, behind more bytes
// nobody asked for than the port keeps for the next exchange: the port then
// no longer reads the line, so only the watch over the idle line can notice
// that the device went away. It must still be logged within a second, after
// the first open and after a reopen alike.

#include "board_process.h"
#include "scripted_dialogs.h"
#include "console/main_window.h"
#include "console/traffic_log.h"
#include "protocol/commands.h"
#include "serial/qt_serial_port.h"

#include <QTemporaryDir>
#include <QTest>

class IdleWatchTest : public QObject {
    Q_OBJECT
private slots:
    void aLossBehindAFloodIsLoggedWithinASecond()
    {
        QTemporaryDir dir;
        const QString link = dir.filePath("q417");
        ScriptedDialogs dialogs;
        Main window(CommPort(link), 1, std::make_unique<QtSerialPort>(), dialogs);
        const auto log = [&] { return window.findChild<TrafficLog *>("Text5")->text(); };
        const QString lost = QStringLiteral("Port %1 was lost (the device was removed); "
                                            "press open to reopen the port\r\n")
                                 .arg(link);

        for (const char *open : {"first open", "reopen"}) {
            // 5000 bytes at 19200 baud take about 3 s; the board then ends
            // a second later, while the window waits.
            BoardProcess board({"--link", link, "--flood-after-read-scene", "5000", "--quit-after", "1"});
            QVERIFY2(board.started(), open);
            window.Command1_Click();
            QVERIFY2(window.port().portOpen(), open);
            window.Command2_Click(Commands::ReadScene);
            const QString before = log();
            QVERIFY2(before.endsWith("Send 1 bytes\r\n5 \r\nRec 1 bytes\r\n0 \r\n"), qPrintable(before));

            QTRY_VERIFY_WITH_TIMEOUT(board.lines("flood").size() == 1, 10000);
            QCOMPARE(board.lines("flood"), QStringList{"flood 5000 bytes"});
            QVERIFY2(board.waitForExit(), open);
            QTRY_VERIFY2_WITH_TIMEOUT(log() != before, open, 1000);
            QCOMPARE(log(), before + lost);
            QVERIFY2(!window.port().portOpen(), open);
        }
        QVERIFY(dialogs.messages.isEmpty());
    }
};

QTEST_MAIN(IdleWatchTest)
#include "test_idle_watch.moc"
