#include "base/growing_file.h"

#include "base/whole_file.h"

std::optional<QString> GrowingFile::open()
{
    // Unbuffered: a record is on its way to the disk when write() returns.
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        failure_ = file_.errorString();
    return failure_;
}

void GrowingFile::write(const QByteArray &bytes)
{
    if (failure_)
        return;
    const qint64 before = file_.pos();
    if (file_.write(bytes) != bytes.size()) {
        failure_ = writeFailure(file_);
        // What the system took of it goes: the file ends with the last whole write.
        file_.resize(before);
    }
}
