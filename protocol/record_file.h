#pragma once
// The records of a test's exchanges in a file written as they come, so that
// a test that dies still leaves them; or nowhere, for a run without a log.

#include "base/growing_file.h"
#include "protocol/traffic_sink.h"

#include <QString>

#include <memory>
#include <optional>

class RecordFile final : public TrafficSink {
public:
    explicit RecordFile(const QString &path);
    ~RecordFile() override;

    // Empties the file and makes it ready; why it cannot be written.
    std::optional<QString> open();
    // The first write that failed, and why; nothing more is written after it.
    std::optional<QString> failure() const;

    void cprint(const QString &t, ConstByteSpan s, ByteCount n) override;
    void logline(const QString &line) override;

private:
    void write(const QString &text);
    std::unique_ptr<GrowingFile> file_;
};
