#pragma once
// The table every benchmark prints: one row per figure, shown as it is
// measured, then all together as a Markdown table and written as CSV.

#include <QString>

#include <vector>

struct Stats {
    double median = 0, min = 0, max = 0;
};

Stats statsOf(std::vector<double> values);
// A figure computed once, such as a ratio of medians.
inline Stats single(double value) { return {value, value, value}; }

// Adds a row and prints it at once, so that a long run shows its progress.
void add(const QString &figure, const QString &detail, Stats value, const QString &unit, const QString &target = {},
         bool met = true);

// Prints every row added and writes them to csvPath.
void writeTable(const QString &csvPath);
