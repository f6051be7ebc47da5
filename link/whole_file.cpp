#include "whole_file.h"

std::optional<QString> WholeFile::open()
{
    if (!file_.open(QIODevice::WriteOnly))
        failure_ = file_.errorString();
    return failure_;
}

void WholeFile::write(const QByteArray &bytes)
{
    if (!failure_ && file_.write(bytes) != bytes.size())
        failure_ = file_.errorString();
}

std::optional<QString> WholeFile::commit()
{
    // QSaveFile may report a commit as done although the data it still held
    // could not be written; so what it holds goes out first, and is checked.
    if (!failure_ && !file_.flush())
        failure_ = file_.errorString();
    if (!failure_ && !file_.commit())
        failure_ = file_.errorString();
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
