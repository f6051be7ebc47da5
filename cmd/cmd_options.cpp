/*
 * Turns the words of the command line into one answer: a text to show, a usage error, a history
 * query, or the options for a board test or a list of steps. parseCommandLine walks the words
 * once, collecting values and the names of the options given, and leaves most questions of what
 * goes with what until the walk is over, since options may stand before or after the command they
 * belong to. Queries are then checked by historyQuery, and a test's ports and serials by boardsOf.
 * The first error found is the one returned.
 */
#include "cmd/cmd_options.h"

#include "base/entry_number.h"
#include "base/output_paths.h"
#include "report/run_identity.h"
#include "history/history_target.h"

#include <optional>

namespace {

// The command's argument names joined by spaces, for the help and for the error about missing
// arguments. Entries of the fields array can be null and are passed over, so a command without
// arguments gives an empty text.
QString argumentNames(const Commands::Command &command)
{
    QStringList names;
    for (const Commands::Field *field : command.fields)
        if (field)
            names << QLatin1String(field->argument);
    return names.join(u' ');
}

// "--port=3" and "--port 3" alike: the value, or nothing when it is missing.
std::optional<QString> optionValue(const QString &word, const QString &name, const QStringList &words, qsizetype &i)
{
    // The joined form leaves i alone, and "--port=" gives an empty text rather than nothing, so
    // callers for whom empty is wrong test for that too.
    if (word.startsWith(name + u'='))
        return word.mid(name.size() + 1);
    // The separate form moves i onto the value, so the caller's loop does not read it again: with
    // "--port 3" and i at "--port", i ends at "3".
    if (i + 1 < words.size())
        return words[++i];
    return std::nullopt;
}

// "--serial SN1" for one port; "--serial PORT=SN1" for each of several (and
// for one too, as a line's script may say it alike for every station).
std::variant<std::vector<TestedBoard>, UsageError>
boardsOf(const std::vector<std::pair<QString, CommPort>> &ports, const QStringList &serials)
{
    // boards and ports share their indexes; the serials below rely on that to go from a port's
    // word to its board.
    std::vector<TestedBoard> boards;
    for (const auto &[word, port] : ports) {
        // Two spellings can name one port, such as 1 and /dev/ttyS0, so device paths are compared
        // and not the words as given. sameFile is asked only with a path in hand, for paths that
        // differ as text.
        for (const TestedBoard &board : boards)
            if (board.port.devicePath() == port.devicePath()
                || (!port.devicePath().isEmpty() && sameFile(board.port.devicePath(), port.devicePath())))
                return UsageError{QStringLiteral("--port %1 is named twice").arg(word)};
        boards.push_back(TestedBoard{.port = port, .serial = {}});
    }
    for (const QString &given : serials) {
        QString text = given;
        auto board = boards.end();
        // The port must be spelled as it was for --port: after "--port 1 --port 2", "--serial
        // 2=SN7" picks the second board and leaves SN7 as the text.
        for (std::size_t b = 0; b < ports.size(); ++b)
            if (given.startsWith(ports[b].first + u'=')) {
                board = boards.begin() + static_cast<std::ptrdiff_t>(b);
                text = given.mid(ports[b].first.size() + 1);
            }
        if (board == boards.end()) {
            // With one port a text without the prefix is the serial itself, even one that holds an
            // equals sign, as "A=1" on port 3; with several it would be unclear whose it is.
            if (boards.size() > 1)
                return UsageError{QStringLiteral("with several ports, --serial takes PORT=SERIAL, PORT as "
                                                 "given to --port: %1")
                                      .arg(given)};
            board = boards.begin();
        }
        const IdentityText cleaned = cleanIdentity(text, QStringLiteral("--serial"));
        // Emptiness is tested on the cleaned text, so one of which cleaning leaves nothing counts
        // as missing.
        if (cleaned.text.isEmpty())
            return UsageError{QStringLiteral("--serial needs a text")};
        if (cleaned.refusal)
            return UsageError{*cleaned.refusal};
        // With one port --serial may be repeated and the last one wins; with several, a second
        // serial for the same board is an error.
        if (boards.size() > 1 && !board->serial.isEmpty())
            return UsageError{QStringLiteral("--serial is given twice for %1").arg(board->port.toString())};
        // The address comparison passes over the board itself. Serials must differ between boards,
        // since output lines and report files are named by them.
        for (const TestedBoard &other : boards)
            if (&other != &*board && other.serial == cleaned.text)
                return UsageError{QStringLiteral("--serial %1 is given for two boards").arg(cleaned.text)};
        board->serial = cleaned.text;
    }
    return boards;
}

// "2026-12-15" from that day's midnight here, or "2026-12-15T09:30" (with
// seconds, with a zone, as ISO 8601 has them).
std::optional<QDateTime> sinceWhen(const QString &text)
{
    // Qt reads a date from the start of a longer text too.
    const QDate day = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    // The length keeps "2026-12-15T09:30" out of this branch, where its time would be lost and
    // midnight taken.
    if (day.isValid() && text.size() == 10)
        return day.startOfDay();
    // Without a zone in the text Qt takes the time as local, like the midnight above.
    const QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    return time.isValid() ? std::optional(time) : std::nullopt;
}

// history and yield read what the tests left; they send nothing.
ParsedCommandLine historyQuery(HistoryQuery query, const QString &word, const HistoryChoice &history,
                               const QStringList &serials, const CmdOptions &options, const QStringList &testOptions,
                               bool portGiven)
{
    // A query stands alone, so a port, a step, test or --timing refuses it, wherever on the line
    // it stood.
    if (options.test || !options.steps.empty() || options.timing || portGiven)
        return UsageError{QStringLiteral("%1 runs on its own, without a port or other commands").arg(word)};
    // Of the test's options only --serial has a meaning here, as a filter, and only for history;
    // yield refuses it too.
    for (const QString &option : testOptions)
        if (option != u"--serial" || query.kind == HistoryQuery::Kind::Yield)
            return UsageError{QStringLiteral("%1 does not go with %2").arg(option, word)};
    if (history.off)
        return UsageError{QStringLiteral("--no-history does not go with %1").arg(word)};
    // Whatever picks or shapes a list. The parser admits no --limit below 1, so a limit above 0
    // means that one was given.
    const bool listing = !serials.isEmpty() || query.since || query.limit > 0 || query.json;
    // yield keeps --since and --json. When several of the other three are given, the message names
    // one, looking for --limit, then --sync, then --import.
    if (query.kind == HistoryQuery::Kind::Yield && (query.limit > 0 || query.sync || !query.imports.isEmpty()))
        return UsageError{QStringLiteral("%1 goes with history only")
                              .arg(query.limit > 0 ? "--limit" : query.sync ? "--sync" : "--import")};
    if (query.sync && !query.imports.isEmpty())
        return UsageError{QStringLiteral("--sync and --import go one at a time")};
    if ((query.sync || !query.imports.isEmpty()) && listing)
        return UsageError{QStringLiteral("%1 lists nothing: --serial, --since, --limit and --json do not go with it")
                              .arg(query.sync ? "--sync" : "--import")};
    // Here a repeated --serial is no error: the last one is used, cleaned in the same way as a
    // test's serial so that the two can match.
    if (!serials.isEmpty()) {
        const IdentityText cleaned = cleanIdentity(serials.last(), QStringLiteral("--serial"));
        if (cleaned.text.isEmpty())
            return UsageError{QStringLiteral("--serial needs a text")};
        if (cleaned.refusal)
            return UsageError{*cleaned.refusal};
        query.serial = cleaned.text;
    }
    query.history = history;
    return ShowHistory{query};
}

} // namespace

QString Step::text() const
{
    // A verify step carries the ReadData command, so the flag is looked at first, or the step
    // would give that command's word.
    if (verify)
        return QStringLiteral("verify");
    return (QStringList{QLatin1String(command->word)} + words).join(u' ');
}

QString usageText()
{
    QString commands;
    for (const Commands::Command &command : Commands::table) {
        const QString call = (QLatin1String(command.word) + u' ' + argumentNames(command)).trimmed();
        // Width -22 pads the call on the right, and with the two spaces before it each summary
        // starts after 24 characters; a longer call pushes its summary along. Continuation lines
        // in the verify text are indented by the same 24.
        commands += QStringLiteral("  %1%2\n").arg(call, -22).arg(QLatin1String(command.summary));
    }
    // verify is not taken from the table: the parser knows it by itself, so its help is added by
    // hand.
    commands += QStringLiteral("  %1%2").arg(QStringLiteral("verify"), -22).arg(
        QStringLiteral("read-data, then check every channel set by data earlier in this\n"
                       "                        run: a line for each one not read back as sent (\"channel 300:\n"
                       "                        sent 128, read 0\", \"..., not read\", \"..., missing from the\n"
                       "                        answer\"), then \"verify: 2 of 3 channels sent match\"\n"));
    // Apart from the command list this text is written by hand, so an option added to
    // parseCommandLine has to be added here too. The list is joined with + and not arg, so a
    // percent sign in it cannot be mistaken for a placeholder.
    return QStringLiteral(
               "Usage: q417-cmd --port PORT [--speed 0|1] [--channels 512|256|128] [--timing] COMMAND [ARGS]...\n"
               "       q417-cmd --port PORT [--speed 0|1] test [--quick] [--keep] [--separate-restore]\n"
               "                [--report FILE.json] [--junit FILE.xml] [--log FILE] [--html FILE.html]\n"
               "                [--report-dir DIR] [--serial TEXT] [--operator NAME]\n"
               "                [--history WHERE] [--history-required | --no-history]\n"
               "       q417-cmd --port PORT --port PORT... [--speed 0|1] test [--quick] [--keep]\n"
               "                [--separate-restore] [--report-dir DIR] [--serial PORT=TEXT]...\n"
               "                [--operator NAME] [--history WHERE] [--history-required | --no-history]\n"
               "       q417-cmd history [--serial TEXT] [--since DATE] [--limit N] [--json] [--history WHERE]\n"
               "       q417-cmd history --sync [--history WHERE]\n"
               "       q417-cmd history --import REPORT.json... [--history WHERE]\n"
               "       q417-cmd yield [--since DATE] [--json] [--history WHERE]\n"
               "\n"
               "Runs commands on a Q-417 DMX interface board over its serial line, one exchange each, in\n"
               "the order given, and prints the records the test window's traffic log would show, then\n"
               "\"scene N\" after read-scene and \"channel count N\" after read-channels when the answer\n"
               "came whole.\n"
               "\n"
               "Options:\n"
               "  --port PORT           the N-th serial port (1 is /dev/ttyS0), or a device path\n"
               "  --speed N             1 for 19200 baud, any other whole number for 9600 (default 0);\n"
               "                        the line is always 8 data bits, no parity, 2 stop bits\n"
               "  --channels N          the channel count read-data expects until a channels command\n"
               "                        sets it: 512, 256 or 128 (default 512)\n"
               "  --timing              after each exchange, print its time and the wire's floor\n"
               "  -h, --help            print this help and end\n"
               "  --version             print the version and end\n"
               "\n"
               "Commands (arguments are decimal numbers, as in the window's entry fields):\n")
        + commands
        + QStringLiteral("\n"
                         "The board test (test) checks that the board answers, its scene and channel count\n"
                         "settings, and every bit of every channel's memory, writing the values it found as\n"
                         "the last pattern, then puts back the channel count and the scene it found. One line\n"
                         "per check as it ends (PASS or FAIL, the findings below a failure), then the verdict:\n"
                         "  --quick               channel memory on 27 channels instead of all 512\n"
                         "  --keep                leave the test values on the board: three fixed patterns,\n"
                         "                        the last of them (each channel's high byte) left, no restore\n"
                         "  --separate-restore    the earlier plan, to compare with: the fixed patterns, then\n"
                         "                        every channel put back one by one (a full test a third longer)\n"
                         "  --report FILE         a JSON report of the run\n"
                         "  --junit FILE          a JUnit XML report, one test case per check\n"
                         "  --log FILE            the exchanges' records, as the traffic log shows them\n"
                         "  --html FILE           a page to read or print: the verdict, the checks and their\n"
                         "                        findings, a map of the 512 channels, the answer delays\n"
                         "  --report-dir DIR      each of the four not named above in DIR, as\n"
                         "                        STARTED-SERIAL.json, .xml, .log and .html (STARTED in UTC,\n"
                         "                        20261215T093000Z; the port's name when no serial is given)\n"
                         "  --serial TEXT         the board's serial number, kept in every report\n"
                         "  --operator NAME       who tested it, kept in every report\n"
                         "Several --port options test every board at once, each on its own port: each line\n"
                         "starts with its board's serial (--serial PORT=TEXT, PORT as given to --port) or\n"
                         "its port, then a verdict line for each board and \"2 of 3 boards passed\". Each\n"
                         "board's files go in --report-dir.\n"
                         "Every file is checked before anything is sent; the log is written as the test goes.\n"
                         "Ctrl+C, SIGTERM, SIGHUP or standard output closed by its reader stops the test (the\n"
                         "restore still runs); a second one leaves out the restore, a third ends at once.\n"
                         "Its exit status: 0 passed, 4 a check failed, 3 the port could not be opened or was\n"
                         "lost, 130 stopped early; 74 a file that cannot be written, or the history with\n"
                         "--history-required (nothing was sent), or a passed board whose reports or log\n"
                         "could not be written, or whose run neither the history nor the queue could take.\n"
                         "Several boards: 0 when every board passed; otherwise the most serious of theirs, in\n"
                         "the order 3, 4, 130, 74.\n"
                         "\n"
                         "Every test run is recorded in the run history; the verdict line says so\n"
                         "(\"; recorded\"). A run the history cannot take (a server away, a lock held, a\n"
                         "full disk) waits on this station, in $XDG_DATA_HOME/q417-test/queue.sqlite3, and\n"
                         "goes at the next chance, once (\"; queued: the reason\"); no call to the history\n"
                         "waits longer than 10 s:\n"
                         "  --history WHERE       an SQLite file, or postgresql://USER@HOST:PORT/DATABASE (the\n"
                         "                        password from PGPASSWORD or ~/.pgpass, never in the URL);\n"
                         "                        default: Q417_HISTORY, or else\n"
                         "                        $XDG_DATA_HOME/q417-test/history.sqlite3\n"
                         "  --history-required    no test without the history: it is checked before anything\n"
                         "                        is sent (74 when it cannot be written)\n"
                         "  --no-history          record nothing\n"
                         "history lists the runs, newest first: when, serial, verdict, station, port,\n"
                         "operator and the first finding; yield counts the boards (by serial; runs without\n"
                         "one, and runs that sent nothing, apart), the first-pass and final yields, and\n"
                         "what fails most. Both read the history and change nothing in it, but first send\n"
                         "the runs waiting on this station for it:\n"
                         "  --serial TEXT         (history) that board's runs only\n"
                         "  --since DATE          runs started from then on: 2026-12-15 or 2026-12-15T09:30\n"
                         "  --limit N             (history) the newest N runs\n"
                         "  --json                a JSON document instead of text\n"
                         "  --sync                (history) send the runs waiting on this station, list nothing\n"
                         "  --import REPORT...    (history) put JSON reports of q417-cmd or the window into\n"
                         "                        the history; a run already there stays as it is\n"
                         "Their exit status: 0 done; 66 no history there, or a report that cannot be read;\n"
                         "65 a file that is no board test report; 74 the history cannot be read or written,\n"
                         "or runs still wait after --sync.\n"
                         "\n"
                         "Exit status:\n"
                         "  0    every answer came complete, and every verify matched\n"
                         "  2    at least one answer was short or missing (the other commands still ran)\n"
                         "  3    the port could not be opened, or was lost (later commands did not run)\n"
                         "  4    verify found a channel sent that was not read back as sent\n"
                         "  64   a usage error or a refused argument; nothing was sent\n"
                         "  74   standard output could not be written (the commands after it did not run);\n"
                         "       it comes before every other status\n"
                         "  130  interrupted with Ctrl+C, SIGTERM or SIGHUP, after the exchange under way\n"
                         "When several apply, 3 comes before 2, and 2 before 4.\n");
}

// Returns at the first word it cannot use. After the walk the checks run in a fixed order:
// clashing history options, a query, query options without a query, a missing port, a test, and
// last the plain commands. That order decides which message a line with several mistakes gets.
ParsedCommandLine parseCommandLine(const QStringList &words)
{
    CmdOptions options;
    BoardTestRequest test;
    QStringList testOptions; // given, whether or not there is a test to take them
    std::vector<std::pair<QString, CommPort>> ports; // as given, and what each names
    QStringList serials; // as given
    HistoryChoice history;
    HistoryQuery query;
    QString queryWord; // history or yield
    QStringList historyOptions, queryOptions; // likewise
    // i also moves inside the body: value() steps over a separate value, and commands and --import
    // take further words of their own.
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString &word = words[i];
        const auto value = [&](const QString &name) { return optionValue(word, name, words, i); };
        // Matches the whole name, or the name with an equals sign after it, so "--report-dir" is
        // not taken for "--report" and the order of those branches does not matter.
        const auto is = [&](const char *name) {
            return word == QLatin1String(name) || word.startsWith(QLatin1String(name) + u'=');
        };
        // Help wins over mistakes in the words after it, but not over one before it, as the walk
        // stops at the first error.
        if (word == u"-h" || word == u"--help")
            return ShowText{usageText()};
        if (word == u"--version")
            return ShowText{QStringLiteral("q417-cmd " Q417_VERSION "\n")};
        if (word == u"--timing") {
            options.timing = true;
        } else if (is("--port")) {
            const auto answer = value(QStringLiteral("--port"));
            const auto port = answer ? CommPort::fromAnswer(*answer) : std::nullopt;
            if (!port)
                return UsageError{QStringLiteral("--port must be a number from 1 to 32767, or a device path")};
            // options.port holds the first port, the only one a line of plain commands may have;
            // the full list, with each word as given, is kept for boardsOf.
            if (ports.empty())
                options.port = *port;
            ports.emplace_back(*answer, *port);
        } else if (is("--speed")) {
            const auto answer = value(QStringLiteral("--speed"));
            const auto speed = answer ? wholeNumber16(*answer) : std::nullopt;
            if (!speed)
                return UsageError{QStringLiteral("--speed must be a whole number from -32768 to 32767: "
                                                 "1 for 19200 baud, 0 (or any other) for 9600 baud")};
            options.speed = *speed;
        } else if (is("--channels")) {
            const auto answer = value(QStringLiteral("--channels"));
            const auto mode = answer ? Commands::modeOfChannels(answer->toInt()) : std::nullopt;
            // The number turned back into text must equal the text given, so "0512" and "+512" are
            // refused though both read as 512. The mode is tested first, which also covers a
            // missing value.
            if (!mode || QString::number(answer->toInt()) != *answer)
                return UsageError{QStringLiteral("--channels must be 512, 256 or 128")};
            options.channels = answer->toInt();
        } else if (word == u"--quick" || word == u"--keep" || word == u"--separate-restore") {
            (word == u"--quick" ? test.quick : word == u"--keep" ? test.keep : test.separateRestore) = true;
            // The name is remembered as well as the flag, so that after the walk --quick without
            // test, or beside history, can be refused by name.
            testOptions << word;
        } else if (is("--serial")) {
            const auto given = value(QStringLiteral("--serial"));
            if (!given)
                return UsageError{QStringLiteral("--serial needs a text")};
            serials << *given;
            testOptions << QStringLiteral("--serial");
        } else if (is("--operator")) {
            const auto given = value(QStringLiteral("--operator"));
            const IdentityText cleaned = cleanIdentity(given.value_or(QString()), QStringLiteral("--operator"));
            if (!given || cleaned.text.isEmpty())
                return UsageError{QStringLiteral("--operator needs a text")};
            if (cleaned.refusal)
                return UsageError{*cleaned.refusal};
            test.operatorName = cleaned.text;
            testOptions << QStringLiteral("--operator");
        } else if (is("--report-dir")) {
            const auto folder = value(QStringLiteral("--report-dir"));
            if (!folder || folder->isEmpty())
                return UsageError{QStringLiteral("--report-dir needs a folder")};
            test.reportDir = *folder;
            testOptions << QStringLiteral("--report-dir");
        } else if (is("--report") || is("--junit") || is("--log") || is("--html")) {
            // The part before the first equals sign: "--log=a.txt" gives "--log", and a word
            // without one is its own name. The four file options share the code below and are told
            // apart by it.
            const QString name = word.section(u'=', 0, 0);
            const auto file = value(name);
            if (!file || file->isEmpty())
                return UsageError{QStringLiteral("%1 needs a file name").arg(name)};
            (name == u"--report"  ? test.files.json
             : name == u"--junit" ? test.files.junit
             : name == u"--html"  ? test.files.html
                                  : test.files.log) = *file;
            testOptions << name;
        } else if (word == u"--no-history") {
            history.off = true;
            historyOptions << word;
        } else if (is("--history")) {
            const auto given = value(QStringLiteral("--history"));
            if (!given || given->isEmpty())
                return UsageError{QStringLiteral("--history needs a file or a postgresql:// URL")};
            const auto target = historyTarget(*given);
            if (const auto *refusal = std::get_if<HistoryRefusal>(&target))
                return UsageError{refusal->message};
            history.given = *given;
            historyOptions << QStringLiteral("--history");
        } else if (word == u"--json") {
            query.json = true;
            queryOptions << word;
        } else if (is("--limit")) {
            const auto given = value(QStringLiteral("--limit"));
            const int limit = given ? given->toInt() : 0;
            // A missing value leaves limit at 0, so the first test ends the matter before given is
            // dereferenced; the second refuses "010", which toInt reads as 10.
            if (limit < 1 || QString::number(limit) != *given)
                return UsageError{QStringLiteral("--limit must be a whole number from 1")};
            query.limit = limit;
            queryOptions << QStringLiteral("--limit");
        } else if (word == u"--sync") {
            query.sync = true;
            queryOptions << word;
        } else if (is("--import")) {
            const auto file = value(QStringLiteral("--import"));
            if (!file || file->isEmpty())
                return UsageError{QStringLiteral("--import needs a report file")};
            // With "--import a.json b.json history" this takes a.json, the loop below takes b.json
            // and stops at history, which is then read as the query word.
            query.imports << *file;
            queryOptions << QStringLiteral("--import");
            // The words after it that are no options are reports too.
            while (i + 1 < words.size() && !words[i + 1].startsWith(QStringLiteral("--"))
                   && words[i + 1] != u"history" && words[i + 1] != u"yield")
                query.imports << words[++i];
        } else if (word == u"--history-required") {
            test.historyRequired = true;
            testOptions << word;
        } else if (is("--since")) {
            const auto given = value(QStringLiteral("--since"));
            query.since = given ? sinceWhen(*given) : std::nullopt;
            if (!query.since)
                return UsageError{QStringLiteral("--since must be a date (2026-12-15) or a date and time "
                                                 "(2026-12-15T09:30)")};
            queryOptions << QStringLiteral("--since");
        } else if (word == u"history" || word == u"yield") {
            // A second query word is refused even when it is the same one again, as in "history
            // history".
            if (!queryWord.isEmpty())
                return UsageError{QStringLiteral("%1 and %2 go one at a time").arg(queryWord, word)};
            query.kind = word == u"yield" ? HistoryQuery::Kind::Yield : HistoryQuery::Kind::Runs;
            queryWord = word;
        } else if (word.startsWith(QStringLiteral("--"))) {
            // Stands before the commands, so "--quik" is called an unknown option and not an
            // unknown command. A flag given a value, as "--json=1", ends here too, since flags are
            // compared whole.
            return UsageError{QStringLiteral("unknown option %1").arg(word)};
        } else if (word == u"test") {
            // This only marks that a test was asked for: options after the word, as in "test
            // --quick", are not in this copy yet. The finished one replaces it after the walk.
            options.test = test;
        } else if (word == u"verify") {
            options.steps.push_back(Step{.command = &Commands::table[Commands::ReadData], .verify = true});
        } else if (const Commands::Command *command = Commands::commandNamed(word)) {
            Step step{.command = command};
            // Takes one word for each field, and gives an error at the end of the line or at an
            // option. Only two dashes mark an option, so a negative number such as -5 is still
            // taken as an argument.
            for (int n = Commands::fieldCount(*command); n > 0; --n) {
                if (i + 1 >= words.size() || words[i + 1].startsWith(QStringLiteral("--")))
                    return UsageError{QStringLiteral("%1 needs %2").arg(word, argumentNames(*command))};
                step.words << words[++i];
            }
            // The answer is not looked at here; it goes along in the step, beside the words as
            // typed.
            step.parsed = Commands::parseArguments(*command, step.words);
            options.steps.push_back(step);
        } else {
            return UsageError{QStringLiteral("unknown command %1").arg(word)};
        }
    }
    if (history.off && !history.given.isEmpty())
        return UsageError{QStringLiteral("--history and --no-history do not go together")};
    if (history.off && test.historyRequired)
        return UsageError{QStringLiteral("--history-required and --no-history do not go together")};
    // A query needs no port, so it leaves before the test for a missing one; it is told whether a
    // port was given so that it can refuse it.
    if (!queryWord.isEmpty())
        return historyQuery(query, queryWord, history, serials, options, testOptions, !ports.empty());
    // Past this point there is no query, so options such as --json or --since have nothing to act
    // on; the message names the first one given.
    if (!queryOptions.isEmpty())
        return UsageError{QStringLiteral("%1 goes with history and yield only").arg(queryOptions.first())};
    if (ports.empty())
        return UsageError{QStringLiteral("--port is missing")};
    if (options.test) {
        if (!options.steps.empty())
            return UsageError{QStringLiteral("test runs on its own, without other commands")};
        if (options.timing)
            return UsageError{QStringLiteral("--timing does not go with test")};
        // Each pair of named files is compared once. Paths equal as text and paths that only lead
        // to the same file get different messages, as the second kind needs both names to be
        // understood.
        const QStringList files = pathsOf(test.files);
        for (qsizetype a = 0; a < files.size(); ++a)
            for (qsizetype b = a + 1; b < files.size(); ++b)
                if (sameFile(files[a], files[b]))
                    return UsageError{files[a] == files[b]
                                          ? QStringLiteral("%1 is named for two outputs").arg(files[a])
                                          : QStringLiteral("%1 and %2 are one file, named for two outputs")
                                                .arg(files[a], files[b])};
        // Only now are all ports and serials known, which lets --serial stand before its --port.
        auto boards = boardsOf(ports, serials);
        if (const auto *error = std::get_if<UsageError>(&boards))
            return *error;
        test.boards = std::get<std::vector<TestedBoard>>(std::move(boards));
        // One file name cannot serve several boards, so the four are refused and the folder, where
        // each board's files get names of their own, remains.
        if (test.boards.size() > 1) {
            for (const auto &[file, name] : {std::pair{&test.files.json, "--report"}, {&test.files.junit, "--junit"},
                                             {&test.files.log, "--log"}, {&test.files.html, "--html"}})
                if (!file->isEmpty())
                    return UsageError{QStringLiteral("%1 goes with one port; with several, --report-dir keeps "
                                                     "each board's files")
                                          .arg(QLatin1String(name))};
        }
        // The history choice was collected apart because queries take it too; it joins the test
        // here, just before the finished request replaces the early copy.
        test.history = history;
        options.test = test;
        return options;
    }
    // Tests and queries have returned by now; what is left is a list of plain commands, which
    // takes one port and neither history nor test options.
    if (!historyOptions.isEmpty())
        return UsageError{QStringLiteral("%1 goes with test, history and yield only").arg(historyOptions.first())};
    if (ports.size() > 1)
        return UsageError{QStringLiteral("several ports go with the test command only")};
    if (!testOptions.isEmpty())
        return UsageError{QStringLiteral("%1 goes with the test command only").arg(testOptions.first())};
    // Reached with a port and settings alone, as in "--port 1 --timing".
    if (options.steps.empty())
        return UsageError{QStringLiteral("no command given")};
    return options;
}
