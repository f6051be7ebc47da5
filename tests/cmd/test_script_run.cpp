// q417-cmd as a script meets it: the records it prints, its exit status, and
// what the simulated board on the other end of a pseudo-terminal received.

#include "board_process.h"
#include "program_run.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

using Run = ProgramRun;

// Builds the text of one printed record: a header with the byte count, then the bytes in decimal,
// each followed by a space. record("Send", {3, 4}) gives "Send 2 bytes\n3 4 \n". An empty list
// still gives its second line, so no answer reads "Rec 0 bytes\n\n".
QString record(const char *t, const QList<int> &values)
{
    QString line;
    for (const int v : values)
        line += QString::number(v) + u' ';
    // The chained arg() calls are sound because neither the title nor the digits and spaces put in
    // contain a % marker that a later call could replace.
    return QStringLiteral("%1 %2 bytes\n%3\n").arg(QLatin1String(t)).arg(values.size()).arg(line);
}

// Joins the two records of one exchange with nothing between them. Runs with --timing print a
// further line after the pair, which callers must check themselves.
QString exchange(const QList<int> &frame, const QList<int> &reply)
{
    return record("Send", frame) + record("Rec", reply);
}

// Builds the answer to read-data: a leading 0, then one byte per channel, so that index n is
// channel n and 512 channels make 513 bytes. Channels not named in set stay 0. A channel in set
// must not exceed channels, since it is used as an index unchecked.
QList<int> readData(int channels, QList<std::pair<int, int>> set = {})
{
    QList<int> values(channels + 1, 0);
    for (const auto &[channel, value] : set)
        values[channel] = value;
    return values;
}

} // namespace

// The exit statuses pinned here are 0 for success, 2 for a short or absent answer, 3 for a port
// that cannot be opened or is lost, 4 for a difference found by verify, 64 for refused arguments,
// 74 for unwritable output and 130 after SIGINT. Scripts depend on them, so a changed number is a
// changed interface. Each slot ending in _data fills the table for the slot of the same name
// without that ending.
class CmdTest : public QObject {
    Q_OBJECT
private slots:
    void eachCommand_data()
    {
        QTest::addColumn<QStringList>("options"); // after --port
        QTest::addColumn<QStringList>("commands");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QStringList>("frames"); // as the board reports them
        // The values must be streamed in the order and with the exact types of the addColumn calls
        // above. The typed parameters turn the braced lists in the rows into QStringList.
        const auto row = [](const char *name, QStringList options, QStringList commands, QString out,
                            QStringList frames) { QTest::newRow(name) << options << commands << out << frames; };
        // 300 is 1 * 256 + 44, so the frame carries 1 and then 44. The board answers with the
        // command byte and the value.
        row("data, channel high byte first", {}, {"data", "300", "128"},
            exchange({1, 1, 44, 128}, {1, 128}), {"1 1 44 128"});
        // 2.5 goes out as channel 2, and 256 leaves a low byte of 0.
        row("data keeps the value's low byte, rounds halves to even", {"--speed", "1"}, {"data", "2.5", "256"},
            exchange({1, 0, 2, 0}, {1, 0}), {"1 0 2 0"});
        // The low byte of -1 is 255, but the high byte expected is 0, not the 255 that a plain
        // 16-bit split would give.
        row("data with a negative channel", {}, {"data", "-1", "7"}, exchange({1, 0, 255, 7}, {1, 7}),
            {"1 0 255 7"});
        row("channels", {}, {"channels", "1"}, exchange({2, 1}, {2}), {"2 1"});
        row("scene", {}, {"scene", "300"}, exchange({3, 44}, {3}), {"3 44"});
        row("read-data at 512 channels", {"--speed", "1"}, {"read-data"}, exchange({4}, readData(512)), {"4"});
        row("read-scene prints the scene", {}, {"read-scene"}, exchange({5}, {0}) + "scene 0\n", {"5"});
        // The count comes low byte first, the reverse of the channel in a data frame: {0, 2} is 0
        // + 2 * 256 = 512, and {128, 0} in the next row is 128.
        row("read-channels prints the count", {}, {"read-channels"}, exchange({6}, {0, 2}) + "channel count 512\n",
            {"6"});
        // State carries over within the run. Mode 2 sets 128 channels, so the later read-data must
        // expect 129 bytes instead of 513, and it finds the 99 sent to channel 5 at index 5. Here
        // the speed is also given in its --speed=1 form.
        row("several, in order, on one open port", {"--speed=1"},
            {"scene", "12", "data", "5", "99", "channels", "2", "read-data", "read-scene", "read-channels"},
            exchange({3, 12}, {3}) + exchange({1, 0, 5, 99}, {1, 99}) + exchange({2, 2}, {2})
                + exchange({4}, readData(128, {{5, 99}})) + exchange({5}, {12}) + "scene 12\n"
                + exchange({6}, {128, 0}) + "channel count 128\n",
            {"3 12", "1 0 5 99", "2 2", "4", "5", "6"});
    }
    void eachCommand()
    {
        QFETCH(QStringList, options);
        QFETCH(QStringList, commands);
        QFETCH(QString, out);
        QFETCH(QStringList, frames);
        BoardProcess board({"--fast"});
        QVERIFY(board.started());
        const Run run = runCmd(QStringList{"--port", board.device()} + options + commands);
        QCOMPARE(run.err, QString());
        QCOMPARE(run.out, out);
        QCOMPARE(run.status, 0);
        // The board reports from a process of its own, so its lines may still be on their way when
        // the command has already ended.
        QVERIFY(board.waitForLines("frame", int(frames.size())));
        QStringList seen;
        // Keeps the bytes alone: "frame 1 1 44 128 | 9600 8N2" is cut at the bar, loses the six
        // characters of "frame " and is trimmed to "1 1 44 128".
        for (const QString &line : board.lines("frame"))
            seen << line.section(u'|', 0, 0).mid(6).trimmed();
        QCOMPARE(seen, frames);
        // contains() compares whole list elements, so a bare "1" is taken for the value of
        // --speed. That holds while no row gives another option the value 1.
        const QString line = options.contains("1") || options.contains("--speed=1") ? "| 19200 8N2" : "| 9600 8N2";
        for (const QString &frame : board.lines("frame"))
            QVERIFY2(frame.endsWith(line), qPrintable(frame));
    }

    // The board remembers its channel count between runs, but the program does not. Mode 1 leaves
    // the board at 256 channels, so it answers with 257 bytes. A run told 256 is content, while
    // one left at its default prints the same bytes and ends with status 2 because the answer is
    // short.
    void channelsSetsWhatReadDataExpects()
    {
        BoardProcess board({"--fast"});
        QCOMPARE(runCmd({"--port", board.device(), "channels", "1"}).status, 0); // the board keeps 256 now
        const Run told = runCmd({"--port", board.device(), "--channels", "256", "read-data"});
        QCOMPARE(told.status, 0);
        QCOMPARE(told.out, exchange({4}, readData(256)));
        const Run untold = runCmd({"--port", board.device(), "read-data"}); // awaits 513
        QCOMPARE(untold.status, 2);
        QCOMPARE(untold.out, exchange({4}, readData(256)));
    }

    void aSilentBoardAnswersNothingAndTheRunSaysSo()
    {
        BoardProcess board({"--no-reply"});
        const Run run = runCmd({"--port", board.device(), "--timing", "read-scene", "scene", "4"});
        QCOMPARE(run.status, 2);
        const QStringList lines = run.out.split(u'\n');
        // Each exchange prints five lines: two for Send, two for Rec and one for the time. Two
        // exchanges make ten, and the split adds an empty piece after the final line break. The
        // time lines are therefore at indexes 4 and 9.
        QCOMPARE(lines.size(), 11); // the last line ends too
        // No scene line: a scene the board never gave is no scene at all.
        QCOMPARE(lines.mid(0, 4), (QStringList{"Send 1 bytes", "5 ", "Rec 0 bytes", ""}));
        QCOMPARE(lines.mid(5, 4), (QStringList{"Send 2 bytes", "3 4 ", "Rec 0 bytes", ""}));
        QVERIFY2(!run.out.contains("scene"), qPrintable(run.out));
        // Each exchange lasts its pause of 50 ms and its one-second window.
        for (const QString &timing : {lines[4], lines[9]}) {
            QVERIFY2(timing.startsWith("time ") && timing.endsWith(" ms (floor 50.0 ms)"), qPrintable(timing));
            // Takes the second word, the measured time, and not the floor in parentheses.
            const double ms = timing.section(u' ', 1, 1).toDouble();
            // 50 + 1000 gives the lower bound; the upper one leaves 150 ms for scheduling delays.
            QVERIFY2(ms >= 1050 && ms < 1200, qPrintable(timing));
        }
    }

    void aShortAnswerMakesTheStatus2AndTheRestStillRuns()
    {
        // The fault is limited to the first frame, so read-channels gets one of its two bytes and
        // read-scene gets a whole answer. The status must still remember the earlier shortfall.
        BoardProcess board({"--fast", "--short-reply", "--fault-frames", "1"});
        const Run run = runCmd({"--port", board.device(), "read-channels", "read-scene"});
        QCOMPARE(run.status, 2);
        // The half answer gives no channel count; the whole one after it its scene.
        QCOMPARE(run.out, exchange({6}, {0}) + exchange({5}, {0}) + "scene 0\n");
    }

    void theTimingLineGivesTheWiresFloor()
    {
        BoardProcess board;
        const Run run = runCmd({"--port", board.device(), "--timing", "read-data", "data", "1", "1"});
        QCOMPARE(run.status, 0);
        // Each list element is matched separately, so ^ anchors at the start of each output line.
        const QStringList timings = run.out.split(u'\n').filter(QRegularExpression("^time "));
        QCOMPARE(timings.size(), 2);
        // 514 bytes at 9600 baud, 11 bit times each; then the pause.
        QVERIFY2(timings[0].endsWith(" ms (floor 589.0 ms)"), qPrintable(timings[0]));
        // The data exchange has 4 bytes out and 2 back, about 6.9 ms on the wire, which is less
        // than the 50 ms pause, so the pause is the floor. In the read-data exchange the wire time
        // is the longer and stands alone, without the pause added.
        QVERIFY2(timings[1].endsWith(" ms (floor 50.0 ms)"), qPrintable(timings[1]));
    }

    // A path inside a fresh temporary directory cannot exist. The failure comes before any record
    // is printed, so standard output stays empty and standard error holds exactly one line.
    void aMissingDeviceIsNamed()
    {
        QTemporaryDir dir;
        const QString missing = dir.filePath("no-board");
        const Run run = runCmd({"--port", missing, "read-scene"});
        QCOMPARE(run.status, 3);
        QCOMPARE(run.out, QString());
        QVERIFY2(run.err.startsWith("q417-cmd: Cannot open " + missing + ": no such device"), qPrintable(run.err));
        QCOMPARE(run.err.count(u'\n'), 1);
    }

    void aBoardThatHangsUpEndsTheRunWithWhatCameBefore()
    {
        BoardProcess board({"--fast", "--hangup-after", "2"});
        const Run run = runCmd({"--port", board.device(), "scene", "3", "read-scene", "read-data", "read-channels"});
        QCOMPARE(run.status, 3);
        // Two exchanges complete before the hang-up. The third frame is already recorded as sent
        // when the loss shows, so its Send record stays in the output.
        QVERIFY2(run.out.startsWith(exchange({3, 3}, {3}) + exchange({5}, {3}) + "scene 3\n" + record("Send", {4})),
                 qPrintable(run.out.left(300)));
        QVERIFY2(run.out.contains(QStringLiteral("Port %1 was lost (").arg(board.device())), qPrintable(run.out.right(300)));
        // There is no open button to press.
        QVERIFY2(run.out.endsWith(": exchange stopped\n"), qPrintable(run.out.right(300)));
        QVERIFY(!run.out.contains("press open"));
        // This would be the Send record of read-channels; its absence shows that no further
        // command was started after the loss.
        QVERIFY(!run.out.contains("Send 1 bytes\n6 \n"));
        // The message names the command that was running when the port went. Only the text up to
        // the parenthesis is compared, leaving the cause free to vary.
        QVERIFY2(run.err.startsWith("q417-cmd: read-data: Port " + board.device() + " was lost ("), qPrintable(run.err));
        QCOMPARE(run.err.count(u'\n'), 1);
    }

    // Here the board goes away after answering its first frame, so the loss falls to the next
    // command, read-channels, and that is the name the error must carry.
    void aDeviceLostBetweenTwoCommandsEndsTheRun()
    {
        BoardProcess board({"--fast", "--quit-after", "1"});
        const Run run = runCmd({"--port", board.device(), "read-scene", "read-channels", "read-scene"});
        QCOMPARE(run.status, 3);
        QVERIFY2(run.out.startsWith(exchange({5}, {0}) + "scene 0\n"), qPrintable(run.out));
        QVERIFY2(run.out.contains(QStringLiteral("Port %1 was lost (").arg(board.device())), qPrintable(run.out));
        QVERIFY(!run.out.contains("channel count"));
        QVERIFY2(run.err.startsWith("q417-cmd: read-channels: Port " + board.device() + " was lost ("),
                 qPrintable(run.err));
        // That is the system's wording for EAGAIN, which means that nothing is ready yet and would
        // not explain a lost device.
        QVERIFY2(!run.err.contains("temporarily unavailable"), qPrintable(run.err));
    }

    void refusedBeforeAnythingIsSent_data()
    {
        QTest::addColumn<QStringList>("arguments"); // {PORT} stands for the board
        QTest::addColumn<QString>("err");
        const auto row = [](const char *name, QStringList arguments, QString err) {
            QTest::newRow(name) << arguments << err;
        };
        // Mistakes in the shape of the command line end with this hint. Values out of range, in
        // the last rows, end with "nothing was sent" instead. Being a QString, it also makes each
        // literal + help a string concatenation.
        const QString help = " (see q417-cmd --help)\n";
        row("no port", {"read-scene"}, "q417-cmd: --port is missing" + help);
        row("no command", {"--port", "{PORT}"}, "q417-cmd: no command given" + help);
        // A bare 0 is judged as a port number out of range, not tried as a device path.
        row("port 0", {"--port", "0", "read-scene"},
            "q417-cmd: --port must be a number from 1 to 32767, or a device path" + help);
        // With --port as the last argument there is no value to take, and the message is the same
        // as for a bad one.
        row("port without a value", {"read-scene", "--port"},
            "q417-cmd: --port must be a number from 1 to 32767, or a device path" + help);
        // --fast is an option of the simulated board; q417-cmd has to reject it.
        row("unknown option", {"--port", "{PORT}", "--fast", "read-scene"}, "q417-cmd: unknown option --fast" + help);
        row("unknown command", {"--port", "{PORT}", "read-scene", "reset"}, "q417-cmd: unknown command reset" + help);
        row("speed not a number", {"--port", "{PORT}", "--speed", "fast", "read-scene"},
            "q417-cmd: --speed must be a whole number from -32768 to 32767: 1 for 19200 baud, "
            "0 (or any other) for 9600 baud" + help);
        row("channels not a count", {"--port", "{PORT}", "--channels", "100", "read-data"},
            "q417-cmd: --channels must be 512, 256 or 128" + help);
        // data takes two arguments and the list ends after one. The valid read-scene in front must
        // not be sent either.
        row("an argument missing", {"--port", "{PORT}", "read-scene", "data", "5"},
            "q417-cmd: data needs CHANNEL VALUE" + help);
        // Refused as the window's fields refuse them, after the good commands
        // before them, which are not sent either.
        row("channel below -255", {"--port", "{PORT}", "scene", "1", "data", "-256", "1"},
            "q417-cmd: data -256 1: Channel must be a number from -255 to 32767; nothing was sent\n");
        row("value in hexadecimal", {"--port", "{PORT}", "data", "1", "0x10"},
            "q417-cmd: data 1 0x10: Value must be a number from -32768 to 32767; nothing was sent\n");
        row("scene out of range", {"--port", "{PORT}", "read-scene", "scene", "32768"},
            "q417-cmd: scene 32768: Scene must be a number from -32768 to 32767; nothing was sent\n");
        row("mode not a number", {"--port", "{PORT}", "channels", "two"},
            "q417-cmd: channels two: Channel-count mode must be a number from -32768 to 32767; nothing was sent\n");
    }
    void refusedBeforeAnythingIsSent()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, err);
        BoardProcess board({"--fast"});
        // The device path is known only once the board runs, so the table holds a placeholder that
        // is filled in here. Lists without it are left as they are.
        arguments.replaceInStrings("{PORT}", board.device());
        const Run run = runCmd(arguments);
        QCOMPARE(run.err, err);
        QCOMPARE(run.status, 64);
        QCOMPARE(run.out, QString());
        // Had anything reached the board, a frame or a stray byte would show by now.
        QTest::qWait(300);
        // Asks for the board's lines of all kinds, not just "frame", so a report of a stray byte
        // fails the test too.
        QCOMPARE(board.lines(), QStringList());
    }

    void helpAndVersion()
    {
        const Run help = runCmd({"--help"});
        QCOMPARE(help.status, 0);
        QVERIFY(help.out.startsWith("Usage: q417-cmd --port PORT [--speed 0|1] [--channels 512|256|128] [--timing] "
                                    "COMMAND [ARGS]...\n"));
        // The line break and two spaces in front tie the match to the start of a list entry, and
        // the space behind it ends the call, so a mention inside a sentence does not count.
        for (const char *call : {"data CHANNEL VALUE", "channels MODE", "scene SCENE", "read-data", "read-scene",
                                 "read-channels"})
            QVERIFY2(help.out.contains(QStringLiteral("\n  ") + call + u' '), call);
        QCOMPARE(help.err, QString());
        const Run version = runCmd({"--version"});
        QCOMPARE(version.status, 0);
        QVERIFY2(QRegularExpression("^q417-cmd \\d+\\.\\d+\\.\\d+\n$").match(version.out).hasMatch(),
                 qPrintable(version.out));
    }

    void verifyReadsBackWhatWasSent_data()
    {
        QTest::addColumn<QStringList>("boardOptions");
        QTest::addColumn<QStringList>("commands");
        QTest::addColumn<QString>("out");
        QTest::addColumn<int>("status");
        // Adds --fast to each row's board options, so the test itself must not add it again.
        const auto row = [](const char *name, QStringList boardOptions, QStringList commands, QString out, int status) {
            QTest::newRow(name) << (QStringList{"--fast"} + boardOptions) << commands << out << status;
        };
        const QString threeSet = exchange({1, 1, 44, 128}, {1, 128}) + exchange({1, 0, 5, 5}, {1, 5})
            + exchange({1, 0, 7, 9}, {1, 9});
        const QStringList setThree{"data", "300", "128", "data", "5", "5", "data", "7", "9"};
        // verify sends a read-data frame of its own, prints that exchange, and then compares the
        // answer with the values sent earlier in the run.
        row("every channel matches", {}, setThree + QStringList{"verify"},
            threeSet + exchange({4}, readData(512, {{5, 5}, {7, 9}, {300, 128}})) + "verify: 3 of 3 channels sent match\n",
            0);
        // The stuck channel still acknowledges 128 in its data reply, so the fault shows only when
        // the channel is read back.
        row("a channel that reads back wrong", {"--stuck-channel", "300:0"}, setThree + QStringList{"verify"},
            threeSet + exchange({4}, readData(512, {{5, 5}, {7, 9}}))
                + "channel 300: sent 128, read 0\nverify: 2 of 3 channels sent match\n",
            4);
        // Two frames to one channel count as one channel sent, compared with the later value: 1 of
        // 1, not 1 of 2.
        row("sent twice, the last value counts", {}, {"data", "5", "1", "data", "5", "5", "verify"},
            exchange({1, 0, 5, 1}, {1, 1}) + exchange({1, 0, 5, 5}, {1, 5}) + exchange({4}, readData(512, {{5, 5}}))
                + "verify: 1 of 1 channels sent match\n",
            0);
        // Mode 2 makes the answer end at channel 128. Channel 300 then has nothing to compare
        // with, is reported as not read, and still counts among the channels sent, which gives 1
        // of 2 and status 4.
        row("a channel beyond the count read", {}, {"channels", "2", "data", "300", "128", "data", "5", "5", "verify"},
            exchange({2, 2}, {2}) + exchange({1, 1, 44, 128}, {1, 128}) + exchange({1, 0, 5, 5}, {1, 5})
                + exchange({4}, readData(128, {{5, 5}})) + "channel 300: sent 128, not read\nverify: 1 of 2 channels sent match\n",
            4);
        // With nothing to compare, the read still takes place, and 0 of 0 is a success.
        row("nothing sent", {}, {"verify"}, exchange({4}, readData(512)) + "verify: 0 of 0 channels sent match\n", 0);
        // Guards both ends of the index range. Channel 1 follows the leading byte, and channel
        // 512, sent as 2 and 0, is the last of the 513 bytes.
        row("the first and the last channel", {"--stuck-channel", "1:0", "--stuck-channel", "512:3"},
            {"data", "1", "9", "data", "512", "7", "verify"},
            exchange({1, 0, 1, 9}, {1, 9}) + exchange({1, 2, 0, 7}, {1, 7}) + exchange({4}, readData(512, {{512, 3}}))
                + "channel 1: sent 9, read 0\nchannel 512: sent 7, read 3\nverify: 0 of 2 channels sent match\n",
            4);
        // A verify does not clear the list of what was sent: the second one checks channels 5 and
        // 6 together, hence 1 of 2. The first one's success does not hide the later difference in
        // the status.
        row("each verify checks what was sent before it", {"--stuck-channel", "6:0"},
            {"data", "5", "5", "verify", "data", "6", "6", "verify"},
            exchange({1, 0, 5, 5}, {1, 5}) + exchange({4}, readData(512, {{5, 5}})) + "verify: 1 of 1 channels sent match\n"
                + exchange({1, 0, 6, 6}, {1, 6}) + exchange({4}, readData(512, {{5, 5}}))
                + "channel 6: sent 6, read 0\nverify: 1 of 2 channels sent match\n",
            4);
        // The third frame's answer loses its last byte: channel 512 never came.
        QList<int> short512 = readData(512, {{512, 7}});
        // Leaves 512 bytes, indexes 0 to 511, so that index 512 does not exist at all.
        short512.removeLast();
        // The third frame is the read made by verify. The differences are listed by channel
        // number, 5 before 512, although 512 was sent first.
        row("a short answer: missing, not 0, and status 2 before 4",
            {"--stuck-channel", "5:0", "--short-reply", "--fault-every", "3"},
            {"data", "512", "7", "data", "5", "5", "verify"},
            exchange({1, 2, 0, 7}, {1, 7}) + exchange({1, 0, 5, 5}, {1, 5}) + exchange({4}, short512)
                + "channel 5: sent 5, read 0\nchannel 512: sent 7, missing from the answer\n"
                  "verify: 0 of 2 channels sent match\n",
            2);
    }
    void verifyReadsBackWhatWasSent()
    {
        QFETCH(QStringList, boardOptions);
        QFETCH(QStringList, commands);
        QFETCH(QString, out);
        QFETCH(int, status);
        BoardProcess board(boardOptions);
        QVERIFY(board.started());
        const Run run = runCmd(QStringList{"--port", board.device(), "--speed", "1"} + commands);
        QCOMPARE(run.err, QString());
        QCOMPARE(run.out, out);
        QCOMPARE(run.status, status);
    }

    // A short answer says the run's checks were cut short, and outranks a
    // difference verify found, in either order; a lost port outranks both.
    void theStatusWhenSeveralApply_data()
    {
        QTest::addColumn<QStringList>("boardOptions");
        QTest::addColumn<QStringList>("commands");
        QTest::addColumn<int>("status");
        const QStringList shortFirst{"--short-reply", "--fault-frames", "1"};
        // Frame 1, read-scene, is answered short; frames 2 and 3 are the data and the read by
        // verify, which finds channel 5 at 0.
        QTest::newRow("short, then a difference") << (shortFirst + QStringList{"--stuck-channel", "5:0"})
                                                  << QStringList{"read-scene", "data", "5", "5", "verify"} << 2;
        // The same two conditions reversed: verify finds its difference in frame 2, and the short
        // answer comes with frame 3, the read-scene.
        QTest::newRow("a difference, then short")
            << QStringList{"--stuck-channel", "5:0", "--short-reply", "--fault-every", "3"}
            << QStringList{"data", "5", "5", "verify", "read-scene"} << 2;
        // read-scene and data use up the two frames, so the port is lost during the read made by
        // verify.
        QTest::newRow("short, then lost") << (shortFirst + QStringList{"--hangup-after", "2"})
                                          << QStringList{"read-scene", "data", "5", "5", "verify"} << 3;
        // data and the read by verify are the two frames answered. The difference is already known
        // when read-scene meets the lost port.
        QTest::newRow("a difference, then lost") << QStringList{"--stuck-channel", "5:0", "--hangup-after", "2"}
                                                 << QStringList{"data", "5", "5", "verify", "read-scene"} << 3;
    }
    void theStatusWhenSeveralApply()
    {
        QFETCH(QStringList, boardOptions);
        QFETCH(QStringList, commands);
        QFETCH(int, status);
        BoardProcess board(QStringList{"--fast"} + boardOptions);
        QVERIFY(board.started());
        const Run run = runCmd(QStringList{"--port", board.device(), "--speed", "1"} + commands);
        QCOMPARE(run.status, status);
        // In both rows with status 2 verify runs to its end. With status 3 it may be cut off
        // before its summary, so the output is not checked there.
        if (status == 2) {
            QVERIFY2(run.out.contains("verify: 0 of 1 channels sent match\n"), qPrintable(run.out));
            QVERIFY2(!run.out.contains("\nscene "), qPrintable(run.out)); // no value from a short answer
        }
    }

    void anOutputThatCannotBeWrittenEndsTheRunWith74_data()
    {
        QTest::addColumn<QStringList>("arguments"); // {PORT} stands for the board
        QTest::addColumn<QStringList>("frames");    // what reached the board
        QTest::newRow("one command") << QStringList{"--port", "{PORT}", "read-scene"} << QStringList{"5"};
        // The frame of the first command has gone out before its record fails to print. The run
        // must stop there, so 5 and 6 never reach the board from it.
        QTest::newRow("the commands after it do not run")
            << QStringList{"--port", "{PORT}", "scene", "3", "read-scene", "read-channels"} << QStringList{"3 3"};
        QTest::newRow("help") << QStringList{"--help"} << QStringList();
        QTest::newRow("version") << QStringList{"--version"} << QStringList();
    }
    void anOutputThatCannotBeWrittenEndsTheRunWith74()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, frames);
        BoardProcess board({"--fast"});
        arguments.replaceInStrings("{PORT}", board.device());
        QProcess cmd;
        // On Linux /dev/full opens normally and fails each write with "no space left", so the
        // error appears only when output is written. Redirecting standard output is why QProcess
        // is used directly here.
        cmd.setStandardOutputFile(QStringLiteral("/dev/full"));
        cmd.start(QStringLiteral(Q417_CMD_PATH), arguments);
        QVERIFY(cmd.waitForFinished(10000));
        // The exit code means nothing after a crash, so a normal exit is established first.
        QCOMPARE(cmd.exitStatus(), QProcess::NormalExit);
        QCOMPARE(cmd.exitCode(), 74);
        const QString err = QString::fromLocal8Bit(cmd.readAllStandardError());
        QVERIFY2(err.startsWith("q417-cmd: cannot write to standard output: ") && err.count(u'\n') == 1
                     && err.endsWith(u'\n'),
                 qPrintable(err));
        // A frame sent after the run is the board's next: whatever came before it has been said by then.
        QCOMPARE(runCmd({"--port", board.device(), "read-channels"}).status, 0);
        // Waits for one reply more than the frames expected from the run, the extra one being for
        // the read-channels just sent. It appears as the closing "6" in the comparison below.
        QVERIFY(board.waitForLines("reply", int(frames.size()) + 1));
        QStringList seen;
        for (const QString &line : board.lines("frame"))
            seen << line.section(u'|', 0, 0).mid(6).trimmed();
        QCOMPARE(seen, frames + QStringList{"6"});
    }

    void helpNamesVerifyAndItsStatus()
    {
        const Run help = runCmd({"--help"});
        QVERIFY2(help.out.contains("\n  verify "), qPrintable(help.out));
        QVERIFY2(help.out.contains("\n  4    verify found a channel sent that was not read back as sent\n"),
                 qPrintable(help.out));
        QVERIFY2(help.out.contains("\nWhen several apply, 3 comes before 2, and 2 before 4.\n"), qPrintable(help.out));
    }

    void ctrlCLetsTheExchangeFinishThenEnds()
    {
        BoardProcess board({"--no-reply"});
        QProcess cmd;
        cmd.start(QStringLiteral(Q417_CMD_PATH), {"--port", board.device(), "read-scene", "read-scene", "read-scene"});
        QVERIFY(cmd.waitForStarted());
        // The signal must fall inside the first exchange. Waiting for the board to report the
        // frame ensures that the program is past its start, and the silent board then keeps the
        // exchange open for about a second.
        QVERIFY(board.waitForLines("frame", 1));
        ::kill(static_cast<pid_t>(cmd.processId()), SIGINT);
        // Three silent exchanges of at least 1050 ms each would take over 3 s, so a run that
        // ignored the signal would fail here.
        QVERIFY(cmd.waitForFinished(3000));
        // 130 is 128 plus 2, the number of SIGINT, as shells report it.
        QCOMPARE(cmd.exitCode(), 130);
        // The interrupted exchange is still printed whole, including its empty Rec record.
        QCOMPARE(QString::fromUtf8(cmd.readAllStandardOutput()), exchange({5}, {}));
        QCOMPARE(board.lines("frame").size(), 1);
        // The port was let go: another program can open it at once.
        const Run after = runCmd({"--port", board.device(), "--timing", "read-channels"});
        // Status 2 means that the port opened and the board stayed silent; a port still held would
        // be expected to give 3.
        QCOMPARE(after.status, 2);
    }
};

// Sets up a QCoreApplication without a GUI, so the tests need no display. The .moc file is
// included after it because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_GUILESS_MAIN(CmdTest)
#include "test_script_run.moc"
