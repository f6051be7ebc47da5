/*
 * Turns a board test's plan and run facts into the bytes of a report: indented JSON, JUnit XML, or
 * the page htmlReport makes. reportForFile picks the writer by the path's ending. The JSON and
 * JUnit writers both walk the plan's checks and share reportStatus and isoWithZone, so a check
 * left waiting or running counts as not run in either. No file is touched and the plan is only
 * read, so the calls can come in any order.
 */
#include "report/reports.h"

#include "report/html_report.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cmath>

namespace BoardTest {

namespace {

// Figures to a tenth of a millisecond or better, without float noise.
double rounded(double value, int decimals)
{
    // Moves the wanted decimals left of the point, rounds there and moves back: 0.0123456 to 3
    // decimals goes through 12.3456 and 12 to 0.012.
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

// Figures the finding does not have are left out, not written as null, so a reader must take an
// absent key as not applying.
QJsonObject findingObject(const Finding &finding)
{
    QJsonObject object{{QStringLiteral("text"), finding.text}};
    // The test is for a value being there, not for its being nonzero: channel 0 or level 0 is
    // still written.
    const auto put = [&](const char *key, const std::optional<int> &value) {
        if (value)
            object.insert(QLatin1String(key), *value);
    };
    put("channel", finding.channel);
    put("bit", finding.bit);
    put("level", finding.level);
    put("other_channel", finding.otherChannel);
    put("written", finding.written);
    put("read", finding.read);
    if (finding.missing)
        object.insert(QStringLiteral("missing"), true);
    put("mode", finding.mode);
    put("scene", finding.scene);
    // The arguments hang on the command: without one they are left out, and with one the array is
    // there even when it is empty.
    if (finding.command) {
        object.insert(QStringLiteral("command"), QLatin1String(finding.command->word));
        QJsonArray arguments;
        for (const Commands::Argument &argument : finding.arguments)
            arguments.append(argument.number);
        object.insert(QStringLiteral("arguments"), arguments);
    }
    put("expected_bytes", finding.expectedBytes);
    put("received_bytes", finding.receivedBytes);
    return object;
}

QJsonArray findingsArray(const Findings &findings)
{
    QJsonArray array;
    for (const Finding &finding : findings)
        array.append(findingObject(finding));
    return array;
}

// A default QJsonValue is null, so the key stays in the report and a reader can tell that there is
// no reason from the type alone.
QJsonValue textOrNull(const QString &text) { return text.isEmpty() ? QJsonValue() : QJsonValue(text); }

} // namespace

QJsonObject answerDelaySummary(const std::vector<double> &delays)
{
    if (delays.empty())
        return {{QStringLiteral("median"), QJsonValue()}, {QStringLiteral("max"), QJsonValue()}};
    std::vector<double> sorted = delays;
    std::sort(sorted.begin(), sorted.end());
    const std::size_t middle = sorted.size() / 2;
    // Five delays give middle 2, the third value. Four, say 1, 2, 4 and 10, also give middle 2, so
    // the values at 1 and 2 are averaged: (2 + 4) / 2 = 3.
    const double median = sorted.size() % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
    return {{QStringLiteral("median"), rounded(median, 3)}, {QStringLiteral("max"), rounded(sorted.back(), 3)}};
}

QString reportStatus(CheckState state)
{
    const bool ended = state != CheckState::Waiting && state != CheckState::Running;
    return stateName(ended ? state : CheckState::NotRun);
}

QString isoWithZone(const QDateTime &time)
{
    // Qt's ISO format leaves the offset out for a plain local time, so the time is first restated
    // with a fixed offset. The instant stays the same: 09:30 local, 3600 seconds ahead of UTC,
    // ends in +01:00.
    return time.toOffsetFromUtc(time.offsetFromUtc()).toString(Qt::ISODateWithMs);
}

// QJsonObject keeps its keys sorted, so the order they are given in here is not their order in the
// file. Arrays keep theirs, so the checks stay in the plan's order.
QByteArray jsonReport(const Plan &plan, const RunFacts &facts)
{
    QJsonArray checks;
    for (const Check &check : plan.checks()) {
        checks.append(QJsonObject{
            {QStringLiteral("name"), check.name},
            {QStringLiteral("status"), reportStatus(check.state)},
            {QStringLiteral("summary"), check.summary},
            {QStringLiteral("reason"), textOrNull(check.reason)},
            {QStringLiteral("findings"), findingsArray(check.findings)},
            {QStringLiteral("exchanges"), check.exchanges},
            {QStringLiteral("seconds"), rounded(check.seconds, 3)},
        });
    }
    QJsonArray channelsTested;
    for (const int channel : plan.channelsTested())
        channelsTested.append(channel);
    const QJsonObject report{
        {QStringLiteral("tool"), facts.tool},
        {QStringLiteral("version"), facts.version},
        {QStringLiteral("port"), facts.port},
        {QStringLiteral("port_stable"), facts.stablePort ? QJsonValue(*facts.stablePort) : QJsonValue()},
        {QStringLiteral("serial"), facts.serial},
        {QStringLiteral("operator"), facts.operatorName},
        {QStringLiteral("station"), facts.station},
        {QStringLiteral("baud"), facts.baud},
        {QStringLiteral("started"), isoWithZone(facts.started)},
        {QStringLiteral("seconds"), rounded(plan.seconds(), 3)},
        {QStringLiteral("floor_seconds"), rounded(plan.floorSeconds(), 3)},
        {QStringLiteral("verdict"), verdictName(plan.verdict())},
        {QStringLiteral("reason"), textOrNull(errorReasonName(plan.errorReason()))},
        {QStringLiteral("options"),
         QJsonObject{{QStringLiteral("quick"), plan.options().quick}, {QStringLiteral("keep"), plan.options().keep}}},
        {QStringLiteral("channels_tested"), channelsTested},
        {QStringLiteral("patterns"), QJsonArray::fromStringList(plan.patternNames())},
        {QStringLiteral("checks"), checks},
        {QStringLiteral("answer_delay_ms"), answerDelaySummary(plan.answerDelaysMs())},
    };
    return QJsonDocument(report).toJson(QJsonDocument::Indented);
}

QByteArray junitReport(const Plan &plan, const RunFacts &facts)
{
    // Counted in a pass of their own because they are attributes of the opening testsuite tag,
    // which has to be written before the first testcase. Each comparison adds 0 or 1.
    int failures = 0;
    int errors = 0;
    int skipped = 0;
    for (const Check &check : plan.checks()) {
        const QString status = reportStatus(check.state);
        failures += check.state == CheckState::Failed;
        errors += check.state == CheckState::Error || check.state == CheckState::Interrupted;
        // Compared by the reported name, so that checks still waiting or running are counted along
        // with those marked NotRun.
        skipped += status == stateName(CheckState::NotRun);
    }
    QByteArray xml;
    QXmlStreamWriter out(&xml);
    out.setAutoFormatting(true);
    out.writeStartDocument();
    out.writeStartElement(QStringLiteral("testsuite"));
    out.writeAttribute(QStringLiteral("name"), QStringLiteral("q417 board test"));
    out.writeAttribute(QStringLiteral("tests"), QString::number(plan.checks().size()));
    out.writeAttribute(QStringLiteral("failures"), QString::number(failures));
    out.writeAttribute(QStringLiteral("errors"), QString::number(errors));
    out.writeAttribute(QStringLiteral("skipped"), QString::number(skipped));
    out.writeAttribute(QStringLiteral("time"), QString::number(plan.seconds(), 'f', 3));
    out.writeAttribute(QStringLiteral("timestamp"), isoWithZone(facts.started));
    out.writeAttribute(QStringLiteral("hostname"), facts.station);
    out.writeStartElement(QStringLiteral("properties"));
    const auto property = [&](const QString &name, const QString &value) {
        out.writeEmptyElement(QStringLiteral("property"));
        out.writeAttribute(QStringLiteral("name"), name);
        out.writeAttribute(QStringLiteral("value"), value);
    };
    const auto yesNo = [](bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); };
    property(QStringLiteral("tool"), facts.tool);
    property(QStringLiteral("version"), facts.version);
    property(QStringLiteral("serial"), facts.serial);
    property(QStringLiteral("operator"), facts.operatorName);
    property(QStringLiteral("port"), facts.port);
    if (facts.stablePort)
        property(QStringLiteral("port stable"), *facts.stablePort);
    property(QStringLiteral("baud"), QString::number(facts.baud));
    property(QStringLiteral("quick"), yesNo(plan.options().quick));
    property(QStringLiteral("keep"), yesNo(plan.options().keep));
    property(QStringLiteral("channels tested"), QString::number(plan.channelsTested().size()));
    out.writeEndElement();
    for (const Check &check : plan.checks()) {
        out.writeStartElement(QStringLiteral("testcase"));
        out.writeAttribute(QStringLiteral("classname"), QStringLiteral("q417.board"));
        out.writeAttribute(QStringLiteral("name"), check.name);
        out.writeAttribute(QStringLiteral("time"), QString::number(check.seconds, 'f', 3));
        const QStringList findings = textsOf(check.findings);
        // A state moved to another of these branches must be counted anew above as well, or the
        // suite's totals disagree with its testcases. A passed check gets no child element, which
        // is how JUnit shows success.
        if (check.state == CheckState::Failed) {
            out.writeStartElement(QStringLiteral("failure"));
            // The first finding serves as the headline, or the summary when there are no findings;
            // the body then lists all the findings, one a line.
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

QByteArray reportForFile(const QString &path, const Plan &plan, const RunFacts &facts)
{
    // Case is ignored, so R.XML is JUnit too. A name with none of these endings, or an empty path,
    // falls through to JSON.
    const auto endsWith = [&](const char *suffix) { return path.endsWith(QLatin1String(suffix), Qt::CaseInsensitive); };
    if (endsWith(".html") || endsWith(".htm"))
        return htmlReport(plan, facts);
    return endsWith(".xml") ? junitReport(plan, facts) : jsonReport(plan, facts);
}

} // namespace BoardTest
