// The traffic log as a text field of its own: its lines and their CR LF
// count, the cut, what it draws, editing by keyboard and clipboard, and what
// screen readers get from it.

#include "console/log_lines.h"
#include "window_fixture.h"

#include <QAccessible>
#include <QBackingStore>
#include <QClipboard>
#include <QColorSpace>
#include <QScrollBar>
#include <QTest>

namespace {

// Byte i holds i modulo 256, so a record of the first n bytes reads "0 1 2 ...". The texts and
// character counts expected below rest on that pattern.
const ByteBuffer<2001> values = [] {
    ByteBuffer<2001> v{};
    for (std::size_t i = 0; i < v.size(); ++i)
        v[i] = static_cast<ByteValue>(i % 256);
    return v;
}();

// Replaces the empty range of a new LogLines with the text, so line breaks are split by the same
// replace() that the class offers for edits.
LogLines linesOf(const QString &text)
{
    LogLines lines;
    lines.replace({0, 0}, lines.end(), text);
    return lines;
}

// What the screen shows of the log, and what drawing all of it anew shows.
QImage onScreen(TrafficLog &log)
{
    // Pending paint events must run first, or the backing store would still hold the picture from
    // before the last change.
    QCoreApplication::processEvents();
    const auto *image = dynamic_cast<const QImage *>(log.window()->backingStore()->paintDevice());
    // The backing store holds the whole top-level window, so the viewport's corner is mapped to
    // window coordinates before its part is cut out.
    const QRect area(log.viewport()->mapTo(log.window(), QPoint()), log.viewport()->size());
    QImage shown = image->copy(area).convertToFormat(QImage::Format_RGB32);
    shown.setColorSpace(QColorSpace()); // only the pixels are compared
    return shown;
}

QImage drawnAnew(TrafficLog &log)
{
    // grab() renders the whole viewport afresh instead of reading the backing store. The pixel
    // format is the one onScreen() uses, so that the two images can be compared with ==.
    return log.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

class LogFieldTest : public QObject {
    Q_OBJECT
private slots:
    void everyLineBreakStartsALine()
    {
        // Six breaks of five kinds: CR LF twice, and LF, CR, U+2028 and U+2029 once each. The last
        // one ends the text, so a seventh, empty line follows it.
        const LogLines lines = linesOf(QStringLiteral("a\r\nb\nc\rd") + QChar::LineSeparator + u'e'
                                       + QChar::ParagraphSeparator + QStringLiteral("f\r\n"));
        QCOMPARE(lines.text(u"|"), QStringLiteral("a|b|c|d|e|f|"));
        // Six letters and six breaks, each break counted as the two characters CR LF whatever it
        // was in the source: 18.
        QCOMPARE(lines.length(), 6 + 6 * 2);
        QCOMPARE(lines.text(u"\r\n").size(), lines.length());
    }

    // The rows must use CR LF throughout, because the expected result is cut from this text itself
    // and compared with what the lines give back.
    void theCutMatchesTheRuleOnTheText_data()
    {
        QTest::addColumn<QString>("text"); // with CR LF line ends
        QTest::newRow("lines of several lengths") << "ab\r\n\r\ncde\r\nf\r\n";
        QTest::newRow("no line end") << "abcdefgh";
        QTest::newRow("only line ends") << "\r\n\r\n\r\n";
        QTest::newRow("ending without a line end") << "x\r\nyy\r\nzzz";
    }
    void theCutMatchesTheRuleOnTheText()
    {
        QFETCH(QString, text);
        // Every length to keep, against the rule written on the text itself:
        // its last `keep` characters, and when that starts with the LF of a
        // line end, without it.
        for (qsizetype keep = 0; keep <= text.size() + 1; ++keep) {
            LogLines lines = linesOf(text);
            lines.keepLast(keep);
            QString expected = text.right(keep);
            if (expected.startsWith(u'\n'))
                expected.remove(0, 1);
            QCOMPARE(lines.text(u"\r\n"), expected);
            QCOMPARE(lines.length(), expected.size());
        }
    }

    void placesCountOneCharacterPerLineEnd()
    {
        const LogLines lines = linesOf(QStringLiteral("Send 1 bytes\r\n5 \r\n"));
        // 12 characters, a line end, 2 characters and a line end make 16 here, where length()
        // would count 18.
        QCOMPARE(lines.characterCount(), 16);
        const QString asRead = lines.text(u"\n");
        // Includes the offset just past the last character, which is the start of the empty last
        // line.
        for (qsizetype offset = 0; offset <= asRead.size(); ++offset) {
            const LogPosition at = lines.positionAt(offset);
            QCOMPARE(lines.offsetOf(at), offset);
            QCOMPARE(lines.text({0, 0}, at, u"\n"), asRead.left(offset));
        }
    }

    // Each step changes the log in a way that may repaint only part of it, then compares the
    // screen with a complete redraw. The steps build on each other, so their order matters.
    void whatIsDrawnIsWhatDrawingItAllShows()
    {
        WindowFixture f;
        f.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        TrafficLog &log = f.log();
        // A failed QVERIFY2 returns from this lambda only; the later steps still run, and `after`
        // names the one that failed.
        const auto same = [&](const char *after) {
            const QImage shown = onScreen(log);
            QVERIFY2(shown == drawnAnew(log), after);
            QVERIFY2(shown.pixelColor(4, 4) == log.palette().base().color() || !log.text().isEmpty(), after);
        };
        for (int i = 0; i < 30; ++i) {
            f.window.cprint("Send", values, 4);
            // Records 3, 10, 17 and 24 have 513 bytes, the others 2, so short and long ones mix.
            f.window.cprint("Rec", values, i % 7 == 3 ? 513 : 2);
        }
        same("records that scroll the log");
        log.horizontalScrollBar()->setValue(300);
        same("scrolled sideways");
        log.verticalScrollBar()->setValue(5);
        same("scrolled up");
        // Covers the end of one line, a whole line and the start of a third.
        log.setSelection({7, 2}, {9, 1});
        same("a selection");
        log.verticalScrollBar()->setValue(log.verticalScrollBar()->maximum());
        log.horizontalScrollBar()->setValue(0);
        f.window.logline("Not sent: the port is not open; press open first");
        same("a line of the program's own");
        // The log is filled with one long line first, so that the record that follows sets off the
        // cut.
        log.setPlainText(QString(30001, u'7'));
        log.setSelection(log.lines().end(), log.lines().end());
        f.window.cprint("Rec", values, 513);
        same("the cut");
        // A record ends with a line end, which leaves the last line empty; the second to last is
        // therefore the last one with text.
        log.setSelection({log.lines().lineCount() - 2, 3}, {log.lines().lineCount() - 2, 3});
        QTest::keyClicks(&log, "note");
        QTest::keyClick(&log, Qt::Key_Return);
        same("typing in the middle");
    }

    void editingKeys_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("column");
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("caretLine");
        QTest::addColumn<int>("caretColumn");
        // Turns the literals into QString, since the type of each value streamed into a row must
        // be that of its column.
        const auto row = [](const char *name, const char *text, int line, int column, QKeySequence keys,
                            const char *after, int caretLine, int caretColumn) {
            QTest::newRow(name) << QString(text) << line << column << keys << QString(after) << caretLine << caretColumn;
        };
        row("typing", "ab\r\ncd", 1, 1, QKeySequence("x"), "ab\r\ncxd", 1, 2);
        row("Enter splits the line", "ab\r\ncd", 0, 1, QKeySequence(Qt::Key_Return), "a\r\nb\r\ncd", 1, 0);
        row("Shift+Enter splits it too", "ab", 0, 1, QKeySequence(Qt::SHIFT | Qt::Key_Return), "a\r\nb", 1, 0);
        row("Backspace at a line's start joins", "ab\r\ncd", 1, 0, QKeySequence(Qt::Key_Backspace), "abcd", 0, 2);
        row("Delete at a line's end joins", "ab\r\ncd", 0, 2, QKeySequence(Qt::Key_Delete), "abcd", 0, 2);
        row("Backspace at the start does nothing", "ab", 0, 0, QKeySequence(Qt::Key_Backspace), "ab", 0, 0);
        // The caret passes through "x", which is too short for column 3, and must still come back
        // to column 3 on the line below.
        row("Down keeps to the column", "abcd\r\nx\r\nwxyz", 0, 3, QKeySequence(Qt::Key_Down, Qt::Key_Down), "abcd\r\nx\r\nwxyz",
            2, 3);
        row("End, then Home", "abc", 0, 1, QKeySequence(Qt::Key_End, Qt::Key_Home), "abc", 0, 0);
        row("Right past a line's end goes to the next", "ab\r\ncd", 0, 2, QKeySequence(Qt::Key_Right), "ab\r\ncd", 1, 0);
        // Shift+Down selects from (0,1) to (1,1), which is "b", the line end and "c"; "z" takes
        // their place, giving "azd" with the caret after the z.
        row("a selection typed over", "ab\r\ncd", 0, 1, QKeySequence(QKeyCombination(Qt::SHIFT | Qt::Key_Down), QKeyCombination(Qt::Key_Z)), "azd", 0, 2);
        row("select all, then delete", "ab\r\ncd", 0, 0, QKeySequence(QKeySequence::SelectAll).toString() + ", Del", "", 0, 0);
    }
    void editingKeys()
    {
        QFETCH(QString, text);
        QFETCH(int, line);
        QFETCH(int, column);
        QFETCH(QKeySequence, keys);
        QFETCH(QString, after);
        QFETCH(int, caretLine);
        QFETCH(int, caretColumn);
        WindowFixture f;
        f.log().setPlainText(text);
        // Equal ends place the caret without selecting anything.
        f.log().setSelection({line, column}, {line, column});
        QTest::keySequence(&f.log(), keys);
        QCOMPARE(f.logText(), after);
        QCOMPARE(f.log().caret(), (LogPosition{caretLine, caretColumn}));
        // The length must still agree with the text after an edit that joins or splits lines.
        QCOMPARE(f.log().length(), after.size());
    }

    void copyAndPasteGoThroughTheClipboard()
    {
        WindowFixture f;
        f.window.cprint("Send", values, 2);
        QTest::keySequence(&f.log(), QKeySequence::SelectAll);
        QTest::keySequence(&f.log(), QKeySequence::Copy);
        // The clipboard gets LF line ends, though the log's own text has CR LF.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Send 2 bytes\n0 1 \n"));
        QGuiApplication::clipboard()->setText(QStringLiteral("pasted\nlines"));
        // Drops the selection left by Select All, so that the paste inserts before "0 1 " instead
        // of replacing everything.
        f.log().setSelection({1, 0}, {1, 0});
        QTest::keySequence(&f.log(), QKeySequence::Paste);
        QCOMPARE(f.logText(), QStringLiteral("Send 2 bytes\r\npasted\r\nlines0 1 \r\n"));
        QTest::keySequence(&f.log(), QKeySequence::Undo); // the log keeps no history
        QCOMPARE(f.logText(), QStringLiteral("Send 2 bytes\r\npasted\r\nlines0 1 \r\n"));
    }

    void screenReadersGetTheTextWithOneCharacterPerLineEnd()
    {
        WindowFixture f;
        f.window.show();
        f.window.cprint("Rec", values, 3);
        QAccessibleInterface *log = QAccessible::queryAccessibleInterface(&f.log());
        QVERIFY(log);
        QCOMPARE(log->role(), QAccessible::EditableText);
        QCOMPARE(log->text(QAccessible::Name), QStringLiteral("Traffic log"));
        QVERIFY(log->state().editable && log->state().multiLine);
        QAccessibleTextInterface *text = log->textInterface();
        QVERIFY(text);
        // 11 characters, a line end, 6 characters and a line end: 19.
        QCOMPARE(text->characterCount(), 19);
        QCOMPARE(text->text(0, text->characterCount()), QStringLiteral("Rec 3 bytes\n0 1 2 \n"));
        QCOMPARE(text->cursorPosition(), 19);
        // Offset 12 is the first character after "Rec 3 bytes" and its line end; counting CR LF as
        // two would put it at 13.
        QCOMPARE(text->text(12, 13), QStringLiteral("0"));
        // A character's place on screen and the offset found at that place must agree.
        const QRect first = text->characterRect(0);
        QCOMPARE(text->offsetAtPoint(first.center()), 0);

        text->setSelection(0, 4, 11);
        QCOMPARE(text->selectionCount(), 1);
        int start = -1, end = -1;
        text->selection(0, &start, &end);
        QCOMPARE((QList<int>{start, end}), (QList<int>{4, 11}));

        log->editableTextInterface()->replaceText(0, 3, QStringLiteral("Got"));
        QCOMPARE(f.logText(), QStringLiteral("Got 3 bytes\r\n0 1 2 \r\n"));
        // Three characters replaced three, so the log still has 19 places, and 21 characters with
        // both line ends counted as CR LF.
        QCOMPARE(f.log().length(), 21);
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc file is included below
// because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(LogFieldTest)
#include "test_log_field.moc"
