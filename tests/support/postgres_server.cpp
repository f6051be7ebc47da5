/*
 * Gives tests database addresses to connect to: a real PostgreSQL server on the loopback address,
 * a socket that never answers, and a new SQLite path or server database on each request. The real
 * server is set up in its constructor by running PostgreSQL's own programs, and a failed step
 * leaves a message in failure_ instead of throwing. Databases can be created only while it runs,
 * and its destructor stops it.
 */
#include "postgres_server.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Debian keeps the server's programs out of PATH, one folder per major version.
QString serverBinaries()
{
    // Reversed name order tries folder 16 before 15.
    QStringList folders;
    const QDir versions(QStringLiteral("/usr/lib/postgresql"));
    for (const QString &version : versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::Reversed))
        folders << versions.filePath(version + QStringLiteral("/bin"));
    // A folder counts only when it holds both programs, so a version with just the client tools is
    // passed over.
    for (const QString &folder : folders)
        if (QFile::exists(folder + QStringLiteral("/initdb")) && QFile::exists(folder + QStringLiteral("/pg_ctl")))
            return folder;
    // From PATH only initdb is looked up; the other programs are then taken from its folder.
    const QString initdb = QStandardPaths::findExecutable(QStringLiteral("initdb"));
    return initdb.isEmpty() ? QString() : QFileInfo(initdb).absolutePath();
}

// A port nobody listens on just now: the system's pick for a socket bound to 0.
int freePort()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0)
        return 0;
    // The port stays 0 here, which lets the system choose; getsockname then reads the choice back.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
        && ::getsockname(s, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(s);
    // 0 when any step failed. The socket is closed by now, so the server can bind the port itself.
    return port;
}

} // namespace

SilentServer::SilentServer()
{
    socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // Listening, so that the system takes connections, but never accepting them.
    if (socket_ >= 0 && ::bind(socket_, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
        && ::listen(socket_, 8) == 0 && ::getsockname(socket_, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        port_ = ntohs(address.sin_port);
}

SilentServer::~SilentServer()
{
    if (socket_ >= 0)
        ::close(socket_);
}

// The system completes the connection, but nothing ever replies to the client's first message, so
// a client waits until its own time limit.
QString SilentServer::url() const { return QStringLiteral("postgresql://postgres@127.0.0.1:%1/silent").arg(port_); }

PostgresServer::PostgresServer()
{
    bin_ = serverBinaries();
    if (bin_.isEmpty()) {
        failure_ = QStringLiteral("no initdb and pg_ctl in /usr/lib/postgresql/*/bin or PATH (Debian: postgresql)");
        return;
    }
    // The server runs as postgres when we are root: it must reach its folder.
    QFile::setPermissions(dir_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                           | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther
                                           | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup);
    data_ = dir_.filePath(QStringLiteral("data"));
    // Picked once and kept, so a server stopped and started again is found at the same URL.
    port_ = freePort();
    // Trust authentication is why the URLs carry no password.
    if (!run(QStringLiteral("initdb"), {"-D", data_, "-U", "postgres", "--auth=trust", "-E", "UTF8", "--no-sync"},
             true))
        return;
    start();
}

// Also starts the server again after stop(), on the same data folder; does nothing when it already
// runs.
bool PostgresServer::start()
{
    if (running_)
        return true;
    // -k puts the Unix socket in this object's folder rather than the system's default one.
    const QString options = QStringLiteral("-p %1 -k %2 -c listen_addresses=127.0.0.1 -c fsync=off")
                                .arg(port_)
                                .arg(dir_.path());
    // -w returns once the server is ready or 60 seconds have passed, well within run()'s limit of
    // two minutes.
    if (!run(QStringLiteral("pg_ctl"),
             {"-D", data_, "-l", dir_.filePath("server.log"), "-w", "-t", "60", "-o", options, "start"}, true)) {
        // run() has already set failure_; the server's log is added because the cause of a failed
        // start often stands only there.
        QFile log(dir_.filePath("server.log"));
        if (log.open(QIODevice::ReadOnly))
            failure_ += QStringLiteral("\nserver log:\n") + QString::fromUtf8(log.readAll());
        return false;
    }
    failure_.clear();
    running_ = true;
    return true;
}

PostgresServer::~PostgresServer() { stop(); }

// Immediate mode doesn't wait for clients to leave; the next start recovers from the write-ahead
// log. The server counts as stopped even if pg_ctl fails.
void PostgresServer::stop()
{
    if (running_)
        run(QStringLiteral("pg_ctl"), {"-D", data_, "-m", "immediate", "-w", "stop"}, true);
    running_ = false;
}

bool PostgresServer::run(const QString &program, const QStringList &arguments, bool asServerUser)
{
    QString path = QDir(bin_).filePath(program);
    QStringList words = arguments;
    // initdb and pg_ctl refuse to run as root, so runuser runs them as postgres, with the
    // program's path moved into the arguments. createdb is a mere client and needs no switch.
    if (asServerUser && ::getuid() == 0) {
        words = QStringList{"-u", "postgres", "--", path} + arguments;
        path = QStringLiteral("runuser");
    }
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    // The postgres user may have no access to the folder the test was started in.
    process.setWorkingDirectory(dir_.path());
    process.start(path, words);
    // A program that can't be started, takes over two minutes, crashes or exits with another code
    // than 0 counts as failed.
    if (process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return true;
    failure_ = QStringLiteral("%1 %2 failed: %3%4")
                   .arg(path, words.join(u' '), process.errorString(), QString::fromLocal8Bit(process.readAll()));
    return false;
}

bool PostgresServer::createDatabase(const QString &name)
{
    return running_
        && run(QStringLiteral("createdb"), {"-h", "127.0.0.1", "-p", QString::number(port_), "-U", "postgres", name},
               false);
}

QString PostgresServer::url(const QString &database) const
{
    return QStringLiteral("postgresql://postgres@127.0.0.1:%1/%2").arg(port_).arg(database);
}

FreshHistories::FreshHistories() = default;

// make() compares with "SQLite" and sends any other name to the server, so these values must match
// it.
void FreshHistories::backendRows()
{
    QTest::addColumn<QString>("backend");
    QTest::newRow("SQLite file") << QStringLiteral("SQLite");
    QTest::newRow("PostgreSQL server") << QStringLiteral("PostgreSQL");
}

// The counter gives each call a new name, history1, then history2, so histories don't share data.
// Without a server or its database the result is an address on port 1, where normally nothing
// listens, and the failure shows when the test connects.
QString FreshHistories::make(const QString &backend)
{
    const QString name = QStringLiteral("history%1").arg(++made_);
    if (backend == u"SQLite")
        return dir_.filePath(name + QStringLiteral("/history.sqlite3"));
    if (!server_.started() || !server_.createDatabase(name))
        return QStringLiteral("postgresql://postgres@127.0.0.1:1/%1").arg(name);
    return server_.url(name);
}
