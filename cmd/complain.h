#pragma once

#include <QString>

#include <cstdio>

// One line on standard error, named as the program's.
inline void complain(const QString &line)
{
    std::fprintf(stderr, "q417-cmd: %s\n", line.toLocal8Bit().constData());
}
