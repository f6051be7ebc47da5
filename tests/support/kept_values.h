#pragma once
// What a quick test that keeps its test values leaves on the board, as every
// face's test of it expects: the scene check's last value, mode 0, and on the
// channels the quick test writes the last pattern's values; a channel it does
// not write keeps what it held.

#include <map>

namespace KeptValues {

inline constexpr int scene = 170;
inline constexpr int channelCount = 512;
// Channel and its value: the last pattern writes each channel its number's high byte.
inline const std::map<int, int> channels{{1, 0}, {5, 0}, {17, 0}, {256, 1}, {512, 2}};
// A channel the quick test leaves alone.
inline constexpr int untouched = 300;

} // namespace KeptValues
