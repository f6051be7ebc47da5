// Every field against the same list of awkward entries: the frame that goes
// out, or one line of refusal with nothing sent and no label changed.

#include "bytes.h"
#include "protocol/commands.h"
#include "window_fixture.h"

#include <QTest>

namespace {

struct Entry {
    const char *name;
    QString text;
    int low;          // low byte sent, or -1 when no field takes it
    int channelHigh;  // high byte of a channel, or -1 when a channel is refused
};

const QString tooLong(100000, u'9');

const Entry entries[] = {
    {"empty", "", -1, -1},
    {"spaces only", "   ", -1, -1},
    {"letters", "abc", -1, -1},
    {"hexadecimal", "0x10", -1, -1},
    {"exponent", "1e3", -1, -1},
    {"3.5 rounds up", "3.5", 4, 0},
    {"2.5 rounds down", "2.5", 2, 0},
    {"-0", "-0", 0, 0},
    {"32767", "32767", 255, 127},
    {"32768", "32768", -1, -1},
    {"-32768", "-32768", 0, -1},
    {"-32769", "-32769", -1, -1},
    {"-255", "-255", 1, 0},
    {"-256", "-256", 0, -1},
    {"100000 digits", tooLong, -1, -1},
    {"other script's digits", QString::fromUtf8("\u0661\u0662"), -1, -1},
    {"line break inside", "1\n2", -1, -1},
};

} // namespace

class BadEntriesTest : public QObject {
    Q_OBJECT
private slots:
    void eachFieldEachEntry_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("frame"); // empty: refused
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("countLabel"); // Label1 index 5 after the press; it starts at 128

        for (const Entry &e : entries) {
            const auto add = [&](const char *field, int index, int number, QByteArray frame, const char *refusal,
                                 QString countLabel) {
                QTest::addRow("%s: %s", field, e.name) << index << number << e.text << frame
                                                        << QStringLiteral("Not sent: %1\r\n").arg(QLatin1String(refusal))
                                                        << countLabel;
            };
            add("channel", Commands::Data, 1,
                e.channelHigh < 0 ? QByteArray() : bytesOf({1, e.channelHigh, e.low, 1}),
                "Channel must be a number from -255 to 32767", "128");
            add("value", Commands::Data, 2, e.low < 0 ? QByteArray() : bytesOf({1, 0, 1, e.low}),
                "Value must be a number from -32768 to 32767", "128");
            // Only a mode equal to 0, 1 or 2 as a real number moves the label.
            add("mode", Commands::Channels, 3, e.low < 0 ? QByteArray() : bytesOf({2, e.low}),
                "Channel-count mode must be a number from -32768 to 32767", e.text == "-0" ? "512" : "128");
            add("scene", Commands::Scene, 4, e.low < 0 ? QByteArray() : bytesOf({3, e.low}),
                "Scene must be a number from -32768 to 32767", "128");
        }
    }
    void eachFieldEachEntry()
    {
        QFETCH(int, index);
        QFETCH(int, field);
        QFETCH(QString, text);
        QFETCH(QByteArray, frame);
        QFETCH(QString, refusal);
        QFETCH(QString, countLabel);

        WindowFixture f;
        f.port().setOpen(true);
        f.window.session().setChannelCount(128);
        f.window.setLabelCaption(Commands::sceneReadLabel, "9");
        f.entry(field).setText(text); // a field keeps at most 32767 characters: still far too many
        if (!frame.isEmpty())
            f.port().expect(frame, index == Commands::Data ? QByteArray("\x01\x01", 2) : QByteArray("\x01", 1));

        f.window.Command2_Click(index);

        QCOMPARE(f.port().written, frame);
        if (frame.isEmpty())
            QCOMPARE(f.logText(), refusal);
        else
            QVERIFY(f.logText().startsWith(QStringLiteral("Send %1 bytes\r\n").arg(frame.size())));
        QCOMPARE(f.label(5), countLabel);
        QCOMPARE(f.label(6), QStringLiteral("9"));
    }
};

QTEST_MAIN(BadEntriesTest)
#include "test_bad_entries.moc"
