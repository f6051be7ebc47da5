// The whole exchange through the real port: the window's buttons against
// the simulated board on a pseudo-terminal.

#include "board_window.h"
#include "protocol/commands.h"

#include <QTest>

// Types into the window's fields and presses its buttons, then checks the outcome in the traffic
// log, the labels and the board's own report of the frames. The steps of a test build on each
// other, since the board keeps values, channel count and scene between presses. A press returns
// with its exchange finished, so the reply is read straight after it.
class ExchangePtyTest : public QObject {
    Q_OBJECT
private slots:
    void channelValuesGoOutAndComeBack()
    {
        BoardWindow bench(1);
        QVERIFY(bench.board.started());
        bench.window.Command1_Click();
        QVERIFY2(bench.dialogs.messages.isEmpty(), qPrintable(bench.dialogs.messages.join("")));

        bench.type(1, "300");
        bench.type(2, "128");
        bench.window.Command2_Click(Commands::Data);
        bench.type(1, "100");
        bench.type(2, "77");
        bench.window.Command2_Click(Commands::Data);
        QVERIFY2(bench.lastReply() == (QStringList{"1", "77"}), qPrintable(bench.log()));

        bench.window.Command2_Click(Commands::ReadData);
        QStringList reply = bench.lastReply();
        // One leading byte and 512 channel values make 513, so a channel's number is also its
        // index in the reply.
        QCOMPARE(reply.size(), 513);
        QCOMPARE(reply[300], QStringLiteral("128"));
        QCOMPARE(reply[100], QStringLiteral("77"));

        bench.type(3, "2");
        bench.window.Command2_Click(Commands::Channels);
        QCOMPARE(bench.window.labelCaption(Commands::channelCountLabel), QStringLiteral("128"));
        bench.window.Command2_Click(Commands::ReadData);
        reply = bench.lastReply();
        // 1 + 128 = 129 entries are left; channel 100 still fits and has kept its 77.
        QCOMPARE(reply.size(), 129);
        QCOMPARE(reply[100], QStringLiteral("77"));
        QVERIFY(bench.log().contains("\r\nRec 129 bytes\r\n"));

        bench.window.Command2_Click(Commands::ReadChannels);
        QCOMPARE(bench.window.labelCaption(Commands::channelsReadLabel), QStringLiteral("128"));
    }

    void aSceneIsSetAndReadBack()
    {
        BoardWindow bench(0);
        bench.window.Command1_Click();
        bench.type(4, "12");
        bench.window.Command2_Click(Commands::Scene);
        bench.window.Command2_Click(Commands::ReadScene);
        QCOMPARE(bench.window.labelCaption(Commands::sceneReadLabel), QStringLiteral("12"));
        bench.window.Command2_Click(Commands::ReadChannels);
        QCOMPARE(bench.window.labelCaption(Commands::channelsReadLabel), QStringLiteral("512"));
        QCOMPARE(bench.log(), QStringLiteral("Send 2 bytes\r\n3 12 \r\nRec 1 bytes\r\n3 \r\n"
                                             "Send 1 bytes\r\n5 \r\nRec 1 bytes\r\n12 \r\n"
                                             "Send 1 bytes\r\n6 \r\nRec 2 bytes\r\n0 2 \r\n"));
        // The board reports from its own process, so its lines are awaited first; with none there
        // yet, the loop below would check nothing.
        QVERIFY(bench.board.waitForLines("frame", 3));
        for (const QString &line : bench.board.lines("frame"))
            QVERIFY2(line.endsWith("| 9600 8N2"), qPrintable(line));
    }
};

QTEST_MAIN(ExchangePtyTest)
#include "test_exchange_pty.moc"
