#pragma once
// A PostgreSQL server of the test's own: made with initdb in a temporary
// folder, started with pg_ctl on a free port of 127.0.0.1 (as the postgres
// user when the tests run as root), and stopped at the end. Anyone may
// connect as the user "postgres" without a password.

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A port of 127.0.0.1 that takes connections and never answers them, as a
// server that has hung does; closed at the end.
class SilentServer {
public:
    SilentServer();
    ~SilentServer();
    SilentServer(const SilentServer &) = delete;
    SilentServer &operator=(const SilentServer &) = delete;

    // postgresql://postgres@127.0.0.1:PORT/silent
    QString url() const;

private:
    int socket_ = -1;
    int port_ = 0;
};

class PostgresServer {
public:
    PostgresServer();
    ~PostgresServer();
    PostgresServer(const PostgresServer &) = delete;
    PostgresServer &operator=(const PostgresServer &) = delete;

    bool started() const { return failure_.isEmpty(); }
    // What went wrong, with the server's own log.
    const QString &failure() const { return failure_; }
    int port() const { return port_; }

    // Stops it now, as a server that goes away does (its connections dropped).
    void stop();
    // Starts it again, on the same port with the same databases, as a
    // restarted server comes back.
    bool start();

    // A new, empty database; false when it could not be made.
    bool createDatabase(const QString &name);
    // postgresql://postgres@127.0.0.1:PORT/NAME
    QString url(const QString &database) const;

private:
    bool run(const QString &program, const QStringList &arguments, bool asServerUser);

    QTemporaryDir dir_;
    QString bin_;
    QString data_;
    int port_ = 0;
    bool running_ = false;
    QString failure_;
};

// New, empty histories on either kind for a test's rows: an SQLite file in a
// folder of its own (made by whoever writes it first), or a database of its
// own on one server these tests start.
class FreshHistories {
public:
    FreshHistories();

    // Where CI runs, a server that does not start is a failure, not a skip.
    bool started() const { return server_.started(); }
    const QString &failure() const { return server_.failure(); }

    // The rows "SQLite file" and "PostgreSQL server", in the column "backend".
    static void backendRows();
    // A new one of the row's kind ("SQLite" or "PostgreSQL"), as --history
    // names it; a server that cannot be reached when no database could be made.
    QString make(const QString &backend);
    // How many have been made.
    int made() const { return made_; }

private:
    QTemporaryDir dir_;
    PostgresServer server_;
    int made_ = 0;
};
