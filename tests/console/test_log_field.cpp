// What the traffic log adds to Qt's text field: its CR LF count while the
// operator types, records kept off the undo history, keys typed with AltGr,
// and the cut against the rule written on the text.

#include "log_lines.h"
#include "window_fixture.h"

#include <QAccessible>
#include <QClipboard>
#include <QTest>

namespace {

const ByteBuffer<2001> values = [] {
    ByteBuffer<2001> v{};
    for (std::size_t i = 0; i < v.size(); ++i)
        v[i] = static_cast<ByteValue>(i % 256);
    return v;
}();

LogLines linesOf(const QString &text)
{
    LogLines lines;
    lines.replace({0, 0}, lines.end(), text);
    return lines;
}

// Puts the caret at this offset, counting one character per line end.
void placeCaret(TrafficLog &log, int offset)
{
    QTextCursor at(log.document());
    at.setPosition(offset);
    log.setTextCursor(at);
}

} // namespace

class LogFieldTest : public QObject {
    Q_OBJECT
private slots:
    void everyLineBreakStartsALine()
    {
        const LogLines lines = linesOf(QStringLiteral("a\r\nb\nc\rd") + QChar::LineSeparator + u'e'
                                       + QChar::ParagraphSeparator + QStringLiteral("f\r\n"));
        QCOMPARE(lines.text(u"|"), QStringLiteral("a|b|c|d|e|f|"));
        QCOMPARE(lines.length(), 6 + 6 * 2);
        QCOMPARE(lines.text(u"\r\n").size(), lines.length());
    }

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

    // Typing anywhere, line breaks of every kind among it, and records that
    // cut the log: the field's text is always what the rule makes of the
    // same steps, and its length is always that text's.
    void theCutAfterTypingFollowsTheRule()
    {
        WindowFixture f;
        f.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        TrafficLog &log = f.log();
        log.setFocus();
        LogLines rule;
        const auto record = [&](int n) {
            f.window.cprint("Rec", values, static_cast<ByteCount>(n));
            if (rule.length() > 30000)
                rule.keepLast(20000);
            QString line = QStringLiteral("Rec %1 bytes\r\n").arg(n);
            for (int i = 0; i < n; ++i)
                line += QString::number(i % 256) + u' ';
            rule.replace(rule.end(), rule.end(), line + QStringLiteral("\r\n"));
        };
        for (int round = 0; round < 40; ++round) {
            record(round % 5 == 0 ? 513 : 3);
            // The operator types at the start of the log's last record but one.
            const QString typed = round % 3 == 0 ? QStringLiteral("ok") : QStringLiteral("line");
            placeCaret(log, 0);
            QTest::keyClicks(&log, typed);
            QTest::keyClick(&log, Qt::Key_Return, round % 2 ? Qt::ShiftModifier : Qt::NoModifier);
            rule.replace({0, 0}, {0, 0}, typed + QStringLiteral("\r\n"));
            QCOMPARE(f.logText(), rule.text(u"\r\n"));
            QCOMPARE(log.length(), rule.length());
        }
    }

    void editingKeys_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");  // one character per line end
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<QString>("after");
        const auto row = [](const char *name, const char *text, int caret, QKeySequence keys, const char *after) {
            QTest::newRow(name) << QString(text) << caret << keys << QString(after);
        };
        row("typing", "ab\r\ncd", 4, QKeySequence("x"), "ab\r\ncxd");
        row("Enter splits the line", "ab\r\ncd", 1, QKeySequence(Qt::Key_Return), "a\r\nb\r\ncd");
        row("Shift+Enter splits it too", "ab", 1, QKeySequence(Qt::SHIFT | Qt::Key_Return), "a\r\nb");
        row("Backspace at a line's start joins", "ab\r\ncd", 3, QKeySequence(Qt::Key_Backspace), "abcd");
        row("Delete at a line's end joins", "ab\r\ncd", 2, QKeySequence(Qt::Key_Delete), "abcd");
        row("select all, then delete", "ab\r\ncd", 0, QKeySequence(QKeySequence::SelectAll).toString() + ", Del", "");
    }
    void editingKeys()
    {
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(QKeySequence, keys);
        QFETCH(QString, after);
        WindowFixture f;
        f.log().setPlainText(text);
        placeCaret(f.log(), caret);
        QTest::keySequence(&f.log(), keys);
        QCOMPARE(f.logText(), after);
        QCOMPARE(f.log().length(), after.size());
    }

    // AltGr arrives as its own modifier on X11 and as Ctrl+Alt elsewhere; the
    // character it makes is typed either way.
    void keysTypedWithAltGrTypeTheirCharacter_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("AltGr+Q on X11") << int(Qt::Key_Q) << "@" << int(Qt::GroupSwitchModifier);
        QTest::newRow("AltGr+E as Ctrl+Alt") << int(Qt::Key_E) << "€" << int(Qt::ControlModifier | Qt::AltModifier);
    }
    void keysTypedWithAltGrTypeTheirCharacter()
    {
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(int, modifiers);
        WindowFixture f;
        f.window.cprint("Send", values, 1);
        f.log().moveCursor(QTextCursor::End);
        QTest::sendKeyEvent(QTest::Click, &f.log(), Qt::Key(key), text, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(f.logText(), QStringLiteral("Send 1 bytes\r\n0 \r\n") + text);
    }

    void undoTakesBackTypingButNoRecord()
    {
        WindowFixture f;
        f.window.cprint("Send", values, 2);
        f.log().moveCursor(QTextCursor::End);
        QTest::keyClicks(&f.log(), "note");
        QTest::keySequence(&f.log(), QKeySequence::Undo);
        QCOMPARE(f.logText(), QStringLiteral("Send 2 bytes\r\n0 1 \r\n"));

        // Typing, then a record: the record stays, and so does what was typed
        // before it.
        QTest::keyClicks(&f.log(), "kept");
        f.window.cprint("Rec", values, 1);
        QTest::keySequence(&f.log(), QKeySequence::Undo);
        QCOMPARE(f.logText(), QStringLiteral("Send 2 bytes\r\n0 1 \r\nkeptRec 1 bytes\r\n0 \r\n"));

        // Select all and type over it: one Ctrl+Z brings the records back.
        QTest::keySequence(&f.log(), QKeySequence::SelectAll);
        QTest::keyClicks(&f.log(), "x");
        QCOMPARE(f.logText(), QStringLiteral("x"));
        QTest::keySequence(&f.log(), QKeySequence::Undo);
        QCOMPARE(f.logText(), QStringLiteral("Send 2 bytes\r\n0 1 \r\nkeptRec 1 bytes\r\n0 \r\n"));
    }

    void copyAndPasteGoThroughTheClipboard()
    {
        WindowFixture f;
        f.window.cprint("Send", values, 2);
        QTest::keySequence(&f.log(), QKeySequence::SelectAll);
        QTest::keySequence(&f.log(), QKeySequence::Copy);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Send 2 bytes\n0 1 \n"));
        QGuiApplication::clipboard()->setText(QStringLiteral("pasted\nlines") + QChar::LineSeparator + u'x');
        placeCaret(f.log(), 13);
        QTest::keySequence(&f.log(), QKeySequence::Paste);
        QCOMPARE(f.logText(), QStringLiteral("Send 2 bytes\r\npasted\r\nlines\r\nx0 1 \r\n"));
        QCOMPARE(f.log().length(), f.logText().size());
        QTest::keySequence(&f.log(), QKeySequence::Undo);
        QCOMPARE(f.logText(), QStringLiteral("Send 2 bytes\r\n0 1 \r\n"));
    }

    // Found by fuzzing: a line of the program's own that ends in CR kept its
    // CR and the line end after it as one line end; characters Qt keeps for
    // its own frames, pasted, split the field where the text had no break.
    void textComesInLineForLine_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("logged");
        QTest::newRow("a line ending in CR") << "x\r" << "x\r\n\r\n";
        QTest::newRow("CR before CR LF") << "a\rb\r\r\nc" << "a\r\nb\r\n\r\nc\r\n";
        QTest::newRow("a line separator") << QStringLiteral("a") + QChar::LineSeparator + u'b' << "a\r\nb\r\n";
        QTest::newRow("Qt's frame marks") << QStringLiteral("a") + QChar(0xFDD0) + QChar(0xFDD1) + u'b'
                                          << QStringLiteral("a\uFFFD\uFFFDb\r\n");
    }
    void textComesInLineForLine()
    {
        QFETCH(QString, line);
        QFETCH(QString, logged);
        WindowFixture f;
        f.window.logline(line);
        QCOMPARE(f.logText(), logged);
        QCOMPARE(f.log().length(), logged.size());
        // Pasted, the same text comes in the same way.
        f.log().clear();
        QGuiApplication::clipboard()->setText(line + QStringLiteral("\r\n"));
        f.log().paste();
        QCOMPARE(f.logText(), logged);
    }

    void shiftF10OpensTheContextMenu()
    {
        WindowFixture f;
        f.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        QStringList entries;
        QTimer::singleShot(0, [&] {
            if (QMenu *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                for (QAction *action : menu->actions())
                    entries << action->text();
                menu->close();
            }
        });
        f.log().setFocus();
        QTest::keyClick(&f.log(), Qt::Key_F10, Qt::ShiftModifier);
        QVERIFY2(entries.endsWith("&Board test…"), qPrintable(entries.join(", ")));
        QCOMPARE(f.logText(), QString()); // and types nothing
    }

    void screenReadersGetTheTextAndTheName()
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
        QCOMPARE(text->text(0, text->characterCount()), QStringLiteral("Rec 3 bytes\n0 1 2 \n"));
        QCOMPARE(text->cursorPosition(), 19);
        QVERIFY(log->editableTextInterface());
        log->editableTextInterface()->replaceText(0, 3, QStringLiteral("Got"));
        QCOMPARE(f.logText(), QStringLiteral("Got 3 bytes\r\n0 1 2 \r\n"));
        QCOMPARE(f.log().length(), 21);
    }
};

QTEST_MAIN(LogFieldTest)
#include "test_log_field.moc"
