// Measures the tester's start-up on an X server of its own, beside the
// smallest Qt program that shows one input dialog: the time from starting the
// process to its first prompt mapped on the server, and the resident memory
// with the prompt and then the main window shown. Prints one table (also
// written as CSV); it never fails on a figure.

#include "bench_table.h"
#include "board_process.h"
#include "map_watch.h"
#include "proc_status.h"
#include "x_server.h"

#include <QCoreApplication>
#include <QProcess>
#include <QThread>

#include <cstdio>
#include <iterator>
#include <optional>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = MapWatch::Clock;

constexpr int promptRuns = 31;
constexpr int memoryRuns = 5;
constexpr auto mapTimeout = 20s;
constexpr double promptRatioTarget = 1.1;
constexpr double residentTargetMiB = 30;

struct Program {
    const char *name;
    QString path;
    QByteArray promptTitle; // the application name, which titles the prompt
};

const Program tester{"q417-test", QStringLiteral(Q417_TESTER_PATH), "q417-test"};
const Program minimal{"minimal Qt program", QStringLiteral(Q417_MINIMAL_PROMPT_PATH), "minimal-prompt"};

// One run of a program, ended when it goes out of scope.
class Run {
public:
    explicit Run(const Program &program)
    {
        process_.setStandardOutputFile(QProcess::nullDevice());
        process_.setStandardErrorFile(QProcess::nullDevice());
        startedAt_ = Clock::now();
        process_.start(program.path, {});
        process_.waitForStarted();
    }
    ~Run()
    {
        process_.terminate();
        if (!process_.waitForFinished(5000))
            process_.kill();
        process_.waitForFinished(5000);
    }
    Run(const Run &) = delete;
    Run &operator=(const Run &) = delete;

    qint64 pid() const { return process_.processId(); }
    Clock::time_point startedAt() const { return startedAt_; }

private:
    QProcess process_;
    Clock::time_point startedAt_;
};

// Milliseconds from start to the first prompt mapped, or nothing.
std::optional<double> timeToPrompt(MapWatch &watch, const Program &program)
{
    const Run run(program);
    const auto prompt = watch.next(run.pid(), program.promptTitle, mapTimeout);
    if (!prompt) {
        std::printf("  %s: no prompt within %lld s\n", program.name, static_cast<long long>(mapTimeout.count()));
        return std::nullopt;
    }
    return std::chrono::duration<double, std::milli>(prompt->at - run.startedAt()).count();
}

void firstPrompt(MapWatch &watch)
{
    std::printf("Time to the first prompt (%d runs each, alternating, after one of each to warm up)\n", promptRuns);
    timeToPrompt(watch, tester);
    timeToPrompt(watch, minimal);
    std::vector<double> ours, theirs, ratios;
    for (int i = 0; i < promptRuns; ++i) {
        const auto a = timeToPrompt(watch, tester);
        const auto b = timeToPrompt(watch, minimal);
        if (!a || !b)
            continue;
        ours.push_back(*a);
        theirs.push_back(*b);
        ratios.push_back(*a / *b);
    }
    add("first prompt mapped", tester.name, statsOf(ours), "ms");
    add("first prompt mapped", minimal.name, statsOf(theirs), "ms");
    const Stats ratio = statsOf(ratios);
    add("  ours / minimal", QStringLiteral("run by run, %1 pairs").arg(ratios.size()), ratio, "x",
        QStringLiteral("<= %1 median").arg(promptRatioTarget), ratio.median <= promptRatioTarget);
}

void xdotool(const QStringList &arguments) { QProcess::execute(QStringLiteral("xdotool"), arguments); }

// Types an answer into a prompt as an operator would. There is no window
// manager to hand the prompt the keyboard, so it is given it here.
void answer(xcb_window_t prompt, const QString &text)
{
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(prompt)});
    xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+a"),
             QStringLiteral("BackSpace")});
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
    xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("Return")});
}

// What /proc tells of a process's memory, in MiB, for one state of a program
// over several runs.
struct Memory {
    static constexpr const char *fields[] = {"VmRSS:", "VmHWM:", "RssAnon:", "RssFile:", "RssShmem:"};
    std::vector<double> values[std::size(fields)];

    // Read once what the program does right after its window appears (the
    // first paint, fonts, the input method) has been done.
    void settleAndRead(qint64 pid)
    {
        QThread::msleep(1000);
        for (std::size_t f = 0; f < std::size(fields); ++f)
            values[f].push_back(statusKiB(QString::number(pid), fields[f]) / 1024.0);
    }
    void addRows(const QString &state, std::optional<double> targetMiB = {}) const
    {
        const Stats rss = statsOf(values[0]);
        const QString target = targetMiB ? QStringLiteral("<= %1 MiB median").arg(*targetMiB) : QString();
        add("resident memory", state, rss, "MiB", target, targetMiB && rss.median <= *targetMiB);
        add("  peak resident memory", state, statsOf(values[1]), "MiB");
        add("  of it anonymous", state, statsOf(values[2]), "MiB");
        add("  of it mapped files", state, statsOf(values[3]), "MiB");
        add("  of it shared memory", state, statsOf(values[4]), "MiB");
    }
};

// The tester as an operator starts it: the simulated board's device at the
// first prompt, 19200 baud at the second, then its main window.
bool testerToMainWindow(MapWatch &watch, Memory &atPrompt, Memory &withWindow)
{
    const BoardProcess board;
    if (!board.started())
        return false;
    const Run run(tester);
    const auto port = watch.next(run.pid(), tester.promptTitle, mapTimeout);
    if (!port)
        return false;
    atPrompt.settleAndRead(run.pid());
    answer(port->window, board.device());
    const auto speed = watch.next(run.pid(), tester.promptTitle, mapTimeout);
    if (!speed)
        return false;
    answer(speed->window, QStringLiteral("1"));
    if (!watch.next(run.pid(), "Varnholt DMX Q-417 Test Programme", mapTimeout))
        return false;
    withWindow.settleAndRead(run.pid());
    return true;
}

bool minimalDialog(MapWatch &watch, Memory &withDialog)
{
    const Run run(minimal);
    if (!watch.next(run.pid(), minimal.promptTitle, mapTimeout))
        return false;
    withDialog.settleAndRead(run.pid());
    return true;
}

void residentMemory(MapWatch &watch)
{
    std::printf("Resident memory (%d runs each, alternating)\n", memoryRuns);
    Memory testerPrompt, testerWindow, minimalPrompt;
    for (int i = 0; i < memoryRuns; ++i) {
        if (!testerToMainWindow(watch, testerPrompt, testerWindow))
            std::printf("  q417-test did not reach its main window\n");
        if (!minimalDialog(watch, minimalPrompt))
            std::printf("  %s showed no dialog\n", minimal.name);
    }
    testerWindow.addRows(QStringLiteral("q417-test, main window shown"), residentTargetMiB);
    testerPrompt.addRows(QStringLiteral("q417-test, first prompt shown"));
    minimalPrompt.addRows(QStringLiteral("minimal Qt program, dialog shown"));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString csvPath = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("startup.csv");
    const XServer x;
    if (x.display().isEmpty()) {
        std::fputs("q417-startup: Xvfb did not start\n", stderr);
        return 1;
    }
    // Every program started from here shows its windows there.
    qputenv("DISPLAY", x.display());
    qputenv("QT_QPA_PLATFORM", "xcb");
    qunsetenv("WAYLAND_DISPLAY");
    MapWatch watch(x.display());
    if (!watch.connected()) {
        std::fputs("q417-startup: cannot watch the X server\n", stderr);
        return 1;
    }
    firstPrompt(watch);
    residentMemory(watch);
    writeTable(csvPath);
    return 0;
}
