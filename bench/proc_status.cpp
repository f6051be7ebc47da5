/*
 * Scans a process's status file for the first line starting with field.
 */
#include "proc_status.h"

#include <QFile>

long statusKiB(const QString &pid, const char *field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // For "VmHWM:", a line ending in "2048 kB" gives 2048.
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field) + 1).trimmed().split(' ').value(0).toLong();
    return -1;
}
