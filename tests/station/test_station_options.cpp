// q417-station's command line: the sockets' ports, how the boards are tested,
// the rules and where the runs are kept, and every option it refuses with
// the words it refuses it in.

#include "station/station_options.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

class StationOptionsTest : public QObject {
    Q_OBJECT
private slots:
    void theDefaults()
    {
        const auto read = readStationCommandLine({});
        const auto *options = std::get_if<StationOptions>(&read);
        QVERIFY(options);
        QVERIFY(options->ports.empty());
        QVERIFY(!options->setUp);
        QCOMPARE(options->speed, 0);
        QVERIFY(!options->quick); // the full test
        QCOMPARE(options->maxAttempts, 3);
        QVERIFY(!options->serialPattern);
        QVERIFY(options->history.given.isEmpty());
        QVERIFY(!options->history.off);
        QVERIFY(options->reportDir.isEmpty());
        QVERIFY(options->operatorName.isEmpty());
    }

    void everyOptionTaken()
    {
        QTemporaryDir dir;
        const auto read = readStationCommandLine(
            {"--port", "/dev/ttyUSB0", "--port=3", "--port", "/dev/ttyUSB1", "--port", "/dev/ttyUSB2", "--speed", "1",
             "--quick", "--operator", " Ann Smith ", "--serial-pattern", "SN-\\d{4}", "--max-attempts", "5",
             "--history", "postgresql://line@db.example/q417", "--report-dir", dir.path(), "-platform", "offscreen"});
        if (const auto *end = std::get_if<CommandLineEnd>(&read))
            QFAIL(qPrintable(end->err));
        const auto *options = std::get_if<StationOptions>(&read);
        QCOMPARE(options->ports.size(), 4u);
        QCOMPARE(options->ports[0].devicePath(), QStringLiteral("/dev/ttyUSB0"));
        QCOMPARE(options->ports[1].devicePath(), QStringLiteral("/dev/ttyS2"));
        QCOMPARE(options->speed, 1);
        QVERIFY(options->quick);
        QCOMPARE(options->operatorName, QStringLiteral("Ann Smith"));
        QVERIFY(options->serialPattern->match(QStringLiteral("SN-0042")).hasMatch());
        QVERIFY(!options->serialPattern->match(QStringLiteral("SN-00421")).hasMatch());
        QCOMPARE(options->maxAttempts, 5);
        QCOMPARE(options->history.given, QStringLiteral("postgresql://line@db.example/q417"));
        QCOMPARE(options->reportDir, dir.path());
    }

    void refused_data()
    {
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QString>("err");
        const auto row = [](const char *name, QStringList words, QString why) {
            QTest::newRow(name) << words << "q417-station: " + why + " (see q417-station --help)\n";
        };
        row("an unknown option", {"--bogus"}, "unknown option --bogus");
        row("a word", {"SN-0042"}, "unexpected argument SN-0042");
        row("a port missing", {"--port"}, "Missing value after '--port'");
        row("five sockets", {"--port", "/dev/a", "--port", "/dev/b", "--port", "/dev/c", "--port", "/dev/d", "--port", "/dev/e"},
            "at most 4 sockets: --port is given 5 times");
        row("one adapter for two sockets", {"--port", "/dev/ttyUSB0", "--port", "/dev/../dev/ttyUSB0"},
            "/dev/../dev/ttyUSB0 is given for two sockets; each socket needs an adapter of its own");
        row("port 0", {"--port", "0"}, "--port must be a number from 1 to 32767, or a device path");
        row("set-up with ports", {"--set-up", "--port", "/dev/ttyUSB0"}, "--set-up and --port do not go together");
        row("speed 2", {"--speed", "2"}, "--speed must be 0 (9600 baud) or 1 (19200 baud)");
        row("speed in words", {"--speed", "fast"}, "--speed must be 0 (9600 baud) or 1 (19200 baud)");
        row("quick and full", {"--quick", "--full"}, "--quick and --full do not go together");
        row("an operator of blanks", {"--operator", "  "}, "--operator needs a text");
        row("an operator too long", {"--operator", QString(65, u'a')}, "--operator is longer than 64 characters (65)");
        row("a pattern that is none", {"--serial-pattern", "SN-(\\d"},
            "--serial-pattern is not a regular expression: missing closing parenthesis at offset 6");
        row("no attempt", {"--max-attempts", "0"}, "--max-attempts needs a whole number from 1 to 100");
        row("attempts in words", {"--max-attempts", "three"}, "--max-attempts needs a whole number from 1 to 100");
        row("101 attempts", {"--max-attempts", "101"}, "--max-attempts needs a whole number from 1 to 100");
        row("a history with a password", {"--history", "postgresql://line:secret@db.example/q417"},
            "the history URL holds a password; give it in PGPASSWORD or ~/.pgpass instead");
        row("an empty history", {"--history="}, "--history needs a file or a postgresql:// URL");
        row("an empty report folder", {"--report-dir="}, "--report-dir needs a folder");
    }
    void refused()
    {
        QFETCH(QStringList, words);
        QFETCH(QString, err);
        const auto read = readStationCommandLine(words);
        const auto *end = std::get_if<CommandLineEnd>(&read);
        QVERIFY(end);
        QCOMPARE(end->err, err);
        QCOMPARE(end->status, 64);
        QVERIFY(end->out.isEmpty());
    }

    // Every run would be refused: the station does not open.
    void aReportFolderThatIsNotThere()
    {
        QTemporaryDir dir;
        const QString missing = dir.filePath(QStringLiteral("missing"));
        const auto read = readStationCommandLine({"--report-dir", missing});
        const auto *end = std::get_if<CommandLineEnd>(&read);
        QVERIFY(end);
        QCOMPARE(end->status, 74);
        QCOMPARE(end->err, QStringLiteral("q417-station: cannot write the reports to %1: the folder %1 does not exist\n")
                               .arg(missing));
    }
};

QTEST_GUILESS_MAIN(StationOptionsTest)
#include "test_station_options.moc"
