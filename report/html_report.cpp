/*
 * Writes the record of a run as a single HTML page, with its style sheet and drawings inline so
 * that it needs no other file. htmlReport() sets a Page over a byte array and hands it to one
 * function per section, in the order they appear: verdict, identity, channel map, checks and
 * delays. They share the one XML writer inside Page, so each section must close what it opened
 * before the next begins. A class or style attribute has to be written before the element gets any
 * content.
 */
#include "report/html_report.h"

#include "boardtest/channel_states.h"
#include "report/charts.h"
#include "report/json_report.h"

#include <QXmlStreamWriter>

#include <map>

namespace BoardTest {

namespace {

// Nothing here may hold < > & or a quote: the writer would escape them, and
// a browser reads a style sheet as it stands.
const char styleSheet[] = R"(
* { -webkit-print-color-adjust: exact; print-color-adjust: exact; box-sizing: border-box; }
body { font-family: sans-serif; font-size: 10pt; color: #222222; margin: 16px auto; max-width: 900px; }
h1 { font-size: 13pt; margin: 0 0 6px 0; }
h2 { font-size: 11pt; margin: 12px 0 4px 0; border-bottom: 1px solid #cccccc; }
table { border-collapse: collapse; }
th, td { text-align: left; vertical-align: top; padding: 1px 8px 1px 0; }
.verdict { font-size: 22pt; font-weight: bold; padding: 6px 12px; border: 3px solid; margin: 6px 0; }
.verdict .line { display: block; font-size: 10pt; font-weight: normal; }
.passed { background: #e3f4dc; border-color: #2e7d32; color: #1b5e20; }
.failed { background: #fde0dc; border-color: #c62828; color: #8e0000; }
.error { background: #fff3cd; border-color: #b26a00; color: #6d4100; }
.interrupted, .notrun, .running { background: #eeeeee; border-color: #616161; color: #303030; }
.status { font-weight: bold; white-space: nowrap; padding: 0 6px; }
.checks th { padding-left: 8px; }
svg { display: block; width: 100%; height: auto; }
svg.delays { max-width: 600px; }
.legend { list-style: none; padding: 0; margin: 4px 0; }
.legend li { display: inline-block; margin: 0 14px 2px 0; }
.swatch { display: inline-block; min-width: 22px; text-align: center; font-size: 9pt; margin-right: 4px; }
.findings { margin: 2px 0 6px 0; padding-left: 28px; }
.findings li { break-inside: avoid; }
@page { size: A4; margin: 10mm; }
@media print {
  body { font-size: 7.5pt; margin: 0; max-width: none; }
  .verdict { font-size: 16pt; padding: 3px 8px; margin: 3px 0; }
  h2 { font-size: 8.5pt; margin: 5px 0 2px 0; }
  svg.delays { max-width: 60%; }
  .findings { columns: 3; column-gap: 12px; font-size: 6.5pt; }
}
)";

// A verdict or a check's status as a word in capitals and a symbol beside
// the colour: the colour alone says nothing to some readers, or on paper.
QString symbolOf(const QString &status)
{
    static const std::map<QString, QString> symbols{
        {QStringLiteral("passed"), QStringLiteral("\u2713")},
        {QStringLiteral("failed"), QStringLiteral("\u2717")},
        {QStringLiteral("error"), QStringLiteral("\u26a0")},
        {QStringLiteral("interrupted"), QStringLiteral("\u25a0")},
    };
    const auto found = symbols.find(status);
    // A status without a symbol of its own gets a dash.
    return found == symbols.end() ? QStringLiteral("\u2013") : found->second;
}

// A space would split the attribute into two classes, so "not run" becomes "notrun", as the style
// sheet has it.
QString classOf(const QString &status) { return QString(status).remove(u' '); }

// Characters XML cannot hold at all: what a port's name may bring in.
QString inert(const QString &text)
{
    // Characters are replaced one for one rather than dropped, so a reader can see that something
    // stood there. Tab and line feed pass; a carriage return is replaced.
    QString clean = text;
    for (QChar &c : clean)
        if (c.unicode() < 0x20 && c != u'\t' && c != u'\n')
            c = QChar::ReplacementCharacter;
    return clean;
}

// Keeps the page's elements balanced: close() takes no name and ends whichever element was opened
// last, so calls to open() and close() must nest. The byte array belongs to the caller and must
// outlive the page.
class Page {
public:
    explicit Page(QByteArray &bytes) : out_(&bytes) {}

    void start(const QString &title)
    {
        // Without a doctype, browsers lay the page out in quirks mode.
        out_.writeDTD(QStringLiteral("<!DOCTYPE html>"));
        out_.writeStartElement(QStringLiteral("html"));
        out_.writeAttribute(QStringLiteral("lang"), QStringLiteral("en"));
        out_.writeStartElement(QStringLiteral("head"));
        // HTML's meta has no end tag, so it is the one element here written as empty. Its charset
        // has to come early, before the title's text.
        out_.writeEmptyElement(QStringLiteral("meta"));
        out_.writeAttribute(QStringLiteral("charset"), QStringLiteral("utf-8"));
        text("title", title);
        // The sheet is plain ASCII, which Latin-1 reads unchanged.
        text("style", QString::fromLatin1(styleSheet));
        out_.writeEndElement();
        out_.writeStartElement(QStringLiteral("body"));
    }
    void finish()
    {
        // Ends the body, then html; each section must have closed its own elements by now.
        out_.writeEndElement();
        out_.writeEndElement();
        out_.writeEndDocument();
    }

    void text(const char *name, const QString &text, const QString &className = {})
    {
        open(name, className);
        out_.writeCharacters(inert(text));
        close();
    }
    void open(const char *name, const QString &className = {})
    {
        out_.writeStartElement(QLatin1String(name));
        if (!className.isEmpty())
            out_.writeAttribute(QStringLiteral("class"), className);
    }
    // Never <x/>, which HTML reads as an element left open.
    void close()
    {
        // Even an empty string makes the writer finish the start tag, so an empty cell still gets
        // a separate end tag.
        out_.writeCharacters(QString());
        out_.writeEndElement();
    }
    // For attributes, the drawings and text beside child elements. Text written this way does not
    // pass through inert().
    QXmlStreamWriter &writer() { return out_; }

private:
    QXmlStreamWriter out_;
};

QString optionsText(const RunRecord &record)
{
    // Keeping the test values wins over a separate restore when both are set.
    const QString ending = record.keep              ? QStringLiteral("test values kept")
                           : record.separateRestore ? QStringLiteral("board put back after the patterns")
                                                    : QStringLiteral("board put back");
    return QStringLiteral("%1 (%2 channels, %3 patterns), %4, %5 baud")
        .arg(record.quick ? QStringLiteral("quick") : QStringLiteral("full"))
        .arg(record.channelsTested.size())
        .arg(record.patterns.size())
        .arg(ending)
        .arg(record.identity.baud);
}

// "1: the value found ...; 2: ...": what each pattern wrote, channel by channel.
QString patternsText(const RunRecord &record)
{
    QStringList numbered;
    // Patterns are counted from 0 in the record and from 1 on the page.
    for (qsizetype p = 0; p < record.patterns.size(); ++p)
        numbered << QStringLiteral("%1: %2").arg(p + 1).arg(record.patterns[p]);
    return numbered.join(QStringLiteral("; "));
}

void writeIdentity(Page &page, const RunRecord &record)
{
    const RunIdentity &id = record.identity;
    // Both names go in with a single arg() call, so a "%2" within the port's own name is left as
    // it is.
    const QString port = id.stablePort ? QStringLiteral("%1 (%2)").arg(id.port, *id.stablePort) : id.port;
    const QString none = QStringLiteral("\u2013");
    page.open("table", QStringLiteral("identity"));
    page.open("tbody");
    // The first row alone names std::pair: it settles the list's type, and the braced rows after
    // it follow.
    for (const auto &[name, value] : {std::pair{"Serial", id.serial.isEmpty() ? none : id.serial},
                                      {"Operator", id.operatorName.isEmpty() ? none : id.operatorName},
                                      {"Station", id.station},
                                      {"Port", port},
                                      {"Tool", QStringLiteral("%1 %2").arg(id.tool, id.version)},
                                      {"Options", optionsText(record)},
                                      {"Patterns", patternsText(record)},
                                      {"Started", isoWithZone(id.started)}}) {
        page.open("tr");
        page.text("th", QLatin1String(name));
        page.text("td", value);
        page.close();
    }
    page.close();
    page.close();
}

void writeVerdict(Page &page, const RunRecord &record)
{
    // Class, symbol and word all come from this one name, so they cannot disagree.
    const QString verdict = verdictName(record.verdict);
    page.open("div", QStringLiteral("verdict ") + classOf(verdict));
    // Written directly, because page.text() would make an element of its own, and the line below
    // belongs in the same box.
    page.writer().writeCharacters(symbolOf(verdict) + u' ' + verdict.toUpper());
    page.text("span", verdictLine(record), QStringLiteral("line"));
    page.close();
}

// The map of the check whose findings are about the channels, headed with
// its name and summary: "Channel memory: 2 of 512 channels wrong".
void writeMap(Page &page, const RunRecord &record)
{
    // With no check to map, the heading, map and legend are all left out.
    const CheckResult *mapped = record.channelMapCheck();
    if (!mapped)
        return;
    const auto states = channelStates(record);
    // A kind that no channel has is missing here; looking it up for the legend then yields 0, so
    // its entry still appears.
    std::map<ChannelState::Kind, int> counts;
    for (const ChannelState &state : states)
        ++counts[state.kind];
    // Raises the first letter alone and leaves the rest as it is; an empty name stays empty.
    const QString title = mapped->name.left(1).toUpper() + mapped->name.mid(1);
    page.text("h2", QStringLiteral("%1: %2").arg(title, mapped->summary));
    writeChannelMap(page.writer(), states);
    page.open("ul", QStringLiteral("legend"));
    // Reads the same table the map's cells are drawn from, so marks and colours match.
    for (const ChannelLook &look : channelLooks()) {
        page.open("li");
        page.open("span", QStringLiteral("swatch"));
        // Must come before the mark is written, since that ends the start tag.
        page.writer().writeAttribute(QStringLiteral("style"),
                                     QStringLiteral("background: %1; color: %2").arg(QLatin1String(look.fill),
                                                                                      QLatin1String(look.ink)));
        page.writer().writeCharacters(QString::fromUtf8(look.mark));
        page.close();
        page.writer().writeCharacters(QStringLiteral("%1 (%2)").arg(QLatin1String(look.meaning)).arg(counts[look.kind]));
        page.close();
    }
    page.close();
}

void writeChecks(Page &page, const RunRecord &record)
{
    page.text("h2", QStringLiteral("Checks"));
    page.open("table", QStringLiteral("checks"));
    page.open("tbody");
    for (const CheckResult &check : record.checks) {
        const QString status = reportStatus(check.state);
        page.open("tr");
        page.text("td", symbolOf(status) + u' ' + status.toUpper(), QStringLiteral("status ") + classOf(status));
        page.text("th", check.name);
        // The reason follows in brackets if there is one: "summary (reason)".
        page.text("td", check.reason.isEmpty() ? check.summary : QStringLiteral("%1 (%2)").arg(check.summary, check.reason));
        page.text("td", QStringLiteral("%1 %2, %3 s")
                            .arg(check.exchanges)
                            .arg(check.exchanges == 1 ? QStringLiteral("exchange") : QStringLiteral("exchanges"))
                            .arg(check.seconds, 0, 'f', 1));
        page.close();
        // A check without findings takes one row; otherwise a second row holds the numbered list.
        if (check.findings.empty())
            continue;
        page.open("tr");
        page.open("td");
        // Spans the four cells of the row above, so a change in their number must be made here
        // too.
        page.writer().writeAttribute(QStringLiteral("colspan"), QStringLiteral("4"));
        page.open("ol", QStringLiteral("findings"));
        for (const Finding &finding : check.findings)
            page.text("li", finding.text);
        // Ends the list, its cell and its row, in that order.
        page.close();
        page.close();
        page.close();
    }
    page.close();
    page.close();
}

void writeDelays(Page &page, const RunRecord &record)
{
    const QJsonObject summary = answerDelaySummary(record.answerDelaysMs);
    // A key the summary lacks would read as 0.000. The figures are asked for only when at least
    // one answer was timed.
    const auto figure = [&](const char *key) { return QString::number(summary[QLatin1String(key)].toDouble(), 'f', 3); };
    const auto timed = record.answerDelaysMs.size();
    page.text("h2", timed == 0 ? QStringLiteral("Answer delays")
                               : QStringLiteral("Answer delays: %1 answers, median %2 ms, largest %3 ms")
                                     .arg(timed)
                                     .arg(figure("median"), figure("max")));
    // Called for an empty list as well: the histogram then writes a sentence in place of the
    // drawing.
    writeDelayHistogram(page.writer(), record.answerDelaysMs);
}

} // namespace

QByteArray htmlReport(const RunRecord &record)
{
    QByteArray bytes;
    // The page writes into bytes as it goes, so finish() must have run before they are returned.
    Page page(bytes);
    const QString verdict = verdictName(record.verdict);
    const RunIdentity &id = record.identity;
    // A board without a serial number is named by its port in the title.
    page.start(QStringLiteral("Board test %1: %2").arg(id.serial.isEmpty() ? id.port : id.serial, verdict));
    page.text("h1", QStringLiteral("Q-417 board test"));
    writeVerdict(page, record);
    writeIdentity(page, record);
    writeMap(page, record);
    writeChecks(page, record);
    writeDelays(page, record);
    page.finish();
    return bytes;
}

} // namespace BoardTest
