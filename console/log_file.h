#pragma once

#include <QString>
#include <optional>

// Writes the log's text to a file as UTF-8, exactly as it stands. The file is
// replaced whole or not at all. Gives the reason when it could not be written.
std::optional<QString> writeLogFile(const QString &path, const QString &text);

// A file name for a log saved now: q417-log-20261215-0930.txt in the home folder.
QString suggestedLogFile();
