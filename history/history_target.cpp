/*
 * Turns the text that names a history into a HistoryTarget, or into a HistoryRefusal whose message
 * tells the user what to correct. chosenHistory picks the text and hands it to historyTarget,
 * which sorts it by prefix into a file path or a server URL. Only the text is judged: no file is
 * opened and no server is reached.
 */
#include "history/history_target.h"

#include <QDir>
#include <QStandardPaths>
#include <QUrl>

QString HistoryTarget::describe() const
{
    if (kind == Kind::SQLite)
        return path;
    // The port is printed even when the URL left it out, then as 5432.
    return QStringLiteral("postgresql://%1@%2:%3/%4").arg(user, host).arg(port).arg(database);
}

QString defaultHistoryPath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("q417-test/history.sqlite3"));
}

std::variant<HistoryTarget, HistoryRefusal> historyTarget(const QString &given)
{
    if (given.isEmpty())
        return HistoryTarget{.path = defaultHistoryPath()};
    if (!given.startsWith(QStringLiteral("postgresql://")) && !given.startsWith(QStringLiteral("postgres://")))
        return HistoryTarget{.path = given};
    const QUrl url(given, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return HistoryRefusal{QStringLiteral("the history URL is not postgresql://USER@HOST:PORT/DATABASE")};
    if (!url.password().isEmpty())
        return HistoryRefusal{QStringLiteral(
            "the history URL holds a password; give it in PGPASSWORD or ~/.pgpass instead")};
    if (url.hasQuery() || url.hasFragment())
        return HistoryRefusal{QStringLiteral("the history URL takes no ?options: set them in the environment, "
                                             "as for every PostgreSQL program (PGSSLMODE, for one)")};
    // "/runs" gives "runs"; "/a/b" gives "a/b", which the slash test below refuses, and a URL
    // without a path gives an empty name.
    const QString database = url.path().mid(1);
    if (url.userName().isEmpty() || database.isEmpty() || database.contains(u'/'))
        return HistoryRefusal{QStringLiteral("the history URL needs a user and a database: "
                                             "postgresql://USER@HOST:PORT/DATABASE")};
    return HistoryTarget{.kind = HistoryTarget::Kind::PostgreSQL,
                         .user = url.userName(),
                         .host = url.host(),
                         .port = url.port(5432),
                         .database = database};
}

std::variant<HistoryTarget, HistoryRefusal> chosenHistory(const HistoryChoice &choice)
{
    if (!choice.given.isEmpty())
        return historyTarget(choice.given);
    // An unset variable reads as empty text, which historyTarget turns into the default file.
    // choice.off is not consulted, so that test is the caller's.
    const auto target = historyTarget(qEnvironmentVariable("Q417_HISTORY"));
    if (const auto *refusal = std::get_if<HistoryRefusal>(&target))
        return HistoryRefusal{QStringLiteral("Q417_HISTORY: %1").arg(refusal->message)};
    return target;
}
