#pragma once
// The run history as q417-cmd uses it: where --history, Q417_HISTORY or the
// default put it, opened and checked before a test's first frame, and the
// run recorded at its end.

#include "cmd/cmd_options.h"
#include "history/history.h"

#include <memory>
#include <optional>
#include <variant>

// --history, or else Q417_HISTORY, or else the default file.
std::variant<HistoryTarget, HistoryRefusal> chosenHistory(const HistoryChoice &choice);

class RunHistory {
public:
    // Nothing to open when it is off. Returns the line that says why it
    // cannot be written.
    std::optional<QString> open(const HistoryChoice &choice);
    std::optional<QString> record(const BoardTest::Plan &plan, const BoardTest::RunFacts &facts);
    const QString &where() const { return where_; }

private:
    std::unique_ptr<History> history_;
    QString where_;
};
