// The channel view: opened from the log's menu, a grid of the last read-data
// answer with the channels that differ from what was sent marked, brought up
// to date once each read-data exchange has ended.

#include "bytes.h"
#include "sent_beside_read.h"
#include "window_fixture.h"

#include <QAccessible>
#include <QAction>
#include <QMenu>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <initializer_list>

using Cells = QList<std::pair<int, QString>>; // channel -> what its cell shows
using Sent = QList<std::pair<int, int>>;      // channel, value, in the order sent

namespace {

// A read-data answer of `count` bytes: start code 0, every channel 0 but
// those set.
QByteArray answer(int count, std::initializer_list<std::pair<int, int>> set = {})
{
    // Index 0 is the start code, so a channel number is also its index, and an answer for 512
    // channels takes 513 bytes. A pair with channel 0 sets the start code. Each channel in the set
    // must be below count.
    QByteArray bytes(count, '\0');
    for (const auto &[channel, value] : set)
        bytes[channel] = static_cast<char>(value);
    return bytes;
}

// The cells a test looks at, by channel: its row and column in the grid of 32.
QModelIndex cellOf(const QTableView &grid, int channel)
{
    // Channels count from 1 but rows and columns from 0, hence the minus one. Channel 300 gives
    // 299 / 32 = 9 and 299 % 32 = 11; channel 512 gives row 15, column 31, the last cell.
    return grid.model()->index((channel - 1) / 32, (channel - 1) % 32);
}

// Each helper fills in an entry if the command needs one, scripts the board's answer on the fake
// port and then presses the button. The script has to stand before the press, because the press
// runs the whole exchange before it returns, so a test can check the view on the next line.
struct ViewFixture : WindowFixture {
    // The port is opened here because a command pressed with the port closed sends nothing.
    ViewFixture() { window.Command1_Click(); }

    // The caller spells out the expected frame instead of having it worked out from channel and
    // value, so a wrong split of the channel into bytes can't cancel itself out.
    void sendData(int channel, int value, const QByteArray &frame)
    {
        entry(1).setText(QString::number(channel));
        entry(2).setText(QString::number(value));
        // The scripted answer repeats the command byte and the value's low 8 bits, so 256 would be
        // answered with 0.
        port().expect(frame, bytesOf({1, value & 255}));
        window.Command2_Click(0);
    }
    // Modes 0, 1 and 2 stand for 512, 256 and 128 channels, which decides how many bytes the next
    // read-data answer should have.
    void setMode(int mode)
    {
        entry(3).setText(QString::number(mode));
        port().expect(bytesOf({2, mode}), bytesOf({2}));
        window.Command2_Click(1);
    }
    // The reply may be shorter than the channel count asks for, or empty; that is how missing
    // channels are produced. The delay holds the reply back while the exchange waits for it.
    void readData(const QByteArray &reply, FakePort::ms delay = FakePort::ms(0))
    {
        port().expect(bytesOf({4}), reply, delay);
        window.Command2_Click(3);
    }

    QAction *menuAction(const QString &text)
    {
        // The text is compared whole, with its ampersand and its ellipsis character. A null result
        // means that no such entry exists, and open() relies on getting one.
        for (QAction *action : log().findChildren<QAction *>())
            if (action->text() == text)
                return action;
        return nullptr;
    }
    QWidget *open()
    {
        // Triggering the menu's own action takes the path a user takes. It serves for the first
        // opening and for bringing back a view that was closed.
        menuAction(QStringLiteral("C&hannel values…"))->trigger();
        return view();
    }
    // The view is looked up by object name below the main window, although it is a window itself.
    // It is still found after being closed, so tests can watch its grid's model while it is
    // hidden.
    QWidget *view() { return window.findChild<QWidget *>(QStringLiteral("ChannelView")); }
    QTableView &grid() { return *view()->findChild<QTableView *>(QStringLiteral("ChannelGrid")); }
    QString summary() { return view()->findChild<QLabel *>(QStringLiteral("ChannelSummary"))->text(); }
    // The displayed text has the channel number on the first line and the value read on the
    // second. A third line appears when there is a sent value to tell of: ≠128 for a difference,
    // »255 for a value sent after the answer.
    QString cell(int channel, int role = Qt::DisplayRole)
    {
        return grid().model()->data(cellOf(grid(), channel), role).toString();
    }
    // A background means that the cell has something to tell, not that it differs: a value sent
    // after the answer is marked too, yet not counted as a difference.
    bool marked(int channel) { return grid().model()->data(cellOf(grid(), channel), Qt::BackgroundRole).isValid(); }
    // The cells whose third line says that the value read differs.
    int cellsShowingADifference()
    {
        // Section 2 is the third line, counted from 0, and is empty for a cell of two lines. A
        // third line beginning with » is left out of the count.
        int differing = 0;
        for (int channel = 1; channel <= 512; ++channel)
            differing += cell(channel).section(u'\n', 2).startsWith(u'≠') ? 1 : 0;
        return differing;
    }
    // How many channels the summary says differ.
    int differingInSummary()
    {
        // The pattern takes both wordings, "1 channel differs from the value sent" and "2 channels
        // differ from the values sent". Without a match the result is -1, which can't equal a
        // count of cells, so a summary with no count fails the comparison instead of passing as 0.
        static const QRegularExpression count(QStringLiteral("; (\\d+) channels? differs? from the values? sent$"));
        const auto match = count.match(summary());
        return match.hasMatch() ? match.captured(1).toInt() : -1;
    }
};

// The summary line without its time, which the test cannot know.
QString summaryAfterTime(const QString &summary)
{
    // "Answer at 12:34:56: 512 of 512 channels" becomes "512 of 512 channels". If the time is
    // missing, the added words make the comparison fail and show the line as it was.
    static const QRegularExpression prefix(QStringLiteral("^Answer at \\d\\d:\\d\\d:\\d\\d: "));
    const auto match = prefix.match(summary);
    return match.hasMatch() ? summary.mid(match.capturedLength()) : QStringLiteral("(no time) ") + summary;
}

} // namespace

// Every test builds its own fixture, so no test depends on what another sent or read. Where the
// order of sending, reading and opening differs between tests, that order is the thing being
// tested.
class ChannelViewTest : public QObject {
    Q_OBJECT
public:
    // Before the application starts: on the offscreen platform, one screen
    // of 1024 × 768 at 96 dots per inch, the smallest the view must fit on.
    static void initMain()
    {
        // Qt Test calls initMain before it builds the application, the last moment at which the
        // platform setting can still be changed. With another platform the screen is left as it
        // is.
        if (qgetenv("QT_QPA_PLATFORM") != "offscreen")
            return;
        // The directory is static because the platform reads the file only after this function has
        // returned; a local one would have deleted it by then.
        static QTemporaryDir dir;
        QFile config(dir.filePath(QStringLiteral("screen.json")));
        // A write that fails returns -1, hence the comparison with 0. Going on without the file
        // would let the screen-size test run on some other screen.
        if (!config.open(QIODevice::WriteOnly)
            || config.write(R"({"screens": [{"name": "1024x768", "x": 0, "y": 0, "width": 1024, "height": 768,)"
                            R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                < 0)
            qFatal("cannot write the screen's settings");
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config.fileName()));
    }

private slots:
    void theLogsMenuOffersTheViewAfterSaving()
    {
        WindowFixture f;
        f.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        const QStringList entries = f.logMenuEntries();
        // The next check takes the last four entries, so there must be at least four for it to
        // mean anything.
        QVERIFY2(entries.size() > 3, qPrintable(entries.join(", ")));
        QCOMPARE(entries.mid(entries.size() - 4),
                 (QStringList{"-", "&Save log…", "C&hannel values…", "&Board test…"}));
        // Their access keys are no other entry's.
        for (const QString &key : {QStringLiteral("&h"), QStringLiteral("&b")}) {
            // The filter keeps each entry that contains the key, the entry itself among them, so
            // exactly one hit means that the key is not shared. Ignoring case is needed because
            // "&Board test…" is looked for as "&b".
            const QStringList others = entries.filter(key, Qt::CaseInsensitive);
            QVERIFY2(others.size() == 1, qPrintable(others.join(", ")));
        }
    }

    void theViewIsAWindowOfItsOwn()
    {
        ViewFixture f;
        f.window.show();
        // Taken before opening, to show that the view neither moves nor resizes the main window.
        const QRect mainBefore = f.window.geometry();
        QWidget *view = f.open();
        QVERIFY(view);
        QVERIFY(view->isWindow());
        QVERIFY(view->isVisible());
        QCOMPARE(view->windowTitle(), QStringLiteral("Channel values"));
        QCOMPARE(f.window.geometry(), mainBefore);
        QCOMPARE(f.summary(), QStringLiteral("No read-data answer yet: press read data (Alt+R) in the main window"));
        // 16 rows of 32 columns hold the 512 channels exactly, even before any answer has come.
        QCOMPARE(f.grid().model()->rowCount(), 16);
        QCOMPARE(f.grid().model()->columnCount(), 32);
        // A dash stands for a channel about which there is no answer to tell, as opposed to ?,
        // which stands for one that the answer should have held.
        QCOMPARE(f.cell(1), QStringLiteral("1\n–"));
        auto *forget = view->findChild<QPushButton *>(QStringLiteral("ForgetSentValues"));
        QCOMPARE(forget->text(), QStringLiteral("&Forget sent values"));
        // The name a screen reader gets must come without the ampersand that marks the access key.
        QCOMPARE(QAccessible::queryAccessibleInterface(forget)->text(QAccessible::Name),
                 QStringLiteral("Forget sent values"));
        QCOMPARE(QAccessible::queryAccessibleInterface(&f.grid())->text(QAccessible::Name),
                 QStringLiteral("Channel values"));
        // Asked for again, the same window comes forward.
        QCOMPARE(f.open(), view);
        // A second table below the main window would mean that asking again had built another
        // view.
        QCOMPARE(f.window.findChildren<QTableView *>().size(), 1);
    }

    void closingTheMainWindowEndsTheProgramWithTheViewOpen()
    {
        ViewFixture f;
        f.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        QVERIFY(f.open()->isVisible());
        // The spy is set before the loop starts so that it can't miss the signal. The close goes
        // through a zero timer so that it happens inside exec(); quitting before the loop runs
        // would not end it.
        QSignalSpy lastClosed(qApp, &QGuiApplication::lastWindowClosed);
        // The program's own event loop, which closing its last window ends.
        // Should the view keep it running, the guard ends it instead, and
        // is no longer pending.
        QTimer::singleShot(0, &f.window, &QWidget::close);
        QTimer guard;
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, qApp, &QCoreApplication::quit);
        guard.start(10000);
        QApplication::exec();
        // A guard still running means that the loop ended by itself within the 10 seconds. Had the
        // view held it open, the single-shot timer would have fired and be inactive here.
        QVERIFY(guard.isActive());
        QCOMPARE(lastClosed.size(), 1);
    }

    void theGridShowsAnAnswer_data()
    {
        QTest::addColumn<int>("mode");          // the channels command before, or -1
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("summary");   // after its time
        QTest::addColumn<Cells>("cells");
        QTest::newRow("a full answer at 512 channels")
            << -1 << answer(513, {{1, 7}, {32, 32}, {33, 33}, {300, 128}, {512, 255}})
            << "512 of 512 channels, start code 0; 0 channels differ from the values sent"
            << Cells{{1, "1\n7"}, {2, "2\n0"}, {32, "32\n32"}, {33, "33\n33"}, {300, "300\n128"}, {512, "512\n255"}};
        // 301 bytes are the start code and 300 channels, so channel 300 is the last with a value
        // and 301 the first shown as missing.
        QTest::newRow("a short answer: the rest missing, not 0")
            << -1 << answer(301, {{300, 128}})
            << "300 of 512 channels (the rest missing), start code 0; 0 channels differ from the values sent"
            << Cells{{300, "300\n128"}, {301, "301\n?"}, {512, "512\n?"}};
        // Channels above the mode's count show a dash and not ?, because the board was never asked
        // for them. The start code of 204 is shown as it came and is no error.
        QTest::newRow("after the 128-channel mode")
            << 2 << answer(129, {{0, 204}, {128, 1}})
            << "128 of 128 channels, start code 204; 0 channels differ from the values sent"
            << Cells{{128, "128\n1"}, {129, "129\n–"}, {512, "512\n–"}};
        // In mode 1 the border lies between 256 and 257: the first is missing from the answer, the
        // second is outside the count. An empty answer also lacks its start code.
        QTest::newRow("no answer at all")
            << 1 << QByteArray() << "0 of 256 channels (the rest missing), no start code; 0 channels differ from the values sent"
            << Cells{{1, "1\n?"}, {256, "256\n?"}, {257, "257\n–"}};
    }
    void theGridShowsAnAnswer()
    {
        QFETCH(int, mode);
        QFETCH(QByteArray, reply);
        QFETCH(QString, summary);
        QFETCH(Cells, cells);
        ViewFixture f;
        // The mode must be set before the read, since the channel count in force decides which
        // channels count as missing.
        if (mode >= 0)
            f.setMode(mode);
        f.readData(reply);
        // Opened after the read, the view has to pick up an answer that came before it was shown.
        f.open();
        QCOMPARE(summaryAfterTime(f.summary()), summary);
        for (const auto &[channel, shown] : cells)
            QCOMPARE(f.cell(channel), shown);
        QVERIFY(f.port().scriptUsedUp());
    }

    void sentBesideRead_data()
    {
        QTest::addColumn<SentBesideRead>("row");
        // The rows come from a shared header; each gives the values sent, the mode, the length of
        // the answer and what one channel must then show.
        for (const SentBesideRead &row : sentBesideReadRows())
            QTest::newRow(row.name) << row;
    }
    void sentBesideRead()
    {
        QFETCH(SentBesideRead, row);
        ViewFixture f;
        // The channel goes out high byte first: 300 becomes 300 / 256 = 1 and 300 % 256 = 44.
        for (const auto &[channel, value] : row.sent)
            f.sendData(channel, value, bytesOf({1, channel / 256, channel % 256, value}));
        if (row.mode >= 0)
            f.setMode(row.mode);
        // Channel c reads c AND 255.
        QByteArray reply(row.received, '\0');
        // The loop starts at 1 and so leaves the start code 0. Channel 300 reads 300 & 255 = 44
        // and channel 256 reads 0. With a length of 0 or 1 no channel is set.
        for (int c = 1; c < row.received; ++c)
            reply[c] = static_cast<char>(c & 255);
        f.readData(reply);
        f.open();
        QCOMPARE(f.cell(row.channel), QString::fromUtf8(row.shown));
        // The spoken text and the tool tip carry the same words, so neither the sign nor the
        // colour is the only way to learn of a difference.
        QCOMPARE(f.cell(row.channel, Qt::AccessibleTextRole), QString::fromUtf8(row.spoken));
        QCOMPARE(f.cell(row.channel, Qt::ToolTipRole), QString::fromUtf8(row.spoken));
        QCOMPARE(f.marked(row.channel), row.marked);
        // The leading "; " pins the start of the count; without it "2 channels" would also be
        // found at the end of "12 channels".
        QVERIFY2(f.summary().endsWith(QStringLiteral("; ") + QString::fromUtf8(row.differing)), qPrintable(f.summary()));
        QVERIFY(f.port().scriptUsedUp());
    }

    // The board was read, then a channel was set: the answer knows nothing of
    // the new value, so the cell shows it as sent after the answer, not as a
    // difference, and the summary counts as the grid shows, however often
    // the view is opened.
    void anAnswerIsComparedOnlyWithValuesSentBeforeIt_data()
    {
        // The two channels are the first and the last cell, and their frames differ in both
        // channel bytes: 1 is 0 and 1, 512 is 2 and 0.
        QTest::addColumn<int>("channel");
        QTest::addColumn<QByteArray>("frame255"); // data frames setting the channel to 255, 7 and 9
        QTest::addColumn<QByteArray>("frame7");
        QTest::addColumn<QByteArray>("frame9");
        QTest::newRow("channel 1") << 1 << bytesOf({1, 0, 1, 255}) << bytesOf({1, 0, 1, 7}) << bytesOf({1, 0, 1, 9});
        QTest::newRow("channel 512") << 512 << bytesOf({1, 2, 0, 255}) << bytesOf({1, 2, 0, 7})
                                     << bytesOf({1, 2, 0, 9});
    }
    void anAnswerIsComparedOnlyWithValuesSentBeforeIt()
    {
        QFETCH(int, channel);
        QFETCH(QByteArray, frame255);
        QFETCH(QByteArray, frame7);
        QFETCH(QByteArray, frame9);
        const QString number = QString::number(channel);
        const QString none = QStringLiteral("; 0 channels differ from the values sent");
        ViewFixture f;
        f.readData(answer(513));
        QWidget *view = f.open();
        // The spy starts after the opening, so the refresh that opening may cause is not counted.
        QSignalSpy refreshed(f.grid().model(), &QAbstractItemModel::dataChanged);

        // The answer holds 0 for the channel and is older than this 255, so the two are not
        // compared: the cell is marked, but the count of differences stays 0.
        f.sendData(channel, 255, frame255);
        QCOMPARE(f.cell(channel), number + "\n0\n»255");
        QCOMPARE(f.cell(channel, Qt::AccessibleTextRole), "Channel " + number + ": 0; 255 sent after the answer");
        QCOMPARE(f.cell(channel, Qt::ToolTipRole), "Channel " + number + ": 0; 255 sent after the answer");
        QVERIFY(f.marked(channel));
        QVERIFY2(f.summary().endsWith(none), qPrintable(f.summary()));
        QCOMPARE(f.cellsShowingADifference(), 0);
        // Only that cell is drawn again.
        QCOMPARE(refreshed.size(), 1);
        // The signal's first two arguments are the top left and bottom right of the changed area;
        // both being this cell means that no neighbour is included.
        QCOMPARE(refreshed[0][0].toModelIndex(), cellOf(f.grid(), channel));
        QCOMPARE(refreshed[0][1].toModelIndex(), cellOf(f.grid(), channel));

        // Opening brings the view up to date anew, and that must not turn the waiting 255 into a
        // difference.
        view->close();
        f.open();
        QCOMPARE(f.cell(channel), number + "\n0\n»255");
        QVERIFY2(f.summary().endsWith(none), qPrintable(f.summary()));
        QCOMPARE(f.cellsShowingADifference(), 0);

        // Read again, the board holds it.
        f.readData(answer(513, {{channel, 255}}));
        // The answer now agrees with the last value sent, so the third line and the mark both go.
        QCOMPARE(f.cell(channel), number + "\n255");
        QVERIFY(!f.marked(channel));
        QVERIFY2(f.summary().endsWith(none), qPrintable(f.summary()));

        // A difference the answer found stays while a newer value waits for
        // the next answer; both are told.
        f.sendData(channel, 7, frame7);
        // 7 was sent before this answer and the board still says 255, which is a real difference.
        // The 9 sent next does not replace it in the cell, where only one third line fits; the 9
        // is told in the spoken text alone.
        f.readData(answer(513, {{channel, 255}}));
        f.sendData(channel, 9, frame9);
        QCOMPARE(f.cell(channel), number + "\n255\n≠7");
        QCOMPARE(f.cell(channel, Qt::AccessibleTextRole),
                 "Channel " + number + ": 255, differs from 7 sent; 9 sent after the answer");
        QVERIFY(f.summary().endsWith("; 1 channel differs from the value sent"));
        // The summary and the grid are counted separately here, so they can't drift apart
        // unnoticed.
        QCOMPARE(f.differingInSummary(), f.cellsShowingADifference());

        view->close();
        f.open();
        QCOMPARE(f.cell(channel), number + "\n255\n≠7");
        QCOMPARE(f.differingInSummary(), 1);
        QCOMPARE(f.cellsShowingADifference(), 1);

        // The next answer is set beside 9.
        f.readData(answer(513, {{channel, 9}}));
        // The 9 that was waiting is now older than the answer and is compared with it; the 7 no
        // longer plays a part.
        QCOMPARE(f.cell(channel), number + "\n9");
        QCOMPARE(f.differingInSummary(), 0);
        QCOMPARE(f.cellsShowingADifference(), 0);
        QVERIFY(f.port().scriptUsedUp());
    }

    // What a screen of 1024 × 768 must show at the view's own size: all 32
    // columns and all 16 rows, nothing to scroll, no cell cut short.
    void theWholeGridFitsOnAScreenOf1024By768()
    {
        ViewFixture f;
        // The two channels get the two kinds of third line, with three-digit numbers throughout:
        // 512 was sent 255 and reads 200, giving ≠255, and 511 is sent 255 after the answer,
        // giving »255.
        f.sendData(512, 255, bytesOf({1, 2, 0, 255}));
        f.readData(answer(513, {{512, 200}}));
        f.sendData(511, 255, bytesOf({1, 1, 255, 255}));
        f.window.show();
        QWidget *view = f.open();
        // Sizes and scroll ranges are settled only once the window is on screen, so they are
        // measured after this wait.
        QVERIFY(QTest::qWaitForWindowExposed(view));
        // This holds on the screen that initMain sets up for the offscreen platform.
        QCOMPARE(view->screen()->geometry().size(), QSize(1024, 768));
        // The frame is measured, not just the content, because a title bar and borders take room
        // on the screen too.
        QVERIFY2(view->frameGeometry().width() <= 1024 && view->frameGeometry().height() <= 768,
                 qPrintable(QStringLiteral("%1 x %2").arg(view->frameGeometry().width()).arg(view->frameGeometry().height())));
        QTableView &grid = f.grid();
        // A maximum of 0 means that there is no range to scroll, whether or not the bar is shown.
        QCOMPARE(grid.horizontalScrollBar()->maximum(), 0);
        QVERIFY(!grid.horizontalScrollBar()->isVisible());
        QCOMPARE(grid.verticalScrollBar()->maximum(), 0);
        // The far edges of the last column and the last row must lie inside the viewport; the
        // earlier ones then do as well.
        QVERIFY(grid.columnViewportPosition(31) + grid.columnWidth(31) <= grid.viewport()->width());
        QVERIFY(grid.rowViewportPosition(15) + grid.rowHeight(15) <= grid.viewport()->height());

        QStyleOptionViewItem option;
        option.initFrom(&grid);
        option.font = grid.font();
        for (const int channel : {511, 512}) {
            const QModelIndex index = cellOf(grid, channel);
            // Makes sure that the cells really have three lines, since measuring shorter ones
            // would prove nothing.
            QCOMPARE(f.cell(channel).count(u'\n'), 2);
            // Inside the grid's lines: all three lines in height, and every
            // line in width with 3 px to spare on either side.
            const QRect inside = grid.visualRect(index);
            QVERIFY2(grid.itemDelegate()->sizeHint(option, index).height() <= inside.height(),
                     qPrintable(f.cell(channel)));
            for (const QString &line : f.cell(channel).split(u'\n'))
                QVERIFY2(QFontMetrics(grid.font()).horizontalAdvance(line) + 2 * 3 <= inside.width(), qPrintable(line));
        }
    }

    void aScreenReaderHearsTheMarkedCell()
    {
        ViewFixture f;
        f.sendData(300, 128, bytesOf({1, 1, 44, 128}));
        f.readData(answer(513));
        f.open();
        QAccessibleInterface *table = QAccessible::queryAccessibleInterface(&f.grid());
        QVERIFY(table && table->tableInterface());
        QCOMPARE(table->tableInterface()->rowCount(), 16);
        QCOMPARE(table->tableInterface()->columnCount(), 32);
        // Channel 300 is row 9, column 11 (both from 0).
        QAccessibleInterface *cell = table->tableInterface()->cellAt(9, 11);
        QVERIFY(cell);
        QCOMPARE(cell->text(QAccessible::Name), QStringLiteral("Channel 300: 0, differs from 128 sent"));
        // A cell with no difference is read out with channel and value only.
        QCOMPARE(table->tableInterface()->cellAt(0, 0)->text(QAccessible::Name), QStringLiteral("Channel 1: 0"));
    }

    void forgettingTheSentValuesClearsTheMarks()
    {
        ViewFixture f;
        f.sendData(300, 128, bytesOf({1, 1, 44, 128}));
        f.sendData(5, 5, bytesOf({1, 0, 5, 5}));
        f.readData(answer(513));
        QWidget *view = f.open();
        // Both marks must be there first, or their absence after the click would say nothing.
        QVERIFY(f.marked(300) && f.marked(5));
        QVERIFY(f.summary().endsWith("; 2 channels differ from the values sent"));
        QTest::mouseClick(view->findChild<QPushButton *>(QStringLiteral("ForgetSentValues")), Qt::LeftButton);
        // Forgetting drops the sent values but keeps the answer: the 0 read from the board stays
        // on show.
        QCOMPARE(f.cell(300), QStringLiteral("300\n0"));
        QCOMPARE(f.cell(300, Qt::AccessibleTextRole), QStringLiteral("Channel 300: 0"));
        QVERIFY(!f.marked(300) && !f.marked(5));
        QVERIFY(f.summary().endsWith("; 0 channels differ from the values sent"));
        // Values sent after forgetting count again.
        f.sendData(300, 9, bytesOf({1, 1, 44, 9}));
        f.readData(answer(513));
        QCOMPARE(f.cell(300), QStringLiteral("300\n0\n≠9"));
        // Channel 5 reads 0 again, but its 5 was forgotten and nothing was sent since, so there is
        // nothing to compare it with.
        QVERIFY(!f.marked(5));
    }

    void aDataFrameThatDidNotGoOutIsNotRemembered()
    {
        ViewFixture f;
        f.entry(1).setText("300");
        f.entry(2).setText("128");
        // The frame has four bytes and the port is lost after two, so the board can't have taken
        // the value. No answer is scripted because none is reached.
        f.port().loseAfterOutputs(2);
        f.window.Command2_Click(0);
        QVERIFY(!f.port().portOpen());
        // Opens the port again, which the read that follows needs.
        f.window.Command1_Click();
        f.readData(answer(513));
        f.open();
        // Had the 128 been remembered when the button was pressed, the cell would show ≠128 here.
        QCOMPARE(f.cell(300), QStringLiteral("300\n0"));
    }

    void theViewChangesOnlyOnceTheExchangeHasEnded()
    {
        ViewFixture f;
        f.sendData(300, 128, bytesOf({1, 1, 44, 128}));
        f.readData(answer(513, {{300, 128}}));
        f.open();
        QCOMPARE(f.cell(300), QStringLiteral("300\n128"));
        const QString before = f.summary();

        // While the frame goes out and the answer is awaited, the view still
        // shows the last answer.
        QStringList duringExchange;
        // The hook runs for each byte put out. The read-data frame is the single byte 4, so
        // exactly one snapshot is expected below, and it must be of the old answer.
        f.port().onOutput = [&](char) { duringExchange << f.cell(300) + u'|' + f.summary(); };
        QSignalSpy refreshed(f.grid().model(), &QAbstractItemModel::dataChanged);
        f.readData(answer(513, {{300, 1}}), FakePort::ms(150));
        QCOMPARE(duringExchange, QStringList{QStringLiteral("300\n128|") + before});
        // One refresh for the whole exchange: none when the frame goes out, one when the answer is
        // complete.
        QCOMPARE(refreshed.size(), 1);
        QCOMPARE(f.cell(300), QStringLiteral("300\n1\n≠128"));
        QVERIFY(f.summary().endsWith("; 1 channel differs from the value sent"));
    }

    void aClosedViewIsLeftAloneAndCatchesUpWhenOpened()
    {
        ViewFixture f;
        QWidget *view = f.open();
        view->close();
        // The model outlives the closing of the window, so the spy can show that nothing is
        // refreshed while the view is hidden.
        QSignalSpy refreshed(f.grid().model(), &QAbstractItemModel::dataChanged);
        f.sendData(300, 128, bytesOf({1, 1, 44, 128}));
        f.readData(answer(513));
        QCOMPARE(refreshed.size(), 0);
        f.open();
        // Opening makes the one refresh that was put off. The summary then counts channel 300, so
        // the value sent and the answer were both kept while the view was closed.
        QCOMPARE(refreshed.size(), 1);
        QVERIFY(f.summary().endsWith("512 of 512 channels, start code 0; 1 channel differs from the value sent"));
    }

    void otherExchangesLeaveTheViewAlone()
    {
        ViewFixture f;
        f.open();
        QSignalSpy refreshed(f.grid().model(), &QAbstractItemModel::dataChanged);
        // No answer has been read yet, so a value sent has nothing to stand beside and the data
        // command changes no cell. The read-scene command after it doesn't concern the channels at
        // all.
        f.sendData(300, 128, bytesOf({1, 1, 44, 128}));
        f.port().expect(bytesOf({5}), bytesOf({9}));
        f.window.Command2_Click(4);
        QCOMPARE(refreshed.size(), 0);
    }

    void arrowsMoveThroughTheGridAndEscapeCloses()
    {
        ViewFixture f;
        f.window.show();
        QWidget *view = f.open();
        // Keyboard focus is given only in the active window, so the focus checks have to wait for
        // that.
        QVERIFY(QTest::qWaitForWindowActive(view));
        QCOMPARE(QApplication::focusWidget(), &f.grid());
        QCOMPARE(f.grid().currentIndex(), cellOf(f.grid(), 1));
        QTest::keyClick(&f.grid(), Qt::Key_Right);
        QCOMPARE(f.grid().currentIndex(), cellOf(f.grid(), 2));
        // One row down is 32 channels on: from 2 to 34.
        QTest::keyClick(&f.grid(), Qt::Key_Down);
        QCOMPARE(f.grid().currentIndex(), cellOf(f.grid(), 34));
        QTest::keyClick(&f.grid(), Qt::Key_Left);
        QCOMPARE(f.grid().currentIndex(), cellOf(f.grid(), 33));
        // Tab leaves the grid for the button instead of walking the cells.
        QTest::keyClick(&f.grid(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("ForgetSentValues"));
        // Escape goes to the button, which has the focus now, so closing must work from there and
        // not just from the grid.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!view->isVisible());
        QVERIFY(f.window.isVisible());
    }
};

// The macro writes main(), which calls initMain and then builds the application. The moc output is
// included below it because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_MAIN(ChannelViewTest)
#include "test_channel_view.moc"
