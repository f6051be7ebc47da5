/*
 * Answers a history or yield query by turning it into text or JSON on the script output, or by
 * sending waiting runs or importing reports. showHistory first settles which history is meant,
 * then leaves early for sync and import; otherwise it tries to send the waiting runs, opens the
 * history for reading and fetches run lines or yield figures. The helpers above it build the
 * complete answer as one string, which is written only once reading has succeeded. Complaints go
 * to standard error, and the returned exit status carries the outcome to the caller.
 */
#include "cmd/history_commands.h"

#include "cmd/complain.h"
#include "cmd/exit_status.h"
#include "history/history.h"
#include "history/history_yield.h"
#include "report/json_report.h"
#include "run/history_keeping.h"

#include <QFile>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace {

using Row = QStringList;

// Columns as wide as their widest cell, two spaces apart; the last one as it is.
QString table(const std::vector<Row> &rows)
{
    // One width per column, growing as longer rows turn up. The resize has to come before
    // widths[i] is touched; it takes the larger of both sizes, so a short row after a long one
    // drops no column, and new columns start at 0.
    std::vector<qsizetype> widths;
    for (const Row &row : rows)
        for (qsizetype i = 0; i < row.size(); ++i) {
            widths.resize(std::max<std::size_t>(widths.size(), row.size()));
            widths[i] = std::max(widths[i], row[i].size());
        }
    QString text;
    for (const Row &row : rows) {
        QString line;
        // Padding is the column's width plus 2: under the heading SERIAL, 6 wide, a "-" is filled
        // up to 8 characters. Leaving a row's last cell unpadded keeps trailing spaces off the
        // line.
        for (qsizetype i = 0; i < row.size(); ++i)
            line += i + 1 < row.size() ? row[i].leftJustified(widths[i] + 2) : row[i];
        text += line + u'\n';
    }
    return text;
}

QString orDash(const QString &text) { return text.isEmpty() ? QStringLiteral("-") : text; }

// As the station's clock showed it: "2026-12-15 09:30:00".
QString shownTime(const QString &iso)
{
    // The time is printed as it stands in the text, with no conversion to the reader's time zone.
    // Text that does not parse is shown unchanged, so the cell still tells what was stored.
    const QDateTime time = QDateTime::fromString(iso, Qt::ISODateWithMs);
    return time.isValid() ? time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : iso;
}

QString percent(int part, int whole)
{
    // 100.0 makes the division a floating-point one: 1 of 3 gives "33.3%". With a whole of 0 there
    // is no share to give, and "-" keeps that apart from a true "0.0%".
    return whole ? QString::number(100.0 * part / whole, 'f', 1) + u'%' : QStringLiteral("-");
}

QJsonValue fraction(int part, int whole)
{
    // Rounded to four decimals by scaling up and back: 1 of 3 becomes 3333.3, then 3333, then
    // 0.3333. A whole of 0 gives JSON null rather than a division by zero.
    return whole ? QJsonValue(std::round(10000.0 * part / whole) / 10000) : QJsonValue();
}

QJsonValue textOrNull(const QString &text) { return text.isEmpty() ? QJsonValue() : QJsonValue(text); }

// "passed", "error (lost)", "error (lost, nothing sent)": a run that sent
// nothing is kept, and said so, but was no try of the board.
QString verdictOf(const RunLine &run)
{
    QStringList why;
    if (!run.reason.isEmpty())
        why << run.reason;
    // exchanges is optional, and an empty optional does not equal 0: a run whose count is unknown
    // is not said to have sent nothing.
    if (run.exchanges == 0)
        why << QStringLiteral("nothing sent");
    // Both texts go in through a single arg call, so a "%1" or "%2" inside the verdict or the
    // reason is not taken for a place to fill.
    return why.isEmpty() ? run.verdict : QStringLiteral("%1 (%2)").arg(run.verdict, why.join(QStringLiteral(", ")));
}

QString runsText(const std::vector<RunLine> &runs)
{
    if (runs.empty())
        return QStringLiteral("no runs recorded\n");
    // The headings are an ordinary first row, so table() makes each column at least as wide as its
    // heading.
    std::vector<Row> rows{{"STARTED", "SERIAL", "VERDICT", "STATION", "PORT", "OPERATOR", "FIRST FINDING"}};
    for (const RunLine &run : runs)
        rows.push_back({shownTime(run.started), orDash(run.serial), verdictOf(run),
                        orDash(run.station), orDash(run.port), orDash(run.operatorName),
                        run.firstFinding.value_or(QStringLiteral("-"))});
    return table(rows);
}

QString runsJson(const std::vector<RunLine> &runs)
{
    // Values go out as recorded, unlike in the text table: the start time is not reshaped and an
    // empty serial stays an empty string. No runs give an empty array, so a script still gets
    // valid JSON.
    QJsonArray array;
    for (const RunLine &run : runs)
        array.append(QJsonObject{{"run", run.id},
                                 {"started", run.started},
                                 {"serial", run.serial},
                                 {"verdict", run.verdict},
                                 {"reason", textOrNull(run.reason)},
                                 {"station", run.station},
                                 {"port", run.port},
                                 {"operator", run.operatorName},
                                 {"first_finding", run.firstFinding ? QJsonValue(*run.firstFinding) : QJsonValue()},
                                 {"exchanges", run.exchanges ? QJsonValue(*run.exchanges) : QJsonValue()}});
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Indented));
}

// A Pareto table: each line's count, its share of all that failed (the
// lines not shown too), and the share of it and the lines above it.
QString paretoText(const QString &heading, const QString &what, const QString &counted, const Pareto &pareto)
{
    QString text = heading + u'\n';
    if (pareto.rows.empty())
        return text + QStringLiteral("  none\n");
    std::vector<Row> rows{{QStringLiteral("  ") + what, counted, "SHARE", "CUMULATIVE"}};
    // The cumulative share is worked out from the summed counts, not from the rounded shares, so
    // rounding does not pile up. Three lines of 1 out of 3 show 33.3% each, and 33.3%, 66.7%,
    // 100.0% cumulative.
    int sum = 0;
    for (const Tally &tally : pareto.rows) {
        sum += tally.count;
        rows.push_back({QStringLiteral("  ") + tally.what, QString::number(tally.count),
                        percent(tally.count, pareto.total), percent(sum, pareto.total)});
    }
    return text + table(rows);
}

QString yieldText(const YieldFigures &figures)
{
    // The clause on runs that sent nothing is filled in by itself first and then inserted as %3;
    // with none of them it is an empty string and the sentence closes without it.
    QString text = QStringLiteral("runs: %1 (%2 without a serial, not counted as boards%3)\n")
                       .arg(figures.runs)
                       .arg(figures.runsWithoutSerial)
                       .arg(figures.runsNotTried ? QStringLiteral("; %1 that sent nothing, not counted as tries")
                                                        .arg(figures.runsNotTried)
                                                  : QString());
    text += QStringLiteral("boards: %1\n").arg(figures.boards);
    // The arg calls run one after another over the text so far. The "%" that percent() adds is
    // followed by a space, so the later calls do not read it as a place marker; a digit straight
    // after it would be.
    text += QStringLiteral("first-pass yield: %1 (%2 of %3 boards passed their first run)\n")
                .arg(percent(figures.passedFirst, figures.boards))
                .arg(figures.passedFirst)
                .arg(figures.boards);
    text += QStringLiteral("final yield: %1 (%2 of %3 boards passed their last run)\n")
                .arg(percent(figures.passedLast, figures.boards))
                .arg(figures.passedLast)
                .arg(figures.boards);
    text += u'\n' + paretoText(QStringLiteral("Checks that failed or ended in error:"), "CHECK", "RUNS", figures.checks);
    text += u'\n' + paretoText(QStringLiteral("Channels most often wrong:"), "CHANNEL", "RUNS", figures.channels);
    text += u'\n' + paretoText(QStringLiteral("Channel bits most often stuck:"), "BIT", "FINDINGS", figures.channelBits);
    text += u'\n' + paretoText(QStringLiteral("Scene bits stuck:"), "BIT", "FINDINGS", figures.sceneBits);
    return text;
}

// what and counted are the JSON key names. With number set, the tally's label is converted from
// text to an integer, and toInt gives 0 for a label that is no number, so set it only for numeric
// labels.
QJsonArray talliesJson(const Pareto &pareto, const char *what, const char *counted, bool number)
{
    QJsonArray array;
    for (const Tally &tally : pareto.rows)
        array.append(QJsonObject{
            {QLatin1String(what), number ? QJsonValue(tally.what.toInt()) : QJsonValue(tally.what)},
            {QLatin1String(counted), tally.count},
            {"share", fraction(tally.count, pareto.total)}});
    return array;
}

QString yieldJson(const YieldFigures &figures)
{
    // QJsonObject keeps its keys sorted, so the order written here is not the order printed. With
    // no boards both yields are null.
    const QJsonObject object{
        {"runs", figures.runs},
        {"runs_without_serial", figures.runsWithoutSerial},
        {"runs_sent_nothing", figures.runsNotTried},
        {"boards", figures.boards},
        {"first_pass",
         QJsonObject{{"passed", figures.passedFirst}, {"yield", fraction(figures.passedFirst, figures.boards)}}},
        {"final", QJsonObject{{"passed", figures.passedLast}, {"yield", fraction(figures.passedLast, figures.boards)}}},
        {"failing_checks", talliesJson(figures.checks, "check", "runs", false)},
        {"channels", talliesJson(figures.channels, "channel", "runs", true)},
        {"bits", talliesJson(figures.channelBits, "bit", "findings", true)},
        {"scene_bits", talliesJson(figures.sceneBits, "bit", "findings", true)},
    };
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Indented));
}

// "1 run", "3 runs".
QString runsCounted(int runs) { return runs == 1 ? QStringLiteral("1 run") : QStringLiteral("%1 runs").arg(runs); }

// history --sync: the runs waiting on this station for the history sent.
int sync(const HistoryTarget &at, ScriptOutput &out)
{
    // An empty result means nothing was waiting, which counts as success. Otherwise sent and
    // waiting are told separately: 3 sent and 2 left print "3 runs sent" on the output, complain
    // of "2 runs" and return 74.
    const auto sending = sendQueued(at);
    if (!sending) {
        out.print(QStringLiteral("no runs wait for %1").arg(at.describe()));
        return ExitStatus::allComplete;
    }
    out.print(QStringLiteral("%1 sent to %2").arg(runsCounted(sending->sent), at.describe()));
    if (sending->waiting == 0)
        return ExitStatus::allComplete;
    complain(QStringLiteral("%1 still wait for %2: %3")
                 .arg(runsCounted(sending->waiting), at.describe(), sending->failure.value_or(QString())));
    return ExitStatus::outputFailed;
}

// history --import: reports put into the history, each run once.
int import(const HistoryTarget &at, const QStringList &files, ScriptOutput &out)
{
    History history;
    // Opened before any report is read: without a history to write to, no file is worth trying.
    if (const auto failure = history.open(at)) {
        complain(cannotWriteHistory(at.describe(), *failure));
        return ExitStatus::outputFailed;
    }
    int status = ExitStatus::allComplete;
    // Keeps the gravest status over all files, ranked by this list and not by number: 74, then 66,
    // then 65. With 66 held and 65 coming in, 74 matches neither, 66 matches the held one, and 66
    // stays. The return ends the search at the first match.
    const auto worse = [&](int other) {
        for (const int order : {ExitStatus::outputFailed, ExitStatus::noInput, ExitStatus::dataError})
            if (status == order || other == order) {
                status = order;
                return;
            }
    };
    // A file that fails is complained of and skipped, and the others are still imported; only the
    // final status remembers it.
    for (const QString &file : files) {
        QFile report(file);
        if (!report.open(QIODevice::ReadOnly)) {
            complain(QStringLiteral("cannot read %1: %2").arg(file, report.errorString()));
            worse(ExitStatus::noInput);
            continue;
        }
        QJsonParseError parsing;
        const QJsonDocument document = QJsonDocument::fromJson(report.readAll(), &parsing);
        // A file that does not parse and one that recordFromJson refuses both end up as the
        // QString alternative, so the single branch below tells of either.
        const auto read = document.isObject() ? BoardTest::recordFromJson(document.object())
                                              : std::variant<BoardTest::RunRecord, QString>(parsing.errorString());
        if (const auto *why = std::get_if<QString>(&read)) {
            complain(QStringLiteral("%1 is no board test report: %2").arg(file, *why));
            worse(ExitStatus::dataError);
            continue;
        }
        QString id;
        bool already = false;
        // The parsed record above serves only as a check; what is recorded is the report's own
        // JSON object. A run already in the history is no failure: it is named with its id and
        // leaves the status as it was.
        if (const auto failure = history.record(document.object(), &id, &already)) {
            complain(QStringLiteral("%1: %2").arg(file, cannotWriteHistory(at.describe(), *failure)));
            worse(ExitStatus::outputFailed);
            continue;
        }
        out.print(already ? QStringLiteral("%1: already in the history as run %2").arg(file, id)
                          : QStringLiteral("%1: recorded as run %2").arg(file, id));
    }
    return status;
}

} // namespace

int showHistory(const HistoryQuery &query, ScriptOutput &out)
{
    const auto target = chosenHistory(query.history);
    // --history was checked with the command line; this is Q417_HISTORY's.
    if (const auto *refusal = std::get_if<HistoryRefusal>(&target)) {
        complain(refusal->message);
        return ExitStatus::outputFailed;
    }
    // A reference into target, which therefore has to live as long as at is used.
    const HistoryTarget &at = std::get<HistoryTarget>(target);
    // Sync is looked at first, so it wins if imports are given too. Both return before the sending
    // below, so a sync does not go through the waiting runs twice.
    if (query.sync)
        return sync(at, out);
    if (!query.imports.isEmpty())
        return import(at, query.imports, out);
    // The runs that waited go first, so that they are read too; a history
    // that cannot take them is still read.
    if (const auto sending = sendQueued(at); sending && sending->waiting > 0)
        complain(QStringLiteral("%1 wait on this station for %2: %3")
                     .arg(runsCounted(sending->waiting), at.describe(), sending->failure.value_or(QString())));
    History history;
    const auto cannotRead = [&](const QString &why) {
        complain(QStringLiteral("cannot read the history at %1: %2").arg(at.describe(), why));
        return ExitStatus::outputFailed;
    };
    if (const auto failure = history.open(at, History::Use::Read)) {
        // missing() is asked only after open has failed: a history that is not there returns 66
        // with its own message, any other failure 74.
        if (history.missing()) {
            complain(*failure);
            return ExitStatus::noInput;
        }
        return cannotRead(*failure);
    }
    if (query.kind == HistoryQuery::Kind::Runs) {
        const std::vector<RunLine> runs =
            history.runs(RunFilter{.serial = query.serial, .since = query.since, .limit = query.limit});
        // runs() reports failure only through lastError(). Without this check a failed read could
        // pass for an empty history and print "no runs recorded".
        if (!history.lastError().isEmpty())
            return cannotRead(history.lastError());
        out.write(query.json ? runsJson(runs) : runsText(runs));
        return ExitStatus::allComplete;
    }
    QString failure;
    // Of the query's filters only since reaches the yield; serial and limit have no effect here.
    // An empty result means failure holds the reason.
    const auto figures = yieldFigures(history, query.since, failure);
    if (!figures)
        return cannotRead(failure);
    out.write(query.json ? yieldJson(*figures) : yieldText(*figures));
    return ExitStatus::allComplete;
}
