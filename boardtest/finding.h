#pragma once
// One thing the board test found wrong: a line for people, and the same
// facts one by one for a program that reads the report.

#include "protocol/argument.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace Commands {
struct Command;
}

namespace BoardTest {

struct Finding {
    Finding() = default;
    explicit Finding(QString text) : text(std::move(text)) {}

    QString text;                      // "channel 77: bit 3 stuck at 0"
    std::optional<int> channel;        // the channel it is about
    std::optional<int> bit;            // a stuck bit, and the level it is stuck at
    std::optional<int> level;
    std::optional<int> otherChannel;   // the channel whose value this one holds
    bool missing = false;              // the channel was not in the answer: it ended before it
    std::optional<int> written;        // a value that read back otherwise, and what was read
    std::optional<int> read;
    std::optional<int> mode;           // the channel-count mode it is about
    std::optional<int> scene;          // the scene value it is about
    const Commands::Command *command = nullptr; // the exchange it is about, with its numbers
    Commands::Arguments arguments;
    std::optional<int> expectedBytes;  // an answer's length as it should be, and as it came
    std::optional<int> receivedBytes;

    bool operator==(const Finding &) const = default;
};

using Findings = std::vector<Finding>;

QStringList textsOf(const Findings &findings);

// At most `most` lines, the last one saying how many more there were:
// "… and 7 more findings".
QStringList shortenedTexts(const Findings &findings, qsizetype most = 20);

} // namespace BoardTest
