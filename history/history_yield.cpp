#include "history/history_yield.h"

#include "history/history.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <map>

namespace {

// "AND r.started_utc >= ?" when there is a start, with its value bound.
class Since {
public:
    explicit Since(const std::optional<QDateTime> &since)
        : utc_(since ? since->toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ")) : QString())
    {
    }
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
    if (!prepared || !query.exec()) {
        failure = query.lastError().text().simplified();
        return std::nullopt;
    }
    return query;
}

std::optional<std::vector<Tally>> tallies(QSqlDatabase &db, const QString &sql, const Since &since,
                                          QString &failure)
{
    auto query = executed(db, sql, since, failure);
    if (!query)
        return std::nullopt;
    std::vector<Tally> found;
    while (query->next())
        found.push_back({query->value(0).toString(), query->value(1).toInt()});
    return found;
}

} // namespace

std::optional<YieldFigures> yieldFigures(History &history, const std::optional<QDateTime> &period,
                                         QString &failure)
{
    QSqlDatabase &db = history.database();
    const Since since(period);
    YieldFigures figures;
    auto runs = executed(db,
                         QStringLiteral("SELECT r.serial, r.verdict FROM runs r WHERE 1 = 1") + since.condition()
                             + QStringLiteral(" ORDER BY r.started_utc, r.recorded_utc"),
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

    const QString ofBoards = QStringLiteral(" JOIN runs r ON r.run_id = %1.run_id WHERE r.serial <> ''");
    const auto checks = tallies(
        db,
        QStringLiteral("SELECT c.name, COUNT(*) FROM checks c") + ofBoards.arg(QStringLiteral("c"))
            + QStringLiteral(" AND c.status IN ('failed', 'error')") + since.condition()
            + QStringLiteral(" GROUP BY c.name ORDER BY COUNT(*) DESC, MIN(c.check_no)"),
        since, failure);
    const auto channels = tallies(
        db,
        QStringLiteral("SELECT f.channel, COUNT(DISTINCT f.run_id) FROM findings f") + ofBoards.arg(QStringLiteral("f"))
            + QStringLiteral(" AND f.channel IS NOT NULL") + since.condition()
            + QStringLiteral(" GROUP BY f.channel ORDER BY COUNT(DISTINCT f.run_id) DESC, f.channel LIMIT 10"),
        since, failure);
    const auto bits = tallies(
        db,
        QStringLiteral("SELECT f.bit, COUNT(*) FROM findings f") + ofBoards.arg(QStringLiteral("f"))
            + QStringLiteral(" AND f.bit IS NOT NULL") + since.condition()
            + QStringLiteral(" GROUP BY f.bit ORDER BY COUNT(*) DESC, f.bit"),
        since, failure);
    if (!checks || !channels || !bits)
        return std::nullopt;
    figures.checks = *checks;
    figures.channels = *channels;
    figures.bits = *bits;
    return figures;
}
