// The flag that setserial's low_latency sets; Linux only, and only through
// the serial driver's own ioctl.

#include "serial/low_latency.h"

#include <linux/serial.h>
#include <sys/ioctl.h>

bool requestLowLatency(long long descriptor)
{
    const int fd = static_cast<int>(descriptor);
    serial_struct serial{};
    if (::ioctl(fd, TIOCGSERIAL, &serial) != 0)
        return false;
    if (serial.flags & ASYNC_LOW_LATENCY)
        return true;
    serial.flags |= ASYNC_LOW_LATENCY;
    return ::ioctl(fd, TIOCSSERIAL, &serial) == 0;
}
