#include "growing_file.h"

#include "whole_file.h"

std::optional<QString> GrowingFile::open()
{
    // Unbuffered: a record is on its way to the disk when write() returns.
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        failure_ = file_.errorString();
    return failure_;
}

void GrowingFile::write(const QByteArray &bytes)
{
    if (!failure_ && file_.write(bytes) != bytes.size())
        failure_ = writeFailure(file_);
}
