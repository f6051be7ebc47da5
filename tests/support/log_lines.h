#pragma once
// The traffic log's text as its rule defines it, kept as lines, for the tests
// to hold the log field against: the text is the lines joined by CR LF, its
// length counts each line end as those two characters, and every kind of line
// break (CR LF, LF, CR, a line or paragraph separator) starts a new line.

#include <QString>
#include <QStringList>
#include <QStringView>

#include <compare>

// A place in the text: a line, and a character within it.
struct LogPosition {
    int line = 0;
    int column = 0;
    auto operator<=>(const LogPosition &) const = default;
};

// Lines [first, first + removed) became [first, first + inserted).
struct LineChange {
    int first = 0;
    int removed = 0;
    int inserted = 0;
};

class LogLines {
public:
    LogLines() : lines_{QString()} {}

    int lineCount() const { return static_cast<int>(lines_.size()); }
    LogPosition end() const { return {lineCount() - 1, static_cast<int>(lines_.last().size())}; }

    // Counting each line end as CR LF.
    qsizetype length() const { return characters_ + 2 * (lines_.size() - 1); }

    // The text with the given line end.
    QString text(QStringView lineEnd) const;

    // Replaces what lies between from and to (from <= to) by the given text.
    LineChange replace(LogPosition from, LogPosition to, QStringView text);

    // Keeps the last `keep` characters. The cut falls wherever that is, also
    // inside a line; when it falls between the CR and the LF of a line end,
    // that line end goes too.
    LineChange keepLast(qsizetype keep);

private:
    QStringList lines_;
    qsizetype characters_ = 0; // in the lines, without their ends
};

// The text cut at every kind of line break.
QStringList splitLines(QStringView text);
