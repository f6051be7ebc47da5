#include "report/junit_report.h"

#include "report/json_report.h"

#include <QXmlStreamWriter>

namespace BoardTest {

QByteArray junitReport(const RunRecord &record)
{
    const RunIdentity &id = record.identity;
    int failures = 0;
    int errors = 0;
    int skipped = 0;
    for (const CheckResult &check : record.checks) {
        const QString status = reportStatus(check.state);
        failures += check.state == CheckState::Failed;
        errors += check.state == CheckState::Error || check.state == CheckState::Interrupted;
        skipped += status == stateName(CheckState::NotRun);
    }
    QByteArray xml;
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
    out.writeAttribute(QStringLiteral("timestamp"), isoWithZone(id.started));
    out.writeAttribute(QStringLiteral("hostname"), id.station);
    out.writeStartElement(QStringLiteral("properties"));
    const auto property = [&](const QString &name, const QString &value) {
        out.writeEmptyElement(QStringLiteral("property"));
        out.writeAttribute(QStringLiteral("name"), name);
        out.writeAttribute(QStringLiteral("value"), value);
    };
    const auto yesNo = [](bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); };
    property(QStringLiteral("tool"), id.tool);
    property(QStringLiteral("version"), id.version);
    property(QStringLiteral("serial"), id.serial);
    property(QStringLiteral("operator"), id.operatorName);
    property(QStringLiteral("port"), id.port);
    if (id.stablePort)
        property(QStringLiteral("port stable"), *id.stablePort);
    property(QStringLiteral("baud"), QString::number(id.baud));
    property(QStringLiteral("quick"), yesNo(record.quick));
    property(QStringLiteral("keep"), yesNo(record.keep));
    property(QStringLiteral("separate restore"), yesNo(record.separateRestore));
    property(QStringLiteral("channels tested"), QString::number(record.channelsTested.size()));
    for (qsizetype p = 0; p < record.patterns.size(); ++p)
        property(QStringLiteral("pattern %1").arg(p + 1), record.patterns[p]);
    out.writeEndElement();
    for (const CheckResult &check : record.checks) {
        out.writeStartElement(QStringLiteral("testcase"));
        out.writeAttribute(QStringLiteral("classname"), QStringLiteral("q417.board"));
        out.writeAttribute(QStringLiteral("name"), check.name);
        out.writeAttribute(QStringLiteral("time"), QString::number(check.seconds, 'f', 3));
        const QStringList findings = textsOf(check.findings);
        if (check.state == CheckState::Failed) {
            out.writeStartElement(QStringLiteral("failure"));
            out.writeAttribute(QStringLiteral("message"), findings.value(0, check.summary));
            out.writeCharacters(findings.join(u'\n'));
            out.writeEndElement();
        } else if (check.state == CheckState::Error || check.state == CheckState::Interrupted) {
            // A check that could not finish: never green.
            out.writeStartElement(QStringLiteral("error"));
            out.writeAttribute(QStringLiteral("type"), stateName(check.state));
            out.writeAttribute(QStringLiteral("message"), check.reason);
            out.writeCharacters(findings.join(u'\n'));
            out.writeEndElement();
        } else if (check.state != CheckState::Passed) {
            out.writeEmptyElement(QStringLiteral("skipped"));
            if (!check.summary.isEmpty())
                out.writeAttribute(QStringLiteral("message"), check.summary);
        }
        out.writeEndElement();
    }
    out.writeEndElement();
    out.writeEndDocument();
    return xml;
}

} // namespace BoardTest
