#pragma once
// Frames and replies written out as the byte values they are.

#include <QByteArray>
#include <initializer_list>

inline QByteArray bytesOf(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (const int v : values)
        bytes.append(static_cast<char>(v));
    return bytes;
}
