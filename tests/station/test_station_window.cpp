// The operator's station on simulated boards, driven as a barcode scanner
// drives it: a serial number and Return into the field the keyboard is in.
// Two boards scanned in turn fill the sockets and keep their verdicts; the
// retest question, the attempt limit and a serial already in another socket
// stop a board before its first frame; an adapter lost or missing in one
// socket leaves the other alone; closing the window or a signal stops every
// socket and puts each board back; a socket's last run opens read only.

#include "board_faults.h"
#include "listed_checks.h"
#include "station_fixture.h"

#include "boardview/channel_map_model.h"
#include "history/history.h"
#include "run/ending_signals.h"
#include "serial/serial_link.h"
#include "station/shift_bar.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTableView>

#include <csignal>

namespace {

const BoardFault &faultNamed(const char *name)
{
    for (const BoardFault &fault : boardFaults())
        if (fault.name == QLatin1String(name))
            return fault;
    qFatal("no board fault %s", name);
}

const BoardFault &goodBoard() { return faultNamed("a good board"); }
const BoardFault &stuckBit() { return faultNamed("channel 65, bit 3 stuck at 0"); }

QStringList fast(const BoardFault &fault) { return QStringList{"--fast"} + fault.boardOptions; }

// Every exchange without the 50 ms pause before its answer is read: a
// quick test then takes a fraction of a second instead of ten.
struct NoPause {
    NoPause() { DMX::setSendPause(std::chrono::microseconds(0)); }
    ~NoPause() { DMX::setSendPause(DMX::defaultSendPause); }
};

// "SN-0001 · 10:41:07 · 0.3 s": the board, when its run started and how long it took.
QRegularExpression whoAndWhen(const QString &serial)
{
    return QRegularExpression(QStringLiteral("^%1 · \\d\\d:\\d\\d:\\d\\d · \\d+\\.\\d s$")
                                  .arg(QRegularExpression::escape(serial)));
}

std::vector<RunLine> historyOf(const StationFixture &station, const QString &serial = {})
{
    History history;
    if (history.open(std::get<HistoryTarget>(historyTarget(station.historyFile())), History::Use::Read))
        return {};
    return history.runs(RunFilter{.serial = serial});
}

QString accessibleName(QObject *object)
{
    QAccessibleInterface *spoken = QAccessible::queryAccessibleInterface(object);
    return spoken ? spoken->text(QAccessible::Name) : QString();
}

} // namespace

class StationWindowTest : public QObject {
    Q_OBJECT
private slots:
    // A good board and one with a stuck bit, scanned in turn: the keyboard
    // starts in socket 1, goes on to socket 2 as socket 1's test starts, and
    // each tile keeps its verdict; the shift's figures count both.
    void twoBoardsScannedInTurn()
    {
        NoPause noPause;
        QTemporaryDir reports;
        StationFixture station({fast(goodBoard()), fast(stuckBit())},
                               {"--quick", "--operator", "Ann Smith", "--report-dir", reports.path()});
        QVERIFY(QTest::qWaitForWindowActive(station.window.get()));
        QCOMPARE(station.keyboardField(), &station.tile(1).serialField());
        QCOMPARE(station.headline(1), QStringLiteral("○ READY"));
        QCOMPARE(station.detail(1), QStringList{"Scan a serial number"});

        station.scan(QStringLiteral("SN-0001"));
        QVERIFY(QTest::qWaitFor([&] { return station.keyboardField() == &station.tile(2).serialField(); }, 10000));
        station.scan(QStringLiteral("SN-0002"));
        QVERIFY(station.waitUntilAllIdle());

        QCOMPARE(station.headline(1), QStringLiteral("✔ PASSED"));
        const QStringList passed = station.detail(1);
        QCOMPARE(passed.size(), 3);
        QVERIFY2(whoAndWhen("SN-0001").match(passed[0]).hasMatch(), qPrintable(passed[0]));
        QCOMPARE(passed[1], ListedChecks::of(ListedChecks::count()) + QStringLiteral(" checks passed"));
        QCOMPARE(passed[2], QStringLiteral("recorded"));
        QCOMPARE(station.headline(2), QStringLiteral("✘ FAILED"));
        const QStringList failed = station.detail(2);
        QCOMPARE(failed.size(), 3);
        QVERIFY2(whoAndWhen("SN-0002").match(failed[0]).hasMatch(), qPrintable(failed[0]));
        QCOMPARE(failed[1], stuckBit().findings.first());
        QCOMPARE(failed[2], QStringLiteral("recorded"));
        // The last socket to end with the keyboard in a busy one takes it back.
        QCOMPARE(station.keyboardField(), &station.tile(1).serialField());
        QVERIFY(station.tile(1).serialField().text().isEmpty());

        // Each board was sent its test's frames and nothing besides.
        for (int socket : {1, 2})
            QCOMPARE(station.frames(socket), station.socket(socket).lastRecord()->exchanges());
        // Kept as q417-cmd keeps a run: in the history, and as files.
        const std::vector<RunLine> runs = historyOf(station);
        QCOMPARE(runs.size(), 2u);
        for (const RunLine &run : runs) {
            QCOMPARE(run.operatorName, QStringLiteral("Ann Smith"));
            QCOMPARE(run.verdict, run.serial == u"SN-0001" ? QStringLiteral("passed") : QStringLiteral("failed"));
        }
        for (const QString &serial : {QStringLiteral("SN-0001"), QStringLiteral("SN-0002")})
            QCOMPARE(QDir(reports.path())
                         .entryList({QStringLiteral("*Z-%1.json").arg(serial), QStringLiteral("*Z-%1.xml").arg(serial),
                                     QStringLiteral("*Z-%1.log").arg(serial), QStringLiteral("*Z-%1.html").arg(serial)},
                                    QDir::Files)
                         .size(),
                     4);

        QVERIFY2(QRegularExpression(QStringLiteral("^Since \\d\\d:\\d\\d: 2 boards tested, 1 passed, first-pass yield 50.0%$"))
                     .match(station.window->shift().sinceStart())
                     .hasMatch(),
                 qPrintable(station.window->shift().sinceStart()));
        QVERIFY(QTest::qWaitFor(
            [&] { return station.window->shift().today() == u"Today: first-pass yield 50.0% (1 of 2 boards)"; }, 10000));
    }

    // What a tile shows is what it says to a screen reader, and each control
    // has its key: Alt+N for socket N's field, and within a tile Alt+T, Alt+F
    // and Alt+M for its own Stop, Findings and Channel map.
    void aTileSaysWhatItShows()
    {
        NoPause noPause;
        StationFixture station({fast(stuckBit()), fast(goodBoard())}, {"--quick"});
        QVERIFY(QTest::qWaitForWindowActive(station.window.get()));
        station.scan(QStringLiteral("SN-0002"));
        QVERIFY(station.waitUntilIdle(1));
        SocketTile &tile = station.tile(1);
        QCOMPARE(accessibleName(&tile), QStringLiteral("Socket 1"));
        QCOMPARE(accessibleName(&tile.serialField()), QStringLiteral("Serial number"));
        for (QLabel *label : tile.findChildren<QLabel *>())
            if (label->isVisible())
                QCOMPARE(accessibleName(label), label->text());
        QCOMPARE(accessibleName(&const_cast<VerdictBanner &>(tile.banner())),
                 station.headline(1) + QStringLiteral(": ") + tile.banner().detail());
        QCOMPARE(accessibleName(tile.findChild<QProgressBar *>()), QStringLiteral("Progress"));
        const QStringList buttons{"Stop", "Findings…", "Channel map…"};
        QStringList named;
        for (QPushButton *button : {&tile.stopButton(), &tile.findingsButton(), &tile.mapButton()}) {
            named << accessibleName(button);
            QCOMPARE(button->text().remove(u'&'), accessibleName(button));
        }
        QCOMPARE(named, buttons);

        // Alt+2 takes the keyboard to socket 2; there Alt+F has no last run
        // to show, and in socket 1 it shows socket 1's.
        QTest::keyClick(station.window.get(), Qt::Key_2, Qt::AltModifier);
        QCOMPARE(station.keyboardField(), &station.tile(2).serialField());
        QTest::keyClick(station.keyboardField(), Qt::Key_F, Qt::AltModifier);
        QVERIFY(!station.window->findChild<QWidget *>(QStringLiteral("SocketFindingsWindow2")));
        QTest::keyClick(station.window.get(), Qt::Key_1, Qt::AltModifier);
        QCOMPARE(station.keyboardField(), &tile.serialField());
        QTest::keyClick(station.keyboardField(), Qt::Key_F, Qt::AltModifier);
        auto *findings = station.window->findChild<QWidget *>(QStringLiteral("SocketFindingsWindow1"));
        QVERIFY(findings && findings->isVisible());
    }

    // The last run's findings and channel map, from the tile, read only.
    void theLastRunsFindingsAndChannelMap()
    {
        NoPause noPause;
        StationFixture station({fast(stuckBit())}, {"--quick"});
        QVERIFY(QTest::qWaitForWindowActive(station.window.get()));
        QVERIFY(!station.tile(1).findingsButton().isEnabled());
        QVERIFY(!station.tile(1).mapButton().isEnabled());
        station.scan(QStringLiteral("SN-0065"));
        QVERIFY(station.waitUntilIdle(1));

        station.tile(1).findingsButton().click();
        auto *findings = station.window->findChild<QWidget *>(QStringLiteral("SocketFindingsWindow1"));
        QVERIFY(findings);
        QCOMPARE(findings->windowTitle(), QStringLiteral("Socket 1: findings of SN-0065"));
        auto *list = findings->findChild<QPlainTextEdit *>(QStringLiteral("BoardTestFindings"));
        QVERIFY(list->isReadOnly());
        QCOMPARE(list->toPlainText(), QStringLiteral("channel memory: ") + stuckBit().findings.first());

        station.tile(1).mapButton().click();
        auto *map = station.window->findChild<QWidget *>(QStringLiteral("SocketMapWindow1"));
        QVERIFY(map);
        QCOMPARE(map->windowTitle(), QStringLiteral("Socket 1: channel map of SN-0065"));
        const auto &model = *static_cast<const ChannelMapModel *>(
            map->findChild<QTableView *>(QStringLiteral("BoardTestChannelMap"))->model());
        QCOMPARE(model.words(65), QStringLiteral("channel 65: stuck bit 3 low"));
        QCOMPARE(model.words(64), QStringLiteral("channel 64: passed"));
        QCOMPARE(model.words(300), QStringLiteral("channel 300: not tested"));
        QVERIFY(!(model.flags(model.index(2, 0)) & Qt::ItemIsEditable));
        QTest::keyClick(map, Qt::Key_Escape);
        QVERIFY(!map->isVisible());
    }

    // A board that passed is tested again only when the operator says so;
    // No is the default. Nothing is sent until then.
    void theRetestQuestion_data()
    {
        QTest::addColumn<QStringList>("answers"); // none: Escape, or Enter on the default
        QTest::addColumn<bool>("testedAgain");
        QTest::newRow("No") << QStringList{"No"} << false;
        QTest::newRow("Escape") << QStringList{} << false;
        QTest::newRow("Yes") << QStringList{"&Yes"} << true;
    }
    void theRetestQuestion()
    {
        QFETCH(QStringList, answers);
        QFETCH(bool, testedAgain);
        NoPause noPause;
        StationFixture station({fast(goodBoard())}, {"--quick"});
        QVERIFY(QTest::qWaitForWindowActive(station.window.get()));
        station.scan(QStringLiteral("SN-0042"));
        QVERIFY(station.waitUntilIdle(1));
        QCOMPARE(station.headline(1), QStringLiteral("✔ PASSED"));
        const QString passedAt = station.socket(1).lastRecord()->identity.started.toString(QStringLiteral("HH:mm"));
        const int framesBefore = station.frames(1);
        QVERIFY(station.dialogs.prompts.isEmpty());

        station.dialogs.choices = answers;
        station.scan(QStringLiteral("SN-0042"));
        QVERIFY(station.waitUntilIdle(1));
        QCOMPARE(station.dialogs.prompts,
                 QStringList{QStringLiteral("Socket 1: SN-0042 passed at %1 today. Test it again? [No|&Yes]").arg(passedAt)});
        if (testedAgain) {
            QCOMPARE(station.headline(1), QStringLiteral("✔ PASSED"));
            QVERIFY(station.frames(1) > framesBefore);
            QCOMPARE(historyOf(station, QStringLiteral("SN-0042")).size(), 2u);
        } else {
            QCOMPARE(station.headline(1), QStringLiteral("⊘ NOT TESTED"));
            QCOMPARE(station.detail(1),
                     QStringList{QStringLiteral("SN-0042 passed at %1 today: not tested again").arg(passedAt)});
            QCOMPARE(station.frames(1), framesBefore);
            QCOMPARE(historyOf(station, QStringLiteral("SN-0042")).size(), 1u);
        }
        QCOMPARE(station.keyboardField(), &station.tile(1).serialField());
    }

    // A board that failed its attempts goes to repair: the next scan sends
    // nothing. A run whose adapter was missing sent nothing and is no attempt.
    void theAttemptLimit_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("attempts");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("3 attempts") << QStringList{} << 3 << "SN-0013 failed 3 times: take it to repair";
        QTest::newRow("--max-attempts 2") << QStringList{"--max-attempts", "2"} << 2
                                          << "SN-0013 failed 2 times: take it to repair";
    }
    void theAttemptLimit()
    {
        QFETCH(QStringList, options);
        QFETCH(int, attempts);
        QFETCH(QString, refusal);
        NoPause noPause;
        StationFixture station({fast(stuckBit()), std::nullopt}, QStringList{"--quick"} + options);
        QVERIFY(QTest::qWaitForWindowActive(station.window.get()));
        // Socket 2 has no adapter: SN-0013's run there sends nothing.
        station.tile(2).takeKeyboard();
        station.scan(QStringLiteral("SN-0013"));
        QVERIFY(station.waitUntilIdle(2));
        QCOMPARE(station.headline(2), QStringLiteral("⚠ ERROR"));
        for (int attempt = 1; attempt <= attempts; ++attempt) {
            station.tile(1).takeKeyboard();
            station.scan(QStringLiteral("SN-0013"));
            QVERIFY(station.waitUntilIdle(1));
            QCOMPARE(station.headline(1), QStringLiteral("✘ FAILED"));
        }
        const int frames = station.frames(1);
        station.tile(1).takeKeyboard();
        station.scan(QStringLiteral("SN-0013"));
        QVERIFY(station.waitUntilIdle(1));
        QCOMPARE(station.headline(1), QStringLiteral("⊘ NOT TESTED"));
        QCOMPARE(station.detail(1), QStringList{refusal});
        QCOMPARE(station.frames(1), frames);
        QCOMPARE(historyOf(station, QStringLiteral("SN-0013")).size(), static_cast<std::size_t>(attempts + 1));
        QVERIFY(station.dialogs.prompts.isEmpty());
    }

    // The same board cannot be in two sockets: the second scan is refused on
    // its own tile, and the socket testing it goes on until its own Stop.
    void aSerialAlreadyInAnotherSocket()
    {
        StationFixture station({goodBoard().boardOptions, goodBoard().boardOptions}, {"--quick"});
        QVERIFY(QTest::qWaitForWindowActive(station.window.get()));
        station.scan(QStringLiteral("SN-0042"));
        QVERIFY(station.waitUntilTesting(1));
        QCOMPARE(station.keyboardField(), &station.tile(2).serialField());
        station.scan(QStringLiteral("SN-0042"));
        QVERIFY(station.waitUntilIdle(2));
        QCOMPARE(station.headline(2), QStringLiteral("⊘ NOT TESTED"));
        QCOMPARE(station.detail(2), QStringList{"SN-0042 is already under test in socket 1"});
        QCOMPARE(station.frames(2), 0);
        QVERIFY(station.socket(1).testing());
        QCOMPARE(station.headline(1), QStringLiteral("▶ RUNNING"));

        // A scan into the busy socket is said there, and its test goes on.
        QTest::keyClick(station.window.get(), Qt::Key_1, Qt::AltModifier);
        QCOMPARE(station.keyboardField(), &station.tile(1).serialField());
        station.scan(QStringLiteral("SN-0043"));
        QCOMPARE(station.tile(1).note(), QStringLiteral("Socket 1 is busy with SN-0042: scan into a free socket"));
        QVERIFY(station.socket(1).testing());
        QCOMPARE(station.frames(2), 0);

        // Socket 1's Stop, by its keys from within socket 1, once its test
        // has changed the board.
        QVERIFY(QTest::qWaitFor([&] { return station.frames(1) > 40; }, 30000));
        QTest::keyClick(station.keyboardField(), Qt::Key_T, Qt::AltModifier);
        QVERIFY(station.waitUntilIdle(1));
        QCOMPARE(station.headline(1), QStringLiteral("■ INTERRUPTED"));
        QCOMPARE(station.detail(1).value(1), QStringLiteral("stopped before the end"));
        QCOMPARE(station.headline(2), QStringLiteral("⊘ NOT TESTED"));
        QVERIFY(station.tile(1).note().isEmpty());
        // Stopped, the board was put back.
        QCOMPARE(station.socket(1).lastRecord()->checks.at(ListedChecks::at("restore")).state,
                 BoardTest::CheckState::Passed);
    }

    // Refused before the first frame, on the tile, with nothing sent and
    // the keyboard left for the next scan.
    void refusalsOfTheSerialItself_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("not of the line's pattern") << "SN?12" << "SN?12 is not a serial number here";
        QTest::newRow("Return alone") << "" << "Scan the board's serial number";
    }
    void refusalsOfTheSerialItself()
    {
        QFETCH(QString, typed);
        QFETCH(QString, refusal);
        StationFixture station({fast(goodBoard())}, {"--serial-pattern", "SN-\\d{4}"});
        QVERIFY(QTest::qWaitForWindowActive(station.window.get()));
        station.scan(typed);
        QCOMPARE(station.headline(1), QStringLiteral("⊘ NOT TESTED"));
        QCOMPARE(station.detail(1), QStringList{refusal});
        QVERIFY(!station.socket(1).busy());
        QCOMPARE(station.keyboardField(), &station.tile(1).serialField());
        QCOMPARE(station.frames(1), 0);
        QVERIFY(historyOf(station).empty());
    }

    // A report folder that cannot take the run when the board is scanned
    // (gone since the station started) keeps the run from beginning: the tile
    // says why, nothing is sent, and the socket takes the next scan.
    void aReportFolderGoneKeepsTheRunFromBeginning()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("reports"));
        QVERIFY(QDir().mkpath(folder));
        NoPause noPause;
        StationFixture station({fast(goodBoard())}, {"--quick", "--report-dir", folder});
        QVERIFY(QTest::qWaitForWindowActive(station.window.get()));
        QVERIFY(QDir(folder).removeRecursively());
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();

        station.scan(QStringLiteral("SN-0042"));
        QVERIFY(station.waitUntilIdle(1));
        QCOMPARE(station.headline(1), QStringLiteral("⊘ NOT TESTED"));
        const QString said = station.detail(1).join(u'\n');
        QVERIFY2(said.contains(folder) && said.endsWith(QStringLiteral("; nothing was sent")), qPrintable(said));
        QCOMPARE(station.frames(1), 0);
        QCOMPARE(station.keyboardField(), &station.tile(1).serialField());

        QVERIFY(QFile::remove(folder));
        QVERIFY(QDir().mkpath(folder));
        station.scan(QStringLiteral("SN-0042"));
        QVERIFY(station.waitUntilIdle(1));
        QCOMPARE(station.headline(1), QStringLiteral("✔ PASSED"));
        QVERIFY(station.frames(1) > 0);
    }

    // Without its history the station cannot keep its rules, nor record the
    // run: the board is refused, and the shift's bar says why.
    void aHistoryThatCannotBeReadRefusesTheBoard()
    {
        QTemporaryDir dir;
        const QString history = dir.filePath(QStringLiteral("history.sqlite3"));
        QFile notAHistory(history);
        QVERIFY(notAHistory.open(QIODevice::WriteOnly));
        notAHistory.write(QByteArray(4096, 'x'));
        notAHistory.close();
        StationFixture station({fast(goodBoard())}, {"--history", history});
        QVERIFY(QTest::qWaitForWindowActive(station.window.get()));
        station.scan(QStringLiteral("SN-0042"));
        QVERIFY(station.waitUntilIdle(1));
        QCOMPARE(station.headline(1), QStringLiteral("⊘ NOT TESTED"));
        const QString said = station.detail(1).join(u'\n');
        QVERIFY2(said.startsWith(QStringLiteral("The run history cannot be read, so SN-0042's earlier runs are not known: ")
                                 + history + QStringLiteral(": ")),
                 qPrintable(said));
        QCOMPARE(station.frames(1), 0);
        QVERIFY(QTest::qWaitFor(
            [&] { return station.window->shift().today().startsWith(QStringLiteral("Today: the run history cannot be read: ") + history); },
            10000));
    }

    // A socket's adapter pulled out mid-test ends that socket's run in error;
    // the other socket's board passes as if nothing happened.
    void aLostAdapterLeavesTheOtherSocketAlone()
    {
        NoPause noPause;
        StationFixture station({QStringList{"--fast", "--hangup-after", "40"}, fast(goodBoard())}, {"--quick"});
        QVERIFY(QTest::qWaitForWindowActive(station.window.get()));
        station.scan(QStringLiteral("SN-0001"));
        QVERIFY(QTest::qWaitFor([&] { return station.keyboardField() == &station.tile(2).serialField(); }, 10000));
        station.scan(QStringLiteral("SN-0002"));
        QVERIFY(station.waitUntilAllIdle());
        QCOMPARE(station.headline(1), QStringLiteral("⚠ ERROR"));
        QVERIFY2(station.detail(1).value(1).startsWith(QStringLiteral("port lost during ")),
                 qPrintable(station.detail(1).join(u'|')));
        QCOMPARE(station.detail(1).value(2), QStringLiteral("recorded"));
        QCOMPARE(station.headline(2), QStringLiteral("✔ PASSED"));
        QCOMPARE(station.socket(2).lastRecord()->verdict, BoardTest::Verdict::Passed);
    }

    // A socket without its adapter says so, sends nothing, and tries again
    // at the next scan, when the adapter is there.
    void aMissingAdapterIsTriedAgainAtTheNextScan()
    {
        NoPause noPause;
        StationFixture station({std::nullopt}, {"--quick"});
        QVERIFY(QTest::qWaitForWindowActive(station.window.get()));
        station.scan(QStringLiteral("SN-0042"));
        QVERIFY(station.waitUntilIdle(1));
        QCOMPARE(station.headline(1), QStringLiteral("⚠ ERROR"));
        const QStringList said = station.detail(1);
        QCOMPARE(said.size(), 4);
        QCOMPARE(said[0].section(QStringLiteral(" · "), 0, 0), QStringLiteral("SN-0042"));
        QCOMPARE(said[1], QStringLiteral("The adapter did not open: no such device (No such file or directory)"));
        QCOMPARE(said[2], QStringLiteral("Nothing was sent: check it, then scan again"));
        QCOMPARE(said[3], QStringLiteral("recorded"));
        // Not a board tested: it was sent nothing.
        QVERIFY(station.window->shift().sinceStart().endsWith(QStringLiteral(": 0 boards tested, 0 passed, first-pass yield –")));

        BoardProcess plugged({"--fast", "--link", station.unplugged(1)});
        QVERIFY(plugged.started());
        station.scan(QStringLiteral("SN-0042"));
        QVERIFY(station.waitUntilIdle(1));
        QCOMPARE(station.headline(1), QStringLiteral("✔ PASSED"));
        QVERIFY(plugged.lines(QStringLiteral("frame")).size() > 0);
    }

    // Closing the window, or a signal, stops every running socket and puts
    // each board back before the station ends.
    void endingStopsEverySocketAndPutsEachBoardBack_data()
    {
        QTest::addColumn<bool>("bySignal");
        QTest::newRow("closing the window") << false;
        QTest::newRow("SIGTERM") << true;
    }
    void endingStopsEverySocketAndPutsEachBoardBack()
    {
        QFETCH(bool, bySignal);
        StationFixture station({goodBoard().boardOptions, goodBoard().boardOptions, goodBoard().boardOptions},
                               {"--quick"});
        const EndingSignals endingSignals([&station] { station.window->requestEnd(); });
        QSignalSpy ended(station.window.get(), &StationWindow::ended);
        QVERIFY(QTest::qWaitForWindowActive(station.window.get()));
        station.scan(QStringLiteral("SN-0001"));
        QVERIFY(station.waitUntilTesting(1));
        station.scan(QStringLiteral("SN-0002"));
        QVERIFY(station.waitUntilTesting(2));
        // Each board has had some of its test's values by then.
        QVERIFY(QTest::qWaitFor([&] { return station.frames(1) > 40 && station.frames(2) > 40; }, 30000));
        if (bySignal)
            std::raise(SIGTERM);
        else
            QVERIFY(!station.window->close()); // open until the boards are back
        QVERIFY(ended.wait(30000) || ended.size() == 1);
        for (int socket : {1, 2}) {
            QCOMPARE(station.headline(socket), QStringLiteral("■ INTERRUPTED"));
            QCOMPARE(station.socket(socket).lastRecord()->checks.at(ListedChecks::at("restore")).state,
                     BoardTest::CheckState::Passed);
        }
        // The idle socket was sent nothing, and nothing begins any more.
        QCOMPARE(station.frames(3), 0);
        station.tile(3).takeKeyboard();
        station.scan(QStringLiteral("SN-0003"));
        QCOMPARE(station.headline(3), QStringLiteral("⊘ NOT TESTED"));
        QCOMPARE(station.frames(3), 0);
    }
};

QTEST_MAIN(StationWindowTest)
#include "test_station_window.moc"
