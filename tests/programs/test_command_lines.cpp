// The four programs' command lines as a shell meets them: --help, --version
// and a refused option, all without a display, and Qt's own options still
// reaching the window.

#include "program_run.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// What a build machine or a plain terminal has: no display at all.
QProcessEnvironment withoutDisplay()
{
    // Starts from the test's own environment, so the search path and library settings stay as they
    // are and only the names below are taken out.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM goes too, since it would choose a platform without one being named on the
    // command line. Removing a name that is not set does nothing.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QLatin1String(name));
    return environment;
}

// Turns the program name of a data row into the path the build compiled in. The board has no test
// of its own: a name not listed here gets the board's path, so a further program needs its own
// branch.
QString pathOf(const QString &program)
{
    if (program == u"q417-test")
        return QStringLiteral(Q417_TESTER_PATH);
    if (program == u"q417-station")
        return QStringLiteral(Q417_STATION_PATH);
    if (program == u"q417-cmd")
        return QStringLiteral(Q417_CMD_PATH);
    return QStringLiteral(Q417_BOARD_PATH);
}

// The version every program prints: the one the CMake project states.
const QString projectVersion = QStringLiteral(Q417_PROJECT_VERSION);

} // namespace

// Qt Test pairs each slot with the slot of the same name ending in _data and runs it once per row.
// The slots share no state: each run starts its own process, so rows can be added or moved freely.
class CommandLinesTest : public QObject {
    Q_OBJECT
private slots:
    void version_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        // The lambda's parameter types turn the literals and braced lists into QString and
        // QStringList, the types the columns were declared with. The values must be streamed in
        // the order of the addColumn calls.
        const auto row = [](const char *name, QString program, QStringList arguments) {
            QTest::newRow(name) << program << arguments;
        };
        row("q417-test", "q417-test", {"--version"});
        // Covers three shapes of Qt option: a value as a separate argument, a value after an
        // equals sign, and no value at all. Were "offscreen" not taken as the value of -platform,
        // it would be left over as a stray argument.
        row("q417-test, after Qt's options", "q417-test", {"-platform", "offscreen", "-style=Fusion", "-reverse",
                                                            "--version"});
        row("q417-test, after Qt's options with two dashes", "q417-test", {"--platform", "offscreen", "--version"});
        row("q417-station", "q417-station", {"--version"});
        row("q417-station, after its options and Qt's", "q417-station",
            {"--port", "/dev/ttyUSB0", "--quick", "-platform", "offscreen", "--version"});
        row("q417-cmd", "q417-cmd", {"--version"});
        row("q417-board", "q417-board", {"--version"});
        // The 3 belongs to --flood; the row passes only if --version is still recognised after an
        // option that takes a value.
        row("q417-board, after options", "q417-board", {"--fast", "--flood", "3", "--version"});
    }
    void version()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        const ProgramRun run = runProgram(pathOf(program), arguments, withoutDisplay());
        // A failed QCOMPARE leaves the slot, so the error text is compared first: a failure then
        // shows what the program complained about, not just a wrong status.
        QCOMPARE(run.err, QString());
        // An exact match: for a project version of 1.2.3, q417-cmd must print "q417-cmd 1.2.3" and
        // one line end, nothing more.
        QCOMPARE(run.out, program + u' ' + projectVersion + u'\n');
        QCOMPARE(run.status, 0);
    }

    void help_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("usage");      // the first line
        QTest::addColumn<QStringList>("mentions"); // and somewhere after it
        const auto row = [](const char *name, QString program, QStringList arguments, QString usage,
                            QStringList mentions) {
            QTest::newRow(name) << program << arguments << usage << mentions;
        };
        // The leading line end and two spaces tie an option to the start of its own help line, so
        // a mention in running text does not count. The trailing space keeps a longer option with
        // the same beginning from matching.
        const QStringList tester{"\n  -h, --help ", "\n  --version ", "-platform NAME", "-style NAME"};
        row("q417-test --help", "q417-test", {"--help"}, "Usage: q417-test [Qt options]", tester);
        row("q417-test -h", "q417-test", {"-h"}, "Usage: q417-test [Qt options]", tester);
        // Each of these options takes the argument after it. Help must come out with status 0 and
        // no error text, whether or not a display :99 exists.
        row("q417-test, after X11 options", "q417-test",
            {"-display", ":99", "-geometry", "300x200", "-qwindowtitle", "bench", "--help"},
            "Usage: q417-test [Qt options]", tester);
        // Some entries fix the layout as well: REGEX must be the last word on its line, and the
        // last entry contains the line break inside the sentence on status 64. Wrapping the help
        // text differently means changing them here.
        const QStringList station{"\n  --port PORT ",         "\n  --set-up ",        "\n  --speed 0|1 ",
                                  "\n  --quick ",             "\n  --full ",          "\n  --operator NAME ",
                                  "\n  --serial-pattern REGEX\n", "\n  --max-attempts N ", "\n  --history WHERE ",
                                  "\n  --report-dir DIR ",    "\n  -h, --help ",      "\n  --version ",
                                  "-platform NAME",           "64 for a\nusage error"};
        row("q417-station --help", "q417-station", {"--help"}, "Usage: q417-station [--port PORT]... [options] [Qt options]",
            station);
        row("q417-station -h, after Qt's options", "q417-station", {"-display", ":99", "-h"},
            "Usage: q417-station [--port PORT]... [options] [Qt options]", station);
        // "--flood N " cannot be satisfied by the line for --flood-after-read-scene, because a
        // space must follow the name. Only listed options are looked for, so a new one needs its
        // own entry.
        const QStringList board{"\n  --link PATH ",      "\n  --fast ",           "\n  --answer-gap MS ",
                                "\n  --usb-latency MS ", "\n  --fill V ", "\n  --random-fill SEED ", "\n  --no-reply ",       "\n  --short-reply ",    "\n  --extra-bytes N ",
                                "\n  --byte-delay MS ",  "\n  --flood N ", "\n  --flood-after-read-scene N",        "\n  --hangup-after N ",
                                "\n  --quit-after N ",   "\n  --fault-frames N ", "\n  --fault-every N ",
                                "\n  --stuck-channel N:V ", "\n  --stuck-bit N:B:L ", "\n  --alias N:M ",
                                "\n  --scene-stuck-bit B:L\n", "\n  --ignore-mode ", "\n  -h, --help ",
                                "\n  --version ",        "64 for a usage error"};
        row("q417-board --help", "q417-board", {"--help"}, "Usage: q417-board [options]", board);
        row("q417-board -h", "q417-board", {"-h"}, "Usage: q417-board [options]", board);
    }
    void help()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QFETCH(QString, usage);
        QFETCH(QStringList, mentions);
        const ProgramRun run = runProgram(pathOf(program), arguments, withoutDisplay());
        QCOMPARE(run.err, QString());
        QCOMPARE(run.status, 0);
        // Section 0 to 0 is the text before the first line end, so the usage line is compared
        // whole, while the mentions are searched for in the entire output.
        QCOMPARE(run.out.section(u'\n', 0, 0), usage);
        // Stops at the first text that is not found and names it in the failure.
        for (const QString &mention : mentions)
            QVERIFY2(run.out.contains(mention), qPrintable(mention));
    }

    void usageErrors_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("err");
        const auto row = [](const char *name, QString program, QStringList arguments, QString err) {
            QTest::newRow(name) << program << arguments << err;
        };
        // A QString, not a plain literal, so that the messages below can be joined to it with +.
        // It carries the final line end, as the whole error text is compared.
        const QString testerHelp = " (see q417-test --help)\n";
        row("q417-test, unknown option", "q417-test", {"--bogus"}, "q417-test: unknown option --bogus" + testerHelp);
        row("q417-test, unknown option with one dash", "q417-test", {"-bogus"},
            "q417-test: unknown option -bogus" + testerHelp);
        // The message names the option without its value: --port=3 is reported as --port. The
        // valid -platform pair before it must not be blamed.
        row("q417-test, unknown option with a value", "q417-test", {"-platform", "offscreen", "--port=3"},
            "q417-test: unknown option --port" + testerHelp);
        // The error wins although --help comes first: status 64 and no help on standard output.
        row("q417-test, unknown option beside --help", "q417-test", {"--help", "--bogus"},
            "q417-test: unknown option --bogus" + testerHelp);
        row("q417-test, a port given as an argument", "q417-test", {"3"},
            "q417-test: unexpected argument 3" + testerHelp);
        row("q417-test, Qt's option without its value", "q417-test", {"-platform"},
            "q417-test: Missing value after '-platform'" + testerHelp);
        row("q417-test, a value for --version", "q417-test", {"--version=2"},
            "q417-test: Unexpected value after '--version'" + testerHelp);
        const QString boardHelp = " (see q417-board --help)\n";
        row("q417-board, unknown option", "q417-board", {"--bogus"}, "q417-board: unknown option --bogus" + boardHelp);
        row("q417-board, a word", "q417-board", {"fast"}, "q417-board: unknown option fast" + boardHelp);
        // A missing count gets the same message as a bad one, with the allowed range in it.
        row("q417-board, count missing", "q417-board", {"--flood"},
            "q417-board: --flood needs a whole number from 0 to 10000000" + boardHelp);
        row("q417-board, count not a number", "q417-board", {"--extra-bytes", "two"},
            "q417-board: --extra-bytes needs a whole number from 0 to 10000000" + boardHelp);
        // The expected message shows that -1 is read as the count of --quit-after and found out of
        // range, not taken for another option.
        row("q417-board, count negative", "q417-board", {"--quit-after", "-1"},
            "q417-board: --quit-after needs a whole number from 0 to 10000000" + boardHelp);
        // One above the upper limit of 10000000.
        row("q417-board, count too large", "q417-board", {"--byte-delay", "10000001"},
            "q417-board: --byte-delay needs a whole number from 0 to 10000000" + boardHelp);
        row("q417-board, an answer without a gap", "q417-board", {"--answer-gap", "0"},
            "q417-board: --answer-gap needs a whole number from 1 to 10000000" + boardHelp);
        // This row and the next sit just outside the range at either end: 0 below 1, and 256 above
        // 255.
        row("q417-board, a latency timer of 0 ms", "q417-board", {"--usb-latency", "0"},
            "q417-board: --usb-latency needs a whole number from 1 to 255" + boardHelp);
        row("q417-board, a latency timer of 256 ms", "q417-board", {"--usb-latency", "256"},
            "q417-board: --usb-latency needs a whole number from 1 to 255" + boardHelp);
        // Both values are in range on their own, 5 and 16, so only the combination can be what is
        // refused.
        row("q417-board, a gap and a latency timer", "q417-board", {"--answer-gap", "5", "--usb-latency", "16"},
            "q417-board: --answer-gap and --usb-latency are two ways to hand an answer over; give one" + boardHelp);
        row("q417-board, every 0th frame", "q417-board", {"--fault-every", "0"},
            "q417-board: --fault-every needs a whole number from 1 to 10000000" + boardHelp);
        // Kept without the help hint so that a row can put the refused word in between; when the
        // value is missing, the hint follows directly.
        const QString commandNeeds =
            "q417-board: --fault-command needs one of data, channels, scene, read-data, read-scene, read-channels";
        row("q417-board, faults aimed at an unknown command", "q417-board", {"--fault-command", "read-all"},
            commandNeeds + ", not read-all" + boardHelp);
        // The --extra-bytes pair is valid, so the refusal is about the 5: commands are given by
        // word, not by number.
        row("q417-board, faults aimed at a command byte", "q417-board", {"--extra-bytes", "1", "--fault-command", "5"},
            commandNeeds + ", not 5" + boardHelp);
        row("q417-board, faults aimed at nothing", "q417-board", {"--fault-command"}, commandNeeds + boardHelp);
        row("q417-board, silent after no number", "q417-board", {"--silent-after", "x"},
            "q417-board: --silent-after needs a whole number from 0 to 10000000" + boardHelp);
        row("q417-board, link without a path", "q417-board", {"--link"}, "q417-board: --link needs a path" + boardHelp);
        row("q417-board, fill of 256", "q417-board", {"--fill", "256"},
            "q417-board: --fill needs a value from 0 to 255" + boardHelp);
        row("q417-board, fill missing", "q417-board", {"--fill"}, "q417-board: --fill needs a value from 0 to 255" + boardHelp);
        row("q417-board, fill in words", "q417-board", {"--fill", "all"},
            "q417-board: --fill needs a value from 0 to 255" + boardHelp);
        // One more than the largest unsigned 32-bit number. Cut to 32 bits before the range check,
        // it would become 0 and pass as a valid seed.
        row("q417-board, a seed of 2^32", "q417-board", {"--random-fill", "4294967296"},
            "q417-board: --random-fill needs a seed from 0 to 4294967295" + boardHelp);
        row("q417-board, a negative seed", "q417-board", {"--random-fill", "-1"},
            "q417-board: --random-fill needs a seed from 0 to 4294967295" + boardHelp);
        // The message has a fixed order: it names --fill first although --random-fill comes first
        // here.
        row("q417-board, a fill and a seed", "q417-board", {"--random-fill", "7", "--fill", "1"},
            "q417-board: --fill and --random-fill are two ways to set the values it starts with; give one" + boardHelp);
        // One message serves every bad form. Channels count from 1 but bits from 0, so channel 0
        // is refused while bit 0 is allowed. The rows with a value spoil one thing at a time:
        // 77:8:0 has a good channel and level, and only bit 8 is out of range.
        const QString stuckBitNeeds =
            "q417-board: --stuck-bit needs CHANNEL:BIT:LEVEL, channel 1-512, bit 0-7, level 0 or 1" + boardHelp;
        row("q417-board, stuck bit of channel 0", "q417-board", {"--stuck-bit", "0:3:0"}, stuckBitNeeds);
        row("q417-board, stuck bit of channel 513", "q417-board", {"--stuck-bit", "513:3:0"}, stuckBitNeeds);
        row("q417-board, stuck bit 8", "q417-board", {"--stuck-bit", "77:8:0"}, stuckBitNeeds);
        row("q417-board, stuck bit at 2", "q417-board", {"--stuck-bit", "77:3:2"}, stuckBitNeeds);
        row("q417-board, stuck bit without its level", "q417-board", {"--stuck-bit", "77:3"}, stuckBitNeeds);
        row("q417-board, stuck bit with a field too many", "q417-board", {"--stuck-bit", "77:3:0:1"}, stuckBitNeeds);
        row("q417-board, stuck bit missing", "q417-board", {"--stuck-bit"}, stuckBitNeeds);
        const QString aliasNeeds = "q417-board: --alias needs CHANNEL:OTHER, two different channels 1-512" + boardHelp;
        // Both channels are in range; it is their being equal that is refused.
        row("q417-board, alias of itself", "q417-board", {"--alias", "5:5"}, aliasNeeds);
        row("q417-board, alias of channel 513", "q417-board", {"--alias", "5:513"}, aliasNeeds);
        row("q417-board, alias with one channel", "q417-board", {"--alias", "5"}, aliasNeeds);
        row("q417-board, alias in words", "q417-board", {"--alias", "five:six"}, aliasNeeds);
        const QString sceneNeeds = "q417-board: --scene-stuck-bit needs BIT:LEVEL, bit 0-7, level 0 or 1" + boardHelp;
        row("q417-board, scene bit 8", "q417-board", {"--scene-stuck-bit", "8:0"}, sceneNeeds);
        row("q417-board, scene bit at -1", "q417-board", {"--scene-stuck-bit", "0:-1"}, sceneNeeds);
        row("q417-board, scene bit missing", "q417-board", {"--scene-stuck-bit"}, sceneNeeds);
        // Channel 300 is valid, so the value 256, one above the limit, is the reason.
        row("q417-board, stuck channel at 256", "q417-board", {"--stuck-channel", "300:256"},
            "q417-board: --stuck-channel needs CHANNEL:VALUE, channel 1-512, value 0-255" + boardHelp);
        // Here the argument is repeated whole, =1 included, unlike q417-test, which reports only
        // the name before the equals sign.
        row("q417-board, a value for --ignore-mode", "q417-board", {"--ignore-mode=1"},
            "q417-board: unknown option --ignore-mode=1" + boardHelp);
        const QString stationHelp = " (see q417-station --help)\n";
        row("q417-station, unknown option", "q417-station", {"--bogus"},
            "q417-station: unknown option --bogus" + stationHelp);
        row("q417-station, a serial as an argument", "q417-station", {"SN-0042"},
            "q417-station: unexpected argument SN-0042" + stationHelp);
        row("q417-station, a port without its value", "q417-station", {"--port"},
            "q417-station: Missing value after '--port'" + stationHelp);
        // The limit is on how often --port is given: the five values all differ, and the message
        // states the count.
        row("q417-station, five sockets", "q417-station",
            {"--port", "1", "--port", "2", "--port", "3", "--port", "4", "--port", "5"},
            "q417-station: at most 4 sockets: --port is given 5 times" + stationHelp);
        row("q417-cmd, unknown option", "q417-cmd", {"--bogus"},
            "q417-cmd: unknown option --bogus (see q417-cmd --help)\n");
    }
    void usageErrors()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QFETCH(QString, err);
        const ProgramRun run = runProgram(pathOf(program), arguments, withoutDisplay());
        QCOMPARE(run.err, err);
        // 64 is EX_USAGE in sysexits.h, the status the help texts promise for a usage error.
        QCOMPARE(run.status, 64);
        // Errors go to standard error alone, so a script reading the output never takes a
        // complaint for a result.
        QCOMPARE(run.out, QString());
    }

    // The window starts on the platform named on the command line: with no
    // display and no QT_QPA_PLATFORM it would end at once otherwise. It then
    // waits at its first prompt until it is stopped.
    void testerTakesQtsPlatformOption()
    {
        QProcess tester;
        QProcessEnvironment environment = withoutDisplay();
        environment.insert(QStringLiteral("QT_ACCESSIBILITY"), QStringLiteral("0"));
        tester.setProcessEnvironment(environment);
        tester.start(QStringLiteral(Q417_TESTER_PATH), {"-platform", "offscreen"});
        QVERIFY(tester.waitForStarted());
        // waitForFinished returns false when the time runs out, so a pass means the program was
        // still running after two seconds. If it ended sooner, its own error text becomes the
        // failure message.
        QVERIFY2(!tester.waitForFinished(2000), tester.readAllStandardError().constData());
        QCOMPARE(tester.readAllStandardOutput(), QByteArray());
        // The forced end is the test's doing, so no exit status is checked. Waiting afterwards
        // lets the process be gone before the QProcess is destroyed.
        tester.kill();
        tester.waitForFinished();
    }

    // Every run would be refused: the station says so and does not open.
    void stationRefusesAReportFolderThatIsNotThere()
    {
        QTemporaryDir dir;
        // A name inside a fresh temporary folder, so it cannot exist yet.
        const QString missing = dir.filePath(QStringLiteral("missing"));
        // Neither a display nor -platform is given, so a start of the window would fail with a
        // message of its own. The exact match below thus needs the folder to be checked first.
        const ProgramRun run = runProgram(QStringLiteral(Q417_STATION_PATH), {"--port", "1", "--report-dir", missing},
                                          withoutDisplay());
        // One arg() call fills both places marked %1.
        QCOMPARE(run.err, QStringLiteral("q417-station: cannot write the reports to %1: the folder %1 does not exist\n")
                              .arg(missing));
        // 74 is EX_IOERR in sysexits.h: the command line was well formed, so this is not the 64 of
        // a usage error.
        QCOMPARE(run.status, 74);
    }

    // Idle, the station ends well on a signal, as on closing its window.
    void stationEndsOnASignal()
    {
        // Declared before the process, so it is destroyed after it: the folder is not removed
        // while the station may still be using it.
        QTemporaryDir dir;
        QProcess station;
        QProcessEnvironment environment = withoutDisplay();
        environment.insert(QStringLiteral("QT_ACCESSIBILITY"), QStringLiteral("0"));
        station.setProcessEnvironment(environment);
        // The history goes into the temporary folder, so the test leaves the user's own untouched.
        // Nothing creates "adapter", so the station has to stay up with no adapter at its port.
        station.start(QStringLiteral(Q417_STATION_PATH),
                      {"-platform", "offscreen", "--port", dir.filePath(QStringLiteral("adapter")), "--history",
                       dir.filePath(QStringLiteral("history.sqlite3"))});
        QVERIFY(station.waitForStarted());
        // Also gives the station time to start up before it is asked to end.
        QVERIFY2(!station.waitForFinished(1500), station.readAllStandardError().constData());
        // On Unix this sends SIGTERM, which a program can handle, unlike the SIGKILL of kill().
        station.terminate();
        QVERIFY(station.waitForFinished(10000));
        // Checked before the exit code, which means nothing after a crash. A process that the
        // signal itself had ended would be reported as CrashExit.
        QCOMPARE(station.exitStatus(), QProcess::NormalExit);
        QCOMPARE(station.exitCode(), 0);
    }
};

// Runs the tests under a QCoreApplication, so the test program needs no display either. The moc
// file is included below because the Q_OBJECT class is defined in this source file, not in a
// header.
QTEST_GUILESS_MAIN(CommandLinesTest)
#include "test_command_lines.moc"
