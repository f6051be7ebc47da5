/*
 * Settles where the history lives and keeps it open for a test run. open() comes first; when the
 * history is off it leaves history_ null, and record() then does nothing and reports no failure.
 */
#include "cmd/run_history.h"

std::variant<HistoryTarget, HistoryRefusal> chosenHistory(const HistoryChoice &choice)
{
    if (!choice.given.isEmpty())
        return historyTarget(choice.given);
    // An unset variable reads as empty text. A refusal gets the variable's name in front, since
    // the user typed no such path on this command line.
    const auto target = historyTarget(qEnvironmentVariable("Q417_HISTORY"));
    if (const auto *refusal = std::get_if<HistoryRefusal>(&target))
        return HistoryRefusal{QStringLiteral("Q417_HISTORY: %1").arg(refusal->message)};
    return target;
}

std::optional<QString> RunHistory::open(const HistoryChoice &choice)
{
    if (choice.off)
        return std::nullopt;
    const auto target = chosenHistory(choice);
    if (const auto *refusal = std::get_if<HistoryRefusal>(&target))
        return refusal->message;
    const HistoryTarget &at = std::get<HistoryTarget>(target);
    // Set before opening, so where() names the place even when opening fails.
    where_ = at.describe();
    history_ = std::make_unique<History>();
    if (const auto failure = history_->open(at))
        return QStringLiteral("cannot write the history to %1: %2").arg(where_, *failure);
    return std::nullopt;
}

std::optional<QString> RunHistory::record(const BoardTest::Plan &plan, const BoardTest::RunFacts &facts)
{
    return history_ ? history_->record(plan, facts) : std::nullopt;
}
