#pragma once
// What a line learns from its history: how many boards passed the first
// time and in the end, and what fails most.
//
// A board is a serial number. Runs without one cannot be told apart (the
// same port sees many boards), so they are counted on their own and left
// out of the yields and of the table of what fails. Every recorded run counts
// as a try, an interrupted or error one too: a verdict is never greener than
// what was seen.

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

class History;

struct Tally {
    QString what;  // "channel memory", "65", "3"
    int count = 0; // runs it failed in, or findings
};

struct YieldFigures {
    int runs = 0;
    int runsWithoutSerial = 0;
    int boards = 0;
    int passedFirst = 0; // boards whose first run passed
    int passedLast = 0;  // boards whose last run passed
    std::vector<Tally> checks;   // runs in which each check failed or ended in error, most first
    std::vector<Tally> channels; // runs in which each channel had a finding, most first (the first ten)
    std::vector<Tally> bits;     // findings about a stuck bit, by bit, most first
};

// Returns nothing when the history cannot be read, and why in `failure`.
std::optional<YieldFigures> yieldFigures(History &history, const std::optional<QDateTime> &since,
                                         QString &failure);
