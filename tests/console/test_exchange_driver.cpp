// One press of each command button against a scripted board: the frame that
// goes out, the log it leaves, the labels it sets, and every entry it refuses.

#include "bytes.h"
#include "protocol/commands.h"
#include "window_fixture.h"

#include <QTest>

namespace {

// Builds the text the log should hold for one record: a title line with the count, then the
// values, each followed by a space. Bytes 1 and 0 sent give "Send 2 bytes", then "1 0 ". With no
// bytes the second line is there but empty.
QString record(const char *t, const QByteArray &b)
{
    QString values;
    // Without the cast, bytes from 128 up would come out negative where char is signed: 255 would
    // be written as -1.
    for (char c : b)
        values += QString::number(static_cast<unsigned char>(c)) + u' ';
    return QStringLiteral("%1 %2 bytes\r\n%3\r\n").arg(QLatin1String(t)).arg(b.size()).arg(values);
}

// The order is part of what is checked: the record of the frame comes first, then that of the
// answer, which is there even when no byte came.
QString exchangeLog(const QByteArray &frame, const QByteArray &reply)
{
    return record("Send", frame) + record("Rec", reply);
}

// Channel, value, mode and scene, in the order of the four entries. Rows whose command reads none
// of them, or whose point lies elsewhere, use these.
const QStringList defaults{"1", "1", "0", "1"};

} // namespace

// Most tests script an answer, press one button and compare the whole log text, so a missing,
// doubled or reordered line fails as surely as a wrong one. Others make the fake port lose its
// device or stall at a chosen byte, to pin down what has already happened by that point.
class CommandsTest : public QObject {
    Q_OBJECT
private slots:
    void onePress_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QStringList>("entries");   // Text1..Text4
        QTest::addColumn<QString>("channelCount");  // Label1 index 5 before the press
        QTest::addColumn<QByteArray>("frame");      // empty: nothing may be sent
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("log");
        QTest::addColumn<QStringList>("labels");    // Label1 indexes 5, 6, 7 after the press

        const auto row = [](const char *name, int index, QStringList entries, QString count, QByteArray frame,
                            QByteArray reply, QString log, QStringList labels) {
            // Qt Test checks that each value streamed into a row has its column's exact type. The
            // lambda's typed parameters turn the plain literals in the rows below into those
            // types.
            QTest::newRow(name) << index << entries << count << frame << reply << log << labels;
        };
        // For commands that set no label: the channel count stays at 512 and the other two stay
        // empty.
        const QStringList untouched{"512", "", ""};

        // The data command: channel high byte first, value's low 8 bits.
        row("data channel 300 value 128", 0, {"300", "128", "0", "1"}, "512", bytesOf({1, 1, 44, 128}), bytesOf({1, 128}),
            exchangeLog(bytesOf({1, 1, 44, 128}), bytesOf({1, 128})), untouched);
        // 256 is 1 * 256 + 0, so the value byte is 0. It is sent that way and not refused, because
        // the entry's limits are wider than a byte.
        row("data value 256 keeps its low byte", 0, {"1", "256", "0", "1"}, "512", bytesOf({1, 0, 1, 0}), bytesOf({1, 0}),
            exchangeLog(bytesOf({1, 0, 1, 0}), bytesOf({1, 0})), untouched);
        // 512 is 2 * 256 + 0, the one channel of the 512 whose high byte is 2.
        row("data channel 512", 0, {"512", "255", "0", "1"}, "512", bytesOf({1, 2, 0, 255}), bytesOf({1, 255}),
            exchangeLog(bytesOf({1, 2, 0, 255}), bytesOf({1, 255})), untouched);
        // The high byte is 0 and not 255: -1 divided by 256 with the fraction dropped is 0, and
        // the low 8 bits of -1 are 255.
        row("data channel -1", 0, {"-1", "-1", "0", "1"}, "512", bytesOf({1, 0, 255, 255}), bytesOf({1, 255}),
            exchangeLog(bytesOf({1, 0, 255, 255}), bytesOf({1, 255})), untouched);
        // -255 is the lowest channel taken. Its high byte is still 0 and its low 8 bits are 1, so
        // it goes out as channel 1 would.
        row("data channel -255", 0, {"-255", "7", "0", "1"}, "512", bytesOf({1, 0, 1, 7}), bytesOf({1, 7}),
            exchangeLog(bytesOf({1, 0, 1, 7}), bytesOf({1, 7})), untouched);
        // 3.5 rounds up to 4 but 2.5 rounds down to 2, since a half goes to the even neighbour.
        // Rounding halves up would send 3 for the value.
        row("data fractions round, halves to even", 0, {"3.5", "2.5", "0", "1"}, "512", bytesOf({1, 0, 4, 2}),
            bytesOf({1, 2}), exchangeLog(bytesOf({1, 0, 4, 2}), bytesOf({1, 2})), untouched);
        // 32767 is 127 * 256 + 255, the upper limit of the entry and far above the 512 channels;
        // the limit is set by the number's range, not by the channel count.
        row("data largest channel", 0, {"32767", "0", "0", "1"}, "512", bytesOf({1, 127, 255, 0}), bytesOf({1, 0}),
            exchangeLog(bytesOf({1, 127, 255, 0}), bytesOf({1, 0})), untouched);

        // The channels command sets the count label before sending, by the real value.
        row("channels mode 0", 1, {"1", "1", "0", "1"}, "128", bytesOf({2, 0}), bytesOf({2}),
            exchangeLog(bytesOf({2, 0}), bytesOf({2})), {"512", "", ""});
        // The label starts at 512 and must end at 256, so the row can't pass by leaving it alone.
        row("channels mode 1", 1, {"1", "1", "1", "1"}, "512", bytesOf({2, 1}), bytesOf({2}),
            exchangeLog(bytesOf({2, 1}), bytesOf({2})), {"256", "", ""});
        // Spaces around the number are ignored.
        row("channels mode 2", 1, {"1", "1", " 2 ", "1"}, "512", bytesOf({2, 2}), bytesOf({2}),
            exchangeLog(bytesOf({2, 2}), bytesOf({2})), {"128", "", ""});
        // A mode other than 0, 1 and 2 is sent all the same. The label starts at 256, which none
        // of the defaults would give, to show that it is kept.
        row("channels mode 3 leaves the label", 1, {"1", "1", "3", "1"}, "256", bytesOf({2, 3}), bytesOf({2}),
            exchangeLog(bytesOf({2, 3}), bytesOf({2})), {"256", "", ""});
        // The byte sent comes from the rounded number, but the label goes by the number as
        // entered: 0.4 is not 0, so 128 stays although mode 0 goes out.
        row("channels mode 0.4 sends 0, matches no mode", 1, {"1", "1", "0.4", "1"}, "128", bytesOf({2, 0}),
            bytesOf({2}), exchangeLog(bytesOf({2, 0}), bytesOf({2})), {"128", "", ""});
        // 258 is 256 + 2, so the low byte is 2, yet the label stays at 512 because 258 itself
        // matches no mode.
        row("channels mode 258 sends 2, matches no mode", 1, {"1", "1", "258", "1"}, "512", bytesOf({2, 2}),
            bytesOf({2}), exchangeLog(bytesOf({2, 2}), bytesOf({2})), {"512", "", ""});
        // The label changes although the board stays silent, because it is set before the frame is
        // sent and not on the answer.
        row("channels mode 1 with no answer", 1, {"1", "1", "1", "1"}, "512", bytesOf({2, 1}), QByteArray(),
            exchangeLog(bytesOf({2, 1}), QByteArray()), {"256", "", ""});

        row("scene 7", 2, {"1", "1", "0", "7"}, "512", bytesOf({3, 7}), bytesOf({3}),
            exchangeLog(bytesOf({3, 7}), bytesOf({3})), untouched);
        // 300 - 256 = 44 goes out; the upper part is dropped as for the value of the data command.
        row("scene 300 keeps its low byte", 2, {"1", "1", "0", "300"}, "512", bytesOf({3, 44}), bytesOf({3}),
            exchangeLog(bytesOf({3, 44}), bytesOf({3})), untouched);
        // One byte is expected but three come at once. Those already read are all logged, not cut
        // to the expected length.
        row("scene answer longer than expected, in one read", 2, defaults, "512", bytesOf({3, 1}), bytesOf({3, 0, 9}),
            exchangeLog(bytesOf({3, 1}), bytesOf({3, 0, 9})), untouched);

        // The start code and 512 channels. Only channel 300 is set, and its 128 also shows that
        // the log writes high bytes as positive numbers.
        QByteArray channels512(513, '\0');
        channels512[300] = char(128);
        row("read data at 512 channels", 3, defaults, "512", bytesOf({4}), channels512,
            exchangeLog(bytesOf({4}), channels512), untouched);

        // The answer's byte goes to the label at index 6, and the other two keep their text.
        row("read scene", 4, defaults, "512", bytesOf({5}), bytesOf({9}), exchangeLog(bytesOf({5}), bytesOf({9})),
            {"512", "9", ""});
        // With no answer the label shows 0 and doesn't stay empty, so 0 alone doesn't prove that
        // the board answered; the log's record of 0 bytes tells the two apart.
        row("read scene with no answer shows 0", 4, defaults, "512", bytesOf({5}), QByteArray(),
            exchangeLog(bytesOf({5}), QByteArray()), {"512", "0", ""});

        // This answer comes low byte first, the reverse of the channel in the data command: 0 + 2
        // * 256 = 512.
        row("read channels 0 2 is 512", 5, defaults, "512", bytesOf({6}), bytesOf({0, 2}),
            exchangeLog(bytesOf({6}), bytesOf({0, 2})), {"512", "", "512"});
        row("read channels 128 0 is 128", 5, defaults, "512", bytesOf({6}), bytesOf({128, 0}),
            exchangeLog(bytesOf({6}), bytesOf({128, 0})), {"512", "", "128"});
        // 128 + 128 * 256 = 32896, which is more than a signed 16-bit number holds; kept in one it
        // would turn negative.
        row("read channels 128 128 is 32896, not negative", 5, defaults, "512", bytesOf({6}), bytesOf({128, 128}),
            exchangeLog(bytesOf({6}), bytesOf({128, 128})), {"512", "", "32896"});
        // The high byte that did not come counts as 0, so the label shows 5.
        row("read channels short answer", 5, defaults, "512", bytesOf({6}), bytesOf({5}),
            exchangeLog(bytesOf({6}), bytesOf({5})), {"512", "", "5"});

        // Refused entries: one line, nothing sent, nothing else changed.
        const auto refused = [&](const char *name, int index, QStringList entries, const char *line) {
            // The count starts at 256, so a refused mode that still touched the label would be
            // seen, whichever of the other counts it set. The empty frame makes the test expect
            // that no byte is written.
            row(name, index, entries, "256", QByteArray(), QByteArray(), QString(line) + "\r\n", {"256", "", ""});
        };
        // The channel's lower limit is narrower than the others: -255 still gives a high byte of
        // 0, and -256 would be the first not to.
        const char *channelLine = "Not sent: Channel must be a number from -255 to 32767";
        const char *valueLine = "Not sent: Value must be a number from -32768 to 32767";
        const char *modeLine = "Not sent: Channel-count mode must be a number from -32768 to 32767";
        const char *sceneLine = "Not sent: Scene must be a number from -32768 to 32767";
        refused("channel empty", 0, {"", "1", "0", "1"}, channelLine);
        refused("channel letters", 0, {"ten", "1", "0", "1"}, channelLine);
        refused("channel -256", 0, {"-256", "1", "0", "1"}, channelLine);
        refused("channel 32768", 0, {"32768", "1", "0", "1"}, channelLine);
        // Only plain decimal notation is taken. Fractions pass, as the row with 3.5 shows, but
        // hexadecimal and exponent forms are refused though 1e3 would be within the limits.
        refused("value hexadecimal", 0, {"1", "0x10", "0", "1"}, valueLine);
        refused("value exponent", 0, {"1", "1e3", "0", "1"}, valueLine);
        refused("mode spaces only", 1, {"1", "1", "   ", "1"}, modeLine);
        // Spaces around a number are dropped, but a line break after it is not and makes the entry
        // invalid.
        refused("mode 1 with a line break", 1, {"1", "1", "1\n", "1"}, modeLine);
        refused("scene -32769", 2, {"1", "1", "0", "-32769"}, sceneLine);
        // The character is a digit in Unicode but not one of 0 to 9, and only those are taken.
        refused("scene other script's digits", 2, {"1", "1", "0", QString::fromUtf8("\u0663")}, sceneLine);
    }
    void onePress()
    {
        QFETCH(int, index);
        QFETCH(QStringList, entries);
        QFETCH(QString, channelCount);
        QFETCH(QByteArray, frame);
        QFETCH(QByteArray, reply);
        QFETCH(QString, log);
        QFETCH(QStringList, labels);

        WindowFixture f;
        // The port is set open directly, without the open command, so nothing but the press under
        // test shows in what was written and logged.
        f.port().setOpen(true);
        for (int i = 0; i < 4; ++i)
            f.entry(i + 1).setText(entries[i]);
        f.window.session().setChannelCount(channelCount.toInt());
        // For a refused entry nothing is scripted, since a frame that is expected but never sent
        // would leave the script unfinished.
        if (!frame.isEmpty())
            f.port().expect(frame, reply);

        f.window.Command2_Click(index);

        // Comparing everything written, not just looking for the frame, also catches extra bytes
        // before or after it.
        QCOMPARE(f.port().written, frame);
        QVERIFY2(f.port().scriptUsedUp(), f.port().unexpectedBytes().toHex(' ').constData());
        QCOMPARE(f.logText(), log);
        QCOMPARE((QStringList{f.label(5), f.label(6), f.label(7)}), labels);
    }

    void readDataExpectsTheChannelCountPlusOne_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("expected");
        // No mode is pressed in this row, so it checks the count the window starts with: 512
        // channels and the start code make 513.
        QTest::newRow("at start") << QString() << 513;
        QTest::newRow("mode 0") << "0" << 513;
        QTest::newRow("mode 1") << "1" << 257;
        QTest::newRow("mode 2") << "2" << 129;
    }
    void readDataExpectsTheChannelCountPlusOne()
    {
        QFETCH(QString, mode);
        QFETCH(int, expected);
        WindowFixture f;
        f.port().setOpen(true);
        if (!mode.isEmpty()) {
            f.entry(3).setText(mode);
            f.port().expect(bytesOf({2, mode.toInt()}), bytesOf({2}));
            f.window.Command2_Click(Commands::Channels);
        }
        // The answer comes in two parts; only the first is awaited when it
        // holds as many bytes as expected.
        f.port().expect(bytesOf({4}), QByteArray(expected, '\x01'));
        // These bytes come 400 ms later. If the program waited for more than it should, they would
        // be counted too and the number in the log would be too high.
        f.port().arrive(QByteArray(600, '\x02'), std::chrono::milliseconds(400));
        // Clears the records of the mode command, so that the check below sees the read-data
        // exchange alone.
        f.log().clear();
        f.window.Command2_Click(Commands::ReadData);
        // The line break before Rec ties the match to the start of a line, and the one after the
        // count stops a longer line from passing.
        QVERIFY(f.logText().contains(QStringLiteral("\r\nRec %1 bytes\r\n").arg(expected)));
    }

    void aPressWithThePortClosedSendsNothing()
    {
        WindowFixture f;
        // The entries keep their starting values here, and the answer is the same line for each
        // command, so the port is looked at whichever button is pressed.
        for (int index = 0; index < Commands::count; ++index) {
            f.log().clear();
            f.window.Command2_Click(index);
            QCOMPARE(f.logText(), QStringLiteral("Not sent: the port is not open; press open first\r\n"));
        }
        // Mode 2 would turn the label to 128. It stays at 512, so the check of the port comes
        // before the count is set.
        f.entry(3).setText("2");
        f.window.Command2_Click(Commands::Channels);
        QCOMPARE(f.label(5), QStringLiteral("512"));
        QVERIFY(f.port().written.isEmpty());
    }

    void aLostDeviceEndsTheExchangeAndCanBeReopened()
    {
        WindowFixture f(CommPort(QStringLiteral("/dev/ttyUSB0")), 1);
        f.window.Command1_Click();
        // The starting entries give a frame of four bytes, and the port goes after the second. The
        // log still records the whole frame as sent, because that record is written before the
        // first byte; the line about the loss says how far it got.
        f.port().loseAfterOutputs(2);
        f.window.Command2_Click(Commands::Data);
        QCOMPARE(f.logText(), record("Send", bytesOf({1, 0, 1, 1}))
                     + "Port /dev/ttyUSB0 was lost (the device hung up; only 2 of 4 bytes went out): "
                       "exchange stopped; press open to reopen the port\r\n");
        // The loss also closes the port, which is why the next command is refused and why one
        // press of open is enough to go on.
        QVERIFY(!f.port().portOpen());

        f.window.Command2_Click(Commands::ReadScene);
        QVERIFY(f.logText().endsWith("Not sent: the port is not open; press open first\r\n"));

        f.window.Command1_Click();
        // The exchange after reopening must work like any other, with nothing left over from the
        // one that was broken off.
        f.port().expect(bytesOf({5}), bytesOf({4}));
        f.window.Command2_Click(Commands::ReadScene);
        QCOMPARE(f.label(6), QStringLiteral("4"));
        QVERIFY(f.logText().endsWith(exchangeLog(bytesOf({5}), bytesOf({4}))));
    }

    void theChannelCountIsSetBeforeAnythingIsSent()
    {
        WindowFixture f(CommPort(QStringLiteral("/dev/ttyUSB0")), 1);
        f.window.Command1_Click();
        f.entry(3).setText("1");
        // The port goes after one of the frame's two bytes, so the exchange fails, yet the label
        // already shows the new count. It is not set back.
        f.port().loseAfterOutputs(1);
        f.window.Command2_Click(Commands::Channels);
        QVERIFY(!f.port().portOpen());
        QCOMPARE(f.label(5), QStringLiteral("256"));
    }

    void aLineThatStallsFailsTheFrameOnceWithinASecond()
    {
        WindowFixture f(CommPort(QStringLiteral("/dev/ttyUSB0")), 1);
        f.window.Command1_Click();
        f.port().slowOutput(std::chrono::milliseconds(400)); // the third byte would go out after 1.2 s
        f.window.Command2_Click(Commands::Data);
        // At 400 ms a byte, the first is out after 0.4 s and the second after 0.8 s. The third
        // would need 1.2 s, past the second that the frame is given, so it must not appear here.
        QCOMPARE(f.port().written, bytesOf({1, 0}));
        QCOMPARE(f.logText(), record("Send", bytesOf({1, 0, 1, 1}))
                     + "Port /dev/ttyUSB0 was lost (the line does not take any more output; only 2 of 4 bytes "
                       "went out): exchange stopped; press open to reopen the port\r\n");
    }

    void theSendRecordIsInTheLogBeforeTheFirstByteGoesOut()
    {
        WindowFixture f;
        f.port().setOpen(true);
        f.port().expect(bytesOf({1, 1, 44, 128}), bytesOf({1, 128}));
        QStringList logAtEachByte;
        // Takes a copy of the log at each byte put out. The first copy is the one that matters: it
        // must already hold the complete record, values included, and nothing else.
        f.port().onOutput = [&](char) { logAtEachByte << f.logText(); };
        f.entry(1).setText("300");
        f.entry(2).setText("128");
        f.window.Command2_Click(Commands::Data);
        QCOMPARE(logAtEachByte.size(), 4);
        QCOMPARE(logAtEachByte.first(), record("Send", bytesOf({1, 1, 44, 128})));
    }

    void openLooksAtAnOpenPortsDevice()
    {
        WindowFixture f(CommPort(QStringLiteral("/dev/ttyUSB0")), 1);
        f.window.Command1_Click();
        // These are the calls one opening makes, in order: the settings are applied before the
        // port is opened.
        const QStringList opened{"port /dev/ttyUSB0", "settings 19200,n,8,2", "open"};
        QCOMPARE(f.port().calls, opened);

        // Still there: left exactly as it is.
        f.window.Command1_Click();
        QCOMPARE(f.port().calls, opened);
        // The second press looked at the device once and, finding it there, made no further calls
        // on the port.
        QCOMPARE(f.port().lostDeviceLooks, 1);

        // Gone before anything noticed: closed and opened again by one press.
        f.port().goAwayUnnoticed();
        f.window.Command1_Click();
        // The same three calls a second time, so the port was set up from the start again and not
        // just marked as open.
        QCOMPARE(f.port().calls, opened + opened);
        QVERIFY(f.port().portOpen());
        // A loss found by pressing open is put right by that same press, so neither the log nor a
        // dialog mentions it.
        QCOMPARE(f.logText(), QString());
        QVERIFY(f.dialogs.messages.isEmpty());
        QVERIFY(f.port().written.isEmpty());
    }

    void aDeviceLostWhileIdleIsLoggedUnderTheLengthRule()
    {
        WindowFixture f(CommPort(QStringLiteral("/dev/ttyUSB0")), 1);
        f.window.Command1_Click();
        // One character more than 30000. The log is cut to 20000 before the new line is added, so
        // this line too follows the length rule although no command was pressed.
        f.log().setPlainText(QString(30001, u'z'));
        f.port().goAwayWhileIdle();
        // No exchange ran, so none is said to have stopped.
        QCOMPARE(f.logText(), QString(20000, u'z') + "Port /dev/ttyUSB0 was lost (the device was removed); "
                                                     "press open to reopen the port\r\n");
        QVERIFY(!f.port().portOpen());
        // Losing the device while idle changes no label; the channel count in particular stays as
        // it was.
        QCOMPARE((QStringList{f.label(5), f.label(6), f.label(7)}), (QStringList{"512", "", ""}));
        QVERIFY(f.port().written.isEmpty());
    }

    void aLostDeviceWhileWaitingForTheAnswer()
    {
        WindowFixture f(CommPort(QStringLiteral("/dev/ttyUSB0")), 1);
        f.window.Command1_Click();
        f.port().expect(bytesOf({6}), QByteArray());
        // One read succeeds and the next one fails, so the loss falls into the wait for the
        // answer, after the whole frame has gone out. The message therefore gives no count of
        // bytes sent.
        f.port().loseOnInput(1); // the look for late bytes before sending still works
        f.window.Command2_Click(Commands::ReadChannels);
        QCOMPARE(f.logText(), record("Send", bytesOf({6}))
                     + "Port /dev/ttyUSB0 was lost (the device hung up): exchange stopped; "
                       "press open to reopen the port\r\n");
        // An exchange that was broken off sets no label, unlike one that ends without an answer,
        // where read scene shows 0.
        QCOMPARE(f.label(7), QString());
        QVERIFY(!f.port().portOpen());
    }

    void whatCameBeforeTheLossIsLogged()
    {
        WindowFixture f(CommPort(QStringLiteral("/dev/ttyUSB0")), 1);
        f.window.Command1_Click();
        f.port().expect(bytesOf({1, 0, 1, 1}), bytesOf({1}));
        // Two reads succeed, so the first of the two expected bytes arrives before the loss. It
        // must be logged as a record of 1 byte ahead of the line about the loss, and not be thrown
        // away.
        f.port().loseOnInput(2); // the look for late bytes, then the first part of the answer
        f.window.Command2_Click(Commands::Data);
        QCOMPARE(f.logText(), exchangeLog(bytesOf({1, 0, 1, 1}), bytesOf({1}))
                     + "Port /dev/ttyUSB0 was lost (the device hung up): exchange stopped; "
                       "press open to reopen the port\r\n");
    }

    void aFloodIsCutAtTheBufferAndTheRestCounted()
    {
        WindowFixture f;
        f.port().setOpen(true);
        // The buffer takes 2001 of the 2500 bytes and the other 499 are only counted. Logging the
        // count keeps an answer that was cut from looking complete.
        f.port().expect(bytesOf({4}), QByteArray(2500, '\x07'));
        f.window.Command2_Click(Commands::ReadData);
        const QString log = f.logText();
        QVERIFY(log.contains("\r\nRec 2001 bytes\r\n"));
        QVERIFY(log.endsWith("\r\n499 more bytes arrived than the reply buffer holds; they were dropped\r\n"));
    }

    void lateBytesFromAnEarlierReplyAreNotTakenForThisOne()
    {
        WindowFixture f;
        f.port().setOpen(true);
        // These bytes are waiting before the command is pressed. They are read and logged as late
        // before the frame's own record.
        f.port().arrive(bytesOf({0, 0, 0}));
        f.port().expect(bytesOf({5}), bytesOf({6}));
        f.window.Command2_Click(Commands::ReadScene);
        QCOMPARE(f.logText(), record("Late", bytesOf({0, 0, 0})) + exchangeLog(bytesOf({5}), bytesOf({6})));
        // Taken for the answer, the first late byte would have made this 0.
        QCOMPARE(f.label(6), QStringLiteral("6"));
    }

    void theSendRecordIsOnScreenBeforeTheAnswerComes()
    {
        WindowFixture f;
        f.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        f.port().setOpen(true);
        // The answer is held back for 300 ms, which leaves time for the log to be painted while
        // the exchange is still waiting.
        f.port().expect(bytesOf({5}), bytesOf({1}), std::chrono::milliseconds(300));

        // The watcher notes the log's text at each paint and returns false, so the paint itself
        // goes on as usual. It only overrides a virtual function and has no signals or slots, so a
        // struct local to the test is enough.
        struct PaintWatch : QObject {
            WindowFixture *fixture;
            QStringList seen;
            bool eventFilter(QObject *, QEvent *event) override
            {
                if (event->type() == QEvent::Paint)
                    seen << fixture->logText();
                return false;
            }
        } watch;
        watch.fixture = &f;
        // The filter sits on the viewport because a scrolling text widget gets its paint events
        // there and not on itself.
        f.log().viewport()->installEventFilter(&watch);
        f.window.Command2_Click(Commands::ReadScene);
        // Taken off before the check, so that later paints, such as those while the window goes
        // away, are no longer noted.
        f.log().viewport()->removeEventFilter(&watch);
        // The list's contains() compares whole entries, so one paint must have found exactly this
        // title line in the log, with no values and no answer after it yet.
        QVERIFY2(watch.seen.contains(QStringLiteral("Send 1 bytes\r\n")), qPrintable(watch.seen.join(" | ")));
    }
};

QTEST_MAIN(CommandsTest)
#include "test_exchange_driver.moc"
