// The Board test window: opened from the traffic log's menu, it runs the board
// test against the simulated board one exchange at a time, holds the main
// window's controls back meanwhile, logs every exchange, stops on Stop and on
// being closed (not on Escape), leaves the board as it found it, and saves its
// report.

#include "board_faults.h"
#include "kept_values.h"
#include "board_window.h"
#include "listed_checks.h"
#include "file_size_limit.h"
#include "boardview/board_test_window.h"
#include "serial/serial_link.h"
#include "program_run.h"
#include "window_fixture.h"

#include <QAccessible>
#include <QAccessibleTableInterface>
#include <QAccessibleValueInterface>
#include <QCheckBox>
#include <QDir>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRegularExpression>
#include <QSet>
#include <QSysInfo>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QXmlStreamReader>

#include <algorithm>
#include <functional>

namespace {

const QStringList commandButtons{"Command1",   "Command2_0", "Command2_1", "Command2_2",
                                 "Command2_3", "Command2_4", "Command2_5"};

// Opens the Board test the way the keyboard does: the menu key with the focus
// in the log, then B in its menu.
BoardTestWindow *openFromLogMenu(Main &window)
{
    auto *log = window.findChild<TrafficLog *>(QStringLiteral("Text5"));
    QTimer::singleShot(0, [] {
        if (QWidget *menu = QApplication::activePopupWidget()) {
            QTest::keyClick(menu, Qt::Key_B);
            if (menu->isVisible())
                menu->close();
        }
    });
    log->setFocus();
    const QPoint at = log->cursorRect().center();
    QContextMenuEvent press(QContextMenuEvent::Keyboard, at, log->viewport()->mapToGlobal(at));
    QApplication::sendEvent(log->viewport(), &press);
    return window.findChild<BoardTestWindow *>(QStringLiteral("BoardTest"));
}

// Each check's line in the list: "scene: passed", in the list's order.
QStringList listedAs(const QStringList &states)
{
    QStringList lines;
    const QStringList names = BoardTest::checkNames();
    for (qsizetype i = 0; i < names.size(); ++i)
        lines << names[i] + ": " + states.value(i);
    return lines;
}

QStringList listed(const BoardTestWindow &test)
{
    const auto *list = test.findChild<QListWidget *>(QStringLiteral("BoardTestChecks"));
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

QString verdictOf(const BoardTestWindow &test)
{
    return test.findChild<QLabel *>(QStringLiteral("BoardTestVerdict"))->text();
}

template <typename T = QPushButton>
T &part(const BoardTestWindow &test, const char *name)
{
    return *test.findChild<T *>(QLatin1String(name));
}

// The numbers of a verdict line as N, to hold its wording against another's.
QString wordingOf(QString line) { return line.replace(QRegularExpression(QStringLiteral("\\d+(\\.\\d+)?")), "N"); }

// The frames of the "Send" records, as their value lines show them: "1 0 77 128".
QStringList sentFrames(const QString &text)
{
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\u2029")));
    QStringList frames;
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        if (QRegularExpression(QStringLiteral("^Send \\d+ bytes$")).match(lines[i]).hasMatch())
            frames << lines[i + 1].trimmed();
    return frames;
}

// The window on the simulated board's port, opened, with the Board test
// opened from the log's menu beside it. `logged` keeps every piece of text
// the log took, also what its cut has since taken off its front.
struct TestBench {
    explicit TestBench(const QStringList &boardOptions = {QStringLiteral("--fast")})
        : bench(1, boardOptions)
    {
        bench.window.show();
        QTextDocument *document = log().document();
        QObject::connect(document, &QTextDocument::contentsChange, document, [this, document](int at, int, int added) {
            QTextCursor cursor(document);
            cursor.setPosition(at);
            cursor.setPosition(at + added, QTextCursor::KeepAnchor);
            logged += cursor.selectedText();
        });
        bench.window.Command1_Click();
        test = openFromLogMenu(bench.window);
    }

    TrafficLog &log() { return *bench.window.findChild<TrafficLog *>(QStringLiteral("Text5")); }
    QPushButton &mainButton(const QString &name) { return *bench.window.findChild<QPushButton *>(name); }

    // Starts the test (with Start, or as `begin` does) and runs the event
    // loop until it has ended, calling `between` as often as the loop gets
    // round to it meanwhile.
    bool run(const std::function<void()> &between = {}, const std::function<void()> &begin = {})
    {
        if (begin)
            begin();
        else
            part(*test, "BoardTestStart").click();
        QEventLoop loop;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, &loop, [&] {
            if (!test->running())
                return loop.quit();
            if (between)
                between();
        });
        watch.start(0);
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
        guard.start(120000);
        loop.exec();
        return !test->running();
    }

    // Stops the test once the channel memory check has written a few values:
    // by then the scene, the mode and channel values have all been changed.
    std::function<void()> stopInChannelMemory(const std::function<void()> &how)
    {
        return [this, how] {
            const auto &checks = test->checks();
            const auto &memory = checks[ListedChecks::at("channel memory")];
            if (memory.state == BoardTest::CheckState::Running && memory.exchanges >= 5 && !stopped) {
                stopped = true;
                how();
            }
        };
    }

    // The board's state, set and read through the main window's buttons.
    Commands::Exchange press(int command) { return bench.window.Command2_Click(command); }
    void setChannel(int channel, int value)
    {
        bench.type(1, QString::number(channel));
        bench.type(2, QString::number(value));
        press(Commands::Data);
    }
    void setState()
    {
        for (const auto &[channel, value] : foundValues)
            setChannel(channel, value);
        bench.type(4, "42");
        press(Commands::Scene);
        bench.type(3, "1");
        press(Commands::Channels);
    }
    // The mode's channel count, the scene, and channel: value as read data
    // gives it in mode 0, taken from the answers themselves: while a test
    // runs, the log holds its records back.
    struct State {
        QString channels;
        QString scene;
        QList<std::pair<int, int>> values;
    };
    State readState()
    {
        State state;
        press(Commands::ReadChannels);
        state.channels = bench.window.labelCaption(Commands::channelsReadLabel);
        press(Commands::ReadScene);
        state.scene = bench.window.labelCaption(Commands::sceneReadLabel);
        bench.type(3, "0");
        press(Commands::Channels);
        const Commands::Exchange reading = press(Commands::ReadData);
        for (const auto &[channel, value] : foundValues)
            state.values.append({channel, channel < reading.received ? int(reading.reply[static_cast<std::size_t>(channel)]) : -1});
        return state;
    }

    // Channels the quick test writes (1, 17, 512) and one it leaves alone (300).
    const QList<std::pair<int, int>> foundValues{{1, 11}, {17, 170}, {300, 30}, {512, 51}};
    QString logged; // declared before the window, which may still log as it goes
    BoardWindow bench;
    BoardTestWindow *test = nullptr;
    bool stopped = false;
};

// Every exchange without the 50 ms pause before its answer is read, for a test
// of all 512 channels to take seconds instead of a minute and a half.
struct NoPause {
    NoPause() { DMX::setSendPause(std::chrono::microseconds(0)); }
    ~NoPause() { DMX::setSendPause(DMX::defaultSendPause); }
};

} // namespace

class BoardTestWindowTest : public QObject {
    Q_OBJECT
private slots:
    void theLogsMenuOpensItWithTheChecksWaiting()
    {
        WindowFixture f;
        f.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        BoardTestWindow *test = openFromLogMenu(f.window);
        QVERIFY(test);
        QVERIFY(test->isWindow());
        QVERIFY(test->isVisible());
        QCOMPARE(test->windowTitle(), QStringLiteral("Board test"));
        QCOMPARE(listed(*test), listedAs(ListedChecks::states({}, "waiting")));
        QCOMPARE(part<QCheckBox>(*test, "BoardTestQuick").text(), QStringLiteral("&Quick"));
        QCOMPARE(part<QCheckBox>(*test, "BoardTestKeep").text(), QStringLiteral("&Leave the test values"));
        QCOMPARE(part(*test, "BoardTestStart").text(), QStringLiteral("&Start"));
        QCOMPARE(part(*test, "BoardTestStop").text(), QStringLiteral("S&top"));
        QCOMPARE(part(*test, "BoardTestSave").text(), QStringLiteral("Save &report…"));
        QVERIFY(!part(*test, "BoardTestStop").isEnabled());
        QVERIFY(verdictOf(*test).isEmpty());
        // Asked for again, the same window comes forward.
        QCOMPARE(openFromLogMenu(f.window), test);
        QCOMPARE(f.window.findChildren<BoardTestWindow *>().size(), 1);
    }

    // Alt+M goes to the map, the arrows from cell to cell, and the cell under
    // way is said in words beneath it; Alt+F goes to the findings.
    void theMapIsReachedByKeys()
    {
        WindowFixture f;
        f.window.show();
        BoardTestWindow *test = openFromLogMenu(f.window);
        QVERIFY(QTest::qWaitForWindowActive(test));
        auto &map = part<QTableView>(*test, "BoardTestChannelMap");
        QTest::keyClick(test, Qt::Key_M, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), &map);
        QTest::keyClick(&map, Qt::Key_Right);
        QTest::keyClick(&map, Qt::Key_Down);
        QCOMPARE(map.currentIndex().row(), 1);
        QCOMPARE(map.currentIndex().column(), 1);
        QCOMPARE(part<QLabel>(*test, "BoardTestMapCurrent").text(), QStringLiteral("channel 34: not tested yet"));
        QCOMPARE(map.currentIndex().data(Qt::ToolTipRole).toString(), QStringLiteral("channel 34: not tested yet"));
        QTest::keyClick(test, Qt::Key_F, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("BoardTestFindings"));
    }

    void startOnAClosedPortSaysSoAndSendsNothing()
    {
        WindowFixture f;
        f.window.show();
        BoardTestWindow *test = openFromLogMenu(f.window);
        part(*test, "BoardTestStart").click();
        QCOMPARE(verdictOf(*test), QStringLiteral("Press open first"));
        QVERIFY(!test->running());
        QVERIFY(f.port().written.isEmpty());
        QVERIFY(f.logText().isEmpty());
        for (const QString &name : commandButtons)
            QVERIFY2(f.button(name).isEnabled(), qPrintable(name));
        QCOMPARE(listed(*test).first(), QStringLiteral("answers: waiting"));
    }

    void aQuickTestHoldsTheControlsAndLogsEveryExchange()
    {
        TestBench t;
        QVERIFY(t.bench.board.started());
        part<QCheckBox>(*t.test, "BoardTestQuick").setChecked(true);
        QStringList wrong; // what was amiss while the test ran
        int looks = 0;
        QVERIFY(t.run([&] {
            ++looks;
            for (const QString &name : commandButtons)
                if (t.mainButton(name).isEnabled())
                    wrong << name + " enabled";
            for (const char *name : {"BoardTestStart", "BoardTestSave"})
                if (part(*t.test, name).isEnabled())
                    wrong << QString(name) + " enabled";
            if (!part(*t.test, "BoardTestStop").isEnabled())
                wrong << "BoardTestStop disabled";
        }));
        wrong.removeDuplicates();
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(", ")));
        for (const QString &name : commandButtons)
            QVERIFY2(t.mainButton(name).isEnabled(), qPrintable(name));
        QVERIFY(part(*t.test, "BoardTestStart").isEnabled());
        QVERIFY(part(*t.test, "BoardTestSave").isEnabled());
        QVERIFY(!part(*t.test, "BoardTestStop").isEnabled());

        QCOMPARE(listed(*t.test), listedAs(ListedChecks::states()));
        const QString verdict = verdictOf(*t.test);
        QVERIFY2(QRegularExpression("^board test: passed, " + ListedChecks::of(ListedChecks::count())
                                    + " checks in \\d+\\.\\d s \\(floor \\d+\\.\\d s\\); recorded$")
                     .match(verdict)
                     .hasMatch(),
                 qPrintable(verdict));

        // Every frame the board took is a "Send" record in the log, in order,
        // and nothing else was sent.
        QVERIFY(t.log().text().endsWith(QString(t.logged).replace(u'\u2029', QStringLiteral("\r\n")).right(2000)));
        const QStringList sent = sentFrames(t.logged);
        qsizetype exchanges = 0;
        for (const BoardTest::CheckResult &check : t.test->checks())
            exchanges += check.exchanges;
        QVERIFY(exchanges > 100);
        QCOMPARE(sent.size(), exchanges);
        // The event loop turned at least once every two exchanges.
        QVERIFY2(looks >= exchanges / 2, qPrintable(QStringLiteral("%1 turns, %2 exchanges").arg(looks).arg(exchanges)));
        QVERIFY(t.bench.board.waitForLines(QStringLiteral("frame"), static_cast<int>(sent.size())));
        QStringList received;
        for (const QString &line : t.bench.board.lines(QStringLiteral("frame")))
            received << line.section(QStringLiteral(" | "), 0, 0).mid(6);
        QCOMPARE(sent, received);

        // q417-cmd's last line, worded the same.
        BoardProcess other({QStringLiteral("--fast")});
        const ProgramRun cmd = runProgram(QStringLiteral(Q417_CMD_PATH),
                                          {"--port", other.device(), "--speed", "1", "test", "--quick"});
        QCOMPARE(cmd.status, 0);
        const QString cmdVerdict = cmd.out.trimmed().section(u'\n', -1);
        QCOMPARE(wordingOf(verdict), wordingOf(cmdVerdict));
    }

    void theListAndTheProgressBarSpeakAsTheyShow()
    {
        TestBench t;
        part<QCheckBox>(*t.test, "BoardTestQuick").setChecked(true);
        auto *list = t.test->findChild<QListWidget *>(QStringLiteral("BoardTestChecks"));
        auto *progress = t.test->findChild<QProgressBar *>(QStringLiteral("BoardTestProgress"));
        QAccessibleInterface *bar = QAccessible::queryAccessibleInterface(progress);
        QVERIFY(bar && bar->valueInterface());
        QCOMPARE(bar->valueInterface()->minimumValue().toInt(), 0);
        QCOMPARE(bar->valueInterface()->maximumValue().toInt(), 100);
        QStringList wrong;
        QSet<int> percents;
        const auto listSpeaksAsItShows = [&] {
            QAccessibleInterface *items = QAccessible::queryAccessibleInterface(list);
            if (items->childCount() != list->count())
                wrong << QStringLiteral("%1 items spoken of %2").arg(items->childCount()).arg(list->count());
            for (int i = 0; i < list->count(); ++i)
                if (const QString spoken = items->child(i)->text(QAccessible::Name); spoken != list->item(i)->text())
                    wrong << spoken + " for " + list->item(i)->text();
        };
        listSpeaksAsItShows();
        QVERIFY(t.run([&] {
            listSpeaksAsItShows();
            const int percent = bar->valueInterface()->currentValue().toInt();
            if (!progress->text().startsWith(QString::number(percent) + u'%'))
                wrong << QStringLiteral("%1 spoken, %2 shown").arg(percent).arg(progress->text());
            percents << percent;
        }));
        listSpeaksAsItShows();
        wrong.removeDuplicates();
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(", ")));
        // The bar moves on once a second, and as a check ends.
        const int seconds = static_cast<int>(t.test->record()->seconds);
        QVERIFY2(percents.size() >= seconds,
                 qPrintable(QStringLiteral("%1 percents shown in %2 s").arg(percents.size()).arg(seconds)));
        QCOMPARE(bar->valueInterface()->currentValue().toInt(), 100);
        QCOMPARE(progress->text(), QStringLiteral("100%"));
    }

    // Stop, and closing the window, end the test between two exchanges; the
    // restore then puts back what the board held.
    void stoppingPutsTheBoardBackAsFound_data()
    {
        QTest::addColumn<bool>("byClosing");
        QTest::newRow("Stop") << false;
        QTest::newRow("closing the window") << true;
    }
    void stoppingPutsTheBoardBackAsFound()
    {
        QFETCH(bool, byClosing);
        TestBench t;
        t.setState();
        part<QCheckBox>(*t.test, "BoardTestQuick").setChecked(true);
        QVERIFY(t.run(t.stopInChannelMemory([&] {
            if (byClosing)
                t.test->close();
            else
                part(*t.test, "BoardTestStop").click();
        })));
        QVERIFY(t.stopped);
        QCOMPARE(t.test->isVisible(), !byClosing);
        QCOMPARE(listed(*t.test), listedAs(ListedChecks::states({{"channel memory", "interrupted"}})));
        const QString verdict = verdictOf(*t.test);
        QVERIFY2(QRegularExpression("^board test: interrupted, " + ListedChecks::of(ListedChecks::count() - 1)
                                    + " checks passed in \\d+\\.\\d s \\(floor \\d+\\.\\d s\\); recorded$")
                     .match(verdict)
                     .hasMatch(),
                 qPrintable(verdict));
        for (const QString &name : commandButtons)
            QVERIFY2(t.mainButton(name).isEnabled(), qPrintable(name));

        const TestBench::State after = t.readState();
        QCOMPARE(after.channels, QStringLiteral("256"));
        QCOMPARE(after.scene, QStringLiteral("42"));
        QCOMPARE(after.values, t.foundValues);
    }

    // Closing the window while the board is being put back lets the restore
    // finish; Stop there gives it up, and the restore says what it left. The
    // test is stopped in the first pattern first, for a restore of some
    // channels that lasts long enough to be seen under way.
    void closingDuringTheRestoreLetsItFinish_data()
    {
        QTest::addColumn<bool>("byClosing");
        QTest::newRow("closing the window") << true;
        QTest::newRow("Stop") << false;
    }
    void closingDuringTheRestoreLetsItFinish()
    {
        QFETCH(bool, byClosing);
        TestBench t;
        t.setState();
        part<QCheckBox>(*t.test, "BoardTestQuick").setChecked(true);
        bool done = false;
        QVERIFY(t.run([&] {
            const auto &memory = t.test->checks()[ListedChecks::at("channel memory")];
            if (!t.stopped && memory.state == BoardTest::CheckState::Running && memory.exchanges >= 20) {
                t.stopped = true;
                part(*t.test, "BoardTestStop").click();
            }
            const auto &restore = t.test->checks()[ListedChecks::at("restore")];
            // A dozen frames of 50 ms in, well past the half second in which
            // a second press is taken for the first one bouncing.
            if (done || restore.state != BoardTest::CheckState::Running || restore.exchanges < 12)
                return;
            done = true;
            if (byClosing)
                t.test->close();
            else
                part(*t.test, "BoardTestStop").click();
        }));
        QVERIFY(done);
        const QString restore = listed(*t.test)[ListedChecks::at("restore")];
        if (byClosing) {
            QCOMPARE(restore, QStringLiteral("restore: passed"));
            const TestBench::State after = t.readState();
            QCOMPARE(after.channels, QStringLiteral("256"));
            QCOMPARE(after.scene, QStringLiteral("42"));
            QCOMPARE(after.values, t.foundValues);
        } else {
            QVERIFY2(restore.startsWith(QStringLiteral("restore: interrupted: channel ")), qPrintable(restore));
            QVERIFY(t.test->checks()[ListedChecks::at("restore")].findings.size() > 1);
        }
    }

    // e&xit, or closing the main window, while a test runs asks first; with
    // no test running it ends the program at once, as ever. Each choice in
    // `choices` answers one more ending, asked for on the next turn of the
    // event loop while the test still runs.
    void endingDuringATest_data()
    {
        QTest::addColumn<bool>("byClosing");
        QTest::addColumn<bool>("testRuns");
        QTest::addColumn<QStringList>("choices");
        QTest::addColumn<bool>("quits");
        QTest::addColumn<bool>("putBack");
        const QStringList stop{"Stop and exit"}, now{"Exit now"}, cancel{"Cancel"};
        for (const bool byClosing : {false, true}) {
            const QByteArray how = byClosing ? "closing, " : "exit, ";
            QTest::newRow(how + "Stop and exit") << byClosing << true << stop << true << true;
            QTest::newRow(how + "Exit now") << byClosing << true << now << true << false;
            QTest::newRow(how + "Cancel") << byClosing << true << cancel << false << true;
            QTest::newRow(how + "Stop and exit, again Exit now") << byClosing << true << (stop + now) << true << false;
            QTest::newRow(how + "Stop and exit, again Cancel") << byClosing << true << (stop + cancel) << false << true;
            QTest::newRow(how + "no test") << byClosing << false << QStringList() << true << true;
        }
    }
    void endingDuringATest()
    {
        QFETCH(bool, byClosing);
        QFETCH(bool, testRuns);
        QFETCH(QStringList, choices);
        QFETCH(bool, quits);
        QFETCH(bool, putBack);
        const NoPause noPause;
        // The first pattern's read-back (the fifth read data) answered slowly,
        // so that the test is still in the channel memory check when the
        // window sees it there.
        TestBench t({"--fast", "--fault-command", "read-data", "--fault-every", "5", "--byte-delay", "1"});
        t.setState();
        part<QCheckBox>(*t.test, "BoardTestQuick").setChecked(true);
        t.bench.dialogs.choices = choices;
        const qsizetype endings = std::max<qsizetype>(choices.size(), 1);
        qsizetype asked = 0;
        const auto end = [&] {
            ++asked;
            if (byClosing)
                t.bench.window.close();
            else
                t.mainButton("Command3").click();
        };
        // The program's own event loop, as it ends: exec returns 0 when the
        // program quit, 1 when the test ended and the program went on a turn
        // after (a quit made as the test ended may finish the turn it came in).
        const int stayed = 1, stuck = 2;
        int turnsAfterTest = 0;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (!testRuns) {
                if (asked < endings)
                    end();
                return;
            }
            if (!t.test->running()) {
                if (++turnsAfterTest > 1)
                    QCoreApplication::exit(stayed);
                return;
            }
            if (asked < endings && (asked > 0 || t.test->checks()[ListedChecks::at("channel memory")].exchanges >= 5))
                end();
        });
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [&] { QCoreApplication::exit(stuck); });
        if (testRuns)
            part(*t.test, "BoardTestStart").click();
        watch.start(0);
        guard.start(120000);
        const int ended = QCoreApplication::exec();
        const bool runningAfter = t.test->running();
        watch.stop();
        guard.stop();

        QVERIFY(ended != stuck);
        QCOMPARE(ended == 0, quits);
        QCOMPARE(asked, endings);
        const QString question = "A board test is running. Stop it and put the board back first? "
                                 "[Stop and exit|Exit now|Cancel]";
        QCOMPARE(t.bench.dialogs.prompts, QStringList(choices.size(), question));
        // Exit now ends the run where it is, so that nothing is left using the port.
        QVERIFY(!runningAfter);
        if (!quits)
            QVERIFY(t.bench.window.isVisible());
        if (testRuns && putBack)
            QCOMPARE(listed(*t.test)[ListedChecks::at("restore")], QStringLiteral("restore: passed"));
        const TestBench::State after = t.readState();
        if (putBack) {
            QCOMPARE(after.channels, QStringLiteral("256"));
            QCOMPARE(after.scene, QStringLiteral("42"));
            QCOMPARE(after.values, t.foundValues);
        } else {
            const bool asFound = after.channels == QStringLiteral("256") && after.scene == QStringLiteral("42")
                && after.values == t.foundValues;
            QVERIFY(!asFound);
        }
    }

    // The test ends while the exit question is open: "Stop and exit" and
    // "Exit now" end the program at once, there being nothing left to stop;
    // Cancel keeps it, and no later test ends it unasked.
    void aTestThatEndsWhileTheQuestionIsOpen_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("quits");
        QTest::newRow("Stop and exit") << "Stop and exit" << true;
        QTest::newRow("Exit now") << "Exit now" << true;
        QTest::newRow("Cancel") << "Cancel" << false;
    }
    void aTestThatEndsWhileTheQuestionIsOpen()
    {
        QFETCH(QString, answer);
        QFETCH(bool, quits);
        const NoPause noPause;
        TestBench t;
        part<QCheckBox>(*t.test, "BoardTestQuick").setChecked(true);
        t.bench.dialogs.choices = {answer};
        t.bench.dialogs.whileChoosing = [&] {
            while (t.test->running())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        };
        const int stayed = 1, stuck = 2;
        bool asked = false;
        int turnsAfter = 0;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (!asked && t.test->running()) {
                asked = true;
                t.mainButton("Command3").click();
            } else if (asked && !t.test->running() && ++turnsAfter > 2) {
                QCoreApplication::exit(stayed);
            }
        });
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [&] { QCoreApplication::exit(stuck); });
        part(*t.test, "BoardTestStart").click();
        watch.start(0);
        guard.start(60000);
        const int ended = QCoreApplication::exec();
        watch.stop();
        QCOMPARE(ended, quits ? 0 : stayed);
        if (quits)
            return;
        // A whole test more: the answer given before has no say in it.
        t.bench.dialogs.whileChoosing = {};
        QVERIFY(t.run());
        QTimer::singleShot(200, [&] { QCoreApplication::exit(stayed); });
        QCOMPARE(QCoreApplication::exec(), stayed);
    }

    // Stop pressed twice within half a second (a double click) is one press:
    // the board is put back all the same. A Stop later than that gives the
    // putting back up, and the restore says what it left.
    void aDoubleClickOnStopIsOnePress_data()
    {
        QTest::addColumn<int>("apartMs");
        QTest::addColumn<bool>("putBack");
        QTest::newRow("120 ms apart") << 120 << true;
        QTest::newRow("700 ms apart") << 700 << false;
    }
    void aDoubleClickOnStopIsOnePress()
    {
        QFETCH(int, apartMs);
        QFETCH(bool, putBack);
        TestBench t;
        t.setState();
        part<QCheckBox>(*t.test, "BoardTestQuick").setChecked(true);
        // Late in the check: some 25 channels to put back, a second and more.
        bool stopped = false;
        QVERIFY(t.run([&] {
            const auto &memory = t.test->checks()[ListedChecks::at("channel memory")];
            if (stopped || memory.state != BoardTest::CheckState::Running || memory.exchanges < 25)
                return;
            stopped = true;
            part(*t.test, "BoardTestStop").click();
            QTimer::singleShot(apartMs, [&] { part(*t.test, "BoardTestStop").click(); });
        }));
        const QString restore = listed(*t.test)[ListedChecks::at("restore")];
        const TestBench::State after = t.readState();
        if (putBack) {
            QCOMPARE(restore, QStringLiteral("restore: passed"));
            QCOMPARE(after.channels, QStringLiteral("256"));
            QCOMPARE(after.scene, QStringLiteral("42"));
            QCOMPARE(after.values, t.foundValues);
        } else {
            QVERIFY2(restore.startsWith(QStringLiteral("restore: interrupted: ")), qPrintable(restore));
        }
    }

    // The log holds a test's records back and takes them in twice a second;
    // saved during the test, it still holds every exchange so far, the last
    // answer too, each record whole: at most the frame of the exchange under
    // way has no answer yet.
    void theLogSavedDuringATestHoldsEveryExchangeSoFar()
    {
        TestBench t;
        part<QCheckBox>(*t.test, "BoardTestQuick").setChecked(true);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("log.txt"));
        qsizetype exchangesSoFar = -1;
        QVERIFY(t.run([&] {
            const auto &checks = t.test->checks();
            if (exchangesSoFar >= 0 || checks[ListedChecks::at("scene")].exchanges < 3) // a few into the scene check
                return;
            exchangesSoFar = checks[ListedChecks::at("answers")].exchanges + checks[ListedChecks::at("scene")].exchanges;
            t.bench.dialogs.files << path;
            t.bench.window.saveLog();
        }));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
        const qsizetype sent = lines.filter(QRegularExpression(QStringLiteral("^Send \\d+ bytes$"))).size();
        const qsizetype answered = lines.filter(QRegularExpression(QStringLiteral("^Rec \\d+ bytes$"))).size();
        QVERIFY2(answered >= exchangesSoFar, qPrintable(QString::number(answered)));
        QVERIFY2(sent == answered || sent == answered + 1, qPrintable(QStringLiteral("%1 %2").arg(sent).arg(answered)));
        // The text ends with a record's value line and its line end.
        QVERIFY(lines.size() >= 3 && lines.last().isEmpty()
                && QRegularExpression(QStringLiteral("^(Send|Rec) \\d+ bytes$")).match(lines[lines.size() - 3]).hasMatch());
    }

    void leavingTheTestValuesLeavesThem()
    {
        TestBench t;
        t.setState();
        part<QCheckBox>(*t.test, "BoardTestQuick").setChecked(true);
        part<QCheckBox>(*t.test, "BoardTestKeep").setChecked(true);
        QCOMPARE(listed(*t.test)[ListedChecks::at("restore")], QStringLiteral("restore: waiting"));
        QVERIFY(t.run());
        QCOMPARE(listed(*t.test), listedAs(ListedChecks::states({{"restore", "not run"}})));
        const QString verdict = verdictOf(*t.test);
        QVERIFY2(verdict.startsWith((QStringLiteral("board test: passed, ") + ListedChecks::of(ListedChecks::count() - 1, 1) + QStringLiteral(" checks in "))), qPrintable(verdict));

        // The last scene, mode and channel values the test set; the channel it
        // left alone is as set.
        const TestBench::State after = t.readState();
        QCOMPARE(after.channels, QString::number(KeptValues::channelCount));
        QCOMPARE(after.scene, QString::number(KeptValues::scene));
        for (qsizetype i = 0; i < after.values.size(); ++i) {
            const auto [channel, value] = after.values[i];
            QCOMPARE(value, channel == KeptValues::untouched ? t.foundValues[i].second : KeptValues::channels.at(channel));
        }
    }

    // The window runs the board's own values as the last pattern, and the
    // earlier plan when asked to (for comparing the two): both leave the
    // board as found.
    void bothPlansPutTheBoardBack_data()
    {
        QTest::addColumn<bool>("separateRestore");
        QTest::addColumn<int>("restoreExchanges");
        QTest::newRow("the values found last") << false << 4;
        QTest::newRow("the earlier plan") << true << 27 + 2 + 3;
    }
    void bothPlansPutTheBoardBack()
    {
        QFETCH(bool, separateRestore);
        QFETCH(int, restoreExchanges);
        const NoPause noPause;
        TestBench t;
        t.setState();
        part<QCheckBox>(*t.test, "BoardTestQuick").setChecked(true);
        t.test->setSeparateRestore(separateRestore);
        QVERIFY(t.run());
        QCOMPARE(listed(*t.test), listedAs(ListedChecks::states()));
        QVERIFY(t.test->record());
        QCOMPARE(t.test->record()->separateRestore, separateRestore);
        QCOMPARE(t.test->record()->checks[ListedChecks::at("restore")].exchanges, restoreExchanges);
        const TestBench::State after = t.readState();
        QCOMPARE(after.channels, QStringLiteral("256"));
        QCOMPARE(after.scene, QStringLiteral("42"));
        QCOMPARE(after.values, t.foundValues);
    }

    void escapeClosesTheWindowOnlyWhenNoTestRuns()
    {
        TestBench t;
        QVERIFY(QTest::qWaitForWindowExposed(t.test));
        bool pressedWhileRunning = false, visibleAfter = false, runningAfter = false;
        QVERIFY(t.run([&] {
            if (pressedWhileRunning)
                return;
            pressedWhileRunning = true;
            QWidget *focus = t.test->focusWidget() ? t.test->focusWidget() : t.test;
            QTest::keyClick(focus, Qt::Key_Escape);
            visibleAfter = t.test->isVisible();
            runningAfter = t.test->running();
            part(*t.test, "BoardTestStop").click();
        }));
        QVERIFY(pressedWhileRunning);
        QVERIFY(visibleAfter);
        QVERIFY(runningAfter);
        QVERIFY(t.test->isVisible());
        QWidget *focus = t.test->focusWidget() ? t.test->focusWidget() : t.test;
        QTest::keyClick(focus, Qt::Key_Escape);
        QVERIFY(!t.test->isVisible());
        QVERIFY(t.bench.window.isVisible());
    }

    void theReportIsSavedAsJsonJUnitOrHtml()
    {
        TestBench t;
        part<QCheckBox>(*t.test, "BoardTestQuick").setChecked(true);
        QVERIFY(t.run());
        QTemporaryDir dir;
        const QString json = dir.filePath("report.json");
        const QString xml = dir.filePath("report.xml");
        const QString html = dir.filePath("report.htm");
        const QString unwritable = dir.filePath("no such folder/report.json");
        t.bench.dialogs.files << json << xml << html << unwritable;
        for (int i = 0; i < 4; ++i)
            part(*t.test, "BoardTestSave").click();
        QCOMPARE(t.bench.dialogs.prompts.size(), 4);
        QVERIFY2(t.bench.dialogs.prompts[0].startsWith("Save report ["), qPrintable(t.bench.dialogs.prompts[0]));
        QCOMPARE(t.bench.dialogs.filters[0],
                 "JSON report (*.json);;JUnit XML (*.xml);;HTML page (*.html *.htm);;All files (*)");

        QFile htmlFile(html);
        QVERIFY(htmlFile.open(QIODevice::ReadOnly));
        const QByteArray page = htmlFile.readAll();
        QVERIFY2(page.startsWith("<!DOCTYPE html>") && page.contains("\u2713 PASSED"), page.constData());

        QFile jsonFile(json);
        QVERIFY(jsonFile.open(QIODevice::ReadOnly));
        QJsonParseError error;
        const QJsonObject report = QJsonDocument::fromJson(jsonFile.readAll(), &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(report["tool"].toString(), QStringLiteral("q417-test"));
        QCOMPARE(report["port"].toString(), t.bench.board.device());
        QCOMPARE(report["baud"].toInt(), 19200);
        QCOMPARE(report["verdict"].toString(), QStringLiteral("passed"));
        QStringList checks;
        for (const QJsonValue &check : report["checks"].toArray())
            checks << check["name"].toString() + ": " + check["status"].toString();
        QCOMPARE(checks, listedAs(ListedChecks::states()));

        QFile xmlFile(xml);
        QVERIFY(xmlFile.open(QIODevice::ReadOnly));
        QXmlStreamReader junit(&xmlFile);
        QStringList suites, cases;
        while (!junit.atEnd()) {
            if (junit.readNext() != QXmlStreamReader::StartElement)
                continue;
            const auto at = junit.attributes();
            if (junit.name() == u"testsuite")
                suites << QStringLiteral("%1 tests=%2 failures=%3 skipped=%4")
                              .arg(at.value("name"), at.value("tests"), at.value("failures"), at.value("skipped"));
            else if (junit.name() == u"testcase")
                cases << at.value("classname").toString() + u' ' + at.value("name").toString();
        }
        QVERIFY2(!junit.hasError(), qPrintable(junit.errorString()));
        QCOMPARE(suites, QStringList{"q417 board test tests=5 failures=0 skipped=0"});
        QCOMPARE(cases, (QStringList{"q417.board answers", "q417.board scene", "q417.board channel count",
                                     "q417.board channel memory", "q417.board restore"}));

        QCOMPARE(t.bench.dialogs.messages.size(), 1);
        const QString said = t.bench.dialogs.messages.first();
        QCOMPARE(said, "Cannot save the report to " + unwritable + ": the folder " + dir.filePath("no such folder")
                           + " does not exist");
        QVERIFY(!QFile::exists(unwritable));
    }

    // A scanner types the serial and ends it with Enter, which starts the
    // test; the report says which board, who tested it and where.
    void aScannedSerialStartsTheTestAndIsReported()
    {
        TestBench t;
        part<QCheckBox>(*t.test, "BoardTestQuick").setChecked(true);
        auto &serial = part<QLineEdit>(*t.test, "BoardTestSerial");
        auto &operatorName = part<QLineEdit>(*t.test, "BoardTestOperator");
        QTest::keyClicks(&operatorName, "Ann Smith");
        QVERIFY(t.run({}, [&] {
            QTest::keyClicks(&serial, "  SN-0042");
            QTest::keyClick(&serial, Qt::Key_Return);
            QVERIFY(t.test->running());
        }));
        QVERIFY2(verdictOf(*t.test).startsWith(("board test: passed, " + ListedChecks::of(ListedChecks::count()) + " checks in ")), qPrintable(verdictOf(*t.test)));
        QTemporaryDir dir;
        const QString json = dir.filePath("report.json");
        t.bench.dialogs.files << json;
        part(*t.test, "BoardTestSave").click();
        QFile file(json);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject report = QJsonDocument::fromJson(file.readAll()).object();
        QCOMPARE(report["serial"].toString(), QStringLiteral("SN-0042"));
        QCOMPARE(report["operator"].toString(), QStringLiteral("Ann Smith"));
        QCOMPARE(report["station"].toString(), QSysInfo::machineHostName());
    }

    // A report folder keeps every run's JSON, JUnit, log and page under a
    // name of the run's own, chosen once (Alt+D, or Choose…).
    void aReportFolderKeepsEveryRun()
    {
        TestBench t;
        part<QCheckBox>(*t.test, "BoardTestQuick").setChecked(true);
        QTemporaryDir dir;
        t.bench.dialogs.files << dir.path();
        part(*t.test, "BoardTestChooseFolder").click();
        auto &folder = part<QLineEdit>(*t.test, "BoardTestReportFolder");
        QCOMPARE(folder.text(), dir.path());
        QTest::keyClick(t.test, Qt::Key_D, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), &folder);
        QTest::keyClicks(&part<QLineEdit>(*t.test, "BoardTestSerial"), "SN-0042/7");
        QVERIFY(t.run());
        QVERIFY(t.bench.dialogs.messages.isEmpty());

        const QStringList kept = QDir(dir.path()).entryList(QDir::Files);
        QCOMPARE(kept.size(), 4);
        QStringList suffixes;
        for (const QString &name : kept) {
            QVERIFY2(QRegularExpression("^\\d{8}T\\d{6}Z-SN-0042_7\\.(json|xml|log|html)$").match(name).hasMatch(),
                     qPrintable(name));
            suffixes << name.section('.', -1);
        }
        QCOMPARE(suffixes, (QStringList{"html", "json", "log", "xml"}));
        const QString stem = dir.filePath(kept.first().section('.', 0, 0));
        QFile json(stem + ".json");
        QVERIFY(json.open(QIODevice::ReadOnly));
        const QJsonObject report = QJsonDocument::fromJson(json.readAll()).object();
        QCOMPARE(report["serial"].toString(), QStringLiteral("SN-0042/7"));
        QCOMPARE(report["verdict"].toString(), QStringLiteral("passed"));
        // The log holds the test's records as the traffic log shows them, from its first frame on.
        QFile log(stem + ".log");
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray records = log.readAll();
        QVERIFY2(records.startsWith("Send 1 bytes\n6 \nRec 2 bytes\n0 2 \n"), records.left(200).constData());
        int exchanges = 0;
        for (const QJsonValue check : report["checks"].toArray())
            exchanges += check["exchanges"].toInt();
        QCOMPARE(int(records.count("Send ")), exchanges);
    }

    // Files that cannot be written whole at the end are said, one line each,
    // and none is left half-written.
    void aReportFolderThatFillsUpIsSaid()
    {
        TestBench t;
        part<QCheckBox>(*t.test, "BoardTestQuick").setChecked(true);
        QTemporaryDir dir;
        part<QLineEdit>(*t.test, "BoardTestReportFolder").setText(dir.path());
        {
            const FileSizeLimit limit(1000);
            QVERIFY(limit.set());
            QVERIFY(t.run());
        }
        const QStringList logs = QDir(dir.path()).entryList({"*.log"}, QDir::Files);
        QCOMPARE(logs.size(), 1);
        const QString stem = dir.filePath(logs.first().chopped(4));
        QCOMPARE(t.bench.dialogs.messages.size(), 1);
        const QStringList said = t.bench.dialogs.messages.first().split(u'\n');
        QCOMPARE(said.size(), 4);
        const QStringList files{"log to " + stem + ".log", "report to " + stem + ".json",
                                "JUnit report to " + stem + ".xml", "HTML report to " + stem + ".html"};
        for (qsizetype i = 0; i < files.size(); ++i)
            QVERIFY2(said[i].startsWith("cannot write the " + files[i] + ": "), qPrintable(said[i]));
        // The log keeps the whole records that fitted.
        QFile log(stem + ".log");
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray records = log.readAll();
        QVERIFY2(records.size() <= 1000 && records.startsWith("Send 1 bytes\n6 \nRec 2 bytes\n0 2 \n")
                     && records.count('\n') % 2 == 0,
                 records.constData());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{logs.first()});
    }

    // What keeps a run from beginning is said where the verdict goes, and
    // nothing reaches the board: a report folder that is not there, a
    // serial number or an operator's name it cannot keep.
    void whatCannotBeKeptStartsNothing_data()
    {
        QTest::addColumn<QString>("folder");     // {DIR}: a folder of the test's own
        QTest::addColumn<QString>("serial");     // typed, then Enter
        QTest::addColumn<QString>("operatorName");
        QTest::addColumn<QString>("said");       // a pattern; {DIR} as above
        const auto exactly = [](const char *text) { return QRegularExpression::escape(QString::fromUtf8(text)); };
        QTest::newRow("a report folder that is not there")
            << "{DIR}/none" << "" << ""
            << "cannot write the report to {DIR}/none/[^/]+\\.json: the folder {DIR}/none does not exist; nothing was sent";
        QTest::newRow("a serial too long") << "" << QString(65, '7') << ""
                                           << exactly("Serial number is longer than 64 characters (65)");
        QTest::newRow("an operator's name with a line end")
            << "" << "SN-1" << "Ann\nSmith" << exactly("Operator holds a control character");
    }
    void whatCannotBeKeptStartsNothing()
    {
        QFETCH(QString, folder);
        QFETCH(QString, serial);
        QFETCH(QString, operatorName);
        QFETCH(QString, said);
        TestBench t;
        const qsizetype logged = t.logged.size();
        QTemporaryDir dir;
        part<QLineEdit>(*t.test, "BoardTestReportFolder").setText(folder.replace("{DIR}", dir.path()));
        part<QLineEdit>(*t.test, "BoardTestOperator").setText(operatorName);
        auto &serialField = part<QLineEdit>(*t.test, "BoardTestSerial");
        QTest::keyClicks(&serialField, serial);
        QTest::keyClick(&serialField, Qt::Key_Return);
        QTRY_VERIFY(!t.test->running());
        const QRegularExpression pattern(
            QRegularExpression::anchoredPattern(said.replace("{DIR}", QRegularExpression::escape(dir.path()))));
        QVERIFY2(pattern.match(verdictOf(*t.test)).hasMatch(), qPrintable(verdictOf(*t.test)));
        QCOMPARE(t.logged.size(), logged); // nothing went out
        for (const QString &name : commandButtons)
            QVERIFY2(t.mainButton(name).isEnabled(), qPrintable(name));
    }

    // The boards of the shared table, each in a quick test through the
    // window: the check that fails with the findings it must have, every
    // other passed, and the board put back.
    void everyBoardOfTheTable_data()
    {
        QTest::addColumn<BoardFault>("fault");
        for (const BoardFault &fault : boardFaults())
            QTest::newRow(fault.name) << fault;
    }
    void everyBoardOfTheTable()
    {
        QFETCH(BoardFault, fault);
        const NoPause noPause;
        TestBench t(QStringList{"--fast"} + fault.boardOptions);
        part<QCheckBox>(*t.test, "BoardTestQuick").setChecked(true);
        QVERIFY(t.run());
        QVERIFY(t.test->record());
        const BoardTest::RunRecord &record = *t.test->record();
        const bool found = !fault.failing.isEmpty() && fault.quickFindsIt;
        QStringList states = ListedChecks::states();
        if (found)
            states[ListedChecks::at(fault.failing)] = "failed: " + fault.findings.first();
        QCOMPARE(listed(*t.test), listedAs(states));
        if (found) {
            const BoardTest::CheckResult &failing = record.checks[ListedChecks::at(fault.failing)];
            QCOMPARE(BoardTest::textsOf(failing.findings), fault.findings);
            QCOMPARE(failing.summary, fault.quickSummary);
        }
        QCOMPARE(record.verdict, found ? BoardTest::Verdict::Failed : BoardTest::Verdict::Passed);
        QCOMPARE(record.checks[ListedChecks::at("restore")].exchanges, 4); // the mode and the scene, and their read-backs
    }

    void aStuckBitIsNamedInTheList()
    {
        const NoPause noPause;
        TestBench t({QStringLiteral("--fast"), QStringLiteral("--stuck-bit"), QStringLiteral("77:3:0")});
        part<QCheckBox>(*t.test, "BoardTestKeep").setChecked(true);
        QVERIFY(t.run());
        QCOMPARE(listed(*t.test), listedAs(ListedChecks::states({{"channel memory", "failed: channel 77: bit 3 stuck at 0"}, {"restore", "not run"}})));
        const QString verdict = verdictOf(*t.test);
        QVERIFY2(verdict.startsWith((QStringLiteral("board test: failed, ") + ListedChecks::of(ListedChecks::count() - 2, 1) + QStringLiteral(" checks passed in "))), qPrintable(verdict));
    }

    // The restore's finding is longer than the list's line: the list makes
    // room to show every check whole.
    void aLongFindingShowsWholeInTheList()
    {
        TestBench t({QStringLiteral("--fast"), QStringLiteral("--extra-bytes"), QStringLiteral("2"),
                     QStringLiteral("--fault-command"), QStringLiteral("read-scene"), QStringLiteral("--fault-frames"),
                     QStringLiteral("1")});
        part<QCheckBox>(*t.test, "BoardTestQuick").setChecked(true);
        QVERIFY(t.run());
        QCOMPARE(listed(*t.test)[ListedChecks::at("restore")],
                 QStringLiteral("restore: failed: scene: not read when the test began, so not put back (left at 170)"));
        QCoreApplication::processEvents();
        const auto &list = part<QListWidget>(*t.test, "BoardTestChecks");
        for (int i = 0; i < list.count(); ++i)
            QVERIFY2(list.viewport()->rect().contains(list.visualItemRect(list.item(i))), qPrintable(list.item(i)->text()));
    }

    // A board with three faults on channels the quick test reads (256 and
    // 257 share a cell: 257, written later, reads right): the map
    // fills in while the check runs and ends with each fault on its cell,
    // the banner says FAILED, and the list holds every finding.
    void theResultIsShownOnTheMapBannerAndList()
    {
        const NoPause noPause;
        TestBench t({QStringLiteral("--fast"), QStringLiteral("--stuck-bit"), QStringLiteral("17:3:0"),
                     QStringLiteral("--alias"), QStringLiteral("257:256"), QStringLiteral("--stuck-channel"),
                     QStringLiteral("5:0")});
        part<QCheckBox>(*t.test, "BoardTestQuick").setChecked(true);
        part<QCheckBox>(*t.test, "BoardTestKeep").setChecked(true);
        auto &map = part<QTableView>(*t.test, "BoardTestChannelMap");
        QAccessibleInterface *table = QAccessible::queryAccessibleInterface(&map);
        QCOMPARE(table->text(QAccessible::Name), QStringLiteral("Channel map"));
        const auto spoken = [&](int row, int column) {
            return table->tableInterface()->cellAt(row, column)->text(QAccessible::Name);
        };
        const auto banner = [&] { return part<QLabel>(*t.test, "BoardTestBannerHeadline").text(); };
        QCOMPARE(banner(), QStringLiteral("○ READY"));
        QStringList seen17, bannersSeen; // channel 17's cell, and the banner, as the test ran
        const auto look17 = [&] {
            if (seen17.isEmpty() || seen17.last() != spoken(0, 16))
                seen17 << spoken(0, 16);
        };
        // Each change of the cell, however many the window takes in at once.
        QObject::connect(map.model(), &QAbstractItemModel::dataChanged, &map, look17);
        QVERIFY(t.run(
            [&] {
                look17();
                if (!bannersSeen.contains(banner()))
                    bannersSeen << banner();
            },
            [&] {
                QTest::keyClicks(&part<QLineEdit>(*t.test, "BoardTestSerial"), "SN-0042");
                part(*t.test, "BoardTestStart").click();
            }));
        QVERIFY2(seen17.contains("channel 17: written, to be read back"), qPrintable(seen17.join(", ")));
        QVERIFY2(seen17.contains("channel 17: read back otherwise, to be judged"), qPrintable(seen17.join(", ")));
        QCOMPARE(bannersSeen.first(), QStringLiteral("▶ RUNNING"));
        QCOMPARE(banner(), QStringLiteral("✘ FAILED"));
        QVERIFY(part<QLabel>(*t.test, "BoardTestBannerDetail").text().startsWith(QStringLiteral("serial SN-0042 · ")));

        const struct {
            int row, column;
            const char *words;
        } cells[] = {{0, 16, "channel 17: stuck bit 3 low"},
                     {7, 31, "channel 256: answers for channel 257"},
                     {8, 0, "channel 257: passed"},
                     {0, 4, "channel 5: wrong value, wrote 5, read 0"},
                     {0, 0, "channel 1: passed"},
                     {15, 31, "channel 512: passed"},
                     {9, 11, "channel 300: not tested"}};
        for (const auto &cell : cells)
            QCOMPARE(spoken(cell.row, cell.column), QString::fromUtf8(cell.words));

        // Every finding, not only each check's first.
        const QStringList listed =
            part<QPlainTextEdit>(*t.test, "BoardTestFindings").toPlainText().split(u'\n', Qt::SkipEmptyParts);
        QStringList findings;
        for (const BoardTest::CheckResult &check : t.test->checks())
            for (const BoardTest::Finding &finding : check.findings)
                findings << check.name + ": " + finding.text;
        QCOMPARE(listed, findings);
        QVERIFY2(listed.contains("channel memory: channel 17: bit 3 stuck at 0"), qPrintable(listed.join(", ")));
        QVERIFY2(listed.contains("channel memory: channel 256: holds channel 257's value"), qPrintable(listed.join(", ")));
        QCOMPARE(listed.size(), 3);

        // Run again, the list and the map tell of the new run alone.
        QVERIFY(t.run());
        QCOMPARE(part<QPlainTextEdit>(*t.test, "BoardTestFindings").toPlainText().split(u'\n', Qt::SkipEmptyParts),
                 listed);
        for (const auto &cell : cells)
            QCOMPARE(spoken(cell.row, cell.column), QString::fromUtf8(cell.words));
    }
};

QTEST_MAIN(BoardTestWindowTest)
#include "test_board_test_window.moc"
