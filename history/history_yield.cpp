/*
 * Works out how many boards passed at their first and at their last try, and which checks,
 * channels and bits failed most. One pass over the runs, oldest first, gives the board figures;
 * four grouped queries then give the rankings. They all share one Since, so they cover the same
 * period, and the first failed query or rankings stage leaves the caller with no figures but a
 * reason in `failure`.
 */
#include "history/history_yield.h"

#include "history/history.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <limits>
#include <map>

namespace {

// "AND r.started_utc >= ?" when there is a start, with its value bound.
class Since {
public:
    // The column is text, so >= compares characters; a fixed-width UTC form makes that the order
    // in time. 01:30 at +02:00 becomes 23:30Z of the day before.
    explicit Since(const std::optional<QDateTime> &since)
        : utc_(since ? since->toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ")) : QString())
    {
    }
    // Starts with AND, so the query needs a WHERE before it, and holds one placeholder, so it may
    // stand in a query only once: bind() adds a single value.
    QString condition() const { return utc_.isEmpty() ? QString() : QStringLiteral(" AND r.started_utc >= ?"); }
    void bind(QSqlQuery &query) const
    {
        if (!utc_.isEmpty())
            query.addBindValue(utc_);
    }

private:
    QString utc_;
};

// The query run with the start bound; nothing, and why in `failure`, when it
// could not be.
std::optional<QSqlQuery> executed(QSqlDatabase &db, const QString &sql, const Since &since, QString &failure)
{
    QSqlQuery query(db);
    const bool prepared = query.prepare(sql);
    since.bind(query);
    // Either failure leaves its text in the same query object, so one branch serves both.
    if (!prepared || !query.exec()) {
        failure = query.lastError().text().simplified();
        return std::nullopt;
    }
    return query;
}

// The rows of a count by some column, most first (ties in the query's own
// order), the first `shown` of them kept; the total over them all.
std::optional<Pareto> pareto(QSqlDatabase &db, const QString &sql, const Since &since, QString &failure,
                             std::size_t shown = std::numeric_limits<std::size_t>::max())
{
    // The query must select the label first and its count second.
    auto query = executed(db, sql, since, failure);
    if (!query)
        return std::nullopt;
    Pareto found;
    while (query->next()) {
        const int count = query->value(1).toInt();
        // Added before the cut: counts of 5, 3 and 2 with `shown` at 2 keep two rows but total 10.
        found.total += count;
        if (found.rows.size() < shown)
            found.rows.push_back({query->value(0).toString(), count});
    }
    return found;
}

} // namespace

std::optional<YieldFigures> yieldFigures(History &history, const std::optional<QDateTime> &period,
                                         QString &failure)
{
    YieldFigures figures;
    // A history nobody has written to yet: no runs.
    if (history.schemaVersion() == 0)
        return figures;
    QSqlDatabase &db = history.database();
    const Since since(period);
    // An older layout knows nothing of what a run sent: every run is a try.
    const QString exchanges = history.schemaVersion() >= 3 ? QStringLiteral("r.exchanges") : QStringLiteral("NULL");
    // The order decides which try is a board's first and which its last. NULL in place of the
    // column keeps three columns, so value(2) can be read for every layout.
    auto runs = executed(db,
                         QStringLiteral("SELECT r.serial, r.verdict, %1 FROM runs r WHERE 1 = 1").arg(exchanges)
                             + since.condition() + QStringLiteral(" ORDER BY r.started_utc, r.recorded_utc"),
                         since, failure);
    if (!runs)
        return std::nullopt;
    struct Board {
        bool first = false;
        bool last = false;
    };
    std::map<QString, Board> boards;
    while (runs->next()) {
        ++figures.runs;
        const QString serial = runs->value(0).toString();
        const bool passed = runs->value(1).toString() == u"passed";
        if (serial.isEmpty()) {
            ++figures.runsWithoutSerial;
            continue;
        }
        // NULL means unknown and counts as a try; only a known 0 is skipped.
        if (!runs->value(2).isNull() && runs->value(2).toInt() == 0) {
            ++figures.runsNotTried;
            continue;
        }
        // Inserts only for a serial not seen yet, so `first` is set once while `last` is
        // overwritten by each later try. Failed, then passed, ends as first = false, last = true.
        const auto [board, isNew] = boards.try_emplace(serial);
        if (isNew)
            board->second.first = passed;
        board->second.last = passed;
    }
    figures.boards = static_cast<int>(boards.size());
    for (const auto &[serial, board] : boards) {
        figures.passedFirst += board.first;
        figures.passedLast += board.last;
    }

    // Of the boards' tries alone.
    const QString ofTries =
        QStringLiteral(" JOIN runs r ON r.run_id = %1.run_id WHERE r.serial <> ''")
        + (history.schemaVersion() >= 3 ? QStringLiteral(" AND (r.exchanges IS NULL OR r.exchanges > 0)") : QString());
    // ofTries repeats in SQL the loop's two exclusions and joins the run as r, which the period's
    // condition refers to. Equal counts are listed in the order the checks ran.
    const auto checks = pareto(
        db,
        QStringLiteral("SELECT c.name, COUNT(*) FROM checks c") + ofTries.arg(QStringLiteral("c"))
            + QStringLiteral(" AND c.status IN ('failed', 'error')") + since.condition()
            + QStringLiteral(" GROUP BY c.name ORDER BY COUNT(*) DESC, MIN(c.check_no)"),
        since, failure);
    // Three findings on one channel in one run count once, but a run with findings on two channels
    // adds 2 to the total.
    const auto channels = pareto(
        db,
        QStringLiteral("SELECT f.channel, COUNT(DISTINCT f.run_id) FROM findings f") + ofTries.arg(QStringLiteral("f"))
            + QStringLiteral(" AND f.channel IS NOT NULL") + since.condition()
            + QStringLiteral(" GROUP BY f.channel ORDER BY COUNT(DISTINCT f.run_id) DESC, f.channel"),
        since, failure, 10);
    // ofTries has its own %1 filled first; the one left here becomes IS NOT NULL for bits tied to
    // a channel, or IS NULL for the others.
    const QString bitsOf = QStringLiteral("SELECT f.bit, COUNT(*) FROM findings f") + ofTries.arg(QStringLiteral("f"))
        + QStringLiteral(" AND f.bit IS NOT NULL AND f.channel IS %1NULL") + since.condition()
        + QStringLiteral(" GROUP BY f.bit ORDER BY COUNT(*) DESC, f.bit");
    const auto channelBits = pareto(db, bitsOf.arg(QStringLiteral("NOT ")), since, failure);
    const auto sceneBits = pareto(db, bitsOf.arg(QString()), since, failure);
    // All four have run by now, so `failure` holds the message of the last one that failed.
    if (!checks || !channels || !channelBits || !sceneBits)
        return std::nullopt;
    figures.checks = *checks;
    figures.channels = *channels;
    figures.channelBits = *channelBits;
    figures.sceneBits = *sceneBits;
    return figures;
}
