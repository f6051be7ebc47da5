#include "console/log_file.h"

#include <QDateTime>
#include <QDir>
#include <QSaveFile>

std::optional<QString> writeLogFile(const QString &path, const QString &text)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    const QByteArray bytes = text.toUtf8();
    if (file.write(bytes) != bytes.size() || !file.commit())
        return file.errorString();
    return std::nullopt;
}

QString suggestedLogFile()
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmm"));
    return QDir::home().filePath(QStringLiteral("q417-log-%1.txt").arg(stamp));
}
