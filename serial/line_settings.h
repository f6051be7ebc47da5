#pragma once
// The line as the board runs it: the speed choice's baud rate (1 is 19200,
// anything else 9600), the settings string the port is given ("19200,n,8,2":
// no parity, 8 data bits, 2 stop bits), and the time a byte takes on it.

#include <QString>

#include <cstdint>

inline constexpr int baudOfSpeed(std::int16_t speed) { return speed == 1 ? 19200 : 9600; }

inline QString lineSettingsOf(std::int16_t speed) { return QStringLiteral("%1,n,8,2").arg(baudOfSpeed(speed)); }

// A start bit, 8 data bits and 2 stop bits.
inline constexpr int bitsPerByte = 11;

inline constexpr double byteMilliseconds(int baud) { return bitsPerByte * 1000.0 / baud; }
