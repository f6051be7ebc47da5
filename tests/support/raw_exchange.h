#pragma once
// One exchange made with the link's own calls, below the command table:
// the frame out, its pause, then what came back within the answer window.

#include "serial/byte_buffer.h"
#include "serial/port_object.h"
#include "serial/serial_link.h"

#include <QByteArray>

inline QByteArray rawExchange(PortObject &port, const QByteArray &frame, int expected)
{
    ByteBuffer<5> sendbuf{};
    for (int i = 0; i < frame.size(); ++i)
        sendbuf[static_cast<std::size_t>(i)] = static_cast<unsigned char>(frame[i]);
    ByteBuffer<2001> recbuf{};
    ByteCount n = static_cast<ByteCount>(expected);
    int dropped = 0;
    DMX::sendbytes(sendbuf, static_cast<ByteCount>(frame.size()), port);
    DMX::getbytes(recbuf, n, port, dropped);
    QByteArray reply;
    for (int i = 0; i < n; ++i)
        reply.append(char(recbuf[static_cast<std::size_t>(i)]));
    return reply;
}
