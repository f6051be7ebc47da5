// Each channel's state for the channel map, from the channel memory check's
// findings on a scripted board with faults.

#include "boardtest/channel_states.h"
#include "scripted_plan.h"

#include <QTest>

namespace {

// A state as the map's legend would say it.
QString said(const BoardTest::ChannelState &state)
{
    using S = BoardTest::ChannelState;
    // There is no default: NotTested leaves the switch for the return at the end.
    switch (state.kind) {
    case S::Passed:
        return "passed";
    case S::StuckBit:
        // An absent bit or level shows as -1, which matches no expected text, so the comparison
        // fails instead of an empty optional being dereferenced.
        return QStringLiteral("bit %1 stuck at %2").arg(state.bit.value_or(-1)).arg(state.level.value_or(-1));
    case S::HoldsOther:
        return QStringLiteral("holds %1").arg(state.other.value_or(-1));
    case S::WrongValue:
        return "wrong";
    case S::Missing:
        return "missing";
    case S::NotTested:
        break;
    }
    return "not tested";
}

using StateOf = QMap<int, QString>; // channel: its state
using Counts = QMap<QString, int>;   // state: how many channels

} // namespace

// Each row gives a scripted board its faults, runs the board test on it and turns the run's record
// into channel states. The states are compared as texts: a few channels by number, then a count of
// every text, so that a wrong state on a channel the row doesn't name shows up as well.
class ChannelStatesTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this once before the first row and cleanupTestCase once after the last, so
    // every run here goes without the pause between sends.
    void initTestCase() { DMX::setSendPause(std::chrono::microseconds(0)); }
    void cleanupTestCase() { DMX::setSendPause(DMX::defaultSendPause); }

    void eachChannelAsTheCheckFoundIt_data()
    {
        QTest::addColumn<MemoryFaults>("faults");
        QTest::addColumn<bool>("quick");
        QTest::addColumn<int>("shortAnswer");        // the bytes of the first pattern's read-back sent; -1: all
        QTest::addColumn<bool>("silent");            // the board answers nothing
        QTest::addColumn<StateOf>("some");
        QTest::addColumn<Counts>("counts");
        MemoryFaults none;
        QTest::newRow("a good board, quick: 27 channels tested")
            << none << true << -1 << false << StateOf{{1, "passed"}, {512, "passed"}, {300, "not tested"}}
            << Counts{{"passed", 27}, {"not tested", 485}};
        MemoryFaults stuck;
        // Channel, then bit and level: bit 3 of channel 65 reads 0 whatever is written. The other
        // 510 channels must still pass.
        stuck.stuckBits = {{65, {3, 0}}, {400, {7, 1}}};
        QTest::newRow("stuck bits")
            << stuck << false << -1 << false
            << StateOf{{65, "bit 3 stuck at 0"}, {400, "bit 7 stuck at 1"}, {66, "passed"}}
            << Counts{{"passed", 510}, {"bit 3 stuck at 0", 1}, {"bit 7 stuck at 1", 1}};
        MemoryFaults alias;
        // Only channel 44 is reported, as holding 300's value; channel 300 itself passes.
        alias.aliases = {{300, 44}};
        QTest::newRow("a channel that holds another's value")
            << alias << false << -1 << false << StateOf{{44, "holds 300"}, {300, "passed"}}
            << Counts{{"passed", 511}, {"holds 300", 1}};
        MemoryFaults stuckChannel;
        stuckChannel.stuckChannels = {{100, 7}};
        QTest::newRow("a channel stuck at one value")
            << stuckChannel << false << -1 << false << StateOf{{100, "wrong"}}
            << Counts{{"passed", 511}, {"wrong", 1}};
        // The first pattern's read-back: its start code and 499 channels.
        QTest::newRow("a read-back that ends early")
            << none << false << 500 << false << StateOf{{499, "passed"}, {500, "missing"}, {512, "missing"}}
            << Counts{{"passed", 499}, {"missing", 13}};
        // The board has the stuck bits of the earlier row, but as it answers nothing they must not
        // show: channel 65 is not tested rather than stuck.
        QTest::newRow("a silent board: nothing tested")
            << stuck << false << -1 << true << StateOf{{1, "not tested"}, {65, "not tested"}}
            << Counts{{"not tested", 512}};
    }
    void eachChannelAsTheCheckFoundIt()
    {
        QFETCH(MemoryFaults, faults);
        QFETCH(bool, quick);
        QFETCH(int, shortAnswer);
        QFETCH(bool, silent);
        QFETCH(StateOf, some);
        QFETCH(Counts, counts);
        ScriptedPlan bench(faults);
        int readData = 0;
        // The count goes up only on read-data frames, as && stops at any other. The fifth of the
        // run is cut short, so a check that reads data more or less often before the channel
        // memory check would move the cut to another read-back.
        bench.board.bytesSent = [&](const Bytes &frame) {
            // The channel memory check's second read data is the first pattern's.
            return frame == Bytes{4} && ++readData == 5 ? shortAnswer : -1;
        };
        bench.board.silentFor = [&](const Bytes &) { return silent; };
        const BoardTest::Runner plan = bench.ran({.quick = quick, .keep = false, .baud = 9600});
        QVERIFY(plan.finished());
        const auto states = BoardTest::channelStates(plan.record({}));
        // The states start at index 0 and channels at 1, so channel 512 is at index 511.
        for (auto [channel, state] : some.asKeyValueRange())
            QCOMPARE(said(states[static_cast<std::size_t>(channel - 1)]), state);
        QMap<QString, int> counted;
        for (const BoardTest::ChannelState &state : states)
            ++counted[said(state)];
        // The maps must have the same keys too: one unexpected state adds a key and fails the row.
        QCOMPARE(counted, counts);
    }
};

QTEST_GUILESS_MAIN(ChannelStatesTest)
#include "test_channel_states.moc"
