#include "base/whole_file.h"

QString writeFailure(const QFileDevice &file)
{
    const QString reason = file.errorString();
    if (reason.isEmpty() || reason == QLatin1String("Unknown error"))
        return QStringLiteral("it could not be written in full (the disk may be full, or the file too large)");
    return reason;
}

std::optional<QString> WholeFile::open()
{
    if (!file_.open(QIODevice::WriteOnly))
        failure_ = writeFailure(file_);
    return failure_;
}

void WholeFile::write(const QByteArray &bytes)
{
    if (!failure_ && file_.write(bytes) != bytes.size())
        failure_ = writeFailure(file_);
}

std::optional<QString> WholeFile::commit()
{
    // QSaveFile may report a commit as done although the data it still held
    // could not be written; so what it holds goes out first, and is checked.
    if (!failure_ && !file_.flush())
        failure_ = writeFailure(file_);
    if (!failure_ && !file_.commit())
        failure_ = writeFailure(file_);
    if (failure_ && file_.isOpen())
        file_.cancelWriting();
    return failure_;
}

std::optional<QString> writeWholeFile(const QString &path, const QByteArray &bytes)
{
    WholeFile file(path);
    if (const auto failure = file.open())
        return failure;
    file.write(bytes);
    return file.commit();
}
