#pragma once
// How late a thread's sleeps have woken, learnt from the last ones, and so
// how early the next sleep should end for its deadline to be met.

#include <array>
#include <chrono>
#include <cstddef>

class WakeLateness {
public:
    using Micros = std::chrono::microseconds;

    // Ends early by what three wakes in four took lately, so that most
    // deadlines are met and the watch on the clock stays short; until a few
    // wakes have been seen, by a guess. Never less than a pass through the
    // scheduler takes, never so much that the watch costs more than a wake.
    Micros margin() const;
    void note(Micros late);

    static constexpr Micros guess{150};
    static constexpr Micros least{50};
    static constexpr Micros most{2000};

private:
    static constexpr std::size_t remembered = 32;
    static constexpr std::size_t seenBeforeTrusted = 4;
    std::array<Micros::rep, remembered> late_{};
    std::size_t seen_ = 0;
};
