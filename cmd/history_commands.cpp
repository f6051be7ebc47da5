#include "cmd/history_commands.h"

#include "cmd/complain.h"
#include "cmd/exit_status.h"
#include "history/history.h"
#include "history/history_yield.h"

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
    std::vector<qsizetype> widths;
    for (const Row &row : rows)
        for (qsizetype i = 0; i < row.size(); ++i) {
            widths.resize(std::max<std::size_t>(widths.size(), row.size()));
            widths[i] = std::max(widths[i], row[i].size());
        }
    QString text;
    for (const Row &row : rows) {
        QString line;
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
    const QDateTime time = QDateTime::fromString(iso, Qt::ISODateWithMs);
    return time.isValid() ? time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : iso;
}

QString percent(int part, int whole)
{
    return whole ? QString::number(100.0 * part / whole, 'f', 1) + u'%' : QStringLiteral("-");
}

QJsonValue fraction(int part, int whole)
{
    return whole ? QJsonValue(std::round(10000.0 * part / whole) / 10000) : QJsonValue();
}

QJsonValue textOrNull(const QString &text) { return text.isEmpty() ? QJsonValue() : QJsonValue(text); }

QString runsText(const std::vector<RunLine> &runs)
{
    if (runs.empty())
        return QStringLiteral("no runs recorded\n");
    std::vector<Row> rows{{"STARTED", "SERIAL", "VERDICT", "STATION", "PORT", "OPERATOR", "FIRST FINDING"}};
    for (const RunLine &run : runs)
        rows.push_back({shownTime(run.started), orDash(run.serial),
                        run.reason.isEmpty() ? run.verdict : QStringLiteral("%1 (%2)").arg(run.verdict, run.reason),
                        orDash(run.station), orDash(run.port), orDash(run.operatorName),
                        run.firstFinding.value_or(QStringLiteral("-"))});
    return table(rows);
}

QString runsJson(const std::vector<RunLine> &runs)
{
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
                                 {"first_finding", run.firstFinding ? QJsonValue(*run.firstFinding) : QJsonValue()}});
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Indented));
}

// A Pareto table: each line's count, its share of them all, and the share
// of it and the lines above it.
QString pareto(const QString &heading, const QString &what, const QString &counted, const std::vector<Tally> &tallies)
{
    QString text = heading + u'\n';
    if (tallies.empty())
        return text + QStringLiteral("  none\n");
    int total = 0;
    for (const Tally &tally : tallies)
        total += tally.count;
    std::vector<Row> rows{{QStringLiteral("  ") + what, counted, "SHARE", "CUMULATIVE"}};
    int sum = 0;
    for (const Tally &tally : tallies) {
        sum += tally.count;
        rows.push_back({QStringLiteral("  ") + tally.what, QString::number(tally.count), percent(tally.count, total),
                        percent(sum, total)});
    }
    return text + table(rows);
}

QString yieldText(const YieldFigures &figures)
{
    QString text = QStringLiteral("runs: %1 (%2 without a serial, not counted as boards)\n")
                       .arg(figures.runs)
                       .arg(figures.runsWithoutSerial);
    text += QStringLiteral("boards: %1\n").arg(figures.boards);
    text += QStringLiteral("first-pass yield: %1 (%2 of %3 boards passed their first run)\n")
                .arg(percent(figures.passedFirst, figures.boards))
                .arg(figures.passedFirst)
                .arg(figures.boards);
    text += QStringLiteral("final yield: %1 (%2 of %3 boards passed their last run)\n")
                .arg(percent(figures.passedLast, figures.boards))
                .arg(figures.passedLast)
                .arg(figures.boards);
    text += u'\n' + pareto(QStringLiteral("Checks that failed or ended in error:"), "CHECK", "RUNS", figures.checks);
    text += u'\n' + pareto(QStringLiteral("Channels most often wrong:"), "CHANNEL", "RUNS", figures.channels);
    text += u'\n' + pareto(QStringLiteral("Bits most often stuck:"), "BIT", "FINDINGS", figures.bits);
    return text;
}

QJsonArray talliesJson(const std::vector<Tally> &tallies, const char *what, const char *counted, bool number)
{
    QJsonArray array;
    for (const Tally &tally : tallies)
        array.append(QJsonObject{
            {QLatin1String(what), number ? QJsonValue(tally.what.toInt()) : QJsonValue(tally.what)},
            {QLatin1String(counted), tally.count}});
    return array;
}

QString yieldJson(const YieldFigures &figures)
{
    const QJsonObject object{
        {"runs", figures.runs},
        {"runs_without_serial", figures.runsWithoutSerial},
        {"boards", figures.boards},
        {"first_pass",
         QJsonObject{{"passed", figures.passedFirst}, {"yield", fraction(figures.passedFirst, figures.boards)}}},
        {"final", QJsonObject{{"passed", figures.passedLast}, {"yield", fraction(figures.passedLast, figures.boards)}}},
        {"failing_checks", talliesJson(figures.checks, "check", "runs", false)},
        {"channels", talliesJson(figures.channels, "channel", "runs", true)},
        {"bits", talliesJson(figures.bits, "bit", "findings", true)},
    };
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Indented));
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
    const HistoryTarget &at = std::get<HistoryTarget>(target);
    History history;
    const auto cannotRead = [&](const QString &why) {
        complain(QStringLiteral("cannot read the history at %1: %2").arg(at.describe(), why));
        return ExitStatus::outputFailed;
    };
    if (const auto failure = history.open(at, History::Use::Read))
        return cannotRead(*failure);
    if (query.kind == HistoryQuery::Kind::Runs) {
        const std::vector<RunLine> runs = history.runs(RunFilter{.serial = query.serial, .since = query.since});
        if (!history.lastError().isEmpty())
            return cannotRead(history.lastError());
        out.write(query.json ? runsJson(runs) : runsText(runs));
        return ExitStatus::allComplete;
    }
    QString failure;
    const auto figures = yieldFigures(history, query.since, failure);
    if (!figures)
        return cannotRead(failure);
    out.write(query.json ? yieldJson(*figures) : yieldText(*figures));
    return ExitStatus::allComplete;
}
