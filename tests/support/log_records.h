#pragma once
// Reading the traffic log's records back in tests.

#include <QString>
#include <QStringList>

#include <algorithm>

// The count of a record header ("Rec 513 bytes" gives 513 for "Rec"), or -1
// when the line is no such header.
inline int headerCount(const QString &line, const QString &t)
{
    const QString prefix = t + u' ';
    if (!line.startsWith(prefix) || !line.endsWith(QStringLiteral(" bytes")))
        return -1;
    return line.mid(prefix.size()).section(u' ', 0, 0).toInt();
}

// The count of the first record of that kind in a log, or -1.
inline int firstRecordCount(const QString &log, const QString &t)
{
    for (const QString &line : log.split(QStringLiteral("\r\n")))
        if (const int count = headerCount(line, t); count >= 0)
            return count;
    return -1;
}

// The bytes counted by every record of that kind in a log.
inline int recordCountSum(const QString &log, const QString &t)
{
    int sum = 0;
    for (const QString &line : log.split(QStringLiteral("\r\n")))
        sum += std::max(headerCount(line, t), 0);
    return sum;
}
