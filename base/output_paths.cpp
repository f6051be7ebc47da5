#include "base/output_paths.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Where the file really is: through symbolic links, their last target,
// which is what a write changes; a link to nothing, the file it would make.
QFileInfo target(const QString &path)
{
    const QFileInfo info(path);
    if (info.exists())
        return QFileInfo(info.canonicalFilePath());
    return info.isSymLink() ? QFileInfo(info.symLinkTarget()) : info;
}

} // namespace

std::optional<QString> whyUnwritable(const QString &path, FileWriting writing)
{
    const QFileInfo file = target(path);
    if (file.isDir())
        return QStringLiteral("it is a folder");
    const QString folderPath = QDir::cleanPath(file.absolutePath());
    const QFileInfo folder(folderPath);
    if (!folder.exists())
        return QStringLiteral("the folder %1 does not exist").arg(folderPath);
    if (!folder.isDir())
        return QStringLiteral("%1 is not a folder").arg(folderPath);
    if (file.exists() && !file.isWritable())
        return QStringLiteral("the file cannot be written (no permission, or a read-only disk)");
    if ((!file.exists() || writing == FileWriting::Replaced) && !folder.isWritable())
        return QStringLiteral("the folder %1 cannot be written (no permission, or a read-only disk)").arg(folderPath);
    return std::nullopt;
}

bool sameFile(const QString &a, const QString &b)
{
    // The folder's canonical path and the name: the file need not be there yet.
    const auto identity = [](const QString &path) {
        const QFileInfo file = target(path);
        const QString folder = QFileInfo(file.absolutePath()).canonicalFilePath();
        return (folder.isEmpty() ? QDir::cleanPath(file.absolutePath()) : folder) + u'/' + file.fileName();
    };
    return identity(a) == identity(b);
}
