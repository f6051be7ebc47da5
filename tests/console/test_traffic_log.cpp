// Records in the traffic log: their exact text, the cut that keeps the log
// short, and the operator's own typing.

#include "file_size_limit.h"
#include "window_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>


namespace {

// Five values, while the tests print at most four of them where the exact text matters: a 99 in
// such a record would mean that cprint ran past its count.
const ByteBuffer<5> example{1, 1, 44, 128, 99};

// Fills the log with `length` characters as the log counts them (CR LF as
// two), in lines of 60.
void fillLog(TrafficLog &log, qsizetype length)
{
    // Builds the text with single line feeds but counts two characters for each, as the log does.
    // For 30000 that is 483 full lines (29946) and 54 "y" without a line end; for 30001 it is 55
    // "y". A length of 0 leaves the log empty.
    QString text;
    qsizetype counted = 0;
    while (counted < length) {
        // A full line adds 61 characters to the string and 62 to the count. With less than that
        // left, the rest is filled with a line that has no end, so any length can be met exactly.
        if (length - counted >= 62) {
            text += QString(60, u'x') + u'\n';
            counted += 62;
        } else {
            text += QString(length - counted, u'y');
            counted = length;
        }
    }
    log.setPlainText(text);
}

// Whether the log's text on screen is what drawing it anew shows.
bool showsWhatItHolds(WindowFixture &f)
{
    // Pending paint events have to reach the screen first, or the grab would show the state before
    // the last change.
    QCoreApplication::processEvents();
    QWidget *view = f.log().viewport();
    // grabWindow() takes its offset from the window's corner, so the viewport's own corner has to
    // be mapped into the window.
    const QPoint at = view->mapTo(&f.window, QPoint(0, 0));
    const QImage onScreen = f.window.screen()
                                ->grabWindow(f.window.winId(), at.x(), at.y(), view->width(), view->height())
                                .toImage()
                                .convertToFormat(QImage::Format_RGB32);
    // view->grab() paints the whole viewport afresh, while the screen holds what the partial
    // updates left. Both images are brought to one format because images of different formats do
    // not compare as equal.
    return onScreen == view->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

// Most tests write records through the window's cprint and compare the whole text of the log, in
// which a line end counts as CR LF. Others compare pixels, saved files or the menu. The limits to
// know are 30000, above which the next record first cuts the log, and 20000, the length the cut
// keeps; the lengths in the tables are chosen around these two.
class TrafficLogTest : public QObject {
    Q_OBJECT
private slots:
    void recordsAreTwoLinesEndedByCrLf_data()
    {
        QTest::addColumn<QString>("t");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("expected");
        // Each value is followed by a space, the last one too, so the second line ends in a space
        // before its CR LF.
        QTest::newRow("the frame of a data command") << "Send" << 4 << "Send 4 bytes\r\n1 1 44 128 \r\n";
        // A record without values still has its second line, an empty one, which keeps all records
        // two lines long.
        QTest::newRow("nothing received") << "Rec" << 0 << "Rec 0 bytes\r\n\r\n";
        QTest::newRow("only n values, whatever follows") << "Rec" << 2 << "Rec 2 bytes\r\n1 1 \r\n";
    }
    void recordsAreTwoLinesEndedByCrLf()
    {
        QFETCH(QString, t);
        QFETCH(int, n);
        QFETCH(QString, expected);
        WindowFixture f;
        QCOMPARE(f.logText(), QString());
        f.window.cprint(t, example, static_cast<ByteCount>(n));
        QCOMPARE(f.logText(), expected);
    }

    void negativeEntriesKeepTheirSign()
    {
        WindowFixture f;
        // The entries are not plain bytes: the buffer holds both -5 and 255, and -5 must not come
        // out as 251.
        const ByteBuffer<3> entries{-5, 0, 255};
        f.window.cprint("Rec", entries, 3);
        QCOMPARE(f.logText(), QStringLiteral("Rec 3 bytes\r\n-5 0 255 \r\n"));
    }

    void recordsFollowEachOther()
    {
        WindowFixture f;
        f.window.cprint("Send", example, 1);
        f.window.cprint("Rec", example, 2);
        QCOMPARE(f.logText(), QStringLiteral("Send 1 bytes\r\n1 \r\nRec 2 bytes\r\n1 1 \r\n"));
    }

    void aLongLogIsCutToItsLast20000Characters_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("keptBefore"); // how much of the old text stays
        // The limit is tested before the record goes in, and 30000 is not over it: the log then
        // grows to 30027 with this record of 27 characters. At 30001 it is cut to 20000 first and
        // ends at 20027.
        QTest::newRow("30000 is left alone") << 30000 << 30000;
        QTest::newRow("30001 is cut") << 30001 << 20000;
        QTest::newRow("far past the limit") << 45000 << 20000;
    }
    void aLongLogIsCutToItsLast20000Characters()
    {
        QFETCH(int, before);
        QFETCH(int, keptBefore);
        WindowFixture f;
        fillLog(f.log(), before);
        const QString old = f.logText();
        // Makes sure that fillLog and the log count alike; otherwise the rows would not sit on the
        // limit they are meant to test.
        QCOMPARE(old.size(), before);
        f.window.cprint("Send", example, 4);
        const QString record = QStringLiteral("Send 4 bytes\r\n1 1 44 128 \r\n");
        // The kept part is compared with the end of the old text, so a cut that kept the right
        // number of characters from the wrong place fails too.
        QCOMPARE(f.logText(), old.right(keptBefore) + record);
    }

    void aCutBetweenCrAndLfTakesTheLineEndAlong()
    {
        WindowFixture f;
        // 62-character lines ("x" * 60 + CR LF) and a last line of 35: the
        // 20000th character from the end is then the LF of a line end.
        QString text;
        for (int i = 0; i < 484; ++i)
            text += QString(60, u'x') + u'\n';
        // Counted from the end, the 35 "z" and 322 lines of 62 make 19999 characters, which leaves
        // the LF of the line before as number 20000.
        text += QString(35, u'z');
        f.log().setPlainText(text);
        // 30043 characters, over the limit, so the next record does cut.
        QCOMPARE(f.logText().size(), 484 * 62 + 35);
        f.window.cprint("Rec", example, 0);
        const QString kept = f.logText();
        QVERIFY(!kept.startsWith(u'\n'));
        QVERIFY(kept.startsWith(QString(60, u'x') + QStringLiteral("\r\n")));
        // The lone LF is dropped along with its CR, so 19999 characters stay instead of 20000, and
        // the record of 15 brings the log to 20014.
        QCOMPARE(kept.size(), 19999 + int(QStringLiteral("Rec 0 bytes\r\n\r\n").size()));
    }

    void theProgramsOwnLinesKeepTheBoundToo_data()
    {
        QTest::addColumn<bool>("portOpen");
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("line");
        QTest::newRow("presses on a closed port") << false << "1"
                                                  << "Not sent: the port is not open; press open first\r\n";
        QTest::newRow("a refused entry pressed again and again")
            << true << "x" << "Not sent: Channel must be a number from -255 to 32767\r\n";
    }
    void theProgramsOwnLinesKeepTheBoundToo()
    {
        QFETCH(bool, portOpen);
        QFETCH(QString, channel);
        QFETCH(QString, line);
        WindowFixture f;
        // Sets the state the press will find, without going through the open command and what it
        // may write to the log.
        f.port().setOpen(portOpen);
        f.entry(1).setText(channel);
        qsizetype longest = 0;
        // The two lines are 50 and 55 characters long with their CR LF, so a thousand of them come
        // to 50000 or more and the limit is passed well before the end.
        for (int i = 0; i < 1000; ++i) {
            f.window.Command2_Click(0);
            longest = std::max(longest, f.logText().size());
        }
        // The cut comes before a line is added, so the log may exceed 30000 by that one line but
        // no more.
        QVERIFY2(longest <= 30000 + line.size(), qPrintable(QString::number(longest)));
        QVERIFY(f.logText().endsWith(line));
        QVERIFY(f.port().written.isEmpty());
    }

    void aLineSeparatorCountsAsTheLineEndItShowsAs_data()
    {
        QTest::addColumn<bool>("typed"); // Shift+Enter, or text put into the field
        QTest::newRow("typed with Shift+Enter") << true;
        QTest::newRow("pasted in") << false;
    }
    void aLineSeparatorCountsAsTheLineEndItShowsAs()
    {
        QFETCH(bool, typed);
        WindowFixture f;
        f.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        // 9998 lines of "x" and three more ended by line separators: 30003
        // characters as the log counts them, so the next record cuts it,
        // though the field itself holds only 20002.
        f.log().setPlainText(QStringLiteral("x\n").repeated(9998));
        f.log().moveCursor(QTextCursor::End);
        f.log().setFocus();
        // Shift+Enter puts a line separator into the text instead of starting a new paragraph; the
        // other branch inserts the same character directly. Both must be counted as two
        // characters, like CR LF.
        for (int i = 0; i < 3; ++i) {
            if (typed) {
                QTest::keyClick(&f.log(), Qt::Key_X);
                QTest::keyClick(&f.log(), Qt::Key_Return, Qt::ShiftModifier);
            } else {
                f.log().insertPlainText(u'x' + QString(QChar::LineSeparator));
            }
        }
        QCOMPARE(f.logText().size(), 30003);
        f.window.cprint("Rec", example, 0);
        // Of 30003 characters the last 20000 stay: 6666 lines of 3 make 19998, and the 2 left over
        // are the CR LF of the line before. The cut falls in front of the CR, so that line end
        // stays whole.
        QCOMPARE(f.logText(), "\r\n" + QStringLiteral("x\r\n").repeated(6666) + "Rec 0 bytes\r\n\r\n");
    }

    void savingTheLog_data()
    {
        QTest::addColumn<QString>("where");   // in a scratch folder; empty: cancelled
        QTest::addColumn<bool>("written");
        QTest::addColumn<QString>("reason");  // in the message when it was not written
        QTest::newRow("a new file") << "log.txt" << true << "";
        QTest::newRow("over an old file") << "old.txt" << true << "";
        QTest::newRow("cancelled") << "" << false << "";
        // The reason is the system's own wording for the error, which the message has to pass on.
        QTest::newRow("a folder that does not exist") << "missing/log.txt" << false << "No such file or directory";
        // The dot names the scratch folder itself, so the path exists but cannot be written as a
        // file.
        QTest::newRow("a folder, not a file") << "." << false << "";
    }
    void savingTheLog()
    {
        QFETCH(QString, where);
        QFETCH(bool, written);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        QFile old(dir.filePath("old.txt"));
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("an older, longer log\r\n\r\n\r\n") > 0);
        old.close();

        WindowFixture f;
        f.window.cprint("Send", example, 4);
        f.log().moveCursor(QTextCursor::End);
        // Characters outside ASCII show which encoding the file gets. The text has no line end, so
        // the next record follows on the same line.
        f.log().insertPlainText(QStringLiteral("Prüfung ✓ \u00b5s"));
        f.window.cprint("Rec", example, 0);
        const QString log = f.logText();
        const QString path = dir.filePath(where);
        // A path is queued as the dialog's answer only for rows that give one; with none queued
        // the dialog counts as cancelled.
        if (!where.isEmpty())
            f.dialogs.files << path;

        f.window.saveLog();

        // One question for each save: a failure is reported and does not bring the dialog up
        // again.
        QCOMPARE(f.dialogs.prompts.size(), 1);
        QVERIFY2(f.dialogs.prompts[0].startsWith("Save log ["), qPrintable(f.dialogs.prompts[0]));
        // Neither a save nor its failure may leave a trace in the log itself.
        QCOMPARE(f.logText(), log);
        if (written) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            // The bytes must be UTF-8 with CR LF kept as shown and nothing added, such as a byte
            // order mark or a further line end.
            QCOMPARE(file.readAll(), ("Send 4 bytes\r\n1 1 44 128 \r\nPrüfung ✓ µsRec 0 bytes\r\n\r\n"));
            QVERIFY(f.dialogs.messages.isEmpty());
        } else if (where.isEmpty()) {
            QVERIFY(f.dialogs.messages.isEmpty());
        } else {
            QCOMPARE(f.dialogs.messages.size(), 1);
            const QString message = f.dialogs.messages[0];
            QVERIFY2(message.startsWith(QStringLiteral("Cannot save the log to %1: ").arg(path)), qPrintable(message));
            QVERIFY2(message.contains(reason), qPrintable(message));
            // After a failure the folder holds the file it held before and no new one.
            QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"old.txt"});
        }
    }

    // A save that fails part of the way at a file-size limit (a full disk
    // does the same) replaces nothing: the old file stays as it was, no
    // half-written file is left beside it, and the operator is told. Past
    // 16 KiB the system takes only part of the one write and says no error.
    void aSaveCutShortLeavesTheOldFileWhole_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("logLength");
        // The text is plain ASCII, one byte to a character, so 2072 bytes meet a limit of 1000.
        // The other row has its limit of 20000 above 16 KiB, for the case of a write that is only
        // partly taken.
        QTest::newRow("2072 characters at a 1000-byte limit") << 1000 << 2072;
        QTest::newRow("30000 characters at a 20000-byte limit") << 20000 << 30000;
    }
    void aSaveCutShortLeavesTheOldFileWhole()
    {
        QFETCH(int, limit);
        QFETCH(int, logLength);
        QTemporaryDir dir;
        const QString path = dir.filePath("old.txt");
        // 35 bytes repeated 20 times make 700, different in content from the log being saved, so a
        // replaced or half-replaced file shows up in the comparison.
        const QByteArray oldLog = QByteArray("Send 1 bytes\r\n5 \r\nRec 1 bytes\r\n0 \r\n").repeated(20);
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write(oldLog) == oldLog.size());
        old.close();

        WindowFixture f;
        fillLog(f.log(), logLength);
        const QString log = f.logText();
        QCOMPARE(log.size(), logLength);
        f.dialogs.files << path;
        {
            // The limit object lives only inside these braces, around the save; the checks that
            // follow run after it is gone.
            const FileSizeLimit sizeLimit(static_cast<rlim_t>(limit));
            // If the limit could not be set the save would simply succeed, and the failures below
            // would point at the wrong cause.
            QVERIFY(sizeLimit.set());
            f.window.saveLog();
        }

        QCOMPARE(f.dialogs.messages.size(), 1);
        const QString message = f.dialogs.messages[0];
        QVERIFY2(message.startsWith(QStringLiteral("Cannot save the log to %1: ").arg(path)), qPrintable(message));
        QVERIFY2(!message.contains(QStringLiteral("Unknown error")), qPrintable(message)); // a reason the operator can act on
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), oldLog);
        // Hidden files are listed as well, because a temporary file left behind may have a name
        // that starts with a dot.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"old.txt"});
        QCOMPARE(f.logText(), log);
    }

    void theContextMenuOffersSavingAfterTheFieldsOwnEntries()
    {
        WindowFixture f;
        f.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        const QStringList entries = f.logMenuEntries();
        QVERIFY2(entries.size() > 3, qPrintable(entries.join(", ")));
        // The field's standard entries have to survive; exactly one starts with Copy, its access
        // key included.
        QVERIFY2(entries.filter(QRegularExpression("^&Copy")).size() == 1, qPrintable(entries.join(", ")));
        // Saving comes straight after the separator; only the channel view's
        // and the board test's entries follow it.
        QCOMPARE(entries.mid(entries.size() - 4, 2), (QStringList{"-", "&Save log…"}));
    }

    void theOperatorsTypingStaysWhereItIs()
    {
        WindowFixture f;
        f.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        f.window.cprint("Send", example, 1);
        f.log().setFocus();
        f.log().moveCursor(QTextCursor::Start);
        QTest::keyClicks(&f.log(), "note: ");
        // The caret stands behind "note: " at the top, yet the record must go to the end of the
        // log and not to the caret.
        f.window.cprint("Rec", example, 2);
        QCOMPARE(f.logText(), QStringLiteral("note: Send 1 bytes\r\n1 \r\nRec 2 bytes\r\n1 1 \r\n"));
        // After a record the caret is at the end, so what is typed next follows the newest record.
        QVERIFY(f.log().textCursor().atEnd());
    }

    // The scroll bars on screen are the ones the view calls for, after every
    // batch of records: short ones, and long ones that widen the text.
    void theScrollBarsShowWhereTheViewIs()
    {
        WindowFixture f;
        f.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        // Each value prints as "200 ", four characters, so the long line of round 12 has 480
        // values and 1920 characters. The buffer's 513 entries leave room for that.
        ByteBuffer<513> answer{};
        answer.fill(200);
        for (int round = 1; round <= 12; ++round) {
            // Each round adds 50 short lines, which move the vertical bar, and one line longer
            // than any before, which widens the horizontal range. All twelve rounds come to about
            // 18400 characters, so no cut takes part.
            for (int i = 0; i < 25; ++i)
                f.window.cprint("Rec", example, 2);
            f.window.cprint("Rec", answer, static_cast<ByteCount>(40 * round));
            QCoreApplication::processEvents();
            for (QScrollBar *bar : {f.log().verticalScrollBar(), f.log().horizontalScrollBar()}) {
                const QPoint at = bar->mapTo(&f.window, QPoint(0, 0));
                const QImage onScreen = f.window.screen()
                                            ->grabWindow(f.window.winId(), at.x(), at.y(), bar->width(), bar->height())
                                            .toImage()
                                            .convertToFormat(QImage::Format_RGB32);
                // The bar is drawn afresh from its present value and range and compared with the
                // pixels on screen, which may date from before the last change.
                const QImage asItIs = bar->grab().toImage().convertToFormat(QImage::Format_RGB32);
                QVERIFY2(onScreen == asItIs, qPrintable(QStringLiteral("round %1, %2 bar, value %3 of %4")
                                                            .arg(round)
                                                            .arg(bar->orientation() == Qt::Vertical ? "vertical"
                                                                                                     : "horizontal")
                                                            .arg(bar->value())
                                                            .arg(bar->maximum())));
            }
        }
    }

    // Records redraw only the lines they add; whatever else changes the text
    // (the cut, the operator's typing and pasting anywhere, held records)
    // must still leave on screen what the field holds.
    void theTextOnScreenIsTheTextHeld_data()
    {
        QTest::addColumn<QString>("step");
        QTest::newRow("records into a log longer than the view") << "records";
        QTest::newRow("a record that cuts the log") << "cut";
        QTest::newRow("typing above the view, then a record") << "type above";
        QTest::newRow("pasting lines in the middle, then a record") << "paste";
        QTest::newRow("a long record that scrolls the view by more than its height") << "long";
        QTest::newRow("held records, put in at once") << "held";
        QTest::newRow("a selection above the view, then a record") << "select";
        QTest::newRow("the view scrolled right along a long line, then a record") << "right";
    }
    void theTextOnScreenIsTheTextHeld()
    {
        QFETCH(QString, step);
        WindowFixture f;
        // A caret that stays on, as the grab draws it, for this test only.
        const auto flashAgain = qScopeGuard([flash = QApplication::cursorFlashTime()] {
            // The old flash time is captured when the guard is made and put back however the test
            // ends, a failed check included, since the setting belongs to the whole application.
            QApplication::setCursorFlashTime(flash);
        });
        // With a blinking caret the screen and the fresh drawing could catch it in different
        // phases and differ for no other reason.
        QApplication::setCursorFlashTime(0);
        f.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        // Sixty lines of one to five values, more than the view can show, so the steps below start
        // from a log that has scrolled.
        for (int i = 0; i < 30; ++i)
            f.window.cprint("Rec", example, static_cast<ByteCount>(1 + i % 5));
        QVERIFY(showsWhatItHolds(f));
        ByteBuffer<513> answer{};
        answer.fill(7);
        if (step == u"cut") {
            fillLog(f.log(), 30001);
            f.log().moveCursor(QTextCursor::End);
            QVERIFY(showsWhatItHolds(f));
            f.window.cprint("Rec", answer, 513);
            // The cut leaves 20000 characters and the record adds 1043, so 21043 are expected;
            // without the cut it would be 31044.
            QVERIFY(f.log().length() < 30000);
        } else if (step == u"type above") {
            f.log().setFocus();
            f.log().moveCursor(QTextCursor::Start);
            QTest::keyClicks(&f.log(), "note ");
            QVERIFY(showsWhatItHolds(f));
        } else if (step == u"paste") {
            f.log().setFocus();
            QTextCursor middle = f.log().textCursor();
            // The caret goes to the middle of the text, so the three pasted lines push down
            // everything after them.
            middle.setPosition(static_cast<int>(f.log().document()->characterCount() / 2));
            f.log().setTextCursor(middle);
            QGuiApplication::clipboard()->setText(QStringLiteral("one\ntwo\nthree"));
            f.log().paste();
            QVERIFY(showsWhatItHolds(f));
        } else if (step == u"long") {
            f.window.cprint("Rec", answer, 513);
        } else if (step == u"select") {
            QTextCursor lines(f.log().document());
            lines.setPosition(20);
            lines.setPosition(200, QTextCursor::KeepAnchor);
            f.log().setTextCursor(lines);
            QVERIFY(showsWhatItHolds(f));
        } else if (step == u"right") {
            f.window.cprint("Rec", answer, 513);
            QScrollBar *across = f.log().horizontalScrollBar();
            // With the view moved sideways, a record that redraws only its own lines still has to
            // draw them at the shifted position.
            across->setValue(across->maximum());
            QVERIFY(showsWhatItHolds(f));
        } else if (step == u"held") {
            f.log().holdRecords(true);
            for (int i = 0; i < 4; ++i)
                f.window.cprint("Send", example, 4);
            // The four records go in together while the hold is still on; ending the hold
            // afterwards finds nothing left to put in.
            f.log().putHeldRecords();
            QVERIFY(showsWhatItHolds(f));
            f.log().holdRecords(false);
        }
        QVERIFY(showsWhatItHolds(f));
        // Every step ends with one more record, because an update that trusts what is already on
        // screen would carry an earlier fault along. The "records" row has no branch and consists
        // of this alone.
        f.window.cprint("Send", example, 4);
        QVERIFY(showsWhatItHolds(f));
    }

    // During a board test the log holds its records and puts them in at the
    // exchange's pause: the text must come out as if each had gone in at once,
    // the cut before each record included.
    void heldRecordsComeOutAsTheyWouldHaveGoneIn_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("rounds");
        QTest::newRow("empty log") << 0 << 1;
        // The first three calls add 1847, 27 and 69 characters: 28100 grows to 29947, 29974 and
        // 30043, so the fourth is the first to find the log over 30000.
        QTest::newRow("the fourth call cuts") << 28100 << 1;
        // 30000 is not over the limit, so the first record goes in uncut and brings the log to
        // 31847; the second one cuts.
        QTest::newRow("at 30000, the second record cuts") << 30000 << 1;
        QTest::newRow("past 30000, the first record cuts") << 30001 << 1;
        // Held while a menu stays open: the cuts reach into what was held.
        QTest::newRow("more held than the log keeps") << 25000 << 20;
    }
    void heldRecordsComeOutAsTheyWouldHaveGoneIn()
    {
        QFETCH(int, before);
        QFETCH(int, rounds);
        ByteBuffer<513> answer{};
        for (std::size_t i = 0; i < answer.size(); ++i)
            answer[i] = static_cast<ByteValue>(i % 256);
        // One round is 1962 characters in four calls. The same sequence is written to both logs,
        // so the one difference between them is the hold.
        const auto write = [&](TrafficLog &log) {
            for (int round = 0; round < rounds; ++round) {
                log.cprint("Rec", answer, 513); // 1,900 characters or so
                log.cprint("Send", example, 4);
                log.logline("3 more bytes arrived than the reply buffer holds; they were dropped");
                log.cprint("Rec", example, 2);
            }
        };
        WindowFixture f;
        TrafficLog &direct = f.log();
        // This log stands alone, without a window, and is written to directly; it starts with the
        // same filling as the other.
        TrafficLog held(nullptr);
        fillLog(direct, before);
        fillLog(held, before);
        write(direct);

        const QString old = held.text();
        held.holdRecords(true);
        write(held);
        QCOMPARE(held.text(), old); // nothing yet
        held.putHeldRecords();
        // Cutting once at the end would not do: the length after each cut depends on the records
        // that came after it, so the held text has to reproduce each cut at its own place.
        QCOMPARE(held.text(), direct.text());
        QVERIFY(held.textCursor().atEnd());
        held.holdRecords(false);
        // Ending the hold after the records were put in must not add them a second time.
        QCOMPARE(held.text(), direct.text());
    }

    void whatTheOperatorDoesComesAfterTheHeldRecords()
    {
        WindowFixture f;
        f.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        f.log().setFocus();
        f.log().holdRecords(true);
        f.window.cprint("Send", example, 1);
        QTest::keyClicks(&f.log(), "note ");
        // The first key puts the held record in before its own character, so the typing stands
        // behind a record that was made earlier.
        QCOMPARE(f.logText(), QStringLiteral("Send 1 bytes\r\n1 \r\nnote "));
        f.window.cprint("Rec", example, 2);
        // A click counts as well, though it changes no text: it must land in a log that already
        // shows the held records.
        QTest::mouseClick(f.log().viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(f.logText(), QStringLiteral("Send 1 bytes\r\n1 \r\nnote Rec 2 bytes\r\n1 1 \r\n"));
        // Ending the hold puts in what is left.
        f.window.logline("done");
        f.log().holdRecords(false);
        QVERIFY(f.logText().endsWith(QStringLiteral("1 1 \r\ndone\r\n")));
        // With the hold over, a record goes in at once again.
        f.window.cprint("Send", example, 1);
        QVERIFY(f.logText().endsWith(QStringLiteral("done\r\nSend 1 bytes\r\n1 \r\n")));

        // Pasting (Ctrl+V, the menu's Paste, the middle button) as well.
        f.log().holdRecords(true);
        f.window.cprint("Rec", example, 2);
        QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
        f.log().paste();
        QVERIFY(f.logText().endsWith(QStringLiteral("Send 1 bytes\r\n1 \r\nRec 2 bytes\r\n1 1 \r\npasted")));

        // A record made while the log's menu is open is in before what the
        // operator chose from it takes effect.
        QTimer::singleShot(0, &f.log(), [&] {
            // The first timer runs in the event loop of the open menu and makes the record there;
            // the second, started from it, closes the menu so that the key press below can return.
            f.window.cprint("Send", example, 1);
            QTimer::singleShot(0, &f.log(), [] { QApplication::activePopupWidget()->close(); });
        });
        QTest::keyClick(&f.log(), Qt::Key_F10, Qt::ShiftModifier);
        // The hold is still on here, so the record is in the text because the menu was used, not
        // because records go in directly. "pasted" had no line end, hence the record on the same
        // line.
        QVERIFY(f.logText().endsWith(QStringLiteral("pastedSend 1 bytes\r\n1 \r\n")));
    }
};

QTEST_MAIN(TrafficLogTest)
#include "test_traffic_log.moc"
