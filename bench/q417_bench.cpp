// Measures the tester against the simulated board and prints one table (also
// written as CSV): exchange time against the wire's floor, CPU while waiting,
// the cost of a log record, memory over a long run, and a pyserial peer doing
// the same exchanges. It prints figures; it never fails on them.

#include "bench_table.h"
#include "board_window.h"
#include "console/application.h"
#include "protocol/commands.h"
#include "serial/line_settings.h"
#include "serial/serial_link.h"
#include "proc_status.h"

#include "boardview/board_test_window.h"
#include "boardtest/runner.h"
#include "history/history.h"
#include "station/station_options.h"
#include "station/station_socket.h"
#include "station/station_window.h"
#include "station/socket_tile.h"
#include "timed_board.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <sys/resource.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int runs = 15;

double cpuSeconds(int who = RUSAGE_SELF)
{
    rusage usage{};
    getrusage(who, &usage);
    const auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct Exchange {
    const char *name;
    int index;
    int mode;        // channel mode set before, or -1
    int replyBytes;  // as the board answers
};

const Exchange exchanges[] = {
    {"data", Commands::Data, -1, 2},
    {"channels", Commands::Channels, -1, 1},
    {"scene", Commands::Scene, -1, 1},
    {"read data 512", Commands::ReadData, 0, 513},
    {"read data 256", Commands::ReadData, 1, 257},
    {"read data 128", Commands::ReadData, 2, 129},
    {"read scene no.", Commands::ReadScene, -1, 1},
    {"read channels", Commands::ReadChannels, -1, 2},
};

struct Timed {
    std::vector<double> wallMs, cpuMs;
    std::vector<Clock::time_point> answeredAt;
};

Timed press(BoardWindow &bench, int index, int times)
{
    Timed t;
    // A press is a click, and the button clicked takes the focus: no text
    // field's caret blinks meanwhile.
    if (auto *button = bench.window.findChild<QPushButton *>(QStringLiteral("Command2_%1").arg(index)))
        button->setFocus(Qt::MouseFocusReason);
    QCoreApplication::processEvents();
    for (int i = 0; i < times; ++i) {
        const double cpu0 = cpuSeconds();
        const auto t0 = Clock::now();
        const Commands::Exchange exchange = bench.window.Command2_Click(index);
        // The press's time runs to the answer's end; the record of the answer
        // is logged and drawn after it, and belongs to the press's CPU.
        QCoreApplication::processEvents();
        t.wallMs.push_back(std::chrono::duration<double, std::milli>(exchange.answeredAt - t0).count());
        t.cpuMs.push_back((cpuSeconds() - cpu0) * 1000);
        t.answeredAt.push_back(exchange.answeredAt);
    }
    return t;
}

void setMode(BoardWindow &bench, int mode)
{
    bench.type(3, QString::number(mode));
    bench.window.Command2_Click(Commands::Channels);
}

// Our read-data at 9600 baud, kept to compare with the peer.
std::map<QString, Timed> ours;

// The later of the pause and the answer's wire time.
double wireFloorMs(int replyBytes, int baud) { return std::max(50.0, replyBytes * 11.0 * 1000 / baud); }

// The time of each press and its overhead over the floor.
void addExchangeRows(const QString &name, int baud, double floorMs, const Timed &t,
                     const QString &target = QStringLiteral("<= 1 ms median"))
{
    std::vector<double> overhead;
    for (double w : t.wallMs)
        overhead.push_back(w - floorMs);
    const Stats o = statsOf(overhead);
    const QString detail = QStringLiteral("%1 @%2 (floor %3 ms)").arg(name).arg(baud).arg(floorMs, 0, 'f', 1);
    add("exchange time", detail, statsOf(t.wallMs), "ms");
    add("  overhead", detail, o, "ms", target, o.median <= 1);
}

// The log as it is after some minutes of use: records above, the view at
// the end. Presses are measured there, not while the first lines go into an
// empty log (when every line also resizes the scroll bars' sliders).
void giveHistory(BoardWindow &bench)
{
    const ByteBuffer<4> frame{1, 0, 1, 1};
    for (int i = 0; i < 400; ++i) {
        bench.window.cprint(QStringLiteral("Send"), frame, 4);
        bench.window.cprint(QStringLiteral("Rec"), frame, 2);
    }
    QCoreApplication::processEvents();
}

void exchangeTimes()
{
    std::printf("Exchange time against the floor (%d runs each)\n", runs);
    for (const int speed : {0, 1}) {
        const int baud = baudOfSpeed(speed);
        BoardWindow bench(static_cast<std::int16_t>(speed));
        bench.window.show();
        giveHistory(bench);
        bench.window.Command1_Click();
        for (const Exchange &e : exchanges) {
            if (e.mode >= 0)
                setMode(bench, e.mode);
            const Timed t = press(bench, e.index, runs);
            addExchangeRows(e.name, baud, wireFloorMs(e.replyBytes, baud), t);
            ours[QStringLiteral("%1 @%2").arg(e.name).arg(baud)] = t;
        }
        setMode(bench, 0);
    }
    BoardWindow silent(1, {"--no-reply"});
    silent.window.show();
    giveHistory(silent);
    silent.window.Command1_Click();
    const Timed t = press(silent, Commands::ReadScene, 5);
    ours[QStringLiteral("silent @19200")] = t;
    std::vector<double> overhead;
    for (double w : t.wallMs)
        overhead.push_back(w - 1050);
    add("exchange time", "silent board (floor 1050 ms)", statsOf(t.wallMs), "ms");
    const Stats o = statsOf(overhead);
    add("  overhead", "silent board", o, "ms", "<= 1 ms median", o.median <= 1);
    const Stats dataCpu = statsOf(ours["data @19200"].cpuMs);
    add("CPU per press, window shown", "data @19200", dataCpu, "ms", "<= 2 ms", dataCpu.median <= 2);
    const Stats cpu = statsOf(t.cpuMs);
    add("CPU per press, window shown", "silent exchange", cpu, "ms", "<= 1.5 ms", cpu.median <= 1.5);
    const Stats readCpu = statsOf(ours["read data 512 @9600"].cpuMs);
    add("CPU per press, window shown", "read data 513 bytes @9600", readCpu, "ms");
    // The same presses with the window hidden: what the exchange costs without
    // drawing the log, which the peer does not do.
    BoardWindow hidden(1);
    hidden.window.Command1_Click();
    add("CPU, window hidden", "data @19200", statsOf(press(hidden, Commands::Data, runs).cpuMs), "ms");
    BoardWindow hiddenSilent(1, {"--no-reply"});
    hiddenSilent.window.Command1_Click();
    add("CPU, window hidden", "silent exchange", statsOf(press(hiddenSilent, Commands::ReadScene, 5).cpuMs), "ms");
}

// Read data again with the channel view open and a channel marked in it: the
// view is brought up to date after the exchange has ended, so these rows
// should match the read-data rows above; the CPU row includes drawing the
// grid, which follows in the event loop.
void readDataWithTheViewOpen()
{
    std::printf("Read data with the channel view open (%d runs each)\n", runs);
    for (const int speed : {0, 1}) {
        const int baud = baudOfSpeed(speed);
        BoardWindow bench(static_cast<std::int16_t>(speed), {"--stuck-channel", "1:0"});
        bench.window.show();
        giveHistory(bench);
        bench.window.Command1_Click();
        bench.window.Command2_Click(Commands::Data); // channel 1, value 1: read back as 0
        bench.window.showChannelValues();
        QCoreApplication::processEvents();
        const Timed t = press(bench, Commands::ReadData, runs);
        addExchangeRows(QStringLiteral("read data 512, view open"), baud, wireFloorMs(513, baud), t);
        add("CPU per press", QStringLiteral("read data 512 @%1, view closed").arg(baud),
            statsOf(ours[QStringLiteral("read data 512 @%1").arg(baud)].cpuMs), "ms");
        add("CPU per press", QStringLiteral("read data 512 @%1, view open").arg(baud), statsOf(t.cpuMs), "ms");
    }
}

// A board that no UART paces (USB-native, say) answers read data with its
// start code at once and the other 512 bytes in one go 100 ms later: the
// exchange ends when they are there, not when the wire could have carried
// them at 11 bit times a byte (587.8 ms at 9600 baud).
void answerInOneGo()
{
    std::printf("Read data, the answer's rest in one go 100 ms late (%d runs)\n", runs);
    BoardWindow bench(0, {"--answer-gap", "100"});
    bench.window.show();
    giveHistory(bench);
    bench.window.Command1_Click();
    addExchangeRows(QStringLiteral("read data 512, rest 100 ms late"), 9600, 100,
                    press(bench, Commands::ReadData, runs));
}

// When the last packet of a `bytes` answer leaves a USB serial adapter whose
// latency timer is `latencyMs`, the bytes gathering at the line's pace, as
// q417-board --usb-latency sends it: a packet leaves with its 62nd byte, or
// when the timer its first byte started runs out.
double lastPacketMs(int bytes, int baud, int latencyMs)
{
    constexpr int packetBytes = 62;
    const double perByte = 11.0 * 1000 / baud;
    const auto gathered = [perByte](int i) { return perByte * (i + 1); };
    double leaves = 0;
    for (int first = 0; first < bytes;) {
        const double timerEnds = gathered(first) + latencyMs;
        int end = first + 1;
        while (end < bytes && end - first < packetBytes && gathered(end) <= timerEnds)
            ++end;
        leaves = end - first == packetBytes ? gathered(end - 1) : timerEnds;
        first = end;
    }
    return leaves;
}

// A board behind a USB serial adapter: read data's 513 bytes come in packets,
// the last one when the adapter's latency timer runs out. The floor is that
// packet's arrival (or the pause, if later).
void usbAdapter()
{
    std::printf("Read data through a USB adapter's packets (%d runs each)\n", runs);
    for (const int latencyMs : {1, 16})
        for (const int speed : {0, 1}) {
            const int baud = baudOfSpeed(speed);
            BoardWindow bench(static_cast<std::int16_t>(speed), {"--usb-latency", QString::number(latencyMs)});
            bench.window.show();
            giveHistory(bench);
            bench.window.Command1_Click();
            // Each exchange's end against the moment the board's last packet
            // went out, both on the system's monotonic clock.
            const Timed t = press(bench, Commands::ReadData, runs);
            bench.board.waitForLines(QStringLiteral("last-packet"), runs);
            const QStringList lastPackets = bench.board.lines(QStringLiteral("last-packet"));
            std::vector<double> afterLastPacket;
            for (qsizetype i = 0; i < std::min<qsizetype>(lastPackets.size(), runs); ++i) {
                const double sentUs = lastPackets[i].section(u' ', 1, 1).toDouble();
                const double endedUs =
                    std::chrono::duration<double, std::micro>(t.answeredAt[i].time_since_epoch()).count();
                afterLastPacket.push_back((endedUs - sentUs) / 1000);
            }
            const QString name = QStringLiteral("read data 512, USB latency %1 ms").arg(latencyMs);
            add("exchange time", QStringLiteral("%1 @%2 (floor %3 ms)").arg(name).arg(baud).arg(
                                     std::max(50.0, lastPacketMs(513, baud, latencyMs)), 0, 'f', 1),
                statsOf(t.wallMs), "ms");
            if (afterLastPacket.empty())
                continue;
            const Stats after = statsOf(afterLastPacket);
            add("  after the last packet", QStringLiteral("%1 @%2").arg(name).arg(baud), after, "ms",
                "<= 1 ms median", after.median <= 1);
        }
}

// q417-cmd doing the same exchanges from a script, timed by its own --timing
// lines (from the first byte written to the end of the exchange) against the
// same floor as the window's rows. (The floor q417-cmd prints also counts the
// frame's own wire time, which the simulated board does not take.)
void scriptOverhead()
{
    std::printf("q417-cmd (%d runs each)\n", runs);
    const struct {
        const char *name;
        QStringList command;
        int baud;
        double floorMs;
        QStringList boardOptions;
        int times;
    } cases[] = {{"data", {"data", "1", "1"}, 9600, wireFloorMs(2, 9600), {}, runs},
                 {"data", {"data", "1", "1"}, 19200, wireFloorMs(2, 19200), {}, runs},
                 {"read data 512", {"read-data"}, 9600, wireFloorMs(513, 9600), {}, runs},
                 {"read data 512", {"read-data"}, 19200, wireFloorMs(513, 19200), {}, runs},
                 {"read data 512, rest 100 ms late", {"read-data"}, 9600, 100, {"--answer-gap", "100"}, runs},
                 {"silent board", {"read-scene"}, 19200, 1050, {"--no-reply"}, 5}};
    for (const auto &c : cases) {
        BoardProcess board(c.boardOptions);
        QStringList arguments{"--port", board.device(), "--speed", c.baud == 19200 ? "1" : "0", "--timing"};
        for (int i = 0; i < c.times; ++i)
            arguments += c.command;
        QProcess cmd;
        cmd.start(QStringLiteral(Q417_CMD_PATH), arguments);
        cmd.waitForFinished(120000);
        std::vector<double> overhead;
        for (const QByteArray &line : cmd.readAllStandardOutput().split('\n'))
            if (line.startsWith("time "))
                overhead.push_back(line.split(' ').value(1).toDouble() - c.floorMs);
        add("q417-cmd overhead", QStringLiteral("%1 @%2").arg(c.name).arg(c.baud), statsOf(overhead), "ms");
    }
}

void logCost()
{
    std::printf("Cost of a log record\n");
    ScriptedDialogs dialogs;
    Main window(CommPort(std::int16_t(1)), 0, std::make_unique<QtSerialPort>(), dialogs);
    window.show();
    QCoreApplication::processEvents();
    auto &log = *window.findChild<TrafficLog *>("Text5");
    ByteBuffer<2001> values{};
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<ByteValue>(i % 256);
    QString nearCut;
    while (nearCut.size() < 30001 - 62)
        nearCut += QString(60, u'7') + u'\n';
    nearCut += QString(30001 - (nearCut.size() + nearCut.count(u'\n')), u'7');

    // The record, the cut before it, and its drawing, which ends in the event
    // loop; the view at the end of the log, where records keep it.
    std::vector<double> big, small;
    for (int i = 0; i < 50; ++i) {
        log.setPlainText(nearCut);
        log.moveCursor(QTextCursor::End);
        QCoreApplication::processEvents();
        const auto t0 = Clock::now();
        window.cprint(QStringLiteral("Rec"), values, 513);
        QCoreApplication::processEvents();
        big.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    for (int i = 0; i < 200; ++i) {
        log.clear();
        const auto t0 = Clock::now();
        window.cprint(QStringLiteral("Send"), values, 4);
        small.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    // A log full of ordinary records, as after a few dozen exchanges.
    for (int i = 0; i < 40; ++i)
        window.cprint(QStringLiteral("Rec"), values, 2);
    std::vector<double> paint;
    for (int i = 0; i < 100; ++i) {
        const double cpu0 = cpuSeconds();
        log.viewport()->repaint();
        paint.push_back((cpuSeconds() - cpu0) * 1000);
    }
    add("log repaint (CPU)", "a full log drawn once", statsOf(paint), "ms");
    const Stats b = statsOf(big);
    add("log record", "513 values at the cut, drawn", b, "ms", "<= 2 ms median", b.median <= 2);
    add("log record", "4 values, empty log", statsOf(small), "ms");
}

// The board test through both faces, quick and full, at both speeds, with the
// board's own values as the last pattern and with the earlier plan (fixed
// patterns, then every channel put back one by one) run just before or after
// it: its time against the floor of the frames it sent (a pause or the wire
// time of frame and answer each), its CPU per exchange, and the two plans'
// times side by side. The fixed patterns left on the board (--keep) make
// the same exchanges as the plan, less the restore's few: their CPU per
// exchange is the earlier plan's, like for like.
enum class Plan { ValuesFoundLast, Earlier, FixedPatternsKept };

struct TestRun {
    double seconds = 0, floorSeconds = 0, cpuSeconds = 0;
    int exchanges = 0;
};

TestRun windowBoardTest(int speed, bool quick, Plan plan)
{
    BoardWindow bench(static_cast<std::int16_t>(speed));
    bench.window.show();
    giveHistory(bench);
    bench.window.Command1_Click();
    bench.window.showBoardTest();
    auto *test = bench.window.findChild<BoardTestWindow *>();
    test->findChild<QCheckBox *>(QStringLiteral("BoardTestQuick"))->setChecked(quick);
    test->findChild<QCheckBox *>(QStringLiteral("BoardTestKeep"))->setChecked(plan == Plan::FixedPatternsKept);
    test->setSeparateRestore(plan == Plan::Earlier);
    // The operator sees the window before pressing Start: drawing it the
    // first time is not the test's.
    QCoreApplication::processEvents();
    test->repaint();
    const double cpu0 = cpuSeconds();
    test->start();
    while (test->running())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // A run that did not pass (a signal from elsewhere, a board that fell
    // silent) says nothing of the plan's time: it is shown, not counted.
    if (test->record()->verdict != BoardTest::Verdict::Passed) {
        std::printf("  not counted: %s\n", qPrintable(BoardTest::verdictLine(*test->record())));
        return TestRun{};
    }
    TestRun run{test->record()->seconds, test->record()->floorSeconds, cpuSeconds() - cpu0};
    for (const BoardTest::CheckResult &check : test->record()->checks)
        run.exchanges += check.exchanges;
    return run;
}

// Four tests at once against one: each time, the slowest of the four over
// the one, and the CPU per exchange of each (with its target when asked).
void addFourAgainstOne(const char *figure, const char *one, const char *four, const QString &detail,
                       const TestRun &alone, const TestRun &together, bool cpuTarget)
{
    const QString oneDetail = QStringLiteral("1 %1, ").arg(QLatin1String(one)) + detail;
    const QString fourDetail = QStringLiteral("4 %1, ").arg(QLatin1String(four)) + detail;
    add(figure, oneDetail, single(alone.seconds), "s");
    add(figure, fourDetail, single(together.seconds), "s");
    const double ratio = together.seconds / alone.seconds;
    add(QStringLiteral("  4 %1 / 1").arg(QLatin1String(four)), detail, single(ratio), "x", "<= 1.02", ratio <= 1.02);
    add("  CPU per exchange", oneDetail, single(alone.cpuSeconds * 1000 / alone.exchanges), "ms");
    const double cpu = together.cpuSeconds * 1000 / together.exchanges;
    add("  CPU per exchange", fourDetail, single(cpu), "ms", cpuTarget ? QStringLiteral("<= 1.0 ms") : QString(),
        cpu <= 1.0);
}

// q417-cmd's test of `boards` simulated boards at once (each its own port and
// thread): the slowest board's time and floor, and the CPU of all together.
TestRun commandBoardTest(int speed, bool quick, Plan plan, int boards = 1)
{
    std::vector<std::unique_ptr<BoardProcess>> simulated;
    QStringList arguments;
    for (int b = 0; b < boards; ++b) {
        simulated.push_back(std::make_unique<BoardProcess>());
        arguments << QStringLiteral("--port") << simulated.back()->device();
    }
    QTemporaryDir dir;
    arguments << QStringLiteral("--speed") << QString::number(speed) << QStringLiteral("test")
              << QStringLiteral("--report-dir") << dir.path();
    if (quick)
        arguments << QStringLiteral("--quick");
    if (plan == Plan::Earlier)
        arguments << QStringLiteral("--separate-restore");
    else if (plan == Plan::FixedPatternsKept)
        arguments << QStringLiteral("--keep");
    const double cpu0 = cpuSeconds(RUSAGE_CHILDREN);
    QProcess cmd;
    cmd.start(QStringLiteral(Q417_CMD_PATH), arguments);
    cmd.waitForFinished(600000);
    TestRun run;
    run.cpuSeconds = cpuSeconds(RUSAGE_CHILDREN) - cpu0;
    const QStringList reports = QDir(dir.path()).entryList({QStringLiteral("*.json")}, QDir::Files);
    if (reports.size() != boards)
        return TestRun{};
    for (const QString &name : reports) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            return TestRun{};
        const QJsonObject json = QJsonDocument::fromJson(file.readAll()).object();
        if (json[QStringLiteral("verdict")].toString() != QStringLiteral("passed")) {
            const QList<QByteArray> lines = cmd.readAllStandardOutput().trimmed().split('\n');
            std::printf("  not counted: %s\n", lines.last().constData());
            return TestRun{};
        }
        run.seconds = std::max(run.seconds, json[QStringLiteral("seconds")].toDouble());
        run.floorSeconds = std::max(run.floorSeconds, json[QStringLiteral("floor_seconds")].toDouble());
        for (const QJsonValue check : json[QStringLiteral("checks")].toArray())
            run.exchanges += check[QStringLiteral("exchanges")].toInt();
    }
    return run;
}

// Four boards at once against one, each face of the test at 19200 baud.
void severalBoards()
{
    std::printf("Several boards at once (q417-cmd, @19200, one run each)\n");
    for (const bool quick : {true, false}) {
        const QString detail = quick ? QStringLiteral("quick") : QStringLiteral("full");
        const TestRun one = commandBoardTest(1, quick, Plan::ValuesFoundLast);
        const TestRun four = commandBoardTest(1, quick, Plan::ValuesFoundLast, 4);
        if (one.seconds <= 0 || four.seconds <= 0)
            continue;
        addFourAgainstOne("board test time", "board", "boards", detail, one, four, false);
    }
}

// The station on `boards.size()` sockets at 19200 baud, its history in
// `history`; the options after the ports as given.
std::unique_ptr<StationWindow> stationOn(const std::vector<std::unique_ptr<TimedBoard>> &boards,
                                         const QString &history, const QStringList &options, Dialogs &dialogs)
{
    QStringList words;
    for (const auto &board : boards)
        words << QStringLiteral("--port") << board->device();
    words << QStringLiteral("--speed") << QStringLiteral("1") << QStringLiteral("--history") << history << options;
    auto window = std::make_unique<StationWindow>(std::get<StationOptions>(readStationCommandLine(words)), dialogs);
    window->resize(1280, 800);
    window->show();
    QCoreApplication::processEvents();
    return window;
}

// What a scanner does in socket `socket`: the serial typed, then Enter.
void scanInto(StationWindow &window, std::size_t socket, const QString &serial)
{
    QLineEdit &field = window.tiles().at(socket)->serialField();
    QTest::keyClicks(&field, serial);
    QTest::keyClick(&field, Qt::Key_Return);
}

bool anyBusy(const StationWindow &window)
{
    return std::any_of(window.sockets().begin(), window.sockets().end(),
                       [](const StationSocket *socket) { return socket->busy(); });
}

void untilIdle(const StationWindow &window)
{
    while (anyBusy(window))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// A board test in each of `sockets` sockets at once, each scanned as the
// last one's test has begun: the slowest run's time, and the station's CPU
// (the window and every socket's thread) per exchange of them all.
TestRun stationTest(int sockets, bool quick)
{
    std::vector<std::unique_ptr<TimedBoard>> boards;
    for (int b = 0; b < sockets; ++b)
        boards.push_back(std::make_unique<TimedBoard>());
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    const auto window = stationOn(boards, dir.filePath(QStringLiteral("history.sqlite3")),
                                  quick ? QStringList{QStringLiteral("--quick")} : QStringList{}, dialogs);
    const double cpu0 = cpuSeconds();
    for (int b = 0; b < sockets; ++b) {
        scanInto(*window, static_cast<std::size_t>(b), QStringLiteral("SN-%1").arg(b + 1, 4, 10, QLatin1Char('0')));
        while (!window->sockets()[static_cast<std::size_t>(b)]->testing())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    untilIdle(*window);
    TestRun run;
    run.cpuSeconds = cpuSeconds() - cpu0;
    for (const StationSocket *socket : window->sockets()) {
        const auto &record = socket->lastRecord();
        if (!record || record->verdict != BoardTest::Verdict::Passed)
            return TestRun{};
        run.seconds = std::max(run.seconds, record->seconds);
        run.floorSeconds = std::max(run.floorSeconds, record->floorSeconds);
        run.exchanges += record->exchanges();
    }
    return run;
}

// Four sockets at once against one, quick and full; and from Enter to the
// board's first frame, the board's earlier runs looked up in a history that
// holds a few thousand runs.
void station()
{
    std::printf("The station (@19200, one run each)\n");
    for (const bool quick : {true, false}) {
        const QString detail = quick ? QStringLiteral("quick") : QStringLiteral("full");
        const TestRun one = stationTest(1, quick);
        const TestRun four = stationTest(4, quick);
        if (one.seconds <= 0 || four.seconds <= 0) {
            std::printf("  the station's %s test did not pass\n", qPrintable(detail));
            continue;
        }
        addFourAgainstOne("station test time", "socket", "sockets", detail, one, four, true);
    }

    // A line's history: 1000 boards, two runs each.
    QTemporaryDir dir;
    const QString historyFile = dir.filePath(QStringLiteral("history.sqlite3"));
    {
        History history;
        history.open(std::get<HistoryTarget>(historyTarget(historyFile)));
        BoardTest::CheckResult check(QStringLiteral("answers"));
        check.state = BoardTest::CheckState::Passed;
        check.exchanges = 99;
        for (int i = 0; i < 2000; ++i) {
            BoardTest::RunRecord run;
            run.identity = BoardTest::RunIdentity{.tool = QStringLiteral("q417-station"),
                                                  .version = QStringLiteral(Q417_VERSION),
                                                  .port = QStringLiteral("/dev/ttyUSB0"),
                                                  .baud = 19200,
                                                  .started = QDateTime::currentDateTime().addSecs(i - 4000),
                                                  .serial = QStringLiteral("LINE-%1").arg(i / 2),
                                                  .operatorName = {},
                                                  .station = QStringLiteral("line-1"),
                                                  .stablePort = std::nullopt};
            run.checks = {check};
            run.verdict = i % 2 ? BoardTest::Verdict::Passed : BoardTest::Verdict::Failed;
            history.record(run);
        }
    }
    std::vector<std::unique_ptr<TimedBoard>> boards;
    boards.push_back(std::make_unique<TimedBoard>());
    ScriptedDialogs dialogs;
    const auto window = stationOn(boards, historyFile, {QStringLiteral("--quick")}, dialogs);
    StationSocket &socket = *window->sockets().front();
    QLineEdit &field = window->tiles().front()->serialField();
    std::vector<double> enterToFrame;
    for (int i = 0; i < runs; ++i) {
        QTest::keyClicks(&field, QStringLiteral("LINE-%1").arg(2000 + i));
        const auto enter = TimedBoard::Clock::now();
        QTest::keyClick(&field, Qt::Key_Return);
        while (!socket.testing() && socket.busy())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const auto frame = boards.front()->frameAfter(enter, enter + std::chrono::seconds(5));
        if (frame)
            enterToFrame.push_back(std::chrono::duration<double, std::milli>(*frame - enter).count());
        socket.stop();
        untilIdle(*window);
    }
    const Stats first = statsOf(enterToFrame);
    add("Enter to first frame", "history of 2000 runs, SQLite", first, "ms", "<= 50 ms", first.max <= 50);
}

void boardTests(bool quick)
{
    const int times = quick ? 3 : 1;
    std::printf("Board test, %s (%d run(s) of each plan, face and speed)\n", quick ? "quick" : "full", times);
    for (const int speed : {0, 1}) {
        const QString detail = QStringLiteral("%1 @%2").arg(quick ? "quick" : "full").arg(baudOfSpeed(speed));
        for (const bool window : {true, false}) {
            // By plan, each run in turn with the others so that all meet
            // the machine alike.
            constexpr Plan plans[] = {Plan::ValuesFoundLast, Plan::Earlier, Plan::FixedPatternsKept};
            std::vector<double> ratio[3], cpu[3], seconds[3], cpuPerTest[3];
            for (int i = 0; i < times; ++i)
                for (const Plan plan : plans) {
                    const TestRun run =
                        window ? windowBoardTest(speed, quick, plan) : commandBoardTest(speed, quick, plan);
                    if (run.floorSeconds <= 0 || run.exchanges == 0)
                        continue;
                    const auto p = static_cast<std::size_t>(plan);
                    seconds[p].push_back(run.seconds);
                    ratio[p].push_back(run.seconds / run.floorSeconds);
                    cpu[p].push_back(run.cpuSeconds * 1000 / run.exchanges);
                    cpuPerTest[p].push_back(run.cpuSeconds * 1000);
                }
            if (ratio[0].empty() || ratio[1].empty() || cpu[2].empty())
                continue;
            const QString face = window ? QStringLiteral("window, ") : QStringLiteral("q417-cmd, ");
            const Stats time = statsOf(seconds[0]), earlierTime = statsOf(seconds[1]);
            add("board test time", face + detail, time, "s");
            const Stats r = statsOf(ratio[0]);
            // Both faces keep the pace of the wire, whatever they draw.
            add("  time / floor", face + detail, r, "x", "<= 1.006 median", r.median <= 1.006);
            const Stats c = statsOf(cpu[0]);
            if (window)
                add("  CPU per exchange", face + detail, c, "ms", "<= 1 ms median", c.median <= 1);
            else
                add("  CPU per exchange", face + detail, c, "ms");
            add("board test time, earlier plan", face + detail, earlierTime, "s");
            add("  time / floor, earlier plan", face + detail, statsOf(ratio[1]), "x");
            const Stats earlierCpu = statsOf(cpu[1]);
            add("  CPU per exchange, earlier plan", face + detail, earlierCpu, "ms",
                "the plan's <= this", c.median <= earlierCpu.median);
            // The earlier plan's restore adds exchanges that cost little each,
            // which lowers its mean: against the same exchanges, and for the
            // whole test, the two plans are told apart like for like.
            const Stats keptCpu = statsOf(cpu[2]);
            add("  CPU per exchange, earlier patterns kept", face + detail, keptCpu, "ms", "the plan's <= this",
                c.median <= keptCpu.median);
            const Stats testCpu = statsOf(cpuPerTest[0]), earlierTestCpu = statsOf(cpuPerTest[1]);
            add("  CPU per test", face + detail, testCpu, "ms");
            add("  CPU per test, earlier plan", face + detail, earlierTestCpu, "ms", "the plan's <= this",
                testCpu.median <= earlierTestCpu.median);
            const double most = quick ? 0.90 : 0.78;
            const double share = time.median / earlierTime.median;
            add("  time / earlier plan's", face + detail, single(share), "x", QStringLiteral("<= %1").arg(most),
                share <= most);
        }
    }
}

void memory()
{
    std::printf("Memory over a long run (fast board, no pause)\n");
    DMX::setSendPause(std::chrono::microseconds(0));
    BoardWindow bench(1, {"--fast"});
    bench.window.show();
    QCoreApplication::processEvents();
    bench.window.Command1_Click();
    long after10 = 0;
    for (int i = 1; i <= 10000; ++i) {
        bench.window.Command2_Click(i % Commands::count);
        QCoreApplication::processEvents();
        if (i == 10)
            after10 = statusKiB(QStringLiteral("self"), "VmHWM:");

    }
    const long after10000 = statusKiB(QStringLiteral("self"), "VmHWM:");
    DMX::setSendPause(DMX::defaultSendPause);
    add("peak resident memory", "after 10 exchanges", single(after10 / 1024.0), "MiB");
    add("peak resident memory", "after 10000 exchanges", single(after10000 / 1024.0), "MiB");
    const double growth = (after10000 - after10) / 1024.0;
    add("  growth", "10 -> 10000 exchanges", single(growth), "MiB", "<= 0.25 MiB", growth <= 0.25);
}

void peer()
{
    std::printf("The peer: pyserial (%d runs each)\n", runs);
    const struct {
        const char *name;
        const char *frame;
        int expected;
        int baud;
        const char *boardOption;
    } cases[] = {{"read data 512", "4", 513, 9600, nullptr},
                 {"read data 512", "4", 513, 19200, nullptr},
                 {"data", "1,0,1,1", 2, 9600, nullptr},
                 {"data", "1,0,1,1", 2, 19200, nullptr},
                 {"silent", "5", 1, 19200, "--no-reply"}};
    for (const auto &c : cases) {
        BoardProcess board(c.boardOption ? QStringList{QLatin1String(c.boardOption)} : QStringList{});
        QProcess script;
        script.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral(Q417_PEER_SCRIPT), board.device(), QString::number(c.baud), c.frame,
                      QString::number(c.expected), QString::number(runs)});
        script.waitForFinished(c.boardOption ? 5 * runs * 1000 : 120000);
        std::vector<double> wall, cpu;
        for (const QByteArray &line : script.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> parts = line.split(' ');
            if (parts.size() == 3) {
                wall.push_back(parts[0].toDouble() * 1000);
                cpu.push_back(parts[1].toDouble() * 1000);
            }
        }
        if (wall.empty()) {
            std::printf("  peer %s @%d did not run: %s\n", c.name, c.baud, script.readAllStandardError().constData());
            continue;
        }
        const QString detail = QStringLiteral("%1 @%2").arg(c.name).arg(c.baud);
        const Timed &mine = ours[detail];
        const Stats peerWall = statsOf(wall), peerCpu = statsOf(cpu);
        const Stats ourWall = statsOf(mine.wallMs), ourCpu = statsOf(mine.cpuMs);
        add("peer exchange time", detail, peerWall, "ms");
        add("peer CPU", detail, peerCpu, "ms");
        const double wallRatio = ourWall.median / peerWall.median, cpuRatio = ourCpu.median / peerCpu.median;
        const bool timed = c.baud == 9600 && !c.boardOption; // data and read data 512 at 9600
        add("  ours / peer, time", detail, single(wallRatio), "x", timed ? "<= 1.005" : "", wallRatio <= 1.005);
        add("  ours / peer, CPU", detail, single(cpuRatio), "x");
    }
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    prepareApplication(app);
    const QStringList arguments = app.arguments().mid(1);
    const QString csvPath = arguments.value(0, QStringLiteral("bench.csv"));
    // Named sections after the CSV file run only those, for measuring one
    // change; the view's and the peer's rows compare with the exchanges'.
    QStringList only = arguments.mid(1);
    if ((only.contains(QStringLiteral("view")) || only.contains(QStringLiteral("peer")))
        && !only.contains(QStringLiteral("exchanges")))
        only << QStringLiteral("exchanges");
    const std::pair<const char *, void (*)()> sections[] = {
        {"exchanges", exchangeTimes}, {"view", readDataWithTheViewOpen}, {"one-go", answerInOneGo},
        {"usb", usbAdapter},
        {"script", scriptOverhead},   {"log", logCost},
        {"board-test-quick", [] { boardTests(true); }},
        {"several-boards", severalBoards},
        {"board-test-full", [] { boardTests(false); }},
        {"station", station},
        {"memory", memory},           {"peer", peer},
    };
    QStringList known;
    for (const auto &[name, run] : sections)
        known << QLatin1String(name);
    for (const QString &name : only)
        if (!known.contains(name)) {
            std::fprintf(stderr, "q417-bench: no section %s (sections: %s)\n", qPrintable(name),
                         qPrintable(known.join(QStringLiteral(", "))));
            return 64;
        }
    for (const auto &[name, run] : sections)
        if (only.isEmpty() || only.contains(QLatin1String(name)))
            run();
    writeTable(csvPath);
    return 0;
}
