/*
 * Writes the record of a run as one JUnit test suite, streamed from top to bottom. The checks are
 * first counted by outcome, since the totals are attributes of the opening element and cannot be
 * filled in later. Then come the run's properties, a test case for each check, and the printed
 * lines that were gathered along the way. The counting and the branches that write the test cases
 * sort the states separately, so they must be changed together for the totals to match the
 * elements.
 */
#include "report/junit_report.h"

#include "report/json_report.h"

#include <QRegularExpression>
#include <QXmlStreamWriter>

namespace BoardTest {

namespace {

// The zone a time was taken in, as ISO 8601 writes it: "+01:00", "Z".
QString zoneOf(const QDateTime &time)
{
    const QString iso = isoWithZone(time);
    // Looks from the end, so it finds the sign of the offset before the hyphens of the date. In
    // "2026-12-15T09:30:00.000+01:00" the sign is at 23. The date's hyphens are at 4 and 7, so a
    // position of 10 or less means there is no zone, and the result is empty.
    const qsizetype at = iso.lastIndexOf(QRegularExpression(QStringLiteral("[Z+-]")));
    return at > 10 ? iso.mid(at) : QString();
}

} // namespace

QByteArray junitReport(const RunRecord &record)
{
    const RunIdentity &id = record.identity;
    int failures = 0;
    int errors = 0;
    int skipped = 0;
    for (const CheckResult &check : record.checks) {
        const QString status = reportStatus(check.state);
        failures += check.state == CheckState::Failed;
        // An interrupted check counts as an error, since it gave no judgement either way.
        errors += check.state == CheckState::Error || check.state == CheckState::Interrupted;
        // Compares the reported status, not the state, so that checks still waiting or running
        // when the test ended are counted too.
        skipped += status == stateName(CheckState::NotRun);
    }
    QByteArray xml;
    // The writer appends to xml, which is complete only after writeEndDocument. Attributes must
    // directly follow the start of their element, before any text or child, so the order of the
    // calls below matters.
    QXmlStreamWriter out(&xml);
    out.setAutoFormatting(true);
    out.writeStartDocument();
    out.writeStartElement(QStringLiteral("testsuite"));
    out.writeAttribute(QStringLiteral("name"), QStringLiteral("q417 board test"));
    out.writeAttribute(QStringLiteral("tests"), QString::number(record.checks.size()));
    out.writeAttribute(QStringLiteral("failures"), QString::number(failures));
    out.writeAttribute(QStringLiteral("errors"), QString::number(errors));
    out.writeAttribute(QStringLiteral("skipped"), QString::number(skipped));
    out.writeAttribute(QStringLiteral("time"), QString::number(record.seconds, 'f', 3));
    // As the Ant schema has it: the station's own time to the second, no
    // zone (that is a property below).
    out.writeAttribute(QStringLiteral("timestamp"), id.started.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")));
    // An unnamed station still gets a host name, so the attribute is never empty.
    out.writeAttribute(QStringLiteral("hostname"), id.station.isEmpty() ? QStringLiteral("localhost") : id.station);
    out.writeStartElement(QStringLiteral("properties"));
    // An empty element closes itself, so a property needs no writeEndElement of its own.
    const auto property = [&](const QString &name, const QString &value) {
        out.writeEmptyElement(QStringLiteral("property"));
        out.writeAttribute(QStringLiteral("name"), name);
        out.writeAttribute(QStringLiteral("value"), value);
    };
    const auto yesNo = [](bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); };
    if (!id.runId.isEmpty())
        property(QStringLiteral("run"), id.runId);
    property(QStringLiteral("tool"), id.tool);
    property(QStringLiteral("version"), id.version);
    property(QStringLiteral("serial"), id.serial);
    property(QStringLiteral("operator"), id.operatorName);
    property(QStringLiteral("port"), id.port);
    if (id.stablePort)
        property(QStringLiteral("port stable"), *id.stablePort);
    property(QStringLiteral("baud"), QString::number(id.baud));
    property(QStringLiteral("timestamp zone"), zoneOf(id.started));
    property(QStringLiteral("quick"), yesNo(record.quick));
    property(QStringLiteral("keep"), yesNo(record.keep));
    property(QStringLiteral("separate restore"), yesNo(record.separateRestore));
    property(QStringLiteral("channels tested"), QString::number(record.channelsTested.size()));
    if (record.keptIn)
        property(QStringLiteral("history"), keptName(record.keptIn->state));
    // Property names count from one: two patterns give "pattern 1" and "pattern 2".
    for (qsizetype p = 0; p < record.patterns.size(); ++p)
        property(QStringLiteral("pattern %1").arg(p + 1), record.patterns[p]);
    out.writeEndElement();
    // Collects one line per check during the loop, for the system-out element that can only be
    // written after the test cases.
    QStringList lines;
    for (const CheckResult &check : record.checks) {
        lines << checkLine(check);
        out.writeStartElement(QStringLiteral("testcase"));
        out.writeAttribute(QStringLiteral("classname"), QStringLiteral("q417.board"));
        out.writeAttribute(QStringLiteral("name"), check.name);
        out.writeAttribute(QStringLiteral("time"), QString::number(check.seconds, 'f', 3));
        const QStringList findings = textsOf(check.findings);
        if (check.state == CheckState::Failed) {
            out.writeStartElement(QStringLiteral("failure"));
            out.writeAttribute(QStringLiteral("type"), stateName(check.state));
            // The first finding serves as the headline, or the summary if there are no findings.
            // The body below holds all the findings, one to a line.
            out.writeAttribute(QStringLiteral("message"), findings.value(0, check.summary));
            out.writeCharacters(findings.join(u'\n'));
            out.writeEndElement();
        } else if (check.state == CheckState::Error || check.state == CheckState::Interrupted) {
            // A check that could not finish: never green.
            out.writeStartElement(QStringLiteral("error"));
            out.writeAttribute(QStringLiteral("type"), stateName(check.state));
            // The message is why the check could not finish. Findings it made before that still go
            // into the body.
            out.writeAttribute(QStringLiteral("message"), check.reason);
            out.writeCharacters(findings.join(u'\n'));
            out.writeEndElement();
        } else if (check.state != CheckState::Passed) {
            // Takes the states that remain: not run, left out, waiting and running. The element is
            // empty, so the writeEndElement after this chain closes the test case and not this
            // one.
            out.writeEmptyElement(QStringLiteral("skipped"));
            if (!check.summary.isEmpty())
                out.writeAttribute(QStringLiteral("message"), check.summary);
        }
        out.writeEndElement();
    }
    // What the test printed, check by check, and its verdict.
    lines << verdictLine(record);
    out.writeTextElement(QStringLiteral("system-out"), lines.join(u'\n') + u'\n');
    out.writeTextElement(QStringLiteral("system-err"), QString());
    out.writeEndElement();
    out.writeEndDocument();
    return xml;
}

} // namespace BoardTest
