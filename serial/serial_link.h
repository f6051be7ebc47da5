#pragma once
// DMX: the three operations through which the program talks to the board.
// They know bytes, counts and a port, nothing of what the bytes mean.

#include "serial/byte_buffer.h"
#include "serial/comm_port.h"
#include "serial/port_object.h"

#include <chrono>
#include <functional>

namespace DMX {

inline constexpr auto defaultSendPause = std::chrono::milliseconds(50);
inline constexpr auto receiveWindow = std::chrono::seconds(1);
// How long a frame may wait, in all, for the line to take its bytes.
inline constexpr auto outputWindow = std::chrono::seconds(1);

// The pause after each frame. The program never changes it; soak runs and
// benchmarks shorten it to put thousands of exchanges through in minutes.
void setSendPause(std::chrono::microseconds pause);

// Opens the port with speed choice 1 meaning 19200 baud and anything else
// 9600, 8 data bits, no parity, 2 stop bits. A port already open is left
// exactly as it is, unless its device has gone: then it is opened anew.
void openport(const CommPort &commport, std::int16_t speed, PortObject &port);

// Writes entries 0..n-1 one character at a time, then pauses 0.05 s (also
// when nothing was written). A line that has not taken the whole frame within
// a second is lost.
void sendbytes(ConstByteSpan s, ByteCount n, PortObject &port);

// Collects up to n bytes within one second of the call into s from index 0;
// on return n holds the number stored. Everything one read brings is kept, so
// n may come back larger than asked. Bytes that do not fit in s are counted in
// dropped, and collection stops there. When the line fails, n still tells how
// many bytes were stored before the error is thrown. `waits`, when given,
// counts the times it waited for more: 0 when the first read brought it all.
void getbytes(ByteSpan s, ByteCount &n, PortObject &port, int &dropped, int *waits = nullptr);

// Takes whatever is already waiting on the line: the late part of an earlier
// reply, which must not be taken for the next one.
QByteArray lateinput(PortObject &port);

} // namespace DMX
