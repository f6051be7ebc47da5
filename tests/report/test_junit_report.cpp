// The JUnit XML as a strict reader takes it: every ending of a run (passed,
// failed, error, interrupted) valid against the Ant JUnit schema as
// report/junit.xsd states it, checked by xmllint; the time to the second
// without a zone, the zone a property, a type on every failure and error.

#include "report/junit_report.h"
#include "scripted_plan.h"

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

namespace {

// Runs a scripted board test to each of its endings, turns the record into JUnit XML and has
// xmllint judge it against the schema. One test takes each ending through the runner step by step
// and checks the report's time, properties and problem element; the other breaks a valid report by
// one text edit and expects a refusal. Both share a fixed run identity and drop the DMX send pause
// while they run, which the guard below sets to zero and puts back on leaving scope.
struct NoPause {
    NoPause() { DMX::setSendPause(std::chrono::microseconds(0)); }
    // Puts back the default, not the value it found, so an inner guard would end the zero pause of
    // an outer one.
    ~NoPause() { DMX::setSendPause(DMX::defaultSendPause); }
};

// The start carries 250 ms and a zone of 3600 s, so the tests can see the fraction left out of the
// timestamp and the zone written apart as +01:00.
BoardTest::RunIdentity identity()
{
    return {.tool = "q417-cmd",
            .version = "9.9.9",
            .port = "/dev/ttyUSB0",
            .baud = 19200,
            .started = QDateTime(QDate(2026, 12, 15), QTime(9, 30, 5, 250), QTimeZone(3600)),
            .serial = "SN-0042",
            .operatorName = "Ann",
            .station = "bench-3",
            .stablePort = std::nullopt,
            .runId = "0f5c2b8e-3d6a-4b7e-9c1d-2e3f4a5b6c7d"};
}

// What xmllint says of the file against the schema: nothing when it is valid.
QString schemaSays(const QByteArray &xml)
{
    // Removes the folder on every return, so it has to outlive the xmllint run that reads the file
    // in it.
    QTemporaryDir dir;
    QFile file(dir.filePath("report.xml"));
    if (!file.open(QIODevice::WriteOnly) || file.write(xml) != xml.size())
        return QStringLiteral("cannot write the report");
    // Closing flushes the buffered bytes; without it xmllint could read a report cut short.
    file.close();
    QProcess xmllint;
    // Validation messages go to standard error; merged, they come back through readAll() as the
    // reason a test prints.
    xmllint.setProcessChannelMode(QProcess::MergedChannels);
    xmllint.start(QStringLiteral("xmllint"), {"--noout", "--schema", Q417_JUNIT_SCHEMA, file.fileName()});
    // Also false when xmllint could not be started, so a machine without it gives a text here and
    // never passes for a valid report.
    if (!xmllint.waitForFinished(20000))
        return QStringLiteral("xmllint did not run: ") + xmllint.errorString();
    const QString said = QString::fromLocal8Bit(xmllint.readAll());
    return xmllint.exitCode() == 0 ? QString() : said;
}

} // namespace

class JUnitReportTest : public QObject {
    Q_OBJECT
private slots:
    void everyEndingIsValid_data()
    {
        QTest::addColumn<MemoryFaults>("faults");
        QTest::addColumn<bool>("silent");   // the board answers nothing
        QTest::addColumn<int>("stopAfter"); // Stop after this many exchanges; -1: never
        QTest::addColumn<QString>("problem"); // what the XML must hold
        MemoryFaults stuck;
        // Channel 65, bit 3, held at 0: the same three numbers come back in the failure message of
        // the "failed" row.
        stuck.stuckBits = {{65, {3, 0}}};
        QTest::newRow("passed") << MemoryFaults{} << false << -1 << "";
        QTest::newRow("failed") << stuck << false << -1 << R"(<failure type="failed" message="channel 65: bit 3 stuck at 0">)";
        QTest::newRow("error") << MemoryFaults{} << true << -1 << R"(<error type="error" message="no answer">)";
        QTest::newRow("interrupted") << MemoryFaults{} << false << 5 << R"(<error type="interrupted" message="interrupted">)";
    }
    void everyEndingIsValid()
    {
        QFETCH(MemoryFaults, faults);
        QFETCH(bool, silent);
        QFETCH(int, stopAfter);
        QFETCH(QString, problem);
        const NoPause noPause;
        ScriptedPlan bench(faults);
        if (silent)
            bench.board.silentFor = [](const Bytes &) { return true; };
        BoardTest::Runner runner = bench.plan({.quick = true, .keep = false, .baud = 19200});
        // The step limit ends the loop even if the runner never reports that it has finished.
        for (int step = 0; !runner.finished() && step < 20000; ++step) {
            // Steps count from 0, so with 5 the steps 0 to 4 run and stop() comes before the
            // sixth; -1 never matches. Stepping goes on after the stop until the runner says it is
            // finished.
            if (step == stopAfter)
                runner.stop();
            runner.step();
        }
        BoardTest::RunRecord record = runner.record(identity());
        // Set by hand after the run, as the source of the "history" property checked below as
        // "queued".
        record.keptIn = BoardTest::KeptIn{.state = BoardTest::KeptIn::State::Queued, .where = "h.sqlite3",
                                          .reason = "database is locked"};
        const QByteArray xml = BoardTest::junitReport(record);
        const QString said = schemaSays(xml);
        QVERIFY2(said.isEmpty(), qPrintable(said + QString::fromUtf8(xml)));
        QVERIFY(xml.contains(R"(timestamp="2026-12-15T09:30:05")"));
        QVERIFY(xml.contains(R"(<property name="timestamp zone" value="+01:00"/>)"));
        QVERIFY(xml.contains(R"(<property name="run" value="0f5c2b8e-3d6a-4b7e-9c1d-2e3f4a5b6c7d"/>)"));
        QVERIFY(xml.contains(R"(<property name="history" value="queued"/>)"));
        QVERIFY2(xml.contains(problem.toUtf8()), xml.constData());
        QVERIFY(xml.contains("<system-out>") && xml.contains("<system-err>"));
    }

    // The schema holds the rules: what breaks one is refused.
    void theSchemaRefusesWhatAStrictReaderRefuses_data()
    {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::newRow("a time with its fraction") << QByteArray(R"(timestamp="2026-12-15T09:30:05")")
                                                  << QByteArray(R"(timestamp="2026-12-15T09:30:05.250")");
        QTest::newRow("a time with its zone") << QByteArray(R"(timestamp="2026-12-15T09:30:05")")
                                              << QByteArray(R"(timestamp="2026-12-15T09:30:05+01:00")");
        QTest::newRow("a failure without a type") << QByteArray(R"(<failure type="failed" )") << QByteArray("<failure ");
        QTest::newRow("no standard error") << QByteArray("<system-err></system-err>") << QByteArray();
    }
    void theSchemaRefusesWhatAStrictReaderRefuses()
    {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        const NoPause noPause;
        MemoryFaults stuck;
        // The run has to fail, or the report would hold no failure element for the row that strips
        // its type.
        stuck.stuckBits = {{65, {3, 0}}};
        ScriptedPlan bench(stuck);
        QByteArray xml = BoardTest::junitReport(bench.ran({.quick = true, .keep = false, .baud = 19200}).record(identity()));
        // The untouched report must pass first: it shows that xmllint runs and that the refusal
        // below comes from the edit alone.
        QVERIFY(schemaSays(xml).isEmpty());
        // replace() does nothing when the text is not found, so this tells a row that no longer
        // fits the report from a schema that is too lax.
        QVERIFY(xml.contains(from));
        xml.replace(from, to);
        QVERIFY(!schemaSays(xml).isEmpty());
    }
};

QTEST_GUILESS_MAIN(JUnitReportTest)
#include "test_junit_report.moc"
