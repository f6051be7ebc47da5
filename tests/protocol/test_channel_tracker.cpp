// The channels of a read-data answer, and the values sent by data frames set
// beside them: exchanges written out byte by byte, as the board would see and
// answer them.

#include "protocol/channel_tracker.h"
#include "sent_beside_read.h"

#include <QSignalSpy>
#include <QTest>

#include <initializer_list>

namespace {

using Frame = QList<int>;
using ChannelsShown = QList<std::pair<int, QString>>; // channel -> "read 44", "missing" or "not read"

// Makes an exchange as if it had run, without a port: the frame's bytes go to the front of the
// exchange's array, `sent` says how many of them count, and the outcome is Complete. What was
// expected and received keeps its defaults. Tests that need a failed send change frameWentOut and
// the outcome afterwards. The caller keeps the frame within the array's size.
Commands::Exchange frameOut(const Frame &frame)
{
    Commands::Exchange exchange;
    for (qsizetype i = 0; i < frame.size(); ++i)
        exchange.frame[static_cast<std::size_t>(i)] = static_cast<ByteValue>(frame[i]);
    exchange.sent = static_cast<ByteCount>(frame.size());
    exchange.frameWentOut = true;
    exchange.outcome = Commands::Outcome::Complete;
    return exchange;
}

// A read-data exchange that asked for `expected` bytes and got `reply`.
Commands::Exchange readData(int expected, const QList<int> &reply)
{
    // Byte 4 is the read-data frame. `expected` counts the start code too, so 513 asks for 512
    // channels.
    Commands::Exchange exchange = frameOut({4});
    exchange.expected = static_cast<ByteCount>(expected);
    exchange.received = static_cast<ByteCount>(reply.size());
    for (qsizetype i = 0; i < reply.size(); ++i)
        exchange.reply[static_cast<std::size_t>(i)] = static_cast<ByteValue>(reply[i]);
    // More bytes than asked for still make a complete answer, as 200 for 129; 0 for 257 is short.
    exchange.outcome = reply.size() >= expected ? Commands::Outcome::Complete : Commands::Outcome::Short;
    return exchange;
}

// `count` bytes: start code 0, then channel i holding i AND 255, with some
// channels set otherwise.
QList<int> answerBytes(int count, std::initializer_list<std::pair<int, int>> set = {})
{
    // The list starts as zeros, so byte 0 is the start code without being set; with a count of 0
    // the list is empty and the loop does nothing.
    QList<int> bytes(count);
    for (int i = 1; i < count; ++i)
        bytes[i] = i & 255;
    // Channels double as indexes, so 0 replaces the start code. This has to follow the fill, which
    // would overwrite the channels from 1 up, and each index must lie below `count`.
    for (const auto &[channel, value] : set)
        bytes[channel] = value;
    return bytes;
}

QString readingName(Reading reading)
{
    switch (reading) {
    case Reading::Read:
        return QStringLiteral("read");
    case Reading::Missing:
        return QStringLiteral("missing");
    case Reading::NotRead:
        break;
    }
    return QStringLiteral("not read");
}

} // namespace

// ChannelAnswer is tested alone first, then the tracker that sets the values sent beside the last
// answer. A slot ending in _data fills the table for the slot it is named after, which QTest then
// runs once for each row.
class ChannelSessionTest : public QObject {
    Q_OBJECT
private slots:
    void anAnswerHoldsTheChannelsAskedFor_data()
    {
        QTest::addColumn<int>("expected");
        QTest::addColumn<int>("received");
        QTest::addColumn<int>("held");
        QTest::addColumn<int>("startCode"); // -1: none came
        QTest::addColumn<ChannelsShown>("channels");
        using C = ChannelsShown;
        // 300 AND 255 is 44 and 512 AND 255 is 0, so channel 512 shows a true 0. Channel 0 is the
        // start code's place and 513 lies past the 512 asked for: both are not read.
        QTest::newRow("a full answer at 512 channels")
            << 513 << 513 << 512 << 0
            << C{{0, "not read"}, {1, "read 1"}, {300, "read 44"}, {512, "read 0"}, {513, "not read"}};
        QTest::newRow("a short answer: the rest are missing, not 0")
            << 513 << 301 << 300 << 0
            << C{{1, "read 1"}, {300, "read 44"}, {301, "missing"}, {512, "missing"}};
        QTest::newRow("after the 128-channel mode")
            << 129 << 129 << 128 << 0 << C{{128, "read 128"}, {129, "not read"}, {512, "not read"}};
        // A channel can be missing only if it was asked for: 257 bytes ask for channels 1 to 256,
        // so 257 is not read even though nothing came.
        QTest::newRow("nothing came") << 257 << 0 << 0 << -1 << C{{1, "missing"}, {256, "missing"}, {257, "not read"}};
        QTest::newRow("only the start code") << 513 << 1 << 0 << 0 << C{{1, "missing"}};
        QTest::newRow("more than asked: the rest is no channel")
            << 129 << 200 << 128 << 0 << C{{128, "read 128"}, {129, "not read"}, {199, "not read"}};
    }
    void anAnswerHoldsTheChannelsAskedFor()
    {
        QFETCH(int, expected);
        QFETCH(int, received);
        QFETCH(int, held);
        QFETCH(int, startCode);
        QFETCH(ChannelsShown, channels);
        const auto answer = ChannelAnswer::of(readData(expected, answerBytes(received)));
        QVERIFY(answer);
        QCOMPARE(answer->channelsAsked(), expected - 1);
        QCOMPARE(answer->channelsHeld(), held);
        QCOMPARE(answer->startCode().value_or(-1), startCode);
        for (const auto &[channel, shown] : channels) {
            const Reading reading = answer->reading(channel);
            const QString seen = reading == Reading::Read ? "read " + QString::number(answer->value(channel))
                                                          : readingName(reading);
            QCOMPARE(seen, shown);
        }
    }

    void aStartCodeOtherThanZeroIsKept()
    {
        const auto answer = ChannelAnswer::of(readData(129, answerBytes(129, {{0, 204}})));
        QCOMPARE(answer->startCode().value_or(-1), 204);
    }

    void onlyAReadDataFrameThatWentOutBringsAnAnswer()
    {
        QVERIFY(!ChannelAnswer::of(frameOut({1, 1, 44, 128})));
        QVERIFY(!ChannelAnswer::of(frameOut({5})));
        // In the row where nothing came the frame went out, which gives an answer with missing
        // channels. Here the frame did not go out, so there is no answer at all.
        Commands::Exchange lostOnTheWay = readData(513, {});
        lostOnTheWay.frameWentOut = false;
        QVERIFY(!ChannelAnswer::of(lostOnTheWay));
        QVERIFY(!ChannelAnswer::of(Commands::Exchange{}));
    }

    void sentBesideRead_data()
    {
        QTest::addColumn<SentBesideRead>("row");
        for (const SentBesideRead &row : sentBesideReadRows())
            QTest::newRow(row.name) << row;
    }
    void sentBesideRead()
    {
        QFETCH(SentBesideRead, row);
        ChannelTracker session;
        // The channel goes out as two bytes, high byte first: 300 becomes 1 and 44. A data frame
        // is remembered but brings no answer, so take returns false.
        for (const auto &[channel, value] : row.sent)
            QVERIFY(!session.take(frameOut({1, channel / 256, channel % 256, value})));
        const int expected = row.mode == 2 ? 129 : 513;
        QVERIFY(session.take(readData(expected, answerBytes(row.received))));
        const ChannelCheck check = session.check(row.channel);
        QCOMPARE(check.channel, row.channel);
        QCOMPARE(readingName(check.reading), QString::fromUtf8(row.reading));
        QCOMPARE(int(check.read), row.read);
        QCOMPARE(check.sent.value_or(-1), row.sentValue);
        QCOMPARE(check.matches(), row.matches);
        QCOMPARE(check.differs(), row.differs);
    }

    // Exchanges in order: a data frame, or {4} for read data answered with
    // 513 bytes in which channel i reads i AND 255 (channel 1 reads 1,
    // channel 512 reads 0).
    void anAnswerIsComparedOnlyWithValuesSentBeforeIt_data()
    {
        QTest::addColumn<QList<Frame>>("exchanges");
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("sent");      // before the last answer; -1: none
        QTest::addColumn<int>("sentSince"); // after it; -1: none
        QTest::addColumn<bool>("differs");
        QTest::addColumn<QList<int>>("checked"); // the channels checksOfSent lists
        const auto row = [](const char *name, QList<Frame> exchanges, int channel, int sent, int sentSince,
                            bool differs, QList<int> checked) {
            QTest::newRow(name) << exchanges << channel << sent << sentSince << differs << checked;
        };
        // The answer reads 1 and 255 was sent, yet nothing differs: the value came after the
        // answer and waits in sentSince for the next one.
        row("channel 1 sent after the answer", {{4}, {1, 0, 1, 255}}, 1, -1, 255, false, {});
        row("channel 512 sent after the answer", {{4}, {1, 2, 0, 255}}, 512, -1, 255, false, {});
        // The comparison of 7 with the 1 that was read stands, although the channel is later sent
        // that very 1.
        row("channel 1 differs, then sent what it reads", {{1, 0, 1, 7}, {4}, {1, 0, 1, 1}}, 1, 7, 1, true, {1});
        row("channel 512 matches, then sent anew", {{1, 2, 0, 0}, {4}, {1, 2, 0, 9}}, 512, 0, 9, false, {512});
        // Until an answer comes, the value shows in neither field.
        row("channel 1 sent before any answer waits for one", {{1, 0, 1, 7}}, 1, -1, -1, false, {});
        // The second answer moves 255 from sentSince to sent, where it is compared with the 1
        // read.
        row("channel 1 set beside the next answer", {{4}, {1, 0, 1, 255}, {4}}, 1, 255, -1, true, {1});
        row("channel 512 set beside the next answer", {{4}, {1, 2, 0, 255}, {4}}, 512, 255, -1, true, {512});
        row("channel 1 sent since twice, the last counts", {{4}, {1, 0, 1, 5}, {1, 0, 1, 6}}, 1, -1, 6, false, {});
        row("channel 1 sent before and since, the next answer takes the later",
            {{1, 0, 1, 1}, {4}, {1, 0, 1, 200}, {4}}, 1, 200, -1, true, {1});
    }
    void anAnswerIsComparedOnlyWithValuesSentBeforeIt()
    {
        QFETCH(QList<Frame>, exchanges);
        QFETCH(int, channel);
        QFETCH(int, sent);
        QFETCH(int, sentSince);
        QFETCH(bool, differs);
        QFETCH(QList<int>, checked);
        ChannelTracker session;
        for (const Frame &frame : exchanges)
            session.take(frame == Frame{4} ? readData(513, answerBytes(513)) : frameOut(frame));
        const ChannelCheck check = session.check(channel);
        QCOMPARE(check.sent.value_or(-1), sent);
        QCOMPARE(check.sentSince.value_or(-1), sentSince);
        QCOMPARE(check.differs(), differs);
        // Each row sends to one channel only, so the count can be just 0 or 1.
        QCOMPARE(session.differingChannels(), differs ? 1 : 0);
        QList<int> listed;
        for (const ChannelCheck &c : session.checksOfSent())
            listed << c.channel;
        QCOMPARE(listed, checked);
    }

    void theSessionSaysWhenItChanged()
    {
        ChannelTracker session;
        // The spy has to be in place before the first take. It is not cleared in between, so the
        // sizes below are running totals.
        QSignalSpy changed(&session, &ChannelTracker::changed);
        session.take(frameOut({5}));
        session.take(frameOut({3, 7}));
        Commands::Exchange cut = frameOut({1, 0, 1, 9});
        cut.frameWentOut = false;
        session.take(cut);
        QCOMPARE(changed.size(), 0);
        session.take(frameOut({1, 0, 1, 9}));
        QCOMPARE(changed.size(), 1);
        session.take(readData(513, answerBytes(513)));
        QCOMPARE(changed.size(), 2);
        session.forgetSent();
        QCOMPARE(changed.size(), 3);
    }

    void aFrameThatDidNotGoOutInFullIsNotRemembered()
    {
        ChannelTracker session;
        Commands::Exchange cut = frameOut({1, 1, 44, 128});
        cut.frameWentOut = false;
        cut.outcome = Commands::Outcome::Lost;
        session.take(cut);
        // All four bytes of this frame went out and only the answer fell short, so its value is
        // remembered. What decides is frameWentOut, not the outcome.
        Commands::Exchange unanswered = frameOut({1, 0, 7, 70});
        unanswered.outcome = Commands::Outcome::Short;
        session.take(unanswered);
        // The checks below need an answer first: until one comes, no value shows as sent, and the
        // check of channel 300 would pass without proving anything.
        session.take(readData(513, answerBytes(513)));
        QVERIFY(!session.check(300).sent);
        QCOMPARE(session.check(7).sent.value_or(-1), 70);
    }

    void everyChannelSentIsCheckedInChannelOrder()
    {
        ChannelTracker session;
        // In the order of sending these are channels 600, 300, 10, 0 and 200, as 2 * 256 + 88 is
        // 600; the list must come back sorted.
        for (const Frame &frame : QList<Frame>{{1, 2, 88, 5}, {1, 1, 44, 44}, {1, 0, 10, 99}, {1, 0, 0, 1}, {1, 0, 200, 7}})
            session.take(frameOut(frame));
        // 257 bytes ask for channels 1 to 256, and 150 bring 1 to 149. So 10 is read and differs
        // (10 against the 99 sent), 200 is missing, and 0, 300 and 600 are not read. Of these only
        // channel 10 counts as differing.
        session.take(readData(257, answerBytes(150)));
        QStringList seen;
        for (const ChannelCheck &c : session.checksOfSent())
            seen << QStringLiteral("%1 %2 %3").arg(c.channel).arg(readingName(c.reading)).arg(c.differs());
        QCOMPARE(seen, (QStringList{"0 not read 0", "10 read 1", "200 missing 0", "300 not read 0", "600 not read 0"}));
        QCOMPARE(session.differingChannels(), 1);
    }

    void forgettingLeavesTheAnswer()
    {
        ChannelTracker session;
        session.take(frameOut({1, 1, 44, 128}));
        session.take(readData(513, answerBytes(513)));
        // The answer reads 44 where 128 was sent. Seeing this difference first gives the 0 after
        // forgetting its meaning.
        QCOMPARE(session.differingChannels(), 1);
        session.forgetSent();
        QVERIFY(!session.check(300).sent);
        QCOMPARE(session.differingChannels(), 0);
        QVERIFY(session.checksOfSent().empty());
        QCOMPARE(int(session.check(300).read), 44);
    }

    void theLastAnswerCounts()
    {
        ChannelTracker session;
        QVERIFY(!session.lastAnswer());
        QCOMPARE(session.check(1).reading, Reading::NotRead);
        session.take(readData(513, answerBytes(513)));
        session.take(frameOut({5}));
        QCOMPARE(session.lastAnswer()->channelsHeld(), 512);
        // A shorter answer replaces the longer one whole: 128 channels are held, with none kept
        // over from the 512.
        session.take(readData(129, answerBytes(129)));
        QCOMPARE(session.lastAnswer()->channelsHeld(), 128);
    }
};

QTEST_GUILESS_MAIN(ChannelSessionTest)
#include "test_channel_tracker.moc"
