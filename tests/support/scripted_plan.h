#pragma once
// A board test's runner against the simulated board's memory on a scripted
// port, run to its end at once: with the board test's own checks, or with
// those a test picks, each one on its own if it likes.

#include "boardtest/runner.h"
#include "serial/serial_link.h"
#include "scripted_board.h"

struct ScriptedPlan {
    explicit ScriptedPlan(MemoryFaults faults = {}, StartValues start = {}) : board(std::move(faults), start) {}

    BoardTest::Runner plan(BoardTest::Options options = {}) { return plan(options, BoardTest::boardChecks(options)); }
    // These checks alone, in this order.
    BoardTest::Runner plan(BoardTest::Options options, BoardTest::Checks checks)
    {
        return BoardTest::Runner(
            options, std::move(checks),
            [this](const Commands::Command &command, const Commands::Arguments &arguments) {
                return Commands::exchange(command, arguments, session, sink, board.port);
            },
            [this](std::chrono::milliseconds quiet) { return Commands::collectRest(board.port, sink, quiet); });
    }

    // The plan run to its end; a plan that does not end in this many steps
    // is left where it stands.
    BoardTest::Runner ran(BoardTest::Options options = {}) { return ran(options, BoardTest::boardChecks(options)); }

    BoardTest::Runner ran(BoardTest::Options options, BoardTest::Checks checks)
    {
        BoardTest::Runner plan = this->plan(options, std::move(checks));
        for (int steps = 0; !plan.finished() && steps < 20000; ++steps)
            plan.step();
        return plan;
    }

    ScriptedBoard board;
    Commands::Session session;
    TextSink sink;
};
