// The window as the operator meets it: every control where it belongs, the
// focus order, the access keys, and the questions asked before it shows.

#include "console/startup.h"
#include "window_fixture.h"

#include <QAccessible>
#include <QMessageBox>
#include <QSet>
#include <QScrollBar>
#include <QTest>

namespace {

// Converts a rectangle given in twips, 1440 to the inch, into pixels at the widget's own logical
// resolution, so the expected places hold on screens of differing density. At 96 dpi one pixel is
// 15 twips: {480, 240, 1215, 375} becomes x 32, y 16, width 81, height 25. Each of the four
// numbers is rounded alone, so a right edge is the rounded left plus the rounded width, not the
// rounded sum.
QRect pixels(const QWidget &w, int l, int t, int wd, int h)
{
    // The multiplication runs in double so that qRound sees the fraction. At 120 dpi a width of
    // 1335 twips is 111.25 pixels and gives 111.
    const auto x = [&](int v) { return qRound(double(v) * w.logicalDpiX() / 1440); };
    const auto y = [&](int v) { return qRound(double(v) * w.logicalDpiY() / 1440); };
    return QRect(x(l), y(t), x(wd), y(h));
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data fills the table for the
// slot of the same name. The tests build a fresh WindowFixture, or only scripted or real dialogs
// where no window is needed, so no test depends on what an earlier one left. Keys are sent as real
// key events, which is why those tests first show the window and wait until it is active.
class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void everyControlIsWhereTheLayoutPutsIt_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QRect>("twips");
        // The first argument serves twice: as the tag that names the row in a failure report and
        // as the object name by which the test finds the control.
        const auto row = [](const char *name, const char *kind, const QString &text, QRect twips) {
            QTest::newRow(name) << QString(name) << QString(kind) << text << twips;
        };
        row("Command3", "QPushButton", "e&xit", {480, 240, 1215, 375});
        row("Command1", "QPushButton", "&open", {480, 840, 1215, 375});
        row("Command2_0", "QPushButton", "&data", {480, 1440, 1215, 375});
        row("Label1_0", "QLabel", "Channel", {1920, 1440, 855, 375});
        row("Text1", "QLineEdit", "1", {2760, 1440, 1095, 375});
        row("Label1_1", "QLabel", "Value", {4200, 1440, 855, 375});
        row("Text2", "QLineEdit", "1", {5160, 1440, 1095, 375});
        row("Command2_1", "QPushButton", "&channels", {480, 2040, 1215, 375});
        row("Text3", "QLineEdit", "0", {2760, 2040, 1095, 375});
        row("Label1_2", "QLabel", "0 = 512 Channels 1 = 256 Channels 2 = 128 Channels ", {4200, 2040, 1335, 615});
        row("Command2_2", "QPushButton", "&scene", {480, 2640, 1215, 375});
        row("Label1_3", "QLabel", "Scene", {1920, 2640, 855, 375});
        row("Text4", "QLineEdit", "1", {2760, 2640, 1095, 375});
        row("Command2_3", "QPushButton", "&read data", {480, 3240, 1215, 375});
        row("Label1_4", "QLabel", "Read", {1920, 3240, 855, 375});
        row("Label1_5", "QLabel", "512", {2760, 3240, 855, 375});
        row("Command2_4", "QPushButton", "r&ead scene no.", {480, 3840, 1335, 375});
        row("Label1_6", "QLabel", "", {1920, 3840, 855, 375});
        row("Command2_5", "QPushButton", "re&ad channels", {3120, 3840, 1335, 375});
        row("Label1_7", "QLabel", "", {4560, 3840, 855, 375});
        row("Text5", "TrafficLog", "", {120, 4560, 6375, 3375});
        // Added in the room right of e&xit and &open.
        row("BoardTestButton", "QPushButton", "&Board test…", {1920, 240, 1815, 375});
        row("ChannelValuesButton", "QPushButton", "C&hannel values…", {1920, 840, 1815, 375});
    }
    void everyControlIsWhereTheLayoutPutsIt()
    {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(QRect, twips);
        WindowFixture f;
        // The lookup goes by object name, so renaming a control breaks its row here. A missing
        // control ends the test at the check that follows, before the pointer is used.
        const QWidget *control = f.window.findChild<QWidget *>(name);
        QVERIFY(control);
        // className() gives the control's actual class, so a subclass of QPushButton with its own
        // Q_OBJECT would not pass for a plain one.
        QCOMPARE(QString(control->metaObject()->className()), kind);
        // geometry() is relative to the control's parent, so this also expects the control to be
        // placed in the window's own coordinates rather than inside a nested container.
        QCOMPARE(control->geometry(), pixels(f.window, twips.x(), twips.y(), twips.width(), twips.height()));
        QString shown;
        // Captions are compared raw, ampersands included. Whatever is neither button, label nor
        // line edit falls through to the log's text, so a row for a new kind of control needs a
        // branch of its own here.
        if (auto *b = qobject_cast<const QPushButton *>(control))
            shown = b->text();
        else if (auto *l = qobject_cast<const QLabel *>(control))
            shown = l->text();
        else if (auto *e = qobject_cast<const QLineEdit *>(control))
            shown = e->text();
        else
            shown = f.logText();
        QCOMPARE(shown, text);
    }

    // The added buttons sit in free room: they cover no other control.
    void theAddedButtonsCoverNothing()
    {
        WindowFixture f;
        for (const char *added : {"BoardTestButton", "ChannelValuesButton"}) {
            const QRect place = f.button(added).geometry();
            // The button must lie wholly inside the client area; one that sticks out by a pixel
            // fails.
            QVERIFY(QRect(QPoint(0, 0), f.window.size()).contains(place));
            // Only direct children share the window's coordinate system. A grandchild such as the
            // log's viewport reports a place relative to its own parent, and comparing that would
            // give false overlaps.
            for (const QWidget *other : f.window.findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
                if (other->objectName() != added)
                    QVERIFY2(!other->geometry().intersects(place), qPrintable(added + (" covers " + other->objectName())));
        }
    }

    void theWindowItself()
    {
        WindowFixture f;
        QCOMPARE(f.window.windowTitle(), QStringLiteral("Varnholt DMX Q-417 Test Programme"));
        // The size goes through the same conversion as the controls: at 96 dpi 6585 by 7965 twips
        // is 439 by 531 pixels.
        QCOMPARE(f.window.size(), pixels(f.window, 0, 0, 6585, 7965).size());
        QVERIFY(f.window.findChild<QLabel *>("Label1_2")->wordWrap());
        QCOMPARE(f.log().horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(f.log().verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        // Long lines scroll sideways instead of wrapping, and the operator may type.
        f.log().setPlainText(QString(2000, u'7'));
        QCOMPARE(f.log().lineWrapMode(), QPlainTextEdit::NoWrap);
        // A range above zero shows that the line of 2000 characters is wider than the view and can
        // be reached by scrolling.
        QVERIFY(f.log().horizontalScrollBar()->maximum() > 0);
        f.log().moveCursor(QTextCursor::Start);
        QTest::keyClicks(&f.log(), "ok");
        QVERIFY(f.logText().startsWith("ok777"));
        QVERIFY(!f.port().portOpen()); // nothing is opened before the operator asks
    }

    // The list holds sixteen names for fifteen presses of Tab: the first is where the focus stands
    // when the window opens, and the last repeats it to show that the chain closes. Text5 is in
    // the middle, so Tab in the log has to move on instead of typing a tab character.
    void tabGoesThroughTheControlsInOrderStartingAtOpen()
    {
        WindowFixture f;
        f.window.show();
        f.window.activateWindow();
        // While the program has no active window QApplication::focusWidget() is null, and the
        // lines below use it unchecked.
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        const QStringList order{"Command1", "Command2_0", "Command3", "Command2_1", "Command2_2",
                                "Command2_3", "Text1",      "Text2",    "Text3",      "Text4",
                                "Text5",      "Command2_4", "Command2_5", "BoardTestButton",
                                "ChannelValuesButton", "Command1"};
        QStringList visited{QApplication::focusWidget()->objectName()};
        for (int i = 1; i < order.size(); ++i) {
            // Each press goes to the control that has the focus now, so one wrong step shifts all
            // later names and the comparison shows where the order broke.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(visited, order);
    }

    // The first half presses three keys and looks at what they did; the second half compares the
    // shortcuts of the buttons without pressing them, so exit can be in the list without ending
    // the test.
    void accessKeysPressTheirButtons()
    {
        WindowFixture f;
        f.window.show();
        f.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        // The replies are scripted before any key is pressed, in the order the presses will ask
        // for them. The lengths are given because a literal that starts with a zero byte would
        // otherwise be taken as empty.
        f.port().expect(QByteArray("\x05", 1), QByteArray("\x09", 1));
        f.port().expect(QByteArray("\x06", 1), QByteArray("\x00\x01", 2));
        // An access key presses its button at once, not after an animation.
        QTest::keyClick(&f.window, Qt::Key_O, Qt::AltModifier);
        // The port has to be open before the two read commands, which need it for their exchanges.
        // No events are processed between the key and this check, so a delayed press would fail
        // here.
        QVERIFY(f.port().portOpen());
        QTest::keyClick(&f.window, Qt::Key_E, Qt::AltModifier);
        QCOMPARE(f.label(6), QStringLiteral("9"));
        QTest::keyClick(&f.window, Qt::Key_A, Qt::AltModifier);
        // The reply bytes 0 and 1 are read low byte first: 0 + 1 * 256 = 256. Read the other way
        // round they would give 1.
        QCOMPARE(f.label(7), QStringLiteral("256"));
        // Both scripted exchanges must have taken place, so a label that was right for some other
        // reason is not enough.
        QVERIFY(f.port().scriptUsedUp());

        const struct {
            Qt::Key key;
            const char *button;
        } keys[] = {{Qt::Key_X, "Command3"},   {Qt::Key_O, "Command1"},   {Qt::Key_D, "Command2_0"},
                    {Qt::Key_C, "Command2_1"}, {Qt::Key_S, "Command2_2"}, {Qt::Key_R, "Command2_3"},
                    {Qt::Key_E, "Command2_4"}, {Qt::Key_A, "Command2_5"}, {Qt::Key_B, "BoardTestButton"},
                    {Qt::Key_H, "ChannelValuesButton"}};
        for (const auto &k : keys) {
            QPushButton &button = f.button(k.button);
            // A push button takes its shortcut from the letter after the ampersand in its caption:
            // "r&ead scene no." gives Alt+E. Changing a caption can therefore change a key.
            QCOMPARE(button.shortcut(), QKeySequence(Qt::ALT | k.key));
        }
    }

    void accessibleTextIsWhatTheOperatorSees()
    {
        WindowFixture f;
        f.window.show();
        const auto name = [&](const char *object) {
            return QAccessible::queryAccessibleInterface(f.window.findChild<QWidget *>(object))->text(QAccessible::Name);
        };
        // The caption holds an ampersand before the "e"; a screen reader must be given the words
        // without it.
        QCOMPARE(name("Command2_4"), QStringLiteral("read scene no."));
        QCOMPARE(name("Label1_5"), QStringLiteral("512"));
        QCOMPARE(name("Text1"), QStringLiteral("Channel"));
        QCOMPARE(name("Text2"), QStringLiteral("Value"));
        // This name is no caption in the layout: the label beside the field lists the modes
        // instead, so the field needs a name of its own.
        QCOMPARE(name("Text3"), QStringLiteral("Channel-count mode"));
        QCOMPARE(name("Text4"), QStringLiteral("Scene"));
        QCOMPARE(name("Text5"), QStringLiteral("Traffic log"));
        // The name has to follow the caption as it changes. A fixed name set once would leave a
        // screen reader with an old scene number.
        f.window.setLabelCaption(6, QStringLiteral("42"));
        QCOMPARE(name("Label1_6"), QStringLiteral("42"));
        QCOMPARE(name("BoardTestButton"), QStringLiteral("Board test…"));
        QCOMPARE(name("ChannelValuesButton"), QStringLiteral("Channel values…"));
    }

    // Each access key of the window presses one button and no other.
    void noTwoControlsShareAnAccessKey()
    {
        WindowFixture f;
        QSet<QKeySequence> keys;
        const auto buttons = f.window.findChildren<QPushButton *>();
        for (const QPushButton *button : buttons) {
            // Checked for each button because the count below would miss a single one without a
            // key: one empty sequence is as distinct as any other entry in the set.
            QVERIFY2(!button->shortcut().isEmpty(), qPrintable(button->objectName()));
            keys << button->shortcut();
        }
        // The set drops duplicates, so with two buttons on one key it would be smaller than the
        // list.
        QCOMPARE(keys.size(), buttons.size());
    }

    // The two buttons open what the log's menu entries of the same names
    // open, and the menu keeps them.
    void theButtonsOpenTheLogsWindows_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<QString>("title");
        QTest::newRow("Alt+B") << int(Qt::Key_B) << "BoardTest" << "Board test";
        QTest::newRow("Alt+H") << int(Qt::Key_H) << "ChannelView" << "Channel values";
    }
    void theButtonsOpenTheLogsWindows()
    {
        QFETCH(int, key);
        QFETCH(QString, opened);
        QFETCH(QString, title);
        WindowFixture f;
        f.window.show();
        f.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        // The window must not exist before the first press; otherwise finding it afterwards would
        // prove nothing.
        QVERIFY(!f.window.findChild<QWidget *>(opened));
        QTest::keyClick(&f.window, Qt::Key(key), Qt::AltModifier);
        QWidget *window = f.window.findChild<QWidget *>(opened);
        QVERIFY(window);
        // It is found as a child of the main window and yet has to be a top-level window of its
        // own, not a panel inside it.
        QVERIFY(window->isWindow());
        QVERIFY(window->isVisible());
        QCOMPARE(window->windowTitle(), title);
        // Pressed again, the same window comes forward.
        window->close();
        QTest::keyClick(&f.window, Qt::Key(key), Qt::AltModifier);
        // Closing may only hide the window. If it were deleted, the pointer used on the next line
        // would dangle; if a press made a new one, the count would be 2.
        QCOMPARE(f.window.findChildren<QWidget *>(opened).size(), 1);
        QVERIFY(window->isVisible());
        // Opening either window, twice, sends nothing to the board.
        QVERIFY(f.port().written.isEmpty());
        window->close();
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        const QStringList menu = f.logMenuEntries();
        // The last three entries are compared in order, with their access keys, so adding an entry
        // at the end of the menu means changing this list.
        QCOMPARE(menu.mid(menu.size() - 3), (QStringList{"&Save log…", "C&hannel values…", "&Board test…"}));
    }

    void aFailedOpenIsExplained()
    {
        WindowFixture f(CommPort(QStringLiteral("/dev/ttyUSB7")), 1);
        // The failure is set up before the press, so the press takes the same path as a real
        // refusal by the system.
        f.port().failOpen(LinkError::Kind::PermissionDenied, QStringLiteral("Permission denied"));
        f.window.Command1_Click();
        QCOMPARE(f.dialogs.messages.size(), 1);
        const QString message = f.dialogs.messages.first();
        QVERIFY2(message.contains("/dev/ttyUSB7"), qPrintable(message));
        QVERIFY2(message.contains("Permission denied"), qPrintable(message));
        QVERIFY2(message.contains("dialout"), qPrintable(message));
        // Either wording will do, because it depends on whether the machine running the test has
        // serial ports.
        QVERIFY(message.contains("Serial ports on this system") || message.contains("lists no serial ports"));
        QVERIFY(!f.port().portOpen());
    }

    // The choice's box: its answers as buttons, worded as given and spoken as
    // shown; Enter takes the first, Escape the last.
    void aChoiceIsABoxOfButtons_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("click"); // the button clicked instead of a key
        QTest::addColumn<QString>("chosen");
        QTest::newRow("Enter") << int(Qt::Key_Return) << "" << "Stop and exit";
        QTest::newRow("Escape") << int(Qt::Key_Escape) << "" << "Cancel";
        QTest::newRow("Exit now clicked") << 0 << "Exit now" << "Exit now";
    }
    void aChoiceIsABoxOfButtons()
    {
        QFETCH(int, key);
        QFETCH(QString, click);
        QFETCH(QString, chosen);
        QStringList shown, spoken;
        QString text;
        // choose() does not return until the box is answered, so the answer is queued first and
        // runs inside the box's own event loop. The variables are captured by reference and are
        // still alive then, as this function is waiting in choose().
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            text = box->text();
            QAbstractButton *toClick = nullptr;
            for (QAbstractButton *b : box->buttons()) {
                shown << b->text();
                spoken << QAccessible::queryAccessibleInterface(b)->text(QAccessible::Name);
                if (b->text() == click)
                    toClick = b;
            }
            // A button whose text matches is clicked; otherwise the row's key goes to the box
            // itself, which decides what Enter and Escape mean.
            if (toClick)
                toClick->click();
            else
                QTest::keyClick(box, Qt::Key(key));
        });
        QtDialogs dialogs;
        const QString answer = dialogs.choose("Go on?", {"Stop and exit", "Exit now", "Cancel"});
        QCOMPARE(answer, chosen);
        QCOMPARE(text, QStringLiteral("Go on?"));
        // Compared as sets, since QMessageBox orders its buttons by role and by the platform's
        // style rather than in the order they were added.
        QCOMPARE(QSet<QString>(shown.begin(), shown.end()), (QSet<QString>{"Stop and exit", "Exit now", "Cancel"}));
        // Both lists were filled in the same loop, so they can be compared in order; an access-key
        // ampersand in a button's text would make the two differ.
        QCOMPARE(spoken, shown);
    }

    void startupAnswers_data()
    {
        QTest::addColumn<QList<QVariant>>("answers"); // an invalid QVariant stands for Cancel
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("port");
        QTest::addColumn<int>("speed");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("prompts");
        const QVariant cancel;
        QTest::newRow("port 3 at 19200") << QList<QVariant>{"3", "1"} << true << "3" << 1 << QStringList() << 2;
        QTest::newRow("defaults") << QList<QVariant>{"1", "0"} << true << "1" << 0 << QStringList() << 2;
        QTest::newRow("speed 2 is kept as given") << QList<QVariant>{"1", "2"} << true << "1" << 2 << QStringList() << 2;
        QTest::newRow("device name") << QList<QVariant>{"/dev/ttyUSB0", " 1 "} << true << "/dev/ttyUSB0" << 1
                                     << QStringList() << 2;
        QTest::newRow("port cancelled") << QList<QVariant>{cancel} << false << "" << 0
                                        << QStringList{"Must specify comm port"} << 1;
        QTest::newRow("port blank") << QList<QVariant>{""} << false << "" << 0 << QStringList{"Must specify comm port"} << 1;
        QTest::newRow("speed cancelled") << QList<QVariant>{"1", cancel} << false << "" << 0
                                         << QStringList{"Must specify speed"} << 2;
        QTest::newRow("speed blank") << QList<QVariant>{"1", ""} << false << "" << 0
                                     << QStringList{"Must specify speed"} << 2;
        const QString portRange = "Comm port number must be from 1 to 32767, or a device path such as /dev/ttyUSB0";
        // Three prompts: the port twice, then the speed. A refused answer brings one message and
        // the same question again, not the end of startup.
        QTest::newRow("port out of range, asked again") << QList<QVariant>{"99999", "4", "0"} << true << "4" << 0
                                                        << QStringList{portRange} << 3;
        // Four refusals, then port 2 and speed 0: five port questions and one for the speed make
        // six prompts. 0.4 is refused just as 0 is.
        QTest::newRow("port spaces, zero and negative, asked again")
            << QList<QVariant>{"  ", "0", "-3", "0.4", "2", "0"} << true << "2" << 0
            << QStringList{portRange, portRange, portRange, portRange} << 6;
        QTest::newRow("port 3.0 is port 3") << QList<QVariant>{"3.0", "0"} << true << "3" << 0 << QStringList() << 2;
        // Half goes to the even neighbour, so 2.5 gives 2; rounding half up would give 3.
        QTest::newRow("port 2.5 rounds to even") << QList<QVariant>{" 2.5 ", "0"} << true << "2" << 0 << QStringList()
                                                 << 2;
        const QString speedRange =
            "Speed must be a whole number from -32768 to 32767: 1 for 19200 baud, 0 (or any other) for 9600 baud";
        // Unlike the port, the speed does not round: 1.5 is refused, as is 40000, which is above
        // 32767. One port question and five for the speed make six prompts.
        QTest::newRow("speed not usable, asked again")
            << QList<QVariant>{"2", "fast", "1.5", "40000", "   ", "1"} << true << "2" << 1
            << QStringList{speedRange, speedRange, speedRange, speedRange} << 6;
    }
    void startupAnswers()
    {
        QFETCH(QList<QVariant>, answers);
        QFETCH(bool, shown);
        QFETCH(QString, port);
        QFETCH(int, speed);
        QFETCH(QStringList, messages);
        QFETCH(int, prompts);
        ScriptedDialogs dialogs;
        // Cancel becomes an empty optional, which keeps it apart from an answer that is merely
        // blank.
        for (const QVariant &a : answers)
            dialogs.answers.push_back(a.isValid() ? std::optional<QString>(a.toString()) : std::nullopt);
        const auto result = askStartup(dialogs);
        QCOMPARE(result.has_value(), shown);
        // Without a result there is nothing to look into, so the port and speed columns of such
        // rows are placeholders that are not compared.
        if (shown) {
            QCOMPARE(result->commport.toString(), port);
            QCOMPARE(int(result->speed), speed);
        }
        QCOMPARE(dialogs.messages, messages);
        QCOMPARE(dialogs.prompts.size(), prompts);
        QCOMPARE(dialogs.prompts.first(), QStringLiteral("Comm port number? [1]"));
        // A row with one prompt stopped at the port and must not have gone on to the speed; in all
        // others the speed is the last question.
        if (prompts > 1)
            QCOMPARE(dialogs.prompts.last(), QStringLiteral("Speed - 0: 9600 1:19200 [0]"));
    }
};

QTEST_MAIN(MainWindowTest)
#include "test_main_window.moc"
