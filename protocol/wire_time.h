#pragma once
// What an exchange takes at the least: the pause after its frame, or the time
// the frame and its whole answer take on the wire, whichever is longer.

#include "serial/line_settings.h"
#include "serial/serial_link.h"

#include <algorithm>

inline double floorMilliseconds(int sent, int expected, int baud)
{
    const double pause = std::chrono::duration<double, std::milli>(DMX::defaultSendPause).count();
    return std::max(pause, (sent + expected) * byteMilliseconds(baud));
}
