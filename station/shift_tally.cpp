/*
 * Keeps the first and last outcome of each serial number and counts the shift's figures from them.
 */
#include "station/shift_tally.h"

#include <algorithm>

void ShiftTally::take(const QString &serial, BoardTest::Verdict verdict)
{
    const bool passed = verdict == BoardTest::Verdict::Passed;
    // An existing entry keeps its `first`; only `last` follows a retest. Failed then passed counts
    // in passed() but not in passedFirst().
    const auto [board, first] = boards_.try_emplace(serial, Board{passed, passed});
    if (!first)
        board->second.last = passed;
}

int ShiftTally::passed() const
{
    return static_cast<int>(std::count_if(boards_.begin(), boards_.end(), [](const auto &b) { return b.second.last; }));
}

int ShiftTally::passedFirst() const
{
    return static_cast<int>(std::count_if(boards_.begin(), boards_.end(), [](const auto &b) { return b.second.first; }));
}

QString yieldText(int passed, int boards)
{
    if (boards == 0)
        return QStringLiteral("–");
    return QStringLiteral("%1%").arg(100.0 * passed / boards, 0, 'f', 1);
}
