#pragma once
// A file written as a run goes, so that a run that dies still leaves what it
// wrote: emptied when opened, each write handed to the system at once. The
// first write that fails, also one the system took only part of, is kept, the
// part taken is cut off again and nothing more is written: the file holds
// whole writes, and no hole.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <optional>

class GrowingFile {
public:
    explicit GrowingFile(const QString &path) : file_(path) {}

    // The reason when the file cannot be made.
    std::optional<QString> open();
    void write(const QByteArray &bytes);
    // Why a write failed, if one did.
    const std::optional<QString> &failure() const { return failure_; }

private:
    QFile file_;
    std::optional<QString> failure_;
};
