#pragma once
// The board test's checks as their list has them, so that a test follows the
// list rather than counting checks itself: how many there are, where one
// stands, and their states with a few named otherwise.

#include "boardtest/checks/check_list.h"

#include <QString>
#include <QStringList>

#include <map>

namespace ListedChecks {

inline int count() { return static_cast<int>(BoardTest::checkNames().size()); }

// Where the check of that name stands among a run's checks, its results'
// or its report's.
inline int at(const QString &name)
{
    const qsizetype index = BoardTest::checkNames().indexOf(name);
    if (index < 0)
        qFatal("no check named %s", qPrintable(name));
    return static_cast<int>(index);
}

// Every check's state in list order: `rest`, but for those named.
inline QStringList states(const std::map<QString, QString> &named = {}, const QString &rest = QStringLiteral("passed"))
{
    QStringList all;
    for (const QString &name : BoardTest::checkNames())
        all << (named.count(name) ? named.at(name) : rest);
    return all;
}

// "4 of 5": so many of all the checks, or of all but `leftOut` of them.
inline QString of(int some, int leftOut = 0) { return QStringLiteral("%1 of %2").arg(some).arg(count() - leftOut); }

} // namespace ListedChecks
