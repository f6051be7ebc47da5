/*
 * Writes the log's text to a file and suggests a name stamped in local time; two saves within one
 * minute are offered the same name.
 */
#include "console/log_file.h"

#include "base/whole_file.h"

#include <QDateTime>
#include <QDir>

std::optional<QString> writeLogFile(const QString &path, const QString &text)
{
    return writeWholeFile(path, text.toUtf8());
}

QString suggestedLogFile()
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmm"));
    return QDir::home().filePath(QStringLiteral("q417-log-%1.txt").arg(stamp));
}
