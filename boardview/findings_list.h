#pragma once
// Every finding of every check, one line each ("channel memory: channel 77:
// bit 3 stuck at 0"), read-only, to be selected and copied.

#include "boardtest/check.h"

#include <QPlainTextEdit>

#include <vector>

class FindingsList final : public QPlainTextEdit {
public:
    explicit FindingsList(QWidget *parent);

    // What the checks hold now. Findings added at the end are appended; a
    // check that ended (and may have judged its findings anew) has the list
    // written again.
    void showChecks(const std::vector<BoardTest::CheckResult> &checks);
    // A new run: nothing of the last one is kept.
    void startOver();

private:
    void rewrite(const std::vector<BoardTest::CheckResult> &checks);

    struct Shown {
        BoardTest::CheckState state;
        std::size_t findings;
    };
    std::vector<Shown> shown_;
};
