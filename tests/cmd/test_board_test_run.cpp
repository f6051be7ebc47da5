// q417-cmd test as a bench or a production line meets it: against the
// simulated board with a fault, the exit status, the lines on standard output,
// the JSON and JUnit reports as another program reads them, the log, and the
// board as the test leaves it.

#include "board_faults.h"
#include "board_process.h"
#include "kept_values.h"
#include "listed_checks.h"
#include "program_run.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <cmath>
#include <csignal>
#include <limits>
#include <map>

namespace {

using Run = ProgramRun;

const QStringList checkNames = BoardTest::checkNames();

// The findings printed under a check's FAIL line, each indented by two spaces.
QStringList findingsPrinted(const QStringList &lines, const QString &check)
{
    QStringList findings;
    const qsizetype at = lines.indexOf(
        QRegularExpression("(FAIL|ERROR|INTERRUPTED) " + QRegularExpression::escape(check) + "(: | \\().*"));
    for (qsizetype i = at + 1; at >= 0 && i < lines.size() && lines[i].startsWith("  "); ++i)
        findings << lines[i].mid(2);
    return findings;
}

struct JUnitCase {
    QString classname;
    QString name;
    double time = -1;
    bool failed = false;
    QString failureMessage;
    QString failureText;
    bool skipped = false;
    QString skippedMessage;
    bool errored = false;
    QString errorMessage;
    QString errorText;
};

struct JUnitSuite {
    QString error; // what made the file unreadable as JUnit XML
    QString name;
    int tests = -1, failures = -1, errors = -1, skipped = -1;
    double time = -1;
    QList<JUnitCase> cases;
};

JUnitSuite junitFile(const QString &path)
{
    JUnitSuite suite;
    QXmlStreamReader xml(fileBytes(path));
    if (!xml.readNextStartElement() || xml.name() != u"testsuite") {
        suite.error = QStringLiteral("no testsuite element first");
        return suite;
    }
    const QXmlStreamAttributes attributes = xml.attributes();
    suite.name = attributes.value("name").toString();
    suite.tests = attributes.value("tests").toInt();
    suite.failures = attributes.value("failures").toInt();
    suite.errors = attributes.value("errors").toInt();
    suite.skipped = attributes.value("skipped").toInt();
    suite.time = attributes.value("time").toDouble();
    while (xml.readNextStartElement()) {
        if (xml.name() != u"testcase") {
            xml.skipCurrentElement();
            continue;
        }
        JUnitCase testcase;
        testcase.classname = xml.attributes().value("classname").toString();
        testcase.name = xml.attributes().value("name").toString();
        testcase.time = xml.attributes().value("time").toDouble();
        while (xml.readNextStartElement()) {
            if (xml.name() == u"failure") {
                testcase.failed = true;
                testcase.failureMessage = xml.attributes().value("message").toString();
                testcase.failureText = xml.readElementText();
            } else if (xml.name() == u"error") {
                testcase.errored = true;
                testcase.errorMessage = xml.attributes().value("message").toString();
                testcase.errorText = xml.readElementText();
            } else if (xml.name() == u"skipped") {
                testcase.skipped = true;
                testcase.skippedMessage = xml.attributes().value("message").toString();
                xml.skipCurrentElement();
            } else {
                xml.skipCurrentElement();
            }
        }
        suite.cases << testcase;
    }
    if (xml.hasError())
        suite.error = xml.errorString();
    return suite;
}

// Both reports against what was printed: the verdict, each check's status
// and findings, and the JUnit XML saying what the JSON says.
void checkReports(const QString &json, const QString &junit, const QStringList &printed, const QString &verdict,
                  const QStringList &statuses)
{
    const QJsonObject report = jsonFile(json);
    QVERIFY2(!report.isEmpty(), qPrintable(QString::fromUtf8(fileBytes(json))));
    QCOMPARE(report["verdict"].toString(), verdict);
    const QJsonArray checks = report["checks"].toArray();
    QCOMPARE(checks.size(), ListedChecks::count());
    for (qsizetype i = 0; i < checks.size(); ++i) {
        const QJsonObject check = checks[i].toObject();
        QCOMPARE(check["name"].toString(), checkNames[i]);
        QCOMPARE(check["status"].toString(), statuses[i]);
        QStringList findings;
        for (const QJsonValue finding : check["findings"].toArray())
            findings << finding["text"].toString();
        QCOMPARE(findings, findingsPrinted(printed, checkNames[i]));
        if (statuses[i] == "failed")
            QVERIFY(!findings.isEmpty());
        if (statuses[i] == "passed" || statuses[i] == "not run")
            QVERIFY(findings.isEmpty());
    }

    const JUnitSuite suite = junitFile(junit);
    QCOMPARE(suite.error, QString());
    QCOMPARE(suite.name, "q417 board test");
    QCOMPARE(suite.tests, ListedChecks::count());
    QCOMPARE(suite.failures, int(statuses.count("failed")));
    // A check that could not finish is an error: such a run is never green.
    QCOMPARE(suite.errors, int(statuses.count("error") + statuses.count("interrupted")));
    QCOMPARE(suite.skipped, int(statuses.count("not run")));
    QVERIFY2(std::abs(suite.time - report["seconds"].toDouble()) < 0.002, qPrintable(QString::number(suite.time)));
    QCOMPARE(suite.cases.size(), ListedChecks::count());
    for (qsizetype i = 0; i < suite.cases.size(); ++i) {
        const JUnitCase &testcase = suite.cases[i];
        const QJsonObject check = checks[i].toObject();
        QCOMPARE(testcase.classname, "q417.board");
        QCOMPARE(testcase.name, checkNames[i]);
        QVERIFY2(std::abs(testcase.time - check["seconds"].toDouble()) < 0.002, qPrintable(testcase.name));
        QCOMPARE(testcase.failed, statuses[i] == "failed");
        QCOMPARE(testcase.errored, statuses[i] == "error" || statuses[i] == "interrupted");
        QCOMPARE(testcase.skipped, statuses[i] == "not run");
        const QStringList findings = findingsPrinted(printed, checkNames[i]);
        QCOMPARE(testcase.failed ? testcase.failureText : testcase.errorText, findings.join(u'\n'));
        if (testcase.failed)
            QCOMPARE(testcase.failureMessage, findings.value(0));
        if (testcase.errored)
            QCOMPARE(testcase.errorMessage, check["reason"].toString());
    }
}

// Values no test writes, on channels the quick test writes (1, 5, 17, 256,
// 512) and one it does not (300), a scene and 256 channels, so that "as
// found" means something.
const QStringList distinctValues{"data", "1", "11", "data", "5", "123", "data", "17", "170", "data", "256", "200",
                                 "data", "300", "77", "data", "512", "45", "scene", "42", "channels", "1"};

// What the board holds, as q417-cmd reads it back: scene, channel count, the
// first 256 channels, then all 512 in mode 0; it ends back in mode 1.
const QStringList readState{"--channels", "256", "read-scene", "read-channels", "read-data",
                            "channels", "0", "read-data", "channels", "1"};

// Channels 1, 5, 17, 256, 300 and 512 of the first whole read-data answer of
// 512 channels in a q417-cmd run's records.
QStringList someChannels(const QString &out)
{
    const QStringList lines = linesOf(out);
    const QStringList values = lines.value(lines.indexOf("Rec 513 bytes") + 1).split(u' ', Qt::SkipEmptyParts);
    QStringList some;
    for (const int channel : {1, 5, 17, 256, 300, 512})
        some << values.value(channel); // [0] is the start code
    return some;
}

QStringList onPortAtSpeed1(const QString &device, const QStringList &commands)
{
    return QStringList{"--port", device, "--speed", "1"} + commands;
}

} // namespace

class CmdBoardTest : public QObject {
    Q_OBJECT
private slots:
    void aBoardFaultGivesItsVerdict_data()
    {
        QTest::addColumn<QStringList>("board");      // the simulated board's options
        QTest::addColumn<QString>("speed");          // q417-cmd's --speed
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("out");        // every line before the verdict line
        QTest::addColumn<QString>("verdictLine");    // up to the time it took
        QTest::addColumn<QString>("verdict");        // the report's
        QTest::addColumn<QStringList>("statuses");   // the report's, check by check
        QTest::addColumn<QList<int>>("exchanges");   // the report's, check by check
        QTest::addColumn<double>("floor");           // the report's floor_seconds
        QTest::addColumn<double>("leastDelay");      // answer_delay_ms's median at least; NaN: none timed
        QTest::addColumn<QStringList>("testOptions"); // q417-cmd's besides --quick
        const auto row = [](const char *name, QStringList board, QString speed, int status, QStringList out,
                            QString verdictLine, QString verdict, QStringList statuses, QList<int> exchanges,
                            double floor, double leastDelay, QStringList testOptions = {}) {
            QTest::newRow(name) << board << speed << status << out << verdictLine << verdict << statuses << exchanges
                                << floor << leastDelay << testOptions;
        };
        // A quick test: 1 read-channels; the scene read, then 12 values
        // written and read; 3 modes set, counted and read; the channels read,
        // then 3 patterns on 27 channels each read back, the last of them the
        // values found; the mode and the scene put back and each read once.
        const std::map<QString, int> quickExchanges{
            {"answers", 1}, {"scene", 25}, {"channel count", 9}, {"channel memory", 85}, {"restore", 4}};
        QList<int> quickRun;
        for (const QString &check : checkNames)
            quickRun << quickExchanges.at(check);
        // Its floor at 19200 baud: 124 exchanges of 50 ms each, but for the
        // read-data answers, whose 11-bit bytes take longer on the wire: 4 of
        // 514 bytes (294.5 ms) in the channel memory check; 130, 258 and 514
        // bytes (74.5, 147.8, 294.5 ms) in the channel count check, each
        // followed by 30 ms for bytes beyond the count; and 30 ms after the
        // last answer for bytes beyond it.
        const double quickFloor = 7.665;
        const double none = std::numeric_limits<double>::quiet_NaN();
        const QString passed = "board test: passed, " + ListedChecks::of(ListedChecks::count()) + " checks in ";
        const QString oneFailed =
            "board test: failed, " + ListedChecks::of(ListedChecks::count() - 1) + " checks passed in ";
        const std::map<QString, QString> passLines{
            {"answers", "PASS answers (512 channels)"},
            {"scene", "PASS scene (12 values)"},
            {"channel count", "PASS channel count (3 modes)"},
            {"channel memory", "PASS channel memory (27 channels, 3 patterns)"},
            {"restore", "PASS restore (channel count 512, scene 0)"}};
        QStringList allPassLines;
        for (const QString &check : checkNames)
            allPassLines << passLines.at(check);

        // The faults of the board's memory every face is tried with.
        for (const BoardFault &fault : boardFaults()) {
            const bool found = !fault.failing.isEmpty() && fault.quickFindsIt;
            QStringList out;
            for (const QString &check : checkNames) {
                if (!found || check != fault.failing) {
                    out << passLines.at(check);
                    continue;
                }
                out << QStringLiteral("FAIL %1: %2").arg(check, fault.quickSummary);
                for (const QString &finding : fault.findings)
                    out << "  " + finding;
            }
            row(fault.name, QStringList{"--fast"} + fault.boardOptions, "1", found ? 4 : 0, out,
                found ? oneFailed : passed, found ? "failed" : "passed",
                found ? ListedChecks::states({{fault.failing, "failed"}}) : ListedChecks::states(), quickRun,
                quickFloor, 0);
        }
        // The earlier plan: the fixed patterns, then the 27 channels, the mode
        // and the scene put back and each read once; the restore's read data
        // (294.5 ms) and its 28 other exchanges more.
        QStringList earlierLines = allPassLines;
        earlierLines.last() = "PASS restore (27 channels, channel count 512, scene 0)";
        for (const char *fill : {"0", "77"})
            row(qPrintable(QStringLiteral("the earlier plan, every channel at %1").arg(fill)),
                {"--fast", "--fill", fill}, "1", 0, earlierLines, passed, "passed", ListedChecks::states(),
                {1, 25, 9, 85, 32}, 9.309, 0, {"--separate-restore"});
        // And what the line does.
        row("a board that answers 60 ms after the frame", {"--answer-gap", "60"}, "1", 0, allPassLines, passed,
            "passed", ListedChecks::states(), quickRun, quickFloor,
            55); // 60 ms less a data frame's and its answer's wire time (3.4 ms)
        row("a silent board, at 9600 baud", {"--no-reply"}, "0", 4,
            {"ERROR answers: no answer", "  no answer to read channels: check the port, the speed and the cable"},
            "board test: error (no answer), " + ListedChecks::of(0) + " checks passed in ", "error",
            ListedChecks::states({{"answers", "error"}}, "not run"), {1, 0, 0, 0, 0}, 0.05, none);
        // 40 frames answered: the first 35 exchanges and, in the channel
        // memory check, the channels read and 4 channels written; the 5th
        // channel's answer is cut off. Its floor is not counted. The restore
        // cannot run, and says what the test left changed.
        row("a hang-up mid-test", {"--fast", "--hangup-after", "40"}, "1", 3,
            {passLines.at("answers"), passLines.at("scene"), passLines.at("channel count"),
             "ERROR channel memory: port lost",
             "  port lost during data 5 5: Port {PORT} was lost (the device was removed)", "ERROR restore: port lost",
             "  channel 1: left at 1, was 0", "  channel 2: left at 2, was 0", "  channel 3: left at 3, was 0",
             "  channel 4: left at 4, was 0", "  channel 5: left at 5, was 0", "  scene: left at 170, was 0"},
            "board test: error (port lost), " + ListedChecks::of(ListedChecks::count() - 2) + " checks passed in ",
            "error", ListedChecks::states({{"channel memory", "error"}, {"restore", "error"}}), {1, 25, 9, 6, 0}, 2.701,
            0);
    }
    void aBoardFaultGivesItsVerdict()
    {
        QFETCH(QStringList, board);
        QFETCH(QString, speed);
        QFETCH(int, status);
        QFETCH(QStringList, out);
        QFETCH(QString, verdictLine);
        QFETCH(QString, verdict);
        QFETCH(QStringList, statuses);
        QFETCH(QList<int>, exchanges);
        QFETCH(double, floor);
        QFETCH(double, leastDelay);
        QFETCH(QStringList, testOptions);
        BoardProcess simulated(board);
        QVERIFY(simulated.started());
        out.replaceInStrings("{PORT}", simulated.device());
        QTemporaryDir dir;
        const QString json = dir.filePath("report.json"), junit = dir.filePath("report.xml"),
                      log = dir.filePath("test.log");
        const QDateTime before = QDateTime::currentDateTime();
        const Run run = runCmd(QStringList{"--port", simulated.device(), "--speed", speed, "test", "--quick", "--report",
                                           json, "--junit", junit, "--log", log}
                               + testOptions);
        const QDateTime after = QDateTime::currentDateTime();
        QCOMPARE(run.err, QString());
        QCOMPARE(run.status, status);
        QStringList lines = linesOf(run.out);
        QVERIFY(!lines.isEmpty());
        const QString last = lines.takeLast();
        QCOMPARE(lines, out);
        // "... in 7.8 s (floor 9.3 s)"
        const auto timing = QRegularExpression("^(.*in )(\\d+\\.\\d) s \\(floor (\\d+\\.\\d) s\\); recorded$").match(last);
        QVERIFY2(timing.hasMatch(), qPrintable(last));
        QCOMPARE(timing.captured(1), verdictLine);

        checkReports(json, junit, lines, verdict, statuses);
        if (QTest::currentTestFailed())
            return;
        const QJsonObject report = jsonFile(json);
        QCOMPARE(report["tool"].toString(), "q417-cmd");
        QCOMPARE(report["version"].toString(), Q417_PROJECT_VERSION);
        QCOMPARE(report["port"].toString(), simulated.device());
        const int baud = speed == "1" ? 19200 : 9600;
        QCOMPARE(report["baud"].toInt(), baud);
        // ISO 8601 with the zone it was taken in.
        const QString started = report["started"].toString();
        QVERIFY2(QRegularExpression("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d(\\.\\d{3})?(Z|[+-]\\d\\d:\\d\\d)$")
                     .match(started)
                     .hasMatch(),
                 qPrintable(started));
        const QDateTime startedAt = QDateTime::fromString(started, Qt::ISODateWithMs);
        QVERIFY2(startedAt >= before.addSecs(-1) && startedAt <= after, qPrintable(started));
        QStringList patterns;
        for (const QJsonValue pattern : report["patterns"].toArray())
            patterns << pattern.toString();
        QCOMPARE(patterns.size(), 3);
        QVERIFY(!patterns.contains(QString()));
        QCOMPARE(patterns.removeDuplicates(), 0);
        // The board's own values last, or the earlier plan's fixed patterns.
        const bool earlier = testOptions.contains("--separate-restore");
        QCOMPARE(patterns.last(), earlier ? "the channel number's high byte (channel 300: 1)"
                                          : "the value found, which puts the channel back (channel 300 found at 0: 0)");
        QCOMPARE(report["options"]["separate_restore"].toBool(), earlier);
        // What each channel tested was found at: the board's fill, or what a fault reads.
        const QJsonArray found = report["values_found"].toArray();
        QCOMPARE(found.size(), report["channels_tested"].toArray().size());
        const qsizetype fillAt = board.indexOf("--fill");
        if (fillAt >= 0 && board.size() == fillAt + 2)
            for (const QJsonValue value : found)
                QCOMPARE(value.toInt(), board[fillAt + 1].toInt());

        // Every exchange takes its 50 ms pause at least; the checks run one after another.
        const QJsonArray checks = report["checks"].toArray();
        double checkSeconds = 0;
        int allExchanges = 0;
        for (qsizetype i = 0; i < checks.size(); ++i) {
            const QJsonObject check = checks[i].toObject();
            QCOMPARE(check["exchanges"].toInt(), exchanges[i]);
            QVERIFY2(check["seconds"].toDouble() >= 0.05 * exchanges[i] - 0.001, qPrintable(checkNames[i]));
            checkSeconds += check["seconds"].toDouble();
            allExchanges += exchanges[i];
        }
        const double seconds = report["seconds"].toDouble();
        QVERIFY2(seconds >= checkSeconds - 0.005, qPrintable(QString::number(seconds)));
        QVERIFY2(std::abs(timing.captured(2).toDouble() - seconds) <= 0.051, qPrintable(last));
        // An answer still coming after its pause is watched 2 ms more at 19200 baud:
        // for a late board, up to that much an exchange.
        const double slack = board.contains("--answer-gap") ? 0.002 * allExchanges : 0;
        QVERIFY2(report["floor_seconds"].toDouble() > floor - 0.0005
                     && report["floor_seconds"].toDouble() < floor + slack + 0.0005,
                 qPrintable(QString::number(report["floor_seconds"].toDouble())));
        QCOMPARE(timing.captured(3), QString::number(report["floor_seconds"].toDouble(), 'f', 1));
        // From the frame's last byte to the answer's, less the answer's wire time.
        const QJsonObject delay = report["answer_delay_ms"].toObject();
        QVERIFY(delay.contains("median") && delay.contains("max"));
        if (std::isnan(leastDelay)) {
            QVERIFY(delay["median"].isNull() && delay["max"].isNull());
        } else if (!delay["median"].isNull()) {
            QVERIFY2(delay["median"].toDouble() >= leastDelay, qPrintable(QString::number(delay["median"].toDouble())));
            QVERIFY(delay["max"].toDouble() >= delay["median"].toDouble());
        } else {
            QVERIFY2(leastDelay == 0, "no answer was timed");
            QVERIFY(delay["max"].isNull());
        }

        // The log holds each exchange's records, LF line ends, nothing on standard output.
        const QByteArray records = fileBytes(log);
        QVERIFY(records.startsWith("Send 1 bytes\n6 \nRec "));
        QVERIFY(!records.contains('\r'));
        QVERIFY(records.endsWith('\n'));
        QCOMPARE(int(records.count("\nSend ") + 1), allExchanges);
        QVERIFY(!run.out.contains("Send "));
        // And the board received exactly those frames ("frame 6 | read channels | 19200 8N2"), at the speed reported.
        QVERIFY(simulated.waitForLines("frame", allExchanges));
        const QStringList frames = simulated.lines("frame");
        QCOMPARE(int(frames.size()), allExchanges);
        for (const QString &frame : frames)
            QVERIFY2(frame.endsWith(QStringLiteral("| %1 8N2").arg(baud)), qPrintable(frame));
    }

    void ctrlCStopsTheTestAndPutsTheBoardBack()
    {
        BoardProcess board({"--fast"});
        QVERIFY(board.started());
        QCOMPARE(runCmd(onPortAtSpeed1(board.device(), distinctValues)).status, 0);
        const Run found = runCmd(onPortAtSpeed1(board.device(), readState));
        QCOMPARE(found.status, 0);
        QVERIFY2(found.out.contains("\nscene 42\n") && found.out.contains("\nchannel count 256\n"),
                 qPrintable(found.out));
        QCOMPARE(someChannels(found.out), QStringList({"11", "123", "170", "200", "77", "45"}));
        const int framesBefore = int(board.lines("frame").size());

        QTemporaryDir dir;
        const QString json = dir.filePath("report.json"), junit = dir.filePath("report.xml");
        QProcess cmd;
        cmd.start(QStringLiteral(Q417_CMD_PATH),
                  onPortAtSpeed1(board.device(), {"test", "--quick", "--report", json, "--junit", junit}));
        QVERIFY(cmd.waitForStarted());
        // Ten channels into the channel memory check: 36 exchanges come before its first data frame.
        QVERIFY(board.waitForLines("frame", framesBefore + 46, 15000));
        ::kill(static_cast<pid_t>(cmd.processId()), SIGINT);
        QVERIFY(cmd.waitForFinished(15000));
        QCOMPARE(cmd.exitStatus(), QProcess::NormalExit);
        QCOMPARE(cmd.exitCode(), 130);
        QCOMPARE(QString::fromUtf8(cmd.readAllStandardError()), QString());
        QStringList lines = linesOf(QString::fromUtf8(cmd.readAllStandardOutput()));
        QVERIFY(!lines.isEmpty());
        const QString last = lines.takeLast();
        QCOMPARE(lines.mid(0, 4), QStringList({"PASS answers (256 channels)", "PASS scene (12 values)",
                                               "PASS channel count (3 modes)",
                                               "INTERRUPTED channel memory (27 channels, 0 of 3 patterns)"}));
        // Only the channels written before Ctrl+C are written back.
        const auto restored = QRegularExpression(R"(^PASS restore \((\d+) channels, channel count 256, scene 42\)$)")
                                  .match(lines.value(4));
        QVERIFY2(restored.hasMatch() && restored.captured(1).toInt() >= 10 && restored.captured(1).toInt() < 27,
                 qPrintable(lines.value(4)));
        QVERIFY2(last.startsWith("board test: interrupted, " + ListedChecks::of(ListedChecks::count() - 1) + " checks passed in "), qPrintable(last));
        checkReports(json, junit, lines, "interrupted", ListedChecks::states({{"channel memory", "interrupted"}}));
        if (QTest::currentTestFailed())
            return;

        // The board as it was found, down to the channels beyond 256.
        const Run after = runCmd(onPortAtSpeed1(board.device(), readState));
        QCOMPARE(after.status, 0);
        QCOMPARE(after.out, found.out);
    }

    void keepLeavesTheTestValues()
    {
        BoardProcess board({"--fast"});
        QVERIFY(board.started());
        QCOMPARE(runCmd(onPortAtSpeed1(board.device(), distinctValues)).status, 0);
        QTemporaryDir dir;
        const QString json = dir.filePath("report.json"), junit = dir.filePath("report.xml");
        const Run run =
            runCmd(onPortAtSpeed1(board.device(), {"test", "--quick", "--keep", "--report", json, "--junit", junit}));
        QCOMPARE(run.err, QString());
        QCOMPARE(run.status, 0);
        QStringList lines = linesOf(run.out);
        QVERIFY(!lines.isEmpty());
        const QString last = lines.takeLast();
        QCOMPARE(lines, QStringList({"PASS answers (256 channels)", "PASS scene (12 values)",
                                     "PASS channel count (3 modes)", "PASS channel memory (27 channels, 3 patterns)"}));
        QVERIFY2(last.startsWith("board test: passed, " + ListedChecks::of(ListedChecks::count() - 1, 1) + " checks in "), qPrintable(last));
        checkReports(json, junit, lines, "passed", ListedChecks::states({{"restore", "not run"}}));
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(junitFile(junit).cases.value(ListedChecks::at("restore")).skippedMessage, "left out");

        // The last values written; channel 300, not tested, as it was (77).
        const Run left = runCmd(onPortAtSpeed1(board.device(), {"read-scene", "read-channels", "read-data"}));
        QCOMPARE(left.status, 0);
        QVERIFY2(left.out.contains(QStringLiteral("\nscene %1\n").arg(KeptValues::scene))
                     && left.out.contains(QStringLiteral("\nchannel count %1\n").arg(KeptValues::channelCount)),
                 qPrintable(left.out));
        QStringList kept;
        for (const int channel : {1, 5, 17, 256, KeptValues::untouched, 512})
            kept << QString::number(channel == KeptValues::untouched ? 77 : KeptValues::channels.at(channel));
        QCOMPARE(someChannels(left.out), kept);
    }

    // A production line keeps a record of every board, also of one whose port
    // would not open.
    void aPortThatWillNotOpenStillGetsItsReport()
    {
        QTemporaryDir dir;
        const QString json = dir.filePath("report.json"), junit = dir.filePath("report.xml");
        const Run run = runCmd({"--port", dir.filePath("no-such-device"), "test", "--report", json, "--junit", junit});
        QCOMPARE(run.status, 3);
        QVERIFY2(run.err.contains(dir.filePath("no-such-device")), qPrintable(run.err));
        const QStringList lines = linesOf(run.out);
        QCOMPARE(lines.value(0), QStringLiteral("ERROR answers: port lost"));
        QVERIFY2(lines.value(1).startsWith("  cannot open the port: "), qPrintable(run.out));
        QVERIFY2(lines.value(2).startsWith("board test: error (port lost), " + ListedChecks::of(0) + " checks passed in 0.0 s (floor 0.0 s)"),
                 qPrintable(run.out));
        const QJsonObject report = jsonFile(json);
        QCOMPARE(report["verdict"].toString(), "error");
        QCOMPARE(report["reason"].toString(), "lost");
        QCOMPARE(report["checks"].toArray()[0].toObject()["status"].toString(), "error");
        QCOMPARE(report["checks"].toArray()[1].toObject()["status"].toString(), "not run");
        QCOMPARE(junitFile(junit).cases.size(), ListedChecks::count());
    }

    void usageErrorsSendNothing_data()
    {
        QTest::addColumn<QStringList>("arguments"); // after --port; {DIR} stands for a folder of its own
        QTest::addColumn<QString>("err");
        const QString help = " (see q417-cmd --help)\n";
        QTest::newRow("test with another command") << QStringList{"test", "--quick", "read-scene"}
                                                   << "q417-cmd: test runs on its own, without other commands" + help;
        QTest::newRow("another command, then test")
            << QStringList{"scene", "3", "test"} << "q417-cmd: test runs on its own, without other commands" + help;
        QTest::newRow("--quick without test")
            << QStringList{"--quick", "read-scene"} << "q417-cmd: --quick goes with the test command only" + help;
        QTest::newRow("--report without test") << QStringList{"read-scene", "--report", "{DIR}/report.json"}
                                               << "q417-cmd: --report goes with the test command only" + help;
        QTest::newRow("--report without a file name")
            << QStringList{"test", "--report"} << "q417-cmd: --report needs a file name" + help;
        QTest::newRow("a file named twice")
            << QStringList{"test", "--report", "{DIR}/out", "--log", "{DIR}/out"}
            << "q417-cmd: {DIR}/out is named for two outputs" + help;
        QTest::newRow("--timing with test")
            << QStringList{"--timing", "test"} << "q417-cmd: --timing does not go with test" + help;
        QTest::newRow("a serial of 65 characters")
            << QStringList{"test", "--serial", QString(65, '7')}
            << "q417-cmd: --serial is longer than 64 characters (65)" + help;
        QTest::newRow("a serial with a control character")
            << QStringList{"test", "--serial", "SN\x1b[2J"} << "q417-cmd: --serial holds a control character" + help;
        QTest::newRow("an empty operator") << QStringList{"test", "--operator", " "}
                                           << "q417-cmd: --operator needs a text" + help;
        QTest::newRow("--serial without test") << QStringList{"read-scene", "--serial", "SN-1"}
                                               << "q417-cmd: --serial goes with the test command only" + help;
        QTest::newRow("--html without test") << QStringList{"read-scene", "--html", "{DIR}/report.html"}
                                             << "q417-cmd: --html goes with the test command only" + help;
        QTest::newRow("an HTML report and a JUnit report in one file")
            << QStringList{"test", "--html", "{DIR}/out.html", "--junit", "{DIR}/./out.html"}
            << "q417-cmd: {DIR}/./out.html and {DIR}/out.html are one file, named for two outputs" + help;
        QTest::newRow("--separate-restore without test")
            << QStringList{"read-scene", "--separate-restore"}
            << "q417-cmd: --separate-restore goes with the test command only" + help;
        QTest::newRow("--report-dir without a folder")
            << QStringList{"test", "--report-dir"} << "q417-cmd: --report-dir needs a folder" + help;
    }
    void usageErrorsSendNothing()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, err);
        BoardProcess board({"--fast"});
        QVERIFY(board.started());
        QTemporaryDir dir;
        arguments.replaceInStrings("{DIR}", dir.path());
        err.replace("{DIR}", dir.path());
        const Run run = runCmd(QStringList{"--port", board.device()} + arguments);
        QCOMPARE(run.err, err);
        QCOMPARE(run.status, 64);
        QCOMPARE(run.out, QString());
        QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
        // Had anything reached the board, a frame or a stray byte would show by now.
        QTest::qWait(300);
        QCOMPARE(board.lines(), QStringList());
    }

    // A board that failed keeps its 4; only before the first frame is it 74.
    void anOutputThatCannotBeWrittenIsSaid_data()
    {
        QTest::addColumn<QStringList>("outputs");   // {DIR} stands for the folder with the old reports
        QTest::addColumn<bool>("fullDisk");         // standard output to /dev/full
        QTest::addColumn<bool>("fileSizeLimit");    // files limited to 512 bytes
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("err");           // how the line on standard error starts
        QTest::addColumn<int>("frames");            // what reached the board
        QTest::addColumn<QStringList>("files");     // the folder afterwards
        const QStringList old{"old.json", "old.xml"};
        // The silent board's test takes one exchange; its reports are over 512 bytes long.
        // The file-size limit would hold the run history back too: these runs keep none.
        // (An output that cannot be written at all sends nothing: see the
        // endings' test.)
        QTest::newRow("standard output on a full disk")
            << QStringList{"--report", "{DIR}/new.json"} << true << false << 4
            << "q417-cmd: cannot write to standard output: " << 1 << QStringList{"new.json", "old.json", "old.xml"};
        QTest::newRow("a JSON report over the file-size limit")
            << QStringList{"--report", "{DIR}/old.json", "--no-history"} << false << true << 4
            << "q417-cmd: cannot write the report to {DIR}/old.json: " << 1 << old;
        QTest::newRow("a JUnit report over the file-size limit")
            << QStringList{"--junit", "{DIR}/old.xml", "--no-history"} << false << true << 4
            << "q417-cmd: cannot write the JUnit report to {DIR}/old.xml: " << 1 << old;
        QTest::newRow("an HTML report over the file-size limit")
            << QStringList{"--html", "{DIR}/new.html", "--no-history"} << false << true << 4
            << "q417-cmd: cannot write the HTML report to {DIR}/new.html: " << 1 << old;
    }
    void anOutputThatCannotBeWrittenIsSaid()
    {
        QFETCH(QStringList, outputs);
        QFETCH(bool, fullDisk);
        QFETCH(bool, fileSizeLimit);
        QFETCH(int, status);
        QFETCH(QString, err);
        QFETCH(int, frames);
        QFETCH(QStringList, files);
        BoardProcess board({"--no-reply"});
        QVERIFY(board.started());
        QTemporaryDir dir;
        outputs.replaceInStrings("{DIR}", dir.path());
        err.replace("{DIR}", dir.path());
        const QByteArray oldJson = "{\"verdict\": \"passed\"}\n", oldXml = "<testsuite name=\"q417 board test\"/>\n";
        for (const auto &[name, bytes] : {std::pair{"old.json", oldJson}, std::pair{"old.xml", oldXml}}) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        }

        QProcess cmd;
        if (fullDisk)
            cmd.setStandardOutputFile(QStringLiteral("/dev/full"));
        const QStringList arguments = QStringList{"--port", board.device(), "test", "--quick"} + outputs;
        if (fileSizeLimit) // the limit ends a process unless it ignores SIGXFSZ
            cmd.start("/bin/sh", QStringList{"-c", "trap '' XFSZ; ulimit -f 1; exec \"$0\" \"$@\"", Q417_CMD_PATH}
                                     + arguments);
        else
            cmd.start(QStringLiteral(Q417_CMD_PATH), arguments);
        QVERIFY(cmd.waitForFinished(10000));
        QCOMPARE(cmd.exitStatus(), QProcess::NormalExit);
        QCOMPARE(cmd.exitCode(), status);
        const QString said = QString::fromLocal8Bit(cmd.readAllStandardError());
        QVERIFY2(said.startsWith(err) && said.count(u'\n') == 1 && said.endsWith(u'\n'), qPrintable(said));

        // The old reports whole, nothing half-written left beside them.
        QCOMPARE(fileBytes(dir.filePath("old.json")), oldJson);
        QCOMPARE(fileBytes(dir.filePath("old.xml")), oldXml);
        QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries, QDir::Name), files);
        QTest::qWait(300);
        QCOMPARE(int(board.lines("frame").size()), frames);
    }
};

QTEST_GUILESS_MAIN(CmdBoardTest)
#include "test_board_test_run.moc"
