#pragma once
// A file that is replaced whole or not at all. Every write and the last flush
// are checked before the new file takes the old one's place: a full disk or a
// file-size limit leaves the old file as it was and says why.

#include <QByteArray>
#include <QFileDevice>
#include <QSaveFile>
#include <QString>

#include <optional>

class WholeFile {
public:
    explicit WholeFile(const QString &path) : file_(path) {}

    // The reason when the file cannot be made.
    std::optional<QString> open();
    // Adds to what the file will hold; a failure is kept for commit().
    void write(const QByteArray &bytes);
    // Puts the file in place, or leaves the old one and gives the reason.
    std::optional<QString> commit();

private:
    QSaveFile file_;
    std::optional<QString> failure_;
};

// Why a write or flush failed, in words also when the system took only part
// of it and Qt has none of its own.
QString writeFailure(const QFileDevice &file);

// The whole file at once.
std::optional<QString> writeWholeFile(const QString &path, const QByteArray &bytes);
