// The typed exchange on its own, as the board test and q417-cmd call it: a
// command's row and its numbers in, against a scripted port; the Exchange
// that comes back, the lines the sink gets and the session's channel count.

#include "bytes.h"
#include "fake_port.h"
#include "protocol/commands.h"
#include "protocol/record_text.h"

#include <QTest>

#include <functional>

using Commands::Argument;
using Commands::Arguments;
using Commands::Exchange;
using Commands::Outcome;
using Commands::table;

// Registers the types with Qt's metatype system, which carries the values in a test's columns. The
// macro has to stand outside any namespace.
Q_DECLARE_METATYPE(Commands::Argument)
Q_DECLARE_METATYPE(Commands::Arguments)

namespace {

// Keeps what an exchange reports, in order. Each record adds two lines, header and values, so an
// exchange that is not refused or lost leaves four: 0 and 1 for what was sent, 2 and 3 for what
// was received. Refusals and losses come as single lines through logline.
struct RecordingSink final : TrafficSink {
    QStringList lines;
    QString remedy;

    void cprint(const QString &t, ConstByteSpan s, ByteCount n) override
    {
        lines << recordHeader(t, n) << recordValues(s, n);
    }
    void logline(const QString &line) override { lines << line; }
    QString remedyForLoss() const override { return remedy; }
};

// An open fake port, a sink and a session, which starts at 512 channels. Tests make a new one for
// each row, so recorded lines and the channel count do not carry over from one row to the next.
struct Bench {
    Bench()
    {
        // The loss texts quote this name, so the lines expected below depend on it.
        port.setCommPort(CommPort(QStringLiteral("/dev/ttyUSB0")));
        port.setOpen(true);
    }
    // `index` is a position in the command table and is used as it stands; constants such as
    // Commands::Data serve as these positions.
    Exchange run(int index, const Arguments &arguments)
    {
        return Commands::exchange(table[static_cast<std::size_t>(index)], arguments, session, sink, port);
    }

    FakePort port;
    RecordingSink sink;
    Commands::Session session;
};

// Takes just the first `sent` bytes, since the exchange's array can be longer than the frame.
QByteArray frameOf(const Exchange &e)
{
    QByteArray bytes;
    for (int i = 0; i < e.sent; ++i)
        bytes.append(static_cast<char>(e.frame[static_cast<std::size_t>(i)]));
    return bytes;
}

QByteArray replyOf(const Exchange &e)
{
    QByteArray bytes;
    for (int i = 0; i < e.received; ++i)
        bytes.append(static_cast<char>(e.reply[static_cast<std::size_t>(i)]));
    return bytes;
}

} // namespace

// Slots that run a command script the port first, since the answer or the loss has to be in place
// when the frame goes out. They then set the returned Exchange beside what the port and the sink
// recorded.
class ExchangeTest : public QObject {
    Q_OBJECT
private slots:
    void anExchangeSaysWhatRanAndWhatCameBack_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<Arguments>("arguments");
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<int>("readBack"); // -1: the command reads nothing back
        const auto row = [](const char *name, int index, Arguments arguments, QByteArray frame, QByteArray reply,
                            Outcome outcome, int readBack) {
            QTest::newRow(name) << index << arguments << frame << reply << int(outcome) << readBack;
        };
        // Channel 300 is 1 * 256 + 44, high byte first, and the value follows. The answer repeats
        // the command byte and the value.
        row("data 300 128", Commands::Data, {300, 128}, bytesOf({1, 1, 44, 128}), bytesOf({1, 128}),
            Outcome::Complete, -1);
        // Channel -255 goes out as bytes 0 and 1, just as channel 1 would.
        row("data -255 7", Commands::Data, {-255, 7}, bytesOf({1, 0, 1, 7}), bytesOf({1, 7}), Outcome::Complete, -1);
        row("channels 2", Commands::Channels, {2}, bytesOf({2, 2}), bytesOf({2}), Outcome::Complete, -1);
        // One byte carries the scene, so 300 leaves as 300 - 256 = 44, while the exchange keeps
        // the 300 it was given.
        row("scene 300", Commands::Scene, {300}, bytesOf({3, 44}), bytesOf({3}), Outcome::Complete, -1);
        // Silence is Short and not a loss: the whole frame went out and the port is still there.
        row("scene with no answer", Commands::Scene, {1}, bytesOf({3, 1}), QByteArray(), Outcome::Short, -1);
        row("read scene 9", Commands::ReadScene, {}, bytesOf({5}), bytesOf({9}), Outcome::Complete, 9);
        // With no answer the read-back is still 0, so only the outcome Short tells it from a scene
        // 0 that was really read.
        row("read scene, no answer, reads 0", Commands::ReadScene, {}, bytesOf({5}), QByteArray(), Outcome::Short, 0);
        // The answer has its low byte first, unlike the channel in a data frame: 0 + 2 * 256 =
        // 512.
        row("read channels 0 2", Commands::ReadChannels, {}, bytesOf({6}), bytesOf({0, 2}), Outcome::Complete, 512);
        // Both bytes count as unsigned: 128 + 128 * 256 = 32896.
        row("read channels 128 128", Commands::ReadChannels, {}, bytesOf({6}), bytesOf({128, 128}),
            Outcome::Complete, 32896);
        // The byte that came is the low one; the high one counts as 0.
        row("read channels, half an answer", Commands::ReadChannels, {}, bytesOf({6}), bytesOf({5}), Outcome::Short, 5);
    }
    void anExchangeSaysWhatRanAndWhatCameBack()
    {
        QFETCH(int, index);
        QFETCH(Arguments, arguments);
        QFETCH(QByteArray, frame);
        QFETCH(QByteArray, reply);
        QFETCH(int, outcome);
        QFETCH(int, readBack);
        Bench bench;
        bench.port.expect(frame, reply);
        const Exchange e = bench.run(index, arguments);
        // Compares addresses: the exchange points at the table's own row.
        QCOMPARE(e.command, &table[static_cast<std::size_t>(index)]);
        QCOMPARE(e.arguments.size(), arguments.size());
        for (std::size_t i = 0; i < arguments.size(); ++i)
            QCOMPARE(e.arguments[i].number, arguments[i].number);
        QCOMPARE(frameOf(e), frame);
        QCOMPARE(Commands::frameLength(*e.command), frame.size()); // as the board test's floor counts it
        QVERIFY(e.frameWentOut);
        // What reached the port is checked apart from e.frame, which is only what the exchange
        // says it sent.
        QCOMPARE(bench.port.written, frame);
        QCOMPARE(replyOf(e), reply);
        QCOMPARE(int(e.outcome), outcome);
        QCOMPARE(e.readBack().value_or(-1), readBack);
        // Even an answer of no bytes gets its record, "Rec 0 bytes" and a line of values, so the
        // count is four in each row.
        QCOMPARE(bench.sink.lines.size(), 4);
        QCOMPARE(bench.sink.lines[0], QStringLiteral("Send %1 bytes").arg(frame.size()));
        QCOMPARE(bench.sink.lines[2], QStringLiteral("Rec %1 bytes").arg(reply.size()));
    }

    void readDataExpectsTheSessionsChannelCountPlusOne_data()
    {
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("expected");
        QTest::newRow("512") << 512 << 513;
        QTest::newRow("256") << 256 << 257;
        QTest::newRow("128") << 128 << 129;
    }
    void readDataExpectsTheSessionsChannelCountPlusOne()
    {
        QFETCH(int, channels);
        QFETCH(int, expected);
        Bench bench;
        bench.session.setChannelCount(channels);
        bench.port.expect(bytesOf({4}), QByteArray(expected, '\x01'));
        bench.port.arrive(QByteArray(10, '\x02'), std::chrono::milliseconds(300)); // not awaited
        const Exchange e = bench.run(Commands::ReadData, {});
        QCOMPARE(int(e.expected), expected);
        // The ten later bytes stay out of the count: the exchange ends with the last byte it
        // expects, though more are on the way.
        QCOMPARE(int(e.received), expected);
        QCOMPARE(e.outcome, Outcome::Complete);
    }

    // The mode is compared as the real number given; the frame carries it rounded.
    void channelsSetsTheCountBeforeSending_data()
    {
        QTest::addColumn<Argument>("mode");
        QTest::addColumn<int>("sent");
        QTest::addColumn<int>("channels");
        QTest::addColumn<bool>("answered");
        // The test starts from 300, a count that no mode gives, so 300 in this column means the
        // count was left alone.
        QTest::newRow("0") << Argument(0) << 0 << 512 << true;
        QTest::newRow("1") << Argument(1) << 1 << 256 << true;
        // The count is set before the frame goes out, so a missing answer does not undo it.
        QTest::newRow("1 with no answer") << Argument(1) << 1 << 256 << false;
        QTest::newRow("2") << Argument(2) << 2 << 128 << true;
        QTest::newRow("2.0") << Argument(2, 2.0) << 2 << 128 << true;
        // The frame carries 0, but 0.4 is not equal to mode 0, so the session keeps its 300
        // channels.
        QTest::newRow("0.4 sends 0, no mode") << Argument(0, 0.4) << 0 << 300 << true;
        QTest::newRow("1.5 sends 2, no mode") << Argument(2, 1.5) << 2 << 300 << true;
        QTest::newRow("3") << Argument(3) << 3 << 300 << true;
        // 258 - 256 = 2 is the byte sent; the comparison sees 258, which is no mode.
        QTest::newRow("258 sends 2, no mode") << Argument(258) << 2 << 300 << true;
    }
    void channelsSetsTheCountBeforeSending()
    {
        QFETCH(Argument, mode);
        QFETCH(int, sent);
        QFETCH(int, channels);
        QFETCH(bool, answered);
        Bench bench;
        bench.session.setChannelCount(300);
        QList<int> countAtEachByte;
        // Runs for each byte the port is given. Were the count set only after sending, the list
        // would hold 300 for a real mode.
        bench.port.onOutput = [&](char) { countAtEachByte << bench.session.channelCount(); };
        QList<int> shown;
        // Hooked up after the count of 300 is set, so that `shown` holds only what the exchange
        // itself sets.
        bench.session.whenChannelCountSet([&](int count) { shown << count; });
        bench.port.expect(bytesOf({2, sent}), answered ? bytesOf({2}) : QByteArray());

        const Exchange e = bench.run(Commands::Channels, {mode});

        QCOMPARE(e.outcome, answered ? Outcome::Complete : Outcome::Short);
        QCOMPARE(bench.session.channelCount(), channels);
        QCOMPARE(countAtEachByte, (QList<int>{channels, channels}));
        QCOMPARE(shown, channels == 300 ? QList<int>() : QList<int>{channels});
    }

    void nothingGoesOutOnAClosedPortOrWithArgumentsRefused_data()
    {
        QTest::addColumn<bool>("open");
        QTest::addColumn<int>("index");
        QTest::addColumn<Arguments>("arguments");
        QTest::addColumn<QString>("line");
        QTest::newRow("closed port") << false << int(Commands::Channels) << Arguments{2}
                                     << "Not sent: the port is not open; press open first";
        // Two things are wrong at once and only the closed port is named, so the port is looked at
        // ahead of the arguments.
        QTest::newRow("closed port and a bad channel")
            << false << int(Commands::Data) << Arguments{-256, 1} << "Not sent: the port is not open; press open first";
        QTest::newRow("channel -256") << true << int(Commands::Data) << Arguments{-256, 1}
                                      << "Not sent: Channel must be a number from -255 to 32767";
        QTest::newRow("one number for data") << true << int(Commands::Data) << Arguments{5}
                                             << "Not sent: data takes 2 numbers, not 1";
        QTest::newRow("a number for read-scene") << true << int(Commands::ReadScene) << Arguments{5}
                                                 << "Not sent: read-scene takes 0 numbers, not 1";
        QTest::newRow("no mode") << true << int(Commands::Channels) << Arguments{}
                                 << "Not sent: channels takes 1 numbers, not 0";
    }
    void nothingGoesOutOnAClosedPortOrWithArgumentsRefused()
    {
        QFETCH(bool, open);
        QFETCH(int, index);
        QFETCH(Arguments, arguments);
        QFETCH(QString, line);
        Bench bench;
        bench.port.setOpen(open);
        const Exchange e = bench.run(index, arguments);
        QCOMPARE(e.outcome, Outcome::NotSent);
        QVERIFY(!e.frameWentOut);
        QCOMPARE(bench.sink.lines, QStringList{line});
        QVERIFY(bench.port.written.isEmpty());
        // This holds for channels 2 on a closed port too: the refusal comes before the count is
        // set, just as the count is set before sending.
        QCOMPARE(bench.session.channelCount(), 512);
    }

    void aLostPortIsSaidWithTheSinksRemedy_data()
    {
        QTest::addColumn<QString>("remedy");
        QTest::addColumn<QString>("line");
        QTest::newRow("window") << "press open to reopen the port"
                                << "Port /dev/ttyUSB0 was lost (the device hung up; only 2 of 4 bytes went out): "
                                   "exchange stopped; press open to reopen the port";
        QTest::newRow("no open button") << QString()
                                        << "Port /dev/ttyUSB0 was lost (the device hung up; only 2 of 4 bytes went "
                                           "out): exchange stopped";
    }
    void aLostPortIsSaidWithTheSinksRemedy()
    {
        QFETCH(QString, remedy);
        QFETCH(QString, line);
        Bench bench;
        bench.sink.remedy = remedy;
        // The port goes away after two of the four bytes, which gives the "2 of 4" in the texts.
        bench.port.loseAfterOutputs(2);
        const Exchange e = bench.run(Commands::Data, {1, 1});
        QCOMPARE(e.outcome, Outcome::Lost);
        QVERIFY(!e.frameWentOut);
        // `failure` holds the bare loss; "exchange stopped" and the remedy are added only in the
        // sink's line.
        QCOMPARE(e.failure,
                 QStringLiteral("Port /dev/ttyUSB0 was lost (the device hung up; only 2 of 4 bytes went out)"));
        // The Send record shows all four bytes although two went out, and no Rec record follows.
        QCOMPARE(bench.sink.lines, (QStringList{"Send 4 bytes", "1 0 1 1 ", line}));
    }

    // One read brings part of the answer and meets the line's end: the part
    // is the exchange's Rec record, byte for byte, and the loss follows it.
    void whatOneReadBringsWithTheLossIsKept_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<Arguments>("arguments");
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<QByteArray>("part");
        QTest::addColumn<QString>("values");
        QByteArray counting;
        QString countingText;
        // The 300 values run from 0 to 255 and then from 0 to 43, so each byte value comes up, and
        // those above 127 must be printed as unsigned numbers. A blank follows each number, the
        // last one too.
        for (int i = 0; i < 300; ++i) {
            counting.append(static_cast<char>(i % 256));
            countingText += QString::number(i % 256) + u' ';
        }
        QTest::newRow("data, 1 of 2 bytes") << int(Commands::Data) << Arguments{1, 1} << bytesOf({1, 0, 1, 1}) << bytesOf({1}) << "1 ";
        QTest::newRow("read channels, 1 of 2 bytes")
            << int(Commands::ReadChannels) << Arguments{} << bytesOf({6}) << bytesOf({128}) << "128 ";
        QTest::newRow("read data, 300 of 513 bytes")
            << int(Commands::ReadData) << Arguments{} << bytesOf({4}) << counting << countingText;
    }
    void whatOneReadBringsWithTheLossIsKept()
    {
        QFETCH(int, index);
        QFETCH(Arguments, arguments);
        QFETCH(QByteArray, frame);
        QFETCH(QByteArray, part);
        QFETCH(QString, values);
        Bench bench;
        bench.session.setChannelCount(512);
        bench.port.expectThenLose(frame, part);
        const Exchange e = bench.run(index, arguments);
        QCOMPARE(e.outcome, Outcome::Lost);
        // The outcome is Lost as when the port goes in the middle of sending, yet here the whole
        // frame went out: only frameWentOut tells the two apart.
        QVERIFY(e.frameWentOut);
        QCOMPARE(replyOf(e), part);
        QCOMPARE(e.failure, QStringLiteral("Port /dev/ttyUSB0 was lost (the device hung up)"));
        // The first two lines are the Send record. The sink has no remedy, so the loss line ends
        // at "exchange stopped".
        QCOMPARE(bench.sink.lines.mid(2), (QStringList{QStringLiteral("Rec %1 bytes").arg(part.size()), values,
                                                       "Port /dev/ttyUSB0 was lost (the device hung up): "
                                                       "exchange stopped"}));
        QVERIFY(!bench.port.portOpen());
    }

    void aPortLostWhileIdleIsSaidWithoutAnExchange_data()
    {
        QTest::addColumn<QString>("remedy");
        QTest::addColumn<QString>("line");
        QTest::newRow("window") << "press open to reopen the port"
                                << "Port /dev/ttyUSB0 was lost (the device was removed); press open to reopen the port";
        QTest::newRow("no open button") << QString() << "Port /dev/ttyUSB0 was lost (the device was removed)";
    }
    void aPortLostWhileIdleIsSaidWithoutAnExchange()
    {
        QFETCH(QString, remedy);
        QFETCH(QString, line);
        const LinkError loss(LinkError::Kind::DeviceLost, QStringLiteral("/dev/ttyUSB0"),
                             QStringLiteral("the device was removed"));
        // No exchange was running, so the line does not say that one stopped; the remedy follows
        // the loss directly.
        QCOMPARE(Commands::idleLossLine(loss, remedy), line);
    }

    void argumentsAreReadAsTheEntryFieldsReadThem_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QList<int>>("numbers");
        QTest::addColumn<QString>("refusal");
        const auto row = [](const char *name, int index, QStringList texts, QList<int> numbers, QString refusal) {
            QTest::newRow(name) << index << texts << numbers << refusal;
        };
        row("data 300 128", Commands::Data, {"300", "128"}, {300, 128}, {});
        // Halves go to the even neighbour, 2.5 to 2 and 3.5 to 4, and blanks around a number are
        // accepted.
        row("halves to even", Commands::Data, {" 2.5 ", "3.5"}, {2, 4}, {});
        row("channel -255", Commands::Data, {"-255", "0"}, {-255, 0}, {});
        row("channel -256", Commands::Data, {"-256", "0"}, {}, "Channel must be a number from -255 to 32767");
        row("value in hexadecimal", Commands::Data, {"1", "0x10"}, {},
            "Value must be a number from -32768 to 32767");
        // A text too few is refused here as a bad Value, not as a wrong count of numbers, which is
        // what the exchange itself says.
        row("value missing", Commands::Data, {"1"}, {}, "Value must be a number from -32768 to 32767");
        row("mode 0.4", Commands::Channels, {"0.4"}, {0}, {});
        row("mode empty", Commands::Channels, {""}, {}, "Channel-count mode must be a number from -32768 to 32767");
        row("scene 32768", Commands::Scene, {"32768"}, {}, "Scene must be a number from -32768 to 32767");
        row("read data takes none", Commands::ReadData, {}, {}, {});
    }
    void argumentsAreReadAsTheEntryFieldsReadThem()
    {
        QFETCH(int, index);
        QFETCH(QStringList, texts);
        QFETCH(QList<int>, numbers);
        QFETCH(QString, refusal);
        const Commands::ParsedArguments parsed =
            Commands::parseArguments(table[static_cast<std::size_t>(index)], texts);
        QCOMPARE(parsed.refusal.value_or(QString()), refusal);
        QList<int> got;
        for (const Argument &a : parsed.arguments)
            got << a.number;
        // After a refusal the parsed numbers are not compared, so the empty list in such a row
        // promises nothing about them.
        if (refusal.isEmpty())
            QCOMPARE(got, numbers);
    }

    void theModeKeepsItsFraction()
    {
        // The channel count is chosen by `value`, not by the rounded number. If only the 0 were
        // kept, 0.4 would pass for mode 0 and set 512 channels.
        const auto parsed = Commands::parseArguments(table[Commands::Channels], {"0.4"});
        QCOMPARE(parsed.arguments.size(), std::size_t(1));
        QCOMPARE(parsed.arguments[0].value, 0.4);
    }

    void theTableHasTheSixCommandsInButtonOrder()
    {
        // The order matters beyond the buttons: constants such as Commands::Data index this table,
        // so a moved row would make them run another command.
        QStringList words;
        for (const Commands::Command &command : table)
            words << QLatin1String(command.word);
        QCOMPARE(words, (QStringList{"data", "channels", "scene", "read-data", "read-scene", "read-channels"}));
        // Label1 members 0 to 7: the last three are the channel count and the two read-backs.
        QCOMPARE(Commands::labelCount, 8);
    }
};

QTEST_GUILESS_MAIN(ExchangeTest)
#include "test_commands.moc"
