// The board test's HTML report: well-formed markup whatever the identity
// texts hold, every finding in it, nothing fetched from elsewhere; and, in a
// real browser (headless Chromium), read the same way, drawn with its
// channel map, and printed on one A4 page.

#include "report/html_report.h"
#include "listed_checks.h"
#include "report/charts.h"
#include "scripted_plan.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QUrl>
#include <QXmlStreamReader>

#include <map>
#include <set>

namespace {

// The page as an XML reader finds it.
struct Markup {
    QString error;
    std::map<QString, int> elements; // how many of each
    QString text;                    // every character of text, in order
    QStringList items;               // the numbered lists' items: the findings
    QString verdict;                 // the banner's own text, before the verdict line
    QStringList statuses;            // each check's status
    std::map<int, std::pair<QString, QString>> cells; // the channel map: channel, its title and its mark
};

Markup readMarkup(const QByteArray &html)
{
    Markup markup;
    QXmlStreamReader xml(html);
    QStringList open;
    QString item;
    bool inMap = false;
    bool inStatus = false;
    int cell = 0;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            open << xml.name().toString();
            ++markup.elements[open.last()];
            if (open.last() == u"svg")
                inMap = xml.attributes().value("class") == u"map";
            if (open.last() == u"li")
                item.clear();
            if (inMap && open.last() == u"g")
                ++cell;
            inStatus = xml.attributes().value("class").startsWith(u"status"); // a cell with no elements in it
            if (inStatus)
                markup.statuses << QString();
            break;
        case QXmlStreamReader::EndElement:
            if (open.last() == u"li" && open.value(open.size() - 2) == u"ol")
                markup.items << item;
            open.removeLast();
            break;
        case QXmlStreamReader::Characters:
            markup.text += xml.text();
            if (open.contains(u"li"))
                item += xml.text();
            if (open.last() == u"div")
                markup.verdict += xml.text();
            if (inStatus)
                markup.statuses.last() += xml.text();
            if (inMap && open.last() == u"title")
                markup.cells[cell].first += xml.text();
            if (inMap && open.last() == u"text" && open.value(open.size() - 2) == u"g")
                markup.cells[cell].second += xml.text();
            break;
        default:
            break;
        }
    }
    if (xml.hasError())
        markup.error = QStringLiteral("line %1: %2").arg(xml.lineNumber()).arg(xml.errorString());
    return markup;
}

// A board with a fault of each kind the map shows, tested in full.
BoardTest::Runner faultyRun(ScriptedPlan &bench)
{
    int readData = 0;
    bench.board.bytesSent = [readData](const Bytes &frame) mutable {
        // The channel memory check's last read-back ends after channel 507.
        return frame == Bytes{4} && ++readData == 7 ? 508 : -1;
    };
    return bench.ran({.quick = false, .keep = false, .baud = 19200});
}

MemoryFaults someFaults()
{
    MemoryFaults faults;
    faults.stuckBits = {{65, {3, 0}}, {130, {6, 1}}};
    faults.aliases = {{300, 44}};
    for (int channel = 100; channel < 112; ++channel) // more findings than a console shows
        faults.stuckChannels.push_back({channel, 7});
    faults.sceneStuckBits = {{0, 0}};
    return faults;
}

BoardTest::RunIdentity facts(QString serial = "SN-0042", QString operatorName = "Ann Smith",
                          QString station = "bench-3", QString port = "/dev/ttyUSB0",
                          std::optional<QString> stablePort = "/dev/serial/by-id/usb-FTDI_FT232R_A1B2C3-if00-port0")
{
    return {.tool = "q417-cmd",
            .version = "9.9.9",
            .port = port,
            .baud = 19200,
            .started = QDateTime(QDate(2026, 12, 15), QTime(9, 30), QTimeZone(3600)),
            .serial = serial,
            .operatorName = operatorName,
            .station = station,
            .stablePort = stablePort};
}

struct BrowserRun {
    bool ended = false;
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// Headless Chromium on a file, with a home and profile of its own in `home`
// (tests run as root: hence no sandbox).
BrowserRun chromium(const QTemporaryDir &home, const QString &file, const QStringList &arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home.path());
    environment.insert("XDG_CONFIG_HOME", home.filePath("config"));
    environment.insert("XDG_CACHE_HOME", home.filePath("cache"));
    QProcess browser;
    browser.setProcessEnvironment(environment);
    browser.start(QStandardPaths::findExecutable("chromium"),
                  QStringList{"--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
                              "--disable-dev-shm-usage", "--hide-scrollbars", "--force-device-scale-factor=1",
                              "--user-data-dir=" + home.filePath("profile")}
                      + arguments + QStringList{QUrl::fromLocalFile(file).toString()});
    BrowserRun run;
    run.ended = browser.waitForFinished(60000);
    if (!run.ended) {
        browser.kill();
        browser.waitForFinished();
    }
    run.status = browser.exitStatus() == QProcess::NormalExit ? browser.exitCode() : -1;
    run.out = browser.readAllStandardOutput();
    run.err = browser.readAllStandardError();
    return run;
}

QString written(const QTemporaryDir &dir, const QByteArray &html)
{
    const QString path = dir.filePath("report.html");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(html) != html.size())
        return {};
    return path;
}

// Start tags by name, as an HTML serialization has them.
std::map<QString, int> startTags(const QString &html)
{
    std::map<QString, int> tags;
    static const QRegularExpression tag("<([a-zA-Z][a-zA-Z0-9-]*)[\\s/>]");
    for (const QRegularExpressionMatch &match : tag.globalMatch(html))
        ++tags[match.captured(1)];
    return tags;
}

const char *hostile = "<script>alert(\"x\")</script>";

} // namespace

class HtmlReportTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { DMX::setSendPause(std::chrono::microseconds(0)); }
    void cleanupTestCase() { DMX::setSendPause(DMX::defaultSendPause); }

    // Identity texts come from scanners and keyboards: whatever they hold
    // is shown as it was typed, and none of it becomes markup.
    void identityTextsAreShownInert_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("shown");
        const QString script = hostile;
        QTest::newRow("a serial that is a script") << "serial" << script << script;
        QTest::newRow("a serial of quotes and ampersands") << "serial" << "\"&'" << "\"&'";
        QTest::newRow("an operator that closes the cell") << "operator" << "</td></tr></table><b>" << "</td></tr></table><b>";
        QTest::newRow("a station that opens a comment") << "station" << "<!-- ]]> -->" << "<!-- ]]> -->";
        QTest::newRow("an entity that is not one") << "serial" << "&lt;&#0;&bogus;" << "&lt;&#0;&bogus;";
        QTest::newRow("a port with a control character") << "port" << "/dev/tty\x01S0" << "/dev/tty\uFFFDS0";
        QTest::newRow("a stable name that ends the style") << "stable" << "</style><style>" << "</style><style>";
    }
    void identityTextsAreShownInert()
    {
        QFETCH(QString, field);
        QFETCH(QString, given);
        QFETCH(QString, shown);
        ScriptedPlan bench;
        const BoardTest::Runner plan = bench.ran({.quick = true, .keep = false, .baud = 19200});
        BoardTest::RunIdentity run = facts();
        (field == "serial"     ? run.serial
         : field == "operator" ? run.operatorName
         : field == "station"  ? run.station
         : field == "port"     ? run.port
                               : *run.stablePort) = given;
        const QByteArray html = BoardTest::htmlReport(plan.record(run));
        const Markup markup = readMarkup(html);
        QCOMPARE(markup.error, QString());
        QVERIFY2(markup.text.contains(shown), qPrintable(markup.text));
        QCOMPARE(markup.elements.count("script"), std::size_t(0));
        QVERIFY(!html.contains("<script") && !html.contains("<b>") && !html.contains("<!--"));
        // The markup is the same as for plain texts: nothing was added or closed.
        QCOMPARE(markup.elements, readMarkup(BoardTest::htmlReport(plan.record(facts()))).elements);
    }

    // The page says which plan the run followed and what each pattern wrote.
    void thePlanIsStated_data()
    {
        QTest::addColumn<bool>("keep");
        QTest::addColumn<bool>("separateRestore");
        QTest::addColumn<QString>("options");
        QTest::addColumn<QString>("patterns"); // how the list of them begins
        const QString found = "1: the value found with the bits of the channel number's low byte flipped, every bit "
                              "on channel 512 (channel 300 found at 0: 44); 2: the value found with the bits pattern 1 "
                              "leaves flipped on channels 1-255, every bit on 256-511, bit 0 on 512 (channel 300 "
                              "found at 0: 255); 3: the value found, which puts the channel back (channel 300 found "
                              "at 0: 0)";
        const QString fixed = "1: the channel number's low byte (channel 300: 44); 2: 255 less the channel number's "
                              "low byte (channel 300: 211); 3: the channel number's high byte (channel 300: 1)";
        QTest::newRow("the values found last") << false << false
                                               << "quick (27 channels, 3 patterns), board put back, 19200 baud" << found;
        QTest::newRow("the earlier plan")
            << false << true << "quick (27 channels, 3 patterns), board put back after the patterns, 19200 baud"
            << fixed;
        QTest::newRow("the test values left") << true << false
                                              << "quick (27 channels, 3 patterns), test values kept, 19200 baud" << fixed;
    }
    void thePlanIsStated()
    {
        QFETCH(bool, keep);
        QFETCH(bool, separateRestore);
        QFETCH(QString, options);
        QFETCH(QString, patterns);
        ScriptedPlan bench;
        const BoardTest::Runner plan =
            bench.ran({.quick = true, .keep = keep, .separateRestore = separateRestore, .baud = 19200});
        const Markup markup = readMarkup(BoardTest::htmlReport(plan.record(facts())));
        QCOMPARE(markup.error, QString());
        QVERIFY2(markup.text.contains("Options" + options), qPrintable(markup.text));
        QVERIFY2(markup.text.contains("Patterns" + patterns), qPrintable(markup.text));
    }

    // One file that needs nothing else, with every finding of every check.
    void everyFindingAndNothingFromElsewhere()
    {
        ScriptedPlan bench(someFaults());
        const BoardTest::Runner plan = faultyRun(bench);
        QVERIFY(plan.finished());
        const QByteArray html = BoardTest::htmlReport(plan.record(facts()));
        QVERIFY(html.startsWith("<!DOCTYPE html>"));
        const Markup markup = readMarkup(html);
        QCOMPARE(markup.error, QString());
        QStringList findings;
        for (const BoardTest::CheckResult &check : plan.checks())
            findings << BoardTest::textsOf(check.findings);
        QVERIFY2(findings.size() > 20, qPrintable(findings.join('\n')));
        QCOMPARE(markup.items, findings);
        for (const char *outside : {"http", "//", "url(", "src=", "href=", "@import", "<script", "<link", "<img",
                                    "<iframe", "<object", "<embed"})
            QVERIFY2(!html.toLower().contains(outside), outside);
        QVERIFY2(!QString::fromUtf8(html).contains(QRegularExpression("\\son[a-z]+=")), "an event handler");
        // A browser reads the style sheet as it stands: nothing in it escaped.
        const qsizetype style = html.indexOf("<style>");
        QVERIFY2(!html.mid(style, html.indexOf("</style>") - style).contains('&'), "an escaped style sheet");

        // The verdict in words and with a symbol, the identity as given.
        QVERIFY2(markup.text.contains("\u2717 FAILED"), qPrintable(markup.text));
        for (const char *identity : {"SN-0042", "Ann Smith", "bench-3",
                                     "/dev/ttyUSB0 (/dev/serial/by-id/usb-FTDI_FT232R_A1B2C3-if00-port0)",
                                     "q417-cmd 9.9.9", "full (512 channels, 3 patterns), board put back, 19200 baud",
                                     "2026-12-15T09:30:00.000+01:00"})
            QVERIFY2(markup.text.contains(QString::fromUtf8(identity)), identity);

        // The map: 512 cells, each with its channel in its title and a mark.
        QCOMPARE(markup.cells.size(), std::size_t(512));
        QCOMPARE(markup.cells.at(1), std::pair(QString("channel 1: passed"), QString("\u2713")));
        QCOMPARE(markup.cells.at(65), std::pair(QString("channel 65: bit 3 stuck at 0"), QString("b3")));
        QCOMPARE(markup.cells.at(130), std::pair(QString("channel 130: bit 6 stuck at 1"), QString("b6")));
        QCOMPARE(markup.cells.at(44), std::pair(QString("channel 44: holds channel 300's value"), QString("A")));
        QCOMPARE(markup.cells.at(100).second, QString("W"));
        QCOMPARE(markup.cells.at(508), std::pair(QString("channel 508: missing from the answer"), QString("M")));
        QCOMPARE(markup.cells.at(512).second, QString("M"));
    }

    void theDelaysInBarsOfARoundWidth_data()
    {
        QTest::addColumn<QList<double>>("delays"); // in ms
        QTest::addColumn<int>("bars");
        QTest::addColumn<QStringList>("filled");   // each bar with answers: its range and how many
        QTest::newRow("four answers, bars of 0.2 ms")
            << QList<double>{0.45, 0.5, 1.25, 3.9} << 20
            << QStringList{"0.4 to 0.6 ms: 2", "1.2 to 1.4 ms: 1", "3.8 to 4.0 ms: 1"};
        QTest::newRow("all at once: one bar of 1 µs") << QList<double>{0, 0} << 1 << QStringList{"0.000 to 0.001 ms: 2"};
        QTest::newRow("a late board, bars of 5 ms")
            << QList<double>{55.2, 58, 60.1} << 13 << QStringList{"55 to 60 ms: 2", "60 to 65 ms: 1"};
    }
    void theDelaysInBarsOfARoundWidth()
    {
        QFETCH(QList<double>, delays);
        QFETCH(int, bars);
        QFETCH(QStringList, filled);
        QByteArray svg;
        QXmlStreamWriter out(&svg);
        BoardTest::writeDelayHistogram(out, {delays.begin(), delays.end()});
        QXmlStreamReader xml(svg);
        QStringList titles;
        while (!xml.atEnd())
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"title")
                titles << xml.readElementText();
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        QCOMPARE(titles.size(), bars);
        QCOMPARE(titles.filter(QRegularExpression(": [1-9]\\d*$")), filled);
    }

    // The verdict and each check's status in words and with a symbol, never
    // in colour alone; the channels no check reached are not tested.
    void theVerdictInWordsAndSymbols_data()
    {
        QTest::addColumn<MemoryFaults>("faults");
        QTest::addColumn<bool>("silent");     // the board answers nothing
        QTest::addColumn<int>("stopAfter");   // Stop after this many exchanges; -1: never
        QTest::addColumn<QString>("verdict");
        QTest::addColumn<QStringList>("statuses");
        QTest::addColumn<QString>("legend");  // a line of the map's legend
        const QString passed = "\u2713 PASSED", failed = "\u2717 FAILED", error = "\u26a0 ERROR",
                      interrupted = "\u25a0 INTERRUPTED", notRun = "\u2013 NOT RUN";
        MemoryFaults stuck;
        stuck.stuckBits = {{65, {3, 0}}};
        QTest::newRow("a good board") << MemoryFaults{} << false << -1 << passed << ListedChecks::states({}, passed)
                                      << "not tested (485)";
        QTest::newRow("a stuck bit") << stuck << false << -1 << failed
                                     << ListedChecks::states({{"channel memory", failed}}, passed)
                                     << "a bit stuck, b3 is bit 3 (1)";
        QTest::newRow("a silent board") << MemoryFaults{} << true << -1 << error
                                        << ListedChecks::states({{"answers", error}}, notRun) << "not tested (512)";
        QTest::newRow("stopped during the scene check")
            << stuck << false << 5 << interrupted
            << ListedChecks::states({{"answers", passed}, {"scene", interrupted}, {"restore", passed}}, notRun)
            << "not tested (512)";
    }
    void theVerdictInWordsAndSymbols()
    {
        QFETCH(MemoryFaults, faults);
        QFETCH(bool, silent);
        QFETCH(int, stopAfter);
        QFETCH(QString, verdict);
        QFETCH(QStringList, statuses);
        QFETCH(QString, legend);
        ScriptedPlan bench(faults);
        bench.board.silentFor = [&](const Bytes &) { return silent; };
        BoardTest::Runner plan = bench.plan({.quick = true, .keep = false, .baud = 19200});
        for (int step = 0; step < 10000 && !plan.finished(); ++step) {
            if (step == stopAfter)
                plan.stop();
            plan.step();
        }
        QVERIFY(plan.finished());
        const Markup markup = readMarkup(BoardTest::htmlReport(plan.record(facts())));
        QCOMPARE(markup.error, QString());
        QCOMPARE(markup.verdict, verdict);
        QCOMPARE(markup.statuses, statuses);
        QVERIFY2(markup.text.contains(legend), qPrintable(markup.text));
        QCOMPARE(markup.text.contains("No answer was timed."), plan.answerDelaysMs().empty());
    }

    // What a browser makes of it: the same elements as the XML reader found
    // (nothing left open, nothing made of a text), a page drawn with its map,
    // and one A4 sheet when printed.
    void aBrowserDrawsItAndPrintsItOnOnePage()
    {
        ScriptedPlan bench(someFaults());
        const BoardTest::Runner plan = faultyRun(bench);
        const QByteArray html = BoardTest::htmlReport(plan.record(facts(hostile, "\"&'", "bench</td>", "/dev/ttyUSB0")));
        const Markup markup = readMarkup(html);
        QCOMPARE(markup.error, QString());
        QVERIFY2(!QStandardPaths::findExecutable("chromium").isEmpty(), "chromium is not installed");
        QTemporaryDir dir;
        const QString page = written(dir, html);
        QVERIFY(!page.isEmpty());

        const BrowserRun dom = chromium(dir, page, {"--dump-dom"});
        QVERIFY2(dom.ended && dom.status == 0, dom.err.constData());
        const QString read = QString::fromUtf8(dom.out);
        QCOMPARE(startTags(read), markup.elements);
        QVERIFY2(read.contains("&lt;script&gt;alert(\"x\")&lt;/script&gt;"), qPrintable(read));

        const QString png = dir.filePath("report.png");
        const BrowserRun shot = chromium(dir, page, {"--window-size=1000,1200", "--screenshot=" + png});
        QVERIFY2(shot.ended && shot.status == 0, shot.err.constData());
        const QImage image(png);
        QCOMPARE(image.size(), QSize(1000, 1200));
        // Inked, in many colours (text is smoothed); the map's fills each
        // drawn; and the map itself: the rows where the passed channels'
        // green runs across most of the page, 32 cells of 24 by 16 of 18.
        std::set<QRgb> colours;
        int inked = 0;
        std::map<QRgb, int> fills;
        for (const char *fill : {"#b7e1a1", "#d7191c", "#7b3294", "#fdae61", "#2c7bb6"})
            fills[QColor(fill).rgb()] = 0;
        const QRgb passed = QColor("#b7e1a1").rgb();
        QRect map;
        for (int y = 0; y < image.height(); ++y) {
            QRect row;
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y) | 0xff000000;
                colours.insert(pixel);
                inked += pixel != 0xffffffff;
                if (const auto fill = fills.find(pixel); fill != fills.end())
                    ++fill->second;
                if (pixel == passed)
                    row |= QRect(x, y, 1, 1);
            }
            if (row.width() > image.width() / 2)
                map |= row;
        }
        QVERIFY2(colours.size() > 100, qPrintable(QString::number(colours.size())));
        QVERIFY2(inked > image.width() * image.height() / 10, qPrintable(QString::number(inked)));
        for (const auto &[fill, pixels] : fills)
            QVERIFY2(pixels > 100, qPrintable(QColor(fill).name()));
        QVERIFY2(map.width() > 600, qPrintable(QString::number(map.width())));
        const double shape = double(map.width()) / map.height();
        QVERIFY2(shape > 2.4 && shape < 2.9, qPrintable(QString::number(shape)));

        const QString pdf = dir.filePath("report.pdf");
        const BrowserRun print = chromium(dir, page, {"--no-pdf-header-footer", "--print-to-pdf=" + pdf});
        QVERIFY2(print.ended && print.status == 0, print.err.constData());
        QFile printed(pdf);
        QVERIFY(printed.open(QIODevice::ReadOnly));
        const QByteArray bytes = printed.readAll();
        // Each page is an object of /Type /Page; the tree above them is /Pages.
        int pages = 0;
        for (auto it = QRegularExpression("/Type\\s*/Page(?![a-zA-Z])").globalMatch(QString::fromLatin1(bytes));
             it.hasNext(); it.next())
            ++pages;
        QCOMPARE(pages, 1);
        // A4 portrait: 595 by 842 points.
        QVERIFY2(bytes.contains("/MediaBox [0 0 595") || bytes.contains("/MediaBox [0 0 594.9"), "not A4");
    }
};

QTEST_GUILESS_MAIN(HtmlReportTest)
#include "test_html_report.moc"
