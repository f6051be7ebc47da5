#pragma once
// What a line learns from its history: how many boards passed the first
// time and in the end, and what fails most.
//
// A board is a serial number. Runs without one cannot be told apart (the
// same port sees many boards), so they are counted on their own and left
// out of the yields and of the tables of what fails. A run that sent nothing
// (its port never opened) is no try of the board: it is counted on its own
// and left out too. Every other run counts as a try, an interrupted or error
// one too: a verdict is never greener than what was seen. docs/history.md
// gives each figure as SQL.

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

class History;

struct Tally {
    QString what;  // "channel memory", "65", "3"
    int count = 0; // runs it failed in, or findings
};

// A table of what fails most: its rows, most first, and the count over all
// rows, shown or not, that each row's share is taken of.
struct Pareto {
    std::vector<Tally> rows;
    int total = 0;
};

struct YieldFigures {
    int runs = 0;
    int runsWithoutSerial = 0;
    int runsNotTried = 0; // runs that sent nothing
    int boards = 0;
    int passedFirst = 0; // boards whose first try passed
    int passedLast = 0;  // boards whose last try passed
    Pareto checks;       // runs in which each check failed or ended in error
    Pareto channels;     // runs in which each channel had a finding (the first ten shown)
    Pareto channelBits;  // findings of a channel's stuck bit, by bit
    Pareto sceneBits;    // findings of the scene's stuck bit, by bit
};

// Returns nothing when the history cannot be read, and why in `failure`.
std::optional<YieldFigures> yieldFigures(History &history, const std::optional<QDateTime> &since,
                                         QString &failure);
