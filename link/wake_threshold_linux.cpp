// Linux reports a terminal in raw mode without a read timer as readable only
// once VMIN bytes are there; QSerialPort keeps VMIN at 0.

#include "wake_threshold.h"

#include <algorithm>
#include <termios.h>

bool raiseWakeThreshold(long long descriptor, int count)
{
    const int fd = static_cast<int>(descriptor);
    termios line{};
    if (count < 2 || ::tcgetattr(fd, &line) != 0 || line.c_cc[VTIME] != 0 || line.c_cc[VMIN] != 0)
        return false;
    line.c_cc[VMIN] = static_cast<cc_t>(std::min(count, 255));
    return ::tcsetattr(fd, TCSANOW, &line) == 0;
}

// A line that failed meanwhile refuses this too; its read reports why.
void lowerWakeThreshold(long long descriptor)
{
    const int fd = static_cast<int>(descriptor);
    termios line{};
    if (::tcgetattr(fd, &line) == 0) {
        line.c_cc[VMIN] = 0;
        ::tcsetattr(fd, TCSANOW, &line);
    }
}
