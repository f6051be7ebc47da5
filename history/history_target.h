#pragma once
// Where the run history is kept: an SQLite file (the default one, or one
// named) or a PostgreSQL server that several stations share.

#include <QString>

#include <variant>

struct HistoryTarget {
    enum class Kind { SQLite, PostgreSQL };
    Kind kind = Kind::SQLite;
    QString path{};   // SQLite: the file
    QString user{};   // PostgreSQL: the password comes from PGPASSWORD or ~/.pgpass
    QString host{};
    int port = 5432;
    QString database{};

    // For messages: the file, or the URL as given without a password.
    QString describe() const;
};

struct HistoryRefusal {
    QString message;
};

// $XDG_DATA_HOME/q417-test/history.sqlite3, as Qt finds the data folder.
QString defaultHistoryPath();

// "postgresql://user@host:port/dbname" (or "postgres://"), or else a file
// path; an empty text is the default file. A URL with a password in it is
// refused: it would stand in the shell's history and the process list.
std::variant<HistoryTarget, HistoryRefusal> historyTarget(const QString &given);

// Where runs are recorded and read: --history, or else Q417_HISTORY, or
// else the default file; nowhere when it is off (--no-history).
struct HistoryChoice {
    QString given{}; // --history as given, checked already
    bool off = false;
};

// The target of that choice.
std::variant<HistoryTarget, HistoryRefusal> chosenHistory(const HistoryChoice &choice);
