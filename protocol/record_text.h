#pragma once
// A record of bytes as the traffic log shows it, without its line ends: the
// header "Send 4 bytes", then the values "1 1 44 128 ", each followed by one
// space. The window ends its lines with CR LF, q417-cmd with LF.

#include "serial/byte_buffer.h"

#include <QString>

QString recordHeader(const QString &t, ByteCount n);

// Entries 0..n-1 of s, in decimal.
QString recordValues(ConstByteSpan s, ByteCount n);
