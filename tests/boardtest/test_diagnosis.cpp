// The board test's patterns and what it concludes from what came back: the
// patterns checked for what they must catch, and the findings for boards
// played here with one fault or another planted.

#include "boardtest/diagnosis.h"

#include <QTest>

#include <array>
#include <random>
#include <set>

using namespace BoardTest;

namespace {

// The board test's patterns by the words a row names them with: "fixed",
// or those made from the values found on a board whose channels all hold
// "found at 0" (or 255, or 77), or values "found at random".
std::vector<ChannelPattern> patternsNamed(const QString &name)
{
    if (name == u"fixed")
        return fixedPatterns();
    // One value per channel. patternsFromTheValuesFound leaves entries unset for channels that
    // were not read; here the loop below fills all of them.
    FoundValues found;
    // The fixed seed gives the same "random" board each time this is called, so a row that fails
    // can be run again with the same values.
    std::mt19937 draw(41);
    // The shift keeps the top 8 of the generator's 32 bits. For the other names, section() takes
    // the third word, so "found at 77" gives 77. Words that are no number would turn into 0, so
    // names should come from patternSets.
    for (auto &value : found)
        value = name == u"found at random" ? static_cast<ByteValue>(draw() >> 24)
                                           : static_cast<ByteValue>(name.section(u' ', 2).toInt());
    return foundValuesLastPatterns(found);
}

// Each name serves twice: as part of a row's title and as the argument patternsNamed() takes
// apart. A new "found at N" entry needs no other code, but the rows that spell out values for a
// set are chosen by name.
const QStringList patternSets{"fixed", "found at 0", "found at 255", "found at 77", "found at random"};

// A board as this test plays it: what each channel reads back of a pattern.
struct PlayedBoard {
    // Channels count from 1 and bits from 0, the lowest. playPatterns() applies aliases first,
    // then fixed values, then stuck bits, then the cut to channelsHeld, so a later fault works on
    // what an earlier one left.
    QList<std::array<int, 3>> stuckBits = {};   // channel, bit, the level it reads
    QList<std::pair<int, int>> aliases = {};    // channel, the channel whose written value it reads
    QList<std::pair<int, int>> fixed = {};      // channel, the value it always reads
    // Matched to the patterns by position: {512, 512, 500} cuts only the third answer, and {512,
    // 0, 512} empties the second. Patterns past the end of the list come back whole.
    QList<int> channelsHeld = {};               // per pattern, how many channels its answer held; all when not given
};

// The patterns as written to `channels` and read back from `board`.
std::vector<PatternReadBack> playPatterns(const std::vector<int> &channels, const PlayedBoard &board,
                                          const std::vector<ChannelPattern> &patterns)
{
    std::vector<PatternReadBack> readBacks;
    for (std::size_t p = 0; p < patterns.size(); ++p) {
        PatternReadBack readBack{};
        // Channels that are not tested keep the value they were initialised with, and read the
        // same back unless a fault is planted on them.
        for (const int channel : channels)
            readBack.written[channel - 1] = patterns[p].values[channel - 1];
        // The read-back starts as a full, faultless copy covering all channels, tested or not,
        // because an answer carries the whole board. The faults below then index it by channel.
        readBack.read.assign(readBack.written.begin(), readBack.written.end());
        // The value comes from what was written, not from the read-back being changed. That lets
        // two channels swap: with {10, 20} and {20, 10}, the second entry still finds channel 10's
        // own value.
        for (const auto &[channel, other] : board.aliases)
            readBack.read[channel - 1] = readBack.written[other - 1];
        for (const auto &[channel, value] : board.fixed)
            readBack.read[channel - 1] = static_cast<ByteValue>(value);
        for (const auto &[channel, bit, level] : board.stuckBits) {
            ByteValue &value = readBack.read[channel - 1];
            // Sets or clears the one bit and leaves the others. Several entries for a channel add
            // up: 183 with bits 0 and 1 stuck at 0 becomes 182, then 180. The arithmetic is done
            // in int, hence the cast back.
            value = static_cast<ByteValue>(level ? value | 1 << bit : value & ~(1 << bit));
        }
        // The cut comes last, since the loops above index the read-back by channel and would run
        // past the end of a shortened one.
        if (p < static_cast<std::size_t>(board.channelsHeld.size()))
            readBack.read.resize(board.channelsHeld[p]);
        readBacks.push_back(readBack);
    }
    return readBacks;
}

// The 27 channels of the quick test, written out by hand so that channelSets() can hold
// quickChannels() against them. They include every power of two up to 512 with the channel after
// it, where one exists, and the last eight channels.
const QList<int> quickSet{1,  2,  3,  4,   5,   6,   7,   8,   9,   16,  17,  32,  33, 64,
                          65, 128, 129, 256, 257, 505, 506, 507, 508, 509, 510, 511, 512};

QList<int> allSet()
{
    QList<int> channels;
    for (int channel = 1; channel <= 512; ++channel)
        channels << channel;
    return channels;
}

// The iterators do not convert to int, so the braces pick the constructor from a range and not a
// list of two elements.
std::vector<int> toVector(const QList<int> &list) { return {list.begin(), list.end()}; }

// Both ends are included: 501 to 512 gives 12 lines, one for each channel, in rising order as the
// findings are expected.
QStringList channelLines(int first, int last, const QString &what)
{
    QStringList lines;
    for (int channel = first; channel <= last; ++channel)
        lines << QStringLiteral("channel %1: %2").arg(channel).arg(what);
    return lines;
}

// Every set of patterns over the quick set and over all channels, as a
// test's rows.
void addPatternAndChannelSetRows()
{
    // The columns are named here once for the tests that share these rows. Each must fetch
    // "patterns" and "channels" under these names and types, and each row must stream its values
    // in this order.
    QTest::addColumn<QString>("patterns");
    QTest::addColumn<QList<int>>("channels");
    for (const QString &patterns : patternSets) {
        QTest::addRow("%s, all channels", qPrintable(patterns)) << patterns << allSet();
        // The patterns themselves are the same as in the row above; only the channels looked at
        // are fewer.
        QTest::addRow("%s, quick channels", qPrintable(patterns)) << patterns << quickSet;
    }
}

} // namespace

// Lets a PlayedBoard travel through a test's data column. The macro specialises a Qt template, so
// it stands at global scope, after the unnamed namespace has closed.
Q_DECLARE_METATYPE(PlayedBoard)

class BoardDiagnosisTest : public QObject {
    Q_OBJECT
private slots:
    // The other tests here use quickSet and allSet(), not the functions of the board test. This
    // comparison ties the two together, order included, so a channel added to either side alone
    // shows up here.
    void channelSets()
    {
        const std::vector<int> quick = quickChannels();
        const std::vector<int> all = allChannels();
        QCOMPARE(QList<int>(quick.begin(), quick.end()), quickSet);
        QCOMPARE(QList<int>(all.begin(), all.end()), allSet());
    }

    // No bit, all bits, each bit alone, then the two alternating halves (85 is 01010101, 170 is
    // 10101010). sceneFindings() uses the same twelve in the same order, so a change here has to
    // be made there too.
    void sceneValues()
    {
        const std::vector<ByteValue> expected{0, 255, 1, 2, 4, 8, 16, 32, 64, 128, 85, 170};
        QCOMPARE(sceneCheckValues(), expected);
    }

    void patternsAreThreeAndNamed_data()
    {
        QTest::addColumn<QString>("patterns");
        for (const QString &patterns : patternSets)
            QTest::newRow(qPrintable(patterns)) << patterns;
    }
    void patternsAreThreeAndNamed()
    {
        // Each pattern costs 512 data frames of 50 ms: another would add half
        // a minute to the test.
        QFETCH(QString, patterns);
        const std::vector<ChannelPattern> set = patternsNamed(patterns);
        QCOMPARE(set.size(), std::size_t(3));
        // A set drops repeats, so its size equals the number of patterns only if no two share a
        // name.
        std::set<QString> names;
        for (const ChannelPattern &pattern : set) {
            QVERIFY(!pattern.name.isEmpty());
            names.insert(pattern.name);
        }
        QCOMPARE(names.size(), set.size());
    }

    // What each pattern writes to a channel, from the value found there: the
    // last is that value, so that its writes put the board back.
    void patternsFromTheValuesFound_data()
    {
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("found"); // -1: not read
        QTest::addColumn<QList<int>>("written");
        const auto row = [](int channel, int found, QList<int> written) {
            QTest::addRow("channel %d found at %d", channel, found) << channel << found << written;
        };
        // Up to channel 256 the first pattern is the found value with the bits of the channel's
        // low byte flipped, and the second is the complement of the first: 0 with bit 0 flipped is
        // 1, and 255 - 1 is 254.
        row(1, 0, {1, 254, 0});
        // A channel that was not read is treated as found at 0, so it still gets a full set of
        // values.
        row(7, -1, {7, 248, 0});
        // 77 is 01001101; flipping the bits of 5 (00000101) gives 01001000, or 72, and 255 - 72 is
        // 183.
        row(5, 77, {72, 183, 77});
        row(128, 255, {127, 128, 255});
        row(255, 0, {255, 0, 0});
        // The low byte of 256 is 0, so the first pattern flips nothing and repeats the found
        // value. The second then supplies the opposite level of every bit.
        row(256, 0, {0, 255, 0});
        // From 257 to 511 the second pattern is the complement of the found value, not of the
        // first pattern: 255 - 77 is 178. This separates channels with the same low byte: channel
        // 1 found at 77 would get 76, 179, 77.
        row(257, 77, {76, 178, 77});
        row(300, 0, {44, 255, 0});
        row(300, 255, {211, 0, 255});
        // The low byte 255 flips every bit, so the first two patterns write the same value. The
        // bits see their other level in the third.
        row(511, 0, {255, 255, 0});
        // Channel 512 has a low byte of 0, as 256 has, and needs a rule of its own: every bit
        // flipped first, then bit 0 alone. Found at 0 that is 255, 1, 0, where channel 256 gets 0,
        // 255, 0.
        row(512, 0, {255, 1, 0});
        row(512, 200, {55, 201, 200});
    }
    void patternsFromTheValuesFound()
    {
        QFETCH(int, channel);
        QFETCH(int, found);
        QFETCH(QList<int>, written);
        FoundValues values;
        // For -1 the entry stays unset, which is how a channel that was not read is passed on.
        if (found >= 0)
            values[static_cast<std::size_t>(channel - 1)] = static_cast<ByteValue>(found);
        QList<int> got;
        for (const ChannelPattern &pattern : foundValuesLastPatterns(values))
            got << pattern.values[static_cast<std::size_t>(channel - 1)];
        QCOMPARE(got, written);
    }

    // The fixed patterns are the number's low byte, its complement and its high byte. For channel
    // 300: 300 - 256 = 44, 255 - 44 = 211, and 1. The third value tells apart channels that share
    // a low byte.
    void fixedPatternsWhateverWasFound()
    {
        QList<int> got;
        for (const int channel : {1, 300, 512})
            for (const ChannelPattern &pattern : fixedPatterns())
                got << pattern.values[static_cast<std::size_t>(channel - 1)];
        // The extra parentheses keep the preprocessor from splitting the braced list into several
        // macro arguments at its commas.
        QCOMPARE(got, (QList<int>{1, 254, 0, 44, 211, 1, 0, 255, 2}));
    }

    void patternsReadEveryBitAtZeroAndAtOne_data() { addPatternAndChannelSetRows(); }
    // A bit stuck at 1 goes unseen as long as only 1 is written to it. Each bit of each tested
    // channel must therefore be written at both levels somewhere in the set, whatever the board
    // held.
    void patternsReadEveryBitAtZeroAndAtOne()
    {
        QFETCH(QString, patterns);
        QFETCH(QList<int>, channels);
        const std::vector<ChannelPattern> set = patternsNamed(patterns);
        for (const int channel : channels)
            for (int bit = 0; bit < 8; ++bit) {
                // Collects the levels written to this bit over the whole set; two entries mean
                // both 0 and 1 occurred.
                std::set<int> levels;
                for (const ChannelPattern &pattern : set)
                    levels.insert(pattern.values[channel - 1] >> bit & 1);
                QVERIFY2(levels.size() == 2, qPrintable(QStringLiteral("channel %1 bit %2").arg(channel).arg(bit)));
            }
    }

    void patternsTellEveryTwoChannelsApart_data() { addPatternAndChannelSetRows(); }
    // A channel answering for another can be named only if no third channel was written the same
    // series of values. With the fixed patterns, channels 44 and 300 share 44 and 211, and only
    // the third value, 0 against 1, separates them.
    void patternsTellEveryTwoChannelsApart()
    {
        QFETCH(QString, patterns);
        QFETCH(QList<int>, channels);
        const std::vector<ChannelPattern> set = patternsNamed(patterns);
        std::set<std::vector<int>> seen;
        for (const int channel : channels) {
            std::vector<int> values;
            for (const ChannelPattern &pattern : set)
                values.push_back(pattern.values[channel - 1]);
            // insert() reports false when an earlier channel already had this series. The message
            // names the later of the two.
            QVERIFY2(seen.insert(values).second, qPrintable(QStringLiteral("channel %1").arg(channel)));
        }
    }

    void channelFindings_data()
    {
        QTest::addColumn<QString>("patterns");
        QTest::addColumn<bool>("quick");
        QTest::addColumn<PlayedBoard>("board");
        QTest::addColumn<QStringList>("findings");
        // What names a cause names it whatever the patterns; what names
        // values, with these patterns.
        const auto everySet = [](const char *name, bool quick, PlayedBoard board, QStringList findings) {
            // One row for each set of patterns, all expecting the same findings, so this suits
            // only findings whose text holds no written or read value.
            for (const QString &patterns : patternSets)
                QTest::addRow("%s, %s", name, qPrintable(patterns)) << patterns << quick << board << findings;
        };
        const auto row = [](const char *name, QString patterns, bool quick, PlayedBoard board, QStringList findings) {
            QTest::addRow("%s, %s", name, qPrintable(patterns)) << patterns << quick << board << findings;
        };
        everySet("a good board", false, {}, {});
        everySet("a good board, quick", true, {}, {});
        everySet("bit 3 stuck at 0", false, {.stuckBits = {{77, 3, 0}}}, {"channel 77: bit 3 stuck at 0"});
        everySet("bit 3 stuck at 1", false, {.stuckBits = {{77, 3, 1}}}, {"channel 77: bit 3 stuck at 1"});
        everySet("the first channel's bit 0", false, {.stuckBits = {{1, 0, 1}}}, {"channel 1: bit 0 stuck at 1"});
        everySet("the last channel's bit 7", false, {.stuckBits = {{512, 7, 0}}}, {"channel 512: bit 7 stuck at 0"});
        // The faults are planted with channel 300 first, but the findings are expected in channel
        // order.
        everySet("stuck bits on two channels", false, {.stuckBits = {{300, 1, 1}, {5, 6, 0}}},
                 {"channel 5: bit 6 stuck at 0", "channel 300: bit 1 stuck at 1"});
        // Two bits wrong fit no single stuck bit, so the finding falls back to the first pattern
        // that read back wrong. Channel 5 is written 5 first and loses bit 0, which gives 4.
        const PlayedBoard twoBits{.stuckBits = {{5, 0, 0}, {5, 1, 0}}};
        row("two bits stuck on one channel", "fixed", false, twoBits, {"channel 5: wrote 5, read 4"});
        row("two bits stuck on one channel", "found at 0", false, twoBits, {"channel 5: wrote 5, read 4"});
        // Found at 77, the first pattern writes 72, whose bits 0 and 1 are already 0, so it reads
        // back right. The second pattern, 183, is the first to show the fault.
        row("two bits stuck on one channel", "found at 77", false, twoBits, {"channel 5: wrote 183, read 180"});
        everySet("a channel answering for another", false, {.aliases = {{300, 44}}},
                 {"channel 300: holds channel 44's value"});
        // Channels 1 and 257 have the same low byte, so they agree in the first pattern when found
        // at the same value. The later patterns have to tell them apart.
        everySet("a channel answering for one of the same low byte", false, {.aliases = {{1, 257}}},
                 {"channel 1: holds channel 257's value"});
        everySet("channel 256 answering for 512", false, {.aliases = {{256, 512}}},
                 {"channel 256: holds channel 512's value"});
        // Each channel reads what was written to the other, so both are named, each with its own
        // source.
        everySet("two channels swapped", false, {.aliases = {{10, 20}, {20, 10}}},
                 {"channel 10: holds channel 20's value", "channel 20: holds channel 10's value"});
        const PlayedBoard readsZero{.fixed = {{300, 0}}};
        row("a channel that always reads 0", "fixed", false, readsZero, {"channel 300: wrote 44, read 0"});
        row("a channel that always reads 0", "found at 0", false, readsZero, {"channel 300: wrote 44, read 0"});
        // The 97 is 77 with the bits of 44 flipped.
        row("a channel that always reads 0", "found at 77", false, readsZero, {"channel 300: wrote 97, read 0"});
        // The first pattern writes 44 to channel 300 when it is fixed or found at 0, so that read
        // is right by chance. The finding must name the second pattern's values, not the first's.
        const PlayedBoard reads44{.fixed = {{300, 44}}};
        row("a channel right in the first pattern only", "fixed", false, reads44, {"channel 300: wrote 211, read 44"});
        row("a channel right in the first pattern only", "found at 0", false, reads44,
            {"channel 300: wrote 255, read 44"});
        everySet("the last answer short by 12 channels", false, {.channelsHeld = {512, 512, 500}},
                 channelLines(501, 512, "missing from the answer"));
        everySet("a wrong read counts before a missing one", false,
                 {.stuckBits = {{10, 0, 0}}, .channelsHeld = {512, 512, 509}},
                 QStringList{"channel 10: bit 0 stuck at 0"} + channelLines(510, 512, "missing from the answer"));
        // Without the last pattern's read-back, the first two of a channel
        // whose second pattern flips every bit may fit a stuck bit elsewhere:
        // channel 511's 0 and 0 are what 510's 1 and 0 read with bit 0 stuck.
        row("a stuck bit another channel's first two values fit", "found at 255", false,
            {.stuckBits = {{510, 0, 0}}, .channelsHeld = {512, 512, 509}},
            QStringList{"channel 510: wrote 1, read 0"} + channelLines(511, 512, "missing from the answer"));
        // One empty answer is enough to call every channel missing, although the other two
        // patterns read back right. Each channel is listed once.
        everySet("no answer at all", false, {.channelsHeld = {512, 0, 512}},
                 channelLines(1, 512, "missing from the answer"));
        {
            PlayedBoard board;
            for (int channel = 101; channel <= 121; ++channel)
                board.fixed.push_back({channel, 7});
            QStringList findings, at77;
            // These channels are below 256, so with the first two sets the first value written is
            // the channel number itself, and %1 stands for both.
            for (int channel = 101; channel <= 121; ++channel) {
                findings << QStringLiteral("channel %1: wrote %1, read 7").arg(channel);
                at77 << QStringLiteral("channel %1: wrote %2, read 7").arg(channel).arg(channel ^ 77);
            }
            // Every channel is named, however many: a report never says "and 1 more".
            row("21 channels wrong", "fixed", false, board, findings);
            row("21 channels wrong", "found at 0", false, board, findings);
            // Pattern 1 flips the bits of their number in 77.
            row("21 channels wrong", "found at 77", false, board, at77);
        }
        everySet("quick: a channel answering for another tested one", true, {.aliases = {{257, 1}}},
                 {"channel 257: holds channel 1's value"});
        // Channel 300 is not in the quick set, so its fault must give no finding even though the
        // answer carries that channel.
        everySet("quick: a channel not read", true, {.stuckBits = {{300, 3, 0}}}, {});
        // The length of an answer counts channels from 1, not the tested ones: 506 held leaves out
        // 507 to 512, all of which are in the quick set.
        everySet("quick: the last answer short", true, {.channelsHeld = {512, 512, 506}},
                 channelLines(507, 512, "missing from the answer"));
    }
    void channelFindings()
    {
        QFETCH(QString, patterns);
        QFETCH(bool, quick);
        QFETCH(PlayedBoard, board);
        QFETCH(QStringList, findings);
        const std::vector<int> channels = toVector(quick ? quickSet : allSet());
        // The whole path of a row: patterns by name, played through the faulty board, diagnosed,
        // and reduced to texts. Texts and order must both match.
        QCOMPARE(textsOf(diagnoseChannelMemory(channels, playPatterns(channels, board, patternsNamed(patterns)))),
                 findings);
    }

    // What a finding says in words it also carries as facts, for the reports
    // and the window's channel map: "channel, bit, level, other channel,
    // written, read"; -1 where the finding has none.
    void findingsCarryTheirFacts_data()
    {
        QTest::addColumn<PlayedBoard>("board");
        QTest::addColumn<QList<int>>("facts");
        QTest::newRow("stuck bit") << PlayedBoard{.stuckBits = {{77, 3, 0}}} << QList<int>{77, 3, 0, -1, -1, -1};
        QTest::newRow("alias") << PlayedBoard{.aliases = {{300, 44}}} << QList<int>{300, -1, -1, 44, -1, -1};
        // The 97 holds only for the patterns of a board found at 77, which the test below uses for
        // all rows: 77 with the bits of 44 flipped.
        QTest::newRow("wrong value") << PlayedBoard{.fixed = {{300, 0}}} << QList<int>{300, -1, -1, -1, 97, 0};
        // All three answers lack channel 512, yet one finding is expected. It carries the channel
        // alone, since there is no value to report.
        QTest::newRow("missing") << PlayedBoard{.channelsHeld = {511, 511, 511}} << QList<int>{512, -1, -1, -1, -1, -1};
    }
    void findingsCarryTheirFacts()
    {
        QFETCH(PlayedBoard, board);
        QFETCH(QList<int>, facts);
        const std::vector<int> channels = toVector(allSet());
        const Findings findings =
            diagnoseChannelMemory(channels, playPatterns(channels, board, patternsNamed("found at 77")));
        // A failed comparison leaves the test function, so front() below is reached only with
        // exactly one finding.
        QCOMPARE(findings.size(), std::size_t(1));
        const Finding &f = findings.front();
        // -1 can stand for "none" because channels start at 1 and bits, levels and values at 0.
        const auto fact = [](const std::optional<int> &value) { return value.value_or(-1); };
        QCOMPARE((QList<int>{fact(f.channel), fact(f.bit), fact(f.level), fact(f.otherChannel), fact(f.written),
                             fact(f.read)}),
                 facts);
    }

    // On every channel, each bit stuck at each level, whatever the channels
    // held: also at the level every channel's bit had when the test began.
    void everyStuckBitIsNamed_data() { addPatternAndChannelSetRows(); }
    // Covers 512 x 8 x 2 = 8192 boards for each set over all channels, and 432 over the quick
    // ones. An exact match also shows that no other channel's values fit the same read, which
    // would leave the cause unnamed.
    void everyStuckBitIsNamed()
    {
        QFETCH(QString, patterns);
        QFETCH(QList<int>, channels);
        const std::vector<int> tested = toVector(channels);
        const std::vector<ChannelPattern> set = patternsNamed(patterns);
        for (const int channel : channels)
            for (int bit = 0; bit < 8; ++bit)
                for (int level = 0; level <= 1; ++level) {
                    const PlayedBoard board{.stuckBits = {{channel, bit, level}}};
                    // Only %1 and %2 are filled here; the level goes into %3 in the comparison.
                    const QString expected = QStringLiteral("channel %1: bit %2 stuck at %3").arg(channel).arg(bit);
                    QCOMPARE(textsOf(diagnoseChannelMemory(tested, playPatterns(tested, board, set))),
                             QStringList{expected.arg(level)});
                }
    }

    void everyAliasIsNamed_data()
    {
        QTest::addColumn<QString>("patterns");
        QTest::addColumn<QList<int>>("channels");
        QTest::addColumn<bool>("everyPair"); // or, for each channel, the partners most alike in value
        for (const QString &patterns : patternSets) {
            // Every pair of 512 channels would be 261,632 boards for each set of patterns, so this
            // row tries chosen partners only. The quick channels have 27 x 26 = 702 pairs, few
            // enough to try them all.
            QTest::addRow("%s, all channels, neighbours, the same low byte and the ends", qPrintable(patterns))
                << patterns << allSet() << false;
            QTest::addRow("%s, quick channels, every pair", qPrintable(patterns)) << patterns << quickSet << true;
        }
    }
    void everyAliasIsNamed()
    {
        QFETCH(QString, patterns);
        QFETCH(QList<int>, channels);
        QFETCH(bool, everyPair);
        const std::vector<int> tested = toVector(channels);
        const std::vector<ChannelPattern> set = patternsNamed(patterns);
        for (const int channel : channels) {
            // 256 away lies the channel with the same low byte, 1 away the neighbour. The fixed
            // numbers are the first channel and those around the places where the low byte wraps.
            const QList<int> partners = everyPair
                ? channels
                : QList<int>{channel - 256, channel - 1, channel + 1, channel + 256, 1, 255, 256, 511, 512};
            for (const int other : partners) {
                // Drops the channel itself and partners that are not tested or do not exist: for
                // channel 1, the list above holds -255, 0 and 1.
                if (other == channel || !channels.contains(other))
                    continue;
                const PlayedBoard board{.aliases = {{channel, other}}};
                const QString expected = QStringLiteral("channel %1: holds channel %2's value").arg(channel);
                QCOMPARE(textsOf(diagnoseChannelMemory(tested, playPatterns(tested, board, set))),
                         QStringList{expected.arg(other)});
            }
        }
    }

    // Patterns written by hand, for what the chosen ones never show: a read
    // that more than one cause fits.
    void causeNamedOnlyWhenOneFits_data()
    {
        QTest::addColumn<QList<int>>("channels");
        QTest::addColumn<QList<QList<int>>>("written"); // per pattern, channels 1, 2, ...
        QTest::addColumn<QList<QList<int>>>("read");
        QTest::addColumn<QStringList>("findings");
        // Channel 1 was written 0 and read 1. Bit 0 stuck at 1 explains that, and so does channel
        // 2's value, so neither is named and only the values are reported.
        QTest::newRow("a stuck bit and another channel's value both fit")
            << QList<int>{1, 2, 3} << QList<QList<int>>{{0, 1, 2}} << QList<QList<int>>{{1, 1, 2}}
            << QStringList{"channel 1: wrote 0, read 1"};
        // The second pattern and channel 2's 3 settle it: no other channel was written 1 and 1, so
        // the stuck bit is the only cause left.
        QTest::newRow("a stuck bit alone fits") << QList<int>{1, 2, 3} << QList<QList<int>>{{0, 3, 2}, {1, 3, 2}}
                                                << QList<QList<int>>{{1, 3, 2}, {1, 3, 2}}
                                                << QStringList{"channel 1: bit 0 stuck at 1"};
        // Channels 2 and 3 were both written 6, then 9, so the source of channel 1's reads cannot
        // be told. 5 and 6 differ in two bits, which also rules out a single stuck bit.
        QTest::newRow("two other channels' values fit")
            << QList<int>{1, 2, 3} << QList<QList<int>>{{5, 6, 6}, {5, 9, 9}} << QList<QList<int>>{{6, 6, 6}, {9, 9, 9}}
            << QStringList{"channel 1: wrote 5, read 6"};
        // Channel 3 was written the 9 that channel 1 reads, but it is not among the tested
        // channels and so cannot be named as the source.
        QTest::newRow("the value of a channel not tested")
            << QList<int>{1, 2} << QList<QList<int>>{{5, 6, 9}} << QList<QList<int>>{{9, 6, 9}}
            << QStringList{"channel 1: wrote 5, read 9"};
        // 0, 513 and -1 must be skipped before they are used to index anything, and channel 2,
        // given twice, is reported once.
        QTest::newRow("channels outside 1-512 and repeats left out")
            << QList<int>{0, 2, 2, 513, -1} << QList<QList<int>>{{5, 6}} << QList<QList<int>>{{5, 9}}
            << QStringList{"channel 2: wrote 6, read 9"};
        // 600 values where the board has 512 channels. The surplus must be ignored here, without a
        // finding and without being taken for channels.
        QList<int> longAnswer(600, 0);
        longAnswer[0] = 5;
        longAnswer[1] = 6;
        QTest::newRow("an answer longer than the board's channels")
            << QList<int>{1, 2} << QList<QList<int>>{{5, 6}} << QList<QList<int>>{longAnswer} << QStringList{};
        QTest::newRow("no patterns") << QList<int>{1, 2} << QList<QList<int>>{} << QList<QList<int>>{}
                                     << QStringList{};
    }
    void causeNamedOnlyWhenOneFits()
    {
        QFETCH(QList<int>, channels);
        QFETCH(QList<QList<int>>, written);
        QFETCH(QList<QList<int>>, read);
        QFETCH(QStringList, findings);
        std::vector<PatternReadBack> patterns;
        for (qsizetype p = 0; p < written.size(); ++p) {
            // The written values past the end of a row keep their initial value, while the
            // read-back gets exactly the row's length, so a longer or shorter answer reaches the
            // diagnosis as it is.
            PatternReadBack pattern{};
            std::copy(written[p].begin(), written[p].end(), pattern.written.begin());
            pattern.read.assign(read[p].begin(), read[p].end());
            patterns.push_back(pattern);
        }
        QCOMPARE(textsOf(diagnoseChannelMemory(toVector(channels), patterns)), findings);
    }

    void sceneFindings_data()
    {
        QTest::addColumn<QList<int>>("read"); // for 0, 255, 1, 2, 4, 8, 16, 32, 64, 128, 85, 170; -1: no answer
        QTest::addColumn<QStringList>("findings");
        const auto row = [](const char *name, QList<int> read, QStringList findings) {
            QTest::newRow(name) << read << findings;
        };
        row("every value back", {0, 255, 1, 2, 4, 8, 16, 32, 64, 128, 85, 170}, {});
        // The cause comes first, then each wrong value in the order written. Only 255, 1 and 85
        // have bit 0 set, so only these read back wrong.
        row("bit 0 stuck at 0", {0, 254, 0, 2, 4, 8, 16, 32, 64, 128, 84, 170},
            {"scene: bit 0 stuck at 0", "scene 255 read back as 254", "scene 1 read back as 0",
             "scene 85 read back as 84"});
        // 255, 128 and 170 have bit 7 set already and read back right; the other nine gain 128.
        row("bit 7 stuck at 1", {128, 255, 129, 130, 132, 136, 144, 160, 192, 128, 213, 170},
            {"scene: bit 7 stuck at 1", "scene 0 read back as 128", "scene 1 read back as 129", "scene 2 read back as 130",
             "scene 4 read back as 132", "scene 8 read back as 136", "scene 16 read back as 144",
             "scene 32 read back as 160", "scene 64 read back as 192", "scene 85 read back as 213"});
        // 85 is 01010101 and 86 is 01010110: two bits differ, so no single stuck bit is named.
        row("one value wrong in two bits", {0, 255, 1, 2, 4, 8, 16, 32, 64, 128, 86, 170},
            {"scene 85 read back as 86"});
        // 1 loses bit 0 and 2 loses bit 1. Each alone would fit a stuck bit, but no one bit
        // explains both.
        row("two values wrong in different bits", {0, 255, 0, 0, 4, 8, 16, 32, 64, 128, 85, 170},
            {"scene 1 read back as 0", "scene 2 read back as 0"});
        // Bit 0 stuck at 0 would explain 1 read as 0, but 255 and 85 came back with that bit set.
        row("a wrong value that a right one rules out as a stuck bit",
            {0, 255, 0, 2, 4, 8, 16, 32, 64, 128, 85, 170}, {"scene 1 read back as 0"});
        // An answer that did not come is the length check's finding, not a value read wrong.
        row("one answer missing", {0, 255, 1, 2, 4, 8, 16, 32, 64, 128, -1, 170}, {});
        // The missing answer neither hides the stuck bit nor adds a finding; the answers that came
        // are enough to name it.
        row("a stuck bit and a missing answer", {0, 254, 0, 2, 4, 8, 16, 32, 64, 128, 84, -1},
            {"scene: bit 0 stuck at 0", "scene 255 read back as 254", "scene 1 read back as 0",
             "scene 85 read back as 84"});
        row("no answers", QList<int>(12, -1), {});
    }
    void sceneFindings()
    {
        QFETCH(QList<int>, read);
        QFETCH(QStringList, findings);
        const QList<int> written{0, 255, 1, 2, 4, 8, 16, 32, 64, 128, 85, 170};
        std::vector<SceneReadBack> readBacks;
        for (qsizetype i = 0; i < written.size(); ++i) {
            // Starts as "no answer", and stays so where the row holds -1, which keeps a missing
            // answer distinct from a scene read back as 0.
            SceneReadBack readBack{static_cast<ByteValue>(written[i]), std::nullopt};
            if (read[i] >= 0)
                readBack.read = static_cast<ByteValue>(read[i]);
            readBacks.push_back(readBack);
        }
        QCOMPARE(textsOf(diagnoseScene(readBacks)), findings);
    }
};

// The diagnosis is tested on plain values, so a main without a GUI application is enough. The
// generated moc file is included below because the test class, with its Q_OBJECT, is defined in a
// source file.
QTEST_GUILESS_MAIN(BoardDiagnosisTest)
#include "test_diagnosis.moc"
