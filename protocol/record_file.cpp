/*
 * Turns each record or line into UTF-8 text with LF line ends and hands it to a GrowingFile; an
 * empty path creates none, so writes then do nothing and open() and failure() report nothing.
 */
#include "protocol/record_file.h"

#include "protocol/record_text.h"

RecordFile::RecordFile(const QString &path)
{
    if (!path.isEmpty())
        file_ = std::make_unique<GrowingFile>(path);
}

RecordFile::~RecordFile() = default;

std::optional<QString> RecordFile::open() { return file_ ? file_->open() : std::nullopt; }

std::optional<QString> RecordFile::failure() const { return file_ ? file_->failure() : std::nullopt; }

void RecordFile::cprint(const QString &t, ConstByteSpan s, ByteCount n)
{
    write(recordHeader(t, n) + u'\n' + recordValues(s, n) + u'\n');
}

void RecordFile::logline(const QString &line) { write(line + u'\n'); }

void RecordFile::write(const QString &text)
{
    if (file_)
        file_->write(text.toUtf8());
}
