/*
 * Opens a pseudo-terminal pair and holds both ends. Bytes leave through the non-blocking master,
 * and the slave descriptor kept here also shows how much of them is still unread. Line settings
 * are asked of the terminal at each call, so they follow what the program last set. Closing goes
 * through hangUp(), from the destructor as well.
 */
#include "boardsim/pseudo_terminal.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// A speed outside this list gives 0, which the board's send() takes as no pacing per byte.
int baudOf(speed_t speed)
{
    switch (speed) {
    case B1200: return 1200;
    case B2400: return 2400;
    case B4800: return 4800;
    case B9600: return 9600;
    case B19200: return 19200;
    case B38400: return 38400;
    case B57600: return 57600;
    case B115200: return 115200;
    default: return 0;
    }
}

// Reads errno, so it must be called before anything else can change it.
[[noreturn]] void fail(const char *what)
{
    throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

} // namespace

std::string PseudoTerminal::LineSettings::text() const
{
    const char parityLetter = parity == 'n' ? 'N' : parity == 'e' ? 'E' : 'O';
    return std::to_string(baud) + " " + std::to_string(dataBits) + parityLetter + std::to_string(stopBits);
}

PseudoTerminal::PseudoTerminal()
{
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0)
        fail("posix_openpt");
    // Both must succeed before the slave can be opened below.
    if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
        fail("grantpt/unlockpt");
    const char *name = ::ptsname(master_);
    if (!name)
        fail("ptsname");
    slavePath_ = name;
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    slaveKeptOpen_ = ::open(name, O_RDWR | O_NOCTTY);
    if (slaveKeptOpen_ < 0)
        fail("open slave");
    // Start raw at 9600 8N1, as a serial port would be before anyone sets it up.
    termios settings{};
    ::tcgetattr(slaveKeptOpen_, &settings);
    ::cfmakeraw(&settings);
    ::cfsetspeed(&settings, B9600);
    ::tcsetattr(slaveKeptOpen_, TCSANOW, &settings);
}

PseudoTerminal::~PseudoTerminal() { hangUp(); }

PseudoTerminal::LineSettings PseudoTerminal::lineSettings() const
{
    termios settings{};
    LineSettings line;
    // On failure the defaults go back, with 0 data bits, so is8N2() is false.
    if (::tcgetattr(master_, &settings) != 0)
        return line;
    line.baud = baudOf(::cfgetospeed(&settings));
    switch (settings.c_cflag & CSIZE) {
    case CS5: line.dataBits = 5; break;
    case CS6: line.dataBits = 6; break;
    case CS7: line.dataBits = 7; break;
    default: line.dataBits = 8; break;
    }
    line.parity = !(settings.c_cflag & PARENB) ? 'n' : (settings.c_cflag & PARODD) ? 'o' : 'e';
    line.stopBits = (settings.c_cflag & CSTOPB) ? 2 : 1;
    return line;
}

bool PseudoTerminal::write(const std::uint8_t *bytes, std::size_t count)
{
    while (count > 0) {
        const ssize_t n = ::write(master_, bytes, count);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
            // The line is full because nobody reads it; give up after a while
            // rather than hang.
            pollfd room{master_, POLLOUT, 0};
            // An interrupted write is tried again at once; a full line gets up to 2 seconds to
            // make room, counted anew after each partial write.
            if (errno == EAGAIN && ::poll(&room, 1, 2000) != 1)
                return false;
            continue;
        }
        if (n <= 0)
            return false;
        // A write may take only part: of 100 bytes with 60 taken, the next round sends the last
        // 40.
        bytes += n;
        count -= static_cast<std::size_t>(n);
    }
    return true;
}

void PseudoTerminal::waitUntilRead(std::chrono::milliseconds limit) const
{
    // What was just written may not have reached the line's queue yet.
    const auto start = std::chrono::steady_clock::now();
    const auto settled = start + std::chrono::milliseconds(20);
    int waiting = 0;
    // Unread bytes hold the loop until the limit; an empty queue ends it only after the first 20
    // ms. Once the line is hung up the ioctl fails and the wait ends.
    while (std::chrono::steady_clock::now() < start + limit && ::ioctl(slaveKeptOpen_, FIONREAD, &waiting) == 0
           && (waiting > 0 || std::chrono::steady_clock::now() < settled))
        ::usleep(1000);
}

void PseudoTerminal::hangUp()
{
    if (slaveKeptOpen_ >= 0)
        ::close(slaveKeptOpen_);
    if (master_ >= 0)
        ::close(master_);
    // With both at -1 a second call closes nothing, as when the destructor follows an earlier
    // hangUp().
    slaveKeptOpen_ = master_ = -1;
}
