// The board test's plan against the simulated board's memory on a scripted
// port: which checks pass and fail for each fault, what the findings say, the
// board left as it was found, and what Stop, a lost line and a silent board do.

#include "boardtest/runner.h"
#include "report/json_report.h"
#include "report/junit_report.h"
#include "protocol/commands.h"
#include "serial/serial_link.h"
#include "board_faults.h"
#include "kept_values.h"
#include "listed_checks.h"
#include "scripted_plan.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>
#include <QTimeZone>

#include <cmath>
#include <map>

Q_DECLARE_METATYPE(StartValues)

using BoardTest::CheckState;
using BoardTest::Verdict;

namespace {

Commands::Argument number(int value) { return Commands::Argument(static_cast<std::int16_t>(value)); }

// A board with its memory, a session on it, and the records of its exchanges.
struct Bench : ScriptedPlan {
    using ScriptedPlan::ScriptedPlan;

    Commands::Exchange send(Commands::Index command, Commands::Arguments arguments = {})
    {
        return Commands::exchange(Commands::table[command], arguments, session, sink, board.port);
    }

    // What the board holds: its channel count, its scene and all 512 values
    // (read in mode 0, then the mode put back).
    struct Held {
        int channels = 0;
        int scene = 0;
        std::vector<int> values;
        bool operator==(const Held &) const = default;
    };
    Held read()
    {
        Held held;
        const Commands::Exchange count = send(Commands::ReadChannels);
        held.channels = count.reply[1] * 256 + count.reply[0];
        held.scene = send(Commands::ReadScene).reply[0];
        send(Commands::Channels, {number(0)});
        const Commands::Exchange data = send(Commands::ReadData);
        for (int c = 1; c < data.received; ++c)
            held.values.push_back(data.reply[static_cast<std::size_t>(c)]);
        send(Commands::Channels, {number(held.channels == 256 ? 1 : held.channels == 128 ? 2 : 0)});
        return held;
    }

    // Distinct values everywhere, 256 channels, scene 7.
    void setUp()
    {
        for (int c = 1; c <= 512; ++c)
            send(Commands::Data, {number(c), number((c * 37 + 11) % 256)});
        send(Commands::Channels, {number(1)});
        send(Commands::Scene, {number(7)});
        sink.text.clear();
    }
};

void runToEnd(BoardTest::Runner &plan)
{
    for (int steps = 0; !plan.finished() && steps < 10000; ++steps)
        plan.step();
    QVERIFY(plan.finished());
}

QStringList states(const BoardTest::Runner &plan)
{
    QStringList names;
    for (const BoardTest::CheckResult &check : plan.checks())
        names << BoardTest::stateName(check.state);
    return names;
}

// The run as a face would describe it: which board, who, where, on which port.
BoardTest::RunIdentity factsOfARun(int baud, const QDateTime &started)
{
    return {.tool = "q417-cmd",
            .version = "9.9.9",
            .port = "/dev/ttyUSB0",
            .baud = baud,
            .started = started,
            .serial = "SN-0042",
            .operatorName = "Ann Smith",
            .station = "bench-3",
            .stablePort = "/dev/serial/by-id/usb-FTDI_FT232R_A1B2C3-if00-port0"};
}

QStringList findingsOf(const BoardTest::CheckResult &check) { return BoardTest::textsOf(check.findings); }

// Runs exchanges until the check has made this many, or has ended.
void runInto(BoardTest::Runner &plan, const QString &check, int exchanges)
{
    const auto &result = plan.checks()[ListedChecks::at(check)];
    while (!plan.finished() && (result.state != CheckState::Running || result.exchanges < exchanges))
        plan.step();
}

// The values of the data frames sent to `channel` among these bytes, in order.
QList<int> valuesWrittenTo(const QByteArray &written, int channel)
{
    QList<int> values;
    for (qsizetype at = 0; at < written.size();) {
        const auto length = BoardState::frameLength(static_cast<std::uint8_t>(written[at]));
        if (!length)
            break;
        const QByteArray frame = written.mid(at, static_cast<qsizetype>(*length));
        if (frame[0] == char(1) && frame.size() == 4 && quint8(frame[1]) * 256 + quint8(frame[2]) == channel)
            values << quint8(frame[3]);
        at += static_cast<qsizetype>(*length);
    }
    return values;
}

QList<int> exchangesOf(const BoardTest::Runner &plan)
{
    QList<int> exchanges;
    for (const BoardTest::CheckResult &check : plan.checks())
        exchanges << check.exchanges;
    return exchanges;
}

const BoardTest::CheckResult &checkNamed(const BoardTest::Runner &plan, const QString &name)
{
    for (const BoardTest::CheckResult &check : plan.checks())
        if (check.name == name)
            return check;
    qFatal("no check named %s", qPrintable(name));
}

} // namespace

class BoardTestPlanTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { DMX::setSendPause(std::chrono::microseconds(0)); }
    void cleanupTestCase() { DMX::setSendPause(DMX::defaultSendPause); }

    void faultsAndTheirFindings_data()
    {
        QTest::addColumn<BoardFault>("fault");
        QTest::addColumn<bool>("quick");
        QTest::addColumn<bool>("settled"); // set to 256 channels and scene 7 before the test
        for (const BoardFault &fault : boardFaults())
            for (const bool quick : {false, true})
                for (const bool settled : {false, true})
                    QTest::addRow("%s, %s%s", fault.name, quick ? "quick" : "full",
                                  settled ? ", 256 channels, scene 7" : "")
                        << fault << quick << settled;
    }
    void faultsAndTheirFindings()
    {
        QFETCH(BoardFault, fault);
        QFETCH(bool, quick);
        QFETCH(bool, settled);
        Bench bench(fault.memory, fault.start);
        if (settled) {
            bench.send(Commands::Channels, {number(1)});
            bench.send(Commands::Scene, {number(7)});
        }
        const Bench::Held before = bench.read();
        BoardTest::Runner plan = bench.plan({.quick = quick, .keep = false, .baud = 9600});
        QStringList ended;
        plan.whenCheckEnded = [&](const BoardTest::CheckResult &check) { ended << check.name; };
        runToEnd(plan);

        const bool found = !fault.failing.isEmpty() && (!quick || fault.quickFindsIt);
        QCOMPARE(::states(plan), found ? ListedChecks::states({{fault.failing, "failed"}}) : ListedChecks::states());
        QCOMPARE(ended, BoardTest::checkNames());
        QCOMPARE(plan.verdict(), found ? Verdict::Failed : Verdict::Passed);
        if (found)
            QCOMPARE(findingsOf(checkNamed(plan, fault.failing)), fault.findings);
        // A program reading the report finds the same facts one by one: a
        // value that read back otherwise carries both what went in and what
        // came out, as its text says them.
        const QJsonArray checks = BoardTest::jsonObject(plan.record({}))["checks"].toArray();
        for (const QJsonValue check : checks)
            for (const QJsonValue finding : check["findings"].toArray()) {
                const auto said = QRegularExpression(R"(wrote (\d+), read (\d+)$)").match(finding["text"].toString());
                if (!said.hasMatch())
                    continue;
                QCOMPARE(finding["written"].toInt(-1), said.captured(1).toInt());
                QCOMPARE(finding["read"].toInt(-1), said.captured(2).toInt());
            }
        if (found && quick)
            QCOMPARE(checkNamed(plan, fault.failing).summary, fault.quickSummary);
        // A fault of the memory was there when the test began too: what it
        // found read through the fault, and reads so again after the restore.
        QCOMPARE(bench.read(), before);
    }

    void theLinesSayWhatHappened()
    {
        MemoryFaults faults;
        faults.stuckBits = {{77, {3, 0}}};
        Bench bench(faults);
        BoardTest::Runner plan = bench.plan({.quick = true, .keep = false, .baud = 19200});
        QStringList lines;
        plan.whenCheckEnded = [&](const BoardTest::CheckResult &check) { lines << BoardTest::checkLine(check); };
        runToEnd(plan);
        const std::map<QString, QString> passLines{{"answers", "PASS answers (512 channels)"},
                                                   {"scene", "PASS scene (12 values)"},
                                                   {"channel count", "PASS channel count (3 modes)"},
                                                   {"channel memory", "PASS channel memory (27 channels, 3 patterns)"},
                                                   {"restore", "PASS restore (channel count 512, scene 0)"}};
        QStringList passed;
        for (const QString &check : BoardTest::checkNames())
            passed << passLines.at(check);
        QCOMPARE(lines, passed);
        // Channel 77 is no channel of the quick test.
        QVERIFY2(BoardTest::verdictLine(plan.record({})).startsWith("board test: passed, " + ListedChecks::of(ListedChecks::count()) + " checks in "), qPrintable(BoardTest::verdictLine(plan.record({}))));

        Bench failing(faults);
        BoardTest::Runner full = failing.plan();
        lines.clear();
        full.whenCheckEnded = [&](const BoardTest::CheckResult &check) { lines << BoardTest::checkLine(check); };
        runToEnd(full);
        QCOMPARE(lines[ListedChecks::at("channel memory")], QStringLiteral("FAIL channel memory: 1 of 512 channels wrong"));
        QVERIFY2(BoardTest::verdictLine(full.record({})).startsWith("board test: failed, " + ListedChecks::of(ListedChecks::count() - 1) + " checks passed in "), qPrintable(BoardTest::verdictLine(full.record({}))));
        QVERIFY2(BoardTest::verdictLine(full.record({})).contains(QRegularExpression(R"( in \d+\.\d s \(floor \d+\.\d s\)$)")),
                 qPrintable(BoardTest::verdictLine(full.record({}))));
    }

    void aSilentBoardStopsTheTestAtItsFirstCheck()
    {
        Bench bench;
        bench.board.silentFor = [](const Bytes &) { return true; };
        BoardTest::Runner plan = bench.plan();
        runToEnd(plan);
        QCOMPARE(::states(plan), ListedChecks::states({{"answers", "error"}}, "not run"));
        QCOMPARE(findingsOf(plan.checks()[ListedChecks::at("answers")]),
                 QStringList{"no answer to read channels: check the port, the speed and the cable"});
        QCOMPARE(plan.verdict(), Verdict::Error);
        QCOMPARE(plan.errorReason(), BoardTest::ErrorReason::NoAnswer);
        QCOMPARE(bench.board.port.written, QByteArray(1, char(6))); // read-channels, and nothing else
    }

    void aShortAnswerIsAFindingOfItsCheck()
    {
        Bench bench;
        bench.board.silentFor = [](const Bytes &frame) { return frame == Bytes{3, 85}; };
        BoardTest::Runner plan = bench.plan({.quick = true, .keep = false, .baud = 9600});
        runToEnd(plan);
        QCOMPARE(findingsOf(checkNamed(plan, "scene")), QStringList{"scene 85: 0 bytes, expected 1"});
        QCOMPARE(checkNamed(plan, "scene").state, CheckState::Failed);
        QCOMPARE(::states(plan).mid(ListedChecks::at("scene") + 1), ListedChecks::states().mid(ListedChecks::at("scene") + 1));
    }

    void stopRestoresWhatWasFound()
    {
        Bench bench;
        bench.setUp();
        const Bench::Held before = bench.read();
        BoardTest::Runner plan = bench.plan();
        // Into the channel memory check: values, mode and scene all changed.
        runInto(plan, "channel memory", 21);
        plan.stop();
        runToEnd(plan);
        QCOMPARE(::states(plan), ListedChecks::states({{"channel memory", "interrupted"}}));
        // 20 data frames went out: the restore writes those 20 channels back and no others,
        // then the mode and the scene, and reads the three back.
        QCOMPARE(plan.checks()[ListedChecks::at("restore")].exchanges, 20 + 2 + 3);
        QCOMPARE(plan.verdict(), Verdict::Interrupted);
        QVERIFY2(BoardTest::verdictLine(plan.record({})).startsWith("board test: interrupted, " + ListedChecks::of(ListedChecks::count() - 1) + " checks passed in "),
                 qPrintable(BoardTest::verdictLine(plan.record({}))));
        QCOMPARE(bench.read(), before);
    }

    // What each plan writes to the channels, and what the restore has left
    // to do after it: the board's own values as the last pattern, the
    // earlier plan's fixed patterns and restore of every channel, or the
    // fixed patterns left on the board.
    void eachPlanWritesItsPatterns_data()
    {
        QTest::addColumn<bool>("keep");
        QTest::addColumn<bool>("separateRestore");
        QTest::addColumn<QList<int>>("toChannel1");   // found at 48
        QTest::addColumn<QList<int>>("toChannel512"); // found at 11
        QTest::addColumn<QString>("firstPattern");
        QTest::addColumn<QString>("restore");         // its line
        QTest::addColumn<int>("restoreExchanges");
        QTest::newRow("the values found last") << false << false << QList<int>{49, 206, 48} << QList<int>{244, 10, 11}
            << "the value found with the bits of the channel number's low byte flipped, every bit on channel 512 "
               "(channel 300 found at 0: 44)"
            << "PASS restore (channel count 256, scene 7)" << 4;
        QTest::newRow("the earlier plan") << false << true << QList<int>{1, 254, 0, 48} << QList<int>{0, 255, 2, 11}
            << "the channel number's low byte (channel 300: 44)"
            << "PASS restore (27 channels, channel count 256, scene 7)" << 27 + 2 + 3;
        QTest::newRow("the test values left") << true << false << QList<int>{1, 254, 0} << QList<int>{0, 255, 2}
            << "the channel number's low byte (channel 300: 44)" << "NOT RUN restore" << 0;
    }
    void eachPlanWritesItsPatterns()
    {
        QFETCH(bool, keep);
        QFETCH(bool, separateRestore);
        QFETCH(QList<int>, toChannel1);
        QFETCH(QList<int>, toChannel512);
        QFETCH(QString, firstPattern);
        QFETCH(QString, restore);
        QFETCH(int, restoreExchanges);
        Bench bench;
        bench.setUp();
        const Bench::Held before = bench.read();
        const qsizetype sentBefore = bench.board.port.written.size();
        BoardTest::Runner plan =
            bench.ran({.quick = true, .keep = keep, .separateRestore = separateRestore, .baud = 9600});
        QVERIFY(plan.finished());
        QCOMPARE(plan.verdict(), Verdict::Passed);
        const QByteArray sent = bench.board.port.written.mid(sentBefore);
        QCOMPARE(valuesWrittenTo(sent, 1), toChannel1);
        QCOMPARE(valuesWrittenTo(sent, 512), toChannel512);
        QCOMPARE(BoardTest::checkLine(checkNamed(plan, "restore")), restore);
        QCOMPARE(checkNamed(plan, "restore").exchanges, restoreExchanges);
        const BoardTest::RunRecord record = plan.record({});
        QCOMPARE(record.patterns.size(), 3);
        QCOMPARE(record.patterns.first(), firstPattern);
        QCOMPARE(record.separateRestore, separateRestore);
        QCOMPARE(record.valuesFound.size(), std::size_t(27));
        QCOMPARE(record.valuesFound.front(), std::optional(48));
        QCOMPARE(record.valuesFound.back(), std::optional(11));
        if (!keep)
            QCOMPARE(bench.read(), before);
    }

    // Before the test begins, its time at the least and each check's
    // exchanges, as the run then makes them on a good board.
    void theFloorAndTheExchangesComeFromThePlan_data()
    {
        QTest::addColumn<bool>("quick");
        QTest::addColumn<bool>("keep");
        QTest::addColumn<bool>("separateRestore");
        QTest::addColumn<int>("baud");
        QTest::addColumn<QList<int>>("exchanges");
        QTest::addColumn<double>("floor");
        // The quick test at 19200 baud: 124 exchanges of 50 ms each, but for
        // the read-data answers, whose 11-bit bytes take longer on the wire:
        // 4 of 514 bytes (294.5 ms) in the channel memory check; 130, 258 and
        // 514 bytes (74.5, 147.8, 294.5 ms) in the channel count check, each
        // followed by 30 ms for bytes beyond the count; and 30 ms after the
        // last answer. The restore puts back the mode and the scene and reads
        // both: 4 exchanges.
        QTest::newRow("quick @19200") << true << false << false << 19200 << QList<int>{1, 25, 9, 85, 4} << 7.665;
        // The earlier restore: 27 channels, the mode and the scene, then read
        // data (294.5 ms), read channels and read scene.
        QTest::newRow("quick @19200, the earlier plan")
            << true << false << true << 19200 << QList<int>{1, 25, 9, 85, 32} << 9.309;
        QTest::newRow("quick @19200, the test values left")
            << true << true << false << 19200 << QList<int>{1, 25, 9, 85, 0} << 7.465;
        // At 9600 baud read data takes 589.0, 295.6 and 149.0 ms.
        QTest::newRow("quick @9600") << true << false << false << 9600 << QList<int>{1, 25, 9, 85, 4} << 9.359;
        QTest::newRow("quick @9600, the earlier plan")
            << true << false << true << 9600 << QList<int>{1, 25, 9, 85, 32} << 11.298;
        // 512 channels: three patterns of 512 data frames.
        QTest::newRow("full @19200") << false << false << false << 19200 << QList<int>{1, 25, 9, 1540, 4} << 80.415;
        QTest::newRow("full @19200, the earlier plan")
            << false << false << true << 19200 << QList<int>{1, 25, 9, 1540, 517} << 106.309;
        QTest::newRow("full @9600") << false << false << false << 9600 << QList<int>{1, 25, 9, 1540, 4} << 82.109;
        QTest::newRow("full @9600, the earlier plan")
            << false << false << true << 9600 << QList<int>{1, 25, 9, 1540, 517} << 108.298;
    }
    void theFloorAndTheExchangesComeFromThePlan()
    {
        QFETCH(bool, quick);
        QFETCH(bool, keep);
        QFETCH(bool, separateRestore);
        QFETCH(int, baud);
        QFETCH(QList<int>, exchanges);
        QFETCH(double, floor);
        const BoardTest::Options options{.quick = quick, .keep = keep, .separateRestore = separateRestore, .baud = baud};
        QVERIFY2(std::abs(BoardTest::plannedSeconds(options) - floor) < 0.0005,
                 qPrintable(QString::number(BoardTest::plannedSeconds(options), 'f', 4)));
        Bench bench;
        const BoardTest::Runner plan = bench.ran(options);
        QCOMPARE(plan.verdict(), Verdict::Passed);
        QCOMPARE(exchangesOf(plan), exchanges);
        QVERIFY2(std::abs(plan.floorSeconds() - floor) < 0.0005, qPrintable(QString::number(plan.floorSeconds(), 'f', 4)));
    }

    // Stopped during the last pattern, the restore writes only the channels
    // that pattern has not put back yet; after it, only the mode and scene.
    void stopDuringTheLastPatternPutsBackTheRest_data()
    {
        QTest::addColumn<int>("writtenBack"); // of the last pattern's 27 data frames, before Stop
        QTest::addColumn<QString>("restore");
        QTest::addColumn<int>("restoreExchanges");
        QTest::newRow("before its first") << 0 << "PASS restore (27 channels, channel count 256, scene 7)" << 27 + 5;
        QTest::newRow("after ten") << 10 << "PASS restore (17 channels, channel count 256, scene 7)" << 17 + 5;
        QTest::newRow("after the last, before its read-back") << 27 << "PASS restore (channel count 256, scene 7)" << 4;
    }
    void stopDuringTheLastPatternPutsBackTheRest()
    {
        QFETCH(int, writtenBack);
        QFETCH(QString, restore);
        QFETCH(int, restoreExchanges);
        Bench bench;
        bench.setUp();
        const Bench::Held before = bench.read();
        BoardTest::Runner plan = bench.plan({.quick = true, .keep = false, .baud = 9600});
        // The values read, two patterns written and read back.
        runInto(plan, "channel memory", 1 + 28 + 28 + writtenBack);
        plan.stop();
        runToEnd(plan);
        QCOMPARE(checkNamed(plan, "channel memory").state, CheckState::Interrupted);
        QCOMPARE(BoardTest::checkLine(checkNamed(plan, "restore")), restore);
        QCOMPARE(checkNamed(plan, "restore").exchanges, restoreExchanges);
        QCOMPARE(bench.read(), before);
    }

    // A last write the board did not answer is not known to be back: the
    // restore writes it once more. One that reads otherwise afterwards
    // likewise, and the channel memory check says so.
    void whatTheLastPatternCouldNotConfirmIsPutBack_data()
    {
        QTest::addColumn<bool>("unanswered"); // channel 5's last write, else its value changed before the read-back
        QTest::addColumn<QStringList>("memory");
        QTest::newRow("a last write unanswered") << true << QStringList{"data 5 196: 0 bytes, expected 2"};
        QTest::newRow("a value changed before the read-back") << false << QStringList{"channel 5: wrote 196, read 99"};
    }
    void whatTheLastPatternCouldNotConfirmIsPutBack()
    {
        QFETCH(bool, unanswered);
        QFETCH(QStringList, memory);
        Bench bench;
        bench.setUp(); // channel 5 at 196
        const Bench::Held before = bench.read();
        int lastWrites = 0;
        if (unanswered)
            bench.board.silentFor = [&](const Bytes &frame) { return frame == Bytes{1, 0, 5, 196} && ++lastWrites == 1; };
        BoardTest::Runner plan = bench.plan({.quick = true, .keep = false, .baud = 9600});
        runInto(plan, "channel memory", 1 + 28 + 28 + 5);
        if (!unanswered)
            bench.send(Commands::Data, {number(5), number(99)});
        runToEnd(plan);
        QCOMPARE(findingsOf(checkNamed(plan, "channel memory")), memory);
        QCOMPARE(BoardTest::checkLine(checkNamed(plan, "restore")), "PASS restore (1 channel, channel count 256, scene 7)");
        // The channel, the mode and the scene, then each read back.
        QCOMPARE(checkNamed(plan, "restore").exchanges, 6);
        QCOMPARE(bench.read(), before);
    }

    // Every bit of a low, a middle and the top channel stuck at each level,
    // on boards whose channels start at 0, 255, 77 or at random: named in
    // the end as it is, and the board put back as found.
    void everyStuckBitIsFoundWhateverTheBoardHeld_data()
    {
        QTest::addColumn<StartValues>("start");
        QTest::newRow("every channel at 0") << StartValues{};
        QTest::newRow("every channel at 255") << StartValues{.fill = 255, .randomSeed = {}};
        QTest::newRow("every channel at 77") << StartValues{.fill = 77, .randomSeed = {}};
        QTest::newRow("channels at random") << StartValues{.fill = 0, .randomSeed = 41};
    }
    void everyStuckBitIsFoundWhateverTheBoardHeld()
    {
        QFETCH(StartValues, start);
        for (const int channel : {1, 256, 512})
            for (int bit = 0; bit < 8; ++bit)
                for (int level = 0; level <= 1; ++level) {
                    MemoryFaults faults;
                    faults.stuckBits = {{channel, StuckBit{bit, level}}};
                    Bench bench(faults, start);
                    const Bench::Held before = bench.read();
                    // The two checks alone: the others' quiet after their answers would take most of the time.
                    const BoardTest::Options options{.quick = true, .keep = false, .baud = 9600};
                    BoardTest::Checks checks;
                    for (const char *name : {"channel memory", "restore"})
                        checks.push_back(BoardTest::checkNamed(name, options));
                    BoardTest::Runner plan = bench.plan(options, std::move(checks));
                    runToEnd(plan);
                    QCOMPARE(findingsOf(checkNamed(plan, "channel memory")),
                             QStringList{QStringLiteral("channel %1: bit %2 stuck at %3").arg(channel).arg(bit).arg(level)});
                    QCOMPARE(checkNamed(plan, "restore").state, CheckState::NotRun); // nothing left to put back
                    QCOMPARE(bench.read(), before);
                }
    }

    // A board that stops answering during the last pattern: the first two
    // patterns are judged, the restore is tried once and says what is left:
    // the channels the last pattern had not put back hold the second's values.
    void aBoardSilentDuringTheLastPattern()
    {
        Bench bench;
        int frames = 0;
        // 35 exchanges before the channel memory check; then the values read,
        // two patterns written and read back, and 8 channels put back.
        bench.board.silentFor = [&](const Bytes &) { return ++frames > 35 + 1 + 28 + 28 + 8; };
        BoardTest::Runner plan = bench.plan({.quick = true, .keep = false, .baud = 9600});
        runToEnd(plan);
        QCOMPARE(::states(plan), ListedChecks::states({{"channel memory", "error"}, {"restore", "error"}}));
        QCOMPARE(plan.errorReason(), BoardTest::ErrorReason::StoppedAnswering);
        const BoardTest::CheckResult &memory = checkNamed(plan, "channel memory");
        QCOMPARE(findingsOf(memory), (QStringList{"data 9 0: 0 bytes, expected 2", "data 16 0: 0 bytes, expected 2",
                                                  "data 17 0: 0 bytes, expected 2",
                                                  "the board stopped answering (after data 8 0)"}));
        QCOMPARE(frames, 100 + 3 + 3);
        const QStringList left = findingsOf(checkNamed(plan, "restore"));
        // 19 channels and the scene, then what the restore's own frames met.
        QCOMPARE(left.size(), 19 + 1 + 3 + 1);
        QCOMPARE(left.mid(0, 3), (QStringList{"channel 9: left at 246, was 0", "channel 16: left at 239, was 0",
                                             "channel 17: left at 238, was 0"}));
        QCOMPARE(left.mid(17), (QStringList{"channel 511: left at 255, was 0", "channel 512: left at 1, was 0",
                                           "scene: left at 170, was 0", "data 9 0: 0 bytes, expected 2",
                                           "data 16 0: 0 bytes, expected 2", "data 17 0: 0 bytes, expected 2",
                                           "the board stopped answering (after data 8 0)"}));
    }

    void keepLeavesTheTestValues()
    {
        Bench bench;
        bench.setUp();
        const Bench::Held before = bench.read();
        BoardTest::Runner plan = bench.plan({.quick = true, .keep = true, .baud = 9600});
        runToEnd(plan);
        QCOMPARE(::states(plan), ListedChecks::states({{"restore", "not run"}}));
        QCOMPARE(plan.verdict(), Verdict::Passed);
        QVERIFY2(BoardTest::verdictLine(plan.record({})).startsWith("board test: passed, " + ListedChecks::of(ListedChecks::count() - 1, 1) + " checks in "), qPrintable(BoardTest::verdictLine(plan.record({}))));
        const Bench::Held after = bench.read();
        QCOMPARE(after.channels, KeptValues::channelCount);
        QCOMPARE(after.scene, KeptValues::scene);
        for (const auto &[channel, value] : KeptValues::channels)
            QCOMPARE(after.values[static_cast<std::size_t>(channel - 1)], value);
        const auto untouched = static_cast<std::size_t>(KeptValues::untouched - 1);
        QCOMPARE(after.values[untouched], before.values[untouched]);
    }

    void aLostLineEndsTheTestWhereItHappened()
    {
        Bench bench;
        BoardTest::Runner plan = bench.plan({.quick = true, .keep = false, .baud = 9600});
        plan.step(); // answers
        bench.board.port.loseAfterOutputs(8); // in the middle of "scene 1"
        runToEnd(plan);
        QCOMPARE(::states(plan), ListedChecks::states({{"answers", "passed"}, {"scene", "error"}, {"restore", "error"}}, "not run"));
        QCOMPARE(plan.verdict(), Verdict::Error);
        QCOMPARE(plan.errorReason(), BoardTest::ErrorReason::PortLost);
        QCOMPARE(findingsOf(plan.checks()[ListedChecks::at("scene")]),
                 QStringList{"port lost during scene 1: Port /dev/ttyS0 was lost "
                             "(the device hung up; only 1 of 2 bytes went out)"});
        // Scenes 0 and 255 went out before: the restore could not put the scene back, and says so.
        QCOMPARE(findingsOf(plan.checks()[ListedChecks::at("restore")]), QStringList{"scene: left at 255, was 0"});
        QCOMPARE(plan.checks()[ListedChecks::at("restore")].reason, QStringLiteral("port lost"));
    }

    // A line lost while the test watches it after an answer is lost after
    // that exchange, not during the next one.
    void aLineLostAfterAnAnswerIsSaidSo()
    {
        Bench bench;
        BoardTest::Runner plan = bench.plan({.quick = true, .keep = false, .baud = 9600});
        runInto(plan, "channel count", 2); // channels 2 and read channels: mode 2's read data is next
        // Its reads: what came before the frame, the answer, then the quiet after it.
        bench.board.port.loseOnInput(2);
        plan.step();
        QVERIFY(plan.finished());
        QCOMPARE(findingsOf(plan.checks()[ListedChecks::at("channel count")]),
                 QStringList{"port lost after mode 2: read data: Port /dev/ttyS0 was lost (the device hung up)"});
        QCOMPARE(plan.checks()[ListedChecks::at("channel count")].state, CheckState::Error);
        QCOMPARE(plan.errorReason(), BoardTest::ErrorReason::PortLost);
    }

    void progressOnlyGrows()
    {
        Bench bench;
        BoardTest::Runner plan = bench.plan({.quick = true, .keep = false, .baud = 9600});
        double last = plan.fractionDone();
        QCOMPARE(last, 0.0);
        while (!plan.finished()) {
            plan.step();
            QVERIFY2(plan.fractionDone() >= last, qPrintable(QString::number(plan.fractionDone())));
            last = plan.fractionDone();
        }
        QCOMPARE(last, 1.0);
        QCOMPARE(plan.secondsLeft(), 0.0);
        // The floor of what went out: a 50 ms pause per exchange at the least.
        int exchanges = 0;
        for (const BoardTest::CheckResult &check : plan.checks())
            exchanges += check.exchanges;
        QVERIFY(plan.floorSeconds() >= exchanges * 0.05);
        QCOMPARE(bench.sink.text.count(QStringLiteral("Send ")), exchanges);
    }

    // With the real 50 ms pause after each frame: an answer already there
    // when the pause ends tells nothing of the board's delay; one that comes
    // after it does.
    void answerDelaysAreTimedOnlyWhereTheyShow_data()
    {
        QTest::addColumn<int>("answerAfter");
        QTest::newRow("a board that answers at once") << 0;
        QTest::newRow("a board that answers 80 ms late") << 80;
    }
    void answerDelaysAreTimedOnlyWhereTheyShow()
    {
        QFETCH(int, answerAfter);
        DMX::setSendPause(DMX::defaultSendPause);
        Bench bench;
        bench.board.answerAfter = std::chrono::milliseconds(answerAfter);
        BoardTest::Runner plan = bench.plan({.quick = true, .keep = true, .baud = 19200});
        while (plan.checks()[ListedChecks::at("scene")].state != CheckState::Passed)
            plan.step();
        DMX::setSendPause(std::chrono::microseconds(0));
        const std::vector<double> &delays = plan.answerDelaysMs();
        if (answerAfter == 0) {
            QCOMPARE(delays.size(), std::size_t(0));
        } else {
            QCOMPARE(delays.size(), std::size_t(26)); // read-channels, then the scene check's 25
            for (const double delay : delays)
                QVERIFY2(delay >= 70 && delay <= 100, qPrintable(QString::number(delay)));
        }
    }


    // Every answer has exactly its length: bytes beyond it, in the same read
    // or after it, are a finding of the exchange they followed.
    void answersOfAnyOtherLengthFail_data()
    {
        QTest::addColumn<QByteArray>("frame");   // the frame whose answer carries more
        QTest::addColumn<int>("nth");            // its nth time
        QTest::addColumn<int>("after");          // ms after the answer; 0: in the same piece
        QTest::addColumn<QString>("check");
        QTest::addColumn<QStringList>("findings");
        QTest::addColumn<QStringList>("restoreFindings");
        // The scene found is not trusted: the restore cannot put it back, and says so.
        QTest::newRow("3 bytes too many to the first read scene")
            << QByteArray("\x05", 1) << 1 << 0 << "scene" << QStringList{"read scene: 4 bytes, expected 1"}
            << QStringList{"scene: not read when the test began, so not put back (left at 170)"};
        QTest::newRow("2 bytes too many to scene 85")
            << QByteArray("\x03\x55", 2) << 1 << 0 << "scene" << QStringList{"scene 85: 3 bytes, expected 1"}
            << QStringList{};
        QTest::newRow("2 bytes 10 ms after mode 2's read data")
            << QByteArray("\x04", 1) << 1 << 10 << "channel count"
            << QStringList{"mode 2: read data: 131 bytes, expected 129"} << QStringList{};
        QTest::newRow("2 bytes 10 ms after the test's last answer")
            << QByteArray("\x05", 1) << 14 << 10 << "restore"
            << QStringList{"read scene after the restore: 2 bytes after the answer"}
            << QStringList{"read scene after the restore: 2 bytes after the answer"};
    }
    void answersOfAnyOtherLengthFail()
    {
        QFETCH(QByteArray, frame);
        QFETCH(int, nth);
        QFETCH(int, after);
        QFETCH(QString, check);
        QFETCH(QStringList, findings);
        QFETCH(QStringList, restoreFindings);
        Bench bench;
        int seen = 0;
        bench.board.extraFor = [&](const Bytes &sent) {
            const bool match = QByteArray(reinterpret_cast<const char *>(sent.data()), qsizetype(sent.size())) == frame;
            if (!match || ++seen != nth)
                return ScriptedBoard::Extra{};
            return ScriptedBoard::Extra{QByteArray("\x07\x07\x07", after ? 2 : frame.size() == 1 ? 3 : 2),
                                        std::chrono::milliseconds(after)};
        };
        BoardTest::Runner plan = bench.plan({.quick = true, .keep = false, .baud = 9600});
        runToEnd(plan);
        QCOMPARE(findingsOf(checkNamed(plan, check)), findings);
        QCOMPARE(checkNamed(plan, check).state, CheckState::Failed);
        QCOMPARE(findingsOf(checkNamed(plan, "restore")), restoreFindings);
        QCOMPARE(plan.verdict(), Verdict::Failed);
    }

    // Stop keeps what the check under way found; a second Stop gives up the
    // restore, which then says what it left changed.
    void aSecondStopGivesUpTheRestore()
    {
        MemoryFaults faults;
        faults.stuckChannels = {{1, 0}};
        Bench bench(faults);
        bench.setUp();
        BoardTest::Runner plan = bench.plan({.quick = true, .keep = false, .baud = 9600});
        runInto(plan, "channel memory", 1 + 27 + 1 + 3); // the first pattern read back, and three channels of the second written
        plan.stop();
        const BoardTest::CheckResult &memory = plan.checks()[ListedChecks::at("channel memory")];
        QCOMPARE(memory.state, CheckState::Interrupted);
        // One pattern read back: what it shows of channel 1 fits a stuck bit.
        QCOMPARE(findingsOf(memory), QStringList{"channel 1: bit 0 stuck at 0"});
        QCOMPARE(memory.summary, QStringLiteral("1 of 27 channels wrong"));
        plan.step(); // channel 1 put back
        plan.stop();
        QVERIFY(plan.finished());
        const BoardTest::CheckResult &restore = plan.checks()[ListedChecks::at("restore")];
        QCOMPARE(restore.state, CheckState::Interrupted);
        QCOMPARE(restore.exchanges, 1);
        const QStringList left = findingsOf(restore);
        // Channels 2 and 3 hold the second pattern's values, 23 others the
        // first's: found at 85, 122 and 159, with the bits of 253, 252 and 4
        // flipped. Channel 256's first pattern flips no bit: it holds what it
        // was found at. The mode and the scene hold test values too.
        QCOMPARE(left.size(), 25 + 2);
        QCOMPARE(left.mid(0, 3), (QStringList{"channel 2: left at 168, was 85", "channel 3: left at 134, was 122",
                                             "channel 4: left at 155, was 159"}));
        QCOMPARE(left.mid(25), (QStringList{"channel count: left at 512, was 256", "scene: left at 170, was 7"}));
        QCOMPARE(plan.verdict(), Verdict::Interrupted);
    }

    // Three frames in a row unanswered end the check under way; the restore
    // is tried once, with the same patience.
    void aBoardThatFallsSilentEndsTheTestSoon()
    {
        Bench bench;
        int frames = 0;
        bench.board.silentFor = [&](const Bytes &) { return ++frames > 40; };
        BoardTest::Runner plan = bench.plan({.quick = true, .keep = false, .baud = 9600});
        runToEnd(plan);
        // Frame 41 is the channel memory check's fifth data frame.
        QCOMPARE(::states(plan), ListedChecks::states({{"channel memory", "error"}, {"restore", "error"}}));
        QCOMPARE(plan.verdict(), Verdict::Error);
        QCOMPARE(plan.errorReason(), BoardTest::ErrorReason::StoppedAnswering);
        QCOMPARE(findingsOf(plan.checks()[ListedChecks::at("channel memory")]),
                 (QStringList{"data 5 5: 0 bytes, expected 2", "data 6 6: 0 bytes, expected 2",
                              "data 7 7: 0 bytes, expected 2", "the board stopped answering (after data 4 4)"}));
        QCOMPARE(plan.checks()[ListedChecks::at("channel memory")].reason, QStringLiteral("stopped answering"));
        QCOMPARE(plan.checks()[ListedChecks::at("restore")].exchanges, 3);
        QCOMPARE(frames, 40 + 3 + 3);
        // Nothing it wrote back was taken: channels 1-7 and the scene are left as the test set them.
        const QStringList left = findingsOf(plan.checks()[ListedChecks::at("restore")]);
        QCOMPARE(left.first(), QStringLiteral("channel 1: left at 1, was 0"));
        QVERIFY2(left.contains("scene: left at 170, was 0"), qPrintable(left.join('\n')));
        QCOMPARE(left.last(), QStringLiteral("the board stopped answering (after data 4 4)"));
    }

    // The JSON holds every finding, each with the facts its text names; the
    // lines for people may shorten, the JSON never does.
    void theJsonHoldsEveryFindingWhole()
    {
        MemoryFaults faults;
        for (int channel = 100; channel < 130; ++channel)
            faults.stuckChannels.push_back({channel, 7});
        faults.stuckBits = {{77, {3, 0}}};
        faults.aliases = {{300, 44}};
        Bench bench(faults);
        bench.board.extraFor = [](const Bytes &frame) {
            return frame == Bytes{3, 85} ? ScriptedBoard::Extra{QByteArray("\x07\x07", 2)} : ScriptedBoard::Extra{};
        };
        BoardTest::Runner plan = bench.plan();
        runToEnd(plan);
        const BoardTest::RunIdentity facts = factsOfARun(9600, QDateTime::currentDateTime());
        const QJsonObject json = QJsonDocument::fromJson(BoardTest::jsonReport(plan.record(facts))).object();
        QCOMPARE(json["options"].toObject(),
                 (QJsonObject{{"quick", false}, {"keep", false}, {"separate_restore", false}}));
        QCOMPARE(json["channels_tested"].toArray().size(), 512);
        QCOMPARE(json["channels_tested"].toArray().last().toInt(), 512);
        // What each channel tested held, as it read: the board starts at 0,
        // channels 100-129 read 7, and channel 44 reads 300's cell.
        const QJsonArray found = json["values_found"].toArray();
        QCOMPARE(found.size(), 512);
        QCOMPARE((QList<int>{found[0].toInt(), found[99].toInt(), found[128].toInt(), found[129].toInt()}),
                 (QList<int>{0, 7, 7, 0}));
        const QJsonArray checks = json["checks"].toArray();

        const QJsonArray memory = checks[ListedChecks::at("channel memory")]["findings"].toArray();
        QCOMPARE(checks[ListedChecks::at("channel memory")]["summary"].toString(), "32 of 512 channels wrong");
        QCOMPARE(memory.size(), 32);
        QJsonObject stuck, alias;
        for (const QJsonValue finding : memory) {
            QVERIFY2(finding["channel"].isDouble(), qPrintable(finding["text"].toString()));
            if (finding["channel"].toInt() == 77)
                stuck = finding.toObject();
            if (finding["channel"].toInt() == 44)
                alias = finding.toObject();
        }
        QCOMPARE(stuck, (QJsonObject{{"text", "channel 77: bit 3 stuck at 0"}, {"channel", 77}, {"bit", 3}, {"level", 0}}));
        QCOMPARE(alias, (QJsonObject{{"text", "channel 44: holds channel 300's value"}, {"channel", 44},
                                     {"other_channel", 300}}));
        QCOMPARE(BoardTest::shortenedTexts(plan.checks()[ListedChecks::at("channel memory")].findings).last(), QStringLiteral("… and 12 more findings"));

        QCOMPARE(checks[ListedChecks::at("scene")]["findings"].toArray(),
                 (QJsonArray{QJsonObject{{"text", "scene 85: 3 bytes, expected 1"}, {"command", "scene"},
                                         {"arguments", QJsonArray{85}}, {"expected_bytes", 1}, {"received_bytes", 3}}}));
        QCOMPARE(checks[ListedChecks::at("scene")]["summary"].toString(), "1 answer of the wrong length");

        const QString xml = QString::fromUtf8(BoardTest::junitReport(plan.record(facts)));
        QVERIFY2(xml.contains("channel 129: "), "the JUnit failure lists every finding");
        QVERIFY2(xml.contains(R"(<property name="quick" value="false"/>)"), qPrintable(xml));
    }

    // A stopped run is never green: the check cut short is an error in JUnit.
    void anInterruptedRunIsNotGreen()
    {
        Bench bench;
        BoardTest::Runner plan = bench.plan({.quick = true, .keep = false, .baud = 9600});
        runInto(plan, "scene", 5);
        plan.stop();
        runToEnd(plan);
        const BoardTest::RunIdentity facts = factsOfARun(9600, QDateTime::currentDateTime());
        const QString xml = QString::fromUtf8(BoardTest::junitReport(plan.record(facts)));
        QVERIFY2(xml.contains(QStringLiteral(R"(tests="%1" failures="0" errors="1" skipped="%2")")
                                  .arg(ListedChecks::count())
                                  .arg(ListedChecks::count() - ListedChecks::at("scene") - 2)),
                 qPrintable(xml)); // the checks after the scene but the restore: not run
        QVERIFY2(xml.contains(R"(<error type="interrupted" message="interrupted")"), qPrintable(xml));
        const QJsonObject json = QJsonDocument::fromJson(BoardTest::jsonReport(plan.record(facts))).object();
        QCOMPARE(json["verdict"].toString(), "interrupted");
        QCOMPARE(json["checks"].toArray()[1].toObject()["status"].toString(), "interrupted");
        QCOMPARE(json["checks"].toArray()[4].toObject()["summary"].toString(), "scene 0");
    }

    // A read-back that ends early: every channel it left out is named and
    // counted, and nothing past its end is read.
    void aShortReadBackNamesEveryChannelMissing()
    {
        Bench bench;
        int readData = 0;
        bench.board.bytesSent = [&](const Bytes &frame) {
            // The channel memory check's second read data, pattern 1's: its start code and 499 channels.
            return frame == Bytes{4} && ++readData == 5 ? 500 : -1;
        };
        BoardTest::Runner plan = bench.plan();
        runToEnd(plan);
        QStringList expected;
        for (int channel = 500; channel <= 512; ++channel)
            expected << QStringLiteral("channel %1: missing from the answer").arg(channel);
        expected << "read data after pattern 1: 500 bytes, expected 513";
        const BoardTest::CheckResult &memory = checkNamed(plan, "channel memory");
        QCOMPARE(findingsOf(memory), expected);
        QCOMPARE(memory.summary, QStringLiteral("13 of 512 channels wrong"));
        const QJsonObject json = QJsonDocument::fromJson(
            BoardTest::jsonReport(plan.record(factsOfARun(9600, QDateTime::currentDateTime())))).object();
        QCOMPARE(json["checks"][ListedChecks::at("channel memory")]["findings"][0].toObject(),
                 (QJsonObject{{"text", "channel 500: missing from the answer"}, {"channel", 500}, {"missing", true}}));
        QCOMPARE(checkNamed(plan, "restore").state, CheckState::Passed);
    }

    void theAnswerDelaysMedianAndMax_data()
    {
        QTest::addColumn<QList<double>>("delays");
        QTest::addColumn<QJsonObject>("summary");
        QTest::newRow("none timed") << QList<double>{} << QJsonObject{{"median", QJsonValue()}, {"max", QJsonValue()}};
        QTest::newRow("one") << QList<double>{2.5} << QJsonObject{{"median", 2.5}, {"max", 2.5}};
        QTest::newRow("an odd count") << QList<double>{5, 1, 3} << QJsonObject{{"median", 3}, {"max", 5}};
        QTest::newRow("an even count: the mean of the middle two")
            << QList<double>{4, 1, 3, 2} << QJsonObject{{"median", 2.5}, {"max", 4}};
        QTest::newRow("to three decimals") << QList<double>{0.12345, 0.5} << QJsonObject{{"median", 0.312}, {"max", 0.5}};
    }
    void theAnswerDelaysMedianAndMax()
    {
        QFETCH(QList<double>, delays);
        QFETCH(QJsonObject, summary);
        QCOMPARE(BoardTest::answerDelaySummary({delays.begin(), delays.end()}), summary);
    }

    void theReportsSayTheSame()
    {
        MemoryFaults faults;
        faults.sceneStuckBits = {{0, 0}};
        Bench bench(faults);
        BoardTest::Runner plan = bench.plan({.quick = true, .keep = false, .baud = 19200});
        runToEnd(plan);
        const BoardTest::RunIdentity facts =
            factsOfARun(19200, QDateTime(QDate(2026, 12, 15), QTime(9, 30), QTimeZone(3600)));
        const QJsonObject json = QJsonDocument::fromJson(BoardTest::jsonReport(plan.record(facts))).object();
        QCOMPARE(json["tool"].toString(), "q417-cmd");
        QCOMPARE(json["version"].toString(), "9.9.9");
        QCOMPARE(json["port"].toString(), "/dev/ttyUSB0");
        QCOMPARE(json["baud"].toInt(), 19200);
        QCOMPARE(json["started"].toString(), "2026-12-15T09:30:00.000+01:00");
        QCOMPARE(json["serial"].toString(), "SN-0042");
        QCOMPARE(json["operator"].toString(), "Ann Smith");
        QCOMPARE(json["station"].toString(), "bench-3");
        QCOMPARE(json["port_stable"].toString(), "/dev/serial/by-id/usb-FTDI_FT232R_A1B2C3-if00-port0");
        QCOMPARE(json["verdict"].toString(), "failed");
        QCOMPARE(json["patterns"].toArray().size(), 3);
        const QJsonArray checks = json["checks"].toArray();
        QCOMPARE(checks.size(), ListedChecks::count());
        QCOMPARE(checks[ListedChecks::at("scene")]["name"].toString(), "scene");
        QCOMPARE(checks[ListedChecks::at("scene")]["status"].toString(), "failed");
        QCOMPARE(checks[ListedChecks::at("scene")]["findings"].toArray().first()["text"].toString(), "scene: bit 0 stuck at 0");
        QCOMPARE(checks[ListedChecks::at("scene")]["findings"].toArray().first()["bit"].toInt(), 0);
        QCOMPARE(checks[ListedChecks::at("scene")]["findings"].toArray().first()["level"].toInt(), 0);
        QCOMPARE(checks[ListedChecks::at("scene")]["exchanges"].toInt(), 25);
        QVERIFY(json["seconds"].isDouble() && json["floor_seconds"].toDouble() > 0);
        QVERIFY(json["answer_delay_ms"].isObject());

        const QString xml = QString::fromUtf8(BoardTest::junitReport(plan.record(facts)));
        QVERIFY2(xml.contains(QStringLiteral(R"(<testsuite name="q417 board test" tests="%1" failures="1" errors="0" skipped="0")").arg(ListedChecks::count())),
                 qPrintable(xml));
        QVERIFY2(xml.contains(R"(<testcase classname="q417.board" name="scene")"), qPrintable(xml));
        QVERIFY2(xml.contains(R"(hostname="bench-3")"), qPrintable(xml));
        QVERIFY2(xml.contains(R"(<property name="serial" value="SN-0042"/>)"), qPrintable(xml));
        QVERIFY2(xml.contains(R"(<property name="port stable" value="/dev/serial/by-id/usb-FTDI_FT232R_A1B2C3-if00-port0"/>)"),
                 qPrintable(xml));
        QVERIFY2(xml.contains(R"(<failure type="failed" message="scene: bit 0 stuck at 0">)"), qPrintable(xml));
        // The plan: the board put back by the last pattern, which wrote the values found.
        QVERIFY2(xml.contains(R"(<property name="separate restore" value="false"/>)"), qPrintable(xml));
        QVERIFY2(xml.contains(R"x(<property name="pattern 3" value="the value found, which puts the channel back )x"
                              R"x((channel 300 found at 0: 0)"/>)x"),
                 qPrintable(xml));
    }
};

QTEST_MAIN(BoardTestPlanTest)
#include "test_runner.moc"
