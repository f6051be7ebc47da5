// q417-cmd test ending otherwise than by itself, and outputs it cannot keep:
// a signal or a reader that goes away still leaves the board as it was found
// and every file written; an output that cannot be written stops the test
// before anything reaches the board; a file that fails during the test is
// said at the end, and turns only a pass into a failure.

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
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QSysInfo>
#include <QXmlStreamReader>

#include <csignal>
#include <grp.h>
#include <unistd.h>

namespace {

QStringList atSpeed1(const QString &device, const QStringList &words)
{
    return QStringList{"--port", device, "--speed", "1"} + words;
}

// A scene, a channel count and channel values no test writes, on channels
// the quick test writes (5, 512) and one it does not (300).
const QStringList distinct{"data", "5", "123", "data", "300", "77", "data", "512", "45", "scene", "42", "channels", "2"};

// The scene, the channel count, the 128 channels of mode 2, then all 512 in
// mode 0; the board is left in mode 2.
const QStringList boardState{"--channels", "128", "read-scene", "read-channels", "read-data",
                             "channels", "0", "read-data", "channels", "2"};

// The records of one test: how many exchanges they hold.
int exchangesLogged(const QByteArray &log)
{
    return log.isEmpty() ? 0 : int(log.count("\nSend ")) + int(log.startsWith("Send "));
}

} // namespace

class CmdTestEndings : public QObject {
    Q_OBJECT
private slots:
    void anEndingRequestPutsTheBoardBackAndWritesEverything_data()
    {
        QTest::addColumn<int>("signal");    // sent after ten channels of the channel memory check; 0: none
        QTest::addColumn<bool>("readFirstLineOnly"); // standard output read by `head -n 1`
        QTest::newRow("SIGTERM") << int(SIGTERM) << false;
        QTest::newRow("SIGHUP") << int(SIGHUP) << false;
        QTest::newRow("standard output closed after its first line") << 0 << true;
    }
    void anEndingRequestPutsTheBoardBackAndWritesEverything()
    {
        QFETCH(int, signal);
        QFETCH(bool, readFirstLineOnly);
        BoardProcess board({"--fast"});
        QVERIFY(board.started());
        QCOMPARE(runCmd(atSpeed1(board.device(), distinct)).status, 0);
        const ProgramRun found = runCmd(atSpeed1(board.device(), boardState));
        QCOMPARE(found.status, 0);
        QVERIFY2(found.out.contains("\nscene 42\n") && found.out.contains("\nchannel count 128\n"),
                 qPrintable(found.out));
        const int framesBefore = int(board.lines("frame").size());

        QTemporaryDir dir;
        const QString json = dir.filePath("report.json"), junit = dir.filePath("report.xml"),
                      log = dir.filePath("test.log");
        const QStringList test = atSpeed1(board.device(), {"test", "--quick", "--report", json, "--junit", junit,
                                                           "--log", log});
        QProcess cmd;
        if (readFirstLineOnly)
            cmd.start("/bin/bash", QStringList{"-c", "\"$0\" \"$@\" | head -n 1; exit ${PIPESTATUS[0]}",
                                               Q417_CMD_PATH} + test);
        else
            cmd.start(QStringLiteral(Q417_CMD_PATH), test);
        QVERIFY(cmd.waitForStarted());
        if (signal != 0) {
            // 36 exchanges come before the channel memory check's first data frame.
            QVERIFY(board.waitForLines("frame", framesBefore + 46, 15000));
            ::kill(static_cast<pid_t>(cmd.processId()), signal);
        }
        QVERIFY(cmd.waitForFinished(15000));
        QCOMPARE(cmd.exitStatus(), QProcess::NormalExit);
        QCOMPARE(cmd.exitCode(), 130);
        QCOMPARE(QString::fromUtf8(cmd.readAllStandardError()), QString());
        const QString out = QString::fromUtf8(cmd.readAllStandardOutput());
        if (readFirstLineOnly)
            QCOMPARE(out, "PASS answers (128 channels)\n");
        else
            QVERIFY2(out.contains(QRegularExpression(
                         "\nINTERRUPTED channel memory \\(27 channels, 0 of 3 patterns\\)\n"
                         "PASS restore \\(\\d+ channels, channel count 128, scene 42\\)\n"
                         "board test: interrupted, " + ListedChecks::of(ListedChecks::count() - 1) + " checks passed in ")),
                     qPrintable(out));

        // The reports say the test was interrupted and the board put back.
        const QJsonObject report = QJsonDocument::fromJson(fileBytes(json)).object();
        QCOMPARE(report["verdict"].toString(), "interrupted");
        const QJsonArray checks = report["checks"].toArray();
        QCOMPARE(checks.size(), ListedChecks::count());
        // A signal came during the channel memory check; a closed output, at the channel count's start.
        QCOMPARE(checks[3].toObject()["status"].toString(), readFirstLineOnly ? "not run" : "interrupted");
        QCOMPARE(checks[4].toObject()["name"].toString(), "restore");
        QCOMPARE(checks[4].toObject()["status"].toString(), "passed");
        QXmlStreamReader xml(fileBytes(junit));
        QVERIFY(xml.readNextStartElement());
        QCOMPARE(xml.name().toString(), "testsuite");
        QCOMPARE(xml.attributes().value("tests").toString(), "5");
        QCOMPARE(xml.attributes().value("failures").toString(), "0");
        QCOMPARE(xml.attributes().value("errors").toString(), "1"); // never green

        // The log holds a record of every frame the board received.
        const QByteArray records = fileBytes(log);
        QVERIFY(records.startsWith("Send 1 bytes\n6 \nRec "));
        QVERIFY(records.endsWith('\n'));
        QVERIFY(board.waitForLines("frame", framesBefore + exchangesLogged(records)));
        QCOMPARE(exchangesLogged(records), int(board.lines("frame").size()) - framesBefore);

        // The board as it was found, down to the channels beyond 128.
        const ProgramRun after = runCmd(atSpeed1(board.device(), boardState));
        QCOMPARE(after.status, 0);
        QCOMPARE(after.out, found.out);
    }

    // A second request during the restore gives it up: the reports say what
    // the test left changed, and the run is interrupted, not passed.
    void aSecondRequestGivesUpTheRestore()
    {
        BoardProcess board({"--fast"});
        QVERIFY(board.started());
        QTemporaryDir dir;
        const QString json = dir.filePath("report.json");
        QProcess cmd;
        cmd.start(QStringLiteral(Q417_CMD_PATH), atSpeed1(board.device(), {"test", "--quick", "--report", json}));
        QVERIFY(cmd.waitForStarted());
        // 36 exchanges come before the channel memory check's first data frame.
        QVERIFY(board.waitForLines("frame", 46, 15000));
        ::kill(static_cast<pid_t>(cmd.processId()), SIGINT);
        QVERIFY(board.waitForLines("frame", 46 + 3, 15000));
        const int framesAtSecond = int(board.lines("frame").size());
        ::kill(static_cast<pid_t>(cmd.processId()), SIGINT);
        QVERIFY(cmd.waitForFinished(15000));
        QCOMPARE(cmd.exitStatus(), QProcess::NormalExit);
        QCOMPARE(cmd.exitCode(), 130);
        // At most the exchange under way ends after the second request.
        QVERIFY(board.lines("frame").size() <= framesAtSecond + 1);
        const QJsonObject report = QJsonDocument::fromJson(fileBytes(json)).object();
        QCOMPARE(report["verdict"].toString(), "interrupted");
        const QJsonObject restore = report["checks"].toArray()[4].toObject();
        QCOMPARE(restore["status"].toString(), "interrupted");
        QStringList left;
        for (const QJsonValue finding : restore["findings"].toArray())
            left << finding["text"].toString();
        QVERIFY2(!left.isEmpty() && left.last() == "scene: left at 170, was 0", qPrintable(left.join('\n')));
        QVERIFY2(left.first().contains(QRegularExpression("^channel \\d+: left at \\d+, was 0$")), qPrintable(left.first()));
    }

    // Boards that answer otherwise than the protocol says: too long, or not at all after a while.
    void aBoardThatAnswersOtherwiseIsNeverPassed_data()
    {
        QTest::addColumn<QStringList>("board");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("lines");      // among the lines printed
        QTest::addColumn<QString>("verdictLine");    // the last line starts so
        QTest::addColumn<int>("frames");             // the board saw; 0: not counted
        QTest::newRow("3 bytes too many on every 6th answer") << QStringList{"--fast", "--extra-bytes", "3", "--fault-every", "6"}
            << 4 << QStringList{"  read scene after scene 255: 4 bytes, expected 1", "  channels 1: 4 bytes, expected 1"}
            << "board test: failed, " << 0;
        QTest::newRow("2 bytes too many on every read scene")
            << QStringList{"--fast", "--extra-bytes", "2", "--fault-command", "read-scene"} << 4
            << QStringList{"FAIL scene: 13 answers of the wrong length", "  read scene: 3 bytes, expected 1",
                           "  scene: not read when the test began, so not put back (left at 170)"}
            << ("board test: failed, " + ListedChecks::of(ListedChecks::count() - 2) + " checks passed in ") << 0;
        QTest::newRow("silent after 40 frames")
            << QStringList{"--fast", "--silent-after", "40"} << 4
            << QStringList{"ERROR channel memory: stopped answering", "  the board stopped answering (after data 4 4)",
                           "ERROR restore: stopped answering"}
            << ("board test: error (stopped answering), " + ListedChecks::of(ListedChecks::count() - 2) + " checks passed in ") << 40 + 3 + 3;
    }
    void aBoardThatAnswersOtherwiseIsNeverPassed()
    {
        QFETCH(QStringList, board);
        QFETCH(int, status);
        QFETCH(QStringList, lines);
        QFETCH(QString, verdictLine);
        QFETCH(int, frames);
        BoardProcess simulated(board);
        QVERIFY(simulated.started());
        const ProgramRun run = runCmd(atSpeed1(simulated.device(), {"test", "--quick"}));
        QCOMPARE(run.status, status);
        const QStringList printed = run.out.split('\n', Qt::SkipEmptyParts);
        for (const QString &line : lines)
            QVERIFY2(printed.contains(line), qPrintable(line + "\n--\n" + run.out));
        QVERIFY2(printed.last().startsWith(verdictLine), qPrintable(run.out));
        if (frames > 0) {
            QVERIFY(simulated.waitForLines("frame", frames));
            QCOMPARE(int(simulated.lines("frame").size()), frames);
        }
    }

    // A report folder keeps each run under a name of its own: when it
    // started, in UTC, and which board; every report says which board, who
    // tested it and where.
    void aReportFolderKeepsEveryRunUnderItsOwnName()
    {
        BoardProcess board({"--fast"});
        QVERIFY(board.started());
        QTemporaryDir dir;
        const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
        const ProgramRun run = runCmd(atSpeed1(board.device(), {"test", "--quick", "--serial", " SN-0042 ", "--operator",
                                                                "Ann Smith", "--report-dir", dir.path()}));
        const QDateTime after = QDateTime::currentDateTimeUtc();
        QCOMPARE(run.status, 0);
        const QStringList files = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
        QCOMPARE(files.size(), 4);
        const auto named = QRegularExpression("^(\\d{8}T\\d{6}Z)-SN-0042\\.html$").match(files.value(0));
        QVERIFY2(named.hasMatch(), qPrintable(files.join(' ')));
        const QString stem = files[0].chopped(5);
        QCOMPARE(files, (QStringList{stem + ".html", stem + ".json", stem + ".log", stem + ".xml"}));
        QDateTime started = QDateTime::fromString(named.captured(1), "yyyyMMdd'T'HHmmss'Z'");
        started.setTimeZone(QTimeZone::utc());
        QVERIFY2(started >= before && started <= after, qPrintable(named.captured(1)));

        const QJsonObject report = QJsonDocument::fromJson(fileBytes(dir.filePath(stem + ".json"))).object();
        QCOMPARE(report["serial"].toString(), "SN-0042");
        QCOMPARE(report["operator"].toString(), "Ann Smith");
        QCOMPARE(report["station"].toString(), QSysInfo::machineHostName());
        QCOMPARE(report["port"].toString(), board.device());
        QVERIFY(report["port_stable"].isNull()); // a pseudo-terminal has no /dev/serial/by-id name
        QCOMPARE(report["version"].toString(), Q417_PROJECT_VERSION);
        const QString junit = QString::fromUtf8(fileBytes(dir.filePath(stem + ".xml")));
        QVERIFY2(junit.contains(QStringLiteral(R"(hostname="%1")").arg(QSysInfo::machineHostName())), qPrintable(junit));
        QVERIFY2(junit.contains(R"(<property name="serial" value="SN-0042"/>)"), qPrintable(junit));
        QVERIFY2(junit.contains(R"(<property name="operator" value="Ann Smith"/>)"), qPrintable(junit));
        QVERIFY(fileBytes(dir.filePath(stem + ".log")).startsWith("Send 1 bytes\n6 \n"));
        const QString html = QString::fromUtf8(fileBytes(dir.filePath(stem + ".html")));
        QVERIFY2(html.contains("<td>SN-0042</td>") && html.contains("<td>Ann Smith</td>"), qPrintable(html));

        // A folder that is not there: said before the first frame.
        const int framesBefore = int(board.lines("frame").size());
        const ProgramRun missing = runCmd(atSpeed1(board.device(), {"test", "--quick", "--report-dir", dir.filePath("none")}));
        QCOMPARE(missing.status, 74);
        QVERIFY2(missing.err.contains("nothing was sent"), qPrintable(missing.err));
        QCOMPARE(int(board.lines("frame").size()), framesBefore);
    }

    // Three requests, of any kind: the third ends the program by its signal's
    // own action, without a word.
    void aThirdRequestEndsAtOnce()
    {
        BoardProcess board({"--fast"});
        QVERIFY(board.started());
        QProcess cmd;
        cmd.start(QStringLiteral(Q417_CMD_PATH), atSpeed1(board.device(), {"test", "--quick"}));
        QVERIFY(cmd.waitForStarted());
        QVERIFY(board.waitForLines("frame", 10, 15000));
        for (const int signal : {SIGHUP, SIGINT, SIGTERM})
            ::kill(static_cast<pid_t>(cmd.processId()), signal);
        QVERIFY(cmd.waitForFinished(15000));
        QCOMPARE(cmd.exitStatus(), QProcess::CrashExit);
    }

    // A test killed outright still leaves the records of what it did.
    void aTestThatDiesLeavesItsLog()
    {
        BoardProcess board({"--fast"});
        QVERIFY(board.started());
        QTemporaryDir dir;
        const QString log = dir.filePath("test.log");
        QProcess cmd;
        cmd.start(QStringLiteral(Q417_CMD_PATH), atSpeed1(board.device(), {"test", "--quick", "--log", log}));
        QVERIFY(cmd.waitForStarted());
        QVERIFY(board.waitForLines("frame", 30, 15000));
        cmd.kill();
        QVERIFY(cmd.waitForFinished(15000));
        const QByteArray records = fileBytes(log);
        QVERIFY(records.startsWith("Send 1 bytes\n6 \nRec "));
        // Every exchange but the one under way, at most, whole.
        QVERIFY2(exchangesLogged(records) >= 29, records.right(300).constData());
    }

    void anOutputThatCannotBeWrittenSendsNothing_data()
    {
        QTest::addColumn<QStringList>("outputs"); // {DIR}: a folder of the test's own; locked/ cannot be written
        QTest::addColumn<QString>("err");
        const QString missing = "the folder {DIR}/none does not exist; nothing was sent\n";
        const QString locked = "the folder {DIR}/locked cannot be written (no permission, or a read-only disk); "
                               "nothing was sent\n";
        QTest::newRow("a report in a missing folder")
            << QStringList{"--report", "{DIR}/none/r.json"}
            << "q417-cmd: cannot write the report to {DIR}/none/r.json: " + missing;
        QTest::newRow("a JUnit report in a missing folder")
            << QStringList{"--junit", "{DIR}/none/r.xml"}
            << "q417-cmd: cannot write the JUnit report to {DIR}/none/r.xml: " + missing;
        QTest::newRow("a log in a missing folder")
            << QStringList{"--log", "{DIR}/none/test.log"}
            << "q417-cmd: cannot write the log to {DIR}/none/test.log: " + missing;
        QTest::newRow("an HTML report in a missing folder")
            << QStringList{"--html", "{DIR}/none/report.html"}
            << "q417-cmd: cannot write the HTML report to {DIR}/none/report.html: " + missing;
        QTest::newRow("a report in a folder that cannot be written")
            << QStringList{"--report", "{DIR}/locked/r.json"}
            << "q417-cmd: cannot write the report to {DIR}/locked/r.json: " + locked;
        QTest::newRow("a JUnit report in a folder that cannot be written")
            << QStringList{"--junit", "{DIR}/locked/r.xml"}
            << "q417-cmd: cannot write the JUnit report to {DIR}/locked/r.xml: " + locked;
        QTest::newRow("a log in a folder that cannot be written")
            << QStringList{"--log", "{DIR}/locked/test.log"}
            << "q417-cmd: cannot write the log to {DIR}/locked/test.log: " + locked;
        QTest::newRow("a log that is a folder")
            << QStringList{"--report", "{DIR}/r.json", "--log", "{DIR}/locked"}
            << QString("q417-cmd: cannot write the log to {DIR}/locked: it is a folder; nothing was sent\n");
        QTest::newRow("a report over a file that cannot be written")
            << QStringList{"--log", "{DIR}/test.log", "--report", "{DIR}/locked/old.json"}
            << QString("q417-cmd: cannot write the report to {DIR}/locked/old.json: the file cannot be written "
                       "(no permission, or a read-only disk); nothing was sent\n");
    }
    void anOutputThatCannotBeWrittenSendsNothing()
    {
        QFETCH(QStringList, outputs);
        QFETCH(QString, err);
        BoardProcess board({"--fast"});
        QVERIFY(board.started());
        QTemporaryDir dir;
        outputs.replaceInStrings("{DIR}", dir.path());
        err.replace("{DIR}", dir.path());
        QVERIFY(QDir(dir.path()).mkdir("locked"));
        QFile old(dir.filePath("locked/old.json"));
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("{}\n") == 3);
        old.close();
        const auto readOnly = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
                              | QFile::ReadOther | QFile::ExeOther;
        QVERIFY(QFile::setPermissions(dir.filePath("locked/old.json"), QFile::ReadOwner | QFile::ReadGroup
                                                                           | QFile::ReadOther));
        QVERIFY(QFile::setPermissions(dir.filePath("locked"), readOnly));
        const auto unlock = qScopeGuard([&] { QFile::setPermissions(dir.filePath("locked"), readOnly | QFile::WriteOwner); });
        // Only the folder inside is locked, for whoever runs q417-cmd.
        QVERIFY(QFile::setPermissions(dir.path(), readOnly | QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther));

        QProcess cmd;
        // A folder's permissions bind everyone but root: as root, the test
        // runs q417-cmd as nobody.
        cmd.setChildProcessModifier([] {
            if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
                ::_exit(125);
        });
        cmd.start(QStringLiteral(Q417_CMD_PATH), QStringList{"--port", board.device(), "test", "--quick"} + outputs);
        QVERIFY(cmd.waitForFinished(10000));
        QCOMPARE(QString::fromLocal8Bit(cmd.readAllStandardError()), err);
        QCOMPARE(cmd.exitCode(), 74);
        QCOMPARE(cmd.readAllStandardOutput(), QByteArray());
        QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"locked"});
        QCOMPARE(fileBytes(dir.filePath("locked/old.json")), "{}\n");
        // Had anything reached the board, a frame or a stray byte would show by now.
        QTest::qWait(300);
        QCOMPARE(board.lines(), QStringList());
    }

    void oneFileNamedTwiceSendsNothing_data()
    {
        QTest::addColumn<QStringList>("outputs"); // run in a folder of its own, which holds d/ and its link l
        QTest::addColumn<QString>("err");
        const QString help = ", named for two outputs (see q417-cmd --help)\n";
        QTest::newRow("with and without ./") << QStringList{"--report", "./a.json", "--junit", "a.json"}
                                             << "q417-cmd: ./a.json and a.json are one file" + help;
        QTest::newRow("through ..") << QStringList{"--log", "d/a.log", "--report", "d/../d/a.log"}
                                    << "q417-cmd: d/../d/a.log and d/a.log are one file" + help;
        QTest::newRow("a symbolic link to the folder") << QStringList{"--junit", "l/a.xml", "--log", "d/a.xml"}
                                                       << "q417-cmd: l/a.xml and d/a.xml are one file" + help;
        QTest::newRow("a symbolic link to the file") << QStringList{"--report", "d/old", "--log", "old-link"}
                                                     << "q417-cmd: d/old and old-link are one file" + help;
    }
    void oneFileNamedTwiceSendsNothing()
    {
        QFETCH(QStringList, outputs);
        QFETCH(QString, err);
        BoardProcess board({"--fast"});
        QVERIFY(board.started());
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("d"));
        QVERIFY(QFile::link("d", dir.filePath("l")));
        QFile old(dir.filePath("d/old"));
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old\n") == 4);
        old.close();
        QVERIFY(QFile::link("d/old", dir.filePath("old-link")));
        QProcess cmd;
        cmd.setWorkingDirectory(dir.path());
        cmd.start(QStringLiteral(Q417_CMD_PATH), QStringList{"--port", board.device(), "test", "--quick"} + outputs);
        QVERIFY(cmd.waitForFinished(10000));
        QCOMPARE(QString::fromLocal8Bit(cmd.readAllStandardError()), err);
        QCOMPARE(cmd.exitCode(), 64);
        QCOMPARE(QDir(dir.filePath("d")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"old"});
        QCOMPARE(fileBytes(dir.filePath("d/old")), "old\n");
        QTest::qWait(300);
        QCOMPARE(board.lines(), QStringList());
    }

    // The log outgrows a file-size limit of 512 bytes during the test.
    void aLogCutShortIsSaidAtTheEnd_data()
    {
        QTest::addColumn<QStringList>("board");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("verdict");
        QTest::newRow("a board that fails keeps its 4") << QStringList{"--fast", "--stuck-bit", "5:3:0"} << 4
                                                         << ("board test: failed, " + ListedChecks::of(ListedChecks::count() - 1) + " checks passed in ");
        QTest::newRow("a board that passes gets 74") << QStringList{"--fast"} << 74
                                                      << ("board test: passed, " + ListedChecks::of(ListedChecks::count()) + " checks in ");
    }
    void aLogCutShortIsSaidAtTheEnd()
    {
        QFETCH(QStringList, board);
        QFETCH(int, status);
        QFETCH(QString, verdict);
        BoardProcess simulated(board);
        QVERIFY(simulated.started());
        QTemporaryDir dir;
        const QString log = dir.filePath("test.log");
        QProcess cmd;
        // The limit ends a process unless it ignores SIGXFSZ. It would hold the
        // run history back too: this run keeps none.
        cmd.start("/bin/sh", QStringList{"-c", "trap '' XFSZ; ulimit -f 1; exec \"$0\" \"$@\"", Q417_CMD_PATH}
                                 + atSpeed1(simulated.device(), {"test", "--quick", "--log", log, "--no-history"}));
        QVERIFY(cmd.waitForFinished(30000));
        QCOMPARE(cmd.exitStatus(), QProcess::NormalExit);
        QCOMPARE(cmd.exitCode(), status);
        const QString said = QString::fromLocal8Bit(cmd.readAllStandardError());
        QVERIFY2(said.startsWith("q417-cmd: cannot write the log to " + log + ": ") && said.count(u'\n') == 1
                     && said.endsWith(u'\n'),
                 qPrintable(said));
        const QString out = QString::fromUtf8(cmd.readAllStandardOutput());
        QVERIFY2(out.contains("\n" + verdict), qPrintable(out));
        // What went in before the limit stays, whole records only.
        const QByteArray records = fileBytes(log);
        QVERIFY2(records.startsWith("Send 1 bytes\n6 \nRec ") && records.endsWith('\n') && records.size() <= 512,
                 records.constData());
    }
};

QTEST_GUILESS_MAIN(CmdTestEndings)
#include "test_board_test_endings.moc"
