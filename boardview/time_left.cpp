/*
 * Rounds up before splitting off minutes, so 59.2 gives "1 min 0 s left", not "60 s left".
 */
#include "boardview/time_left.h"

#include <cmath>

QString timeLeftText(double seconds)
{
    const int whole = static_cast<int>(std::ceil(seconds));
    return whole >= 60 ? QStringLiteral("%1 min %2 s left").arg(whole / 60).arg(whole % 60)
                       : QStringLiteral("%1 s left").arg(whole);
}
