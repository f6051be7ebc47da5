/*
 * Turns a test plan and the facts of its run into the bytes of a report, as a JSON object or as
 * JUnit-style XML. Both builders read the plan through const accessors and leave it unchanged, so
 * they can be called in either order. They share the time format with its zone; the JSON names a
 * check's state in words, while the XML shows it by a failure or skipped element. The file name
 * decides between the two, and writing the bytes to disk is left to the caller.
 */
#include "board_test_report.h"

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
    // With 3 decimals 103.94962 becomes 103949.62, rounds to 103950 and comes back as 103.95.
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

// A report knows a check as passed, failed or not run: one still waiting or
// under way when the test ended did not run.
QString reportStatus(CheckState state)
{
    const bool ended = state == CheckState::Passed || state == CheckState::Failed;
    return stateName(ended ? state : CheckState::NotRun);
}

QJsonObject answerDelays(const std::vector<double> &delays)
{
    // Without delays there is no middle or last element to read, so both keys are kept and hold
    // null.
    if (delays.empty())
        return {{QStringLiteral("median"), QJsonValue()}, {QStringLiteral("max"), QJsonValue()}};
    // The list belongs to the plan and stays in the order of the exchanges; the copy is what gets
    // sorted.
    std::vector<double> sorted = delays;
    std::sort(sorted.begin(), sorted.end());
    const std::size_t middle = sorted.size() / 2;
    // An even count takes the mean of the two middle values: 1, 2, 4, 9 gives (2 + 4) / 2 = 3,
    // while 1, 2, 9 gives 2.
    const double median = sorted.size() % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
    return {{QStringLiteral("median"), rounded(median, 3)}, {QStringLiteral("max"), rounded(sorted.back(), 3)}};
}

// ISO 8601 with the zone it was taken in: "2026-12-15T09:30:00.000+01:00".
QString isoWithZone(const QDateTime &time)
{
    // Qt writes no offset for a plain local time, so the time is first converted to one that
    // carries its offset from UTC explicitly.
    return time.toOffsetFromUtc(time.offsetFromUtc()).toString(Qt::ISODateWithMs);
}

} // namespace

QByteArray jsonReport(const Plan &plan, const RunFacts &facts)
{
    QJsonArray checks;
    for (const Check &check : plan.checks()) {
        checks.append(QJsonObject{
            {QStringLiteral("name"), check.name},
            {QStringLiteral("status"), reportStatus(check.state)},
            {QStringLiteral("findings"), QJsonArray::fromStringList(check.findings)},
            {QStringLiteral("exchanges"), check.exchanges},
            {QStringLiteral("seconds"), rounded(check.seconds, 3)},
        });
    }
    // QJsonObject keeps its keys sorted, so the written order is alphabetical and not the order
    // listed here. The checks are an array and do keep the plan's order.
    const QJsonObject report{
        {QStringLiteral("tool"), facts.tool},
        {QStringLiteral("version"), facts.version},
        {QStringLiteral("port"), facts.port},
        {QStringLiteral("baud"), facts.baud},
        {QStringLiteral("started"), isoWithZone(facts.started)},
        {QStringLiteral("seconds"), rounded(plan.seconds(), 3)},
        {QStringLiteral("floor_seconds"), rounded(plan.floorSeconds(), 3)},
        {QStringLiteral("verdict"), verdictName(plan.verdict())},
        {QStringLiteral("patterns"), QJsonArray::fromStringList(plan.patternNames())},
        {QStringLiteral("checks"), checks},
        {QStringLiteral("answer_delay_ms"), answerDelays(plan.answerDelaysMs())},
    };
    return QJsonDocument(report).toJson(QJsonDocument::Indented);
}

QByteArray junitReport(const Plan &plan, const RunFacts &facts)
{
    // The totals are attributes of the opening tag and the writer cannot go back, so the checks
    // are counted before anything is written. Two passed, one failed and two not run give 5 tests,
    // 1 failure and 2 skipped.
    int failures = 0;
    int skipped = 0;
    for (const Check &check : plan.checks()) {
        failures += check.state == CheckState::Failed;
        skipped += check.state != CheckState::Failed && check.state != CheckState::Passed;
    }
    QByteArray xml;
    QXmlStreamWriter out(&xml);
    out.setAutoFormatting(true);
    out.writeStartDocument();
    out.writeStartElement(QStringLiteral("testsuite"));
    out.writeAttribute(QStringLiteral("name"), QStringLiteral("q417 board test"));
    out.writeAttribute(QStringLiteral("tests"), QString::number(plan.checks().size()));
    out.writeAttribute(QStringLiteral("failures"), QString::number(failures));
    // No check state maps to a JUnit error, so the count is fixed.
    out.writeAttribute(QStringLiteral("errors"), QStringLiteral("0"));
    out.writeAttribute(QStringLiteral("skipped"), QString::number(skipped));
    out.writeAttribute(QStringLiteral("time"), QString::number(plan.seconds(), 'f', 3));
    out.writeAttribute(QStringLiteral("timestamp"), isoWithZone(facts.started));
    // This attribute holds the port tested, not the name of a machine.
    out.writeAttribute(QStringLiteral("hostname"), facts.port);
    for (const Check &check : plan.checks()) {
        out.writeStartElement(QStringLiteral("testcase"));
        out.writeAttribute(QStringLiteral("classname"), QStringLiteral("q417.board"));
        out.writeAttribute(QStringLiteral("name"), check.name);
        out.writeAttribute(QStringLiteral("time"), QString::number(check.seconds, 'f', 3));
        if (check.state == CheckState::Failed) {
            out.writeStartElement(QStringLiteral("failure"));
            // The first finding serves as the headline, or the summary when there are no findings;
            // value() with a default avoids indexing an empty list.
            out.writeAttribute(QStringLiteral("message"), check.findings.value(0, check.summary));
            out.writeCharacters(check.findings.join(u'\n'));
            out.writeEndElement();
        } else if (check.state != CheckState::Passed) {
            // An empty element closes itself and needs no writeEndElement(), but its attribute
            // must be written before anything else.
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
    // "run.XML" gives JUnit; other names, such as "run.txt" or one without an ending, give JSON.
    return path.endsWith(QStringLiteral(".xml"), Qt::CaseInsensitive) ? junitReport(plan, facts)
                                                                      : jsonReport(plan, facts);
}

} // namespace BoardTest
