#pragma once

#include <cstdint>
#include <vector>

namespace Commands {

// A number a frame carries, as the operator gave it: the whole number the
// frame is made from, and the value as written, which the channels command
// compares as a real number (0.4 sends mode 0 but is no mode).
struct Argument {
    std::int16_t number = 0;
    double value = 0;

    constexpr Argument() = default;
    constexpr Argument(std::int16_t whole) : number(whole), value(whole) {}
    constexpr Argument(std::int16_t rounded, double written) : number(rounded), value(written) {}

    bool operator==(const Argument &) const = default;
};

// One per field of a command, in frame order.
using Arguments = std::vector<Argument>;

} // namespace Commands
