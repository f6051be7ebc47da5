#include "history/sql_connection.h"

#include <atomic>

namespace {

QString newConnectionName()
{
    static std::atomic<int> made{0};
    return QStringLiteral("q417-sql-%1").arg(++made);
}

} // namespace

SqlConnection::SqlConnection() : name_(newConnectionName()) {}

// Qt removes a connection only once no handle to it is left.
SqlConnection::~SqlConnection()
{
    if (db_.isValid()) {
        db_.close();
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(name_);
    }
}

QSqlDatabase &SqlConnection::add(const QString &driver)
{
    db_ = QSqlDatabase::addDatabase(driver, name_);
    return db_;
}
