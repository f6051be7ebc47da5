// The Board test window's parts on their own: the channel map's cells from
// the channel memory check's findings, as shown and as spoken; the verdict
// banner; the list of findings; the answer delays.

#include "boardview/answer_delay_histogram.h"
#include "boardview/channel_map_model.h"
#include "boardview/channel_map_view.h"
#include "boardview/findings_list.h"
#include "boardview/verdict_banner.h"

#include <QAccessible>
#include <QAccessibleTableInterface>
#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QLabel>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

namespace {

using BoardTest::Finding;

// The sentence and the fields are set side by side because they feed different tests: the findings
// list prints the sentence as it stands, while the map's words are expected in a wording of their
// own. stuck(17, 3, 0) reads "channel 17: bit 3 stuck at 0" in the list, but "channel 17: stuck
// bit 3 low" on the map.
Finding stuck(int channel, int bit, int level)
{
    Finding f(QStringLiteral("channel %1: bit %2 stuck at %3").arg(channel).arg(bit).arg(level));
    f.channel = channel;
    f.bit = bit;
    f.level = level;
    return f;
}

// Only the channel that answers wrongly gets the finding; the other one is merely named in it. So
// alias(300, 44) marks channel 300, and channel 44 keeps its own result.
Finding alias(int channel, int other)
{
    Finding f(QStringLiteral("channel %1: holds channel %2's value").arg(channel).arg(other));
    f.channel = channel;
    f.otherChannel = other;
    return f;
}

Finding wrong(int channel, int written, int read)
{
    Finding f(QStringLiteral("channel %1: wrote %2, read %3").arg(channel).arg(written).arg(read));
    f.channel = channel;
    f.written = written;
    f.read = read;
    return f;
}

Finding missing(int channel)
{
    Finding f(QStringLiteral("channel %1: missing from the answer").arg(channel));
    f.channel = channel;
    f.missing = true;
    return f;
}

// A quick test's channels, and what the check found of them.
const std::vector<int> tested{1, 2, 5, 17, 44, 300, 511, 512};
// One finding of each kind, each on a channel in the tested list. Channels 1, 2 and 44 are tested
// but have no finding, so they are the ones that may read as passed. The data rows below depend on
// these exact numbers.
const BoardTest::Findings found{wrong(5, 5, 4), stuck(17, 3, 0), alias(300, 44), missing(511), stuck(512, 7, 1)};

// Row and column count from 0 while channels count from 1, so the channel is row * 32 + column +
// 1.
QModelIndex cellOf(const ChannelMapModel &model, int row, int column) { return model.index(row, column); }

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name. Every test builds its own model or widget, so no state passes from one to
// the next and they can be run singly.
class ChannelMapTest : public QObject {
    Q_OBJECT
private slots:
    // Each cell is placed by its channel (32 a row) and says what was found.
    void cellsShowWhatTheCheckFound_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("mark");
        QTest::addColumn<QString>("spoken");
        QTest::newRow("stuck bit low") << 0 << 16 << "3↓" << "channel 17: stuck bit 3 low";
        QTest::newRow("stuck bit high") << 15 << 31 << "7↑" << "channel 512: stuck bit 7 high";
        // 9 * 32 + 11 + 1 = 300, the channel that gives the other's value.
        QTest::newRow("alias") << 9 << 11 << "A" << "channel 300: answers for channel 44";
        QTest::newRow("wrong value") << 0 << 4 << "✗" << "channel 5: wrong value, wrote 5, read 4";
        QTest::newRow("missing") << 15 << 30 << "?" << "channel 511: missing from the answer";
        QTest::newRow("passed") << 0 << 0 << "✓" << "channel 1: passed";
        // 1 * 32 + 11 + 1 = 44. It is named in channel 300's finding but has none itself, so it
        // must not be marked.
        QTest::newRow("passed, the one aliased") << 1 << 11 << "✓" << "channel 44: passed";
        // Channel 3 is not in the tested list. Having no finding is not enough to pass: an
        // untested channel gets a dash, not a tick.
        QTest::newRow("not tested") << 0 << 2 << "–" << "channel 3: not tested";
        QTest::newRow("not tested, last row") << 15 << 0 << "–" << "channel 481: not tested";
    }
    void cellsShowWhatTheCheckFound()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QString, mark);
        QFETCH(QString, spoken);
        ChannelMapView view(nullptr);
        ChannelMapModel &model = view.model();
        // The model has to know the tested channels before the findings come, as it can tell
        // "passed" from "not tested" only by this list.
        model.begin(tested);
        // True says the check ran to its end, which lets tested channels without a finding count
        // as passed. With false they read "no fault seen, check cut short", as a later test shows.
        model.takeFindings(found, true);
        const QModelIndex cell = cellOf(model, row, column);
        QCOMPARE(cell.data(Qt::DisplayRole).toString(), mark);
        QCOMPARE(cell.data(Qt::AccessibleTextRole).toString(), spoken);
        QCOMPARE(cell.data(Qt::ToolTipRole).toString(), spoken);
        // As a screen reader finds it: in the table named "Channel map".
        QAccessibleInterface *table = QAccessible::queryAccessibleInterface(&view.grid());
        QVERIFY(table && table->tableInterface());
        QCOMPARE(table->role(), QAccessible::Table);
        QCOMPARE(table->text(QAccessible::Name), QStringLiteral("Channel map"));
        QCOMPARE(table->tableInterface()->rowCount(), 16);
        QCOMPARE(table->tableInterface()->columnCount(), 32);
        // Qt's table cell takes its accessible name from the model's AccessibleTextRole, so this
        // checks that the spoken words get through the view and not just out of the model.
        QCOMPARE(table->tableInterface()->cellAt(row, column)->text(QAccessible::Name), spoken);
    }

    // Each state has its own mark and its own colour.
    void noTwoStatesLookAlike()
    {
        // A set drops duplicates, so its size equals the legend's only if no mark or colour occurs
        // twice.
        QSet<QString> marks, colours;
        for (const ChannelMapModel::Look &look : ChannelMapModel::legend()) {
            marks << look.mark;
            colours << look.colour.name();
        }
        QCOMPARE(marks.size(), qsizetype(ChannelMapModel::legend().size()));
        QCOMPARE(colours.size(), qsizetype(ChannelMapModel::legend().size()));
    }

    void channelNumbersAlongTheEdges()
    {
        ChannelMapModel model(nullptr);
        QCOMPARE(model.rowCount(), 16);
        QCOMPARE(model.columnCount(), 32);
        QCOMPARE(model.headerData(0, Qt::Vertical, Qt::DisplayRole).toInt(), 1);
        QCOMPARE(model.headerData(1, Qt::Vertical, Qt::DisplayRole).toInt(), 33);
        // A row's header is its first channel, 15 * 32 + 1 = 481, and a column's header is the
        // offset to add to it: 481 + 31 = 512, the last channel.
        QCOMPARE(model.headerData(15, Qt::Vertical, Qt::DisplayRole).toInt(), 481);
        QCOMPARE(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("+0"));
        QCOMPARE(model.headerData(31, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("+31"));
    }

    // A data frame changes its one cell; a read-back the cells written
    // since, row by row; nothing else is announced. A value read otherwise
    // than written shows at once, and stays until the check judges.
    void cellsFillInAsTheyAreWrittenAndReadBack()
    {
        ChannelMapModel model(nullptr);
        // Channels 33 and 64 are the two ends of the second row, so a read-back that announced the
        // whole stretch between them would be noticed.
        model.begin({1, 2, 33, 64, 512});
        // The spy starts after begin(), so whatever begin() announces is not counted below.
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        // Gives each announced block as "row,column-row,column" and empties the spy, so each call
        // reports just what changed since the one before.
        const auto changed = [&] {
            QStringList blocks;
            for (const QList<QVariant> &change : changes) {
                const auto from = change[0].toModelIndex(), to = change[1].toModelIndex();
                blocks << QStringLiteral("%1,%2-%3,%4").arg(from.row()).arg(from.column()).arg(to.row()).arg(to.column());
            }
            changes.clear();
            return blocks;
        };
        model.takeWrite(2, 5);
        QCOMPARE(changed(), QStringList{"0,1-0,1"});
        QCOMPARE(model.words(2), QStringLiteral("channel 2: written, to be read back"));
        model.takeWrite(33, 7);
        model.takeWrite(64, 9);
        model.takeWrite(512, 11);
        // Called only to throw away the announcements of the last three writes, so that the next
        // comparison sees the read-back alone.
        changed();
        // An answer of channels 1 to 100: 512 is not in it, 1 was never written, 33 reads 6.
        std::vector<ByteValue> answer(100, 0);
        // The answer is indexed from 0, so channel 2 is at 1, channel 33 at 32 and channel 64 at
        // 63.
        answer[1] = 5;
        answer[32] = 6;
        answer[63] = 9;
        model.takeRead(answer);
        QCOMPARE(changed(), (QStringList{"0,1-0,1", "1,0-1,0", "1,31-1,31"}));
        QCOMPARE(model.words(1), QStringLiteral("channel 1: not tested yet"));
        QCOMPARE(model.words(2), QStringLiteral("channel 2: read back as written so far"));
        QCOMPARE(model.words(33), QStringLiteral("channel 33: read back otherwise, to be judged"));
        QCOMPARE(model.words(64), QStringLiteral("channel 64: read back as written so far"));
        QCOMPARE(model.words(512), QStringLiteral("channel 512: written, to be read back"));
        QCOMPARE(model.index(1, 0).data(Qt::DisplayRole).toString(), QStringLiteral("!"));
        // The same answer again alters no cell's state, so nothing may be announced.
        model.takeRead(answer);
        QCOMPARE(changed(), QStringList());
        // Written and read back right in the next pattern, 33 still says it was wrong.
        model.takeWrite(33, 8);
        answer[32] = 8;
        model.takeRead(answer);
        QCOMPARE(changed(), QStringList());
        QCOMPARE(model.words(33), QStringLiteral("channel 33: read back otherwise, to be judged"));
        // Cut short: what was not found wrong is not said to have passed.
        model.takeFindings({stuck(33, 0, 1)}, false);
        QCOMPARE(model.words(2), QStringLiteral("channel 2: no fault seen, check cut short"));
        QCOMPARE(model.words(33), QStringLiteral("channel 33: stuck bit 0 high"));
        QCOMPARE(model.words(3), QStringLiteral("channel 3: not tested"));
    }

    void theBannerSaysTheVerdictInWordsAndSymbol_data()
    {
        QTest::addColumn<int>("verdict");
        QTest::addColumn<QString>("headline");
        QTest::newRow("passed") << int(BoardTest::Verdict::Passed) << "✔ PASSED";
        QTest::newRow("failed") << int(BoardTest::Verdict::Failed) << "✘ FAILED";
        QTest::newRow("error") << int(BoardTest::Verdict::Error) << "⚠ ERROR";
        QTest::newRow("interrupted") << int(BoardTest::Verdict::Interrupted) << "■ INTERRUPTED";
    }
    void theBannerSaysTheVerdictInWordsAndSymbol()
    {
        QFETCH(int, verdict);
        QFETCH(QString, headline);
        VerdictBanner banner(nullptr);
        // Taken before any verdict, as the colour that every verdict must differ from.
        const QColor ready = banner.palette().color(QPalette::Window);
        // The duration is shown to one decimal, so 104.24 becomes "104.2 s".
        banner.showVerdict(BoardTest::Verdict(verdict), QStringLiteral("SN-0042"),
                           QDateTime(QDate(2026, 12, 15), QTime(9, 30, 5)), 104.24);
        QCOMPARE(banner.headline(), headline);
        QCOMPARE(banner.detail(), QStringLiteral("serial SN-0042 · 2026-12-15 09:30:05 · 104.2 s"));
        QCOMPARE(banner.accessibleName(), headline + QStringLiteral(": serial SN-0042 · 2026-12-15 09:30:05 · 104.2 s"));
        QVERIFY(banner.palette().color(QPalette::Window) != ready);
        // Large: four times the text around it at the least.
        const auto *shown = banner.findChild<QLabel *>(QStringLiteral("BoardTestBannerHeadline"));
        QVERIFY(QFontInfo(shown->font()).pixelSize() >= 40);
    }

    void theBannerWhileTheTestRuns()
    {
        VerdictBanner banner(nullptr);
        QCOMPARE(banner.headline(), QStringLiteral("○ READY"));
        banner.showRunning(QStringLiteral("channel memory"), QStringLiteral("1 min 3 s left"));
        QCOMPARE(banner.headline(), QStringLiteral("▶ RUNNING"));
        QCOMPARE(banner.detail(), QStringLiteral("checking channel memory · 1 min 3 s left"));
        // An empty serial is put into words rather than left as a gap, and a whole number of
        // seconds still gets its decimal: 3 becomes "3.0 s".
        banner.showVerdict(BoardTest::Verdict::Passed, QString(), QDateTime(QDate(2026, 12, 15), QTime(9, 30)), 3);
        QCOMPARE(banner.detail(), QStringLiteral("no serial number · 2026-12-15 09:30:00 · 3.0 s"));
    }

    // Every finding of every check, in check order; one found while a check
    // runs is added at the end, and a check's judgement is shown as judged.
    void everyFindingIsListed()
    {
        std::vector<BoardTest::CheckResult> checks;
        for (const char *name : {"answers", "scene", "channel memory"})
            checks.emplace_back(QString::fromLatin1(name));
        checks[0].state = BoardTest::CheckState::Passed;
        checks[1].state = BoardTest::CheckState::Failed;
        // The list puts the check's name before each finding, even if the sentence already begins
        // with it, hence "scene: scene: bit 0 stuck at 0" below.
        checks[1].findings = {Finding(QStringLiteral("scene: bit 0 stuck at 0")),
                              Finding(QStringLiteral("scene 85 read back as 84"))};
        checks[2].state = BoardTest::CheckState::Running;
        FindingsList list(nullptr);
        QVERIFY(list.isReadOnly());
        // The whole set of checks is passed each time, not just what is new, and findings already
        // listed must not appear twice. A check without findings, such as "answers", adds no line.
        list.showChecks(checks);
        QCOMPARE(list.toPlainText(), QStringLiteral("scene: scene: bit 0 stuck at 0\nscene: scene 85 read back as 84"));
        checks[2].findings.push_back(Finding(QStringLiteral("read data after pattern 1: 400 bytes, expected 513")));
        list.showChecks(checks);
        QCOMPARE(list.toPlainText().split(u'\n').last(),
                 QStringLiteral("channel memory: read data after pattern 1: 400 bytes, expected 513"));
        checks[2].state = BoardTest::CheckState::Failed;
        // The judged findings go in front of the one seen during the run, so a list that only
        // appended new lines would show the wrong order here.
        checks[2].findings.insert(checks[2].findings.begin(), {stuck(17, 3, 0), missing(511)});
        list.showChecks(checks);
        QCOMPARE(list.toPlainText().split(u'\n'),
                 (QStringList{"scene: scene: bit 0 stuck at 0", "scene: scene 85 read back as 84",
                              "channel memory: channel 17: bit 3 stuck at 0",
                              "channel memory: channel 511: missing from the answer",
                              "channel memory: read data after pattern 1: 400 bytes, expected 513"}));
        list.selectAll();
        list.copy();
        // Two findings of the scene check and three of the channel memory check, one to a line
        // with no empty line at the end.
        QCOMPARE(QApplication::clipboard()->text().split(u'\n').size(), 5);
    }

    void answerDelaysByRange()
    {
        AnswerDelayHistogram delays(nullptr);
        QCOMPARE(delays.summary(), QStringLiteral("no answer timed yet"));
        delays.take({0.2, 0.9, 1.0, 1.5});
        // Each call hands over all delays so far and replaces the earlier ones: the summary counts
        // 8 answers, not 12.
        delays.take({0.2, 0.9, 1.0, 1.5, 4.9, 499.9, 500, 1200});
        // With eight values the median is the mean of the fourth and fifth, (1.5 + 4.9) / 2 = 3.2.
        // A range includes its lower bound and excludes its upper one: 1.0 counts in 1–2 ms, 499.9
        // in 200–500 ms and 500 in the last range.
        const QStringList expected{"median 3.2 ms, largest 1200 ms, 8 answers timed",
                                   "< 1 ms: 2",
                                   "1–2 ms: 2",
                                   "2–5 ms: 1",
                                   "5–10 ms: 0",
                                   "10–20 ms: 0",
                                   "20–50 ms: 0",
                                   "50–100 ms: 0",
                                   "100–200 ms: 0",
                                   "200–500 ms: 1",
                                   "≥ 500 ms: 2"};
        QCOMPARE(delays.asText().split(u'\n'), expected);
        QCOMPARE(delays.accessibleDescription().split(u'\n'), expected);
        // A new run starts from nothing.
        delays.take({7});
        QCOMPARE(delays.asText().split(u'\n').mid(0, 5),
                 (QStringList{"median 7 ms, largest 7 ms, 1 answer timed", "< 1 ms: 0", "1–2 ms: 0", "2–5 ms: 0",
                              "5–10 ms: 1"}));
    }
};

// The widgets, the clipboard and the accessibility queries need a full QApplication, which
// QTEST_MAIN creates when Qt Widgets is in use.
QTEST_MAIN(ChannelMapTest)
#include "test_views.moc"
