#pragma once
// What an exchange takes at the least: the pause after its frame, or the time
// the frame and its whole answer take on the wire at 11 bit times a byte,
// whichever is longer.

#include <algorithm>

inline double floorMilliseconds(int sent, int expected, int baud)
{
    return std::max(50.0, (sent + expected) * 11 * 1000.0 / baud);
}
