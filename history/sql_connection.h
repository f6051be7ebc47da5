#pragma once
// A Qt SQL connection of one object's own, whatever thread makes it: added
// under a name no other connection has, closed and removed with the object.

#include <QSqlDatabase>
#include <QString>

class SqlConnection {
public:
    SqlConnection();
    ~SqlConnection();
    SqlConnection(const SqlConnection &) = delete;
    SqlConnection &operator=(const SqlConnection &) = delete;

    // The connection through `driver` ("QSQLITE", "QPSQL"), in place of any
    // before it; not valid when Qt has no such driver.
    QSqlDatabase &add(const QString &driver);
    QSqlDatabase &database() { return db_; }

private:
    const QString name_;
    QSqlDatabase db_;
};
