#pragma once
// Boards as the simulated board plays them (its options) and as the scripted
// board holds them (its memory's faults and the values it starts with), with
// what the board test must find: the check that fails, its summary in a
// quick test, and its findings. Good boards that start empty, full, all at
// one value or at random, and faults of the memory on them. The board test's
// own tests, q417-cmd's and the Board test window's run the same rows, each
// through its own face.

#include "boardsim/board_state.h"

#include <QMetaType>
#include <QString>
#include <QStringList>

#include <vector>

struct BoardFault {
    const char *name;
    QStringList boardOptions; // q417-board's
    MemoryFaults memory;      // the scripted board's
    StartValues start;        // likewise
    QString failing;          // the check that fails; empty: every check passes
    QString quickSummary;     // its summary in a quick test
    QStringList findings;     // its findings, in order; the same in a quick and a full test
    bool quickFindsIt = true; // a quick test, which reads a few channels only, finds it too
};
Q_DECLARE_METATYPE(BoardFault)

// Good boards first, then one fault or a few a row.
const std::vector<BoardFault> &boardFaults();
