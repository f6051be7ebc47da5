#pragma once
// The shift at a glance: the boards this station has tested since it
// started, how many passed and how many passed their first run here,
// counted as the history's yield counts them (a board is a serial number;
// every run that sent it frames is a try, whatever its verdict).

#include "boardtest/run_record.h"

#include <QString>

#include <map>

class ShiftTally {
public:
    // A run has ended that sent the board frames.
    void take(const QString &serial, BoardTest::Verdict verdict);

    int boards() const { return static_cast<int>(boards_.size()); }
    int passed() const;      // boards whose last run passed
    int passedFirst() const; // boards whose first run passed

private:
    struct Board {
        bool first = false;
        bool last = false;
    };
    std::map<QString, Board> boards_;
};

// "80.0%", or "–" when there is no board to count.
QString yieldText(int passed, int boards);
