// q417-cmd test with several ports, as a production line runs it: every board
// at once against its own simulated board, each line marked with its board,
// a verdict per board and a summary, the most serious status, each board's
// own files, and Ctrl+C putting every board back.

#include "board_process.h"
#include "listed_checks.h"
#include "program_run.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>
#include <vector>

namespace {

// The lines of one board, without its mark.
QStringList linesFor(const QStringList &lines, const QString &board)
{
    QStringList own;
    for (const QString &line : lines)
        if (line.startsWith(board + ": "))
            own << line.mid(board.size() + 2);
    return own;
}

// Its check lines only: "PASS answers (512 channels)" and the like.
QStringList checkLines(const QStringList &own)
{
    QStringList checks;
    for (const QString &line : own)
        if (line.contains(QRegularExpression("^(PASS|FAIL|ERROR|INTERRUPTED) ")))
            checks << line;
    return checks;
}

// The report in `folder` whose name ends in "-<name>.json".
QString reportNamed(const QString &folder, const QString &name)
{
    const QStringList found = QDir(folder).entryList({"*-" + name + ".json"}, QDir::Files);
    return found.size() == 1 ? QDir(folder).filePath(found.first()) : QString();
}

std::vector<std::unique_ptr<BoardProcess>> boards(const QList<QStringList> &faults)
{
    std::vector<std::unique_ptr<BoardProcess>> started;
    for (const QStringList &options : faults)
        started.push_back(std::make_unique<BoardProcess>(QStringList{"--fast"} + options));
    return started;
}

} // namespace

class CmdSeveralBoards : public QObject {
    Q_OBJECT
private slots:
    void everyBoardAtOnceEachJudgedOnItsOwn_data()
    {
        QTest::addColumn<QList<QStringList>>("faults");    // one simulated board each; "missing": no board there
        QTest::addColumn<QStringList>("verdicts");         // each board's verdict line starts so, in port order
        QTest::addColumn<QString>("summary");
        QTest::addColumn<int>("status");

        QTest::newRow("two good boards")
            << QList<QStringList>{{}, {}}
            << QStringList{("board test: passed, " + ListedChecks::of(ListedChecks::count()) + " checks in "), ("board test: passed, " + ListedChecks::of(ListedChecks::count()) + " checks in ")}
            << "2 of 2 boards passed" << 0;
        QTest::newRow("one with a stuck bit: failed, 4")
            << QList<QStringList>{{}, {"--stuck-bit", "7:3:1"}}
            << QStringList{("board test: passed, " + ListedChecks::of(ListedChecks::count()) + " checks in "), ("board test: failed, " + ListedChecks::of(ListedChecks::count() - 1) + " checks passed in ")}
            << "1 of 2 boards passed" << 4;
        QTest::newRow("a silent one and a missing one: lost comes first, 3")
            << QList<QStringList>{{"--stuck-bit", "7:3:1"}, {"--silent-after", "10"}, {"missing"}}
            << QStringList{("board test: failed, " + ListedChecks::of(ListedChecks::count() - 1) + " checks passed in "),
                           ("board test: error (stopped answering), " + ListedChecks::of(ListedChecks::count() - 4) + " checks passed in "),
                           ("board test: error (port lost), " + ListedChecks::of(0) + " checks passed in ")}
            << "0 of 3 boards passed" << 3;
    }
    void everyBoardAtOnceEachJudgedOnItsOwn()
    {
        QFETCH(QList<QStringList>, faults);
        QFETCH(QStringList, verdicts);
        QFETCH(QString, summary);
        QFETCH(int, status);

        QTemporaryDir dir;
        QList<QStringList> present;
        for (const QStringList &fault : faults)
            if (fault != QStringList{"missing"})
                present << fault;
        const auto simulated = boards(present);
        QStringList arguments, ports;
        for (qsizetype b = 0, s = 0; b < faults.size(); ++b) {
            const bool missing = faults[b] == QStringList{"missing"};
            if (!missing)
                QVERIFY(simulated[std::size_t(s)]->started());
            const QString port = missing ? dir.filePath("nothing-here") : simulated[std::size_t(s++)]->device();
            ports << port;
            arguments << "--port" << port;
        }
        // The first board goes by its serial, the others by their ports.
        const QString history = dir.filePath("history.sqlite3");
        arguments << "test" << "--quick" << "--serial" << ports[0] + "=Q417-0001" << "--report-dir" << dir.path()
                  << "--history" << history;
        const ProgramRun run = runCmd(arguments);
        QCOMPARE(run.status, status);

        const QStringList lines = linesOf(run.out);
        const QStringList marks = QStringList{"Q417-0001"} + ports.mid(1);
        // Every line is one board's; the verdicts come last, in port order, and the summary after them.
        QCOMPARE(lines.last(), summary);
        for (qsizetype b = 0; b < marks.size(); ++b) {
            const QString verdictLine = lines[lines.size() - 1 - marks.size() + b];
            QVERIFY2(verdictLine.startsWith(marks[b] + ": " + verdicts[b]), qPrintable(run.out));
        }
        for (const QString &line : lines.mid(0, lines.size() - 1)) {
            bool marked = false;
            for (const QString &mark : marks)
                marked = marked || line.startsWith(mark + ": ");
            QVERIFY2(marked, qPrintable(line));
        }
        // Each board's checks in their own order, however the boards' lines mix (a board that went
        // silent skips those left; one never opened has only its first).
        const QStringList names{"answers", "scene", "channel count", "channel memory", "restore"};
        for (qsizetype b = 0; b < marks.size(); ++b) {
            const QStringList checks = checkLines(linesFor(lines, marks[b]));
            qsizetype next = 0;
            for (const QString &check : checks) {
                while (next < names.size() && !check.contains(QRegularExpression("^[A-Z]+ " + names[next] + "[ :]")))
                    ++next;
                QVERIFY2(next < names.size(), qPrintable(checks.join('\n')));
            }
            QVERIFY2(!checks.isEmpty() && checks.first().contains(" answers"), qPrintable(checks.join('\n')));
        }

        // Each board's own report, under its serial or its port's name.
        for (qsizetype b = 0; b < marks.size(); ++b) {
            const QString name = b == 0 ? "Q417-0001" : QFileInfo(ports[b]).fileName();
            const QString report = reportNamed(dir.path(), name);
            QVERIFY2(!report.isEmpty(), qPrintable(QDir(dir.path()).entryList().join(' ')));
            const QJsonObject json = jsonFile(report);
            QCOMPARE(json["port"].toString(), ports[b]);
            QCOMPARE(json["serial"].toString(), b == 0 ? "Q417-0001" : "");
            QVERIFY2(verdicts[b].startsWith("board test: " + json["verdict"].toString()),
                     qPrintable(json["verdict"].toString()));
        }
        // Each board's run is in the history, every one written from its own thread into one file.
        const ProgramRun listed = runCmd({"history", "--json", "--history", history});
        QCOMPARE(listed.status, 0);
        QStringList recorded;
        for (const QJsonValue run : QJsonDocument::fromJson(listed.out.toUtf8()).array())
            recorded << run["port"].toString() + " " + run["serial"].toString() + " " + run["verdict"].toString();
        QStringList expected;
        for (qsizetype b = 0; b < ports.size(); ++b)
            expected << ports[b] + " " + (b == 0 ? "Q417-0001" : "") + " " + verdicts[b].section(' ', 2, 2).remove(',');
        recorded.sort();
        expected.sort();
        QCOMPARE(recorded, expected);

        // A stuck bit is its board's finding, nobody else's.
        const qsizetype stuck = faults.indexOf(QStringList{"--stuck-bit", "7:3:1"});
        for (qsizetype b = 0; b < marks.size(); ++b)
            QCOMPARE(linesFor(lines, marks[b]).contains("  channel 7: bit 3 stuck at 1"), b == stuck);
        if (faults.contains(QStringList{"missing"}))
            QVERIFY2(run.err.contains("q417-cmd: " + ports.last() + ": Cannot open " + ports.last()), qPrintable(run.err));
        else
            QCOMPARE(run.err, QString());
    }

    // Refused before anything is sent to any board.
    void aCommandLineThatCannotBeRunIsRefused_data()
    {
        QTest::addColumn<QStringList>("words"); // ./A and ./B: links to the two boards
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("status");
        QTest::newRow("several ports for commands")
            << QStringList{"--port", "./A", "--port", "./B", "read-scene"}
            << "q417-cmd: several ports go with the test command only (see q417-cmd --help)\n" << 64;
        QTest::newRow("one report file for several boards")
            << QStringList{"--port", "./A", "--port", "./B", "test", "--report", "r.json"}
            << "q417-cmd: --report goes with one port; with several, --report-dir keeps each board's files "
               "(see q417-cmd --help)\n" << 64;
        QTest::newRow("a serial that names no port")
            << QStringList{"--port", "./A", "--port", "./B", "test", "--serial", "Q417-0001"}
            << "q417-cmd: with several ports, --serial takes PORT=SERIAL, PORT as given to --port: Q417-0001 "
               "(see q417-cmd --help)\n" << 64;
        QTest::newRow("one serial for two boards")
            << QStringList{"--port", "./A", "--port", "./B", "test", "--serial", "./A=Q417-0001", "--serial", "./B=Q417-0001"}
            << "q417-cmd: --serial Q417-0001 is given for two boards (see q417-cmd --help)\n" << 64;
        QTest::newRow("two serials for one board")
            << QStringList{"--port", "./A", "--port", "./B", "test", "--serial", "./A=Q417-0001", "--serial", "./A=Q417-0002"}
            << "q417-cmd: --serial is given twice for ./A (see q417-cmd --help)\n" << 64;
        QTest::newRow("one port twice")
            << QStringList{"--port", "./A", "--port", "./B", "--port", "./A", "test"}
            << "q417-cmd: --port ./A is named twice (see q417-cmd --help)\n" << 64;
        QTest::newRow("a report folder that is not there")
            << QStringList{"--port", "./A", "--port", "./B", "test", "--serial", "./B=Q417-0002", "--report-dir",
                           "/nonexistent/reports"}
            << "q417-cmd: ./A: cannot write the report to /nonexistent/reports/STARTED-A.json: the folder "
               "/nonexistent/reports does not exist; nothing was sent\n" << 74;
    }
    void aCommandLineThatCannotBeRunIsRefused()
    {
        QFETCH(QStringList, words);
        QFETCH(QString, message);
        QFETCH(int, status);
        BoardProcess a({"--fast"}), b({"--fast"});
        QVERIFY(a.started() && b.started());
        // The ports by names of their own, so that the messages are known in full.
        QTemporaryDir dir;
        QVERIFY(QFile::link(a.device(), dir.filePath("A")) && QFile::link(b.device(), dir.filePath("B")));
        QVERIFY(QDir::setCurrent(dir.path()));
        const ProgramRun run = runCmd(words);
        QVERIFY(QDir::setCurrent(QDir::tempPath()));
        QCOMPARE(run.status, status);
        QString err = run.err;
        err.replace(QRegularExpression("/\\d{8}T\\d{6}Z-"), "/STARTED-");
        QCOMPARE(err, message);
        QCOMPARE(run.out, QString());
        QVERIFY(!a.waitForLines("frame", 1, 200));
        QVERIFY(!b.waitForLines("frame", 1, 200));
    }

    // Ctrl+C, or standard output closed by its reader (q417-cmd ... | head
    // -n 1), stops every board and puts each back as it was found: 130.
    void anEndingRequestPutsEveryBoardBack_data()
    {
        QTest::addColumn<bool>("closeOutput");
        QTest::newRow("Ctrl+C") << false;
        QTest::newRow("standard output closed after its first line") << true;
    }
    void anEndingRequestPutsEveryBoardBack()
    {
        QFETCH(bool, closeOutput);
        BoardProcess a({"--fast"}), b({"--fast"});
        QVERIFY(a.started() && b.started());
        for (const BoardProcess *board : {&a, &b})
            QCOMPARE(runCmd({"--port", board->device(), "scene", "42", "channels", "2"}).status, 0);
        const int framesBefore = int(a.lines("frame").size());
        QProcess cmd;
        if (closeOutput) {
            // The reader takes one line, then goes.
            cmd.start(QStringLiteral("bash"),
                      {"-c", "\"$0\" --port \"$1\" --port \"$2\" test | head -n 1 > /dev/null; exit ${PIPESTATUS[0]}",
                       QStringLiteral(Q417_CMD_PATH), a.device(), b.device()});
            QVERIFY(cmd.waitForStarted());
        } else {
            cmd.start(QStringLiteral(Q417_CMD_PATH), {"--port", a.device(), "--port", b.device(), "test"});
            QVERIFY(cmd.waitForStarted());
            // 36 exchanges come before the channel memory check's first data frame.
            QVERIFY(a.waitForLines("frame", framesBefore + 46, 15000));
            QVERIFY(b.waitForLines("frame", 46, 15000));
            ::kill(static_cast<pid_t>(cmd.processId()), SIGINT);
        }
        QVERIFY(cmd.waitForFinished(60000));
        QCOMPARE(cmd.exitStatus(), QProcess::NormalExit);
        QCOMPARE(cmd.exitCode(), 130);
        // Well before each board's whole test: it was stopped.
        QVERIFY2(a.lines("frame").size() < framesBefore + 500, qPrintable(QString::number(a.lines("frame").size())));
        const QStringList lines = closeOutput ? QStringList() : linesOf(QString::fromUtf8(cmd.readAllStandardOutput()));
        for (const BoardProcess *board : {&a, &b}) {
            if (!closeOutput) {
                const QStringList own = linesFor(lines, board->device());
                QVERIFY2(own.filter(QRegularExpression("^INTERRUPTED channel memory \\(512 channels, 0 of 3 patterns\\)$"))
                                 .size() == 1,
                         qPrintable(lines.join('\n')));
                QVERIFY2(own.filter(QRegularExpression("^PASS restore \\(\\d+ channels, channel count 128, scene 42\\)$"))
                                 .size() == 1,
                         qPrintable(lines.join('\n')));
                QVERIFY(own.last().startsWith(("board test: interrupted, " + ListedChecks::of(ListedChecks::count() - 1) + " checks passed in ")));
            }
            const ProgramRun after = runCmd({"--port", board->device(), "read-scene", "read-channels"});
            QVERIFY2(after.out.contains("\nscene 42\n") && after.out.contains("\nchannel count 128\n"),
                     qPrintable(after.out));
        }
        if (!closeOutput)
            QCOMPARE(lines.last(), "0 of 2 boards passed");
    }

    // The exit status is the most serious board's, in the order 3, 4, 130,
    // 74: a board that failed outranks one interrupted, a lost port one that
    // failed.
    void theMostSeriousBoardGivesTheStatus_data()
    {
        QTest::addColumn<QStringList>("first");  // the first board's faults
        QTest::addColumn<QStringList>("second"); // the second's
        QTest::addColumn<bool>("interrupt");     // Ctrl+C once the first has ended
        QTest::addColumn<int>("status");
        QTest::newRow("failed and interrupted") << QStringList{"--no-reply"} << QStringList{"--fast"} << true << 4;
        QTest::newRow("lost and failed") << QStringList{"--fast", "--hangup-after", "40"}
                                         << QStringList{"--fast", "--stuck-bit", "65:3:0"} << false << 3;
    }
    void theMostSeriousBoardGivesTheStatus()
    {
        QFETCH(QStringList, first);
        QFETCH(QStringList, second);
        QFETCH(bool, interrupt);
        QFETCH(int, status);
        BoardProcess a(first), b(second);
        QVERIFY(a.started() && b.started());
        QProcess cmd;
        cmd.start(QStringLiteral(Q417_CMD_PATH), {"--port", a.device(), "--port", b.device(), "test", "--quick"});
        QVERIFY(cmd.waitForStarted());
        if (interrupt) {
            // The silent board gives up within its first frame's window.
            QString out;
            while (!out.contains(a.device() + ": ERROR answers: no answer")) {
                QVERIFY(cmd.waitForReadyRead(15000));
                out += QString::fromUtf8(cmd.readAllStandardOutput());
            }
            ::kill(static_cast<pid_t>(cmd.processId()), SIGINT);
        }
        QVERIFY(cmd.waitForFinished(60000));
        QCOMPARE(cmd.exitStatus(), QProcess::NormalExit);
        QCOMPARE(cmd.exitCode(), status);
    }
};

QTEST_GUILESS_MAIN(CmdSeveralBoards)
#include "test_board_test_many.moc"
